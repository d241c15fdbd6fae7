#pragma once
// One weapon's tile in the store. Four looks: owned and equipped (equipped marker), owned
// (plain), locked for a video (lock overlay and video marker), locked for sale (lock overlay and
// the price as a number beside the template's coin icon, in m_affordableColor when the coins cover
// it and in m_tooDearColor when they do not). Background and corner take the grade's colour.
//
// A tap on an owned weapon selects it in the store; on a video weapon it plays a rewarded video
// and unlocks the weapon after a full view; on a weapon for sale it buys it when the coins cover
// the price (the coins are taken only together with the weapon). Buying or unlocking neither
// selects nor equips. While the store's selection is this tile's weapon (read once a frame: the
// first value and every change) the animator's "push" trigger fires.
// Spawned by the store from the pooled template "Prefabs/UI/StoreUIWeaponItem"; the store sets
// m_storeUI on every spawn. Template references: m_clickBtn, m_anim, m_bg, m_bgconer, m_icon,
// m_blindGO, m_adsGO, m_price, m_equipGO; the two price colours are template values too.

#include "game/Control/TabulaControl.h"
#include "kits/rx/CompositeDisposable.h"
#include "rt/core/Component.h"
#include "rt/core/Object.h"

#include <memory>
#include <optional>
#include <string>

namespace rt {
class Animator;
class GameObject;
namespace ui {
class Button;
class Image;
class Text;
} // namespace ui
} // namespace rt

namespace Quarr::View {

class StoreUI;

class StoreUIWeaponItem : public rt::Behaviour {
public:
    static constexpr const char* Path = "Prefabs/UI/StoreUIWeaponItem";

    void Init(std::shared_ptr<Control::TabulaControl::WeaponRecord> data);
    void Release();
    void Refresh() { UISetting(); }
    void OnClick();

    const std::shared_ptr<Control::TabulaControl::WeaponRecord>& WeaponData() const { return m_weaponData; }

    void Start() override;
    void OnDestroy() override;
    void Reflect(rt::FieldVisitor& v) override;

    rt::Ref<StoreUI> m_storeUI;
    rt::Ref<rt::ui::Button> m_clickBtn;
    rt::Ref<rt::Animator> m_anim;
    rt::Ref<rt::ui::Image> m_bg;
    rt::Ref<rt::ui::Image> m_bgconer;
    glm::vec4 m_affordableColor{0.36f, 0.86f, 0.45f, 1.0f}; // RGBA 0..1
    glm::vec4 m_tooDearColor{0.98f, 0.36f, 0.28f, 1.0f};
    rt::Ref<rt::ui::Image> m_icon;
    rt::Ref<rt::GameObject> m_blindGO;
    rt::Ref<rt::GameObject> m_adsGO;
    rt::Ref<rt::ui::Text> m_price;
    rt::Ref<rt::GameObject> m_equipGO;

private:
    void UISetting();
    void WatchSelection();

    std::shared_ptr<Control::TabulaControl::WeaponRecord> m_weaponData;
    kits::rx::CompositeDisposable m_rxdisable;
    std::optional<std::string> m_lastSelectID;
};

} // namespace Quarr::View
