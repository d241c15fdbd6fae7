#pragma once
// Internal to rt/render: the cameras, renderers, particle systems and lights that are enabled and active, kept by
// the components themselves (they join in OnEnable and leave in OnDisable or when destroyed), so a
// frame never walks the whole scene to find them. Template objects never join. Main thread only.

#include <cstdint>
#include <vector>

namespace rt {
class Camera;
class Light;
class MeshRenderer;
} // namespace rt
namespace rt::render {
class ParticleSystem;
}

namespace rt::render::detail {

struct RenderRegistry {
    std::vector<Camera*> cameras;         // in the order they were enabled
    std::vector<Light*> lights;           // in the order they were enabled
    std::vector<MeshRenderer*> renderers; // unordered (removal swaps the last one in)
    std::vector<ParticleSystem*> particleSystems; // unordered, as renderers; stepped and drawn
};

RenderRegistry& Registry();

} // namespace rt::render::detail
