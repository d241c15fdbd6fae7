// The level flow end to end below the real screens: stand-in screens on the real screen stack and
// UI root, a real rig and model, the controller placed from a template with its slow motion.
#include "ScreenFixture.h"
#include "StageFixture.h"

#include "M/Pool/ResourceCache.h"
#include "game/Control/ModelControl.h"
#include "game/Control/PlayerControl.h"
#include "game/Control/StashHelperControl.h"
#include "game/Control/UserControl.h"
#include "game/Game/Player.h"
#include "game/Game/VisualGroup.h"
#include "game/Model/Weapon.h"
#include "game/Manager/GameManager.h"
#include "kits/feedback/FeedbackPlayer.h"
#include "rt/app/StateReport.h"
#include "rt/core/Log.h"
#include "rt/core/Template.h"
#include "rt/core/Time.h"
#include "rt/device/Vibration.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

using namespace testing_game;
using Quarr::Control::UserControl;
using Quarr::Manager::GameManager;
using Quarr::Manager::GameStatus;

namespace {

// The controller as the game scene places it, with a slow motion of `feedbacks` (JSON list).
std::string ControllerTemplate(const std::string& feedbacks) {
    // The feedbacks text is pasted in as raw JSON and must be a complete list. The names with a
    // hash refer to the ids in this same template. The time-scale feedback exists even when the
    // list is "[]", so that case gives a player that is present but has nothing to play.
    return R"({"name": "GameManager", "components": [{"type": "Quarr.Manager.GameManager", "fields": {"m_timemodifilter": "#player"}}],
               "children": [{"name": "SlowMotion", "components": [
                 {"type": "kits.feedback.FeedbackPlayer", "id": "player", "fields": {"feedbacks": )" + feedbacks + R"(}},
                 {"type": "kits.feedback.TimeScaleFeedback", "id": "slow",
                  "fields": {"duration": 1.0, "timeScale": 0.25, "easeIn": 0.0, "easeOut": 0.0}}]}]})";
}

// Joins the stage, the screen stack and the default game content. SetUp only prepares files and
// data: gm stays null until StartGameScene has run, so that call must come before Start.
class GameFlowTest : public OnStage<ScreenTest> {
protected:
    void SetUp() override {
        OnStage::SetUp();
        // The count is shared by the whole process, and the tests compare it with exact numbers
        // such as 1 and 0.
        rt::Vibration::ResetForTests();
        WriteScreenTemplates();
        WriteResource("Materials/LoosePieceGlow.mat", R"({"shader": "glow", "color": [1, 0.6, 0.2, 1]})");
        UseGame();
    }
    // Places the controller and runs start-up's game-scene steps: the anchor, READY, the main screen.
    void StartGameScene(const std::string& feedbacks = R"(["#slow"])", bool mainScreen = true) {
        auto prefab = rt::LoadTemplate(ControllerTemplate(feedbacks), "controller");
        ASSERT_TRUE(prefab);
        // The member keeps the template alive after this function returns.
        m_controller = prefab;
        rt::Instantiate(*prefab);
        gm = GameManager::instance();
        // Shows that the "#player" reference in the template was resolved to the feedback player.
        ASSERT_TRUE(gm->TimeModifier());
        kits::task::Task<> init = gm->InitializeAsync();
        Frames(3);
        ASSERT_TRUE(init.IsCompleted());
        ASSERT_FALSE(init.IsFaulted()) << init.FailureText();
        ASSERT_EQ(gm->Status(), GameStatus::READY);
        // Without it the stack has no main screen, the state in which the Screens and OneOff modes
        // are refused.
        if (mainScreen) {
            ASSERT_TRUE(Show(UITYPE::MainUI));
        }
        Frames(5);
    }
    // Ten frames are enough for the level's set-up to finish, so callers check the status right
    // after this. With a trial offer pending the level stays in READY instead, waiting for the
    // offer's answer.
    void Start(int level, bool oneTime = false) {
        ASSERT_TRUE(gm->Start({.level = level, .mode = oneTime ? Quarr::Manager::LevelMode::OneOff : Quarr::Manager::LevelMode::Screens}));
        Frames(10);
    }
    // Runs frames until the slow motion has ended (1 s of it at a quarter of the speed, in scaled time).
    void SlowMotionEnds() { Frames(60 * 5); }
    // The list can hold empty entries, unregistered items and popups that are already hidden; none
    // of them counts as shown.
    std::vector<std::string> Popups() {
        std::vector<std::string> names;
        for (const auto& item : M::MUIManager::PopupList()) {
            if (item && item->IsRegistered() && item->state() != M::MUIItem::STATE::HIDE) names.emplace_back(item->ClassName());
        }
        return names;
    }
    // Null when the top of the stack is another screen, so it is used only while a level is up.
    TestGameUI* Hud() { return dynamic_cast<TestGameUI*>(Stack()->Top()); }

    GameManager* gm = nullptr;
    std::shared_ptr<rt::Prefab> m_controller;
};

TEST_F(GameFlowTest, AStartPlaysTheLevelAndPausingSetsReadyUntilResume) {
    StartGameScene();
    Start(1);
    EXPECT_EQ(gm->Status(), GameStatus::PLAYING);
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"MainUI", "GameUI"}));
    EXPECT_EQ(Quarr::Control::ModelControl::CurrentModelLevel(), 1);
    EXPECT_NE(Quarr::Control::PlayerControl::GetPlyare(), nullptr);
    EXPECT_FALSE(gm->IsRetry());
    EXPECT_FALSE(gm->OneTimeMode());

    // GamePause both changes the status and opens the popup, which gets a few frames to appear.
    gm->GamePause();
    Frames(5);
    EXPECT_EQ(gm->Status(), GameStatus::READY) << "a pause is READY, never PAUSE";
    EXPECT_EQ(Popups(), (std::vector<std::string>{"PauseUI"}));
    gm->GameResume();
    Frames(2);
    EXPECT_EQ(gm->Status(), GameStatus::PLAYING);

    // A pause screen that cannot be shown must not leave the level stuck in READY.
    Stack()->CloseUI(M::MUIManager::currentPopup(), Quarr::Manager::UIManager::Below::Show);
    // Deleting the file is not enough, because the template was loaded by the first pause;
    // UnloadAll makes the next one go back to the disk.
    std::filesystem::remove(m_root / "assets/Resources/Prefabs/UI/PauseUI.json");
    rt::Resources::UnloadAll();
    rt::LogCapture log;
    gm->GamePause();
    Frames(2);
    // The status must have come back to PLAYING by itself, with no GameResume call.
    EXPECT_EQ(gm->Status(), GameStatus::PLAYING);
    EXPECT_EQ(log.Count(rt::LogLevel::Error, "Prefabs/UI/PauseUI: no such screen template; the screen is not shown"), 1);
}

TEST_F(GameFlowTest, ALostLevelShowsTheRetryAfterTheSlowMotionAndSetsTheTrialOffer) {
    StartGameScene();
    Start(0);
    gm->GameOver();
    // No frame has run since GameOver, so the status, the slowing flag, the locked controls and
    // the vibration all have to come from the call itself.
    EXPECT_EQ(gm->Status(), GameStatus::GAMEOVER);
    EXPECT_TRUE(gm->IsSlowing);
    EXPECT_FALSE(Hud()->interactive) << "the controls are locked at once";
    EXPECT_EQ(rt::Vibration::Count(), 1);
    Frames(30);
    // 30 frames at a quarter of the speed are about an eighth of a scaled second, well inside the
    // slow motion.
    EXPECT_NEAR(rt::Time::timeScale(), 0.25f, 1e-5f);
    EXPECT_TRUE(Popups().empty()) << "nothing is shown during the slow motion";
    SlowMotionEnds();
    EXPECT_FALSE(gm->IsSlowing);
    EXPECT_EQ(rt::Time::timeScale(), 1.0f);
    EXPECT_EQ(Popups(), (std::vector<std::string>{"GameRetryUI"}));
    // The game screen has left the stack by the time the retry popup shows, with only the main
    // screen beneath.
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"MainUI"}));
    // The signal makes the next start open the weapon trial offer before play.
    EXPECT_TRUE(UserControl::MyData().trysignal);
    EXPECT_TRUE(UserControl::GetFirstFailedStage());
}

TEST_F(GameFlowTest, TheLastBulletEndingTheModelDuringTheSlowMotionShowsTheResultNotTheRetry) {
    StartGameScene();
    // With the signal set, Start opens the offer and leaves the status at READY.
    UserControl::SetTrySignal(true); // a level lost before: the completion must clear it
    Start(0);
    ASSERT_EQ(Popups(), (std::vector<std::string>{"WeaponTryUI"}));
    EXPECT_EQ(gm->Status(), GameStatus::READY) << "play begins when the offer starts it";
    Stack()->CloseUI(M::MUIManager::currentPopup(), Quarr::Manager::UIManager::Below::Leave); // the offer declined
    // Null stands for no trial weapon; the level then begins with the player's own.
    gm->GameWeaponTryStart(nullptr);
    Frames(6);
    ASSERT_EQ(gm->Status(), GameStatus::PLAYING);

    gm->GameOver();
    Frames(60); // a quarter of the first slow motion
    // 60 frames at a quarter of the speed are 0.25 s of scaled time, so the first slow motion has
    // 0.75 s left when the completion arrives. That remainder is what the wait below is built on.
    gm->GameComplte();
    EXPECT_EQ(gm->Status(), GameStatus::GAMECOMPLETED);
    EXPECT_TRUE(gm->IsSlowing);
    // The first slow motion ends first (1 s of scaled time after it began) and clears IsSlowing
    // while the completion's own slow motion still waits.
    const double firstEnds = rt::Time::time() + 0.75;
    while (rt::Time::time() < firstEnds + 0.05) Frames(1);
    EXPECT_FALSE(gm->IsSlowing) << "cleared by whichever ends first";
    // The completion is still waiting for its own slow motion, so neither the retry nor the result
    // screen may be up.
    EXPECT_EQ(Popups(), std::vector<std::string>{}) << "the game over stops: no retry screen";
    SlowMotionEnds();
    EXPECT_EQ(Popups(), (std::vector<std::string>{"GameResultUI"}));
    EXPECT_EQ(gm->Status(), GameStatus::GAMECOMPLETED);
    // Both the test and the game over had set the signal; the completion has to win.
    EXPECT_FALSE(UserControl::MyData().trysignal);
    EXPECT_EQ(rt::Time::timeScale(), 1.0f);
}

// The next level comes from the saved record, not from the level just played: both cases complete
// level 0 and differ only in what is saved afterwards.
TEST_F(GameFlowTest, NextGameStartPlaysTheSavedLevelAndGoesToTheMainScreenAfterTheLast) {
    StartGameScene();
    struct Case {
        int savedLevel;
        GameStatus status;
        std::vector<std::string> stack;
    };
    const Case cases[] = {
        {1, GameStatus::PLAYING, {"MainUI", "GameUI"}},
        {3, GameStatus::READY, {"MainUI"}}, // three models: every level cleared
    };
    // Levels count from 0, so with three models a saved level of 1 is playable, while 3 is one
    // past the last and leads back to the main screen.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.savedLevel);
        Start(0);
        gm->GameComplte();
        SlowMotionEnds();
        ASSERT_EQ(Popups(), (std::vector<std::string>{"GameResultUI"}));
        M::MUIItem* result = M::MUIManager::currentPopup();
        EXPECT_TRUE(UserControl::SetLevel(c.savedLevel)); // what the result screen saves
        // The next start is requested while the result popup is still open, and the popup is
        // closed only afterwards.
        gm->NextGameStart();
        Stack()->CloseUI(result, Quarr::Manager::UIManager::Below::Leave);
        Frames(10);
        EXPECT_EQ(gm->Status(), c.status);
        EXPECT_EQ(StackNames(), c.stack);
        if (c.status == GameStatus::PLAYING) {
            EXPECT_EQ(Quarr::Control::ModelControl::CurrentModelLevel(), c.savedLevel);
            // Ends the level so that the next case starts from READY with the main screen alone on
            // the stack.
            gm->GameExit();
            Frames(10);
        } else {
            EXPECT_EQ(Quarr::Control::PlayerControl::GetPlyare(), nullptr) << "rig and model are released";
            EXPECT_EQ(Stack()->Top()->state(), M::MUIItem::STATE::SHOW);
        }
    }
}

// The flag is set by starting a retry, not by losing: it is still false after the first loss and
// true only after the second.
TEST_F(GameFlowTest, ASecondGameOverInARunFindsIsRetryAndANewStartClearsIt) {
    StartGameScene();
    Start(0);
    gm->GameOver();
    SlowMotionEnds();
    EXPECT_FALSE(gm->IsRetry()) << "the retry popup offers a retry";
    M::MUIItem* retry = M::MUIManager::currentPopup();
    Stack()->CloseUI(retry, Quarr::Manager::UIManager::Below::Leave);
    // The retry puts the game screen back on the stack and returns to PLAYING without a new call
    // to Start.
    gm->GameRetryStart();
    Frames(5);
    EXPECT_EQ(gm->Status(), GameStatus::PLAYING);
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"MainUI", "GameUI"}));
    gm->GameOver();
    SlowMotionEnds();
    EXPECT_TRUE(gm->IsRetry()) << "the second retry popup offers none";
    Stack()->CloseUI(M::MUIManager::currentPopup(), Quarr::Manager::UIManager::Below::Leave);
    gm->GameExit();
    Frames(10);
    EXPECT_EQ(gm->Status(), GameStatus::READY);
    // The losses above set the signal, and with it Start would stop at the weapon offer instead of
    // playing.
    UserControl::SetTrySignal(false);
    Start(0);
    EXPECT_FALSE(gm->IsRetry());
}

// Normally a start with the signal set waits in READY for GameWeaponTryStart. Here no popup exists
// to make that call, so the start has to go on alone or the level would hang.
TEST_F(GameFlowTest, AWeaponTrialOfferThatCannotBeShownStartsTheLevelWithoutIt) {
    StartGameScene();
    UserControl::SetTrySignal(true);
    std::filesystem::remove(m_root / "assets/Resources/Prefabs/UI/WeaponTryUI.json");
    // Drops a template that may already be loaded, so that the missing file is noticed.
    rt::Resources::UnloadAll();
    rt::LogCapture log;
    Start(0);
    EXPECT_EQ(gm->Status(), GameStatus::PLAYING);
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"MainUI", "GameUI"}));
    EXPECT_EQ(log.Count(rt::LogLevel::Error, "Prefabs/UI/WeaponTryUI: no such screen template; the screen is not shown"), 1);
}

// A start that names no level, a weapon the table lacks, or a screen mode with no main screen up
// is refused with one error naming it, and nothing of the game changes; the same starts made
// sound are accepted.
struct LevelStartCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
    Quarr::Manager::LevelStart start;
    // Whether the main screen is up before the start is requested.
    bool mainScreen;
    const char* error; // empty: accepted
};
using Quarr::Manager::LevelMode;
// A row meant to fail on its level or weapon is otherwise sound: where no main screen is up, its
// mode is Sandbox or Autoplay, which do not need one. The error text is matched as a part of the
// log line, so a row may give just its beginning, as the one for level 7 does.
const LevelStartCase kLevelStarts[] = {
    {"LevelBelowZero", {.level = -1, .mode = LevelMode::Screens}, true, "level -1 does not exist: the game has 3 levels (0 to 2)"},
    {"LevelPastTheLast", {.level = 3, .mode = LevelMode::OneOff}, true, "level 3 does not exist: the game has 3 levels (0 to 2)"},
    {"SandboxLevelPastTheLast", {.level = 7, .mode = LevelMode::Sandbox}, false, "level 7 does not exist"},
    {"UnknownWeapon", {.level = 0, .mode = LevelMode::Screens, .weapon = "NOPE"}, true, "the weapon 'NOPE' is not in the weapon table"},
    {"WeaponIdsAreExact", {.level = 1, .mode = LevelMode::Autoplay, .weapon = "gun0001"}, false, "the weapon 'gun0001' is not in the weapon table"},
    {"ScreensWithoutAMainScreen", {.level = 0, .mode = LevelMode::Screens}, false, "the mode Screens plays through the screens, and no main screen is up"},
    {"OneOffWithoutAMainScreen", {.level = 2, .mode = LevelMode::OneOff}, false, "the mode OneOff plays through the screens, and no main screen is up"},
    {"OneOffOverTheMainScreen", {.level = 2, .mode = LevelMode::OneOff}, true, ""},
    {"SandboxWithAWeaponOfTheTable", {.level = 1, .mode = LevelMode::Sandbox, .weapon = "R2"}, false, ""},
    {"AutoplayWithTheSavedWeapon", {.level = 0, .mode = LevelMode::Autoplay}, true, ""},
};

// Takes the whole fixture over and adds one table row per test, so each row gets a fresh scene,
// save and log.
class LevelStartTest : public GameFlowTest, public ::testing::WithParamInterface<LevelStartCase> {};

// One body serves both outcomes: the row's error text decides which set of checks applies, and the
// save must be untouched either way.
TEST_P(LevelStartTest, ABadStartIsRefusedNamingItAndTheGameStaysWhereItWas) {
    const LevelStartCase& c = GetParam();
    StartGameScene(R"(["#slow"])", c.mainScreen);
    // Stack and write count are taken once the scene is up, so that only changes made by the start
    // itself show.
    const std::vector<std::string> stack = StackNames();
    const size_t writes = Quarr::Control::StashHelperControl::WriteCount();
    rt::LogCapture log;
    const bool accepted = gm->Start(c.start);
    // The frames run for refused starts too, so that a level set up late, after the refusal, would
    // be caught.
    Frames(10);
    if (*c.error) {
        EXPECT_FALSE(accepted);
        EXPECT_EQ(log.Count(rt::LogLevel::Error, std::string("[GameManager] the level start is refused: ") + c.error), 1);
        EXPECT_EQ(log.Count(rt::LogLevel::Error, ""), 1) << "one error, nothing else went wrong";
        EXPECT_EQ(gm->Status(), GameStatus::READY);
        EXPECT_EQ(gm->Run().Level(), 0) << "the run was not begun";
        EXPECT_FALSE(Quarr::Control::PlayerControl::GetPlyare()) << "no rig was placed";
        EXPECT_FALSE(Quarr::Control::ModelControl::GetModel()) << "no model was placed";
        EXPECT_EQ(StackNames(), stack);
        EXPECT_TRUE(Popups().empty());
    } else {
        EXPECT_TRUE(accepted);
        EXPECT_EQ(log.Count(rt::LogLevel::Error, ""), 0);
        EXPECT_EQ(gm->Status(), GameStatus::PLAYING);
        EXPECT_EQ(gm->Run().Mode(), c.start.mode);
        EXPECT_EQ(Quarr::Control::ModelControl::CurrentModelLevel(), c.start.level);
        ASSERT_TRUE(Quarr::Control::PlayerControl::GetPlyare());
        // A row that names no weapon has to play with the saved one; the row naming R2 has to arm
        // R2 while the save keeps GUN0001.
        const std::string armed = c.start.weapon.empty() ? UserControl::MyData().equipWeapon : c.start.weapon;
        EXPECT_EQ(Quarr::Control::PlayerControl::GetPlyare()->Weapon()->Data()->id, armed);
        EXPECT_EQ(UserControl::MyData().equipWeapon, "GUN0001") << "a start's weapon is for this run only";
    }
    // Compared for refused and accepted starts alike.
    EXPECT_EQ(Quarr::Control::StashHelperControl::WriteCount(), writes) << "a start writes no save";
}

// The name function makes tests read as
// Starts/LevelStartTest.ABadStartIsRefusedNamingItAndTheGameStaysWhereItWas/LevelBelowZero, so a
// single row can be picked by name.
INSTANTIATE_TEST_SUITE_P(Starts, LevelStartTest, ::testing::ValuesIn(kLevelStarts),
                         [](const ::testing::TestParamInfo<LevelStartCase>& param) { return std::string(param.param.name); });

// A resource that breaks after start-up fails the start that needed it: what was set up is put
// back, the player is told, and the main screen starts the level once the resource is whole.
TEST_F(GameFlowTest, AResourceBrokenAfterStartUpFailsTheStartAndTheMainScreenWorksAgain) {
    StartGameScene();
    const struct {
        // Path below the Resources folder; the cause is the text expected after "cannot start:" in
        // the error.
        const char* file;
        const char* cause;
    } cases[] = {
        {"Prefabs/Player/Player.json", "no player template at Prefabs/Player/Player"},
        {"Prefabs/UI/GameUI.json", "the game screen Prefabs/UI/GameUI cannot be shown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::filesystem::path file = m_root / "assets/Resources" / c.file;
        // Keeps the sound text before the file is overwritten. The stream closes when the lambda
        // returns, ahead of the write.
        const std::string whole = [&] {
            std::ifstream in(file);
            return std::string(std::istreambuf_iterator<char>(in), {});
        }();
        // Not valid JSON, so the file is present but cannot be loaded.
        WriteResource(c.file, "{ broken");
        // ResourceCache is reset on its own as well, because WriteResource unloads only what
        // rt::Resources holds.
        ResourceCache::ResetForTests(); // first used now, as the HUD is at the first level start
        {
            // The inner scope ends the capture before the resource is repaired, so only the
            // failing start is counted.
            rt::LogCapture log;
            // Start's own assertion still holds here: the request names a valid level and is
            // accepted, and the failure comes later, while the level is being set up.
            Start(0);
            EXPECT_EQ(log.Count(rt::LogLevel::Error, std::string("[GameManager] level 0 cannot start: ") + c.cause), 1);
        }
        EXPECT_EQ(gm->Status(), GameStatus::READY);
        EXPECT_EQ(StackNames(), (std::vector<std::string>{"MainUI"}));
        EXPECT_FALSE(Quarr::Control::PlayerControl::GetPlyare()) << "what was set up is put back";
        EXPECT_FALSE(Quarr::Control::ModelControl::GetModel());

        // Repairs the file and empties the cache again, or the second start could still meet the
        // broken state.
        WriteResource(c.file, whole);
        ResourceCache::ResetForTests();
        Start(0);
        EXPECT_EQ(gm->Status(), GameStatus::PLAYING) << "the same start works once the resource is whole";
        // Clears the level away, so that the next file is broken with only the main screen up.
        gm->GameExit();
        Frames(10);
    }
}

TEST_F(GameFlowTest, ALevelFromModelSelectionIsOneTimeAndItsExitReturnsToTheMainScreen) {
    StartGameScene();
    // True selects the OneOff mode, which plays through the screens and needs the main screen as
    // Screens does.
    Start(2, true);
    EXPECT_TRUE(gm->OneTimeMode());
    gm->GameComplte();
    SlowMotionEnds();
    M::MUIItem* result = M::MUIManager::currentPopup();
    ASSERT_EQ(Popups(), (std::vector<std::string>{"GameResultUI"}));
    // The result screen's next button in one-time mode.
    ASSERT_TRUE(gm->OneTimeMode());
    // GameExit is called with the result popup still open, and the main screen must be showing
    // once the popup has closed.
    gm->GameExit();
    Stack()->CloseUI(result, Quarr::Manager::UIManager::Below::Leave);
    Frames(10);
    EXPECT_EQ(gm->Status(), GameStatus::READY);
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"MainUI"}));
    EXPECT_EQ(Stack()->Top()->state(), M::MUIItem::STATE::SHOW);
    // A plain start after a one-time level must not inherit the mode.
    Start(0);
    EXPECT_FALSE(gm->OneTimeMode()) << "set on every start";
}

TEST_F(GameFlowTest, WithHapticsOffTheSlowMotionPlaysWithoutVibration) {
    StartGameScene();
    UserControl::SetHaptic(false);
    // Runs the slow motion alone, with no level and no change of status, and keeps the task so
    // that its completion can be checked.
    kits::task::Task<> slow = gm->TimeSlowAction();
    Frames(30);
    EXPECT_NEAR(rt::Time::timeScale(), 0.25f, 1e-5f);
    SlowMotionEnds();
    EXPECT_TRUE(slow.IsCompleted());
    // The lost-level test expects one vibration from the same slow motion, so zero here comes from
    // the setting.
    EXPECT_EQ(rt::Vibration::Count(), 0);
    EXPECT_EQ(rt::StateReport::Build()["vibrations"], 0);
}

TEST_F(GameFlowTest, APlayerWithoutFeedbacksFailsTheSlowMotionAndTheGameOverStopsBeforeTheRetry) {
    // The controller still finds its player, so the scene starts normally; the trouble appears
    // only when the slow motion is first wanted.
    StartGameScene("[]");
    Start(0);
    rt::LogCapture log;
    gm->GameOver();
    SlowMotionEnds();
    EXPECT_EQ(log.Count(rt::LogLevel::Error, "the slow-motion feedback player has no feedback"), 1);
    EXPECT_EQ(rt::Time::timeScale(), 1.0f);
    // The flag must be cleared even though the slow motion failed, or the game would count as
    // slowing for good.
    EXPECT_FALSE(gm->IsSlowing);
    // The status stays where GameOver put it: the flow stops there, neither showing a retry nor
    // returning to READY.
    EXPECT_EQ(gm->Status(), GameStatus::GAMEOVER);
    EXPECT_TRUE(Popups().empty()) << "no retry screen";
}

} // namespace
