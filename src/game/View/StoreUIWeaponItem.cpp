/*
 * Shows one weapon record as a store tile and turns a tap into a selection, a rewarded video or a
 * purchase. Init binds the record, starts a per-frame watch on the store's selection and draws the
 * tile; Release undoes this before the tile returns to the pool. Ownership and coins are not
 * cached but asked from UserControl on each redraw and tap. After a gain the tile refreshes the
 * whole store, because spent coins change which other prices are affordable.
 */
#include "game/View/StoreUIWeaponItem.h"

#include "M/Pool/MObjectPool.h"
#include "game/Control/UserControl.h"
#include "game/Data/Define.h"
#include "game/Manager/AdsManager.h"
#include "game/View/ScreenTools.h"
#include "game/View/StoreUI.h"
#include "kits/rx/FrameSources.h"
#include "rt/anim/Animator.h"
#include "rt/core/GameObject.h"
#include "rt/core/Log.h"
#include "rt/core/Reflect.h"
#include "rt/core/TypeRegistry.h"
#include "rt/render/Texture.h"
#include "rt/ui/Button.h"
#include "rt/ui/Image.h"
#include "rt/ui/Text.h"

RT_REGISTER_COMPONENT(Quarr::View::StoreUIWeaponItem, "Quarr.View.StoreUIWeaponItem");

namespace Quarr::View {

using Control::UserControl;

namespace {
void SetActive(const rt::Ref<rt::GameObject>& go, bool active) {
    if (rt::GameObject* g = go.Get()) g->SetActive(active);
}
} // namespace

void StoreUIWeaponItem::Start() {
    // Bound to the component and not to a record: OnClick reads the current m_weaponData, so a
    // reused tile needs no new subscription.
    ScreenTools::OnClick(m_clickBtn.Get(), 0).Subscribe([this] { OnClick(); }).AddTo(this);
}

void StoreUIWeaponItem::Init(std::shared_ptr<Control::TabulaControl::WeaponRecord> data) {
    m_weaponData = std::move(data);
    if (rt::ui::Image* icon = m_icon.Get()) {
        std::shared_ptr<rt::Texture> picture = m_weaponData ? m_weaponData->icon.Get() : nullptr;
        icon->SetSprite(picture);
        // Without a picture the tile shows no icon at all rather than a white box.
        icon->SetColor({1.0f, 1.0f, 1.0f, picture ? 1.0f : 0.0f});
    }
    // Drops the watch of an earlier Init, so that two never run side by side. Clear leaves the
    // container open for the Add in WatchSelection.
    m_rxdisable.Clear();
    // With no remembered id, the first frame counts as a change even if the store's id is the same
    // as before.
    m_lastSelectID.reset();
    WatchSelection();
    UISetting();
}

// Polls instead of being notified, and acts only when the id differs from the last one seen. If
// the selection goes A, B, A, tile A triggers on the first and third step and merely records the
// second. The callback holds a reference, not a bare pointer, so it does nothing once the tile is
// gone.
void StoreUIWeaponItem::WatchSelection() {
    const rt::Ref<StoreUIWeaponItem> self(this);
    m_rxdisable.Add(kits::rx::EveryUpdate().Subscribe([self] {
        StoreUIWeaponItem* tile = self.Get();
        StoreUI* store = tile ? tile->m_storeUI.Get() : nullptr;
        if (!store || !tile->m_weaponData) return;
        const std::string& id = store->SelectID();
        if (tile->m_lastSelectID && *tile->m_lastSelectID == id) return;
        tile->m_lastSelectID = id;
        if (id == tile->m_weaponData->id) {
            if (rt::Animator* anim = tile->m_anim.Get()) anim->SetTrigger("push");
        }
    }));
}

void StoreUIWeaponItem::UISetting() {
    if (!m_weaponData) return;
    const Control::TabulaControl::WeaponRecord& data = *m_weaponData;
    const glm::vec4 grade = Define::GetGradeColor(data.grade);
    if (rt::ui::Image* bg = m_bg.Get()) bg->SetColor(grade);
    if (rt::ui::Image* corner = m_bgconer.Get()) corner->SetColor(grade);
    // All markers go off first and each branch switches on only its own, so no look survives from
    // an earlier state or weapon.
    SetActive(m_blindGO, false);
    SetActive(m_adsGO, false);
    rt::ui::Text* price = m_price.Get();
    if (price) price->gameObject()->SetActive(false);
    SetActive(m_equipGO, false);
    // Ownership is tested before onlyReward, so an owned video weapon shows no lock or video
    // marker.
    if (UserControl::ConfirmWeapon(data.id)) {
        SetActive(m_equipGO, UserControl::ConfirmEquip(data.id));
        return;
    }
    SetActive(m_blindGO, true);
    if (data.onlyReward) {
        SetActive(m_adsGO, true);
        return;
    }
    if (price) {
        price->gameObject()->SetActive(true);
        price->SetText(std::to_string(data.price));
        // An exact match is affordable: at a price of 500, 500 coins give the first colour and 499
        // the second. OnClick applies the same limit.
        price->SetColor(UserControl::MyData().coin >= data.price ? m_affordableColor : m_tooDearColor);
    }
}

void StoreUIWeaponItem::OnClick() {
    if (!m_weaponData) return;
    // A local copy keeps the record alive for the video callback, even if Release has reset the
    // member by then.
    const std::shared_ptr<Control::TabulaControl::WeaponRecord> data = m_weaponData;
    if (UserControl::ConfirmWeapon(data->id)) {
        if (StoreUI* store = m_storeUI.Get()) store->ClickHandler(data->id);
        return;
    }
    const rt::Ref<StoreUI> store = m_storeUI;
    if (data->onlyReward) {
        // Captures the store reference and the record but not the tile, which may be back in the
        // pool when the callback runs. The weapon is still added if the store is gone; only the
        // refresh is skipped.
        Manager::AdsManager::instance()->ShowReward([store, data] {
            if (UserControl::AddWeapon(data->id)) {
                if (StoreUI* s = store.Get()) s->Refresh();
            }
        });
        return;
    }
    if (UserControl::MyData().coin < data->price) return;
    // The coins go only together with the weapon, in one commit: a weapon that cannot be added
    // gives them back before anything is written.
    bool bought = false;
    // SetCoin takes a difference: with 800 coins and a price of 300 it leaves 500, and a failed
    // AddWeapon adds 300 to reach 800 again. The lambda writes to the local flag by reference, so
    // it has to run before Commit returns.
    UserControl::Commit([&] {
        if (!UserControl::SetCoin(-data->price)) return;
        bought = UserControl::AddWeapon(data->id);
        if (!bought && !UserControl::SetCoin(data->price)) {
            rt::Log::Error("[StoreUI] the price of " + data->id + " could not be given back");
        }
    });
    if (bought) {
        if (StoreUI* s = store.Get()) s->Refresh();
    }
}

// Stops the watch before dropping the record. The tile must not be used by the caller afterwards,
// as it is either recycled or destroyed here.
void StoreUIWeaponItem::Release() {
    m_rxdisable.Clear();
    m_lastSelectID.reset();
    m_weaponData.reset();
    // A tile waiting in the pool keeps no picture.
    if (rt::ui::Image* icon = m_icon.Get()) icon->SetSprite(nullptr);
    if (MObjectPool::IsSpawned(gameObject())) {
        MObjectPool::Recycle(gameObject());
    } else {
        rt::Destroy(gameObject());
    }
}

// Final, unlike the Clear in Init and Release, after which a new watch can be added.
void StoreUIWeaponItem::OnDestroy() { m_rxdisable.Dispose(); }

void StoreUIWeaponItem::Reflect(rt::FieldVisitor& v) {
    v("m_storeUI", m_storeUI);
    v("m_clickBtn", m_clickBtn);
    v("m_anim", m_anim);
    v("m_bg", m_bg);
    v("m_bgconer", m_bgconer);
    v("m_icon", m_icon);
    v("m_blindGO", m_blindGO);
    v("m_adsGO", m_adsGO);
    v("m_price", m_price);
    v("m_equipGO", m_equipGO);
    v("m_affordableColor", m_affordableColor);
    v("m_tooDearColor", m_tooDearColor);
}

} // namespace Quarr::View
