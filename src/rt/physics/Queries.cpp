/*
 * Answers ray casts and sphere overlaps by reading the physics world's own trees and shapes. A
 * query gets its world from QueryWorld, which flushes pending body changes, so that call must come
 * before any tree is read. The Raycast overloads and the list form of RaycastAll build on the
 * callback form, which runs one RayCast: broadphase leaves lead to bodies, bodies to their pieces,
 * and hits reach the callback through Report. The callback's answer shortens or ends the walk at
 * every level at once. OverlapSphere instead lets Bullet test a temporary sphere and gathers the
 * colliders behind the contacts.
 */
#include "rt/physics/Queries.h"

#include "rt/core/Assert.h"
#include "rt/core/GameObject.h"
#include "rt/physics/Collider.h"
#include "rt/physics/Rigidbody.h"
#include "rt/physics/detail/WorldImpl.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <LinearMath/btAabbUtil2.h>

namespace rt::physics {
namespace {

using detail::BodyState;
using detail::ToBt;
using detail::ToGlm;

bool InMask(const Collider& c, uint32_t mask) {
    const int layer = c.gameObject()->layer();
    // The range test must come before the shift, since shifting a 32-bit value by a negative count
    // or by 32 and more is undefined. Layer 5 with mask 0x21 gives 0x21 & 0x20, which is non-zero,
    // so it counts; layer 4 does not.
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
    // Checked per collider even after Visible passed the body: a rigidbody may live on while one
    // of its colliders is being destroyed, and its pieces may sit on different layers. A body
    // without colliders also ends here, because ChildCollider then gives null.
    if (!c || c->IsDestroyRequested() || !InMask(*c, mask)) return nullptr;
    return c;
}

// One ray cast. The broadphase trees (and a compound's tree of children) are walked nearest node
// first, skipping nodes beyond the current clip distance, so a closest-hit cast into a dense
// model tests little more than the pieces in front. Box and hull colliders are tested exactly
// (Collider::CastShapeRay); other shapes go through Bullet's convex cast.
class RayCast {
public:
    // The direction must be unit length: entry distances, hit distances and m_limit are compared
    // directly with each other, which works only when one unit along the ray is one metre.
    RayCast(const glm::vec3& origin, const glm::vec3& unitDirection, float length, uint32_t mask,
            const std::function<RayResponse(const RaycastHit&)>& onHit)
        : m_origin(origin), m_direction(unitDirection), m_limit(length), m_mask(mask), m_onHit(onHit) {}

    size_t Run(PhysicsWorld::Impl& w) {
        const btDbvtBroadphase& broadphase = *w.broadphase;
        const Ray world = MakeRay(ToBt(m_origin), ToBt(m_direction));
        // The broadphase keeps its proxies in more than one tree. A clip distance set in one tree
        // carries over to the next, so the later walk can skip more.
        for (const btDbvt& set : broadphase.m_sets) {
            Walk(set.m_root, world, [this](const btDbvtNode* leaf) {
                const auto* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
                CastBody(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            });
            if (m_stopped) break;
        }
        return m_reported;
    }

private:
    // A ray prepared for btRayAabb2: inverse holds the reciprocal of each direction component, and
    // signs picks which corner of the box (0 for the minimum, 1 for the maximum) the ray meets
    // first on each axis.
    struct Ray {
        btVector3 from, direction, inverse;
        unsigned signs[3];
    };

    static Ray MakeRay(const btVector3& from, const btVector3& direction) {
        Ray r{from, direction, {}, {}};
        for (int i = 0; i < 3; ++i) {
            // A zero component gets a huge reciprocal instead of a division by zero. Direction (0,
            // -1, 0) gives signs (0, 1, 0), so on y the ray enters through the box's maximum.
            r.inverse[i] = direction[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / direction[i];
            r.signs[i] = r.inverse[i] < 0;
        }
        return r;
    }

    // Where the ray enters the node's box, or a negative value when it misses it within the
    // current clip distance.
    btScalar Entry(const btDbvtNode* node, const Ray& ray) const {
        const btVector3 bounds[2] = {node->volume.Mins(), node->volume.Maxs()};
        btScalar tmin = 0;
        if (!btRayAabb2(ray.from, ray.inverse, ray.signs, bounds, tmin, 0, m_limit)) return -1;
        // An origin inside the box gives a negative tmin. It is raised to 0 so that callers do not
        // take it for the -1 that means a miss.
        return std::max<btScalar>(tmin, 0);
    }

    // Walks depth first with its own stack, so the walk over a compound's children can run inside
    // the walk over the world. Both read the same m_limit and m_stopped, so a hit on one piece
    // prunes the other pieces and the remaining bodies alike.
    template <class Leaf>
    void Walk(const btDbvtNode* root, const Ray& ray, const Leaf& onLeaf) {
        if (!root || Entry(root, ray) < 0) return;
        struct Pending {
            const btDbvtNode* node;
            btScalar entry;
        };
        std::vector<Pending> stack;
        stack.reserve(64);
        stack.push_back({root, 0});
        while (!stack.empty() && !m_stopped) {
            const Pending top = stack.back();
            stack.pop_back();
            if (top.entry >= m_limit) continue; // clipped since it was pushed
            if (top.node->isleaf()) {
                onLeaf(top.node);
                continue;
            }
            const btDbvtNode* a = top.node->childs[0];
            const btDbvtNode* b = top.node->childs[1];
            btScalar ea = Entry(a, ray), eb = Entry(b, ray);
            // With entries 2 and 5 the nodes are swapped, the one at 5 is pushed first and the one
            // at 2 is popped next. If a hit at 3 then clips the ray, the node at 5 is dropped
            // without being opened.
            if (ea >= 0 && eb >= 0 && ea < eb) { // the nearer one on top
                std::swap(a, b);
                std::swap(ea, eb);
            }
            if (ea >= 0) stack.push_back({a, ea});
            if (eb >= 0) stack.push_back({b, eb});
        }
    }

    void CastBody(const btCollisionObject* object) {
        if (m_stopped || !Visible(object, m_mask)) return;
        const btCollisionShape* shape = object->getCollisionShape();
        const btTransform& pose = object->getWorldTransform();
        if (!shape->isCompound()) {
            // Child index -1 marks a body without a compound; ChildCollider answers it with the
            // body's one collider.
            CastPiece(object, -1, shape, pose);
            return;
        }
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        if (const btDbvt* tree = compound->getDynamicAabbTree()) {
            // The children's tree is in the body's frame, so the ray is moved there. The pose only
            // rotates and translates, so the transposed basis is its inverse and distances stay in
            // metres, comparable with m_limit.
            const Ray local = MakeRay(pose.invXform(ToBt(m_origin)), pose.getBasis().transpose() * ToBt(m_direction));
            Walk(tree->m_root, local, [&](const btDbvtNode* leaf) {
                const int child = leaf->dataAsInt;
                CastPiece(object, child, compound->getChildShape(child), pose * compound->getChildTransform(child));
            });
        } else {
            // A compound without a tree has its children tried in index order; m_limit still
            // rejects hits that lie too far.
            for (int child = 0; child < compound->getNumChildShapes() && !m_stopped; ++child) {
                CastPiece(object, child, compound->getChildShape(child), pose * compound->getChildTransform(child));
            }
        }
    }

    // Here pose is the piece's own world pose, already combined with the body's. The exact test
    // runs in the piece's frame; its distance is used unchanged and only its normal is turned back
    // to world space.
    void CastPiece(const btCollisionObject* object, int child, const btCollisionShape* shape, const btTransform& pose) {
        if (m_stopped) return;
        Collider* c = Touched(object, child, m_mask);
        if (!c) return;
        const btMatrix3x3 toLocal = pose.getBasis().transpose();
        const glm::vec3 from = ToGlm(pose.invXform(ToBt(m_origin)));
        const glm::vec3 direction = ToGlm(toLocal * ToBt(m_direction));
        Collider::ShapeRayHit local;
        switch (WorldInternals::CastShapeRay(*c, from, direction, m_limit, local)) {
        case Collider::RayResult::Miss: return;
        case Collider::RayResult::Hit:
            Report(object, c, local.distance, ToGlm(pose.getBasis() * ToBt(local.normal)));
            return;
        case Collider::RayResult::Unsupported: break;
        }
        // Bullet's cast against this one shape.
        struct Closest final : btCollisionWorld::RayResultCallback {
            btVector3 normal{0, 0, 0};
            btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
                // Storing the fraction makes Bullet ignore farther hits on this shape, and storing
                // the object is what makes hasHit() true afterwards.
                m_closestHitFraction = r.m_hitFraction;
                m_collisionObject = r.m_collisionObject;
                normal = normalInWorldSpace ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
                return r.m_hitFraction;
            }
        } closest;
        const btVector3 origin = ToBt(m_origin);
        const btTransform fromT(btQuaternion::getIdentity(), origin);
        // The segment ends at the current clip distance, so the fraction is a share of m_limit:
        // 0.2 with a limit of 50 is a hit at 10 metres.
        const btTransform toT(btQuaternion::getIdentity(), origin + ToBt(m_direction) * m_limit);
        btCollisionWorld::rayTestSingle(fromT, toT, const_cast<btCollisionObject*>(object), shape, pose, closest);
        if (!closest.hasHit()) return;
        Report(object, c, static_cast<float>(closest.m_closestHitFraction) * m_limit, ToGlm(closest.normal));
    }

    void Report(const btCollisionObject* object, Collider* c, float distance, const glm::vec3& normal) {
        // Written as a negated comparison so that a NaN distance is dropped too. A hit exactly at
        // the limit is also dropped, so of two hits at the same distance the first one to clip the
        // ray wins.
        if (!(distance < m_limit)) return;
        const BodyState* s = detail::StateOf(object);
        RaycastHit hit;
        hit.point = m_origin + m_direction * distance;
        hit.normal = glm::normalize(normal);
        hit.distance = distance;
        hit.collider = c;
        // The state cannot be null here, because Touched found the collider through it. The
        // rigidbody is null for a lone static collider.
        hit.rigidbody = s->rigidbody;
        hit.gameObject = c->gameObject();
        // Counted before the callback answers, so hits that a filter turns down and the hit that
        // stops the cast are included.
        ++m_reported;
        switch (m_onHit(hit)) {
        case RayResponse::Continue: break;
        case RayResponse::ClipHere: m_limit = distance; break;
        case RayResponse::Stop: m_stopped = true; break;
        }
    }

    glm::vec3 m_origin, m_direction;
    float m_limit; // hits must be nearer than this, metres
    uint32_t m_mask;
    // Held by reference: the caller's function must outlive the cast, which it does because
    // RaycastAll runs the RayCast within a single expression.
    const std::function<RayResponse(const RaycastHit&)>& m_onHit;
    bool m_stopped = false;
    size_t m_reported = 0;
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
        // Bullet may pass the probe as either object of the pair, so the other side and its child
        // index are picked by comparing with the probe.
        const bool probeIsFirst = w0->getCollisionObject() == probe;
        const btCollisionObject* other = probeIsFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        Collider* c = Touched(other, probeIsFirst ? index1 : index0, mask);
        if (!c) return 0;
        const Ref<Collider> ref(c);
        // One collider can yield several contact points, so it is looked up before being added.
        // The search starts at `first`: if `out` held three entries on entry, only those from
        // index 3 on are compared, and a collider the caller already had is still added.
        if (std::find(out->begin() + static_cast<std::ptrdiff_t>(first), out->end(), ref) == out->end()) out->push_back(ref);
        return 0;
    }
};

// The world ready for a query, or null.
PhysicsWorld::Impl* QueryWorld() {
    PhysicsWorld* world = PhysicsWorld::Find();
    if (!world) return nullptr;
    PhysicsWorld::Impl& w = world->impl();
    WRK_ASSERT(!w.stepping, "Queries cannot run while the world steps.");
    // Applies body changes made since the last step, so new bodies can be found and removed ones
    // are gone before a tree is walked.
    WorldInternals::Flush(w);
    return &w;
}

} // namespace

size_t RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, uint32_t layerMask,
                  const std::function<RayResponse(const RaycastHit&)>& onHit) {
    const float directionLength = glm::length(direction);
    WRK_ASSERT(directionLength > 0.0f, "A ray needs a direction.");
    PhysicsWorld::Impl* w = QueryWorld();
    // The negated comparisons also turn away NaN. The world has been flushed by this point even
    // when the arguments lead to an early return.
    if (!w || !(directionLength > 0.0f) || !(maxDistance > 0.0f)) return 0;
    const float length = std::min(maxDistance, kMaxRayDistance);
    // Direction (0, 0, 5) with a maxDistance of 20 becomes (0, 0, 1) over 20 metres; the length of
    // the direction does not stretch the ray.
    return RayCast(origin, direction / directionLength, length, layerMask, onHit).Run(*w);
}

size_t RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, uint32_t layerMask,
                  std::vector<RaycastHit>& out) {
    const size_t first = out.size();
    RaycastAll(origin, direction, maxDistance, layerMask, [&out](const RaycastHit& hit) {
        out.push_back(hit);
        return RayResponse::Continue;
    });
    // Hits arrive in tree order, so they are sorted here, and only from `first` on, which leaves
    // the caller's earlier entries in place.
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
              [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return out.size() - first;
}

std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                  uint32_t layerMask) {
    return Raycast(origin, direction, maxDistance, layerMask, RayFilter());
}

std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                  uint32_t layerMask, const RayFilter& keep) {
    std::optional<RaycastHit> closest;
    RaycastAll(origin, direction, maxDistance, layerMask, [&closest, &keep](const RaycastHit& hit) {
        // A skipped hit leaves the clip distance alone, so what lies behind it is still found.
        if (keep && !keep(hit)) return RayResponse::Continue;
        // Each kept hit clips the ray, so the last one kept is the closest. With hits at 9 (kept),
        // 4 (turned down) and 6 (kept), the limit goes to 9, stays at 9, then drops to 6, and 6 is
        // returned.
        if (!closest || hit.distance < closest->distance) closest = hit;
        return RayResponse::ClipHere;
    });
    return closest;
}

size_t OverlapSphere(const glm::vec3& center, float radius, uint32_t layerMask, std::vector<Ref<Collider>>& out) {
    PhysicsWorld::Impl* w = QueryWorld();
    if (!w || !(radius > 0.0f)) return 0;
    btSphereShape sphere(radius);
    // The probe is never added to the world, so other queries cannot find it. It borrows the
    // sphere, and both need to live only until contactTest returns.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    OverlapCollector collector;
    collector.probe = &probe;
    collector.mask = layerMask;
    collector.out = &out;
    // Must be taken before contactTest runs, since both the duplicate search and the returned
    // count start from it.
    collector.first = out.size();
    w->world->contactTest(&probe, collector);
    return out.size() - collector.first;
}

} // namespace rt::physics
