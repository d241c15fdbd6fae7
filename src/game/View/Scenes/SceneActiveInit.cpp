#include "game/View/Scenes/SceneActiveInit.h"

#include "M/UI/MUIManager.h"
#include "game/Control/ModelControl.h"
#include "game/Control/StashHelperControl.h"
#include "game/Control/TabulaControl.h"
#include "game/Control/UserControl.h"
#include "game/GameStartup.h"
#include "game/Manager/LoadManager.h"
#include "kits/task/Awaiters.h"
#include "kits/task/LoadAsync.h"
#include "rt/core/App.h"
#include "rt/core/Log.h"
#include "rt/core/TypeRegistry.h"
#include "rt/render/Renderer.h"

#include <iostream>
#include <optional>

RT_REGISTER_COMPONENT(Quarr::View::Scenes::SceneActiveInit, "Quarr.View.Scenes.SceneActiveInit");

namespace Quarr::View::Scenes {

namespace {

kits::task::Task<> Steps() {
    // The save's key is derived over the coming frames while the tables load and the loading screen draws.
    kits::task::Task<> key = Control::StashHelperControl::DeriveKeyAhead();
    kits::task::Task<> data = Manager::LoadManager::instance()->LoadAll();
    co_await data;
    if (GameStartup::CheckContent()) {
        kits::task::Task<size_t> check = Control::ModelControl::CheckEveryModel();
        const size_t faults = co_await check;
        const size_t levels = Control::TabulaControl::ModelDataList().size();
        if (faults == 0) std::cout << "check: every level's model loads (" << levels << " levels)" << std::endl;
        else std::cout << "check: " << faults << " of " << levels << " levels cannot be loaded" << std::endl;
        rt::App::RequestQuit(faults == 0 ? 0 : 1);
        co_return;
    }
    // The first level's collision hulls compute on a thread from as soon as the level is known
    // (the command line's, else the save's) through the game scene's loading; the scene anchor's
    // model pivot is unscaled (Init checks the scale the model gets).
    const std::optional<int> sandbox = GameStartup::SandboxLevel();
    if (sandbox) Control::ModelControl::PrepareShapes(*sandbox, glm::vec3(1.0f));
    co_await key;
    kits::task::Task<> user = Control::UserControl::Load();
    co_await user;
    if (!sandbox) Control::ModelControl::PrepareShapes(Control::UserControl::MyData().level, glm::vec3(1.0f));
    // The renderer warms its programs over the first frames; the game scene waits for it, so its
    // first frame compiles nothing.
    auto warmed = kits::task::WaitUntil([] {
        const rt::render::Renderer* renderer = rt::render::RenderSystem::Active();
        return !renderer || renderer->warmedUp();
    });
    co_await warmed;
    kits::task::Task<> scene = kits::task::LoadSceneAsync(SceneActiveInit::NextScene);
    co_await scene;
}

} // namespace

void SceneActiveInit::ShowScene() {
    // A change the storage cannot take is kept and retried; the player hears of it once.
    Control::StashHelperControl::SetTroubleHandler(
        [](const std::string& text) { M::MUIManager::instance()->ShowAlert("Progress not saved yet", text); });
    DataLoad().Forget();
}

kits::task::Task<> SceneActiveInit::DataLoad() {
    try {
        kits::task::Task<> steps = Steps();
        co_await steps;
    } catch (const kits::task::TaskCancelled&) {
        // A cancellation is not a failed start: it goes on without a log entry or an exit status.
        throw;
    } catch (const Control::SaveUnreadable& e) {
        // Both save errors are caught before the general handler because the advice differs: only
        // an unreadable save gets the hint to reset it.
        rt::Log::Error(std::string("[Startup] the game cannot start: ") + e.what() +
                       " (wreckoning --reset-save moves it aside and starts a new record)");
        rt::App::RequestQuit(1);
    } catch (const Control::SaveStorageFault& e) {
        // The save was not judged: moving it aside would not help.
        rt::Log::Error(std::string("[Startup] the game cannot start, the save cannot be used: ") + e.what());
        rt::App::RequestQuit(1);
    } catch (const std::exception& e) {
        rt::Log::Error(std::string("[Startup] the game cannot start: ") + e.what());
        rt::App::RequestQuit(1);
    }
}

} // namespace Quarr::View::Scenes
