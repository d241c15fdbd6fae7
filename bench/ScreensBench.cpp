// The level-loop screens over the shipped assets (null renderer, a level of the shipped content
// set up as a level start does: scene anchor, rig with the starting weapon, model 0):
//   BM_PlayFrame/0   one frame step of play without the HUD (the reference).
//   BM_PlayFrame/1   the same frame with the HUD shown: its integrity and ammunition streams,
//                    its bar and texts. Goal: the HUD adds ≤ 0.1 ms to the median frame
//                    (p50_us of /1 minus that of /0).
//   BM_ShowResultPopup  showing the result popup: the spawn from the pool, the registration and
//                    the show transition's first step, and Init (texts, reward draw, the reveal
//                    timer). Untimed between iterations: the popup is closed and frames run until
//                    it is back in the pool. Goal: median ≤ 1 ms.
// Percentiles in microseconds.
#include "M/Core/MXMLProperty.h"
#include "M/Pool/ResourceCache.h"
#include "M/UI/MUIManager.h"
#include "game/Control/ModelControl.h"
#include "game/Control/PlayerControl.h"
#include "game/Control/StashHelperControl.h"
#include "game/Control/TabulaControl.h"
#include "game/Control/UserControl.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/UIManager.h"
#include "game/View/GameResultUI.h"
#include "game/View/GameUI.h"
#include "kits/database/Repository.h"
#include "rt/core/App.h"
#include "rt/core/Paths.h"
#include "rt/core/Resources.h"
#include "rt/core/Time.h"
#include "rt/device/LocalStorage.h"
#include "rt/render/NullRenderer.h"
#include "rt/render/Renderer.h"
#include "rt/render/Screen.h"

#include "BenchTiming.h"
#include "GameBenchWorld.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::Since;
using bench::RunToEnd;
constexpr float kStep = bench::kGameStep;

// The shipped game with a new player's save in a scratch data folder, level 0 set up.
struct Level {
    fs::path data = fs::temp_directory_path() / ("wreckoning-bench-screens-" + std::to_string(::getpid()));
    std::optional<bench::GameBenchWorld> world;
    bool ok = false;

    explicit Level(benchmark::State& state) {
        bench::GameBenchWorld::ResetRun();
        fs::remove_all(data);
        world.emplace(WRECKONING_ASSET_DIR, data);
        using namespace Quarr;
        ok = RunToEnd(Control::TabulaControl::LoadCached(), state, "caching the tables") &&
             RunToEnd(Control::UserControl::Load(), state, "loading the save") &&
             RunToEnd(Manager::GameManager::instance()->InitializeAsync(), state, "the scene anchor") &&
             RunToEnd(Control::PlayerControl::Init(), state, "the rig") && RunToEnd(Control::ModelControl::Init(0), state, "the model");
        if (ok) Manager::GameManager::instance()->GameResume(); // the level plays
        M::MUIManager::instance();
        for (int i = 0; i < 30; ++i) rt::App::Step(kStep);
    }
};

void BM_PlayFrame(benchmark::State& state) {
    Level level(state);
    if (!level.ok) return;
    if (state.range(0) == 1) {
        auto* hud = dynamic_cast<Quarr::View::GameUI*>(Quarr::Manager::UIManager::Create(Quarr::Manager::UIManager::UITYPE::GameUI));
        if (!hud) {
            state.SkipWithError("no HUD");
            return;
        }
        hud->Init();
    }
    for (int i = 0; i < 60; ++i) rt::App::Step(kStep); // the fades and the first trails have ended
    bench::TimeGameFrames(state);
}
BENCHMARK(BM_PlayFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(3000);

void BM_ShowResultPopup(benchmark::State& state) {
    Level level(state);
    if (!level.ok) return;
    std::vector<double> us;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        auto* result = dynamic_cast<Quarr::View::GameResultUI*>(Quarr::Manager::UIManager::Create(Quarr::Manager::UIManager::UITYPE::GameResultUI));
        if (result) result->Init();
        us.push_back(Since(start));
        state.PauseTiming();
        if (!result) {
            state.SkipWithError("no result popup");
            break;
        }
        result->Close();
        for (int i = 0; i < 40; ++i) rt::App::Step(kStep);
        state.ResumeTiming();
    }
    bench::ReportPercentiles(state, us);
}
BENCHMARK(BM_ShowResultPopup)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace
