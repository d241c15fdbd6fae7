#include "game/View/Scenes/SceneActiveGame.h"

#include "M/Test/MTest.h"
#include "game/Control/ModelControl.h"
#include "game/Control/PlayerControl.h"
#include "game/Control/TabulaControl.h"
#include "game/Control/UserControl.h"
#include "game/GameStartup.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/UIManager.h"
#include "game/View/LoadingUI.h"
#include "kits/fracture/FractureManager.h"
#include "kits/task/Awaiters.h"
#include "rt/core/App.h"
#include "rt/core/Log.h"
#include "rt/core/TypeRegistry.h"

RT_REGISTER_COMPONENT(Quarr::View::Scenes::SceneActiveGame, "Quarr.View.Scenes.SceneActiveGame");

namespace Quarr::View::Scenes {

namespace {

// Logs why and ends the run with status 1: nothing can be played after a failed start.
void EndRun(const char* what, const char* cause) {
    rt::Log::Error(std::string("[Startup] ") + what + ": " + cause);
    // This only requests the end, so a caller must still leave its own coroutine with co_return.
    rt::App::RequestQuit(1);
}

} // namespace

// Start cannot await, so the task is let go here; InitTask therefore reports start failures
// itself.
void SceneActiveGame::ShowScene() { InitTask().Forget(); }

kits::task::Task<> SceneActiveGame::InitTask() {
    Manager::GameManager* gm = Manager::GameManager::instance();
    try {
        kits::task::Task<> initialized = gm->InitializeAsync();
        co_await initialized;
    } catch (const kits::task::TaskCancelled&) {
        throw;
    } catch (const std::exception& e) {
        EndRun("the game scene cannot start", e.what());
        co_return;
    }
    if (!kits::fracture::FractureManager::Find()) {
        rt::Log::Warning("[SceneActiveGame] the game scene holds no kits.fracture.FractureManager: loose pieces run on the "
                         "built-in debris budget");
    }
    // The developer menu and the controllers' entries in it; no game flow opens it.
    M::MTest::Init();
    Control::UserControl::TestMode();
    Control::ModelControl::Test();
    Control::PlayerControl::Test();
    View::LoadingUI::Test();
    if (std::optional<int> level = GameStartup::SandboxLevel()) {
        const size_t levels = Control::TabulaControl::ModelDataList().size();
        if (*level < 0 || static_cast<size_t>(*level) >= levels) {
            // A command-line mistake, not a failed start: exit status 2 like any bad option.
            rt::Log::Error("[Startup] --sandbox " + std::to_string(*level) + ": there is no such level; the game has " +
                           std::to_string(levels) + (levels == 1 ? " level" : " levels") +
                           (levels == 0 ? "" : " (0 to " + std::to_string(levels - 1) + ")"));
            rt::App::RequestQuit(2);
            co_return;
        }
        // A level that then fails to start ends the run with status 1 (GameManager::Start).
        const Manager::LevelStart start{.level = *level,
                                        .mode = GameStartup::SandboxAutoplay() ? Manager::LevelMode::Autoplay : Manager::LevelMode::Sandbox,
                                        .weapon = GameStartup::SandboxWeapon()};
        if (!gm->Start(start)) rt::App::RequestQuit(2); // refused: a command-line mistake like the level above
        co_await kits::task::NextFrame();
        co_return;
    }
    Manager::UIManager* screens = Manager::UIManager::instance();
    kits::task::Task<> screensReady = screens->InitializeAsync();
    co_await screensReady;
    screens->ShowUI(Manager::UIManager::UITYPE::MainUI, Manager::UIManager::Current::Hide);
    co_await kits::task::NextFrame();
}

} // namespace Quarr::View::Scenes
