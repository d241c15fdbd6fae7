#pragma once
// The options popup: the sound and vibration switches (picture and tint show each one's state:
// the on picture in white, the off picture in grey) and the rate button, which opens the game's
// store page (KeyBundle's AppAdress) in the system's browser. Switching vibration on vibrates the
// device once, as a sample. The switches and the rate button drop the taps of the 10 frames after
// one passes; the close button does not.
// Template references: m_close, m_soundBtn, m_hapticBtn, m_rateBtn (buttons),
// m_soundToggleImage, m_hapticToggleImage (images), m_toggleOn, m_toggleOff (pictures).

#include "M/UI/MUIItem.h"
#include "rt/core/Object.h"
#include "rt/core/Reflect.h"
#include "rt/render/Texture.h"

namespace rt::ui {
class Button;
class Image;
} // namespace rt::ui

namespace Quarr::View {

class OptionUI : public M::MUIItem {
public:
    static constexpr int SwitchThrottleFrames = 10;
    static constexpr glm::vec4 OnTint{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr glm::vec4 OffTint{0.5f, 0.5f, 0.5f, 1.0f};

    // Shows both switches' states.
    void Init() override;
    void Release() override {}

    void Start() override;
    void Reflect(rt::FieldVisitor& v) override;

    rt::Ref<rt::ui::Button> m_close;
    rt::Ref<rt::ui::Button> m_soundBtn;
    rt::Ref<rt::ui::Button> m_hapticBtn;
    rt::Ref<rt::ui::Button> m_rateBtn;
    rt::Ref<rt::ui::Image> m_soundToggleImage;
    rt::Ref<rt::ui::Image> m_hapticToggleImage;
    rt::AssetRef<rt::Texture> m_toggleOn;
    rt::AssetRef<rt::Texture> m_toggleOff;
};

} // namespace Quarr::View
