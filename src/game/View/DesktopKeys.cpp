/*
 * Turns key presses into clicks on buttons that are already on screen. Update goes on only if one
 * of its three keys went down and no text field has the focus. It then looks for the HUD, which
 * counts only during play and as the top of the screen stack. With a HUD all three keys act on it;
 * without one only Escape does anything, through PopupCloseButton.
 */
#include "game/View/DesktopKeys.h"

#include "M/UI/MUIManager.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/UIManager.h"
#include "game/View/GameResultUI.h"
#include "game/View/GameRetryUI.h"
#include "game/View/GameUI.h"
#include "game/View/ModelSelectUI.h"
#include "game/View/OptionUI.h"
#include "game/View/PauseUI.h"
#include "game/View/StoreUI.h"
#include "game/View/WeaponTryUI.h"
#include "rt/app/Input.h"
#include "rt/core/GameObject.h"
#include "rt/core/TypeRegistry.h"
#include "rt/ui/Button.h"
#include "rt/ui/EventSystem.h"
#include "rt/ui/InputField.h"

RT_REGISTER_COMPONENT(Quarr::View::DesktopKeys, "Quarr.View.DesktopKeys");

namespace Quarr::View {
namespace {

rt::ui::Button* Shown(const rt::Ref<rt::ui::Button>& button) {
    rt::ui::Button* b = button.Get();
    // Tests the whole hierarchy, so a button under a hidden parent counts as hidden; an empty
    // reference gives null too.
    return b && b->gameObject()->activeInHierarchy() ? b : nullptr;
}

// The screen component of `item`'s object of class T, or null.
template <class T>
T* Screen(M::MUIItem* item) {
    // Asks the object rather than casting the item, since the item passed in may be another
    // component of the same screen.
    return item ? item->gameObject()->GetComponent<T>() : nullptr;
}

bool TextFieldFocused() {
    rt::GameObject* selected = rt::ui::EventSystem::currentSelectedGameObject();
    const rt::ui::InputField* field = selected ? selected->GetComponent<rt::ui::InputField>() : nullptr;
    return field && field->isFocused();
}

} // namespace

rt::ui::Button* DesktopKeys::PopupCloseButton() {
    M::MUIItem* top = M::MUIManager::currentPopup();
    if (!top || !top->IsRegistered()) return nullptr;
    if (auto* s = Screen<StoreUI>(top)) return Shown(s->m_close);
    if (auto* s = Screen<OptionUI>(top)) return Shown(s->m_close);
    if (auto* s = Screen<ModelSelectUI>(top)) return Shown(s->m_close);
    if (auto* s = Screen<PauseUI>(top)) return Shown(s->m_resume);
    if (auto* s = Screen<GameRetryUI>(top)) return Shown(s->m_nothnaksBtn);
    if (auto* s = Screen<WeaponTryUI>(top)) return Shown(s->m_nothanksBtn);
    if (auto* s = Screen<GameResultUI>(top)) {
        // When both buttons are shown m_notyBtn wins; m_continueBtn is used only if the first is
        // hidden or unset.
        if (rt::ui::Button* b = Shown(s->m_notyBtn)) return b;
        return Shown(s->m_continueBtn);
    }
    return nullptr;
}

void DesktopKeys::Update() {
    const bool escape = rt::Input::GetKeyDown(rt::Key::Escape);
    const bool reload = rt::Input::GetKeyDown(rt::Key::R);
    const bool fire = rt::Input::GetKeyDown(rt::Key::Space);
    if (!escape && !reload && !fire) return;
    if (TextFieldFocused()) return;
    Manager::GameManager* game = Manager::GameManager::instance();
    const bool playing = game && game->Status() == Manager::GameStatus::PLAYING;
    GameUI* hud = playing ? Screen<GameUI>(Manager::UIManager::instance()->Top()) : nullptr;
    if (escape) {
        if (hud) {
            // With a HUD present, a hidden pause button ends Escape here; no popup is tried.
            if (rt::ui::Button* b = Shown(hud->m_pause)) b->Click();
        } else if (rt::ui::Button* b = PopupCloseButton()) {
            b->Click();
        }
    }
    if (hud && reload) {
        // Visibility is tested afresh for each key, so if Escape in the same frame hid this
        // button, nothing is clicked.
        if (rt::ui::Button* b = Shown(hud->m_reload)) b->Click();
    }
    if (hud && fire) {
        if (rt::ui::Button* b = Shown(hud->m_attackBtn)) b->Click();
    }
}

} // namespace Quarr::View
