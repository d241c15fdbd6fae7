#include "kits/task/LoadAsync.h"

namespace kits::task {

namespace {
bool SceneLoadDone(const std::shared_ptr<const rt::SceneLoad>& load) { return load->isDone; }
} // namespace

Task<void> LoadSceneAsync(std::string sceneName) {
    std::shared_ptr<const rt::SceneLoad> load = rt::SceneManager::LoadSceneAsync(sceneName);
    // Built in its own statement: g++ 12 destroys temporaries of a co_await expression twice.
    auto loaded = WaitUntil([load] { return SceneLoadDone(load); });
    co_await loaded;
    if (load->failed) throw std::runtime_error("no scene named '" + sceneName + "'");
}

} // namespace kits::task
