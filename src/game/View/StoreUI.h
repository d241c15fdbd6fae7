#pragma once
// The store popup: every weapon of the game database as a tile, cheapest first (weapons of equal
// price in the reverse of their table order), the coin balance, and the details of the selected
// owned weapon (icon, a live preview of its model, name, seconds between shots, magazine, starting
// reserve) with an equip button shown while the selected weapon is not the equipped one.
//
// Opened from the main screen (UIManager::ShowUI(StoreUI, Current::Hide)); each opening hides the banner,
// builds the tiles anew from the pool under the scroll view's content and starts with no
// selection; closing (CloseUI(this, Below::Show)) gives the tiles back to the pool and shows the banner.
// The preview: a camera drawing only the "StoreUI" layer into the render texture that the
// details panel's raw image shows, placed from m_previewTemplate far below the scene (so no other
// camera sees it) while the store is open; the selected weapon's model is cloned under its focus
// object and framed by StoreWeaponCamera.
// Template references: m_close, m_scrollrect, m_tempWeaponItem (the tile template), m_coin,
// m_selectInfoGO, m_equipBtn, m_selectImage, m_weaponName, m_fireInterval, m_ammo, m_totalAmmo,
// m_previewTemplate, m_previewImage (raw image of the preview).

#include "M/UI/MUIItem.h"
#include "rt/core/Object.h"

#include <string>
#include <vector>

namespace rt {
class GameObject;
namespace ui {
class Button;
class Image;
class RawImage;
class ScrollRect;
class Text;
} // namespace ui
} // namespace rt

namespace Quarr::View {

class StoreUIWeaponItem;
class StoreWeaponCamera;

class StoreUI : public M::MUIItem {
public:
    // Where the preview stands, far from everything the game's cameras see.
    static constexpr glm::vec3 PreviewPosition{0.0f, -1000.0f, 0.0f};

    void Init() override;
    void Release() override;
    void Refresh() override;
    // Selects an owned weapon (a tap on its tile); nothing when it is already selected.
    void ClickHandler(const std::string& id);
    const std::string& SelectID() const { return m_selectID; }
    const std::vector<rt::Ref<StoreUIWeaponItem>>& Tiles() const { return m_weaponListItem; }
    // The preview's camera while the store is open, else null.
    StoreWeaponCamera* Preview() const;

    void Start() override;
    void OnDestroy() override;
    void Reflect(rt::FieldVisitor& v) override;

    rt::Ref<rt::ui::Button> m_close;
    rt::Ref<rt::ui::ScrollRect> m_scrollrect;
    rt::Ref<StoreUIWeaponItem> m_tempWeaponItem;
    rt::Ref<rt::ui::Text> m_coin;
    rt::Ref<rt::GameObject> m_selectInfoGO;
    rt::Ref<rt::ui::Button> m_equipBtn;
    rt::Ref<rt::ui::Image> m_selectImage;
    rt::Ref<rt::ui::Text> m_weaponName;
    rt::Ref<rt::ui::Text> m_fireInterval;
    rt::Ref<rt::ui::Text> m_ammo;
    rt::Ref<rt::ui::Text> m_totalAmmo;
    rt::Ref<rt::GameObject> m_previewTemplate;
    rt::Ref<rt::ui::RawImage> m_previewImage;

private:
    void BuildTiles();
    void ReleaseTiles();
    void ShowEquipButton();
    void ShowPreview(const std::string& id);
    void ClearPreview();

    std::string m_selectID;
    std::vector<rt::Ref<StoreUIWeaponItem>> m_weaponListItem;
    rt::Ref<rt::GameObject> m_preview; // the placed preview rig
};

} // namespace Quarr::View
