#include "app/launch/Launcher.h"

#include "M/Test/MTest.h"
#include "app/scenario/AdCommand.h"
#include "app/autoplay/Bot.h"
#include "app/launch/FrameTimes.h"
#include "app/scenario/InputCommands.h"
#include "app/scenario/KeyCommand.h"
#include "app/launch/Options.h"
#include "app/scenario/Scenario.h"
#include "app/scenario/ScenarioRunner.h"
#include "app/autoplay/ScreenBot.h"
#include "app/scenario/TestMenuCommand.h"
#include "game/Control/StashHelperControl.h"
#include "game/Control/UserControl.h"
#include "game/GameStartup.h"
#include "game/Manager/GameManager.h"
#include "game/View/Scenes/RenderDemo.h"
#include "game/View/UiDemo.h"
#include "kits/ads/Ads.h"
#include "kits/ads/LocalAdProvider.h"
#include "kits/fracture/MeshModel.h"
#include "kits/stash/KeyCache.h"
#include "rt/audio/Audio.h"
#include "rt/core/App.h"
#include "rt/app/Window.h"
#include "rt/core/Log.h"
#include "rt/ui/TextInput.h"
#include "rt/core/Paths.h"
#include "rt/core/Random.h"
#include "rt/core/Scene.h"
#include "rt/core/Time.h"
#include "rt/device/Browser.h"
#include "rt/device/DataDirLock.h"
#include "rt/device/Vibration.h"
#include "rt/render/GlRenderer.h"
#include "rt/render/NullRenderer.h"
#include "rt/render/Renderer.h"
#include "rt/render/Screen.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#include "rt/device/LocalStorage.h"
#include "rt/render/GlApi.h"
extern "C" void wreckoning_web_exit(int status);
extern "C" void wreckoning_web_sync_save();
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

namespace app {
namespace {

std::atomic<bool> g_stopRequested{false};

void OnSignal(int) { g_stopRequested = true; }

// The window's keyboard goes to the focused input field.
void ForwardTypedInput(const rt::TypedInput& typed) {
    switch (typed.kind) {
    case rt::TypedInput::Kind::Text: rt::ui::TextInput::QueueText(typed.text); break;
    case rt::TypedInput::Kind::Backspace: rt::ui::TextInput::QueueBackspace(); break;
    case rt::TypedInput::Kind::Return: rt::ui::TextInput::QueueSubmit(); break;
    case rt::TypedInput::Kind::Escape: rt::ui::TextInput::QueueCancel(); break;
    case rt::TypedInput::Kind::Function:
        // F1 opens and closes the developer menu, where --test-menu allows it.
        if (typed.functionKey == 1 && M::MTest::ShowOpenButton()) M::MTest::IsOpen() ? M::MTest::Close() : M::MTest::Open();
        break;
    }
}

// --reset-save: a save that start-up refuses (its container or what it holds) is moved aside
// (kept, never deleted) and a new record starts. A storage fault is reported: moving the save
// aside cannot mend it.
bool ResetUnreadableSave() {
    using namespace Quarr::Control;
    std::string reason;
    try {
        UserControl::CheckStored();
        std::cout << "wreckoning: the save is readable; --reset-save leaves it as it is\n";
        return true;
    } catch (const SaveUnreadable& e) {
        reason = e.what();
    } catch (const SaveFault& e) {
        std::cerr << "wreckoning: " << e.what() << " (--reset-save cannot help with that; the save was left as it is)\n";
        return false;
    }
    try {
        const std::string backup = StashHelperControl::MoveAsideAndStartNew();
        std::cout << "wreckoning: moved the unreadable save aside as " << backup << " (" << reason << ")\n";
        return true;
    } catch (const SaveFault& e) {
        std::cerr << "wreckoning: " << e.what() << "\n";
        return false;
    }
}

// `screenshot FILE`: what the screen shows as PNG; a failed step when nothing is rendered.
void RegisterScreenshotCommand() {
    ScenarioRunner::RegisterCommand("screenshot", [](ScenarioRunner& runner, const ScenarioLine& line) {
        std::string fault;
        if (!rt::render::SaveScreenshot(line.args[0], fault)) return runner.Fail(line, "no screenshot: " + fault);
        std::cout << "screenshot: wrote " << line.args[0] << " (" << rt::Screen::width() << " x " << rt::Screen::height() << ")\n";
        return StepResult::Continue();
    });
}

// --bot N [--sandbox LEVEL [--weapon ID]]: the autoplayer; it ends the run after its last level.
void PlaceBot(const Options& options) {
    BotSettings settings;
    settings.firstLevel = options.sandboxLevel.value_or(0);
    settings.levels = *options.botLevels;
    settings.weapon = options.weapon;
    settings.human = options.botHuman;
    settings.quitWhenDone = options.scenario.empty(); // a scenario watching the bot ends the run itself
    if (!options.sandboxLevel) return PlaceScreenBot(*options.botLevels, options.seed.value_or(1), settings);
    Bot::Place(settings);
}

// --play-mesh FILE.obj: the file's model, cut now or read from the data directory's cache, shown in
// place of the level's. False after printing why the file cannot be played.
bool LoadPlayMesh(const std::filesystem::path& file) {
    kits::fracture::ObjImportSettings settings;
    settings.pieces = 500; // a level's worth: the size of the later levels
    kits::fracture::MeshModel model;
    std::string fault;
    if (!kits::fracture::LoadMeshModel(file, rt::Paths::DataDir() / "meshes", settings, model, fault)) {
        std::cerr << "wreckoning: " << fault << "\n";
        return false;
    }
    for (const std::string& warning : model.warnings) rt::Log::Warning("[PlayMesh] " + warning);
    const std::string pieces = std::to_string(model.asset->pieces.size()) + " pieces";
    rt::Log::Debug("[PlayMesh] " + file.string() + ": " + pieces +
                   (model.fromCache ? ", found in the cache (" : ", cut and kept in the cache (") + model.cacheFile.string() + ")");
    Quarr::GameStartup::SetPlayMesh(model.asset, static_cast<float>(settings.pieceHealth));
    return true;
}

// One run of the game: the checked options, the scenario it plays and the window it shows.
struct Run {
    const Options& options;
    bool renders = false; // a window, or the offscreen driver: the GL renderer draws
    std::optional<ScenarioScript> script;
    std::unique_ptr<rt::Window> window;
    FrameTimes frameTimes;
    bool played = false; // a frame with the level being played has been timed

    // Times the frame just run (`--frame-times`).
    void TimeFrame() {
        if (!played) {
            // The game manager lives in the level's scene; looked for only until the first played frame.
            const auto managers = rt::SceneManager::FindObjectsOfType<Quarr::Manager::GameManager>();
            played = !managers.empty() && managers.front()->Status() == Quarr::Manager::GameStatus::PLAYING;
        }
        frameTimes.Add(played);
    }
};

// Checks the options against the machine and the files they name, and applies the ones that only
// set something. An exit status when the run cannot start.
std::optional<int> CheckOptions(Run& run) {
    const Options& options = run.options;
    const std::filesystem::path assets = rt::Paths::FindAssetsDir();
    if (!std::filesystem::is_directory(assets / "Resources")) {
        std::cerr << "wreckoning: cannot find the game's assets at " << assets.string()
                  << " (set WRECKONING_ASSETS to the folder that holds Resources/)\n";
        return 2;
    }
    rt::Paths::SetAssetsDir(assets);
    if (options.verbose) rt::Log::SetPrintLevel(rt::LogLevel::Debug);
    rt::Log::Debug("[Paths] assets from " + assets.string());
    rt::Paths::SetDataDir(options.dataDir.empty() ? rt::Paths::DefaultDataDir() : options.dataDir);
    // One game per data directory, taken before anything there is read or written; held to exit.
    static std::unique_ptr<rt::DataDirLock> dataLock;
    std::string lockFault;
    switch (rt::DataDirLock::Take(rt::Paths::DataDir(), dataLock, lockFault)) {
    case rt::DataDirLock::Outcome::Taken: break;
    case rt::DataDirLock::Outcome::Busy:
        std::cerr << "wreckoning: " << lockFault << "; close that game first, or give this one another --data-dir\n";
        return 1;
    case rt::DataDirLock::Outcome::Unavailable: rt::Log::Warning("[Paths] " + lockFault); break;
    }

    // --offscreen is SDL_VIDEODRIVER=offscreen, set before SDL starts. With the offscreen driver
    // even a headless run renders through GL (so it can take screenshots); otherwise headless
    // runs use the null renderer.
    if (options.offscreen) ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
#if defined(__EMSCRIPTEN__)
    // The page always has its canvas: every run there draws, scripted ones too.
    run.renders = true;
#else
    run.renders = !options.headless || rt::Window::OffscreenRequested();
#endif
    if (!run.renders && !options.screenshot.empty()) {
        std::cerr << "wreckoning: --screenshot needs a renderer; a headless run draws nothing "
                     "(add --offscreen, or set SDL_VIDEODRIVER=offscreen)\n";
        return 2;
    }
    if (!options.playMesh.empty() && !LoadPlayMesh(options.playMesh)) return 2;
    Quarr::GameStartup::SetSandboxLevel(options.sandboxLevel);
    Quarr::GameStartup::SetCheckContent(options.check);
    Quarr::GameStartup::SetSandboxAutoplay(options.botLevels.has_value(), options.weapon);
    // A sandbox level is content work: whatever it spends or sets stays out of the player's save.
    Quarr::Control::StashHelperControl::SetWritesStored(!options.sandboxLevel.has_value() && !options.check);
    M::MTest::SetShowOpenButton(options.testMenu);
    RegisterScreenshotCommand();
    RegisterInputCommands();
    RegisterAdCommand();
    RegisterKeyCommand();
    RegisterTestMenuCommand();
    Quarr::View::RegisterUiState();

    // A scenario is checked completely before the game starts.
    if (!options.scenario.empty()) {
        ScenarioError error;
        run.script = ParseScenario(options.scenario, [](const std::string& c) { return ScenarioRunner::IsAvailable(c); }, error);
        if (!run.script) {
            std::cerr << error.Text() << "\n";
            return 2;
        }
    }

    if (options.resetSave && !ResetUnreadableSave()) return 1;
    // Headless runs take each advertisement's outcome from the script (`ad`); a window shows it.
    if (kits::ads::LocalAdProvider* ads = kits::ads::Ads::Local()) ads->SetScripted(options.headless);
    return std::nullopt;
}

// The screen, and a window with the GL renderer or the null renderer. An exit status when a back
// end cannot start.
std::optional<int> SetUpBackEnds(Run& run) {
    const Options& options = run.options;
    rt::Screen::SetSize(options.width, options.height);
    if (!run.renders) {
        rt::render::RenderSystem::Install(std::make_unique<rt::render::NullRenderer>());
        return std::nullopt;
    }
    std::string fault;
    rt::WindowSettings settings;
    settings.offscreen = options.headless || rt::Window::OffscreenRequested();
    run.window = rt::Window::Open(settings, fault);
    if (!run.window) {
        std::cerr << "wreckoning: cannot open a window: " << fault
                  << "; run with --headless, or set SDL_VIDEODRIVER=offscreen (--offscreen) to render without a display\n";
        return 2;
    }
    run.window->SetTypedInputHandler(&ForwardTypedInput);
    auto renderer = rt::render::GlRenderer::Create(*run.window, fault);
    if (!renderer) {
        std::cerr << "wreckoning: cannot render with OpenGL: " << fault << "\n";
        return 2;
    }
    rt::Log::Debug("[Render] " + renderer->deviceDescription() + " through SDL's " + run.window->videoDriver() + " driver");
    // Frames go straight into a window (which forgets them once shown) only when nothing will
    // take a screenshot of them.
    const bool screenshots = !options.screenshot.empty() ||
                             (run.script && std::any_of(run.script->lines.begin(), run.script->lines.end(),
                                                        [](const ScenarioLine& line) { return line.command == "screenshot"; }));
    renderer->SetFramesCapturable(screenshots);
    renderer->SetFrameTimesRead(options.frameTimes);
    rt::render::RenderScaleSettings scaling;
    scaling.dynamic = options.renderScaleAuto || (!options.renderScale && !options.headless && !run.script);
    scaling.fixedScale = options.renderScale.value_or(1.0f);
    renderer->SetRenderScale(scaling);
    rt::render::RenderSystem::Install(std::move(renderer));
#if defined(__EMSCRIPTEN__)
    // Every committed write of the save is copied to the browser's persistent store.
    rt::LocalStorage::SetCommitListener(&wreckoning_web_sync_save);
#endif
    if (!run.window->offscreen()) {
        // A visible window is someone playing: vibrations reach a rumble device, addresses a browser.
        rt::Vibration::UseDevices();
        rt::Browser::UseSystem();
    }
    // A window, and an offscreen run that is not headless, is heard (SDL_AUDIODRIVER picks the
    // output; "disk" records it). Without an output the game plays on silently; headless runs
    // keep the null device, which only counts the plays.
    if (!options.headless) rt::Audio::OpenDevice();
    return std::nullopt;
}

int ShutDown(Run& run, int status);

#if defined(__EMSCRIPTEN__)
// One frame on the real clock (capped at 0.1 s); a quit request ends the loop and the run.
void BrowserFrame(void* data) {
    Run& run = *static_cast<Run*>(data);
    static double last = emscripten_get_now();
    const double now = emscripten_get_now();
    const float step = std::min(static_cast<float>((now - last) / 1000.0), 0.1f);
    last = now;
    if (run.window) run.window->PollEvents();
    rt::App::Step(step);
    if (run.options.frameTimes) {
        // A measured run is not held to the display's refresh: the next frame starts as soon as
        // this one is drawn (reading one pixel back waits for that), so a frame's time is its own
        // work and drawing, as in the desktop's offscreen run. Play keeps the animation frame.
        if (run.renders) {
            unsigned char pixel[4];
            glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        }
        static const bool unpaced = [] {
            if (emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0) == 0) return true;
            rt::Log::Warning("[Frames] the page cannot run frames unpaced; frame times follow the display");
            return false;
        }();
        (void)unpaced;
        run.TimeFrame();
    }
    if (std::optional<int> quit = rt::App::QuitRequested()) {
        emscripten_cancel_main_loop();
        wreckoning_web_exit(ShutDown(run, *quit));
    }
}

void RunBrowserFrames(Run& run) { emscripten_set_main_loop_arg(&BrowserFrame, &run, 0, 1); }
#endif

// Starts the game and runs frames until the scenario, the frame count, the window or a signal ends
// the run, or the game asks to quit. The run's exit status.
int RunLoop(Run& run) {
    const Options& options = run.options;
    const uint64_t seed = options.seed.value_or(
        options.headless ? 1ull : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    rt::Random::Seed(seed);
    rt::App::SetPlaying(true);
    Quarr::GameStartup::RegisterScenes();
    rt::SceneManager::LoadSceneAsync(options.demo ? Quarr::View::Scenes::RenderDemo::kSceneName
                                                  : Quarr::GameStartup::InitialScene());
    if (options.uiDemo) Quarr::View::PlaceUiDemoScreen();
    if (options.botLevels) PlaceBot(options);

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    rt::Window* window = run.window.get();
    // Headless runs and scenarios use the fixed step (repeatable); a window alone runs on the real
    // clock, capped at 0.1 s a frame.
    const float dt = options.dt;
    if (run.script) {
        // The script plays in this one call: in the browser no frame returns to the page, so
        // nothing the page does for the game by itself (the save key's derivation) would finish.
        kits::stash::AllowBrowserKeyDerivation(false);
        // The runner ends the script when the game asks to quit, with the game's status.
        ScenarioRunner runner(
            [&run, window, dt] {
                // A stop ends the script at its next frame, whatever command is running.
                if (g_stopRequested) {
                    rt::App::RequestQuit(0);
                    return;
                }
                if (window) window->PollEvents();
                rt::App::Step(dt);
                if (run.options.frameTimes) run.TimeFrame();
            },
            std::cout, std::cerr);
        return runner.Run(*run.script);
    }
#if defined(__EMSCRIPTEN__)
    // The browser runs a frame on each of its animation frames; this call does not come back.
    RunBrowserFrames(run);
    return 0;
#endif
    const bool realClock = window && !options.headless;
    long long framesLeft = options.frames.value_or(-1);
    auto last = std::chrono::steady_clock::now();
    while (!g_stopRequested && framesLeft != 0 && !(window && window->closeRequested())) {
        if (window) window->PollEvents();
        float step = dt;
        if (realClock) {
            const auto now = std::chrono::steady_clock::now();
            step = std::min(std::chrono::duration<float>(now - last).count(), 0.1f);
            last = now;
        }
        rt::App::Step(step);
        if (options.frameTimes) run.TimeFrame();
        if (std::optional<int> quit = rt::App::QuitRequested()) return *quit;
        if (framesLeft > 0) --framesLeft;
    }
    return 0;
}

// Takes the --screenshot, shuts the game down and closes the back ends. The exit status.
int ShutDown(Run& run, int status) {
    const Options& options = run.options;
    if (!options.screenshot.empty()) {
        std::string fault;
        if (rt::render::SaveScreenshot(options.screenshot, fault)) {
            std::cout << "screenshot: wrote " << options.screenshot.string() << "\n";
        } else {
            std::cerr << "wreckoning: no screenshot written to " << options.screenshot.string() << ": " << fault << "\n";
            if (status == 0) status = 1;
        }
    }
    if (options.frameTimes) run.frameTimes.Print(std::cout);
    // A change the storage would not take during play gets its last attempts now.
    if (Quarr::Control::StashHelperControl::HasUnsaved() &&
        !Quarr::Control::StashHelperControl::SaveAtExit(std::chrono::seconds(2))) {
        std::cerr << "wreckoning: progress could not be saved: the local storage stayed locked or unwritable, so what "
                     "changed since the last save is lost (exit status 3)\n";
        if (status == 0) status = 3;
    }
    rt::App::Shutdown();
    rt::Audio::UseNullDevice(); // closes the output, so a recording is complete before the run ends
    rt::render::RenderSystem::Uninstall(); // GL objects go while the window's context lives
    run.window.reset();
    return status;
}

} // namespace

int Launcher::Main(int argc, char** argv) {
    const ParseResult parsed = ParseOptions(argc, argv);
    if (!parsed.error.empty()) {
        std::cerr << "wreckoning: " << parsed.error << "\n(wreckoning --help lists the options)\n";
        return 2;
    }
    if (parsed.options.help) {
        std::cout << UsageText();
        return 0;
    }
#if defined(__EMSCRIPTEN__)
    // The browser's frame loop outlives this call: the run lives as long as the page.
    static ParseResult kept = parsed;
    static Run run{kept.options};
#else
    Run run{parsed.options};
#endif
    if (std::optional<int> refused = CheckOptions(run)) return *refused;
    if (std::optional<int> failed = SetUpBackEnds(run)) return *failed;
    const int status = RunLoop(run);
    return ShutDown(run, status);
}

} // namespace app
