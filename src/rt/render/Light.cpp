/*
 * Keeps the shared registry's list of lights in step with which lights are enabled, and picks the
 * scene's main light from it. Enabling appends a light, while disabling or destroying removes it,
 * so the list runs in order of enabling.
 */
#include "rt/render/Light.h"

#include "rt/core/Reflect.h"
#include "rt/core/Transform.h"
#include "rt/core/TypeRegistry.h"
#include "rt/render/RenderRegistry.h"

#include <algorithm>

namespace rt {

RT_REGISTER_COMPONENT(rt::Light, "rt.Light");

namespace {
void Leave(Light* light) {
    auto& lights = render::detail::Registry().lights;
    lights.erase(std::remove(lights.begin(), lights.end(), light), lights.end());
}
} // namespace

// Leaves the list again even if OnDisable already did, which is harmless, so no dangling pointer
// stays behind.
Light::~Light() { Leave(this); }

glm::vec3 Light::direction() const { return transform()->forward(); }

Light* Light::Main() {
    // A light disabled and enabled again moves to the end, so another directional light may then
    // take over.
    for (Light* light : render::detail::Registry().lights) {
        if (light->type() == LightType::Directional) return light;
    }
    return nullptr;
}

void Light::OnEnable() {
    auto& lights = render::detail::Registry().lights;
    if (std::find(lights.begin(), lights.end(), this) == lights.end()) lights.push_back(this);
}

void Light::OnDisable() { Leave(this); }

void Light::Reflect(FieldVisitor& v) {
    v("type", m_type);
    v("color", m_color, 0.0f, 1.0f);
    v("intensity", m_intensity, 0.0f, 8.0f);
    v("skyAmbient", m_skyAmbient, 0.0f, 4.0f);
    v("groundAmbient", m_groundAmbient, 0.0f, 4.0f);
    v("shadows", m_shadows.enabled);
    v("shadowResolution", m_shadows.resolution, 128, 2048);
    v("shadowStrength", m_shadows.strength, 0.0f, 1.0f);
    v("shadowBias", m_shadows.bias, 0.0f, 0.5f);
    v("shadowInterval", m_shadows.movingInterval, 1, 10);
}

} // namespace rt
