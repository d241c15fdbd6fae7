/*
 * Drives the game's start-up from its initial scene against different saves, tables, renderers and
 * storage states, and checks whether it reaches the game scene or asks to quit with code 1 and one
 * error. The usual path is to write a save through the real save code, change it, call Restart and
 * TabulaControl::Reset so that start-up reads everything itself, then let Start step frames. The
 * outcome is read from the quit request, the active scene's name, the captured log and the bytes
 * still in storage. The last fixture starts the game scene by itself, without the loading that
 * comes before it.
 */
#include "GameFixture.h"

#include "game/Control/StashHelperControlJson.h"
#include "game/Manager/LoadManager.h"
#include "game/Manager/GameManager.h"
#include "game/View/Scenes/SceneActiveGame.h"
#include "game/View/Scenes/SceneActiveInit.h"
#include "kits/stash/Base64.h"
#include "kits/stash/KeyCache.h"
#include "rt/core/App.h"
#include "rt/core/GameObject.h"
#include "rt/render/Renderer.h"

#include <sqlite3.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace testing_game;
using Quarr::Control::StashHelperControl;
using Quarr::Control::UserControl;

namespace {

class StartupTest : public GameTest {
protected:
    // The "GameScene" registered here holds one bare object, so a test can see that start-up
    // arrived by the scene's name alone, without the real game scene having to come up. "TestInit"
    // holds the component under test.
    void SetUp() override {
        GameTest::SetUp();
        UseDefaultContent();
        rt::SceneManager::RegisterScene("GameScene", [] { rt::GameObject::Create("GameSceneRoot"); });
        rt::SceneManager::RegisterScene("TestInit", [] {
            rt::GameObject::Create("SceneActiveInit")->AddComponent<Quarr::View::Scenes::SceneActiveInit>();
        });
    }
    // Opens the initial scene and runs up to `frames` frames or until the run asks to quit.
    void Start(int frames = 20) {
        // The quit request is checked before each frame, so no frame runs after start-up has given
        // up and the log ends with what led to it. A request that is still standing from an
        // earlier start would keep this loop from running at all.
        rt::SceneManager::LoadSceneAsync("TestInit");
        for (int i = 0; i < frames && !rt::App::QuitRequested(); ++i) {
            Frames(1);
            m_framesWhileDeriving += StashHelperControl::DerivingKey() ? 1 : 0;
        }
    }
    // Start adds to this and never clears it, so a test that starts more than once sets it back to
    // 0 itself.
    int m_framesWhileDeriving = 0; // frames that ended with the save's key still being derived
    // A save written by an earlier run, then changed as `spoil` says.
    void SpoilSave(const std::function<void(std::string&)>& spoil) {
        // SetCoin(42) is what puts a save into storage, so the stored text read below exists. The
        // value 42 also tells this record from a new one, which has 0 coins.
        CacheTables();
        LoadUser();
        EXPECT_TRUE(UserControl::SetCoin(42));
        Restart();
        std::string stored = *StoredSave();
        spoil(stored);
        ASSERT_TRUE(rt::LocalStorage::Default().Set(StashHelperControl::ContainerName, stored));
        // This second restart comes after the changed text is stored, so the next start reads the
        // spoiled save and nothing that was loaded before the change.
        Restart();
        Quarr::Control::TabulaControl::Reset();
    }
};

TEST_F(StartupTest, LoadsTheDatabaseThenTheUserThenOpensTheGameScene) {
    Start();
    EXPECT_FALSE(rt::App::QuitRequested());
    EXPECT_EQ(rt::SceneManager::ActiveScene().name(), "GameScene");
    EXPECT_EQ(Quarr::Control::TabulaControl::ModelDataList().size(), 3u);
    ASSERT_TRUE(UserControl::IsLoaded()) << "with no save, start-up still comes up with a new record";
    EXPECT_EQ(UserControl::MyData().coin, 0);
    EXPECT_TRUE(Quarr::Manager::LoadManager::instance()->gameObject()->scene() == &rt::SceneManager::PersistentScene())
        << "the loader outlives the initial scene";
}

TEST_F(StartupTest, TheSaveKeyIsDerivedOnceOverFramesForANewAndAStoredSave) {
    // Enough rounds for several frames' slices.
    constexpr int kRounds = 3 * static_cast<int>(StashHelperControl::KeyRoundsPerFrame) + 100;
    StashHelperControl::SetIterationsForTests(kRounds);
    // The order matters: the first pass begins without a save and stores 42 coins at its end, and
    // the second pass opens that save. Both run with the same number of rounds.
    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "a stored save" : "a new save");
        Restart();
        Quarr::Control::TabulaControl::Reset();
        const std::uint64_t before = kits::stash::KeyDerivationCount();
        m_framesWhileDeriving = 0;
        Start(40);
        EXPECT_EQ(m_framesWhileDeriving, 3) << "a slice a frame: frames ran while the key was derived";
        ASSERT_EQ(rt::SceneManager::ActiveScene().name(), "GameScene");
        ASSERT_TRUE(UserControl::IsLoaded());
        // A growth of 2 would mean that opening the save derived the key again in one go, which
        // would undo the point of spreading the work over frames.
        EXPECT_EQ(kits::stash::KeyDerivationCount(), before + 1) << "the open takes the key derived ahead";
        EXPECT_EQ(UserControl::MyData().coin, stored ? 42 : 0);
        if (!stored) {
            EXPECT_TRUE(UserControl::SetCoin(42)) << "written under the new save's key";
        }
    }
}

// A renderer still warming its programs until told otherwise.
class WarmingRenderer final : public rt::render::Renderer {
public:
    // The test flips this through the pointer it keeps; until then start-up has to hold back the
    // scene change.
    bool warm = false;
    bool warmedUp() const override { return warm; }
    const char* name() const override { return "warming"; }
    // Reports failure with a reason, as nothing is ever drawn that could be captured.
    bool Capture(rt::Image&, std::string& reason) override {
        reason = "this renderer keeps no picture";
        return false;
    }

protected:
    void Execute(const rt::render::FramePlan&) override {}
};

TEST_F(StartupTest, TheGameSceneWaitsForTheRendererToWarmItsPrograms) {
    // The render system takes the renderer over through the unique_ptr, and the test keeps only a
    // plain pointer to change `warm`. That pointer must not be used once Uninstall has run.
    auto* renderer = static_cast<WarmingRenderer*>(rt::render::RenderSystem::Install(std::make_unique<WarmingRenderer>()));
    // The destructor removes the renderer when the test's scope ends, however it ends, so that a
    // renderer which never warms up cannot hold back the start-up of a later test.
    struct Uninstall {
        ~Uninstall() { rt::render::RenderSystem::Uninstall(); }
    } uninstall;
    // Nothing asks to quit here, so all 40 frames run. The user is loaded by then while the scene
    // is still the initial one, which leaves the renderer as the thing being waited for.
    Start(40);
    EXPECT_TRUE(UserControl::IsLoaded()) << "the rest of the loading goes on meanwhile";
    EXPECT_EQ(rt::SceneManager::ActiveScene().name(), "TestInit");
    renderer->warm = true;
    Frames(3);
    EXPECT_EQ(rt::SceneManager::ActiveScene().name(), "GameScene");
}

// `spoil` edits the stored text in place, and `cause` is a piece of text that the log must hold
// after the refused start.
struct SpoiledSave {
    const char* what;
    std::function<void(std::string&)> spoil;
    const char* cause;
};

class UnreadableSave : public StartupTest, public ::testing::WithParamInterface<SpoiledSave> {};

TEST_P(UnreadableSave, StopsStartUpWithOneErrorAndLeavesTheSaveAsItWas) {
    SpoilSave(GetParam().spoil);
    // Taken after the spoiling, so the comparison at the end is with the damaged text: start-up
    // must neither repair nor replace it.
    const std::optional<std::string> before = StoredSave();
    rt::LogCapture log;
    Start();
    EXPECT_EQ(rt::App::QuitRequested(), std::optional<int>(1));
    // An ASSERT, because the message two lines below reads the last log entry, which needs a log
    // that is not empty.
    ASSERT_EQ(log.Count(rt::LogLevel::Error, "[Startup] the game cannot start"), 1);
    EXPECT_TRUE(log.Contains(StashHelperControl::ContainerName));
    EXPECT_TRUE(log.Contains(GetParam().cause)) << log.Entries().back().text;
    EXPECT_TRUE(log.Contains("--reset-save"));
    EXPECT_NE(rt::SceneManager::ActiveScene().name(), "GameScene");
    EXPECT_EQ(StoredSave(), before) << "an unreadable save is never written over";
}

// The tampered case swaps the middle character for 'A', or for 'B' if it was an 'A' already, so
// the text is sure to change while its length stays the same. The other two cases leave too little
// for a container: 20 characters, and a plain word.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableSave,
    ::testing::Values(
        SpoiledSave{"tampered", [](std::string& s) { s[s.size() / 2] = s[s.size() / 2] == 'A' ? 'B' : 'A'; }, "wrong password or"},
        SpoiledSave{"truncated", [](std::string& s) { s.resize(20); }, "Quarrs/SaveFile.stash"},
        SpoiledSave{"not a container", [](std::string& s) { s = "hello"; }, "Quarrs/SaveFile.stash"}));

TEST_F(StartupTest, AWrongPasswordIsReportedAsSuch) {
    // The save is left exactly as it was written. The settings are replaced only afterwards,
    // because a save written under the new password would open without complaint.
    SpoilSave([](std::string&) {});
    WriteResource("Settings/KeyBundle.json",
                  R"({"m_key_passward": "another-password", "m_key_gameInfo": "GameInfo", "m_key_firstFailedStage": "F",
                      "m_key_firestGuide": "G", "m_appAdress": "https://example.invalid/"})");
    rt::App::Shutdown(); // the key holder reads its settings again
    rt::LogCapture log;
    Start();
    EXPECT_EQ(rt::App::QuitRequested(), std::optional<int>(1));
    EXPECT_TRUE(log.Contains("wrong password")) << (log.Entries().empty() ? "" : log.Entries().back().text);
    EXPECT_FALSE(log.Contains("another-password")) << "the password never reaches the log";
}

TEST_F(StartupTest, ARecordOfTheWrongShapeStopsStartUp) {
    CacheTables();
    LoadUser();
    // Written through the normal save path, so the container opens as usual and the fault shows
    // only when the record's coin count turns out to be text.
    StashHelperControl::Save<nlohmann::json>("GameInfo", nlohmann::json{{"coin", "lots"}});
    Restart();
    Quarr::Control::TabulaControl::Reset();
    rt::LogCapture log;
    Start();
    EXPECT_EQ(rt::App::QuitRequested(), std::optional<int>(1));
    EXPECT_TRUE(log.Contains("broken value")) << (log.Entries().empty() ? "" : log.Entries().back().text);
}

// One value of an earlier run's save replaced: the record under "GameInfo" or one of the flags.
struct BadValue {
    // Also the source of the test's name, so it has to stay unique among the cases once its
    // punctuation has become underscores.
    const char* what;
    const char* key;
    // Gets the valid record of the earlier run and returns what is stored under `key`. The cases
    // for the flags ignore the record and return a bare value.
    std::function<nlohmann::json(nlohmann::json record)> value;
    const char* cause;
};

// The record is taken by value, so the caller's copy stays valid. The field is replaced if it
// exists and added if it does not.
nlohmann::json With(nlohmann::json record, const char* field, nlohmann::json value) {
    record[field] = std::move(value);
    return record;
}

class RefusedSave : public StartupTest, public ::testing::WithParamInterface<BadValue> {};

// The whole way out: start-up refuses the save and names the fault, the reset (what
// wreckoning --reset-save runs) keeps it aside, and the next start begins a new record.
TEST_P(RefusedSave, StopsStartUpAndTheResetKeepsItAsideForANewRecord) {
    const BadValue& bad = GetParam();
    CacheTables();
    LoadUser();
    EXPECT_TRUE(UserControl::SetCoin(42));
    // Read back after SetCoin, so each case starts from a complete record that start-up would
    // accept and differs from it in one value.
    const nlohmann::json record = *StashHelperControl::Find("GameInfo");
    StashHelperControl::Save<nlohmann::json>(bad.key, bad.value(record));
    Restart();
    Quarr::Control::TabulaControl::Reset();
    const std::optional<std::string> spoiled = StoredSave();
    {
        // The block ends this log capture before the reset and the second start, so the counts
        // cover the refused start alone.
        rt::LogCapture log;
        Start();
        EXPECT_EQ(rt::App::QuitRequested(), std::optional<int>(1));
        EXPECT_EQ(log.Count(rt::LogLevel::Error, "[Startup] the game cannot start"), 1);
        EXPECT_TRUE(log.Contains(bad.cause)) << (log.Entries().empty() ? "" : log.Entries().back().text);
        EXPECT_TRUE(log.Contains("--reset-save"));
        EXPECT_NE(rt::SceneManager::ActiveScene().name(), "GameScene");
        EXPECT_EQ(StoredSave(), spoiled) << "a refused save is never written over";
    }

    // The refused start left a quit request, and Start runs no frames while one stands. It has to
    // be gone before the new start below can get anywhere.
    rt::App::Shutdown();
    Restart();
    EXPECT_THROW(UserControl::CheckStored(), Quarr::Control::SaveUnreadable) << "the reset judges the save as start-up does";
    const std::string backup = StashHelperControl::MoveAsideAndStartNew();
    // The name carries a number, and the first save to be put aside gets 1.
    EXPECT_EQ(backup, "Quarrs/SaveFile.stash.unreadable-1");
    EXPECT_EQ(rt::LocalStorage::Default().Get(backup), spoiled) << "kept, byte for byte";

    Restart();
    Quarr::Control::TabulaControl::Reset();
    Start();
    EXPECT_FALSE(rt::App::QuitRequested());
    EXPECT_EQ(rt::SceneManager::ActiveScene().name(), "GameScene");
    ASSERT_TRUE(UserControl::IsLoaded());
    EXPECT_EQ(UserControl::MyData().coin, 0);
    // The flags are stored beside the record in the same container, so they must go back to false
    // together with it, also in the cases where a flag was the bad value.
    EXPECT_FALSE(UserControl::GetFirstGuide());
    EXPECT_FALSE(UserControl::GetFirstFailedStage());
}

// The large numbers are chosen so that cutting them to 32 bits would hide the fault. (1 << 40) + 5
// is 1099511627781 and would become 5 coins, 1 << 32 would become 0, an ordinary value for an
// owned weapon, and -(1 << 33) would become level 0. 4294967295 would become -1 and be reported as
// a negative count instead of an out-of-range one. The range therefore has to be checked on the
// wide value, before any narrowing.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedSave,
    ::testing::Values(
        BadValue{"negative level", "GameInfo", [](nlohmann::json r) { return With(r, "level", -1); }, "negative level"},
        BadValue{"negative coins", "GameInfo", [](nlohmann::json r) { return With(r, "coin", -5); }, "negative coin count"},
        BadValue{"coins as text", "GameInfo", [](nlohmann::json r) { return With(r, "coin", "lots"); }, "field 'coin' has the wrong type"},
        BadValue{"sound as a number", "GameInfo", [](nlohmann::json r) { return With(r, "sound", 1); }, "field 'sound' has the wrong type"},
        BadValue{"null record", "GameInfo", [](nlohmann::json) { return nlohmann::json(nullptr); }, "the user record is not an object"},
        BadValue{"array record", "GameInfo", [](nlohmann::json) { return nlohmann::json::array({1, 2}); }, "the user record is not an object"},
        BadValue{"coins past 32 bits", "GameInfo", [](nlohmann::json r) { return With(r, "coin", (1ll << 40) + 5); },
                 "field 'coin' holds 1099511627781, outside the 32-bit range"},
        BadValue{"coins of 2^32 - 1", "GameInfo", [](nlohmann::json r) { return With(r, "coin", 4294967295u); },
                 "field 'coin' holds 4294967295, outside the 32-bit range"},
        BadValue{"level past 32 bits", "GameInfo", [](nlohmann::json r) { return With(r, "level", -(1ll << 33)); },
                 "field 'level' holds -8589934592, outside the 32-bit range"},
        BadValue{"owned weapon value past 32 bits", "GameInfo",
                 [](nlohmann::json r) { return With(r, "weaponDic", {{"GUN0001", 1ll << 32}}); }, "outside the 32-bit range"},
        BadValue{"unowned equipped weapon", "GameInfo", [](nlohmann::json r) { return With(r, "equipWeapon", "R1"); },
                 "equips 'R1', which is not among its owned weapons"},
        BadValue{"guide flag as a number", "FirstGuide", [](nlohmann::json) { return nlohmann::json(1); },
                 "first-guide flag: 1 is not true or false"},
        BadValue{"guide flag as text", "FirstGuide", [](nlohmann::json) { return nlohmann::json("yes"); },
                 "first-guide flag: \"yes\" is not true or false"},
        BadValue{"failed-level flag as null", "FirstFailedStage", [](nlohmann::json) { return nlohmann::json(nullptr); },
                 "first-failed-level flag: null is not true or false"}),
    [](const ::testing::TestParamInfo<BadValue>& param) {
        // GoogleTest accepts only letters, digits and underscores in these names. "coins of 2^32 -
        // 1" becomes "coins_of_2_32___1".
        std::string name = param.param.what;
        for (char& c : name) {
            // The cast is needed because isalnum is undefined for negative values, which a plain
            // char can hold.
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    });

// A readable save the tables cannot serve (its weapon was removed, its level is past the last) is
// mended at start-up with one message and saved mended, so that every level can start with it.
TEST_F(StartupTest, ASaveTheTablesCannotServeIsMendedAtStartUpWithOneMessage) {
    using Owned = std::map<std::string, int>;
    // `changes` is laid over a valid record. `equip`, `level` and `owned` are what must be in
    // memory after start-up, and `message` is the warning that must appear exactly once.
    const struct {
        const char* what;
        nlohmann::json changes;
        const char* equip;
        int level;
        Owned owned;
        const char* message;
    } cases[] = {
        {"removed weapon", {{"equipWeapon", "GONE"}, {"weaponDic", {{"GUN0001", 0}, {"GONE", 0}, {"R1", 0}}}}, "GUN0001", 1,
         Owned{{"GUN0001", 0}, {"GONE", 0}, {"R1", 0}},
         "the save equips the weapon 'GONE', which the weapon table has no row for: the starting weapon GUN0001 is equipped"},
        {"only a removed weapon", {{"equipWeapon", "GONE"}, {"weaponDic", {{"GONE", 0}}}}, "GUN0001", 1,
         Owned{{"GUN0001", 0}, {"GONE", 0}}, "the starting weapon GUN0001 is equipped"},
        {"level past the last", {{"level", 999}}, "GUN0001", 3, Owned{{"GUN0001", 0}},
         "the save's level 999 is past the last of the 3 levels: it is taken as 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CacheTables();
        LoadUser();
        nlohmann::json record = UserControl::MyData();
        // Set before the changes are laid over it, so the weapon cases have a level the tables can
        // serve and the last case can still replace it with 999.
        record["level"] = 1;
        // update replaces whole top-level fields, so a `weaponDic` in the changes is not merged
        // with the old one. In the second case the record really owns nothing but GONE, and
        // start-up has to add GUN0001 before it can equip it.
        record.update(c.changes);
        StashHelperControl::Save<nlohmann::json>("GameInfo", record);
        Restart();
        Quarr::Control::TabulaControl::Reset();
        {
            rt::LogCapture log;
            Start();
            EXPECT_FALSE(rt::App::QuitRequested());
            EXPECT_EQ(rt::SceneManager::ActiveScene().name(), "GameScene");
            EXPECT_EQ(log.Count(rt::LogLevel::Warning, c.message), 1);
        }
        ASSERT_TRUE(UserControl::IsLoaded());
        EXPECT_EQ(UserControl::MyData().equipWeapon, c.equip);
        EXPECT_EQ(UserControl::MyData().level, c.level);
        EXPECT_EQ(UserControl::MyData().weaponDic, c.owned) << "owned weapons are kept";
        Restart();
        // Read from storage after a restart, so it shows that the mended record was written and
        // not just held in memory.
        const nlohmann::json saved = StashHelperControl::Find("GameInfo").value_or(nullptr);
        EXPECT_EQ(saved["equipWeapon"], c.equip) << "saved mended";
        EXPECT_EQ(saved["level"], c.level);
        rt::App::Shutdown();
        Restart();
        // Without this the next case would load the save mended here instead of beginning with a
        // new record.
        ASSERT_TRUE(rt::LocalStorage::Default().Remove(StashHelperControl::ContainerName));
        Quarr::Control::TabulaControl::Reset();
    }
}

TEST_F(StartupTest, ContentThatCannotBePlayedStopsStartUpNamingTheFile) {
    const std::pair<std::vector<ModelRow>, const char*> cases[] = {
        {{}, "the model table holds no rows"},
        {{{"Shed", "M1", "Prefabs/Test/Model", 100}}, "the weapon table has no row with the starting weapon id \"GUN0001\""},
    };
    for (const auto& [models, cause] : cases) {
        // The weapon rows are picked so that each case has a single fault: the empty model table
        // gets a valid starting weapon, and the valid model table gets only R1.
        UseDatabase(models, models.empty() ? std::vector<WeaponRow>{{"Pistol", "GUN0001", "Prefabs/Test/Gun"}}
                                           : std::vector<WeaponRow>{{"Rifle", "R1", "Prefabs/Test/Gun", "R"}});
        // Ends the run of the case before, whose quit request would otherwise stop Start before
        // its first frame.
        rt::App::Shutdown();
        rt::LogCapture log;
        Start();
        EXPECT_EQ(rt::App::QuitRequested(), std::optional<int>(1)) << cause;
        EXPECT_EQ(log.Count(rt::LogLevel::Error, "[Startup] the game cannot start: "), 1) << cause;
        EXPECT_EQ(log.Count(rt::LogLevel::Error, std::string("GameDatabase.json: ") + cause), 1) << cause;
        // Putting the save aside would not mend the tables, so the advice must not be given here.
        EXPECT_FALSE(log.Contains("--reset-save")) << "the save is not at fault";
        EXPECT_NE(rt::SceneManager::ActiveScene().name(), "GameScene");
    }
}

TEST_F(StartupTest, TheResetLeavesASaveThatStartUpAcceptsAsItIs) {
    CacheTables();
    LoadUser();
    EXPECT_TRUE(UserControl::SetCoin(42));
    UserControl::SetFirstGuide(true);
    Restart();
    const std::optional<std::string> stored = StoredSave();
    // The check passes without throwing, and the comparison after it shows that checking alone
    // leaves the stored bytes as they were.
    EXPECT_NO_THROW(UserControl::CheckStored());
    EXPECT_EQ(StoredSave(), stored);
}

// Holds the storage file the way another running copy of the game would.
class StorageHolder {
public:
    // The file must already hold the `entries` table, or the UPDATE fails. That statement writes
    // every value back unchanged, so the lock is taken by a real write while the contents stay the
    // same. EXPECT is used because GoogleTest's ASSERT macros return from the function and cannot
    // be used in a constructor.
    explicit StorageHolder(const std::filesystem::path& file) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &m_db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(m_db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE entries SET value = value;", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(m_db);
    }
    ~StorageHolder() {
        // The open transaction is dropped before the handle is closed, so nothing is written and
        // the file is free again for the checks that follow.
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
    }
    // A copy would roll back and close the same handle a second time.
    StorageHolder(const StorageHolder&) = delete;
    StorageHolder& operator=(const StorageHolder&) = delete;

private:
    sqlite3* m_db = nullptr;
};

TEST_F(StartupTest, AStorageLockedByAnotherProcessIsReportedAsLockedWithoutTheResetAdvice) {
    CacheTables();
    LoadUser();
    EXPECT_TRUE(UserControl::SetCoin(42));
    Restart();
    Quarr::Control::TabulaControl::Reset();
    const std::optional<std::string> stored = StoredSave();
    Restart(); // the storage is closed again before the other process takes it
    {
        // SQLite sets two connections against each other even within one process, so no second
        // process is needed. The lock lasts until the end of this block.
        StorageHolder other(m_root / "data" / rt::LocalStorage::DefaultFileName);
        rt::LogCapture log;
        Start();
        EXPECT_EQ(rt::App::QuitRequested(), std::optional<int>(1));
        ASSERT_EQ(log.Count(rt::LogLevel::Error, "[Startup] the game cannot start"), 1);
        EXPECT_TRUE(log.Contains("locked by another process")) << log.Entries().back().text;
        EXPECT_FALSE(log.Contains("--reset-save")) << "moving the save aside cannot unlock it";
        // Run while the lock still stands, so that StoredSave below opens the storage afresh once
        // the holder is gone.
        Restart();
    }
    EXPECT_EQ(StoredSave(), stored) << "the save itself was sound and is kept";
}

TEST_F(StartupTest, AReadOnlyDataFolderIsReportedAsReadOnlyWithoutTheResetAdvice) {
    const std::filesystem::path data = m_root / "data";
    std::filesystem::create_directories(data);
    ASSERT_EQ(::chmod(data.c_str(), 0555), 0);
    // Root writes through any file mode: the start runs in a child that has given root up.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The order is fixed: once the user id is given up, the process may no longer change its
        // groups. Exit code 77 tells the parent to skip the test.
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(77);
        // Asks the system itself whether the folder can still be written. If it can, the start
        // would not meet the fault and the result would mean nothing.
        if (::access(data.c_str(), W_OK) == 0) ::_exit(77);
        rt::LogCapture log;
        Start();
        // Each failed check sets its own bit, so one exit code can report several: 6 means that
        // the log was wrong and that it also advised the reset.
        int failures = 0;
        if (rt::App::QuitRequested() != std::optional<int>(1)) failures |= 1;
        if (log.Count(rt::LogLevel::Error, "[Startup] the game cannot start") != 1 || !log.Contains("read-only")) failures |= 2;
        if (log.Contains("--reset-save")) failures |= 4;
        // The log capture lives in the child's memory, so printing it is the only way for its text
        // to reach whoever reads a failure.
        for (const rt::LogEntry& entry : log.Entries()) std::fprintf(stderr, "child log: %s\n", entry.text.c_str());
        // _exit does not flush stdio. It is used all the same because a normal return would let
        // the child run on through the rest of the test program.
        std::fflush(stderr);
        ::_exit(failures);
    }
    int status = 0;
    // The folder's mode is put back once the child has ended and before its status is judged, so a
    // failed or skipped test leaves the folder writable too.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::chmod(data.c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no unprivileged user to run as, and root writes through a read-only folder";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the run went on, 2: the log does not say read-only, 4: it advises --reset-save";
}

TEST_F(StartupTest, ResetMovesAnUnreadableSaveAsideAndStartsANewRecord) {
    SpoilSave([](std::string& s) { s.resize(20); });
    const std::string spoiled = *StoredSave();
    std::string reason;
    EXPECT_FALSE(StashHelperControl::IsReadable(reason));
    const std::string backup = StashHelperControl::MoveAsideAndStartNew();
    EXPECT_EQ(backup, "Quarrs/SaveFile.stash.unreadable-1");
    EXPECT_EQ(rt::LocalStorage::Default().Get(backup), spoiled) << "kept, byte for byte";
    // Moved and not copied: with nothing left under the save's own name, the start below begins a
    // new record with 0 coins.
    EXPECT_FALSE(StoredSave());
    Start();
    EXPECT_FALSE(rt::App::QuitRequested());
    EXPECT_EQ(rt::SceneManager::ActiveScene().name(), "GameScene");
    EXPECT_EQ(UserControl::MyData().coin, 0);
}

// The game scene's own start, on its own: the anchor template decides whether it can come up.
class GameSceneStartTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        UseGame();
        rt::SceneManager::RegisterScene("TestGame", [] {
            rt::GameObject::Create("SceneActiveGame")->AddComponent<Quarr::View::Scenes::SceneActiveGame>();
        });
    }
    // Works like the start-up fixture's Start, but opens the game scene's own component directly.
    void Start(int frames = 20) {
        rt::SceneManager::LoadSceneAsync("TestGame");
        for (int i = 0; i < frames && !rt::App::QuitRequested(); ++i) Frames(1);
    }
};

TEST_F(GameSceneStartTest, WithoutTheSceneAnchorTheRunEndsWithOneErrorNamingIt) {
    rt::LogCapture log;
    Start();
    EXPECT_EQ(rt::App::QuitRequested(), std::optional<int>(1)) << "a black screen must not wait for ever";
    // The count is of the full message with the template's path, so a general failure text would
    // not pass.
    EXPECT_EQ(log.Count(rt::LogLevel::Error, "[Startup] the game scene cannot start: no template at Prefabs/VisualGroup"), 1);
    // The failure must be taken up by the scene itself; a task whose error nobody looks at would
    // show up in the log as unobserved.
    EXPECT_EQ(log.Count(rt::LogLevel::Error, "unobserved"), 0);
}

TEST_F(GameSceneStartTest, WithTheSceneAnchorTheStatusBecomesReady) {
    WriteResource("Prefabs/VisualGroup.json", R"({"name": "VisualGroup", "components": [{"type": "VisualGroup"}]})");
    rt::LogCapture log;
    Start();
    EXPECT_FALSE(rt::App::QuitRequested());
    EXPECT_EQ(Quarr::Manager::GameManager::instance()->Status(), Quarr::Manager::GameStatus::READY);
    // This fixture has no screen templates: the main screen is refused with one error naming it.
    EXPECT_EQ(log.Count(rt::LogLevel::Error, "[MainUI] Prefabs/UI/MainUI: no such screen template; the screen is not shown"), 1);
    // Counts errors of any text, so the missing screen template reported above must be the only
    // one.
    EXPECT_EQ(log.Count(rt::LogLevel::Error), 1);
}

} // namespace
