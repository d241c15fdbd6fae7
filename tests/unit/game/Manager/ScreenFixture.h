#pragma once
// The screen stack over the UI root, with stand-in screen classes whose hooks are recorded, and
// their templates written to the scratch assets at "Prefabs/UI/<screen>". The stack creates the
// stand-ins as it creates the game's screens: a stand-in's class carries the screen's name.

#include "GameFixture.h"

#include "M/Pool/ResourceCache.h"
#include "M/UI/MUIItem.h"
#include "M/UI/MUIManager.h"
#include "game/Manager/GameHud.h"
#include "game/Manager/UIManager.h"
#include "kits/task/Task.h"
#include "rt/core/Reflect.h"
#include "rt/render/Screen.h"
#include "rt/ui/Button.h"

#include <string>
#include <vector>

namespace testing_game {

// Every Init / Release / Refresh of a stand-in screen, as "Class.Hook".
std::vector<std::string>& ScreenHooks();

// A stand-in screen: records its hooks under its class name.
class RecordingScreen : public M::MUIItem {
public:
    void Init() override { Record("Init"); }
    void Release() override {
        stateAtRelease = state();
        Record("Release");
    }
    void Refresh() override { Record("Refresh"); }

    // The state the screen was in when its last Release ran.
    STATE stateAtRelease = STATE::NONE;

private:
    void Record(const char* hook) { ScreenHooks().push_back(std::string(ClassName()) + "." + hook); }
};

// One stand-in class for each screen, registered under the screen's class name ("MainUI").
class TestMainUI : public RecordingScreen {};
class TestResultUI : public RecordingScreen {};
class TestRetryUI : public RecordingScreen {};
class TestWeaponTryUI : public RecordingScreen {};
class TestPauseUI : public RecordingScreen {};
class TestStoreUI : public RecordingScreen {};
class TestOptionUI : public RecordingScreen {};
class TestModelSelectUI : public RecordingScreen {};
class TestZoomUI : public RecordingScreen {};
// The in-game screen: needs its pause button set in its template, and ends a level the way the
// game's HUD does (the final sequence waits for the controller's slow motion).
class TestGameUI : public RecordingScreen, public Quarr::Manager::GameHud {
public:
    void Reflect(rt::FieldVisitor& v) override {
        MUIItem::Reflect(v);
        v("m_pause", m_pause);
    }
    void FinalAction() override;
    void OnInteractionGorup(bool isActive) override { interactive = isActive; }
    void GameOverAction() override;

    rt::Ref<rt::ui::Button> m_pause;
    bool interactive = true;

private:
    kits::task::Task<> m_final;
};

class ScreenTest : public GameTest {
protected:
    using UITYPE = Quarr::Manager::UIManager::UITYPE;

    void SetUp() override;
    void TearDown() override;

    // Writes the stand-in template of every screen type (GameUI with its button set).
    void WriteScreenTemplates();
    // A template of `ui` whose root carries the component `type` and `fields` (JSON members).
    void WriteScreen(UITYPE ui, const std::string& type, const std::string& fields = "", const std::string& children = "");

    Quarr::Manager::UIManager* Stack() { return Quarr::Manager::UIManager::instance(); }
    std::vector<std::string> StackNames() { return Stack()->StackClassNames(); }
    M::MUIItem* Show(UITYPE ui) { return Stack()->ShowUI(ui, Quarr::Manager::UIManager::Current::Hide); }
};

} // namespace testing_game
