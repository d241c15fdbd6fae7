// The screens between levels over their shipped templates: the store (tile order, prices, buying,
// unlocking, selecting, equipping, the preview), model select (unlocking and the selection marker),
// options (switches, vibration sample, throttling, the store page) and pause (the game's time).
#include "LevelScreenFixture.h"

#include "game/Control/KeyBundle.h"
#include "game/Control/StashHelperControl.h"
#include "game/Control/UserControl.h"
#include "game/Manager/UIManager.h"
#include "game/Manager/AdsManager.h"
#include "game/View/LoadingUI.h"
#include "game/View/ModelSelectUI.h"
#include "game/View/ModelSelectUIItem.h"
#include "game/View/OptionUI.h"
#include "game/View/PauseUI.h"
#include "game/View/StoreUI.h"
#include "game/View/StoreUIWeaponItem.h"
#include "game/View/StoreWeaponCamera.h"
#include "kits/ads/Ads.h"
#include "kits/ads/LocalAdProvider.h"
#include "rt/audio/Audio.h"
#include "rt/core/GameObject.h"
#include "rt/core/Layers.h"
#include "rt/core/Time.h"
#include "rt/core/Transform.h"
#include "rt/device/Browser.h"
#include "rt/device/Vibration.h"
#include "rt/render/Camera.h"
#include "rt/render/Light.h"
#include "rt/ui/Button.h"
#include "rt/render/Image.h"
#include "rt/ui/Image.h"
#include "rt/ui/Text.h"

#include <functional>

namespace {

using namespace Quarr::View;
using testing_game::CreateScreen;
using UITYPE = Quarr::Manager::UIManager::UITYPE;
using Quarr::Control::UserControl;
using testing_game::ModelRow;
using testing_game::WeaponRow;

// Drives the between-level screens by hand: a test fills the database, creates one screen outside
// the screen stack, lets it start over a frame or more, then clicks its real buttons and reads
// labels, active objects and the player's record. The store tests share one path: UseStoreContent,
// OpenStore, Tile to find a weapon by id, Click to tap it. The content has to be in place before a
// screen is created, because the tiles are built from it. Resources, advertisements, vibration
// count and time scale are process-wide state, so SetUp and TearDown put them back to known values
// between tests.
class BetweenScreenTest : public testing_game::LevelScreenTest {
protected:
    // The base SetUp runs first because it prepares the resource tree under m_root that these
    // folders are copied into. The three folders are added here because the base copies just the
    // UI templates and their settings.
    void SetUp() override {
        LevelScreenTest::SetUp();
        const std::filesystem::path shipped = std::filesystem::path(WRECKONING_ASSET_DIR) / "Resources";
        for (const char* folder : {"Animators", "RenderTextures", "Sounds"}) {
            std::filesystem::copy(shipped / folder, m_root / "assets/Resources" / folder,
                                  std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        }
        // The model's "Model" child is what the store's preview shows.
        WriteResource("Prefabs/Test/Gun.json", R"({"name": "TestGun", "components": [{"type": "Quarr.Model.Gun", "fields": {"fireDuration": 0.35}}],
            "children": [{"name": "Model", "children": [{"name": "Body", "transform": {"position": [0, 0, 0.5], "scale": [0.1, 0.2, 1.0]},
              "components": [{"type": "rt.MeshFilter", "fields": {"primitive": "cube"}}, {"type": "rt.MeshRenderer"}]}]}]})");
        // Comes after the copying and writing above, so that nothing cached before them hides the
        // new files from the first load.
        ForgetResources();
        kits::ads::Ads::Install(nullptr);
        // Scripted mode lets a test decide with ScriptOutcomes how the next video ends, so no real
        // advertisement and no waiting is involved.
        kits::ads::Ads::Local()->SetScripted(true);
        // The count is global. The switch test expects exactly 0 and then 1, which vibrations left
        // from an earlier test would spoil.
        rt::Vibration::ResetForTests();
    }
    void TearDown() override {
        // The pause popup sets the scale to 0. A test that stops while it is open would otherwise
        // leave the next test with frozen game time.
        rt::Time::SetTimeScale(1.0f);
        LevelScreenTest::TearDown();
    }
    // The store's weapons: the starting one and four for sale, two of them at the same price.
    void UseStoreContent() {
        // V1 costs 0 but ends in true, which makes it a video weapon rather than a free one.
        // Together with the free Pistol it also gives a second pair of equal prices for the order
        // test. Changing a price or moving a row changes the order that test expects, and the 100
        // and 200 are matched to its coin counts by the price test.
        UseDatabase({{"Shed", "M1", "Prefabs/Test/Model"}},
                    {{"Pistol", "GUN0001", "Prefabs/Test/Gun", "C", 0},
                     {"Cheap", "W100", "Prefabs/Test/Gun", "C", 100},
                     {"Dear", "W200", "Prefabs/Test/Gun", "R", 200},
                     {"TwinA", "A300", "Prefabs/Test/Gun", "R", 300},
                     {"TwinB", "B300", "Prefabs/Test/Gun", "S", 300},
                     {"Video", "V1", "Prefabs/Test/Gun", "S", 0, 21, 7, true}});
        CacheTables();
        LoadUser();
    }
    // Uses EXPECT and a null check instead of ASSERT, because ASSERT returns without a value and
    // so cannot stand in a function that returns a pointer. The two frames after Init let the
    // screen and its tiles start before a test clicks them.
    StoreUI* OpenStore() {
        StoreUI* store = CreateScreen<StoreUI>(UITYPE::StoreUI);
        EXPECT_TRUE(store);
        if (store) store->Init();
        Frames(2);
        return store;
    }
    // Looks a tile up by weapon id, so that tests do not depend on the display order. Empty
    // references are skipped, and the result is null when no tile carries the id.
    static StoreUIWeaponItem* Tile(StoreUI* store, const std::string& id) {
        for (const auto& ref : store->Tiles()) {
            if (StoreUIWeaponItem* t = ref.Get(); t && t->WeaponData()->id == id) return t;
        }
        return nullptr;
    }
    // Asks for activity in the whole hierarchy, so an object under a hidden parent counts as
    // hidden. A missing object counts as hidden too: a false result alone does not prove that the
    // object exists.
    static bool Shown(const rt::Ref<rt::GameObject>& go) { return go && go->activeInHierarchy(); }
    static bool Shown(rt::Component* c) { return c && c->gameObject()->activeInHierarchy(); }
    // Clicks a button as a pointer would and runs the frame it happened in.
    void Click(rt::ui::Button* button) {
        // A failed ASSERT here leaves just this helper; the calling test runs on with the button
        // not clicked.
        ASSERT_TRUE(button);
        button->Click();
        Frames(1);
    }
};

TEST_F(BetweenScreenTest, EveryShippedTemplateSetsWhatItsClassNeeds) {
    UseGame();
    // Holds functions rather than finished screens, so that each screen is created inside the
    // loop, under its own log capture. The loading screen has its own creator and takes no UITYPE.
    const std::pair<const char*, std::function<M::MUIItem*()>> screens[] = {
        {"StoreUI", [] { return CreateScreen<StoreUI>(UITYPE::StoreUI); }},         {"ModelSelectUI", [] { return CreateScreen<ModelSelectUI>(UITYPE::ModelSelectUI); }},
        {"OptionUI", [] { return CreateScreen<OptionUI>(UITYPE::OptionUI); }},       {"PauseUI", [] { return CreateScreen<PauseUI>(UITYPE::PauseUI); }},
        {"LoadingUI", [] { return Quarr::Manager::UIManager::CreateLoadingUI(); }},
    };
    for (const auto& [name, instantiate] : screens) {
        // The capture has to exist before the screen is created: a template's faults are logged
        // while it loads, and the last entry explains a null result. The error count is read again
        // after Init and one frame, which catches faults that show up when the components start.
        rt::LogCapture log;
        M::MUIItem* item = instantiate();
        ASSERT_TRUE(item) << name << ": " << (log.Entries().empty() ? "" : log.Entries().back().text);
        EXPECT_EQ(item->ClassName(), name);
        EXPECT_EQ(log.Count(rt::LogLevel::Error), 0) << name;
        item->Init();
        Frames(1);
        EXPECT_EQ(log.Count(rt::LogLevel::Error), 0) << name;
        item->Close();
        // Half a second at 60 frames per second, for the closing to run out before the next screen
        // is created.
        Frames(30);
    }
}

// Traced through the content: dearest first gives A300, B300, W200, W100, GUN0001, V1, where equal
// prices keep their table order. Reversing the whole list puts the cheapest first and also flips
// the pairs, so V1 comes before GUN0001 and B300 before A300. A direct cheapest-first stable sort
// would leave both pairs the other way round.
TEST_F(BetweenScreenTest, TilesRunFromTheCheapestAndEqualPricesInTheReverseOfTheTable) {
    UseStoreContent();
    StoreUI* store = OpenStore();
    std::vector<std::string> ids;
    for (const auto& t : store->Tiles()) ids.push_back(t->WeaponData()->id);
    // Stable dearest-first (A300 before B300), then reversed.
    EXPECT_EQ(ids, (std::vector<std::string>{"V1", "GUN0001", "W100", "W200", "B300", "A300"}));
    EXPECT_TRUE(store->SelectID().empty());
    EXPECT_FALSE(Shown(store->m_selectInfoGO));
    // The fixture's weapons have no icon files: the tiles show no picture (not a white box).
    EXPECT_EQ(store->Tiles()[0]->m_icon->sprite(), nullptr);
    EXPECT_EQ(store->Tiles()[0]->m_icon->color().a, 0.0f);
}

TEST_F(BetweenScreenTest, PricesShowBesideACoinInTheirTwoColoursAndBuyingTakesTheCoinsOnlyWithTheWeapon) {
    UseStoreContent();
    // 150 lies between the two prices: it covers the 100 of W100 but not the 200 of W200, so both
    // colours appear at once, and 50 remain after the purchase.
    ASSERT_TRUE(UserControl::SetCoin(150));
    StoreUI* store = OpenStore();
    StoreUIWeaponItem* cheap = Tile(store, "W100");
    StoreUIWeaponItem* dear = Tile(store, "W200");
    ASSERT_TRUE(cheap && dear);
    // The number beside the template's coin icon, in the template's two price colours.
    EXPECT_EQ(cheap->m_price->text(), "100");
    EXPECT_EQ(cheap->m_price->color(), cheap->m_affordableColor);
    EXPECT_EQ(dear->m_price->text(), "200");
    EXPECT_EQ(dear->m_price->color(), dear->m_tooDearColor);
    // Guards the two colour checks above: if the template gave both states one colour, they would
    // pass without telling the states apart.
    EXPECT_NE(cheap->m_affordableColor, cheap->m_tooDearColor);
    const rt::Transform* coin = cheap->m_price->transform()->Find("Coin");
    ASSERT_TRUE(coin) << "the price's coin icon";
    EXPECT_TRUE(coin->gameObject()->activeInHierarchy());
    EXPECT_TRUE(Shown(cheap->m_blindGO));

    // Taken just before the click, so the difference counts this purchase's commits alone. Two
    // commits would leave a moment in which the coins are gone and the weapon is not yet stored.
    const size_t writes = Quarr::Control::StashHelperControl::WriteCount();
    Click(cheap->m_clickBtn.Get());
    EXPECT_EQ(UserControl::MyData().coin, 50);
    EXPECT_TRUE(UserControl::ConfirmWeapon("W100"));
    EXPECT_EQ(Quarr::Control::StashHelperControl::WriteCount(), writes + 1) << "the coins and the weapon in one commit";
    EXPECT_FALSE(UserControl::ConfirmEquip("W100")) << "buying does not equip";
    EXPECT_TRUE(store->SelectID().empty()) << "buying does not select";
    // The same click has to refresh what is on screen: the cover and the price leave the bought
    // tile, the coin label drops to 50, and the other tile stays in its too-dear colour.
    EXPECT_FALSE(Shown(cheap->m_blindGO));
    EXPECT_FALSE(Shown(cheap->m_price.Get()));
    EXPECT_EQ(dear->m_price->color(), dear->m_tooDearColor);
    EXPECT_EQ(store->m_coin->text(), "50");

    Click(dear->m_clickBtn.Get()); // 50 coins do not cover 200
    EXPECT_EQ(UserControl::MyData().coin, 50);
    EXPECT_FALSE(UserControl::ConfirmWeapon("W200"));
}

TEST_F(BetweenScreenTest, OnlyAFullyWatchedVideoUnlocksAVideoWeapon) {
    UseStoreContent();
    StoreUI* store = OpenStore();
    StoreUIWeaponItem* video = Tile(store, "V1");
    ASSERT_TRUE(video);
    EXPECT_TRUE(Shown(video->m_adsGO));
    EXPECT_FALSE(Shown(video->m_price.Get()));
    // Both ways of not finishing a video must leave the weapon locked and the tile usable, since
    // the same tile is tapped again in the next round and once more after the loop.
    for (const auto outcome : {kits::ads::ScriptedOutcome::Closed, kits::ads::ScriptedOutcome::Unavailable}) {
        kits::ads::Ads::Local()->ScriptOutcomes(outcome, 1);
        Click(video->m_clickBtn.Get());
        // The video's answer need not arrive in the frame of the click, so the result is read a
        // little later.
        Frames(2);
        EXPECT_FALSE(UserControl::ConfirmWeapon("V1"));
        EXPECT_TRUE(Shown(video->m_blindGO));
    }
    kits::ads::Ads::Local()->ScriptOutcomes(kits::ads::ScriptedOutcome::Watched, 1);
    Click(video->m_clickBtn.Get());
    Frames(2);
    EXPECT_TRUE(UserControl::ConfirmWeapon("V1"));
    EXPECT_FALSE(Shown(video->m_blindGO));
    EXPECT_FALSE(Shown(video->m_adsGO));
    // The new player starts with 0 coins, and a video unlock neither takes nor pays any.
    EXPECT_EQ(UserControl::MyData().coin, 0);
}

TEST_F(BetweenScreenTest, SelectingShowsTheDetailsOnceAndEquippingMovesTheMarkerAndHidesTheButton) {
    UseStoreContent();
    // Owning W100 beforehand makes the tap on its tile a selection; on a locked tile the same tap
    // would try to buy.
    ASSERT_TRUE(UserControl::AddWeapon("W100"));
    StoreUI* store = OpenStore();
    StoreUIWeaponItem* pistol = Tile(store, "GUN0001");
    StoreUIWeaponItem* cheap = Tile(store, "W100");
    EXPECT_TRUE(Shown(pistol->m_equipGO));
    EXPECT_FALSE(Shown(cheap->m_equipGO));

    const size_t before = rt::Audio::PlayedCount();
    Click(cheap->m_clickBtn.Get());
    EXPECT_EQ(rt::Audio::PlayedCount(), before + 1) << "the button sound";
    EXPECT_EQ(store->SelectID(), "W100");
    EXPECT_TRUE(Shown(store->m_selectInfoGO));
    EXPECT_EQ(store->m_weaponName->text(), "Cheap") << "the database's name, not the template's";
    // 0.35 is the fireDuration of the gun prefab written in SetUp. The 7 and 21 below are the
    // fixture's defaults, as the row of W100 names no ammunition.
    EXPECT_EQ(store->m_fireInterval->text(), "0.35");
    EXPECT_EQ(store->m_ammo->text(), "7");
    EXPECT_EQ(store->m_totalAmmo->text(), "21");
    EXPECT_TRUE(Shown(store->m_equipBtn.Get()));
    Click(cheap->m_clickBtn.Get());
    EXPECT_EQ(rt::Audio::PlayedCount(), before + 1) << "tapping the selected weapon again plays nothing";

    // The preview: the weapon's model on the preview layer, framed by a texture camera.
    StoreWeaponCamera* preview = store->Preview();
    ASSERT_TRUE(preview);
    ASSERT_TRUE(preview->camera());
    EXPECT_TRUE(preview->camera()->targetTexture());
    EXPECT_FLOAT_EQ(preview->camera()->orthographicSize(), 1.1f) << "the 1 m long body × 1.1";
    rt::GameObject* focus = preview->m_focusGO.Get();
    // Exactly one model hangs under the focus. The body two levels down must carry the preview
    // layer as well, so setting the layer on the model's root alone would not be enough.
    ASSERT_EQ(focus->transform()->childCount(), 1);
    EXPECT_EQ(focus->transform()->GetChild(0)->GetChild(0)->gameObject()->layer(), rt::Layers::NameToLayer("StoreUI"));
    // The body is a cube centred at z 0.5, so the focus moves by -0.5 to bring that centre to 0.
    // Its length of 1 along z is also where the size of 1.1 above comes from.
    EXPECT_NEAR(focus->transform()->localPosition().z, -0.5f, 1e-5f) << "the mesh centre at the pivot";

    // Equipping is a step of its own after selecting. The button goes because the selected weapon
    // is now the equipped one, and the marker has to leave the pistol in the same frame.
    Click(store->m_equipBtn.Get());
    EXPECT_TRUE(UserControl::ConfirmEquip("W100"));
    EXPECT_FALSE(Shown(store->m_equipBtn.Get()));
    EXPECT_TRUE(Shown(cheap->m_equipGO));
    EXPECT_FALSE(Shown(pistol->m_equipGO));
}

// The renderer draws with the scene's one light: the preview turns so that light falls on the side
// of the weapon its camera shows, over the viewer's shoulder, wherever the light comes from.
TEST_F(BetweenScreenTest, ThePreviewTurnsSoTheScenesLightFallsOnTheSideItShows) {
    UseStoreContent();
    rt::Light* light = rt::GameObject::Create("Sun")->AddComponent<rt::Light>();
    StoreUI* store = OpenStore();
    Click(Tile(store, "GUN0001")->m_clickBtn.Get());
    StoreWeaponCamera* preview = store->Preview();
    ASSERT_TRUE(preview && preview->camera());
    // The yaws spread over different quarters, so a preview with a fixed direction could match at
    // most some of them.
    for (const float lightYaw : {-30.0f, 0.0f, 90.0f, 170.0f}) {
        light->transform()->SetEulerAngles({50.0f, lightYaw, 0.0f});
        preview->SetCameraFocus(preview->m_focusGO.Get()); // as each selection does
        glm::vec3 view = preview->camera()->transform()->forward();
        glm::vec3 travel = light->direction();
        // Flattens both directions, so that just the headings are compared and the light's pitch
        // of 50 degrees does not count. At that pitch a horizontal part remains, so normalising
        // does not divide by zero.
        view.y = travel.y = 0.0f;
        const float facing = glm::dot(glm::normalize(view), glm::normalize(travel));
        // The dot product of two unit vectors is the cosine of the angle between them, so this
        // demands an angle of ShoulderAngle between view and light, to either side. An angle of 0
        // would mean light straight along the view.
        EXPECT_NEAR(facing, std::cos(glm::radians(StoreWeaponCamera::ShoulderAngle)), 1e-3f) << "light turned to " << lightYaw;
        // The side the camera sees faces the light.
        EXPECT_GT(glm::dot(-preview->camera()->transform()->forward(), -light->direction()), 0.3f) << "light turned to " << lightYaw;
    }
}

TEST_F(BetweenScreenTest, ClosingGivesTheTilesBackAndAnotherOpeningStartsWithoutSelection) {
    UseStoreContent();
    StoreUI* store = OpenStore();
    // Selects something first; otherwise the empty selection at the second opening would prove
    // nothing.
    Click(Tile(store, "GUN0001")->m_clickBtn.Get());
    EXPECT_FALSE(kits::ads::Ads::IsBannerShown());
    Quarr::Manager::UIManager::instance()->CloseUI(store, Quarr::Manager::UIManager::Below::Show); // no screen under it: nothing closes
    // The store is not on the stack, so the test itself makes the two calls that end it: Release,
    // then Close. The banner, hidden while the store is open, has to be back once the closing has
    // run.
    store->Release();
    store->Close();
    Frames(30);
    EXPECT_TRUE(kits::ads::Ads::IsBannerShown());
    StoreUI* again = OpenStore();
    EXPECT_TRUE(again->SelectID().empty());
    EXPECT_FALSE(Shown(again->m_selectInfoGO));
    // One tile for each of the six rows; tiles left over from the first opening would raise the
    // count.
    EXPECT_EQ(again->Tiles().size(), 6u);
}

TEST_F(BetweenScreenTest, ModelTilesOpenUpToTheSavedLevelAndTheMarkerFollowsWithinAFrame) {
    UseDatabase({{"A", "M1", "Prefabs/Test/Model"}, {"B", "M2", "Prefabs/Test/Model"}, {"C", "M3", "Prefabs/Test/Model"},
                 {"D", "M4", "Prefabs/Test/Model"}, {"E", "M5", "Prefabs/Test/Model"}, {"F", "M6", "Prefabs/Test/Model"}},
                {{"Pistol", "GUN0001", "Prefabs/Test/Gun"}});
    CacheTables();
    LoadUser();
    // Levels count from 0, so a saved level of 3 opens the four tiles 0 to 3: the three cleared
    // levels and the one to play next. Tiles 4 and 5 stay covered.
    ASSERT_TRUE(UserControl::SetLevel(3));
    ModelSelectUI* popup = CreateScreen<ModelSelectUI>(UITYPE::ModelSelectUI);
    ASSERT_TRUE(popup);
    popup->Init();
    Frames(2);
    ASSERT_EQ(popup->Tiles().size(), 6u);
    for (int i = 0; i < 6; ++i) {
        ModelSelectUIItem* tile = popup->Tiles()[static_cast<size_t>(i)].Get();
        EXPECT_EQ(tile->IsClear(), i <= 3) << i;
        EXPECT_EQ(Shown(tile->m_blind.Get()), i > 3) << i;
        EXPECT_EQ(Shown(tile->m_selectGO), i == 0) << "the first model is preselected; tile " << i;
    }
    Click(popup->Tiles()[4]->m_button.Get());
    EXPECT_EQ(popup->SelectIndex(), 0) << "a locked tile ignores the tap";
    // Longer than the ten frames of a tile's throttle, so the tap on tile 2 meets no wait left
    // from the tap before.
    Frames(11);
    Click(popup->Tiles()[2]->m_button.Get());
    EXPECT_EQ(popup->SelectIndex(), 2);
    EXPECT_TRUE(Shown(popup->Tiles()[2]->m_selectGO)) << "in the frame of the tap";
    EXPECT_FALSE(Shown(popup->Tiles()[0]->m_selectGO));
    Click(popup->Tiles()[3]->m_button.Get()); // within 10 frames of a passed tap on another tile: its own stream
    EXPECT_EQ(popup->SelectIndex(), 3);
}

// The model tiles read their pictures when the popup opens, share one picture per file, and the
// popup's closing frees them.
TEST_F(BetweenScreenTest, ModelTilesShowTheirPicturesOnlyWhileThePopupIsOpen) {
    rt::Image pixel;
    pixel.width = pixel.height = 1;
    pixel.rgba = {0, 255, 0, 255};
    WriteResource("Icons/DemolitionModel/TestModel_icon.png", "");
    std::string fault;
    ASSERT_TRUE(rt::WritePng(m_root / "assets/Resources/Icons/DemolitionModel/TestModel_icon.png", pixel, fault)) << fault;
    // Both rows name the same prefab and so lead to one icon file, which makes the shared picture
    // testable.
    UseDatabase({{"A", "M1", "Prefabs/Test/Model"}, {"B", "M2", "Prefabs/Test/Model"}}, {{"Pistol", "GUN0001", "Prefabs/Test/Gun"}});
    CacheTables();
    LoadUser();
    ModelSelectUI* popup = CreateScreen<ModelSelectUI>(UITYPE::ModelSelectUI);
    ASSERT_TRUE(popup);
    popup->Init();
    Frames(2);
    ASSERT_EQ(popup->Tiles().size(), 2u);
    std::shared_ptr<rt::Texture> first = popup->Tiles()[0]->m_icon->spriteShared();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width(), 1);
    EXPECT_EQ(popup->Tiles()[1]->m_icon->spriteShared(), first) << "one picture for both tiles";
    // A weak reference watches the texture without keeping it alive. The test's own strong
    // reference has to be dropped next, or the texture could not expire when the popup lets go of
    // it.
    const std::weak_ptr<rt::Texture> shown = first;
    first.reset();
    EXPECT_FALSE(shown.expired()) << "the open popup's tiles hold it";
    popup->Release();
    Frames(1);
    EXPECT_TRUE(popup->Tiles().empty());
    EXPECT_TRUE(shown.expired()) << "the closed popup's pooled tiles keep the picture";
}

TEST_F(BetweenScreenTest, SwitchingVibrationOnVibratesOnceOffDoesNotAndQuickTapsToggleOnce) {
    UseGame();
    OptionUI* options = CreateScreen<OptionUI>(UITYPE::OptionUI);
    ASSERT_TRUE(options);
    options->Init();
    Frames(2);
    EXPECT_EQ(options->m_hapticToggleImage->sprite(), options->m_toggleOn.Get());
    EXPECT_EQ(options->m_hapticToggleImage->color(), OptionUI::OnTint);

    Click(options->m_hapticBtn.Get());
    EXPECT_FALSE(UserControl::MyData().haptic);
    EXPECT_EQ(rt::Vibration::Count(), 0) << "switching off does not vibrate";
    EXPECT_EQ(options->m_hapticToggleImage->sprite(), options->m_toggleOff.Get());
    EXPECT_EQ(options->m_hapticToggleImage->color(), OptionUI::OffTint);
    // Waits out the throttle started by the first tap; without this the second tap would be
    // dropped and the switch would stay off.
    Frames(OptionUI::SwitchThrottleFrames);
    Click(options->m_hapticBtn.Get());
    EXPECT_TRUE(UserControl::MyData().haptic);
    EXPECT_EQ(rt::Vibration::Count(), 1) << "switching on vibrates once";

    // The start value is read rather than assumed. Two taps that both passed would bring it back
    // to this value, so the negated value proves that exactly one of them counted.
    const bool sound = UserControl::MyData().sound;
    Click(options->m_soundBtn.Get());
    Click(options->m_soundBtn.Get()); // the next frame: dropped
    EXPECT_EQ(UserControl::MyData().sound, !sound);
    Frames(OptionUI::SwitchThrottleFrames);
    Click(options->m_soundBtn.Get());
    EXPECT_EQ(UserControl::MyData().sound, sound);
}

TEST_F(BetweenScreenTest, TheRateButtonOpensTheStorePageOfTheBuildSettings) {
    UseGame();
    OptionUI* options = CreateScreen<OptionUI>(UITYPE::OptionUI);
    ASSERT_TRUE(options);
    // One frame is enough to wire the button, and the test leaves out Init because the rate button
    // works without it.
    Frames(1);
    ASSERT_FALSE(KeyBundle::instance()->AppAdress().empty());
    Click(options->m_rateBtn.Get());
    // back() on an empty list is undefined, so the list is checked before it is read.
    ASSERT_FALSE(rt::Browser::opened().empty());
    EXPECT_EQ(rt::Browser::opened().back(), KeyBundle::instance()->AppAdress());
}

TEST_F(BetweenScreenTest, TheGamesTimeStandsStillExactlyWhileThePausePopupIsActive) {
    UseGame();
    PauseUI* pause = CreateScreen<PauseUI>(UITYPE::PauseUI);
    ASSERT_TRUE(pause);
    Frames(1);
    EXPECT_EQ(rt::Time::timeScale(), 0.0f);
    const double time = rt::Time::time();
    Frames(60);
    // Exact equality is right here: at scale 0 a frame adds nothing, so there is no rounding to
    // allow for.
    EXPECT_EQ(rt::Time::time(), time) << "no game time passes";
    EXPECT_EQ(pause->state(), M::MUIItem::STATE::SHOW) << "its show ran on unscaled time";
    pause->Close();
    // The closing has to finish although game time still stands when it begins; the scale is
    // expected back at 1 once the popup is inactive.
    Frames(60);
    EXPECT_FALSE(pause->gameObject()->activeInHierarchy());
    EXPECT_EQ(rt::Time::timeScale(), 1.0f);
    const double resumed = rt::Time::time();
    Frames(60);
    // 60 frames of a sixtieth of a second make 1.0 second; the tolerance covers the rounding of
    // the sum.
    EXPECT_NEAR(rt::Time::time() - resumed, 1.0, 1e-6) << "normal speed again";
}

TEST_F(BetweenScreenTest, TheLoadingBarStartsEmptyAndFollowsItsProgress) {
    UseGame();
    LoadingUI* loading = Quarr::Manager::UIManager::CreateLoadingUI();
    ASSERT_TRUE(loading);
    loading->Init();
    // No frame runs between the calls and the checks in this test: the bar must change at once.
    // Progress beyond the full bar is cut off, so 3.0 shows as 1.0.
    EXPECT_EQ(loading->m_fill->fillAmount(), 0.0f);
    loading->SetFillAmount(0.4f);
    EXPECT_FLOAT_EQ(loading->m_fill->fillAmount(), 0.4f);
    loading->SetFillAmount(3.0f);
    EXPECT_FLOAT_EQ(loading->m_fill->fillAmount(), 1.0f);
}

} // namespace
