// The developer test menu: folder paths, filing of registered entries, the two registration
// errors, and the panel made from the shipped templates (items by type, taps, open and close).
#include "RuntimeFixture.h"

#include "M/Pool/MObjectPool.h"
#include "M/Pool/ResourceCache.h"
#include "M/Test/MTest.h"
#include "M/Test/MTestItem.h"
#include "M/UI/MDragAnchorItem.h"
#include "rt/core/GameObject.h"
#include "rt/core/Paths.h"
#include "rt/render/Screen.h"
#include "rt/ui/Button.h"
#include "rt/ui/Canvas.h"
#include "rt/ui/CanvasScaler.h"
#include "rt/ui/Image.h"
#include "rt/ui/InputField.h"
#include "rt/ui/Text.h"

#include <stdexcept>
#include <string>
#include <vector>

using namespace testing_rt;
using M::MTest;
using M::MTestItem;
using Type = MTest::ActionData::Type;

namespace {

// Tests the static MTest menu at two levels: the entry lists kept per folder, and the panel whose
// pooled MTestItem widgets show one folder at a time. Registration files entries under folder
// strings that end in a slash, navigation changes navigateString, and an open panel shows the
// widgets of that folder. Entries, current folder and open-button flag are static, so the fixture
// forgets them before and after each test. Listing() reads the entries while Labels() and
// ItemLabelled() read the widgets, which keeps the two levels apart in the checks.
class MTestTest : public RuntimeTest {
protected:
    // The old asset directory is saved before it is replaced, and the cache is reset after the
    // switch, so that templates loaded from another directory cannot answer for the shipped ones.
    void SetUp() override {
        RuntimeTest::SetUp();
        m_assets = rt::Paths::AssetsDir();
        rt::Paths::SetAssetsDir(WRECKONING_ASSET_DIR);
        ResourceCache::ResetForTests();
        Forget();
    }
    // Entries are forgotten while the runtime is still up, and the cache is emptied before the old
    // directory returns. The screen size is put back here because the panel test changes it.
    void TearDown() override {
        Forget();
        RuntimeTest::TearDown();
        ResourceCache::ResetForTests();
        rt::Paths::SetAssetsDir(m_assets);
        rt::Screen::SetSize(720, 1280);
    }
    // The folder and the flag are reset by hand, so nothing here depends on Clear() doing more
    // than dropping the entries.
    static void Forget() {
        MTest::Clear();
        MTest::navigateString.clear();
        MTest::SetShowOpenButton(false);
    }
    // "TYPE name" for each entry of a folder, in order.
    static std::vector<std::string> Listing(const std::string& folder) {
        std::vector<std::string> out;
        // A text entry "User/SetCoin" appears in folder "User/" as "ITEM_TEXT SetCoin". Callers
        // compare whole vectors, so order and duplicates count too.
        for (const auto& e : MTest::Entries(folder)) out.push_back(std::string(M::ToString(e->type)) + " " + e->name);
        return out;
    }
    static std::vector<std::string> Labels() {
        std::vector<std::string> out;
        // Labels differ from entry names for navigation: folder User reads "[User]" and BACK reads
        // "< BACK".
        for (MTestItem* item : MTest::Items()) out.push_back(item->text->text());
        return out;
    }
    // Returns the first widget whose text matches exactly, brackets and arrow included, or null
    // when the shown folder has none.
    static MTestItem* ItemLabelled(const std::string& label) {
        for (MTestItem* item : MTest::Items()) {
            if (item->text->text() == label) return item;
        }
        return nullptr;
    }

    std::filesystem::path m_assets;
};

TEST_F(MTestTest, BackGoesUpOneFolderAndStopsAtTheRoot) {
    struct Case {
        const char* from;
        const char* to;
    };
    // The trailing slash belongs to the last folder, so "Tools/Save/Slots/" loses "Slots/" and
    // keeps "Tools/Save/". The root is the empty string and has no parent to go to.
    for (const Case& c : {Case{"A/B/", "A/"}, Case{"A/", ""}, Case{"", ""}, Case{"Tools/Save/Slots/", "Tools/Save/"}}) {
        MTest::navigateString = c.from;
        MTest::Back();
        EXPECT_EQ(MTest::navigateString, c.to) << "from '" << c.from << "'";
    }
    MTest::navigateString = "A/";
    // Into() appends a name and a slash to the current folder, while Navigate() below replaces the
    // whole path.
    MTest::Into("B");
    EXPECT_EQ(MTest::navigateString, "A/B/");
    MTest::Navigate("User/");
    EXPECT_EQ(MTest::navigateString, "User/");
}

TEST_F(MTestTest, EntriesAreFiledUnderTheirFolderWithFolderBackAndCloseEntriesMadeOnce) {
    MTest::AddButtonWithText("User/SetCoin", [](const std::string&) {});
    MTest::AddButton("User/SetLockAds", [] {});
    MTest::AddButton("A/B/C", [] {});
    MTest::AddButton("A/B/D", [] {});
    MTest::AddButton("Top", [] {});

    // CLOSE leads the root and BACK leads the other folders. Folders stand in the order of their
    // first registration, and the second entry under A/B/ adds neither another A nor another B.
    EXPECT_EQ(Listing(""), (std::vector<std::string>{"CLOSE CLOSE", "FOLDER User", "FOLDER A", "ITEM Top"}));
    EXPECT_EQ(Listing("User/"), (std::vector<std::string>{"BACK BACK", "ITEM_TEXT SetCoin", "ITEM SetLockAds"}));
    EXPECT_EQ(Listing("A/"), (std::vector<std::string>{"BACK BACK", "FOLDER B"}));
    EXPECT_EQ(Listing("A/B/"), (std::vector<std::string>{"BACK BACK", "ITEM C", "ITEM D"}));
    EXPECT_TRUE(Listing("B/").empty()) << "a folder is filed under its full path only";

    // A folder entry enters its folder, wherever the menu is.
    MTest::navigateString = "A/";
    // Index 0 is BACK, so index 1 is folder B.
    MTest::Entries("A/")[1]->action();
    EXPECT_EQ(MTest::navigateString, "A/B/");

    MTest::Clear();
    EXPECT_TRUE(Listing("").empty());
    EXPECT_TRUE(Listing("User/").empty());
}

TEST_F(MTestTest, RegisteringAnEntryAgainReplacesItsAction) {
    // Separate counters show that the second callback took the place of the first instead of
    // running beside it.
    int first = 0, second = 0;
    MTest::AddButton("User/SetLockAds", [&] { ++first; });
    MTest::AddButton("User/SetLockAds", [&] { ++second; });
    ASSERT_EQ(Listing("User/"), (std::vector<std::string>{"BACK BACK", "ITEM SetLockAds"}));
    EXPECT_EQ(Listing(""), (std::vector<std::string>{"CLOSE CLOSE", "FOLDER User"}));
    MTest::Entries("User/")[1]->action();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(MTestTest, PathsWithoutAFolderOrEntryNameAreRefused) {
    rt::LogCapture log;
    // The four refused shapes are an empty path, no entry name after the last slash, an empty
    // first folder and an empty folder in the middle.
    for (const char* path : {"", "User/", "/SetCoin", "User//SetCoin"}) {
        MTest::AddButton(path, [] {});
        // One capture spans the loop, so the quoted path in the message ties each check to its own
        // iteration.
        EXPECT_TRUE(log.Contains(std::string("[MTest] AddButton() needs a path of named folders and an entry name, not '") + path + "'"))
            << path;
    }
    // A refused path leaves nothing behind, not even the CLOSE entry or a User folder that a valid
    // path would have made.
    EXPECT_TRUE(Listing("").empty());
    EXPECT_TRUE(Listing("User/").empty());
}

TEST_F(MTestTest, AnEntryMadeWithTheWrongCallbackKindIsLoggedAndKeepsNoAction) {
    rt::LogCapture log;
    // The entry type decides which callback kind is required: ITEM_TEXT wants one that takes a
    // string, ITEM one without arguments. On a mismatch both action members stay empty.
    const MTest::ActionData text("SetCoin", Type::ITEM_TEXT, [] {});
    EXPECT_EQ(log.Count(rt::LogLevel::Error, "[ActionData] ActionData() SetCoin must create with Action<string>"), 1);
    EXPECT_FALSE(text.action);
    EXPECT_FALSE(text.actionWithString);

    const MTest::ActionData button("SetLockAds", Type::ITEM, [](const std::string&) {});
    EXPECT_EQ(log.Count(rt::LogLevel::Error, "[ActionData] ActionData() SetLockAds must create with Action"), 1);
    EXPECT_FALSE(button.action);
    EXPECT_FALSE(button.actionWithString);
    // Two errors in all means that each mismatch logged one error and nothing more.
    EXPECT_EQ(log.Count(rt::LogLevel::Error), 2);

    // A folder's action always enters the folder, whatever was passed.
    bool passedRan = false;
    const MTest::ActionData folder("Stash", Type::FOLDER, [&] { passedRan = true; });
    folder.action();
    EXPECT_FALSE(passedRan);
    // The current folder was empty after SetUp(), so the path entered is just the folder's own
    // name and a slash.
    EXPECT_EQ(MTest::navigateString, "Stash/");
    EXPECT_EQ(folder.ToString(), "[ActionData]Stash : FOLDER");
    EXPECT_EQ(text.ToString(), "[ActionData]SetCoin : ITEM_TEXT");
}

TEST_F(MTestTest, ThePanelShowsTheCurrentFolderByTypeAndTapsWalkIt) {
    // Set before Init() makes the panel, so that the scaler's reference resolution is checked
    // against a size other than the 720 x 1280 restored in TearDown().
    rt::Screen::SetSize(540, 960);
    std::vector<std::string> ran;
    MTest::AddButtonWithText("User/SetCoin", [&](const std::string& t) { ran.push_back("coin " + t); });
    MTest::AddButton("User/SetLockAds", [&] { ran.push_back("lock"); });
    MTest::Init();
    MTest* menu = MTest::instance();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->gameObject()->GetComponent<rt::ui::CanvasScaler>()->referenceResolution(), glm::vec2(540, 960)) << "one unit per pixel";
    EXPECT_FALSE(menu->openButtonTrans()->gameObject()->activeSelf()) << "the open button is for developer builds only";
    EXPECT_FALSE(menu->scrollRectTrans()->gameObject()->activeSelf());

    MTest::Open();
    EXPECT_TRUE(MTest::IsOpen());
    EXPECT_EQ(menu->scrollRectTrans()->anchoredPosition(), glm::vec2(MTest::OpenPositionX, 0));
    EXPECT_EQ(Labels(), (std::vector<std::string>{"CLOSE", "[User]"}));

    ASSERT_TRUE(ItemLabelled("[User]")->button->Click());
    EXPECT_EQ(MTest::navigateString, "User/");
    // This has to be an assertion: the loop below uses widget positions to index a three-element
    // array.
    ASSERT_EQ(Labels(), (std::vector<std::string>{"< BACK", "SetCoin", "SetLockAds"}));

    struct Shown {
        const char* label;
        glm::vec4 color;
        bool field;
    };
    // These pointers serve only while the menu stays in User/, since leaving the folder hands its
    // widgets back to the pool.
    const std::vector<MTestItem*> items = MTest::Items();
    const Shown expected[] = {{"< BACK", MTestItem::NAVIGATE_ITEM_COLOR, false}, {"SetCoin", glm::vec4(1), true}, {"SetLockAds", glm::vec4(1), false}};
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i]->button->targetGraphic()->color(), expected[i].color) << expected[i].label;
        EXPECT_EQ(items[i]->inputGO->activeSelf(), expected[i].field) << expected[i].label;
    }
    EXPECT_LT(items[1]->transform()->position().y, items[0]->transform()->position().y) << "entries run downwards in order";

    // The click passes the field's text to the callback, so typing 25 first yields "coin 25". The
    // plain entry gets no text and yields "lock".
    items[1]->input->SetText("25");
    items[1]->button->Click();
    items[2]->button->Click();
    EXPECT_EQ(ran, (std::vector<std::string>{"coin 25", "lock"}));

    ItemLabelled("< BACK")->button->Click();
    EXPECT_EQ(MTest::navigateString, "");
    EXPECT_EQ(ItemLabelled("[User]")->button->targetGraphic()->color(), MTestItem::FOLDER_ITEM_COLOR);
    // The root needs two widgets, CLOSE and [User], against three in User/.
    EXPECT_EQ(MObjectPool::CountSpawned(MTestItem::Prefab()), 2) << "the widgets of other folders went back to the pool";

    // With the flag set, closing brings up the open button that stayed hidden after Init().
    MTest::SetShowOpenButton(true);
    ItemLabelled("CLOSE")->button->Click();
    EXPECT_FALSE(MTest::IsOpen());
    EXPECT_FALSE(menu->scrollRectTrans()->gameObject()->activeSelf());
    EXPECT_EQ(menu->scrollRectTrans()->anchoredPosition(), glm::vec2(MTest::ClosePositionX, 0));
    auto* open = menu->openButtonTrans()->gameObject()->GetComponent<M::MDragAnchorItem>();
    ASSERT_TRUE(open->gameObject()->activeSelf());
    rt::ui::PointerEventData tap;
    // A press and a release without a drag between them count as a tap, which reopens the menu and
    // hides the button.
    open->OnPointerDown(tap);
    open->OnPointerUp(tap);
    EXPECT_TRUE(MTest::IsOpen());
    EXPECT_FALSE(open->gameObject()->activeSelf());
}

TEST_F(MTestTest, AnEntryBelowThePanelIsScrolledIntoViewAndBackUp) {
    // Forty entries make the list taller than the panel, so the last one starts out of view.
    for (int i = 0; i < 40; ++i) MTest::AddButton("Many/Entry" + std::to_string(i), [] {});
    MTest::Open();
    MTest::Into("Many");
    // Placements are brought up to date before any world corner is read.
    rt::ui::Canvas::UpdateAllPlacements();
    const rt::RectTransform* panel = MTest::instance()->scrollRectTrans();
    glm::vec3 corners[4];
    panel->GetWorldCorners(corners);
    // Corner 0 gives the lower edge and corner 1 the upper one, with 0.01 of slack for rounding.
    // The panel's corners were read once, which works because scrolling moves the container and
    // not the panel.
    auto inside = [&](const MTestItem* item) {
        glm::vec3 c[4];
        item->gameObject()->rectTransform()->GetWorldCorners(c);
        return c[0].y >= corners[0].y - 0.01f && c[1].y <= corners[1].y + 0.01f;
    };
    MTestItem* last = ItemLabelled("Entry39");
    ASSERT_TRUE(last);
    EXPECT_FALSE(inside(last));
    MTest::ScrollIntoView(last);
    EXPECT_TRUE(inside(last));
    MTest::ScrollIntoView(ItemLabelled("< BACK"));
    EXPECT_TRUE(inside(ItemLabelled("< BACK")));
    // Bringing the first widget back into view returns the container to its unscrolled offset of
    // zero.
    EXPECT_EQ(MTest::instance()->containerTrans()->anchoredPosition().y, 0.0f);
}

TEST_F(MTestTest, AFailingActionIsLoggedAndAFolderWithoutEntriesShowsNothing) {
    MTest::AddButton("Tools/Break", [] { throw std::runtime_error("no such tool"); });
    MTest::Open();
    ItemLabelled("[Tools]")->button->Click();
    rt::LogCapture log;
    ItemLabelled("Break")->button->Click();
    // The click handler catches the exception and logs the entry's ToString() text followed by the
    // exception's message.
    EXPECT_TRUE(log.Contains("[MTestItem] OnClick() [ActionData]Break : ITEM failed: no such tool"));

    // BACK is made along with a folder's first entry, so a folder that was never registered has no
    // widgets at all.
    MTest::Navigate("Nowhere/");
    EXPECT_TRUE(MTest::Items().empty());
}

} // namespace
