#include "kits/task/LoadAsync.h"

namespace kits::task {

namespace {
bool SceneLoadDone(const std::shared_ptr<const rt::SceneLoad>& load) { return load->isDone; }
} // namespace

Task<void> LoadSceneAsync(std::string sceneName) {
    std::shared_ptr<const rt::SceneLoad> load = rt::SceneManager::LoadSceneAsync(sceneName);
    co_await WaitUntil([load] { return SceneLoadDone(load); });
    if (load->failed) throw std::runtime_error("no scene named '" + sceneName + "'");
}

} // namespace kits::task
