/*
 * Gives each test its own assets and data folders under the system temp directory, points the
 * runtime's paths at them and puts the old paths back afterwards. A test fills the assets through
 * WriteResource and UseDatabase, then CacheTables and LoadUser drive the asynchronous loads by
 * running frames; UseGame chains them in order: database, tables, user. Paths, loaded resources,
 * local storage, the repository and the control classes are all global state, which is why SetUp
 * and TearDown reset so much. Restart drops what is in memory but leaves the data folder, so a
 * save can be loaded again.
 */
#include "GameFixture.h"

#include "game/Control/ModelControl.h"
#include "rt/core/App.h"

#include <nlohmann/json.hpp>
#include <unistd.h>

namespace testing_game {

void GameTest::SetUp() {
    RuntimeTest::SetUp();
    // The process id keeps test programs running side by side apart, and the counter does the same
    // for tests within one process: the third test of process 812 works in wreckoning-game-812-3.
    static int counter = 0;
    m_root = std::filesystem::temp_directory_path() /
             ("wreckoning-game-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    // A process that died before TearDown may have left a folder behind, and process ids are
    // reused.
    std::filesystem::remove_all(m_root);
    // Both paths must be read before the setters below replace them, since TearDown restores these
    // values.
    m_savedAssets = rt::Paths::AssetsDir();
    m_savedData = rt::Paths::DataDir();
    rt::Paths::SetAssetsDir(m_root / "assets");
    rt::Paths::SetDataDir(m_root / "data");
    // Drops what was loaded or opened under the previous folders, so that later reads go to the
    // new ones.
    rt::Resources::UnloadAll();
    rt::LocalStorage::ResetDefault();
    Quarr::Control::StashHelperControl::SetIterationsForTests(1000);
    WriteResource("Settings/KeyBundle.json",
                  R"({"m_key_passward": "test-password", "m_key_gameInfo": "GameInfo", "m_key_firstFailedStage": "FirstFailedStage",
                      "m_key_firestGuide": "FirstGuide", "m_appAdress": "https://example.invalid/wreckoning"})");
    WriteResource("Prefabs/Test/Model.json", R"({"name": "TestModel", "components": [{"type": "DemolitionModel"}]})");
    WriteResource("Prefabs/Test/Gun.json", R"({"name": "TestGun", "components": [{"type": "Quarr.Model.Gun"}]})");
    // Unlike the usable model and gun above, each of these lacks or zeroes something: Empty has no
    // components, Nameless has no name, NoHealth sets pieceHealth to 0, and Harmless has a muzzle
    // whose damage is 0.
    WriteResource("Prefabs/Test/Empty.json", R"({"name": "Empty"})");
    WriteResource("Prefabs/Test/Nameless.json", R"({"components": [{"type": "DemolitionModel"}]})");
    WriteResource("Prefabs/Test/NoHealth.json", R"({"name": "NoHealth", "components": [{"type": "DemolitionModel"},
        {"type": "kits.fracture.Connectivity", "fields": {"pieceHealth": 0, "impactBreakImpulse": 1000, "bondStrength": 1000}}]})");
    WriteResource("Prefabs/Test/Harmless.json", R"({"name": "Harmless", "components": [{"type": "Quarr.Model.Gun"}],
        "children": [{"name": "Muzzle", "components": [{"type": "kits.fracture.Gun", "fields": {"damage": 0}}]}]})");
}

// The game's own state is reset while the runtime still stands, and the saved paths return only
// after resources and storage have been dropped.
void GameTest::TearDown() {
    Quarr::Control::UserControl::Reset();
    Quarr::Control::ModelControl::ForgetTemplates();
    Quarr::Control::TabulaControl::Reset();
    Quarr::Control::StashHelperControl::Close();
    kits::database::Repository::Default().Clear();
    RuntimeTest::TearDown(); // destroys the key holder and every scene object
    rt::Resources::UnloadAll();
    rt::LocalStorage::ResetDefault();
    rt::Paths::SetAssetsDir(m_savedAssets);
    rt::Paths::SetDataDir(m_savedData);
    // With an error code, remove_all reports a failure there instead of throwing out of the
    // teardown.
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
}

// Creates the folders on the way and replaces a file that already exists. The temporary stream
// closes at the end of its statement, so the text is on disk before the loaded resources are
// dropped and the next load sees it.
void GameTest::WriteResource(const std::string& relativePath, const std::string& text) {
    const std::filesystem::path file = m_root / "assets" / "Resources" / relativePath;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    rt::Resources::UnloadAll();
}

// Writes the rows out as a database file and empties the repository; the tables themselves are
// read later, by CacheTables.
void GameTest::UseDatabase(const std::vector<ModelRow>& models, const std::vector<WeaponRow>& weapons) {
    using nlohmann::json;
    json modelRows = json::array(), weaponRows = json::array();
    int n = 0;
    // Two 16-digit hex numbers make 32 characters, and the terminator fills the 33rd. The counter
    // runs on from the models into the weapons, so no id repeats across the tables: after three
    // models the first weapon's id ends in 4.
    auto rowId = [&] {
        char id[33];
        std::snprintf(id, sizeof id, "%016x%016x", 1u, static_cast<unsigned>(++n));
        return std::string(id);
    };
    for (const ModelRow& m : models) {
        modelRows.push_back({{"id", rowId()}, {"values", {{"name", m.name}, {"id", m.id}, {"prefab", m.prefab}, {"icon", ""}, {"rewardCoin", m.rewardCoin}}}});
    }
    for (const WeaponRow& w : weapons) {
        weaponRows.push_back({{"id", rowId()},
                              {"values", {{"name", w.name}, {"id", w.id}, {"prefab", w.prefab}, {"icon", ""}, {"price", w.price},
                                          {"grade", w.grade}, {"bulletMaxCount", w.bulletMaxCount}, {"bulletCount", w.bulletCount},
                                          {"AudioClip_reload", ""}, {"AudioClip_fire", ""}, {"onlyReward", w.onlyReward}}}});
    }
    // Each column's name must equal the key its value has in the rows above. nlohmann::json makes
    // an object of a braced list only when each element is a pair that starts with a string, so
    // the lists of tables and columns, whose elements are objects, stay arrays.
    const json db = {
        {"version", 1},
        {"tables",
         {{{"id", "4dc193d017fe061e96db178a2ef68092"}, {"name", "ModelData"},
           {"columns", {{{"id", "4f4b24e241c3fd48ff8700a9b4e409bf"}, {"name", "name"}, {"kind", "entityName"}},
                        {{"id", "427c101e4312af9d3541ca0d9b649296"}, {"name", "id"}, {"kind", "text"}},
                        {{"id", "4ae5a6d32192fc83be5920274823d390"}, {"name", "prefab"}, {"kind", "templateObject"}},
                        {{"id", "42556a15036caca54cb5d2145cb18ab1"}, {"name", "icon"}, {"kind", "sprite"}},
                        {{"id", "4289319972362ec9144c2819f7ea8a87"}, {"name", "rewardCoin"}, {"kind", "int32"}}}},
           {"rows", modelRows}},
          {{"id", "498eb43597dac9ec10e48f69fba7fb87"}, {"name", "WeaponData"},
           {"columns", {{{"id", "45146700bafb6ccb4826c1244281069c"}, {"name", "name"}, {"kind", "entityName"}},
                        {{"id", "41b6e1819a56243d6484772874e0a7b8"}, {"name", "id"}, {"kind", "text"}},
                        {{"id", "4d02cb30c7667f747644674ebda1aea8"}, {"name", "prefab"}, {"kind", "templateObject"}},
                        {{"id", "40c5d5386638a17a5216e2b75a7d1d83"}, {"name", "icon"}, {"kind", "sprite"}},
                        {{"id", "4ba7e99f91797150ecaf1d157847ca8d"}, {"name", "price"}, {"kind", "int32"}},
                        {{"id", "4860e4f5cf19caef1e4c5b5b915e85af"}, {"name", "grade"}, {"kind", "text"}},
                        {{"id", "441ab40e921ef4db16799579512f3390"}, {"name", "bulletMaxCount"}, {"kind", "int32"}},
                        {{"id", "46150060dcfe1d96ffef828ec1413e93"}, {"name", "bulletCount"}, {"kind", "int32"}},
                        {{"id", "45a294d3d8afcc8a419a49fa6be59380"}, {"name", "AudioClip_reload"}, {"kind", "audioClip"}},
                        {{"id", "4d822d56b1bd64325dd72233810a28a3"}, {"name", "AudioClip_fire"}, {"kind", "audioClip"}},
                        {{"id", "461fbf2a11d89b2c5240c31ff14efb90"}, {"name", "onlyReward"}, {"kind", "bool"}}}},
           {"rows", weaponRows}}}}};
    WriteResource("Database/GameDatabase.json", db.dump());
    kits::database::Repository::Default().Clear();
}

// The models share one template and differ in name, id and reward. The first three weapons keep
// the magazine and reserve defaults of WeaponRow; the cannon sets its own and is the only one
// marked onlyReward.
void GameTest::UseDefaultContent() {
    UseDatabase({{"Shed", "M1", "Prefabs/Test/Model", 100}, {"Tower", "M2", "Prefabs/Test/Model", 200}, {"Wall", "M3", "Prefabs/Test/Model", 300}},
                {{"Pistol", "GUN0001", "Prefabs/Test/Gun", "C", 0},
                 {"Rifle", "R1", "Prefabs/Test/Gun", "R", 500},
                 {"Carbine", "R2", "Prefabs/Test/Gun", "R", 800},
                 {"Cannon", "S1", "Prefabs/Test/Gun", "S", 2000, 10, 2, true}});
}

// Needs a database written first. A failed ASSERT leaves only this helper, so the calling test
// carries on with the failure recorded.
void GameTest::CacheTables() {
    kits::task::Task<> cached = Quarr::Control::TabulaControl::LoadCached();
    Frames(3);
    ASSERT_TRUE(cached.IsCompleted());
    ASSERT_FALSE(cached.IsFaulted()) << cached.FailureText();
}

void GameTest::LoadUser() {
    kits::task::Task<> loaded = Quarr::Control::UserControl::Load();
    Frames(1);
    // Checked before the fault, so that a load still pending after the frame is reported as such.
    ASSERT_TRUE(loaded.IsCompleted());
    ASSERT_FALSE(loaded.IsFaulted()) << loaded.FailureText();
}

void GameTest::UseGame() {
    UseDefaultContent();
    CacheTables();
    LoadUser();
}

// The assets, the cached tables and the data folder stay, so a test can follow this with LoadUser
// alone.
void GameTest::Restart() {
    Quarr::Control::UserControl::Reset();
    Quarr::Control::StashHelperControl::Close();
    kits::stash::ClearKeyCache();
    rt::LocalStorage::ResetDefault();
}

// Reads the stored entry directly, past the record UserControl holds in memory, so a test can tell
// what was really written.
std::optional<std::string> GameTest::StoredSave() {
    return rt::LocalStorage::Default().Get(Quarr::Control::StashHelperControl::ContainerName);
}

} // namespace testing_game
