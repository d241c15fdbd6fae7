/*
 * Keeps the horizontal view of the camera on the same object from shrinking on narrow screens:
 * Awake caches the camera, and LateUpdate recomputes the angle from the current aspect, so a
 * resized screen is followed without an event.
 */
#include "game/Game/HeldWeaponCamera.h"

#include "rt/core/GameObject.h"
#include "rt/core/Reflect.h"
#include "rt/core/TypeRegistry.h"
#include "rt/render/Camera.h"

#include <glm/glm.hpp>

#include <cmath>

RT_REGISTER_COMPONENT(Quarr::Game::HeldWeaponCamera, "Quarr.Game.HeldWeaponCamera");

namespace Quarr::Game {

float HeldWeaponCamera::FieldOfViewFor(float aspect, float fieldOfView, float referenceAspect) {
    // The negated comparisons also catch values that are not numbers, which then leave the angle
    // unchanged.
    if (!(aspect > 0.0f) || !(referenceAspect > 0.0f) || aspect >= referenceAspect) return fieldOfView;
    // Half the width is tan(half angle) * aspect, held constant here: 60 degrees at 0.5625 becomes
    // about 71.6 degrees at 0.45.
    const float halfHeight = std::tan(glm::radians(fieldOfView) * 0.5f) * referenceAspect / aspect;
    return glm::degrees(2.0f * std::atan(halfHeight));
}

void HeldWeaponCamera::Awake() { m_camera = rt::Ref<rt::Camera>(gameObject()->GetComponent<rt::Camera>()); }

void HeldWeaponCamera::LateUpdate() {
    rt::Camera* camera = m_camera.Get();
    if (!camera) return;
    const float wanted = FieldOfViewFor(camera->aspect(), m_fieldOfView, m_referenceAspect);
    if (camera->fieldOfView() != wanted) camera->SetFieldOfView(wanted);
}

void HeldWeaponCamera::Reflect(rt::FieldVisitor& v) {
    v("fieldOfView", m_fieldOfView);
    v("referenceAspect", m_referenceAspect);
}

} // namespace Quarr::Game
