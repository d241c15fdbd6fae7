#include "rt/physics/Queries.h"

#include "rt/core/GameObject.h"
#include "rt/physics/Collider.h"
#include "rt/physics/Rigidbody.h"
#include "rt/physics/detail/WorldImpl.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace rt::physics {
namespace {

using detail::BodyState;
using detail::ToBt;
using detail::ToGlm;

bool InMask(const Collider& c, uint32_t mask) {
    const int layer = c.gameObject()->layer();
    return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0;
}

// A body queries may see: its owner is not being destroyed, and a lone collider is in the mask
// (a compound's pieces are checked one by one, per hit).
bool Visible(const btCollisionObject* object, uint32_t mask) {
    const BodyState* s = detail::StateOf(object);
    if (!s) return false;
    if (s->rigidbody) return !s->rigidbody->IsDestroyRequested();
    return s->staticCollider && !s->staticCollider->IsDestroyRequested() && InMask(*s->staticCollider, mask);
}

// The collider a query touched, when it counts.
Collider* Touched(const btCollisionObject* object, int childIndex, uint32_t mask) {
    const BodyState* s = detail::StateOf(object);
    Collider* c = s ? detail::ChildCollider(*s, childIndex) : nullptr;
    if (!c || c->IsDestroyRequested() || !InMask(*c, mask)) return nullptr;
    return c;
}

struct RayCollector final : btCollisionWorld::RayResultCallback {
    btVector3 from, to;
    float length = 0.0f;
    uint32_t mask = 0;
    const std::function<RayResponse(const RaycastHit&)>* onHit = nullptr;
    bool stopped = false;
    size_t reported = 0;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (stopped || !RayResultCallback::needsCollision(proxy)) return false;
        return Visible(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = Touched(r.m_collisionObject, child, mask);
        if (!c || stopped) return m_closestHitFraction;
        const BodyState* s = detail::StateOf(r.m_collisionObject);
        RaycastHit hit;
        hit.point = ToGlm(from.lerp(to, r.m_hitFraction));
        const btVector3 normal =
            normalInWorldSpace ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        hit.normal = glm::normalize(ToGlm(normal));
        hit.distance = static_cast<float>(r.m_hitFraction) * length;
        hit.collider = c;
        hit.rigidbody = s->rigidbody;
        hit.gameObject = c->gameObject();
        ++reported;
        m_collisionObject = r.m_collisionObject;
        switch ((*onHit)(hit)) {
        case RayResponse::Continue: break;
        case RayResponse::ClipHere: m_closestHitFraction = r.m_hitFraction; break;
        case RayResponse::Stop:
            stopped = true;
            m_closestHitFraction = 0;
            break;
        }
        return m_closestHitFraction;
    }
};

struct OverlapCollector final : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* probe = nullptr;
    uint32_t mask = 0;
    std::vector<Ref<Collider>>* out = nullptr;
    size_t first = 0; // where this query's results start in `out`

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!ContactResultCallback::needsCollision(proxy)) return false;
        return Visible(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask);
    }

    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        const bool probeIsFirst = w0->getCollisionObject() == probe;
        const btCollisionObject* other = probeIsFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        Collider* c = Touched(other, probeIsFirst ? index1 : index0, mask);
        if (!c) return 0;
        const Ref<Collider> ref(c);
        if (std::find(out->begin() + static_cast<std::ptrdiff_t>(first), out->end(), ref) == out->end()) out->push_back(ref);
        return 0;
    }
};

// The world ready for a query, or null.
PhysicsWorld::Impl* QueryWorld() {
    PhysicsWorld* world = PhysicsWorld::Find();
    if (!world) return nullptr;
    PhysicsWorld::Impl& w = world->impl();
    assert(!w.stepping && "Queries cannot run while the world steps.");
    WorldInternals::Flush(w);
    return &w;
}

} // namespace

size_t RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, uint32_t layerMask,
                  const std::function<RayResponse(const RaycastHit&)>& onHit) {
    const float directionLength = glm::length(direction);
    assert(directionLength > 0.0f && "A ray needs a direction.");
    PhysicsWorld::Impl* w = QueryWorld();
    if (!w || !(directionLength > 0.0f) || !(maxDistance > 0.0f)) return 0;
    const float length = std::min(maxDistance, kMaxRayDistance);
    RayCollector collector;
    collector.from = ToBt(origin);
    collector.to = ToBt(origin + direction * (length / directionLength));
    collector.length = length;
    collector.mask = layerMask;
    collector.onHit = &onHit;
    w->world->rayTest(collector.from, collector.to, collector);
    return collector.reported;
}

size_t RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, uint32_t layerMask,
                  std::vector<RaycastHit>& out) {
    const size_t first = out.size();
    RaycastAll(origin, direction, maxDistance, layerMask, [&out](const RaycastHit& hit) {
        out.push_back(hit);
        return RayResponse::Continue;
    });
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
              [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return out.size() - first;
}

std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                  uint32_t layerMask) {
    std::optional<RaycastHit> closest;
    RaycastAll(origin, direction, maxDistance, layerMask, [&closest](const RaycastHit& hit) {
        if (!closest || hit.distance < closest->distance) closest = hit;
        return RayResponse::ClipHere;
    });
    return closest;
}

size_t OverlapSphere(const glm::vec3& center, float radius, uint32_t layerMask, std::vector<Ref<Collider>>& out) {
    PhysicsWorld::Impl* w = QueryWorld();
    if (!w || !(radius > 0.0f)) return 0;
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    OverlapCollector collector;
    collector.probe = &probe;
    collector.mask = layerMask;
    collector.out = &out;
    collector.first = out.size();
    w->world->contactTest(&probe, collector);
    return out.size() - collector.first;
}

} // namespace rt::physics
