#pragma once
// The one place where Euler angles, quaternions and matrices meet.
//
// World: left-handed, +X right, +Y up, +Z forward. Euler angles are degrees and apply Z first,
// then X, then Y: q = qY * qX * qZ. A positive X angle tilts a forward view down, a positive Y angle
// turns it right. Angles read back lie in [0, 360).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace rt {

glm::quat EulerToQuat(const glm::vec3& degrees);
glm::vec3 QuatToEuler(const glm::quat& q);
// Translation * rotation * scale.
glm::mat4 TRS(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale);
// Wraps an angle into [0, 360).
float Repeat360(float degrees);
// Wraps an angle into (-180, 180].
float DeltaAngle(float degrees);

struct Rect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    glm::vec2 min() const { return {x, y}; }
    glm::vec2 max() const { return {x + width, y + height}; }
    glm::vec2 size() const { return {width, height}; }
    glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(const glm::vec2& p) const { return p.x >= x && p.x <= xMax() && p.y >= y && p.y <= yMax(); }
    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace rt
