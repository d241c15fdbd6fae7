#pragma once
// Light: a directional light shining along its object's forward (+Z) axis. The first enabled and
// active light lights the scene; others are ignored. Template fields: "type" (1 directional, the
// only kind drawn), "color" [r, g, b, a] and "intensity" (a multiplier, 1 by default).

#include "rt/core/Component.h"
#include "rt/core/EnumValues.h"

#include <glm/glm.hpp>

namespace rt {

enum class LightType : int32_t { Spot = 0, Directional = 1, Point = 2 };

class Light : public Behaviour {
public:
    ~Light() override;

    LightType type() const { return m_type; }
    void SetType(LightType type) { m_type = type; }
    const glm::vec4& color() const { return m_color; }
    void SetColor(const glm::vec4& color) { m_color = color; }
    float intensity() const { return m_intensity; }
    void SetIntensity(float intensity) { m_intensity = intensity; }
    // The world direction the light travels in (unit).
    glm::vec3 direction() const;

    // The light that lights the scene: the first enabled and active directional light, or nullptr.
    static Light* Main();

    void OnEnable() override;
    void OnDisable() override;
    void Reflect(FieldVisitor& v) override;

private:
    LightType m_type = LightType::Directional;
    glm::vec4 m_color{1.0f, 0.96f, 0.88f, 1.0f};
    float m_intensity = 1.0f;
};

} // namespace rt

// The values content may hold (rt/core/EnumValues.h).
template <>
inline constexpr int64_t rt::kEnumValueCount<rt::LightType> = 3;
