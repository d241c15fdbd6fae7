/*
 * Drives the store popup from one piece of state, the selected weapon id. Init builds the tiles
 * and clears the selection; an owned tile's tap comes back through ClickHandler, which stores the
 * id, fills the details panel and rebuilds the preview. The tiles are not told about a selection:
 * they read the id themselves each frame. Equipping here, and buying or unlocking in a tile,
 * change UserControl's data first and then call Refresh, which redraws from that data. Release
 * undoes Init but keeps the preview rig, switched off, until OnDestroy.
 */
#include "game/View/StoreUI.h"

#include "M/Pool/MObjectPool.h"
#include "M/UI/MUIManager.h"
#include "game/Control/TabulaControl.h"
#include "game/Control/UserControl.h"
#include "game/Manager/AdsManager.h"
#include "game/Manager/SoundManager.h"
#include "game/Manager/UIManager.h"
#include "game/Model/Weapon.h"
#include "game/View/ScreenTools.h"
#include "game/View/StoreUIWeaponItem.h"
#include "game/View/StoreWeaponCamera.h"
#include "rt/core/GameObject.h"
#include "rt/core/Log.h"
#include "rt/core/RectTransform.h"
#include "rt/core/Reflect.h"
#include "rt/core/Template.h"
#include "rt/core/Transform.h"
#include "rt/core/TypeRegistry.h"
#include "rt/ui/Button.h"
#include "rt/ui/GridLayoutGroup.h"
#include "rt/ui/Image.h"
#include "rt/ui/RawImage.h"
#include "rt/ui/ScrollRect.h"
#include "rt/ui/Text.h"

#include <algorithm>
#include <charconv>

RT_REGISTER_COMPONENT(Quarr::View::StoreUI, "Quarr.View.StoreUI");

namespace Quarr::View {

using Control::TabulaControl;
using Control::UserControl;

namespace {

// A number as the shortest text that reads back as the same value ("0.35", "1.2", "2").
std::string NumberText(float value) {
    // The shortest form of a float, sign and exponent included, fits well within 32 characters.
    // to_chars writes no terminating zero, so the string is built from the pointer range.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// The child of a weapon template that holds what it looks like ("Model"), or null.
const rt::GameObject* WeaponModel(const TabulaControl::WeaponRecord& data) {
    const Model::Weapon* weapon = data.prefab.Get();
    if (!weapon) return nullptr;
    const rt::Transform* model = weapon->transform()->Find("Model");
    return model ? model->gameObject() : nullptr;
}

} // namespace

void StoreUI::Start() {
    ScreenTools::OnClick(m_close.Get(), 0)
        .Subscribe([this] {
            Manager::SoundManager::instance()->PlaySound(2);
            Manager::UIManager::instance()->CloseUI(this, Manager::UIManager::Below::Show);
        })
        .AddTo(this);
    const rt::Ref<StoreUI> self(this);
    // The filter asks UserControl again at the moment of the tap instead of relying on the
    // button's visibility, so a tap on a weapon that is already equipped plays no sound and
    // changes nothing.
    ScreenTools::OnClick(m_equipBtn.Get(), 0)
        .Where([self] {
            const StoreUI* s = self.Get();
            return s && !s->m_selectID.empty() && UserControl::ConfirmWeapon(s->m_selectID) && !UserControl::ConfirmEquip(s->m_selectID);
        })
        .Subscribe([this] {
            Manager::SoundManager::instance()->PlaySound(1);
            // The button shows only for an owned weapon that is not equipped: a refusal is a fault.
            if (!UserControl::EquipWeapon(m_selectID)) rt::Log::Warning("[StoreUI] " + m_selectID + " could not be equipped");
            // Moves the equipped marker from the old weapon's tile to the new one and hides the
            // button.
            Refresh();
        })
        .AddTo(this);
}

// Resets everything the previous opening left in the details panel, since Release does not touch
// the panel itself. ClearPreview also works before any rig was placed: it then only hides the raw
// image.
void StoreUI::Init() {
    Manager::AdsManager::instance()->HideBanner();
    BuildTiles();
    m_selectID.clear();
    if (rt::GameObject* info = m_selectInfoGO.Get()) info->SetActive(false);
    if (rt::ui::Image* image = m_selectImage.Get()) image->SetSprite(nullptr);
    ClearPreview();
    if (rt::ui::Text* t = m_coin.Get()) t->SetText(std::to_string(UserControl::MyData().coin));
}

void StoreUI::BuildTiles() {
    // Makes a repeated Init replace the tiles instead of adding a second set.
    ReleaseTiles();
    StoreUIWeaponItem* prefab = m_tempWeaponItem.Get();
    rt::ui::ScrollRect* scroll = m_scrollrect.Get();
    rt::Transform* content = scroll && scroll->content() ? scroll->content() : nullptr;
    if (!prefab || !content) return;
    // Dearest first, equal prices in table order; then the whole run reversed.
    TabulaControl::WeaponList order = TabulaControl::WeaponDataList();
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a->price > b->price; });
    // With A at 100, B at 300 and C at 100 in the table, the sort gives B, A, C and the reversal
    // C, A, B. A single ascending stable sort would give A, C, B, so the two steps can't be merged
    // without changing the order of equal prices.
    std::reverse(order.begin(), order.end());
    m_weaponListItem.reserve(order.size());
    for (const auto& record : order) {
        StoreUIWeaponItem* tile = MObjectPool::Spawn(prefab, content);
        if (!tile) continue;
        rt::Transform* t = tile->transform();
        // Sets position, scale and turn outright, so nothing carries over from the tile's earlier
        // use or from the change of parent. The quaternion takes w first, so this one is no
        // rotation.
        t->SetLocalPosition(glm::vec3(0.0f));
        t->SetLocalScale(glm::vec3(1.0f));
        t->SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        // Set before Init because the selection watch started there, and later taps, reach the
        // store through this reference.
        tile->m_storeUI = rt::Ref<StoreUI>(this);
        tile->Init(record);
        tile->gameObject()->SetActive(true);
        m_weaponListItem.emplace_back(tile);
    }
    // Arranged once, after the last tile is in, so the grid places the complete set.
    if (auto* grid = content->gameObject()->GetComponent<rt::ui::GridLayoutGroup>()) grid->Arrange();
}

// Each tile decides in its own Release whether it goes back to the pool or is destroyed.
// References whose tile is already gone are skipped, and the list is emptied so that no later
// Refresh reaches a pooled tile.
void StoreUI::ReleaseTiles() {
    for (const rt::Ref<StoreUIWeaponItem>& tile : m_weaponListItem) {
        if (StoreUIWeaponItem* t = tile.Get()) t->Release();
    }
    m_weaponListItem.clear();
}

// Ownership is not checked here: the tile's OnClick calls this only for an owned weapon, and
// another caller must do the same. A repeated id returns before the sound and the model clone, and
// an id the table doesn't know leaves the current selection as it was.
void StoreUI::ClickHandler(const std::string& id) {
    if (id == m_selectID) return;
    const std::shared_ptr<TabulaControl::WeaponRecord> data = TabulaControl::GetWeaponData(id);
    if (!data) return;
    Manager::SoundManager::instance()->PlaySound(1);
    // Must precede ShowEquipButton, which reads it; the tiles also pick it up on their next frame.
    m_selectID = id;
    if (rt::GameObject* info = m_selectInfoGO.Get()) info->SetActive(true);
    if (rt::ui::Image* image = m_selectImage.Get()) {
        std::shared_ptr<rt::Texture> picture = data->icon.Get();
        image->SetSprite(picture);
        image->SetColor({1.0f, 1.0f, 1.0f, picture ? 1.0f : 0.0f});
    }
    const Model::Weapon* weapon = data->prefab.Get();
    // The database's display name: the template's object name is a file name ("Bennelli_M4").
    if (rt::ui::Text* t = m_weaponName.Get()) t->SetText(data->name);
    // The interval is read from the weapon component on the template, while both ammunition
    // numbers come from the table record.
    if (rt::ui::Text* t = m_fireInterval.Get()) t->SetText(weapon ? NumberText(weapon->FireDuration()) : "");
    if (rt::ui::Text* t = m_ammo.Get()) t->SetText(std::to_string(data->bulletCount));
    if (rt::ui::Text* t = m_totalAmmo.Get()) t->SetText(std::to_string(data->bulletMaxCount));
    ShowEquipButton();
    ShowPreview(id);
}

// Tests only for a selection that is not equipped; that the weapon is owned follows from how
// ClickHandler is reached.
void StoreUI::ShowEquipButton() {
    if (rt::ui::Button* b = m_equipBtn.Get()) b->gameObject()->SetActive(!m_selectID.empty() && !UserControl::ConfirmEquip(m_selectID));
}

// Covers what a purchase or an equip can change: tile looks, equip button and coins. The
// selection, the details texts and the preview stay as they are.
void StoreUI::Refresh() {
    for (const rt::Ref<StoreUIWeaponItem>& tile : m_weaponListItem) {
        if (StoreUIWeaponItem* t = tile.Get()) t->Refresh();
    }
    ShowEquipButton();
    if (rt::ui::Text* t = m_coin.Get()) t->SetText(std::to_string(UserControl::MyData().coin));
}

void StoreUI::Release() {
    Manager::AdsManager::instance()->ShowBanner();
    m_selectID.clear();
    ReleaseTiles();
    ClearPreview();
    // The rig is only switched off, so the next ShowPreview reuses it instead of placing another.
    if (rt::GameObject* preview = m_preview.Get()) preview->SetActive(false);
}

// Only ShowPreview switches the rig on, so within an opening this stays null until a weapon has
// been selected.
StoreWeaponCamera* StoreUI::Preview() const {
    rt::GameObject* preview = m_preview.Get();
    return preview && preview->activeSelf() ? preview->GetComponentInChildren<StoreWeaponCamera>() : nullptr;
}

void StoreUI::ShowPreview(const std::string& id) {
    const std::shared_ptr<TabulaControl::WeaponRecord> data = TabulaControl::GetWeaponData(id);
    const rt::GameObject* model = data ? WeaponModel(*data) : nullptr;
    if (!m_preview) {
        rt::GameObject* prefab = m_previewTemplate.Get();
        if (!prefab) return;
        rt::GameObject* placed = rt::Instantiate(prefab);
        placed->transform()->SetPosition(PreviewPosition);
        m_preview = rt::Ref<rt::GameObject>(placed);
    }
    rt::GameObject* preview = m_preview.Get();
    // Comes before the camera lookup, which, unlike the one in ClearPreview, does not ask for
    // inactive objects.
    preview->SetActive(true);
    StoreWeaponCamera* framer = preview->GetComponentInChildren<StoreWeaponCamera>();
    rt::GameObject* focus = framer ? framer->m_focusGO.Get() : nullptr;
    if (!focus) return;
    ClearPreview();
    if (model) rt::Instantiate(model, focus->transform());
    // SetCameraFocus overwrites this position only when it finds a mesh; without one, the focus
    // would otherwise keep the offset of the previous weapon.
    focus->transform()->SetLocalPosition(glm::vec3(0.0f));
    // Has to follow the cloning: it puts the whole subtree on the layer that the preview camera
    // draws.
    framer->SetCameraFocus(focus);
    // ClearPreview hid the image, so it is shown again here, but only when there is a model to
    // see.
    if (rt::ui::RawImage* image = m_previewImage.Get()) image->gameObject()->SetActive(model != nullptr);
}

void StoreUI::ClearPreview() {
    if (rt::ui::RawImage* image = m_previewImage.Get()) image->gameObject()->SetActive(false);
    rt::GameObject* preview = m_preview.Get();
    constexpr bool includeInactive = true;
    // Inactive objects are included because Init calls this while the rig may still be switched
    // off from the last Release.
    StoreWeaponCamera* framer = preview ? preview->GetComponentInChildren<StoreWeaponCamera>(includeInactive) : nullptr;
    rt::GameObject* focus = framer ? framer->m_focusGO.Get() : nullptr;
    if (!focus) return;
    rt::Transform* t = focus->transform();
    // Counting down keeps the remaining indexes valid even if a child leaves the list at once.
    for (int i = t->childCount() - 1; i >= 0; --i) {
        rt::GameObject* child = t->GetChild(i)->gameObject();
        child->SetActive(false); // gone from this frame's picture; freed at the end of the frame
        rt::Destroy(child);
    }
}

void StoreUI::OnDestroy() {
    // The rig was instantiated without a parent, so it would outlive the popup if it were not
    // destroyed here.
    if (rt::GameObject* preview = m_preview.Get()) rt::Destroy(preview);
    MUIItem::OnDestroy();
}

void StoreUI::Reflect(rt::FieldVisitor& v) {
    MUIItem::Reflect(v);
    v("m_close", m_close);
    v("m_scrollrect", m_scrollrect);
    v("m_tempWeaponItem", m_tempWeaponItem);
    v("m_coin", m_coin);
    v("m_selectInfoGO", m_selectInfoGO);
    v("m_equipBtn", m_equipBtn);
    v("m_selectImage", m_selectImage);
    v("m_weaponName", m_weaponName);
    v("m_fireInterval", m_fireInterval);
    v("m_ammo", m_ammo);
    v("m_totalAmmo", m_totalAmmo);
    v("m_previewTemplate", m_previewTemplate);
    v("m_previewImage", m_previewImage);
    // Visited under a name without the member prefix. The tile list and the placed rig are not
    // visited; both are built at run time.
    v("SelectID", m_selectID);
}

} // namespace Quarr::View
