#pragma once
// On the rig's weapon camera (game/Game/HeldWeaponView.h): keeps the held weapon at the same place
// across the width of any portrait screen. On a screen as wide as `referenceAspect` (width over
// height) or wider the camera's vertical field of view is `fieldOfView`; on a narrower (taller)
// one it opens so that the horizontal view stays that of the reference screen, and the weapon,
// laid out for the reference screen, is neither pushed off the right edge nor drawn larger.
// Set before each frame is drawn (LateUpdate). Template fields: fieldOfView (degrees, default
// 60), referenceAspect (default 720 / 1280).

#include "rt/core/Component.h"
#include "rt/core/Object.h"

namespace rt {
class Camera;
}

namespace Quarr::Game {

class HeldWeaponCamera : public rt::Behaviour {
public:
    // The vertical field of view (degrees) for a screen of `aspect` (width over height).
    static float FieldOfViewFor(float aspect, float fieldOfView, float referenceAspect);

    void Awake() override;
    void LateUpdate() override;
    void Reflect(rt::FieldVisitor& v) override;

private:
    rt::Ref<rt::Camera> m_camera;
    float m_fieldOfView = 60.0f;
    float m_referenceAspect = 720.0f / 1280.0f;
};

} // namespace Quarr::Game
