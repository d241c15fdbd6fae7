#pragma once
// The game's screen stack on top of the UI root (M::MUIManager).
//
// The ten game screens are known by UITYPE. Screens are created here and nowhere else (Create,
// which ShowUI uses; the loading popup through CreateLoadingUI). Each is made from the template
// "Prefabs/UI/" + its class name, the screen being the root's component whose class has that
// name: MainUI and GameUI as pooled full screens kept on the stack m_uiStack (the main
// screen at the bottom for the whole run), every other one as a pooled popup over the current
// screen (with the dim, except ZoomUI), never put on the stack.
//
//   UIManager::instance()->ShowUI(UIManager::UITYPE::StoreUI, UIManager::Current::Hide);
//   UIManager::instance()->CloseUI(this, UIManager::Below::Show);   // shows the hidden screen again
//   UIManager::instance()->GoToMainUI();                            // back to the main screen
//
// A template that is missing, whose root carries no component of the screen's class, or whose
// screen component leaves a reference (or a picture) unset is refused before anything changes:
// one error naming the template and every unset field, ShowUI returns null and no screen is shown.
// Main thread only; a plain singleton that lives for the whole run.

#include "M/Core/MSingleton.h"
#include "kits/task/Task.h"
#include "rt/core/Object.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace M {
class MUIItem;
}
namespace Quarr::View {
class LoadingUI;
}
namespace rt {
class GameObject;
}

namespace Quarr::Manager {

class UIManager : public M::MSingleton<UIManager> {
public:
    enum class UITYPE : int32_t {
        MainUI = 0,
        GameUI = 1,
        WeaponTryUI = 2,
        GameResultUI = 3,
        GameRetryUI = 4,
        StoreUI = 5,
        OptionUI = 6,
        PauseUI = 7,
        ModelSelectUI = 8,
        ZoomUI = 9,
    };
    static constexpr int UITYPECount = 10;

    using Stack = std::vector<rt::Ref<M::MUIItem>>;

    // The screen class of `ui` ("MainUI"), and its template path ("Prefabs/UI/MainUI").
    static const std::string& ClassName(UITYPE ui);
    static std::string TemplatePath(UITYPE ui);
    // Whether `ui` is a full screen kept on the stack (MainUI, GameUI) rather than a popup.
    static bool IsStackScreen(UITYPE ui) { return ui == UITYPE::MainUI || ui == UITYPE::GameUI; }

    // Yields once to the next frame's update and completes.
    kits::task::Task<> InitializeAsync();

    // Creates the screen of `ui` from its checked template, placed as the table above says
    // (registered, its show begun) but neither stacked nor initialised; what ShowUI places. Null,
    // after one error naming the template and the fault, when the template is refused.
    static M::MUIItem* Create(UITYPE ui);
    // Creates the loading popup, which has no UITYPE, the same way: "Prefabs/UI/LoadingUI" as a
    // pooled popup with the dim.
    static View::LoadingUI* CreateLoadingUI();

    // What ShowUI does first with the screen on top of the stack (every caller hides it).
    enum class Current : uint8_t { Keep, Hide };
    // What CloseUI does then with the screen left on top of the stack: leave it as it is, or show
    // it again and refresh it.
    enum class Below : uint8_t { Leave, Show };

    // Creates and shows a screen: with Current::Hide the screen on top of the stack is hidden
    // first; a full screen is pushed, a popup is not; then its Init() runs (its show has begun).
    // Returns the new screen, or null (nothing changed) when its template is refused.
    M::MUIItem* ShowUI(UITYPE ui, Current currentHide);
    // Closes a screen or popup: Release(), then Close(). A screen closes only from the top of the
    // stack (anything else closes nothing and leaves the stack as it is); a popup only while the
    // stack holds a screen. With Below::Show the screen now on top is shown again and refreshed.
    void CloseUI(M::MUIItem* item, Below preUIShow);
    // Releases, pops and closes every screen above the main screen, then shows the main screen and
    // runs its Init(); nothing when the main screen is on top and shown. Popups are not touched.
    void GoToMainUI();

    // Bottom to top. Screens whose objects were destroyed read as empty references.
    const Stack& UIStack() const { return m_uiStack; }
    // The class names of the stacked screens, bottom to top (the state line's "stack").
    std::vector<std::string> StackClassNames() const;
    // The screen on top of the stack, or null.
    M::MUIItem* Top() const;

protected:
    void InternalInit() override;

private:
    friend struct UIManagerTestAccess;

    // The root of the template of `ui`, checked once; null, after one error naming the template
    // and the fault, when it cannot be used.
    static rt::GameObject* CheckedTemplate(UITYPE ui);
    // Places the checked template: a screen on the UI root, a popup over it. Returns the
    // template's component of the screen's class.
    static M::MUIItem* Place(UITYPE ui, rt::GameObject* checked);
    void ADDStackUI(M::MUIItem* item);
    // Drops entries whose screens were destroyed from the top of the stack.
    void DropDeadTop();

    Stack m_uiStack;
};

} // namespace Quarr::Manager
