#pragma once
// The popup before a level while the weapon-trial offer is due: a random weapon the player does
// not own, for this level, for a watched rewarded video. With nothing to offer it starts the
// level with the player's own weapon at once. The level is started at most once per opening.
// Template references: m_tryBtn, m_nothanksBtn (buttons), m_icon (image), m_weaponName (text),
// m_stars (star images, one per grade step); all required, m_stars not empty.

#include "M/UI/MUIItem.h"
#include "game/Control/TabulaControl.h"
#include "rt/core/Object.h"

#include <memory>
#include <vector>

namespace rt {
class Texture;
namespace ui {
class Button;
class Image;
class Text;
} // namespace ui
} // namespace rt

namespace Quarr::View {

class WeaponTryUI : public M::MUIItem {
public:
    // Seconds after a try click in which further clicks are dropped.
    static constexpr double TryThrottleSeconds = 2.0;

    void Init() override;
    void Release() override {}

    void Start() override;
    void Reflect(rt::FieldVisitor& v) override;

    rt::Ref<rt::ui::Button> m_tryBtn;
    rt::Ref<rt::ui::Button> m_nothanksBtn;
    rt::Ref<rt::ui::Image> m_icon;
    rt::Ref<rt::ui::Text> m_weaponName;
    std::vector<rt::Ref<rt::ui::Image>> m_stars;
    std::shared_ptr<Control::TabulaControl::WeaponRecord> m_tryWeaponData;

private:
    void OnTry();
    void OnNoThanks();
    void ShowOffer();

    std::shared_ptr<rt::Texture> m_defaultIcon; // the template's picture, for records without one
    int m_opening = 0;
    bool m_done = false;
};

} // namespace Quarr::View
