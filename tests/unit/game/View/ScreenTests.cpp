// The level-loop screens: their shipped templates, what a broken template does, the HUD's texts,
// integrity bar and reload rule, the zoom bar, the main screen's texts, and the result popup's pay.
#include "LevelScreenFixture.h"

#include "game/Control/ModelControl.h"
#include "game/Control/UserControl.h"
#include "game/Manager/UIManager.h"
#include "game/Manager/AdsManager.h"
#include "game/View/GameResultUI.h"
#include "game/View/GameRetryUI.h"
#include "game/View/GameUI.h"
#include "game/View/HPBar.h"
#include "game/View/MainUI.h"
#include "game/View/PauseUI.h"
#include "game/View/ScreenTools.h"
#include "game/View/WeaponTryUI.h"
#include "game/View/ZoomUI.h"
#include "rt/core/GameObject.h"
#include "rt/core/Log.h"
#include "rt/core/RectTransform.h"
#include "rt/core/Template.h"
#include "rt/ui/Button.h"
#include "rt/ui/CanvasWalk.h"
#include "rt/ui/Graphic.h"
#include "rt/ui/Image.h"
#include "rt/ui/Text.h"

#include <filesystem>
#include <functional>

namespace {

using namespace Quarr::View;
using testing_game::CreateScreen;
using UITYPE = Quarr::Manager::UIManager::UITYPE;
using Quarr::Control::UserControl;
using LevelScreenTest = testing_game::LevelScreenTest;

// A screen's class name and the call that creates it. Wrapping the call lets one table hold
// screens of different classes and delays their creation until a test is running with its
// resources in place.
struct ScreenCase {
    const char* name;
    std::function<M::MUIItem*()> instantiate;
};

const ScreenCase kScreens[] = {
    {"MainUI", [] { return CreateScreen<MainUI>(UITYPE::MainUI); }},
    {"GameUI", [] { return CreateScreen<GameUI>(UITYPE::GameUI); }},
    {"ZoomUI", [] { return CreateScreen<ZoomUI>(UITYPE::ZoomUI); }},
    {"GameResultUI", [] { return CreateScreen<GameResultUI>(UITYPE::GameResultUI); }},
    {"GameRetryUI", [] { return CreateScreen<GameRetryUI>(UITYPE::GameRetryUI); }},
    {"WeaponTryUI", [] { return CreateScreen<WeaponTryUI>(UITYPE::WeaponTryUI); }},
};

TEST_F(LevelScreenTest, EveryShippedScreenTemplateSetsWhatItsClassNeeds) {
    for (const ScreenCase& c : kScreens) {
        // The capture starts before the screen is created, so that errors and warnings logged
        // during loading are counted. Each screen gets a fresh one.
        rt::LogCapture log;
        M::MUIItem* item = c.instantiate();
        ASSERT_TRUE(item) << c.name << ": " << (log.Entries().empty() ? "" : log.Entries().back().text);
        EXPECT_EQ(item->ClassName(), c.name);
        EXPECT_TRUE(item->IsRegistered()) << c.name;
        EXPECT_EQ(log.Count(rt::LogLevel::Error), 0) << c.name;
        EXPECT_EQ(log.Count(rt::LogLevel::Warning), 0) << c.name;
    }
}

// One way to spoil a template and the error expected from it. `field` is a piece of the message,
// which may be a field, an indexed element such as m_stars[1], or a longer run of the text.
struct BrokenCase {
    const char* screen;
    std::function<void(nlohmann::json&)> breakIt; // empty: the template is missing
    const char* field;                            // named in the error
    std::function<M::MUIItem*()> instantiate;
};

// Relies on the screen's own component being the first one on the template's root; a component
// placed before it would make the cases edit the wrong fields.
nlohmann::json& Fields(nlohmann::json& t) { return t["components"][0]["fields"]; }

TEST_F(LevelScreenTest, AScreenWhoseTemplateIsMissingOrLacksAReferenceIsNotShownAndOneErrorNamesBoth) {
    const BrokenCase cases[] = {
        {"GameRetryUI", [](nlohmann::json& t) { Fields(t).erase("m_retryAmmo"); }, "m_retryAmmo", [] { return CreateScreen<GameRetryUI>(UITYPE::GameRetryUI); }},
        {"GameResultUI", [](nlohmann::json& t) { Fields(t)["m_x5Sprite"] = nullptr; }, "m_x5Sprite", [] { return CreateScreen<GameResultUI>(UITYPE::GameResultUI); }},
        {"WeaponTryUI", [](nlohmann::json& t) { Fields(t)["m_stars"] = nlohmann::json::array(); }, "m_stars", [] { return CreateScreen<WeaponTryUI>(UITYPE::WeaponTryUI); }},
        {"WeaponTryUI", [](nlohmann::json& t) { Fields(t)["m_stars"][1] = nullptr; }, "m_stars[1]", [] { return CreateScreen<WeaponTryUI>(UITYPE::WeaponTryUI); }},
        {"GameUI",
         [](nlohmann::json& t) {
             // The bar is a child object with its own component, so it is found by name. Its
             // missing reference must still be reported by its path from the screen, through
             // m_hpBar.
             for (auto& child : t["children"]) {
                 if (child["name"] == "HPBar") child["components"][0]["fields"]["m_endFill"].erase("fillAfter");
             }
         },
         "m_hpBar.m_endFill.fillAfter", [] { return CreateScreen<GameUI>(UITYPE::GameUI); }},
        {"MainUI", [](nlohmann::json& t) { Fields(t).erase("m_tapToStart"); }, "m_tapToStart", [] { return CreateScreen<MainUI>(UITYPE::MainUI); }},
        // Every unset field is named in the one error; the HUD's own come before its bar's.
        {"GameRetryUI",
         [](nlohmann::json& t) {
             // The expected text runs from "does not set" to the closing semicolon, so it fixes
             // the complete list and its order: two fields removed, exactly two named.
             Fields(t).erase("m_level");
             Fields(t).erase("m_retryAmmo");
         },
         "does not set GameRetryUI.m_level, GameRetryUI.m_retryAmmo;", [] { return CreateScreen<GameRetryUI>(UITYPE::GameRetryUI); }},
        {"GameUI",
         [](nlohmann::json& t) {
             Fields(t).erase("m_bulletCount");
             for (auto& child : t["children"]) {
                 if (child["name"] == "HPBar") child["components"][0]["fields"].erase("m_icon");
             }
         },
         "does not set GameUI.m_bulletCount, GameUI.m_hpBar.m_icon;", [] { return CreateScreen<GameUI>(UITYPE::GameUI); }},
        {"MainUI", nullptr, "Prefabs/UI/MainUI", [] { return CreateScreen<MainUI>(UITYPE::MainUI); }},
        {"ZoomUI", nullptr, "Prefabs/UI/ZoomUI", [] { return CreateScreen<ZoomUI>(UITYPE::ZoomUI); }},
    };
    for (const BrokenCase& c : cases) {
        const std::string file = std::string(c.screen) + ".json";
        // An empty function converts to false, which selects the cases where the file itself is
        // removed.
        if (c.breakIt) {
            nlohmann::json t = ShippedTemplate(c.screen);
            c.breakIt(t);
            WriteResource("Prefabs/UI/" + file, t.dump());
        } else {
            std::filesystem::remove(m_root / "assets/Resources/Prefabs/UI" / file);
        }
        // Without this, a template loaded by an earlier case could be served again and the damage
        // would go unnoticed.
        ForgetResources();
        rt::LogCapture log;
        EXPECT_EQ(c.instantiate(), nullptr) << c.field;
        // Stops the test unless there is exactly one error, which also means the log has a last
        // entry for the message two lines below. With a total of one, the two counts that follow
        // can only match the same error, so it names both the template and the field.
        ASSERT_EQ(log.Count(rt::LogLevel::Error), 1) << c.field;
        EXPECT_EQ(log.Count(rt::LogLevel::Error, std::string("Prefabs/UI/") + c.screen), 1) << c.field;
        EXPECT_EQ(log.Count(rt::LogLevel::Error, c.field), 1) << log.Entries().back().text;
        // A refused screen must leave nothing registered behind, neither as a popup nor as a
        // container.
        EXPECT_EQ(M::MUIManager::PopupCount(), 0) << c.field;
        EXPECT_EQ(M::MUIManager::UIContainerCount(), 0) << c.field;
        // Put the shipped template back for the next case.
        WriteResource("Prefabs/UI/" + file, ShippedTemplate(c.screen).dump());
        ForgetResources();
    }
}

// A screen whose template broke after start-up (the store's, opened from the main screen) opens
// nothing, tells the player why, and leaves the main screen as it was, its buttons working.
TEST_F(LevelScreenTest, AScreenThatCannotOpenAfterStartUpTellsThePlayerAndLeavesTheScreenBelow) {
    UseGame();
    Quarr::Manager::UIManager* stack = Quarr::Manager::UIManager::instance();
    ASSERT_TRUE(stack->ShowUI(UITYPE::MainUI, Quarr::Manager::UIManager::Current::Hide));
    Seconds(0.5f);
    // The file goes only once the main screen is up, and UnloadAll then drops any copy already
    // loaded, so opening the store has to go to the missing file.
    std::filesystem::remove(m_root / "assets/Resources/Prefabs/UI/StoreUI.json");
    rt::Resources::UnloadAll();
    rt::LogCapture log;
    EXPECT_EQ(stack->ShowUI(UITYPE::StoreUI, Quarr::Manager::UIManager::Current::Hide), nullptr);
    Seconds(0.5f);
    EXPECT_EQ(log.Count(rt::LogLevel::Error, "Prefabs/UI/StoreUI"), 1);
    // The alert is looked up as MUIManager's current popup, while the main screen must still be at
    // the top of UIManager's stack: telling the player does not replace the screen below.
    M::MUIItem* told = M::MUIManager::currentPopup();
    ASSERT_TRUE(told) << "the player is told the store cannot open";
    EXPECT_EQ(told->ClassName(), "MAlert");
    ASSERT_TRUE(stack->Top());
    EXPECT_EQ(stack->Top()->ClassName(), "MainUI");
    EXPECT_TRUE(stack->Top()->gameObject()->activeInHierarchy()) << "the main screen stays shown";
}

// Levels are counted from 0 inside the game and from 1 on screen, so index 11 reads "LEVEL 12".
TEST_F(LevelScreenTest, HudTexts) {
    EXPECT_EQ(ScreenTools::LevelText(0), "LEVEL 1");
    EXPECT_EQ(ScreenTools::LevelText(11), "LEVEL 12");
    EXPECT_EQ(GameUI::AmmoText(7, 21), "7/21");
    EXPECT_EQ(GameUI::AmmoText(0, 0), "0/0");
}

TEST_F(LevelScreenTest, TheIntegrityBarMovesItsFrontAtOnceItsTrailTenFramesLaterAndTheEndSegmentOnlyBelowTheThreshold) {
    struct Case {
        float integrity;
        float front, endFront; // right after the change; the trailing fills end at the same values
    };
    // The end segment shows the smaller of the amount and 0.15: 40 gives 0.4 on the main bar and a
    // full 0.15 at the end, while 12 gives 0.12 on both. An integrity of -3 is held at 0.
    const Case cases[] = {{100.0f, 1.0f, 0.15f}, {40.0f, 0.4f, 0.15f}, {12.0f, 0.12f, 0.12f}, {-3.0f, 0.0f, 0.0f}};
    GameUI* hud = CreateScreen<GameUI>(UITYPE::GameUI);
    ASSERT_TRUE(hud);
    HPBar* bar = hud->m_hpBar.Get();
    ASSERT_TRUE(bar);
    for (const Case& c : cases) {
        // Refills the bar for each case; otherwise the trail would start from the previous case's
        // value and not from 1.
        bar->Init(1.0f);
        EXPECT_FLOAT_EQ(bar->m_defaultFill.fill->fillAmount(), 1.0f);
        EXPECT_FLOAT_EQ(bar->m_endFill.fill->fillAmount(), 0.15f);
        EXPECT_FLOAT_EQ(bar->m_endFill.fillAfter->fillAmount(), 0.15f);

        bar->SetFill(GameUI::BarAmount(c.integrity));
        EXPECT_FLOAT_EQ(bar->m_defaultFill.fill->fillAmount(), c.front) << c.integrity;
        EXPECT_FLOAT_EQ(bar->m_endFill.fill->fillAmount(), c.endFront) << c.integrity;
        // One frame short of the delay, the main trail must still be where Init put it.
        Frames(HPBar::TrailDelayFrames - 1);
        EXPECT_FLOAT_EQ(bar->m_defaultFill.fillAfter->fillAmount(), 1.0f) << c.integrity << ": the trail waits ten frames";
        Frames(2);
        // At full integrity the front stays at 1, so the trail has nothing to follow.
        if (c.front < 1.0f) {
            EXPECT_LT(bar->m_defaultFill.fillAfter->fillAmount(), 1.0f) << c.integrity << ": then it follows";
        }
        // By now 9 + 2 + 31 = 42 frames have passed since SetFill, by which time both trails must
        // have arrived and the icon's shake must be over. A longer trail or shake needs more
        // frames here.
        Frames(31);
        EXPECT_FLOAT_EQ(bar->m_defaultFill.fillAfter->fillAmount(), c.front) << c.integrity;
        EXPECT_FLOAT_EQ(bar->m_endFill.fillAfter->fillAmount(), c.endFront) << c.integrity;
        EXPECT_EQ(bar->m_icon->gameObject()->transform()->localScale(), glm::vec3(1.0f)) << "the shake has ended at scale 1";
    }
}

TEST_F(LevelScreenTest, TheZoomBarIsThatShareOfTheReferenceHeight) {
    ZoomUI* zoom = CreateScreen<ZoomUI>(UITYPE::ZoomUI);
    ASSERT_TRUE(zoom);
    // The height is the value times 1280 and is not rounded, while the text is rounded to whole
    // percent: 0.125 gives 160 units and "13 %", and 0.004 gives 5.12 units although it reads "0
    // %".
    const struct {
        float value;
        const char* text;
        float height;
    } cases[] = {{0.5f, "50 %", 640.0f}, {0.004f, "0 %", 5.12f}, {1.0f, "100 %", 1280.0f}, {0.125f, "13 %", 160.0f}};
    for (const auto& c : cases) {
        zoom->SetPercent(c.value);
        EXPECT_EQ(zoom->m_percent->text(), c.text);
        EXPECT_FLOAT_EQ(zoom->m_rect->sizeDelta().y, c.height);
        // A width delta of 0 leaves the bar's width to its anchors; SetPercent may change only the
        // height.
        EXPECT_FLOAT_EQ(zoom->m_rect->sizeDelta().x, 0.0f);
    }
}

TEST_F(LevelScreenTest, TheMainScreenShowsTheNextLevelOrAllClearAndOffersModelSelectOnlyWhenAllAreCleared) {
    UseGame();
    MainUI* main = CreateScreen<MainUI>(UITYPE::MainUI);
    ASSERT_TRUE(main);
    // The stored level is the index of the next one to play. Indexes 0 to 2 show as LEVEL 1 to
    // LEVEL 3, and 3 is past the last level of the game set up here, which turns the text to "ALL
    // CLEAR" and brings up the model button.
    const struct {
        int level;
        const char* text;
        bool modelSelect;
    } cases[] = {{0, "LEVEL 1", false}, {2, "LEVEL 3", false}, {3, "ALL CLEAR", true}};
    for (const auto& c : cases) {
        ASSERT_TRUE(UserControl::SetLevel(c.level));
        // The same screen is reused, so Init must also hide or show the button again and not rely
        // on the template's state.
        main->Init();
        EXPECT_EQ(main->m_level->text(), c.text);
        EXPECT_EQ(main->m_modelSelect->gameObject()->activeSelf(), c.modelSelect) << c.level;
        EXPECT_EQ(main->m_coin->text(), "0");
    }
    ASSERT_TRUE(UserControl::SetCoin(250));
    // A changed balance has to reach the text through Refresh alone, without another Init.
    main->Refresh();
    EXPECT_EQ(main->m_coin->text(), "250");
}

TEST_F(LevelScreenTest, TheRewardMultiplierFollowsTheDraw) {
    const struct {
        // The cases sit on both sides of each boundary, and the upper bounds are inclusive. Of the
        // 1000 draws from 0 to 999, 701 give x2, 250 give x3, 40 give x5 and 9 give x10.
        int r, multiple;
    } cases[] = {{0, 2}, {700, 2}, {701, 3}, {950, 3}, {951, 5}, {990, 5}, {991, 10}, {999, 10}};
    for (const auto& c : cases) EXPECT_EQ(GameResultUI::RewardMultiple(c.r), c.multiple) << c.r;
}

TEST_F(LevelScreenTest, TheResultsCoinsCountUpFastThenSettleOnTheSumAndStayThere) {
    constexpr double end = GameResultUI::CountUpSeconds;
    // Halfway through the time, 7/8 of the distance is covered, as with 1 - (1 - t)^3 at t = 0.5.
    // From 0 to 100 that is 87.5, shown as 87; from 100 to 300 it is 100 + 175 = 275. Times before
    // the start or after the end are held at the first and last value.
    const struct {
        int32_t from, to;
        double elapsed;
        int32_t shows;
    } cases[] = {{0, 100, 0.0, 0},         {0, 100, end / 2, 87},  {0, 100, end, 100},  {0, 100, end * 5, 100},
                 {100, 300, end / 2, 275}, {0, 0, end / 2, 0},     {0, 100, -1.0, 0},
                 {0, 2000000000, end / 2, 1750000000}}; // no 32-bit overflow on the way
    for (const auto& c : cases) {
        EXPECT_EQ(GameResultUI::CountedCoins(c.from, c.to, c.elapsed), c.shows) << c.from << " -> " << c.to << " at " << c.elapsed;
    }
}

TEST_F(LevelScreenTest, AReplayedLevelPaysFourTenthsOfItsRewardTruncated) {
    // The reduced pay drops its fraction: 33 gives 13.2 and pays 13, and a reward of 1 gives 0.4
    // and pays nothing. A level not cleared before pays in full.
    const struct {
        int reward;
        bool cleared;
        int pays;
    } cases[] = {{100, false, 100}, {25, true, 10}, {33, true, 13}, {1, true, 0}, {0, true, 0}, {1000, true, 400}};
    for (const auto& c : cases) EXPECT_EQ(GameResultUI::RewardCoin(c.reward, c.cleared), c.pays) << c.reward;
}

TEST_F(LevelScreenTest, TheMultiplierPictureAndTextFollowTheDraw) {
    UseGame();
    GameResultUI* result = CreateScreen<GameResultUI>(UITYPE::GameResultUI);
    ASSERT_TRUE(result);
    result->Init();
    const struct {
        int r;
        const char* text;
        // A pointer to member lets each row name the sprite field it expects. The comparison below
        // is then with the picture this very screen loaded, not with a file name.
        rt::AssetRef<rt::Texture> GameResultUI::*picture;
    } cases[] = {{700, "x2", &GameResultUI::m_x2Sprite}, {701, "x3", &GameResultUI::m_x3Sprite},
                 {951, "x5", &GameResultUI::m_x5Sprite}, {991, "x10", &GameResultUI::m_x10Sprite}};
    for (const auto& c : cases) {
        // 700 is the last draw that gives x2; the other three are the first draws of their
        // multipliers.
        result->SetReward(c.r);
        EXPECT_EQ(result->m_rewardCoin->text(), c.text);
        EXPECT_EQ(result->m_rewardBG->sprite(), (result->*c.picture).Get()) << c.text;
    }
}

} // namespace

namespace {

TEST_F(LevelScreenTest, ThroughTheScreenStackAHudWhoseBarLacksAReferenceIsRefusedWithOneErrorAndNothingHides) {
    UseGame();
    using Quarr::Manager::UIManager;
    // The main screen goes through UIManager here, so there is a stack whose state can be checked
    // after the refusal.
    M::MUIItem* main = UIManager::instance()->ShowUI(UIManager::UITYPE::MainUI, UIManager::Current::Hide);
    ASSERT_TRUE(main);
    Frames(2);
    nlohmann::json t = ShippedTemplate("GameUI");
    for (auto& child : t["children"]) {
        if (child["name"] == "HPBar") child["components"][0]["fields"].erase("m_icon");
    }
    WriteResource("Prefabs/UI/GameUI.json", t.dump());
    ForgetResources();
    rt::LogCapture log;
    // Current::Hide asks for the screen below to be hidden, which must not happen when the new one
    // cannot be created.
    EXPECT_EQ(UIManager::instance()->ShowUI(UIManager::UITYPE::GameUI, UIManager::Current::Hide), nullptr);
    // Gives a hide that was wrongly started time to show in the main screen's state before it is
    // checked.
    Frames(2);
    EXPECT_EQ(log.Count(rt::LogLevel::Error), 1);
    EXPECT_EQ(log.Count(rt::LogLevel::Error, "Prefabs/UI/GameUI"), 1);
    EXPECT_EQ(log.Count(rt::LogLevel::Error, "m_hpBar.m_icon"), 1);
    EXPECT_EQ(UIManager::instance()->StackClassNames(), std::vector<std::string>{"MainUI"});
    EXPECT_EQ(main->state(), M::MUIItem::STATE::SHOW) << "the main screen stays shown";
}

} // namespace

namespace {

// Which sort group draws `graphic`: its index in draw order, or -1.
int DrawGroupOf(const rt::ui::Graphic* graphic) {
    // Collected anew on each call, because popups open and close between calls. A higher index is
    // drawn later and so lies on top; -1 means the graphic is in no group and is not drawn, which
    // callers must rule out before comparing.
    const std::vector<rt::ui::detail::SortGroup> groups = rt::ui::detail::CollectSortGroups();
    for (size_t i = 0; i < groups.size(); ++i) {
        for (const rt::ui::detail::WalkEntry& entry : groups[i].entries) {
            if (entry.graphic == graphic) return static_cast<int>(i);
        }
    }
    return -1;
}

TEST_F(LevelScreenTest, EveryPopupOfTheLevelDrawsOverTheRigsAimDotAndFireHint) {
    UseGame();
    // The shipped rig, with the arms' animator it names.
    const std::filesystem::path shipped = std::filesystem::path(WRECKONING_ASSET_DIR) / "Resources";
    for (const char* folder : {"Prefabs/Player", "Animators"}) {
        // Prefabs/Player is a nested path, so its directories are made before the copy.
        std::filesystem::create_directories(m_root / "assets/Resources" / folder);
        std::filesystem::copy(shipped / folder, m_root / "assets/Resources" / folder, std::filesystem::copy_options::recursive);
    }
    auto rigTemplate = rt::Resources::Load<rt::Prefab>("Prefabs/Player/Player");
    ASSERT_TRUE(rigTemplate);
    rt::GameObject* rig = rt::Instantiate(*rigTemplate);
    Frames(1);
    // The firing mark is shown only during a hold: all of the HUD is shown here.
    std::vector<rt::ui::Graphic*> hud;
    // The flag includes inactive graphics. They are then switched on, since a graphic that is not
    // drawn would have no group to compare.
    rig->GetComponentsInChildren(hud, true);
    for (rt::ui::Graphic* graphic : hud) graphic->gameObject()->SetActive(true);
    // Fixes the number of graphics on the rig, so one added to or lost from it stops the test here
    // until the count and its description are brought up to date.
    ASSERT_EQ(hud.size(), 6u) << "the aim dot and the firing mark, each with its halo, the fire hint and its label";

    const ScreenCase popups[] = {
        {"GameResultUI", [] { return CreateScreen<GameResultUI>(UITYPE::GameResultUI); }},
        {"GameRetryUI", [] { return CreateScreen<GameRetryUI>(UITYPE::GameRetryUI); }},
        {"WeaponTryUI", [] { return CreateScreen<WeaponTryUI>(UITYPE::WeaponTryUI); }},
        {"PauseUI", [] { return CreateScreen<PauseUI>(UITYPE::PauseUI); }},
    };
    for (const ScreenCase& c : popups) {
        M::MUIItem* popup = c.instantiate();
        ASSERT_TRUE(popup) << c.name;
        Frames(1);
        std::vector<rt::ui::Graphic*> own;
        popup->gameObject()->GetComponentsInChildren(own);
        ASSERT_FALSE(own.empty()) << c.name;
        // The popup's place in the draw order is taken from the first graphic found in it.
        const int popupGroup = DrawGroupOf(own.front());
        ASSERT_GE(popupGroup, 0) << c.name << " is drawn";
        for (const rt::ui::Graphic* graphic : hud) {
            const int hudGroup = DrawGroupOf(graphic);
            ASSERT_GE(hudGroup, 0) << graphic->gameObject()->name() << " is drawn";
            // The comparison is strict: sharing a group with the popup is a failure too, as the
            // popup must come in a later one.
            EXPECT_LT(hudGroup, popupGroup) << c.name << " must cover " << graphic->gameObject()->name();
        }
        // Each popup is closed and given a few frames to go before the next is created, so that
        // each is compared with the rig on its own.
        popup->Close();
        Frames(5);
    }
}

} // namespace
