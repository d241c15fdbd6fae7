#include "rt/physics/BoxCollider.h"

#include "rt/core/Reflect.h"
#include "rt/core/TypeRegistry.h"
#include "rt/physics/detail/BulletTypes.h"

#include <algorithm>
#include <cmath>
#include <utility>

RT_REGISTER_COMPONENT(rt::physics::BoxCollider, "rt.BoxCollider");

namespace rt::physics {

void BoxCollider::SetSize(const glm::vec3& size) {
    if (size == m_size) return;
    m_size = size;
    ShapeChanged();
}

void BoxCollider::SetCenter(const glm::vec3& center) {
    if (center == m_center) return;
    m_center = center;
    ShapeChanged();
}

glm::vec3 BoxCollider::HalfExtents(const glm::vec3& scale) const {
    // Degenerate boxes keep a sliver of thickness so Bullet's solver stays sane.
    return glm::max(glm::abs(m_size * scale) * 0.5f, glm::vec3(1e-4f));
}

float BoxCollider::BuildShape(detail::ShapeSlot& slot, const glm::vec3& scale, float margin) const {
    const glm::vec3 half = HalfExtents(scale);
    auto box = std::make_unique<btBoxShape>(detail::ToBt(half));
    // The margin lies inside a box; keep it well inside thin ones.
    box->setMargin(std::min(margin, std::min(half.x, std::min(half.y, half.z)) * 0.2f));
    slot.shape = std::move(box);
    return 8.0f * half.x * half.y * half.z;
}

Collider::RayResult BoxCollider::CastShapeRay(const glm::vec3& scale, const glm::vec3& from, const glm::vec3& direction,
                                              float maxDistance, ShapeRayHit& hit) const {
    // Slabs: the ray enters the box at the latest of its three entries and must do so before
    // its earliest exit.
    const glm::vec3 half = HalfExtents(scale);
    float enter = -1.0f, exit = maxDistance;
    int enterAxis = -1;
    for (int axis = 0; axis < 3; ++axis) {
        const float o = from[axis], d = direction[axis];
        if (std::abs(d) < 1e-12f) {
            if (o < -half[axis] || o > half[axis]) return RayResult::Miss;
            continue;
        }
        float near = (-half[axis] - o) / d, far = (half[axis] - o) / d;
        if (near > far) std::swap(near, far);
        if (near > enter) {
            enter = near;
            enterAxis = axis;
        }
        exit = std::min(exit, far);
        if (enter > exit) return RayResult::Miss;
    }
    // Starting inside (no entry ahead of the origin) is no hit, as with Bullet's casts.
    if (enterAxis < 0 || enter < 0.0f || enter >= maxDistance) return RayResult::Miss;
    hit.distance = enter;
    hit.normal = glm::vec3(0.0f);
    hit.normal[enterAxis] = direction[enterAxis] > 0.0f ? -1.0f : 1.0f;
    return RayResult::Hit;
}

void BoxCollider::Reflect(FieldVisitor& v) {
    Collider::Reflect(v);
    const glm::vec3 size = m_size, center = m_center;
    v("size", m_size);
    v("center", m_center);
    if (size != m_size || center != m_center) ShapeChanged();
}

} // namespace rt::physics
