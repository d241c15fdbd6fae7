#pragma once
// Resources and scenes as tasks.

#include "kits/task/Awaiters.h"
#include "kits/task/Task.h"
#include "rt/core/Resources.h"
#include "rt/core/Scene.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace kits::task {

// Loads a resource over a frame; yields nullptr when there is none (the caller decides).
template <class T>
Task<std::shared_ptr<T>> LoadResourceAsync(std::string path) {
    co_await NextFrame();
    co_return rt::Resources::Load<T>(path);
}

// Switches to the scene and completes once its objects exist; fails for an unknown scene.
Task<void> LoadSceneAsync(std::string sceneName);

} // namespace kits::task
