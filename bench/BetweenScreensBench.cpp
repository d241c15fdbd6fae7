// The store over the shipped assets with 200 weapon rows (the shipped weapons repeated under new
// ids and prices, in a scratch copy of the resources), null renderer, no level playing:
//   BM_OpenStore        opening the store: the spawn of the popup from the pool, its registration
//                       and first transition step, and Init (200 tiles sorted, spawned from the
//                       pool, filled and laid out). Untimed between iterations: the store is
//                       closed and frames run until it and its tiles are back in the pool.
//                       Goal: median ≤ 5 ms.
//   BM_StoreFrame/0     one frame step with the main screen alone (the reference).
//   BM_StoreFrame/1     the same frame with the store open over it (200 tiles watching the
//                       selection, the preview camera drawing into its texture). Goal: the open
//                       store adds ≤ 0.2 ms to the median frame (p50_us of /1 minus that of /0).
// Percentiles in microseconds.
#include "M/Core/MXMLProperty.h"
#include "M/Pool/ResourceCache.h"
#include "M/UI/MUIManager.h"
#include "game/Control/StashHelperControl.h"
#include "game/Control/TabulaControl.h"
#include "game/Control/UserControl.h"
#include "game/Manager/UIManager.h"
#include "game/View/StoreUI.h"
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
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::Since;
using bench::RunToEnd;
constexpr float kStep = bench::kGameStep;
constexpr int kWeaponRows = 200;

// A scratch assets folder: every shipped resource folder linked, the database rewritten with
// kWeaponRows weapons.
bool WriteContent(const fs::path& root, std::string& fault) {
    const fs::path shipped = fs::path(WRECKONING_ASSET_DIR) / "Resources";
    fs::create_directories(root / "Resources" / "Database");
    for (const auto& entry : fs::directory_iterator(shipped)) {
        if (entry.path().filename() == "Database") continue;
        fs::create_directory_symlink(entry.path(), root / "Resources" / entry.path().filename());
    }
    std::ifstream in(shipped / "Database" / "GameDatabase.json");
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json db = nlohmann::json::parse(text.str(), nullptr, false);
    if (db.is_discarded()) {
        fault = "the shipped database is not JSON";
        return false;
    }
    for (auto& table : db["tables"]) {
        if (table["name"] != "WeaponData") continue;
        const nlohmann::json shippedRows = table["rows"];
        nlohmann::json rows = nlohmann::json::array();
        for (int i = 0; i < kWeaponRows; ++i) {
            nlohmann::json row = shippedRows[static_cast<size_t>(i) % shippedRows.size()];
            char id[16];
            std::snprintf(id, sizeof id, "GUN%04d", i + 1);
            row["values"]["id"] = id;
            if (i >= static_cast<int>(shippedRows.size())) row["values"]["name"] = row["values"]["name"].get<std::string>() + " " + id;
            if (i > 0) row["values"]["price"] = 100 * ((i * 37) % 90 + 1);
            char rowId[40];
            std::snprintf(rowId, sizeof rowId, "5be75c0e%024x", i + 1); // every row its own id
            row["id"] = rowId;
            rows.push_back(row);
        }
        table["rows"] = rows;
    }
    std::ofstream(root / "Resources" / "Database" / "GameDatabase.json") << db.dump();
    return true;
}

struct Store {
    fs::path root = fs::temp_directory_path() / ("wreckoning-bench-store-" + std::to_string(::getpid()));
    std::optional<bench::GameBenchWorld> world;
    bool ok = false;

    explicit Store(benchmark::State& state) {
        bench::GameBenchWorld::ResetRun();
        fs::remove_all(root);
        std::string fault;
        if (!WriteContent(root / "assets", fault)) {
            state.SkipWithError(fault.c_str());
            return;
        }
        world.emplace(root / "assets", root / "data");
        using namespace Quarr;
        ok = RunToEnd(Control::TabulaControl::LoadCached(), state, "caching the tables") &&
             RunToEnd(Control::UserControl::Load(), state, "loading the save");
        if (ok && Control::TabulaControl::WeaponDataList().size() != kWeaponRows) {
            state.SkipWithError("the weapon table does not hold 200 rows");
            ok = false;
        }
        if (ok) (void)Control::UserControl::SetCoin(5000);
        if (ok && !Manager::UIManager::instance()->ShowUI(Manager::UIManager::UITYPE::MainUI, Manager::UIManager::Current::Hide)) {
            state.SkipWithError("no main screen");
            ok = false;
        }
        for (int i = 0; i < 60; ++i) rt::App::Step(kStep);
    }
    ~Store() {
        world.reset();
        fs::remove_all(root);
    }
};

Quarr::View::StoreUI* OpenStore() {
    M::MUIItem* item = Quarr::Manager::UIManager::instance()->ShowUI(Quarr::Manager::UIManager::UITYPE::StoreUI, Quarr::Manager::UIManager::Current::Hide);
    return dynamic_cast<Quarr::View::StoreUI*>(item);
}

void BM_OpenStore(benchmark::State& state) {
    Store store(state);
    if (!store.ok) return;
    // The first opening makes the pools' copies; the figures are those of later openings.
    if (Quarr::View::StoreUI* first = OpenStore()) {
        for (int i = 0; i < 30; ++i) rt::App::Step(kStep);
        Quarr::Manager::UIManager::instance()->CloseUI(first, Quarr::Manager::UIManager::Below::Show);
        for (int i = 0; i < 40; ++i) rt::App::Step(kStep);
    }
    std::vector<double> us;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        Quarr::View::StoreUI* ui = OpenStore();
        us.push_back(Since(start));
        state.PauseTiming();
        if (!ui || ui->Tiles().size() != kWeaponRows) {
            state.SkipWithError("the store did not open with 200 tiles");
            break;
        }
        for (int i = 0; i < 2; ++i) rt::App::Step(kStep);
        Quarr::Manager::UIManager::instance()->CloseUI(ui, Quarr::Manager::UIManager::Below::Show);
        for (int i = 0; i < 40; ++i) rt::App::Step(kStep);
        state.ResumeTiming();
    }
    bench::ReportPercentiles(state, us);
}
BENCHMARK(BM_OpenStore)->Unit(benchmark::kMicrosecond)->Iterations(100);

void BM_StoreFrame(benchmark::State& state) {
    Store store(state);
    if (!store.ok) return;
    if (state.range(0) == 1) {
        Quarr::View::StoreUI* ui = OpenStore();
        if (!ui) {
            state.SkipWithError("no store");
            return;
        }
        for (int i = 0; i < 40; ++i) rt::App::Step(kStep);
        ui->ClickHandler("GUN0001"); // the details and the preview drawn too
    }
    for (int i = 0; i < 60; ++i) rt::App::Step(kStep);
    bench::TimeGameFrames(state);
}
BENCHMARK(BM_StoreFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(2000);

} // namespace
