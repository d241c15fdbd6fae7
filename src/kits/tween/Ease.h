#pragma once
// Easing curves. Evaluate maps linear progress t in [0, 1] to eased progress; every curve gives
// exactly 0 at t = 0 and exactly 1 at t = 1 (elastic and back overshoot in between).
// The numbering follows the common tweening-library order so templates can store an ease as an
// integer; Unset means "the kit's default" (TweenDefaults::ease).

#include <cstdint>

namespace kits::tween {

enum class Ease : int32_t {
    Unset = 0,
    Linear = 1,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
};

// Eased progress for t (clamped to [0, 1]). Unset evaluates as the kit's default ease.
float Evaluate(Ease ease, float t);

} // namespace kits::tween
