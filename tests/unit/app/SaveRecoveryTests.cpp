// The save's way out through the real executable: a save that start-up refuses stops the game with
// the fault and the advice, `--reset-save` keeps it aside, and the next start begins a new
// record; faults that no reset can mend say what is wrong instead.
#include "kits/stash/Aead.h"
#include "kits/stash/Base64.h"
#include "kits/stash/Container.h"
#include "rt/device/LocalStorage.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The storage key the sealed save is kept under; the reset appends ".unreadable-1" to it for the
// first save it moves aside.
constexpr const char* kContainer = "Quarrs/SaveFile.stash";
// Seals the saves written here and also reaches the game through its environment, so both sides
// derive the same key from the same salt.
constexpr const char* kPassword = "recovery test password";

// The status stays -1 when the game could not be started or did not exit normally, which no
// expected status equals.
struct GameRun {
    int status = -1;
    std::string output;
};

class SaveRecoveryTest : public ::testing::Test {
protected:
    // The process id and the test's name make the folder unique, so tests running side by side do
    // not share a save. The variables are set in this process because the game started by popen
    // inherits them.
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("wreckoning-recovery-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "data");
        // The build's key texts, replaced for this test so that it can write saves itself.
        ::setenv("WRECKONING_KEY_PASSWARD", kPassword, 1);
        ::setenv("WRECKONING_KEY_GAMEINFO", "GameInfo", 1);
        ::setenv("WRECKONING_KEY_FIRSTFAILEDSTAGE", "FirstFailedStage", 1);
        ::setenv("WRECKONING_KEY_FIRESTGUIDE", "FirstGuide", 1);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    // The file the game itself opens under --data-dir, so saves written here are the ones it
    // loads.
    fs::path StorageFile() const { return m_dir / "data" / rt::LocalStorage::DefaultFileName; }

    // An earlier run's save holding these values.
    void WriteSave(const nlohmann::json& values) {
        // The storage is local to the helper, so it is gone before the game opens the same file.
        rt::LocalStorage storage(StorageFile());
        ASSERT_TRUE(storage.IsOpen()) << storage.Error();
        kits::stash::Container container({kContainer, kPassword, kits::stash::DefaultIterations, &storage});
        // The container must find nothing yet: this helper writes a first save and does not add to
        // one.
        ASSERT_EQ(container.Load().status, kits::stash::Status::NotFound);
        for (const auto& [key, value] : values.items()) container.SetJson(key, value);
        ASSERT_TRUE(container.Save().Ok());
    }
    // An earlier run's save whose decrypted text is exactly `payload`, sealed as the container
    // seals, so that only what it holds is wrong.
    void WriteSavePayload(const std::string& payload) {
        // The salt goes into both the key and the stored form, since a reader needs the same salt
        // to derive the key again from the password.
        std::array<std::uint8_t, kits::stash::SaltSize> salt{};
        ASSERT_TRUE(kits::stash::RandomBytes(salt));
        const auto key = kits::stash::DeriveKey(kPassword, salt, kits::stash::DefaultIterations);
        ASSERT_TRUE(key);
        std::string error;
        // The payload's bytes are sealed without being parsed, so duplicate keys and extreme
        // nesting reach the game exactly as written.
        const std::string stored = kits::stash::SealStoredForm(*key, salt, std::vector<std::uint8_t>(payload.begin(), payload.end()), error);
        ASSERT_FALSE(stored.empty()) << error;
        rt::LocalStorage storage(StorageFile());
        ASSERT_TRUE(storage.Set(kContainer, stored));
    }
    // Opens the storage anew on each call and so reads what is in the file at that moment; the
    // result is empty when the key is absent.
    std::optional<std::string> Stored(const std::string& key) {
        rt::LocalStorage storage(StorageFile());
        return storage.Get(key);
    }

    // The game with these arguments, headless, on the test's data folder; stdout and stderr.
    GameRun Game(const std::string& args) {
        const std::string command = std::string(WRECKONING_GAME) + " --headless --seed 1 --data-dir " + (m_dir / "data").string() +
                                    " " + args + " 2>&1";
        GameRun run;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return run;
        std::array<char, 4096> buffer{};
        // Reads to the end of the output before pclose waits, so a game that prints a lot can't
        // block on a full pipe.
        size_t n = 0;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.output.append(buffer.data(), n);
        const int status = ::pclose(pipe);
        // pclose returns a wait status, so the exit code is taken out of it only after a normal
        // exit.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }
    // Each call overwrites the same file, so a script has to be run before the next one is made.
    // The stream is a temporary that closes at the end of its statement, which puts the text in
    // the file before the game reads it.
    fs::path Scenario(const std::string& text) {
        const fs::path file = m_dir / "check.scn";
        std::ofstream(file) << text;
        return file;
    }

    fs::path m_dir;
};

// A record the game accepts, with the changes laid over it. A changed key replaces its whole
// value, so a new weaponDic has to list every weapon again. Changes that are not an object leave
// the record as it is.
nlohmann::json Record(nlohmann::json changes) {
    nlohmann::json record = {{"coin", 42},           {"lockAds", false},  {"level", 1},
                             {"equipWeapon", "GUN0001"}, {"weaponDic", {{"GUN0001", 0}}}, {"sound", true},
                             {"haptic", true},       {"trysignal", false}};
    if (changes.is_object()) record.update(changes);
    return record;
}

TEST_F(SaveRecoveryTest, ARefusedRecordIsKeptAsideByTheResetAndANewRecordStarts) {
    // Arrays nested 100000 deep, joined as text because the payload is to be parsed by the game
    // alone.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string record = Record({}).dump();
    // In order: a value out of range, a null record, a flag of the wrong type, deep nesting inside
    // the record, the same nesting beside a good record, a key repeated within the record, and the
    // record itself given twice. The sixth drops the record's closing brace, adds a second coin
    // and closes both objects again.
    const std::string broken[] = {
        nlohmann::json{{"GameInfo", Record({{"level", -1}})}}.dump(),
        nlohmann::json{{"GameInfo", nullptr}}.dump(),
        nlohmann::json{{"GameInfo", Record({})}, {"FirstGuide", 1}}.dump(),
        "{\"GameInfo\": " + deep + "}",
        "{\"GameInfo\": " + record + ", \"Unrelated\": " + deep + "}",
        "{\"GameInfo\": " + record.substr(0, record.size() - 1) + ", \"coin\": 7}}",
        "{\"GameInfo\": " + record + ", \"GameInfo\": " + record + "}",
    };
    for (const std::string& values : broken) {
        // Cut to 80 characters, as the nested payloads are over 200000 long.
        SCOPED_TRACE(values.substr(0, 80));
        // Each payload gets an empty folder, so the save moved aside is number 1 every time.
        fs::remove_all(m_dir / "data");
        fs::create_directories(m_dir / "data");
        WriteSavePayload(values);
        // Read before the game runs, to compare with the copy kept aside afterwards.
        const std::optional<std::string> spoiled = Stored(kContainer);
        ASSERT_TRUE(spoiled);

        const GameRun refused = Game("--frames 60");
        EXPECT_EQ(refused.status, 1) << refused.output;
        EXPECT_NE(refused.output.find("the game cannot start"), std::string::npos) << refused.output;
        EXPECT_NE(refused.output.find("--reset-save"), std::string::npos) << refused.output;

        const GameRun reset = Game("--reset-save --frames 1");
        EXPECT_EQ(reset.status, 0) << reset.output;
        EXPECT_NE(reset.output.find("moved the unreadable save aside as Quarrs/SaveFile.stash.unreadable-1"), std::string::npos)
            << reset.output;
        EXPECT_EQ(Stored("Quarrs/SaveFile.stash.unreadable-1"), spoiled) << "kept, byte for byte";

        // The spoiled saves are built on 42 coins and level 1, so the zeros show that nothing was
        // carried over from them.
        const GameRun fresh = Game("--scenario " + Scenario("until status == READY max 5\nexpect user.coin == 0\n"
                                                        "expect user.level == 0\nexpect flags.firstGuide == false\nquit\n")
                                                   .string());
        EXPECT_EQ(fresh.status, 0) << fresh.output;
    }
}

// A save that decrypts but names a weapon the tables no longer hold once locked every level start;
// it is mended at start-up, said once, and the level starts with the starting weapon.
TEST_F(SaveRecoveryTest, ASaveEquippingARemovedWeaponStartsLevelsWithTheStartingWeapon) {
    // GUN0001 is owned as well, and GONE is both owned and equipped. Only the equipped weapon is
    // mended: the script below still finds GONE among the user's weapons.
    WriteSave({{"GameInfo", Record({{"equipWeapon", "GONE"}, {"weaponDic", {{"GUN0001", 0}, {"GONE", 0}}}})}});
    // Through the main screen: a sandbox level would not write the mended save.
    const GameRun run = Game("--scenario " + Scenario("until stack == [\"MainUI\"] max 10\nframes 10\ntap MainUI.m_tapToStart\n"
                                                      "until status == PLAYING max 10\nexpect player.weapon.id == \"GUN0001\"\n"
                                                      "expect user.weapons contains \"GONE\"\nquit\n")
                                             .string());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("the save equips the weapon 'GONE', which the weapon table has no row for: the starting weapon "
                              "GUN0001 is equipped instead"),
              std::string::npos)
        << run.output;

    // A second start on the same folder would name the weapon again if the mended save had not
    // been written.
    const GameRun again = Game("--frames 60");
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(again.output.find("'GONE'"), std::string::npos) << "mended once, saved mended" << again.output;
}

// Another process holding the database all through a run: the change is kept, retried, tried a
// last time at exit, and the exit status says the progress could not be saved.
TEST_F(SaveRecoveryTest, ARunWhoseChangesTheStorageNeverTookEndsWithStatusThree) {
    WriteSave({{"GameInfo", Record({})}});
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(StorageFile().c_str(), &holder), SQLITE_OK);
    // An immediate transaction takes the write lock but lets others read, so the game can load its
    // 42 coins and reach 47 while none of its own writes get through.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE; UPDATE entries SET value = value;", nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(holder);
    const GameRun held = Game("--test-menu --scenario " +
                              Scenario("until status == READY max 5\nmenu User/SetCoin 5\nexpect user.coin == 47\nframes 40\nquit\n").string());
    // Lets the lock go before the second run, which makes the same change and has to end with 0.
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    EXPECT_EQ(held.status, 3) << held.output;
    EXPECT_NE(held.output.find("Your progress could not be saved yet"), std::string::npos) << held.output;
    EXPECT_NE(held.output.find("wreckoning: progress could not be saved"), std::string::npos) << held.output;

    const GameRun free = Game("--test-menu --scenario " +
                              Scenario("until status == READY max 5\nmenu User/SetCoin 5\nquit\n").string());
    EXPECT_EQ(free.status, 0) << free.output;
    EXPECT_EQ(free.output.find("could not be saved"), std::string::npos) << free.output;
}

TEST_F(SaveRecoveryTest, TheResetOfALockedStorageSaysItCannotHelpAndKeepsTheSave) {
    WriteSave({{"GameInfo", Record({})}});
    // Has to be read before the lock is taken, which would keep this process's own second
    // connection out too.
    const std::optional<std::string> stored = Stored(kContainer);
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(StorageFile().c_str(), &holder), SQLITE_OK);
    // Stronger than the lock in the test above: with exclusive locking and an exclusive
    // transaction, no other connection can even read, so the game can't open the save at all.
    ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE entries SET value = value;", nullptr,
                           nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(holder);
    const GameRun reset = Game("--reset-save --frames 1");
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    // In exclusive locking mode the rollback alone does not give the file lock back; closing the
    // connection does, and the checks of the stored values below depend on it.
    sqlite3_close(holder);
    EXPECT_EQ(reset.status, 1) << reset.output;
    EXPECT_NE(reset.output.find("locked by another process"), std::string::npos) << reset.output;
    EXPECT_NE(reset.output.find("--reset-save cannot help"), std::string::npos) << reset.output;
    EXPECT_EQ(Stored(kContainer), stored);
    EXPECT_FALSE(Stored("Quarrs/SaveFile.stash.unreadable-1"));
}

} // namespace
