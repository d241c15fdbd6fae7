#pragma once
// Frames one weapon model for the store's orthographic preview camera.
//
// The component sits on the preview camera's object; the camera (a texture camera drawing only
// the "StoreUI" layer, whose picture the store's details panel shows) is taken when it wakes.
// SetCameraFocus(GO) puts GO and everything under it on the "StoreUI" layer, moves GO so that the
// centre of its meshes sits at its parent's origin, and sets the camera's orthographic size to
// 1.1 × the meshes' depth (their size along the local z axis, the length of a weapon). The bounds
// are those of GO's own mesh when it has one, else of every mesh under it, in GO's local space.
// When it starts it frames `m_focusGO`, the object set on the template.
// Lighting: the preview is lit by the scene's light (the one light the renderer draws with), so
// each framing also turns the whole preview (the camera's parent) about the vertical so that the
// camera looks ShoulderAngle degrees aside from where that light travels: the light falls on the
// side of the weapon the camera sees, over the viewer's shoulder.

#include "rt/core/Component.h"
#include "rt/core/Object.h"

namespace rt {
class Camera;
class GameObject;
} // namespace rt

namespace Quarr::View {

class StoreWeaponCamera : public rt::Behaviour {
public:
    static constexpr const char* LayerName = "StoreUI";

    // Degrees between the camera's view and the scene light's travel, seen from above.
    static constexpr float ShoulderAngle = -30.0f;

    void SetCameraFocus(rt::GameObject* GO);
    rt::Camera* camera() const { return m_camera.Get(); }

    void Awake() override;
    void Start() override;
    void Reflect(rt::FieldVisitor& v) override;

    rt::Ref<rt::GameObject> m_focusGO;

private:
    void TurnToTheLight();

    rt::Ref<rt::Camera> m_camera;
};

} // namespace Quarr::View
