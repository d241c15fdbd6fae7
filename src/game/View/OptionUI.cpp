/*
 * Connects the popup's four buttons in Start and draws its two switches in Init. A tap on a switch
 * writes the flipped value through UserControl and then calls Init, which reads MyData again, so
 * the pictures show the player's record and the popup holds no switch state of its own. AddTo ties
 * each subscription to this component.
 */
#include "game/View/OptionUI.h"

#include "M/UI/MUIManager.h"
#include "game/Control/KeyBundle.h"
#include "game/Control/UserControl.h"
#include "game/Manager/SoundManager.h"
#include "game/Manager/UIManager.h"
#include "game/View/ScreenTools.h"
#include "rt/core/GameObject.h"
#include "rt/core/TypeRegistry.h"
#include "rt/device/Browser.h"
#include "rt/device/Vibration.h"
#include "rt/ui/Button.h"
#include "rt/ui/Image.h"

RT_REGISTER_COMPONENT(Quarr::View::OptionUI, "Quarr.View.OptionUI");

namespace Quarr::View {

using Control::UserControl;

void OptionUI::Start() {
    ScreenTools::OnClick(m_close.Get(), 0)
        .Subscribe([this] {
            Manager::SoundManager::instance()->PlaySound(2);
            Manager::UIManager::instance()->CloseUI(this, Manager::UIManager::Below::Show);
        })
        .AddTo(this);
    ScreenTools::OnClick(m_soundBtn.Get(), SwitchThrottleFrames)
        .Subscribe([this] {
            UserControl::SetSound(!UserControl::MyData().sound);
            Init();
        })
        .AddTo(this);
    ScreenTools::OnClick(m_hapticBtn.Get(), SwitchThrottleFrames)
        .Subscribe([this] {
            // Must run before SetHaptic: the test reads the old value, so only a change from off
            // to on vibrates.
            if (!UserControl::MyData().haptic) rt::Vibration::Vibrate(); // a sample of what is switched on
            UserControl::SetHaptic(!UserControl::MyData().haptic);
            Init();
        })
        .AddTo(this);
    ScreenTools::OnClick(m_rateBtn.Get(), SwitchThrottleFrames)
        .Subscribe([] {
            // Without a KeyBundle the address is empty, so the tap ends in the refusal below and
            // not in a null dereference.
            KeyBundle* keys = KeyBundle::instance();
            // The browser refuses (with a warning naming it) an address that is empty or not http(s).
            rt::Browser::OpenURL(keys ? keys->AppAdress() : std::string());
        })
        .AddTo(this);
}

void OptionUI::Init() {
    auto show = [this](rt::ui::Image* image, bool on) {
        // An image the template leaves unset is skipped, so the other switch is still drawn.
        if (!image) return;
        image->SetSprite(on ? m_toggleOn.Shared() : m_toggleOff.Shared());
        image->SetColor(on ? OnTint : OffTint);
    };
    show(m_soundToggleImage.Get(), UserControl::MyData().sound);
    show(m_hapticToggleImage.Get(), UserControl::MyData().haptic);
}

void OptionUI::Reflect(rt::FieldVisitor& v) {
    MUIItem::Reflect(v);
    // Each string is the name ScreenTools::MissingFields reports when the field is unset.
    v("m_close", m_close);
    v("m_soundBtn", m_soundBtn);
    v("m_hapticBtn", m_hapticBtn);
    v("m_rateBtn", m_rateBtn);
    v("m_soundToggleImage", m_soundToggleImage);
    v("m_hapticToggleImage", m_hapticToggleImage);
    v("m_toggleOn", m_toggleOn);
    v("m_toggleOff", m_toggleOff);
}

} // namespace Quarr::View
