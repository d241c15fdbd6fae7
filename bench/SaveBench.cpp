// The save path as the game uses it: one encrypted save of a small player record per accepted change
// (target: median at most 3 ms, fsync included) — also the very first save of a new player, whose
// key the start-up load derived — and the start-up load, which derives the key once with the full
// 600,000 PBKDF2 rounds (target: at most 300 ms). A save while another process holds the database
// is refused by the storage instead of waiting, and must cost the frame at most 2 ms.
#include "kits/stash/Container.h"
#include "kits/stash/KeyCache.h"
#include "rt/core/Log.h"
#include "rt/device/LocalStorage.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

constexpr const char* kContainer = "Quarrs/SaveFile.stash";
constexpr const char* kPassword = "benchmark password";

// A storage file of its own in the temporary folder, removed afterwards.
class ScratchStorage {
public:
    ScratchStorage()
        : m_dir(std::filesystem::temp_directory_path() / ("wreckoning-bench-" + std::to_string(::getpid()))),
          m_storage(std::make_unique<rt::LocalStorage>(m_dir / "localstorage.db")) {}
    ~ScratchStorage() {
        m_storage.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    rt::LocalStorage& Storage() { return *m_storage; }

private:
    std::filesystem::path m_dir;
    std::unique_ptr<rt::LocalStorage> m_storage;
};

nlohmann::json PlayerRecord(int coin) {
    return {{"coin", coin},          {"lockAds", false},
            {"level", 7},            {"equipWeapon", "GUN0004"},
            {"weaponDic", {{"GUN0001", 0}, {"GUN0002", 0}, {"GUN0004", 0}}},
            {"sound", true},         {"haptic", true},
            {"trysignal", false}};
}

kits::stash::Settings SaveSettings(rt::LocalStorage& storage) { return {kContainer, kPassword, kits::stash::DefaultIterations, &storage}; }

void BM_StashSaveSmallRecord(benchmark::State& state) {
    ScratchStorage scratch;
    kits::stash::Container container(SaveSettings(scratch.Storage()));
    if (!container.Load().Usable()) state.SkipWithError("the container would not load");
    container.Set("GameInfo", PlayerRecord(0));
    if (!container.Save().Ok()) state.SkipWithError("the first save failed"); // derives the key once
    int coin = 0;
    for (auto _ : state) {
        container.Set("GameInfo", PlayerRecord(++coin));
        const kits::stash::Result result = container.Save();
        if (!result.Ok()) state.SkipWithError(result.error.c_str());
    }
}
BENCHMARK(BM_StashSaveSmallRecord)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The first save of a new player: nothing stored, the container loaded as start-up loads it (which
// derives the new container's key), then its first save is timed.
void BM_StashFirstSaveOfNewContainer(benchmark::State& state) {
    ScratchStorage scratch;
    for (auto _ : state) {
        state.PauseTiming();
        if (!scratch.Storage().Remove(kContainer)) state.SkipWithError("the scratch storage would not remove the container");
        kits::stash::ClearKeyCache();
        kits::stash::Container container(SaveSettings(scratch.Storage()));
        if (container.Load().status != kits::stash::Status::NotFound) state.SkipWithError("the storage was not empty");
        container.Set("GameInfo", PlayerRecord(1));
        state.ResumeTiming();
        const kits::stash::Result result = container.Save();
        if (!result.Ok()) state.SkipWithError(result.error.c_str());
    }
}
BENCHMARK(BM_StashFirstSaveOfNewContainer)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_StashLoadWithKeyDerivation(benchmark::State& state) {
    ScratchStorage scratch;
    {
        kits::stash::Container writer(SaveSettings(scratch.Storage()));
        if (!writer.Load().Usable()) state.SkipWithError("the container would not load");
        writer.Set("GameInfo", PlayerRecord(120));
        if (!writer.Save().Ok()) state.SkipWithError("writing the container failed");
    }
    for (auto _ : state) {
        state.PauseTiming();
        kits::stash::ClearKeyCache(); // as at start-up: no key in memory yet
        state.ResumeTiming();
        kits::stash::Container container(SaveSettings(scratch.Storage()));
        if (container.Load().status != kits::stash::Status::Ok) state.SkipWithError("the load failed");
        benchmark::DoNotOptimize(container.GetJson("GameInfo"));
    }
}
BENCHMARK(BM_StashLoadWithKeyDerivation)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

// Another process's write transaction stays open on the database for the whole run: every save
// meets it and fails as Locked after the storage's short busy timeout.
void BM_StashSaveWhileLocked(benchmark::State& state) {
    ScratchStorage scratch;
    kits::stash::Container container(SaveSettings(scratch.Storage()));
    if (!container.Load().Usable()) state.SkipWithError("the container would not load");
    container.Set("GameInfo", PlayerRecord(0));
    if (!container.Save().Ok()) state.SkipWithError("the first save failed");
    sqlite3* holder = nullptr;
    if (sqlite3_open(scratch.Storage().File().c_str(), &holder) != SQLITE_OK ||
        sqlite3_exec(holder, "BEGIN IMMEDIATE; UPDATE entries SET value = value;", nullptr, nullptr, nullptr) != SQLITE_OK) {
        state.SkipWithError("the holder could not take the database");
    }
    const rt::LogLevel printed = rt::Log::PrintLevel();
    rt::Log::SetPrintLevel(rt::LogLevel::Off); // the first refusal is logged at error level
    int coin = 0;
    for (auto _ : state) {
        container.Set("GameInfo", PlayerRecord(++coin));
        const kits::stash::Result result = container.Save();
        if (result.status != kits::stash::Status::StorageUnavailable) state.SkipWithError("the save was not refused as locked");
    }
    rt::Log::SetPrintLevel(printed);
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
}
BENCHMARK(BM_StashSaveWhileLocked)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
