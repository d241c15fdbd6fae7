#include "GameFixture.h"

#include "game/Manager/LoadManager.h"
#include "game/View/Scenes/SceneActiveInit.h"
#include "kits/stash/Base64.h"
#include "rt/core/App.h"
#include "rt/core/GameObject.h"

using namespace testing_game;
using Quarr::Control::StashHelperControl;
using Quarr::Control::UserControl;

namespace {

class StartupTest : public GameTest {
protected:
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
        rt::SceneManager::LoadSceneAsync("TestInit");
        for (int i = 0; i < frames && !rt::App::QuitRequested(); ++i) Frames(1);
    }
    // A save written by an earlier run, then changed as `spoil` says.
    void SpoilSave(const std::function<void(std::string&)>& spoil) {
        CacheTables();
        LoadUser();
        UserControl::SetCoin(42);
        Restart();
        std::string stored = *StoredSave();
        spoil(stored);
        ASSERT_TRUE(rt::LocalStorage::Default().Set(StashHelperControl::ContainerName, stored));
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

struct SpoiledSave {
    const char* what;
    std::function<void(std::string&)> spoil;
    const char* cause;
};

class UnreadableSave : public StartupTest, public ::testing::WithParamInterface<SpoiledSave> {};

TEST_P(UnreadableSave, StopsStartUpWithOneErrorAndLeavesTheSaveAsItWas) {
    SpoilSave(GetParam().spoil);
    const std::optional<std::string> before = StoredSave();
    rt::LogCapture log;
    Start();
    EXPECT_EQ(rt::App::QuitRequested(), std::optional<int>(1));
    ASSERT_EQ(log.Count(rt::LogLevel::Error, "[Startup] the game cannot start"), 1);
    EXPECT_TRUE(log.Contains(StashHelperControl::ContainerName));
    EXPECT_TRUE(log.Contains(GetParam().cause)) << log.Entries().back().text;
    EXPECT_TRUE(log.Contains("--reset-save"));
    EXPECT_NE(rt::SceneManager::ActiveScene().name(), "GameScene");
    EXPECT_EQ(StoredSave(), before) << "an unreadable save is never written over";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableSave,
    ::testing::Values(
        SpoiledSave{"tampered", [](std::string& s) { s[s.size() / 2] = s[s.size() / 2] == 'A' ? 'B' : 'A'; }, "wrong password or"},
        SpoiledSave{"truncated", [](std::string& s) { s.resize(20); }, "Quarrs/SaveFile.stash"},
        SpoiledSave{"not a container", [](std::string& s) { s = "hello"; }, "Quarrs/SaveFile.stash"}));

TEST_F(StartupTest, AWrongPasswordIsReportedAsSuch) {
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
    StashHelperControl::Save<nlohmann::json>("GameInfo", nlohmann::json{{"coin", "lots"}});
    Restart();
    Quarr::Control::TabulaControl::Reset();
    rt::LogCapture log;
    Start();
    EXPECT_EQ(rt::App::QuitRequested(), std::optional<int>(1));
    EXPECT_TRUE(log.Contains("broken value")) << (log.Entries().empty() ? "" : log.Entries().back().text);
}

TEST_F(StartupTest, ResetMovesAnUnreadableSaveAsideAndStartsANewRecord) {
    SpoilSave([](std::string& s) { s.resize(20); });
    const std::string spoiled = *StoredSave();
    std::string reason;
    EXPECT_FALSE(StashHelperControl::IsReadable(reason));
    const std::string backup = StashHelperControl::MoveAsideAndStartNew();
    EXPECT_EQ(backup, "Quarrs/SaveFile.stash.unreadable-1");
    EXPECT_EQ(rt::LocalStorage::Default().Get(backup), spoiled) << "kept, byte for byte";
    EXPECT_FALSE(StoredSave());
    Start();
    EXPECT_FALSE(rt::App::QuitRequested());
    EXPECT_EQ(rt::SceneManager::ActiveScene().name(), "GameScene");
    EXPECT_EQ(UserControl::MyData().coin, 0);
}

} // namespace
