#include "rt/core/MathUtil.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace rt {

glm::quat EulerToQuat(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return glm::normalize(qy * qx * qz);
}

glm::vec3 QuatToEuler(const glm::quat& q) {
    // R = Ry * Rx * Rz; R[row][col] = m[col][row] with glm's column-major matrix.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    auto R = [&](int row, int col) { return m[col][row]; };
    const float sinX = glm::clamp(-R(1, 2), -1.0f, 1.0f);
    float x = std::asin(sinX);
    float y, z;
    if (std::abs(sinX) < 0.9999f) {
        y = std::atan2(R(0, 2), R(2, 2));
        z = std::atan2(R(1, 0), R(1, 1));
    } else { // looking straight up or down: fold Z into Y
        z = 0.0f;
        y = std::atan2(-R(2, 0), R(0, 0));
    }
    return {Repeat360(glm::degrees(x)), Repeat360(glm::degrees(y)), Repeat360(glm::degrees(z))};
}

glm::mat4 TRS(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale) {
    glm::mat4 m = glm::mat4_cast(rotation);
    m[0] *= scale.x;
    m[1] *= scale.y;
    m[2] *= scale.z;
    m[3] = glm::vec4(position, 1.0f);
    return m;
}

float Repeat360(float degrees) {
    float r = std::fmod(degrees, 360.0f);
    if (r < 0.0f) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;
    // Tiny negatives round to 360 after the addition; fold them back to 0.
    return r >= 359.99995f ? 0.0f : r;
}

float DeltaAngle(float degrees) {
    float r = Repeat360(degrees);
    return r > 180.0f ? r - 360.0f : r;
}

} // namespace rt
