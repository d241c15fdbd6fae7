/*
 * Keeps the registry's shared list of lights in step with which are enabled; Main searches that
 * list.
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
// Does nothing for a light that is not listed, so the destructor can call it after OnDisable
// already has.
void Leave(Light* light) {
    auto& lights = render::detail::Registry().lights;
    lights.erase(std::remove(lights.begin(), lights.end(), light), lights.end());
}
} // namespace

Light::~Light() { Leave(this); }

glm::vec3 Light::direction() const { return transform()->forward(); }

// The first directional light in the list wins, so the order of enabling decides; nullptr when
// there is none.
Light* Light::Main() {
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
    v("color", m_color);
    v("intensity", m_intensity);
}

} // namespace rt
