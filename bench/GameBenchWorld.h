#pragma once
// The game's folders and singletons set up for one benchmark fixture, and put back when it ends:
// the given assets, a scratch data folder (removed at the end), a 720 x 1280 screen, the null
// renderer, and every cache and controller emptied, so each fixture starts like a new run.

#include "BenchTiming.h"
#include "M/Core/MXMLProperty.h"
#include "M/Pool/ResourceCache.h"
#include "game/Control/StashHelperControl.h"
#include "game/Control/TabulaControl.h"
#include "game/Control/UserControl.h"
#include "kits/database/Repository.h"
#include "kits/task/Task.h"
#include "rt/core/App.h"
#include "rt/core/Paths.h"
#include "rt/core/Resources.h"
#include "rt/core/Time.h"
#include "rt/device/LocalStorage.h"
#include "rt/render/NullRenderer.h"
#include "rt/render/Renderer.h"
#include "rt/render/Screen.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace bench {

constexpr float kGameStep = 1.0f / 60.0f; // seconds of game time a benchmark frame steps

// Steps frames until `task` ends (at most 10 s of game time); false, with the benchmark skipped
// naming `what`, when it did not finish or failed.
inline bool RunToEnd(kits::task::Task<> task, benchmark::State& state, const char* what) {
    for (int i = 0; i < 600 && !task.IsCompleted(); ++i) rt::App::Step(kGameStep);
    if (!task.IsCompleted() || task.IsFaulted()) {
        state.SkipWithError((std::string(what) + " did not finish: " + (task.IsFaulted() ? task.FailureText() : "")).c_str());
        return false;
    }
    return true;
}

// Times one game frame per benchmark iteration and reports the frames' percentiles.
inline void TimeGameFrames(benchmark::State& state) {
    std::vector<double> us;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        rt::App::Step(kGameStep);
        us.push_back(Since(start));
    }
    ReportPercentiles(state, us);
}

class GameBenchWorld {
public:
    GameBenchWorld(const std::filesystem::path& assets, std::filesystem::path data) : m_data(std::move(data)) {
        rt::Screen::SetSize(720, 1280);
        rt::Paths::SetAssetsDir(assets);
        rt::Paths::SetDataDir(m_data);
        rt::Resources::UnloadAll();
        rt::LocalStorage::ResetDefault();
        ResourceCache::ResetForTests();
        M::MXMLProperty::ResetForTests();
        rt::render::RenderSystem::Install(std::make_unique<rt::render::NullRenderer>());
        rt::App::SetPlaying(true);
    }
    ~GameBenchWorld() {
        Quarr::Control::UserControl::Reset();
        Quarr::Control::TabulaControl::Reset();
        Quarr::Control::StashHelperControl::Close();
        kits::database::Repository::Default().Clear();
        rt::App::Shutdown();
        rt::App::SetPlaying(false);
        rt::render::RenderSystem::Uninstall();
        rt::LocalStorage::ResetDefault();
        rt::Paths::SetAssetsDir(m_savedAssets);
        rt::Paths::SetDataDir(m_savedData);
        rt::Resources::UnloadAll();
        std::error_code ignored;
        std::filesystem::remove_all(m_data, ignored);
    }
    GameBenchWorld(const GameBenchWorld&) = delete;
    GameBenchWorld& operator=(const GameBenchWorld&) = delete;

    // A clean start before the world is set up: the frame loop shut down and the clock at zero.
    static void ResetRun() {
        rt::App::Shutdown();
        rt::Time::Reset();
    }

private:
    std::filesystem::path m_data;
    std::filesystem::path m_savedAssets = rt::Paths::AssetsDir();
    std::filesystem::path m_savedData = rt::Paths::DataDir();
};

} // namespace bench
