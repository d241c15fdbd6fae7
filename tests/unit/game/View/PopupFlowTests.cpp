// The result and weapon-try popups over the screen stack with scripted advertisements: what is
// paid, when, and that repeated taps pay and start once.
#include "LevelScreenFixture.h"

#include "game/Control/ModelControl.h"
#include "game/Control/StashHelperControl.h"
#include "game/Control/UserControl.h"
#include "game/Manager/AdsManager.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/UIManager.h"
#include "game/View/GameResultUI.h"
#include "game/View/WeaponTryUI.h"
#include "kits/ads/Ads.h"
#include "kits/ads/LocalAdProvider.h"
#include "rt/core/GameObject.h"
#include "rt/ui/Button.h"
#include "rt/ui/Image.h"
#include "rt/ui/Text.h"

namespace {

using namespace Quarr::View;
using kits::ads::Ads;
using kits::ads::ScriptedOutcome;
using Quarr::Control::ModelControl;
using Quarr::Control::UserControl;
using Quarr::Manager::UIManager;
using UITYPE = Quarr::Manager::UIManager::UITYPE;

// Opens the result or weapon-try popup on the real screen stack above the main screen and taps its
// buttons, with each video's outcome scripted. A test sets up its database and record first, then
// calls Open, then Click, which also runs the frames in which a video's answer arrives. What was
// paid is read from the player's record, what is shown from labels and buttons, and where the game
// went from the stack. Payment and display run apart: the record changes with the answer, while
// the coin label counts up over later frames.
class PopupFlowTest : public testing_game::LevelScreenTest {
protected:
    void SetUp() override {
        LevelScreenTest::SetUp();
        Ads::Install(nullptr);
        Ads::Local()->SetScripted(true);
        // Called for its effect alone: the manager exists before a popup opens, and it meets the
        // scripted provider installed above.
        Quarr::Manager::AdsManager::instance();
    }
    void TearDown() override {
        LevelScreenTest::TearDown();
    }
    // The main screen at the bottom of the stack, as in the game, then the popup.
    template <class T>
    T* Open(UITYPE ui) {
        // The main screen is added just when the stack is empty, so a test can call Open again in
        // a loop without stacking it twice.
        if (!UIManager::instance()->Top()) UIManager::instance()->ShowUI(UITYPE::MainUI, UIManager::Current::Hide);
        // The cast gives null when the screen is missing or of another class, which is why callers
        // assert the result.
        T* popup = dynamic_cast<T*>(UIManager::instance()->ShowUI(ui, UIManager::Current::Hide));
        Frames(1); // the buttons are wired when the popup starts
        return popup;
    }
    static bool Shown(const rt::Ref<rt::ui::Button>& b) { return b && b->gameObject()->activeInHierarchy(); }
    // Clicks as a finger would, then lets the advertisement's answer arrive.
    void Click(const rt::Ref<rt::ui::Button>& b) {
        ASSERT_TRUE(b);
        b->Click();
        Frames(3);
    }
};

TEST_F(PopupFlowTest, AFirstClearWithAWatchedVideoPaysTheMultipliedRewardOnceAndRaisesTheLevel) {
    UseGame(); // level 0 pays 100
    GameResultUI* result = Open<GameResultUI>(UITYPE::GameResultUI);
    ASSERT_TRUE(result);
    // Fixes the multiple at 3, so the amounts below follow: the plain reward of 100 becomes 300.
    result->SetReward(800); // x3
    EXPECT_NE(result->m_coin->text(), "+ 100") << "the coins count up from 0";
    Seconds(GameResultUI::CountUpSeconds);
    EXPECT_EQ(result->m_coin->text(), "+ 100");
    EXPECT_TRUE(Shown(result->m_adsCoinBtn));
    EXPECT_FALSE(Shown(result->m_continueBtn));

    const size_t writes = Quarr::Control::StashHelperControl::WriteCount();
    Click(result->m_adsCoinBtn);
    // Checked before the label has caught up: the record holds the full 300 three frames after the
    // tap, so leaving during the count-up loses nothing.
    EXPECT_EQ(UserControl::MyData().coin, 300);
    EXPECT_EQ(UserControl::MyData().level, 1);
    EXPECT_TRUE(UserControl::GetFirstGuide());
    EXPECT_EQ(Quarr::Control::StashHelperControl::WriteCount(), writes + 1) << "the level, the coins and the guide flag in one commit";
    EXPECT_NE(result->m_coin->text(), "+ 300") << "the multiplied coins count up from the plain reward";
    Seconds(GameResultUI::CountUpSeconds);
    EXPECT_EQ(result->m_coin->text(), "+ 300");
    EXPECT_FALSE(Shown(result->m_adsCoinBtn));
    EXPECT_FALSE(Shown(result->m_notyBtn));
    ASSERT_TRUE(Shown(result->m_continueBtn));
    // Goes past the two seconds after which the no-thanks button would otherwise appear.
    Seconds(2.5f);
    EXPECT_FALSE(Shown(result->m_notyBtn)) << "a paid reward cancels the no-thanks reveal";

    Click(result->m_continueBtn);
    Click(result->m_continueBtn);
    Frames(30);
    EXPECT_EQ(UserControl::MyData().coin, 300);
    EXPECT_EQ(UserControl::MyData().level, 1);
}

TEST_F(PopupFlowTest, AMultipliedRewardAndThePaymentStopAtTheLargestCoinCount) {
    // The reward is already the largest int, so tripling it would overflow, and so would adding it
    // to the 5 coins owned. Both the product and the sum have to stop at 2147483647. The label
    // needs no waiting time, because its count from the plain to the multiplied reward starts and
    // ends at the same number.
    UseDatabase({{"A", "M1", "Prefabs/Test/Model", INT32_MAX}}, {{"Pistol", "GUN0001", "Prefabs/Test/Gun", "C", 0}});
    CacheTables();
    LoadUser();
    ASSERT_TRUE(UserControl::SetCoin(5));
    GameResultUI* result = Open<GameResultUI>(UITYPE::GameResultUI);
    ASSERT_TRUE(result);
    result->SetReward(800); // x3
    Click(result->m_adsCoinBtn);
    EXPECT_EQ(result->m_coin->text(), "+ 2147483647");
    EXPECT_EQ(UserControl::MyData().coin, INT32_MAX);
}

TEST_F(PopupFlowTest, AnUnwatchedVideoPaysNothingAndKeepsTheOffer) {
    UseGame();
    GameResultUI* result = Open<GameResultUI>(UITYPE::GameResultUI);
    ASSERT_TRUE(result);
    for (ScriptedOutcome outcome : {ScriptedOutcome::Closed, ScriptedOutcome::Unavailable}) {
        // Scripts one video; once that outcome is used up, videos count as watched again, which
        // the last tap of this test relies on.
        Ads::Local()->ScriptOutcomes(outcome, 1);
        Click(result->m_adsCoinBtn);
        Frames(12); // past the button's throttle
        EXPECT_EQ(UserControl::MyData().coin, 0);
        EXPECT_EQ(UserControl::MyData().level, 0);
        EXPECT_TRUE(Shown(result->m_adsCoinBtn));
        EXPECT_FALSE(Shown(result->m_continueBtn));
    }
    Click(result->m_adsCoinBtn); // watched
    // SetReward is not called here, so the multiple is read from the popup instead of being
    // written as a number.
    EXPECT_EQ(UserControl::MyData().coin, 100 * result->m_rewardMultiple);
}

TEST_F(PopupFlowTest, AReplayedLevelPaysFourTenthsOnceThroughTheNoThanksButtonShownAfterTwoSeconds) {
    UseDatabase({{"A", "M1", "Prefabs/Test/Model", 25}, {"B", "M2", "Prefabs/Test/Model", 33}, {"C", "M3", "Prefabs/Test/Model", 100}},
                {{"Pistol", "GUN0001", "Prefabs/Test/Gun", "C", 0}});
    CacheTables();
    LoadUser();
    // With level 2 saved, levels 0 and 1 are replays. They pay four tenths: 25 gives 10, and 33
    // gives 13.2, paid as 13 whole coins.
    ASSERT_TRUE(UserControl::SetLevel(2));
    const struct {
        int level, pays;
    } cases[] = {{0, 10}, {1, 13}};
    // The record is not reset between the rounds, so the expected coins add up: 10 after the
    // first, 23 after the second.
    int paid = 0;
    for (const auto& c : cases) {
        Quarr::Manager::GameManager::instance()->Run().SetModel(nullptr, c.level); // the level the popup pays for
        GameResultUI* result = Open<GameResultUI>(UITYPE::GameResultUI);
        ASSERT_TRUE(result);
        EXPECT_TRUE(result->m_isClearStage);
        // 1.9 seconds and then 0.2 more put one check on either side of the two-second reveal.
        Seconds(1.9f);
        EXPECT_EQ(result->m_coin->text(), "+ " + std::to_string(c.pays));
        EXPECT_FALSE(Shown(result->m_notyBtn)) << c.level;
        Seconds(0.2f);
        ASSERT_TRUE(Shown(result->m_notyBtn)) << c.level;
        Click(result->m_notyBtn);
        Click(result->m_notyBtn); // the popup is hiding: the second tap pays nothing
        paid += c.pays;
        EXPECT_EQ(UserControl::MyData().coin, paid) << c.level;
        EXPECT_EQ(UserControl::MyData().level, 2) << "a replay does not raise the level";
        Seconds(1.0f);
        EXPECT_EQ(UserControl::MyData().coin, paid) << c.level;
        // The result popup has gone. (This stage has no scene anchor, so the next level cannot start
        // and its alert may be up; that alert is all that may remain.)
        int others = 0;
        // Closed popups may still be in the list, so just registered ones count.
        for (const auto& item : M::MUIManager::PopupList()) {
            if (item && item->IsRegistered() && item->ClassName() != "MAlert") ++others;
        }
        EXPECT_EQ(others, 0) << c.level;
    }
}

TEST_F(PopupFlowTest, TheWeaponOfferShowsOneStarPerGradeStepAndWithEveryWeaponOwnedStartsAtOnce) {
    UseGame();
    WeaponTryUI* offer = Open<WeaponTryUI>(UITYPE::WeaponTryUI);
    ASSERT_TRUE(offer);
    ASSERT_TRUE(offer->m_tryWeaponData);
    EXPECT_NE(offer->m_tryWeaponData->id, "GUN0001");
    EXPECT_NE(offer->m_tryWeaponData->name, "TestGun");
    EXPECT_EQ(offer->m_weaponName->text(), offer->m_tryWeaponData->name) << "the database's name, not the template's";
    int stars = 0;
    // Looks at each star's own switch, not at its parents. Grades count from 0, so the lowest
    // shows one star and a grade of value 2 shows three.
    for (const auto& star : offer->m_stars) stars += star->gameObject()->activeSelf() ? 1 : 0;
    EXPECT_EQ(stars, static_cast<int>(offer->m_tryWeaponData->grade) + 1);
    // Both taps fall into one frame, before the popup can react by hiding. The exact stack below
    // would show a second GameUI if both had started the game.
    offer->m_nothanksBtn->Click();
    offer->m_nothanksBtn->Click();
    Frames(40);
    EXPECT_EQ(M::MUIManager::PopupCount(), 0);
    EXPECT_EQ(UIManager::instance()->StackClassNames(), (std::vector<std::string>{"MainUI", "GameUI"}));

    // With the starting pistol these complete the set, so no weapon is left to offer.
    for (const char* id : {"R1", "R2", "S1"}) ASSERT_TRUE(UserControl::AddWeapon(id));
    UIManager::instance()->GoToMainUI();
    Frames(2);
    // Calls the stack directly, as the popup closes itself and no pointer to it is needed.
    UIManager::instance()->ShowUI(UITYPE::WeaponTryUI, UIManager::Current::Hide);
    Frames(40);
    EXPECT_EQ(M::MUIManager::PopupCount(), 0) << "nothing to offer: the popup closed itself";
    EXPECT_EQ(UIManager::instance()->StackClassNames(), (std::vector<std::string>{"MainUI", "GameUI"}));
    EXPECT_EQ(Quarr::Manager::GameManager::instance()->Status(), Quarr::Manager::GameStatus::PLAYING);
}

} // namespace
