#include "game/View/StoreWeaponCamera.h"

#include "rt/core/GameObject.h"
#include "rt/core/Layers.h"
#include "rt/core/Log.h"
#include "rt/core/Reflect.h"
#include "rt/core/Transform.h"
#include "rt/core/TypeRegistry.h"
#include "rt/render/Camera.h"
#include "rt/render/Light.h"
#include "rt/render/Mesh.h"
#include "rt/render/MeshFilter.h"

#include <cmath>
#include <vector>

RT_REGISTER_COMPONENT(Quarr::View::StoreWeaponCamera, "Quarr.View.StoreWeaponCamera");

namespace Quarr::View {
namespace {

void SetLayerRecursively(rt::Transform* t, int layer) {
    t->gameObject()->SetLayer(layer);
    for (int i = 0; i < t->childCount(); ++i) SetLayerRecursively(t->GetChild(i), layer);
}

// The box of the meshes under `go` (its own mesh alone when it has one), in go's local space.
bool LocalMeshBounds(rt::GameObject* go, rt::Bounds& out) {
    if (const rt::MeshFilter* own = go->GetComponent<rt::MeshFilter>(); own && own->meshPtr()) {
        out = own->meshPtr()->bounds();
        return true;
    }
    std::vector<rt::MeshFilter*> filters;
    constexpr bool includeInactive = true;
    go->GetComponentsInChildren(filters, includeInactive);
    const glm::mat4 toLocal = go->transform()->worldToLocalMatrix();
    bool any = false;
    for (const rt::MeshFilter* f : filters) {
        const rt::Mesh* mesh = f->meshPtr();
        if (!mesh) continue;
        const rt::Bounds b = mesh->bounds().Transformed(toLocal * f->transform()->localToWorldMatrix());
        if (!any) {
            out = b;
        } else {
            out.Encapsulate(b.min());
            out.Encapsulate(b.max());
        }
        any = true;
    }
    return any;
}

} // namespace

void StoreWeaponCamera::Awake() { m_camera = rt::Ref<rt::Camera>(gameObject()->GetComponent<rt::Camera>()); }

void StoreWeaponCamera::Start() {
    if (rt::GameObject* go = m_focusGO.Get()) SetCameraFocus(go);
}

void StoreWeaponCamera::TurnToTheLight() {
    rt::Transform* rig = transform()->parent();
    const rt::Light* light = rt::Light::Main();
    if (!rig || !light) return;
    glm::vec3 travel = light->direction();
    travel.y = 0.0f;
    if (glm::dot(travel, travel) < 1e-6f) return; // straight down: every side is lit alike
    travel = glm::normalize(travel);
    // Yaw (degrees) whose forward is `travel` (forward of yaw a: (sin a, 0, cos a)).
    const float lightYaw = glm::degrees(std::atan2(travel.x, travel.z));
    const float cameraYaw = transform()->localEulerAngles().y;
    rig->SetEulerAngles({0.0f, lightYaw + ShoulderAngle - cameraYaw, 0.0f});
}

void StoreWeaponCamera::SetCameraFocus(rt::GameObject* GO) {
    if (!GO) return;
    TurnToTheLight();
    SetLayerRecursively(GO->transform(), rt::Layers::NameToLayer(LayerName));
    rt::Bounds bounds;
    if (!LocalMeshBounds(GO, bounds)) return; // nothing to frame: an empty preview
    // Local position −c, measured in the parent's units: the object's own scale and turn apply.
    const rt::Transform* t = GO->transform();
    GO->transform()->SetLocalPosition(-(t->localRotation() * (t->localScale() * bounds.center)));
    if (rt::Camera* camera = m_camera.Get()) camera->SetOrthographicSize(bounds.size().z * 1.1f);
}

void StoreWeaponCamera::Reflect(rt::FieldVisitor& v) { v("m_focusGO", m_focusGO); }

} // namespace Quarr::View
