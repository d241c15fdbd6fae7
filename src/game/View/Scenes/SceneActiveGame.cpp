#include "game/View/Scenes/SceneActiveGame.h"

#include "game/Control/ModelControl.h"
#include "game/Control/PlayerControl.h"
#include "game/GameStartup.h"
#include "game/Manager/GameManager.h"
#include "kits/task/Awaiters.h"
#include "rt/core/App.h"
#include "rt/core/Log.h"
#include "rt/core/TypeRegistry.h"

RT_REGISTER_COMPONENT(Quarr::View::Scenes::SceneActiveGame, "Quarr.View.Scenes.SceneActiveGame");

namespace Quarr::View::Scenes {

void SceneActiveGame::ShowScene() { InitTask().Forget(); }

kits::task::Task<> SceneActiveGame::InitTask() {
    Manager::GameManager* gm = Manager::GameManager::instance();
    kits::task::Task<> initialized = gm->InitializeAsync();
    co_await initialized;
    if (std::optional<int> level = GameStartup::SandboxLevel()) {
        kits::task::Task<> player = Control::PlayerControl::Init();
        co_await player;
        kits::task::Task<> model = Control::ModelControl::Init(*level);
        co_await model;
        gm->SetStatus(Manager::GameStatus::PLAYING);
    }
    co_await kits::task::NextFrame();
}

} // namespace Quarr::View::Scenes
