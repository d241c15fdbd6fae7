#pragma once
// Scene queries against the physics world, in two tiers: Raycast for the common case (the
// closest hit) and RaycastAll with a callback for everything else.
//
// Queries see bodies as of the last step plus body changes made since (new and removed bodies);
// an object moved or scaled since the last step is found where and as the world last saw it.
// Boxes and convex hulls are met on their exact faces (a hull's faces are those of its points). Objects whose
// destruction was requested count as gone. A collider's object's layer must be in `layerMask`.
// Directions need not be unit length but must not be zero. Without a world nothing is hit.

#include "rt/core/Layers.h"
#include "rt/physics/RaycastHit.h"

#include <functional>
#include <optional>
#include <vector>

namespace rt::physics {

class Collider;

// Rays longer than this are cut to it, metres (an "infinite" ray).
inline constexpr float kMaxRayDistance = 10000.0f;

// The closest hit within maxDistance metres, if any.
std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                  float maxDistance = kMaxRayDistance,
                                  uint32_t layerMask = Layers::DefaultRaycastLayers);

// Which hits a filtered ray stops at: true keeps the hit, false lets the ray pass through that
// collider as if it were not there. Called from inside the query; it must not change the world.
using RayFilter = std::function<bool(const RaycastHit&)>;

// The closest hit within maxDistance metres that `keep` accepts, if any; an empty filter keeps all.
std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                  uint32_t layerMask, const RayFilter& keep);

// Calls `onHit` for hits along the ray in no particular order; its answer decides what comes
// next (see RayResponse). Returns the number of hits reported.
size_t RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, uint32_t layerMask,
                  const std::function<RayResponse(const RaycastHit&)>& onHit);
// Every hit within maxDistance, nearest first, appended to `out`. Returns how many were added.
size_t RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, uint32_t layerMask,
                  std::vector<RaycastHit>& out);

// Every collider touching or inside the sphere, each once, appended to `out`. Returns how many
// were added.
size_t OverlapSphere(const glm::vec3& center, float radius, uint32_t layerMask, std::vector<Ref<Collider>>& out);

} // namespace rt::physics
