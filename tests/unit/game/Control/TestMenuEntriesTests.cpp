// The controllers' test-menu entries: typed text is parsed and checked before anything changes;
// text that is not accepted changes nothing, writes nothing and is logged.
#include "GameFixture.h"

#include "M/Test/MTest.h"
#include "game/Control/ModelControl.h"
#include "game/Control/PlayerControl.h"
#include "game/Manager/GameManager.h"

using namespace testing_game;
using Quarr::Control::UserControl;

namespace {

// Drives the menu entries through M::MTest's shared list, the way a tap does, and then looks at
// the user record, the log and the stored save to see what each entry did.
class TestMenuEntriesTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        UseGame();
        // The entry list is static, so it is emptied before the three registrations. Their order
        // matters too: the first test expects User, Model and Player in the order they are added
        // here.
        M::MTest::Clear();
        UserControl::TestMode();
        Quarr::Control::ModelControl::Test();
        Quarr::Control::PlayerControl::Test();
    }
    void TearDown() override {
        M::MTest::Clear();
        M::MTest::navigateString.clear();
        GameTest::TearDown();
    }
    // Runs the text entry at `path` with `text`, as a tap on it does.
    static void Run(const std::string& path, const std::string& text) {
        // An entry's name lacks its folder, so folder and name are joined again before the
        // comparison with the full path.
        const std::string folder = M::MTest::FolderOf(path);
        for (const auto& e : M::MTest::Entries(folder)) {
            if (folder + e->name == path) {
                // A failed ASSERT leaves only this helper, not the test that called it, so the
                // caller's later checks still run.
                ASSERT_TRUE(e->actionWithString) << path << " takes text";
                e->actionWithString(text);
                return;
            }
        }
        // Reached when no name matched, so a mistyped or renamed path fails instead of passing as
        // text that changed nothing.
        FAIL() << "no entry " << path;
    }
};

TEST_F(TestMenuEntriesTest, TheEntriesAreFiledInTheirFolders) {
    std::vector<std::string> root;
    for (const auto& e : M::MTest::Entries("")) root.push_back(e->name);
    EXPECT_EQ(root, (std::vector<std::string>{"CLOSE", "User", "Model", "Player"}));
    ASSERT_EQ(M::MTest::Entries("User/").size(), 3u);
    // Picked by position: the third User entry takes no text and turns lockAds on, so reordering
    // the User entries breaks this line.
    M::MTest::Entries("User/")[2]->action();
    EXPECT_TRUE(UserControl::MyData().lockAds);
}

TEST_F(TestMenuEntriesTest, TextThatIsNotAcceptedChangesNothingAndIsLogged) {
    struct Case {
        const char* path;
        const char* text;
        const char* logged;
    };
    // The rows cover two stages. Text that doesn't parse is quoted in the log, and 99999999999
    // counts as such because it exceeds the 32-bit maximum of 2147483647. The texts -1 and GUN9999
    // are read, then refused by the level and weapon checks.
    const Case cases[] = {
        {"User/SetCoin", "abc", "[UserControl] SetCoin : 'abc' is not a decimal integer"},
        {"User/SetCoin", "12abc", "[UserControl] SetCoin : '12abc' is not a decimal integer"},
        {"User/SetCoin", "", "[UserControl] SetCoin : '' is not a decimal integer"},
        {"User/SetCoin", "1.5", "[UserControl] SetCoin : '1.5' is not a decimal integer"},
        {"User/SetCoin", "99999999999", "[UserControl] SetCoin : '99999999999' is not a decimal integer"},
        {"Model/MODEL", "two", "[ModelControl] MODEL : 'two' is not a decimal integer"},
        {"Model/MODEL", "-1", "[ModelControl] MODEL : the level -1 is below 0"},
        {"Player/ADD Weapon", "GUN9999", "[PlayerControl] ADD Weapon : no weapon has the id 'GUN9999'"},
    };
    for (const Case& c : cases) {
        // A new capture for each row, so the count of exactly one belongs to this row's text
        // alone.
        rt::LogCapture log;
        Run(c.path, c.text);
        Frames(2);
        EXPECT_EQ(log.Count(rt::LogLevel::Error, c.logged), 1) << c.path << " '" << c.text << "'";
        EXPECT_EQ(UserControl::MyData().coin, 0);
        EXPECT_EQ(UserControl::MyData().level, 0);
        EXPECT_EQ(UserControl::MyData().weaponDic.size(), 1u);
        EXPECT_EQ(UserControl::MyData().equipWeapon, "GUN0001");
    }
    EXPECT_FALSE(StoredSave()) << "nothing was written";
}

TEST_F(TestMenuEntriesTest, AcceptedTextChangesTheRecord) {
    // Surrounding spaces and a plus sign are accepted. The two runs add up: 0 + 500 - 120 = 380.
    Run("User/SetCoin", " +500 ");
    Run("User/SetCoin", "-120");
    EXPECT_EQ(UserControl::MyData().coin, 380) << "a change, not a total";
    // This one entry both adds the weapon and equips it, which the next two checks confirm
    // separately.
    Run("Player/ADD Weapon", "R1");
    EXPECT_TRUE(UserControl::ConfirmWeapon("R1"));
    EXPECT_EQ(UserControl::MyData().equipWeapon, "R1");

    Quarr::Manager::GameManager* gm = Quarr::Manager::GameManager::instance();
    // The game has to be PLAYING first, otherwise READY at the end wouldn't show that the entry
    // left the run.
    gm->GameResume();
    ASSERT_EQ(gm->Status(), Quarr::Manager::GameStatus::PLAYING);
    Run("Model/MODEL", "2");
    Frames(4);
    EXPECT_EQ(UserControl::MyData().level, 2);
    EXPECT_EQ(gm->Status(), Quarr::Manager::GameStatus::READY) << "the level run was left";
    EXPECT_TRUE(StoredSave());
}

} // namespace
