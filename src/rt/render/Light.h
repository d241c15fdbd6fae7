#pragma once
// Light: a directional light shining along its object's forward (+Z) axis. The first enabled and
// active light lights the scene; others are ignored.
//
// Template fields (each optional; the loader refuses a value of the wrong type or out of range
// with one error naming the template and the field):
//   "type"             1 directional, the only kind drawn
//   "color"            [r, g, b, a], 0..1
//   "intensity"        multiplier of the colour, 0..8 (1)
//   "skyAmbient"       [r, g, b, a] 0..4: light from the sky on faces turned up (none)
//   "groundAmbient"    [r, g, b, a] 0..4: light bounced off the ground on faces turned down
//                      (none); faces in between blend the two by their normal's height, on top
//                      of RenderSettings' ambient (all of it from above, 60 % from below)
//   "shadows"          whether the light casts shadows (false: a scene asks for them)
//   "shadowResolution" texels along a side of the shadow map, 128..2048 (1024)
//   "shadowStrength"   how much of the light a shadow takes away, 0..1 (0.65)
//   "shadowBias"       metres a surface is moved towards the light before the shadow test, 0..0.5
//   "shadowInterval"   while casters move, a new map is shown every this many frames, 1..10 (4):
//                      it is filled a part a frame over them while the last one is shown, so no
//                      frame pays a whole depth pass (a software rasteriser pays it per pixel)
#include "rt/core/Component.h"
#include "rt/core/EnumValues.h"

#include <glm/glm.hpp>

namespace rt {

enum class LightType : int32_t { Spot = 0, Directional = 1, Point = 2 };

// How the light's shadow map is made and used.
struct ShadowSettings {
    bool enabled = false;
    int32_t resolution = 1024; // texels along a side
    float strength = 0.65f;    // 0: no shadow, 1: no direct light in shadow
    float bias = 0.03f;        // m
    int32_t movingInterval = 4; // frames between new maps while what casts it moves (each filled over them)
};

class Light : public Behaviour {
public:
    ~Light() override;

    LightType type() const { return m_type; }
    void SetType(LightType type) { m_type = type; }
    const glm::vec4& color() const { return m_color; }
    void SetColor(const glm::vec4& color) { m_color = color; }
    float intensity() const { return m_intensity; }
    void SetIntensity(float intensity) { m_intensity = intensity; }
    const glm::vec4& skyAmbient() const { return m_skyAmbient; }
    const glm::vec4& groundAmbient() const { return m_groundAmbient; }
    void SetAmbient(const glm::vec4& sky, const glm::vec4& ground) {
        m_skyAmbient = sky;
        m_groundAmbient = ground;
    }
    const ShadowSettings& shadows() const { return m_shadows; }
    void SetShadows(const ShadowSettings& shadows) { m_shadows = shadows; }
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
    glm::vec4 m_skyAmbient{0.0f, 0.0f, 0.0f, 1.0f};
    glm::vec4 m_groundAmbient{0.0f, 0.0f, 0.0f, 1.0f};
    ShadowSettings m_shadows;
};

} // namespace rt

// The values content may hold (rt/core/EnumValues.h).
template <>
inline constexpr int64_t rt::kEnumValueCount<rt::LightType> = 3;
