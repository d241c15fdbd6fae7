#pragma once
// An axis-aligned box in the object's local space.

#include "rt/physics/Collider.h"

namespace rt::physics {

class BoxCollider final : public Collider {
public:
    const glm::vec3& size() const { return m_size; } // local units, before scale
    void SetSize(const glm::vec3& size);
    const glm::vec3& center() const { return m_center; } // local position of the box's centre
    void SetCenter(const glm::vec3& center);

    void Reflect(FieldVisitor& v) override;

protected:
    float BuildShape(detail::ShapeSlot& slot, const glm::vec3& scale, float margin) const override;
    glm::vec3 ShapeOrigin() const override { return m_center; }
    RayResult CastShapeRay(const glm::vec3& scale, const glm::vec3& from, const glm::vec3& direction, float maxDistance,
                           ShapeRayHit& hit) const override;

private:
    // Half extents of the shape built for world scale `scale`, metres.
    glm::vec3 HalfExtents(const glm::vec3& scale) const;

    glm::vec3 m_size{1.0f};
    glm::vec3 m_center{0.0f};
};

} // namespace rt::physics
