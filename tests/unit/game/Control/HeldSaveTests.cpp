// A save the storage cannot take now (another process holds the database) is kept in memory,
// the player is told once, and it is written by a later retry or at exit: nothing the player
// earned is lost, and no write waits for the other process.
#include "GameFixture.h"

#include "game/Control/StashHelperControl.h"
#include "rt/device/LocalStorage.h"

#include <sqlite3.h>

using namespace testing_game;
using Quarr::Control::StashHelperControl;
using Quarr::Control::UserControl;

namespace {

// Another process's write transaction on the game's database, left open.
class Holder {
public:
    Holder() {
        const std::string file = rt::LocalStorage::Default().File().string();
        EXPECT_EQ(sqlite3_open(file.c_str(), &m_db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(m_db, "BEGIN IMMEDIATE; UPDATE entries SET value = value;", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(m_db);
    }
    ~Holder() {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
    }

private:
    sqlite3* m_db = nullptr;
};

class HeldSaveTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        UseGame();
        StashHelperControl::SetTroubleHandler([this](const std::string& text) { m_told.push_back(text); });
    }
    void TearDown() override {
        StashHelperControl::SetTroubleHandler(nullptr);
        GameTest::TearDown();
    }
    // What a new process would read.
    int StoredCoins() {
        Restart();
        LoadUser();
        return UserControl::MyData().coin;
    }
    std::vector<std::string> m_told;
};

TEST_F(HeldSaveTest, ChangesMadeWhileTheStorageIsHeldAreKeptToldOnceAndWrittenByTheNextRetry) {
    ASSERT_TRUE(UserControl::SetCoin(10));
    {
        Holder holder;
        rt::LogCapture log;
        EXPECT_TRUE(UserControl::SetCoin(5));
        EXPECT_TRUE(UserControl::AddWeapon("R1"));
        EXPECT_TRUE(UserControl::SetCoin(7));
        Frames(StashHelperControl::RetryFrames * 2 + 2); // retries meet the same hold
        EXPECT_EQ(UserControl::MyData().coin, 22) << "the record in memory has every change";
        EXPECT_TRUE(StashHelperControl::HasUnsaved());
        ASSERT_EQ(m_told.size(), 1u) << "told once, not once a change";
        EXPECT_NE(m_told[0].find("locked by another process"), std::string::npos) << m_told[0];
        EXPECT_EQ(log.Count(rt::LogLevel::Warning, "[Save] Your progress could not be saved yet"), 1);
        EXPECT_EQ(log.Count(rt::LogLevel::Error, "[Task] unobserved task failure"), 0);
        EXPECT_EQ(log.Count(rt::LogLevel::Error, "[LocalStorage]"), 1) << "the fault is logged once, not once a retry";
        EXPECT_EQ(log.Count(rt::LogLevel::Error, "[Stash]"), 1);
    }
    Frames(StashHelperControl::RetryFrames + 1);
    EXPECT_FALSE(StashHelperControl::HasUnsaved());
    EXPECT_EQ(StoredCoins(), 22);
    EXPECT_TRUE(UserControl::ConfirmWeapon("R1"));
}

TEST_F(HeldSaveTest, TheLastAttemptAtExitSaysWhetherTheProgressWasSaved) {
    std::unique_ptr<Holder> holder = std::make_unique<Holder>();
    EXPECT_TRUE(UserControl::SetCoin(40));
    EXPECT_FALSE(StashHelperControl::SaveAtExit(std::chrono::milliseconds(100))) << "still held: the exit reports it";
    holder.reset();
    EXPECT_TRUE(StashHelperControl::SaveAtExit(std::chrono::milliseconds(100)));
    EXPECT_EQ(StoredCoins(), 40);
}

} // namespace
