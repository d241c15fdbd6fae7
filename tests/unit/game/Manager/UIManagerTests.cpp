#include "ScreenFixture.h"

#include "rt/app/StateReport.h"
#include "rt/core/GameObject.h"
#include "rt/core/Log.h"

#include <nlohmann/json.hpp>

namespace Quarr::Manager {
// Forwards straight to ADDStackUI, so a test can push a screen a second time without going through
// ShowUI.
struct UIManagerTestAccess {
    static void Push(UIManager& m, M::MUIItem* item) { m.ADDStackUI(item); }
};
} // namespace Quarr::Manager

using namespace testing_game;
using Quarr::Manager::UIManager;
using STATE = M::MUIItem::STATE;

namespace {

class UIManagerTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        WriteScreenTemplates();
    }
    // Shown means its object is active and its show has finished.
    static bool Shown(M::MUIItem* item) { return item->gameObject()->activeInHierarchy() && item->state() == STATE::SHOW; }
    // Not the negation of Shown: an inactive object whose state is not yet HIDE satisfies neither,
    // which is why tests check both helpers.
    static bool Hidden(M::MUIItem* item) { return !item->gameObject()->activeInHierarchy() && item->state() == STATE::HIDE; }
    // Long enough for every show and hide of these screens to finish.
    void Settle() { Frames(5); }
    // Clears the log after settling, so MainUI's own Init is not part of the hooks a test expects
    // afterwards.
    M::MUIItem* ShowMain() {
        M::MUIItem* main = Show(UITYPE::MainUI);
        Settle();
        ScreenHooks().clear();
        return main;
    }
};

TEST_F(UIManagerTest, APopupHidesTheMainScreenAndClosingItWithPreviousShowsAndRefreshesIt) {
    for (const UIManager::Below below : {UIManager::Below::Show, UIManager::Below::Leave}) {
        const bool preUIShow = below == UIManager::Below::Show;
        SCOPED_TRACE(preUIShow ? "preUIShow" : "without preUIShow");
        // Both passes run inside one test, so each needs its own manager with an empty stack.
        UIManager::ResetInstanceForTests();
        M::MUIItem* main = ShowMain();
        M::MUIItem* store = Show(UITYPE::StoreUI);
        ASSERT_NE(store, nullptr);
        Settle();
        EXPECT_TRUE(Hidden(main));
        EXPECT_TRUE(Shown(store));
        EXPECT_EQ(StackNames(), (std::vector<std::string>{"MainUI"})) << "a popup is never stacked";

        Stack()->CloseUI(store, below);
        Settle();
        EXPECT_EQ(Shown(main), preUIShow);
        EXPECT_EQ(Hidden(main), !preUIShow);
        // A main screen that comes back from under a popup gets Refresh and not a second Init;
        // with Leave it gets no hook at all.
        const std::vector<std::string> expected = preUIShow
            ? std::vector<std::string>{"StoreUI.Init", "StoreUI.Release", "MainUI.Refresh"}
            : std::vector<std::string>{"StoreUI.Init", "StoreUI.Release"};
        EXPECT_EQ(ScreenHooks(), expected);
        Stack()->CloseUI(main, UIManager::Below::Leave);
        Settle();
        ScreenHooks().clear();
    }
}

TEST_F(UIManagerTest, TheGameScreenStacksOverTheMainScreenAndClosingItLeavesTheMainScreenHidden) {
    M::MUIItem* main = ShowMain();
    M::MUIItem* game = Show(UITYPE::GameUI);
    Settle();
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"MainUI", "GameUI"}));
    // The state report must list the stack in the same order, bottom screen first.
    EXPECT_EQ(rt::StateReport::Build()["stack"], nlohmann::ordered_json({"MainUI", "GameUI"}));
    EXPECT_TRUE(Hidden(main));

    Stack()->CloseUI(game, UIManager::Below::Leave);
    Settle();
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"MainUI"}));
    EXPECT_TRUE(Hidden(main)) << "nothing shows the main screen until someone asks";
    // Reads the screen after its close, so this relies on the object outliving its removal from
    // the stack.
    EXPECT_EQ(game->state(), STATE::REMOVED);
}

TEST_F(UIManagerTest, GoToMainUIReleasesPopsAndClosesTheGameScreenThenShowsAndInitsTheMainScreen) {
    M::MUIItem* main = ShowMain();
    M::MUIItem* game = Show(UITYPE::GameUI);
    Settle();
    ScreenHooks().clear();

    Stack()->GoToMainUI();
    Settle();
    // Unlike closing a popup with Below::Show, this way back runs Init on the main screen and not
    // Refresh. The game screen's Release comes first and is logged exactly once.
    EXPECT_EQ(ScreenHooks(), (std::vector<std::string>{"GameUI.Release", "MainUI.Init"}));
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"MainUI"}));
    EXPECT_EQ(game->state(), STATE::REMOVED);
    EXPECT_TRUE(Shown(main));

    ScreenHooks().clear();
    Stack()->GoToMainUI();
    Settle();
    EXPECT_TRUE(ScreenHooks().empty()) << "the main screen is already shown: nothing happens";
    EXPECT_TRUE(Shown(main));
}

TEST_F(UIManagerTest, GoToMainUIShowsAHiddenMainScreenOnTopAgainAndDoesNothingOnAnEmptyStack) {
    Stack()->GoToMainUI();
    EXPECT_TRUE(StackNames().empty());
    M::MUIItem* main = ShowMain();
    // The popup hides the main screen but leaves it on top of the stack, so GoToMainUI has nothing
    // to pop and only has to show it again.
    M::MUIItem* option = Show(UITYPE::OptionUI);
    Settle();
    ASSERT_TRUE(Hidden(main));
    ScreenHooks().clear();
    Stack()->GoToMainUI();
    Settle();
    EXPECT_TRUE(Shown(main));
    EXPECT_EQ(ScreenHooks(), (std::vector<std::string>{"MainUI.Init"}));
    EXPECT_TRUE(Shown(option)) << "popups are not touched";
}

TEST_F(UIManagerTest, ClosingAPopupReleasesItBeforeItsHideStarts) {
    ShowMain();
    auto* pause = dynamic_cast<TestPauseUI*>(Show(UITYPE::PauseUI));
    ASSERT_NE(pause, nullptr);
    Settle();
    ASSERT_EQ(pause->state(), STATE::SHOW);
    Stack()->CloseUI(pause, UIManager::Below::Show);
    EXPECT_EQ(pause->stateAtRelease, STATE::SHOW);
    Settle();
    EXPECT_EQ(pause->state(), STATE::REMOVED);
}

TEST_F(UIManagerTest, PushingAScreenAlreadyOnTheStackLeavesTheStackUnchanged) {
    M::MUIItem* main = ShowMain();
    Quarr::Manager::UIManagerTestAccess::Push(*Stack(), main);
    // A duplicate push that went through would give a size of 2.
    EXPECT_EQ(Stack()->UIStack().size(), 1u);
}

TEST_F(UIManagerTest, AScreenBelowTheTopOrAPopupOverAnEmptyStackClosesNothing) {
    M::MUIItem* store = Show(UITYPE::StoreUI);
    Settle();
    Stack()->CloseUI(store, UIManager::Below::Show);
    Settle();
    EXPECT_TRUE(Shown(store)) << "a popup over an empty stack is not closed";
    EXPECT_EQ(ScreenHooks(), (std::vector<std::string>{"StoreUI.Init"}));

    M::MUIItem* main = ShowMain();
    Show(UITYPE::GameUI);
    Settle();
    // MainUI lies under GameUI here, so the request is ignored: it stays stacked and in HIDE,
    // where a close would have led to REMOVED.
    Stack()->CloseUI(main, UIManager::Below::Show);
    Settle();
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"MainUI", "GameUI"})) << "the stack keeps its top";
    EXPECT_EQ(main->state(), STATE::HIDE);
}

TEST_F(UIManagerTest, ARefusedTemplateGivesOneErrorNamingItAndShowsNothing) {
    struct Case {
        const char* name;
        std::function<void()> write;
        std::vector<const char*> fragments;
    };
    // Each case breaks GameUI's template in one way: the file is deleted, its root carries another
    // screen's registered class, or the default empty `fields` leaves m_pause unset. The lambdas
    // run later, inside the loop, once the main screen is up.
    const std::vector<Case> cases = {
        {"missing", [this] { std::filesystem::remove(m_root / "assets/Resources/Prefabs/UI/GameUI.json"); },
         {"[GameUI] Prefabs/UI/GameUI: no such screen template; the screen is not shown"}},
        {"not the screen's class", [this] { WriteScreen(UITYPE::GameUI, "ScreenTests.StoreUI"); },
         {"[GameUI] Prefabs/UI/GameUI: the template's root has no GameUI component; the screen is not shown"}},
        {"reference unset", [this] { WriteScreen(UITYPE::GameUI, "ScreenTests.GameUI"); },
         {"[GameUI] Prefabs/UI/GameUI: the template does not set GameUI.m_pause; the screen is not shown"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIManager::ResetInstanceForTests();
        // Restores the GameUI template that the previous case broke.
        WriteScreenTemplates();
        M::MUIItem* main = ShowMain();
        c.write();
        // Drops loaded templates so the next Show has to read the broken file; the case that
        // deletes the file does not reset any cache itself.
        rt::Resources::UnloadAll();
        // Starts capturing only now, so the count of one error covers the refused show and not the
        // set-up before it.
        rt::LogCapture log;
        EXPECT_EQ(Show(UITYPE::GameUI), nullptr);
        Settle();
        EXPECT_EQ(log.Count(rt::LogLevel::Error), 1);
        for (const char* fragment : c.fragments) EXPECT_TRUE(log.Contains(fragment)) << fragment;
        EXPECT_EQ(StackNames(), (std::vector<std::string>{"MainUI"}));
        EXPECT_TRUE(Shown(main)) << "a refused screen does not hide the one on top";
        // Takes the main screen off the stack before the next case replaces the manager.
        Stack()->CloseUI(main, UIManager::Below::Leave);
        Settle();
    }
}

} // namespace
