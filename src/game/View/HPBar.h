#pragma once
// The HUD's integrity bar: a main bar and its final segment (from 0 up to the end-of-level
// threshold), each a front fill set at once and a trailing fill that follows ten frames later
// over half a second, and an icon that shakes on every change. Amounts are fill amounts, 0..1.
// Template references: m_defaultFill {fill, fillAfter}, m_endFill {fill, fillAfter}, m_icon;
// all are required. Main thread only.

#include "kits/rx/CompositeDisposable.h"
#include "kits/tween/Tween.h"
#include "rt/core/Component.h"
#include "rt/core/Object.h"

#include <memory>

namespace rt::ui {
class Image;
}

namespace Quarr::View {

class HPBar : public rt::Behaviour {
public:
    // Two images drawn up to a fill amount: the front bar and the trailing bar behind it.
    struct Fill {
        rt::Ref<rt::ui::Image> fill;
        rt::Ref<rt::ui::Image> fillAfter;
        // Both fill amounts to `defalutValue`.
        void Init(float defalutValue) const;
        void Reflect(rt::FieldVisitor& v);
    };

    // Frames before a trailing fill starts to follow, and the seconds it takes.
    static constexpr int TrailDelayFrames = 10;
    static constexpr float TrailDuration = 0.5f;

    // Both bars at `value`, the end segment at min(threshold, value), the icon at scale 1.
    void Init(float value);
    // The front of the main bar to `amount` at once and its trailing bar after the delay; the end
    // segment likewise when `amount` is at or below the threshold; shakes the icon. The delayed
    // tweens belong to no subscription: they run on when the screen is released.
    void SetFill(float amount);
    void Release() {}

    void OnDestroy() override;
    void Reflect(rt::FieldVisitor& v) override;

    Fill m_defaultFill;
    Fill m_endFill;
    rt::Ref<rt::ui::Image> m_icon;
    kits::rx::CompositeDisposable m_rxDisable;
    float m_modelminPercent = 0.15f;

private:
    // Tweens `image`'s fill amount to `amount` after the delay, replacing the one it had running.
    static void Trail(rt::ui::Image* image, float amount, const std::shared_ptr<kits::tween::Tween>& running);

    std::shared_ptr<kits::tween::Tween> m_defaultTrail = std::make_shared<kits::tween::Tween>();
    std::shared_ptr<kits::tween::Tween> m_endTrail = std::make_shared<kits::tween::Tween>();
    kits::tween::Tween m_shake;
};

} // namespace Quarr::View
