/*
 * Turns a shot into a raycast and passes the damage to the model hit. Both Shoot overloads end in
 * ShootRay, which fills the result in stages and returns early with what is known so far: a miss,
 * a plain hit, or a hit on a bound model with its damage counts.
 */
#include "kits/fracture/Gun.h"

#include "kits/fracture/Connectivity.h"
#include "kits/fracture/FractureManager.h"
#include "kits/fracture/FractureShard.h"

#include "rt/core/Assert.h"
#include "rt/core/TypeRegistry.h"
#include "rt/physics/Queries.h"


RT_REGISTER_COMPONENT(kits::fracture::Gun, "kits.fracture.Gun");

namespace kits::fracture {

ShotResult Gun::Shoot(int32_t shotId) { return Shoot(shotId, m_target.Get()); }

ShotResult Gun::Shoot(int32_t shotId, rt::Transform* target) {
    if (!target || target->IsDestroyRequested()) {
        ShotResult miss;
        miss.shotId = shotId;
        return miss;
    }
    const glm::vec3 origin = transform()->position();
    const glm::vec3 direction = target->position() - origin;
    // Squared length, so this catches targets within a micrometre (1e-6 m) and keeps a zero
    // direction from ShootRay.
    if (glm::dot(direction, direction) < 1e-12f) {
        ShotResult miss;
        miss.shotId = shotId;
        return miss;
    }
    return ShootRay(shotId, origin, direction);
}

ShotResult Gun::ShootRay(int32_t shotId, const glm::vec3& origin, const glm::vec3& direction) {
    WRK_ASSERT(glm::dot(direction, direction) > 0.0f, "shoot in some direction");
    ShotResult result;
    result.shotId = shotId;
    const auto hit = rt::physics::Raycast(origin, direction, maxDistance, static_cast<uint32_t>(layerMask), m_rayFilter);
    if (!hit) return result;
    result.hit = true;
    result.point = hit->point;
    result.normal = hit->normal;
    result.distance = hit->distance;
    result.object = hit->gameObject.Get();

    // Comes before the piece check, so hits on ordinary objects get the effect too.
    if (rt::GameObject* effect = impactParticle.Get()) {
        FractureManager::Instance().SpawnEffect(*effect, hit->point, hit->normal, impactLifetime);
    }
    FractureShard* shard = result.object ? result.object->GetComponent<FractureShard>() : nullptr;
    Connectivity* model = shard ? shard->owner() : nullptr;
    if (!model || !model->IsBound()) return result;

    result.piece = result.object->transform();
    result.pieceIndex = shard->piece();
    result.model = model;
    result.cluster = model->Graph()->ClusterOf(shard->piece());
    // Negative settings clamp to zero, so a damage of -5 does nothing instead of adding health.
    const DamageSettings settings{std::max(radius, 0.0f), std::max(damage, 0.0f), falloff};
    // Normalising keeps the push independent of ray length: direction (0, 0, 4) with impulse 150
    // gives (0, 0, 150).
    const DamageReport report = model->ApplyShot(shard->piece(), hit->point, glm::normalize(direction) * impulse, settings);
    result.piecesDamaged = report.damaged;
    result.piecesBroken = report.broken;
    return result;
}

// The ray filter is not reflected, so it has to be set from code.
void Gun::Reflect(rt::FieldVisitor& v) {
    v("damage", damage);
    v("radius", radius);
    v("impulse", impulse);
    v("falloff", falloff);
    v("maxDistance", maxDistance);
    v("layerMask", layerMask);
    v("impactParticle", impactParticle);
    v("impactLifetime", impactLifetime);
    v("target", m_target);
}

} // namespace kits::fracture
