/*
 * Offers one random weapon and turns the player's choice into a single call that starts the level.
 * Init picks the record and fills the view; the buttons subscribed in Start lead to OnTry and
 * OnNoThanks, and both ways close the popup before GameWeaponTryStart gets the record or null. The
 * state reset by Init, m_opening and m_done, decides whether a click or a late ad answer still
 * counts.
 */
#include "game/View/WeaponTryUI.h"

#include "M/UI/MUIManager.h"
#include "game/Manager/AdsManager.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/UIManager.h"
#include "game/Model/Weapon.h"
#include "game/View/ScreenTools.h"
#include "rt/core/GameObject.h"
#include "rt/core/Reflect.h"
#include "rt/core/TypeRegistry.h"
#include "rt/render/Texture.h"
#include "rt/ui/Button.h"
#include "rt/ui/Image.h"
#include "rt/ui/Text.h"

RT_REGISTER_COMPONENT(Quarr::View::WeaponTryUI, "Quarr.View.WeaponTryUI");

namespace Quarr::View {

using Manager::UIManager;

void WeaponTryUI::Start() {
    ScreenTools::OnClick(m_nothanksBtn.Get(), 0).Subscribe([this] { OnNoThanks(); }).AddTo(this);
    // The filter holds a Ref, so it can test that the popup still exists before it reads
    // m_tryWeaponData.
    const rt::Ref<WeaponTryUI> self(this);
    ScreenTools::OnClickSeconds(m_tryBtn.Get(), TryThrottleSeconds)
        .Where([self] { return self && self->m_tryWeaponData != nullptr; })
        .Subscribe([this] { OnTry(); })
        .AddTo(this);
}

void WeaponTryUI::Init() {
    ++m_opening;
    m_done = false;
    // Taken once, before ShowOffer first changes the sprite; read again on a later opening, it
    // would be the previous weapon's picture.
    if (!m_defaultIcon) {
        if (rt::ui::Image* icon = m_icon.Get()) m_defaultIcon = icon->spriteShared();
    }
    m_tryWeaponData = Control::TabulaControl::GetRandomWeaponDataNoInUserData();
    if (!m_tryWeaponData) {
        // Needs m_done cleared above, as OnNoThanks returns at once while it is set.
        OnNoThanks();
        return;
    }
    ShowOffer();
}

void WeaponTryUI::ShowOffer() {
    const Control::TabulaControl::WeaponRecord& data = *m_tryWeaponData;
    if (rt::ui::Image* icon = m_icon.Get()) {
        std::shared_ptr<rt::Texture> picture = data.icon.Get();
        icon->SetSprite(picture ? picture : m_defaultIcon);
    }
    // The database's display name, not the template's file name.
    if (rt::ui::Text* t = m_weaponName.Get()) t->SetText(data.name);
    const int grade = static_cast<int>(data.grade);
    for (size_t i = 0; i < m_stars.size(); ++i) {
        // Grades count from 0: grade 2 lights stars 0, 1 and 2.
        if (rt::ui::Image* star = m_stars[i].Get()) star->gameObject()->SetActive(static_cast<int>(i) <= grade);
    }
}

void WeaponTryUI::OnTry() {
    if (m_done) return;
    const rt::Ref<WeaponTryUI> self(this);
    const int opening = m_opening;
    // m_done stays false while the ad is pending, so OnNoThanks can still end the offer; the
    // answer then finds m_done set, or another m_opening after a new Init, and does nothing.
    Manager::AdsManager::instance()->ShowReward([self, opening] {
        WeaponTryUI* ui = self.Get();
        if (!ui || ui->m_opening != opening || ui->m_done) return;
        ui->m_done = true;
        // Held locally so that nothing is read from the popup after CloseUI.
        std::shared_ptr<Control::TabulaControl::WeaponRecord> data = ui->m_tryWeaponData;
        UIManager::instance()->CloseUI(ui, UIManager::Below::Leave);
        Manager::GameManager::instance()->GameWeaponTryStart(data);
    });
}

void WeaponTryUI::OnNoThanks() {
    if (m_done) return;
    m_done = true;
    UIManager::instance()->CloseUI(this, UIManager::Below::Leave);
    Manager::GameManager::instance()->GameWeaponTryStart(nullptr);
}

void WeaponTryUI::Reflect(rt::FieldVisitor& v) {
    MUIItem::Reflect(v);
    v("m_tryBtn", m_tryBtn);
    v("m_nothanksBtn", m_nothanksBtn);
    v("m_icon", m_icon);
    v("m_weaponName", m_weaponName);
    v("m_stars", m_stars);
}

} // namespace Quarr::View
