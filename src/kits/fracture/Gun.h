#pragma once
// Gun: the fracture kit's gun. Shoots one shot from its own position toward a target transform: a
// ray cast up to maxDistance against layerMask; when the ray meets a piece of a fractured model,
// the piece's cluster takes the damage around the hit point (Connectivity::ApplyShot), pieces
// whose health runs out break loose at the kit's next step, and `impulse` pushes what breaks off.
// Any hit spawns `impactParticle` (when set) under the FractureManager, facing out of the surface.
//
// Template fields: "damage", "radius", "impulse", "falloff" (0 flat, 1 linear), "maxDistance",
// "layerMask", "impactParticle" (a template), "impactLifetime", "target".

#include "kits/fracture/ConnectivityGraph.h"
#include "kits/fracture/ConnectivityListener.h"

#include "rt/core/Component.h"
#include "rt/core/GameObject.h"
#include "rt/core/Layers.h"
#include "rt/core/Object.h"
#include "rt/core/Reflect.h"
#include "rt/core/Transform.h"
#include "rt/physics/Queries.h"

#include <glm/glm.hpp>

#include <cstdint>

namespace kits::fracture {

class Connectivity;

// What one shot did. Pointers are valid until the end of the frame.
struct ShotResult {
    int32_t shotId = 0;          // the caller's label, passed through
    bool hit = false;            // the ray met a collider
    glm::vec3 point{0.0f};       // world hit point, m
    glm::vec3 normal{0.0f};      // world surface normal at the hit
    float distance = 0.0f;       // m from the gun
    rt::GameObject* object = nullptr;   // what was hit
    rt::Transform* piece = nullptr;     // the piece hit, null when not a piece of a model
    uint32_t pieceIndex = 0;
    Connectivity* model = nullptr;      // the piece's model, null when not a piece
    ClusterId cluster = 0;              // the piece's cluster when it was hit
    uint32_t piecesDamaged = 0;
    uint32_t piecesBroken = 0;          // brought to 0 health; they break loose at the next step
};

class Gun final : public rt::Behaviour {
public:
    float damage = 100.0f;  // health taken from the piece hit (and, with falloff, around it)
    float radius = 0.5f;    // m, around the hit point
    float impulse = 150.0f; // N·s along the shot, shared by what it breaks off
    DamageFalloff falloff = DamageFalloff::Linear;
    float maxDistance = 200.0f; // m
    int32_t layerMask = static_cast<int32_t>(rt::Layers::DefaultRaycastLayers);
    rt::Ref<rt::GameObject> impactParticle; // optional
    float impactLifetime = 2.0f; // s before the effect is destroyed; ≤ 0: kept until DestroyFragments

    void SetTarget(rt::Transform* target) { m_target = target; }
    // Which colliders stop a shot (see rt::physics::RayFilter); the shot passes through the rest.
    // Empty (the default): every collider on layerMask stops it.
    void SetRayFilter(rt::physics::RayFilter keep) { m_rayFilter = std::move(keep); }
    rt::Transform* target() const { return m_target.Get(); }

    // One shot toward the target set by SetTarget, or toward `target`. No target, or a target at
    // the gun's own position, shoots nothing (a result without a hit).
    ShotResult Shoot(int32_t shotId);
    ShotResult Shoot(int32_t shotId, rt::Transform* target);
    // One shot along a ray (world; `direction` need not be unit length but must not be zero).
    ShotResult ShootRay(int32_t shotId, const glm::vec3& origin, const glm::vec3& direction);

    void Reflect(rt::FieldVisitor& v) override;

private:
    rt::Ref<rt::Transform> m_target;
    rt::physics::RayFilter m_rayFilter;
};

} // namespace kits::fracture
