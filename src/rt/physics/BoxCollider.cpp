#include "rt/physics/BoxCollider.h"

#include "rt/core/Reflect.h"
#include "rt/core/TypeRegistry.h"
#include "rt/physics/detail/BulletTypes.h"

#include <algorithm>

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

float BoxCollider::BuildShape(detail::ShapeSlot& slot, const glm::vec3& scale, float margin) const {
    // Degenerate boxes keep a sliver of thickness so Bullet's solver stays sane.
    const glm::vec3 half = glm::max(glm::abs(m_size * scale) * 0.5f, glm::vec3(1e-4f));
    auto box = std::make_unique<btBoxShape>(detail::ToBt(half));
    // The margin lies inside a box; keep it well inside thin ones.
    box->setMargin(std::min(margin, std::min(half.x, std::min(half.y, half.z)) * 0.2f));
    slot.shape = std::move(box);
    return 8.0f * half.x * half.y * half.z;
}

void BoxCollider::Reflect(FieldVisitor& v) {
    Collider::Reflect(v);
    const glm::vec3 size = m_size, center = m_center;
    v("size", m_size);
    v("center", m_center);
    if (size != m_size || center != m_center) ShapeChanged();
}

} // namespace rt::physics
