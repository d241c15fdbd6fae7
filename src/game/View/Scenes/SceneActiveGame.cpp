#include "game/View/Scenes/SceneActiveGame.h"

#include "M/Test/MTest.h"
#include "game/Control/ModelControl.h"
#include "game/Control/PlayerControl.h"
#include "game/Control/UserControl.h"
#include "game/GameStartup.h"
#include "game/Manager/GameManager.h"
#include "kits/task/Awaiters.h"
#include "rt/app/App.h"
#include "rt/core/Log.h"
#include "rt/core/TypeRegistry.h"

RT_REGISTER_COMPONENT(Quarr::View::Scenes::SceneActiveGame, "Quarr.View.Scenes.SceneActiveGame");

namespace Quarr::View::Scenes {

void SceneActiveGame::ShowScene() { InitTask().Forget(); }

kits::task::Task<> SceneActiveGame::InitTask() {
    Manager::GameManager* gm = Manager::GameManager::instance();
    kits::task::Task<> initialized = gm->InitializeAsync();
    co_await initialized;
    // The developer menu and the controllers' entries in it; no game flow opens it.
    M::MTest::Init();
    Control::UserControl::TestMode();
    Control::ModelControl::Test();
    Control::PlayerControl::Test();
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
