// The game data's budgets: a setter that saves (the synchronous encrypted write included) and
// caching tables of 200 models and 200 weapons.
#include "GameBenchWorld.h"
#include "game/Control/TabulaControl.h"
#include "game/Control/UserControl.h"
#include "rt/core/App.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Built with snprintf: g++ 12 at -O3 warns falsely about literal + std::to_string.
std::string Name(const char* prefix, int i) {
    // The longest prefix used here, "wreckoning-bench-game-", has 22 characters, so with the
    // terminator 9 remain for the number: a seven-digit process id makes 29 characters and fits.
    // snprintf cuts a longer text short instead of writing past the buffer.
    char text[32];
    std::snprintf(text, sizeof text, "%s%d", prefix, i);
    return text;
}

// The parent folders are made first because ofstream creates the file but no folders. The stream
// is a temporary, so it is flushed and closed by the end of the statement, and a reader that comes
// next finds the whole text.
void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A scratch game: settings, two templates and a database of `models` and `weapons` rows.
// The game's folders and singletons are set up on it, and put back at the end, as for every game
// benchmark.
struct ScratchGame {
    // The process id keeps two benchmark processes running at the same time out of each other's
    // folder.
    fs::path root = fs::temp_directory_path() / Name("wreckoning-bench-game-", ::getpid());
    // Optional, so that the world can start after the constructor has written the files and end
    // before the destructor deletes them.
    std::optional<bench::GameBenchWorld> world;
    ScratchGame(int models, int weapons) {
        // Clears what an interrupted process with the same id may have left; a folder that does
        // not exist is no error.
        fs::remove_all(root);
        const fs::path res = root / "assets" / "Resources";
        Write(res / "Settings/KeyBundle.json",
              R"({"m_key_passward": "bench", "m_key_gameInfo": "GameInfo", "m_key_firstFailedStage": "F", "m_key_firestGuide": "G", "m_appAdress": "x"})");
        // The rows below name these two templates by their path under Resources without ".json",
        // so moving or renaming a file means changing its "prefab" value too.
        Write(res / "Prefabs/Bench/Model.json", R"({"name": "M", "components": [{"type": "DemolitionModel"}]})");
        Write(res / "Prefabs/Bench/Gun.json", R"({"name": "G", "components": [{"type": "Quarr.Model.Gun"}]})");
        nlohmann::json modelRows = nlohmann::json::array(), weaponRows = nlohmann::json::array();
        // Room for 32 hex digits and the terminator.
        char id[33];
        for (int i = 0; i < models; ++i) {
            // The first 16 digits tell the table (1 for models, 2 for weapons) and the last 16
            // hold the row number plus one, so no two rows share an id. Model 0 gets fifteen
            // zeros, 1, fifteen zeros, 1.
            std::snprintf(id, sizeof id, "%016x%016x", 1u, static_cast<unsigned>(i + 1));
            modelRows.push_back({{"id", id}, {"values", {{"name", Name("Model", i)}, {"id", Name("M", i)},
                                                         {"prefab", "Prefabs/Bench/Model"}, {"icon", ""}, {"rewardCoin", 100 + i}}}});
        }
        for (int i = 0; i < weapons; ++i) {
            std::snprintf(id, sizeof id, "%016x%016x", 2u, static_cast<unsigned>(i + 1));
            // The first is the starting weapon, which the game requires.
            weaponRows.push_back({{"id", id}, {"values", {{"name", Name("Gun", i)}, {"id", i == 0 ? std::string("GUN0001") : Name("G", i)},
                                                          {"prefab", "Prefabs/Bench/Gun"}, {"icon", ""}, {"price", i * 10},
                                                          {"grade", i % 3 == 0 ? "C" : i % 3 == 1 ? "R" : "S"}, {"bulletMaxCount", 30},
                                                          {"bulletCount", 10}, {"AudioClip_reload", ""}, {"AudioClip_fire", ""},
                                                          {"onlyReward", false}}}});
        }
        auto col = [](const char* i, const char* n, const char* k) { return nlohmann::json{{"id", i}, {"name", n}, {"kind", k}}; };
        // A braced list whose entries are all pairs starting with a string becomes a JSON object,
        // any other an array. That is why "tables" has one more pair of braces around its two
        // objects. The keys in each row's "values" repeat the column names given here.
        const nlohmann::json db = {
            {"version", 1},
            {"tables",
             {{{"id", "4dc193d017fe061e96db178a2ef68092"}, {"name", "ModelData"},
               {"columns", {col("4f4b24e241c3fd48ff8700a9b4e409bf", "name", "entityName"), col("427c101e4312af9d3541ca0d9b649296", "id", "text"),
                            col("4ae5a6d32192fc83be5920274823d390", "prefab", "templateObject"), col("42556a15036caca54cb5d2145cb18ab1", "icon", "sprite"),
                            col("4289319972362ec9144c2819f7ea8a87", "rewardCoin", "int32")}},
               {"rows", modelRows}},
              {{"id", "498eb43597dac9ec10e48f69fba7fb87"}, {"name", "WeaponData"},
               {"columns", {col("45146700bafb6ccb4826c1244281069c", "name", "entityName"), col("41b6e1819a56243d6484772874e0a7b8", "id", "text"),
                            col("4d02cb30c7667f747644674ebda1aea8", "prefab", "templateObject"), col("40c5d5386638a17a5216e2b75a7d1d83", "icon", "sprite"),
                            col("4ba7e99f91797150ecaf1d157847ca8d", "price", "int32"), col("4860e4f5cf19caef1e4c5b5b915e85af", "grade", "text"),
                            col("441ab40e921ef4db16799579512f3390", "bulletMaxCount", "int32"), col("46150060dcfe1d96ffef828ec1413e93", "bulletCount", "int32"),
                            col("45a294d3d8afcc8a419a49fa6be59380", "AudioClip_reload", "audioClip"), col("4d822d56b1bd64325dd72233810a28a3", "AudioClip_fire", "audioClip"),
                            col("461fbf2a11d89b2c5240c31ff14efb90", "onlyReward", "bool")}},
               {"rows", weaponRows}}}}};
        Write(res / "Database/GameDatabase.json", db.dump());
        // Comes last, when the assets are complete. The data folder is a sibling of the assets, so
        // the world can remove it at its end without touching them.
        world.emplace(root / "assets", root / "data");
    }
    ~ScratchGame() {
        // The world must go first: it shuts the app down, restores the saved folders and removes
        // its data folder under root. Left to the automatic member destruction, it would do so
        // after root had been deleted.
        world.reset();
        fs::remove_all(root);
    }
};

// Writing the files and setting up the world happen before the loop and are not timed. The library
// may call this function several times while it looks for an iteration count, and each call builds
// and removes its own scratch game.
void BM_CacheTables200Models200Weapons(benchmark::State& state) {
    ScratchGame game(200, 200);
    for (auto _ : state) {
        // The task needs frames to go on, so the loop steps the app until it ends; those frames
        // count towards the measured time.
        kits::task::Task<> cached = Quarr::Control::TabulaControl::LoadCached();
        while (!cached.IsCompleted()) rt::App::Step(1.0f / 60.0f); // the two frames the caching gives up
        if (cached.IsFaulted()) state.SkipWithError(cached.FailureText().c_str());
    }
}
BENCHMARK(BM_CacheTables200Models200Weapons)->Unit(benchmark::kMillisecond);

void BM_SetCoinWithItsEncryptedSave(benchmark::State& state) {
    // Three rows are enough for one weapon of each grade (C, R, S) and keep the setup short. The
    // game is declared before the task, so the task is destroyed first, while the world still
    // stands.
    ScratchGame game(3, 3);
    kits::task::Task<> loaded = Quarr::Control::UserControl::Load(); // derives the key once
    rt::App::Step(1.0f / 60.0f);
    for (auto _ : state) benchmark::DoNotOptimize(Quarr::Control::UserControl::SetCoin(1));
    rt::App::Step(1.0f / 60.0f);
}
BENCHMARK(BM_SetCoinWithItsEncryptedSave)->Unit(benchmark::kMillisecond);

} // namespace
