#include "app/Launcher.h"

#include "app/Options.h"
#include "app/Scenario.h"
#include "app/ScenarioRunner.h"
#include "game/Control/StashHelperControl.h"
#include "game/GameStartup.h"
#include "rt/app/App.h"
#include "rt/core/Log.h"
#include "rt/core/Paths.h"
#include "rt/core/Random.h"
#include "rt/core/Scene.h"
#include "rt/core/Time.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>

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

// --reset-save: an unreadable save is moved aside (kept, never deleted) and a new record starts.
bool ResetUnreadableSave() {
    std::string reason;
    if (Quarr::Control::StashHelperControl::IsReadable(reason)) {
        std::cout << "wreckoning: the save is readable; --reset-save leaves it as it is\n";
        return true;
    }
    try {
        const std::string backup = Quarr::Control::StashHelperControl::MoveAsideAndStartNew();
        std::cout << "wreckoning: moved the unreadable save aside as " << backup << " (" << reason << ")\n";
        return true;
    } catch (const Quarr::Control::SaveUnreadable& e) {
        std::cerr << "wreckoning: " << e.what() << "\n";
        return false;
    }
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
    rt::Paths::SetDataDir(options.dataDir.empty() ? rt::Paths::DefaultDataDir() : options.dataDir);

    if (!options.headless) {
        std::cerr << "wreckoning: this build has no window yet; run it with --headless\n";
        return 2;
    }
    for (const auto& [given, what] : {std::pair{!options.screenshot.empty(), "--screenshot needs a renderer"},
                                      std::pair{options.sandboxLevel.has_value(), "--sandbox"},
                                      std::pair{options.botLevels.has_value(), "--bot"}}) {
        if (given) {
            std::cerr << "wreckoning: " << what << " is not available in this build yet\n";
            return 2;
        }
    }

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

    const uint64_t seed = options.seed.value_or(
        options.headless ? 1ull : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    rt::Random::Seed(seed);
    rt::App::SetPlaying(true);
    Quarr::GameStartup::RegisterScenes();
    rt::SceneManager::LoadSceneAsync(Quarr::GameStartup::InitialScene());

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    const float dt = options.dt;
    long long framesLeft = options.frames.value_or(-1);
    int status = 0;
    auto step = [&] {
        rt::App::Step(dt);
        if (std::optional<int> quit = rt::App::QuitRequested()) throw QuitRun{*quit};
    };
    try {
        if (script) {
            ScenarioRunner runner(step, std::cout, std::cerr);
            status = runner.Run(*script);
        } else {
            while (!g_stopRequested && framesLeft != 0) {
                step();
                if (framesLeft > 0) --framesLeft;
            }
        }
    } catch (const QuitRun& quit) {
        status = quit.status;
    }
    rt::App::Shutdown();
    return status;
}

} // namespace app
