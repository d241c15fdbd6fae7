#include "app/Launcher.h"

#include "M/Test/MTest.h"
#include "app/AdCommand.h"
#include "app/Bot.h"
#include "app/InputCommands.h"
#include "app/KeyCommand.h"
#include "app/Options.h"
#include "app/RenderDemo.h"
#include "app/Scenario.h"
#include "app/ScenarioRunner.h"
#include "app/TestMenuCommand.h"
#include "app/UiDemo.h"
#include "game/Control/StashHelperControl.h"
#include "game/Control/UserControl.h"
#include "game/GameStartup.h"
#include "kits/ads/Ads.h"
#include "kits/ads/LocalAdProvider.h"
#include "rt/app/App.h"
#include "rt/app/Window.h"
#include "rt/core/Log.h"
#include "rt/ui/TextInput.h"
#include "rt/core/Paths.h"
#include "rt/core/Random.h"
#include "rt/core/Scene.h"
#include "rt/core/Time.h"
#include "rt/device/Browser.h"
#include "rt/device/Vibration.h"
#include "rt/render/GlRenderer.h"
#include "rt/render/NullRenderer.h"
#include "rt/render/Renderer.h"
#include "rt/render/Screen.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>

namespace app {
namespace {

std::atomic<bool> g_stopRequested{false};

void OnSignal(int) { g_stopRequested = true; }

// Finds assets/: $WRECKONING_ASSETS, then next to the executable, then the source tree it was built from.
std::filesystem::path FindAssets(const char* argv0) {
    if (const char* env = std::getenv("WRECKONING_ASSETS"); env && *env) return env;
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path beside = exe.parent_path() / "assets";
        if (std::filesystem::is_directory(beside / "Resources", ec)) return beside;
    }
    (void)argv0;
    return WRECKONING_ASSET_DIR;
}

// Thrown out of a frame step when the game asked the run to end.
struct QuitRun {
    int status;
};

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

// --bot N --sandbox LEVEL [--weapon ID]: the autoplayer; it ends the run after its last level.
void PlaceBot(const Options& options) {
    BotSettings settings;
    settings.firstLevel = options.sandboxLevel.value_or(0);
    settings.levels = *options.botLevels;
    settings.weapon = options.weapon;
    settings.quitWhenDone = options.scenario.empty(); // a scenario watching the bot ends the run itself
    Bot::Place(settings);
}

} // namespace

int Launcher::Main(int argc, char** argv) {
    const ParseResult parsed = ParseOptions(argc, argv);
    if (!parsed.error.empty()) {
        std::cerr << "wreckoning: " << parsed.error << "\n(wreckoning --help lists the options)\n";
        return 2;
    }
    const Options& options = parsed.options;
    if (options.help) {
        std::cout << UsageText();
        return 0;
    }

    const std::filesystem::path assets = FindAssets(argv[0]);
    if (!std::filesystem::is_directory(assets / "Resources")) {
        std::cerr << "wreckoning: cannot find the game's assets at " << assets.string()
                  << " (set WRECKONING_ASSETS to the folder that holds Resources/)\n";
        return 2;
    }
    rt::Paths::SetAssetsDir(assets);
    if (options.verbose) rt::Log::SetPrintLevel(rt::LogLevel::Debug);
    rt::Paths::SetDataDir(options.dataDir.empty() ? rt::Paths::DefaultDataDir() : options.dataDir);

    // --offscreen is SDL_VIDEODRIVER=offscreen, set before SDL starts. With the offscreen driver
    // even a headless run renders through GL (so it can take screenshots); otherwise headless
    // runs use the null renderer.
    if (options.offscreen) ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const bool renders = !options.headless || rt::Window::OffscreenRequested();
    if (!renders && !options.screenshot.empty()) {
        std::cerr << "wreckoning: --screenshot needs a renderer; a headless run draws nothing "
                     "(add --offscreen, or set SDL_VIDEODRIVER=offscreen)\n";
        return 2;
    }
    Quarr::GameStartup::SetSandboxLevel(options.sandboxLevel);
    M::MTest::SetShowOpenButton(options.testMenu);
    RegisterScreenshotCommand();
    RegisterInputCommands();
    RegisterAdCommand();
    RegisterKeyCommand();
    RegisterTestMenuCommand();
    RegisterUiState();

    // A scenario is checked completely before the game starts.
    std::optional<ScenarioScript> script;
    if (!options.scenario.empty()) {
        ScenarioError error;
        script = ParseScenario(options.scenario, [](const std::string& c) { return ScenarioRunner::IsAvailable(c); }, error);
        if (!script) {
            std::cerr << error.Text() << "\n";
            return 2;
        }
    }

    if (options.resetSave && !ResetUnreadableSave()) return 1;
    // Headless runs take each advertisement's outcome from the script (`ad`); a window shows it.
    if (kits::ads::LocalAdProvider* ads = kits::ads::Ads::Local()) ads->SetScripted(options.headless);

    rt::Screen::SetSize(options.width, options.height);
    std::unique_ptr<rt::Window> window;
    if (renders) {
        std::string fault;
        rt::WindowSettings settings;
        settings.offscreen = options.headless || rt::Window::OffscreenRequested();
        window = rt::Window::Open(settings, fault);
        if (!window) {
            std::cerr << "wreckoning: cannot open a window: " << fault
                      << "; run with --headless, or set SDL_VIDEODRIVER=offscreen (--offscreen) to render without a display\n";
            return 2;
        }
        window->SetTypedInputHandler(&ForwardTypedInput);
        auto renderer = rt::render::GlRenderer::Create(*window, fault);
        if (!renderer) {
            std::cerr << "wreckoning: cannot render with OpenGL: " << fault << "\n";
            return 2;
        }
        rt::Log::Debug("[Render] " + renderer->deviceDescription() + " through SDL's " + window->videoDriver() + " driver");
        rt::render::RenderSystem::Install(std::move(renderer));
        if (!window->offscreen()) {
            // A visible window is someone playing: vibrations reach a rumble device, addresses a browser.
            rt::Vibration::UseDevices();
            rt::Browser::UseSystem();
        }
    } else {
        rt::render::RenderSystem::Install(std::make_unique<rt::render::NullRenderer>());
    }

    const uint64_t seed = options.seed.value_or(
        options.headless ? 1ull : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    rt::Random::Seed(seed);
    rt::App::SetPlaying(true);
    Quarr::GameStartup::RegisterScenes();
    RenderDemo::Register();
    rt::SceneManager::LoadSceneAsync(options.demo ? RenderDemo::kSceneName : Quarr::GameStartup::InitialScene());
    if (options.uiDemo) PlaceUiDemoScreen();
    if (options.botLevels) PlaceBot(options);

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    // Headless runs and scenarios use the fixed step (repeatable); a window alone runs on the real
    // clock, capped at 0.1 s a frame.
    const float dt = options.dt;
    long long framesLeft = options.frames.value_or(-1);
    int status = 0;
    auto endIfQuitRequested = [] {
        if (std::optional<int> quit = rt::App::QuitRequested()) throw QuitRun{*quit};
    };
    auto step = [&] {
        if (window) window->PollEvents();
        rt::App::Step(dt);
        endIfQuitRequested();
    };
    try {
        if (script) {
            ScenarioRunner runner(step, std::cout, std::cerr);
            status = runner.Run(*script);
        } else if (window && !options.headless) {
            auto last = std::chrono::steady_clock::now();
            while (!g_stopRequested && !window->closeRequested() && framesLeft != 0) {
                window->PollEvents();
                const auto now = std::chrono::steady_clock::now();
                const float real = std::chrono::duration<float>(now - last).count();
                last = now;
                rt::App::Step(std::min(real, 0.1f));
                endIfQuitRequested();
                if (framesLeft > 0) --framesLeft;
            }
        } else {
            while (!g_stopRequested && framesLeft != 0 && !(window && window->closeRequested())) {
                step();
                if (framesLeft > 0) --framesLeft;
            }
        }
    } catch (const QuitRun& quit) {
        status = quit.status;
    }
    if (!options.screenshot.empty()) {
        std::string fault;
        if (rt::render::SaveScreenshot(options.screenshot, fault)) {
            std::cout << "screenshot: wrote " << options.screenshot.string() << "\n";
        } else {
            std::cerr << "wreckoning: no screenshot written to " << options.screenshot.string() << ": " << fault << "\n";
            if (status == 0) status = 1;
        }
    }
    rt::App::Shutdown();
    rt::render::RenderSystem::Uninstall(); // GL objects go while the window's context lives
    window.reset();
    return status;
}

} // namespace app
