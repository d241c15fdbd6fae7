// The physics world. Sections, in order:
//   the one world: its creation, the frame hook, settings, gravity and counts
//   the body table: ids with generations; adding to and removing from the Bullet world
//   building and dropping bodies: lazy, from the pending lists
//   around the simulation: watching moves and scales, transforms -> Bullet, Bullet -> transforms
//   collision-start events: gathered after the step, then dispatched
//   the step: pending bodies, watches, sync, simulation, sync back, events, in that order

#include "rt/physics/PhysicsWorld.h"

#include "rt/core/App.h"
#include "rt/core/Assert.h"
#include "rt/core/GameObject.h"
#include "rt/core/Log.h"
#include "rt/core/Scene.h"
#include "rt/core/Time.h"
#include "rt/core/Transform.h"
#include "rt/physics/Collider.h"
#include "rt/physics/Rigidbody.h"
#include "rt/physics/detail/DynamicsWorld.h"
#include "rt/physics/detail/WorldImpl.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>

namespace rt::physics {

using detail::BodyState;
using detail::Motion;
using detail::ToBt;
using detail::ToGlm;

// --- the one world ----------------------------------------------------------------------------
namespace {

// Lives for the whole process (never destroyed at exit, like the object store it refers to).
struct Globals {
    // Null until Get makes a world, and again after Clear.
    std::unique_ptr<PhysicsWorld> world;
    WorldSettings settings; // for worlds made from now on
    // The first world gets epoch 1. A body keeps the epoch it was registered under, which tells an
    // id of the present world from one left by an earlier world.
    uint32_t epoch = 0;     // worlds made so far
    bool installed = false;
};

Globals& G() {
    static auto* globals = new Globals();
    return *globals;
}

// The flag outlives each world, so a world made again after Clear does not add a second frame
// hook. The hook uses Find rather than Get: a frame without a world steps nothing and makes none.
void InstallOnce() {
    if (G().installed) return;
    G().installed = true;
    App::AddHook(FrameKey::Physics, [] {
        if (PhysicsWorld* world = PhysicsWorld::Find()) world->Step(Time::fixedDeltaTime());
    });
    App::AddShutdownCall([] { PhysicsWorld::Clear(); });
}

bool IsLive(const Behaviour& b) { return b.isActiveAndEnabled(); }

} // namespace

// Null when there is no world. The WorldInternals functions that take an Impl pointer accept null
// and then only drop the objects, without touching lists or the body table.
PhysicsWorld::Impl* CurrentImpl() { return G().world ? &G().world->impl() : nullptr; }

PhysicsWorld::PhysicsWorld() : m_impl(std::make_unique<Impl>()) {
    Impl& w = *m_impl;
    // A copy: a later Configure reaches this world only through its gravity.
    w.settings = G().settings;
    w.epoch = ++G().epoch;
    btDefaultCollisionConstructionInfo construction;
    // The pool that holds every pair's algorithm takes the largest kind: ours too.
    construction.m_customCollisionAlgorithmMaxElementSize = static_cast<int>(sizeof(detail::ConvexPairAlgorithm));
    w.configuration = std::make_unique<btDefaultCollisionConfiguration>(construction);
    w.dispatcher = std::make_unique<btCollisionDispatcher>(w.configuration.get());
    if (w.settings.rememberSeparation) {
        w.penetration = std::make_unique<btGjkEpaPenetrationDepthSolver>();
        w.convexPairs = std::make_unique<detail::ConvexPairAlgorithm::CreateFunc>(w.penetration.get());
        // Bullet looks the algorithm up by the ordered pair of shape types, so hull-box and
        // box-hull each need an entry. Pairs not registered here, such as box-box, keep Bullet's
        // own algorithms.
        w.dispatcher->registerCollisionCreateFunc(CONVEX_HULL_SHAPE_PROXYTYPE, CONVEX_HULL_SHAPE_PROXYTYPE, w.convexPairs.get());
        w.dispatcher->registerCollisionCreateFunc(CONVEX_HULL_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, w.convexPairs.get());
        w.dispatcher->registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, CONVEX_HULL_SHAPE_PROXYTYPE, w.convexPairs.get());
    }
    w.broadphase = std::make_unique<btDbvtBroadphase>();
    w.solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    w.world = std::make_unique<detail::DynamicsWorld>(w.dispatcher.get(), w.broadphase.get(), w.solver.get(),
                                                      w.configuration.get());
    w.world->setGravity(ToBt(w.settings.gravity));
    // At least one iteration, even if the settings ask for zero or fewer.
    w.world->getSolverInfo().m_numIterations = std::max(1, w.settings.solverIterations);
    // Static bodies update their bounds when they move (see the step); sleeping ones need none.
    w.world->setForceUpdateAllAabbs(false);
    // A Bullet global, not a member of the world, so it is written again for each world made.
    gDeactivationTime = w.settings.timeToSleep;
}

PhysicsWorld::~PhysicsWorld() {
    Impl& w = *m_impl;
    // Components outlive the world. A flag left set would make QueueBody and QueueCollider ignore
    // them when a later world wants them.
    for (const Ref<Rigidbody>& ref : w.pendingBodies) {
        if (Rigidbody* rb = ref.Get()) rb->m_queued = false;
    }
    for (const Ref<Collider>& ref : w.pendingColliders) {
        if (Collider* c = ref.Get()) c->m_queued = false;
    }
    // The Bullet bodies belong to their BodyStates, not to the world, so they are only taken out
    // here. Clearing inWorld makes a later RemoveFromWorld return before it looks at lists that no
    // longer exist.
    for (BodyState* state : w.live) {
        w.world->removeRigidBody(state->body.get());
        state->inWorld = false;
    }
    // This walks the slots and not the live list because a state can hold an id while its body is
    // dropped and waiting for a rebuild.
    for (Impl::Slot& slot : w.slots) {
        if (slot.state) slot.state->id = {};
    }
    w.live.clear();
    w.statics.clear();
    w.rigidbodies.clear();
}

PhysicsWorld& PhysicsWorld::Get() {
    Globals& g = G();
    if (!g.world) {
        g.world.reset(new PhysicsWorld()); // private constructor: one world, made here only
        InstallOnce();
        if (g.world->m_impl->epoch > 1) {
            // A world made again after Clear: bodies still in the scenes join it.
            Impl& w = *g.world->m_impl;
            SceneManager::ForEachComponent([&w](Component* c) {
                if (auto* rb = dynamic_cast<Rigidbody*>(c); rb && rb->isActiveAndEnabled()) WorldInternals::QueueBody(w, rb);
                if (auto* collider = dynamic_cast<Collider*>(c); collider && collider->isActiveAndEnabled()) {
                    WorldInternals::QueueCollider(w, collider);
                }
                return true;
            });
        }
    }
    return *g.world;
}

PhysicsWorld* PhysicsWorld::Find() { return G().world.get(); }

// With a world already made, only gravity takes effect at once; the other values wait for the next
// world.
void PhysicsWorld::Configure(const WorldSettings& settings) {
    G().settings = settings;
    if (G().world) G().world->SetGravity(settings.gravity);
}

// The reference points into the world while there is one, so it must not be kept across Clear.
const WorldSettings& PhysicsWorld::Settings() { return G().world ? G().world->m_impl->settings : G().settings; }

void PhysicsWorld::Clear() {
    // inStep covers the whole of Step, listeners included, while stepping covers only Bullet's own
    // part. Clearing from a listener would destroy the Impl that Step is still using.
    WRK_ASSERT(!(G().world && G().world->m_impl->inStep),
               "PhysicsWorld::Clear called during a step (from a collision listener?).");
    G().world.reset();
}

// False while collision listeners run, since the flag is cleared before events are sent.
bool PhysicsWorld::IsStepping() const { return m_impl->stepping; }

void PhysicsWorld::SyncBodies() { WorldInternals::Flush(*m_impl); }

glm::vec3 PhysicsWorld::gravity() const { return m_impl->settings.gravity; }

void PhysicsWorld::SetGravity(const glm::vec3& gravity) {
    Impl& w = *m_impl;
    w.settings.gravity = gravity;
    w.world->setGravity(ToBt(gravity));
    // Bodies take the world's gravity when added; refresh those already in.
    for (BodyState* state : w.rigidbodies) {
        if (state->motion != Motion::Dynamic) continue;
        // Bodies with gravity switched off keep the zero gravity BuildRigidbody gave them.
        if (state->rigidbody && !state->rigidbody->useGravity()) continue;
        state->body->setGravity(ToBt(gravity));
        // A sleeping body would hang where it is under the new pull, so it is woken.
        state->body->activate(true);
    }
}

// Queued bodies are built first so that they count. The number takes in lone static colliders as
// well as rigidbodies.
size_t PhysicsWorld::BodyCount() const {
    WorldInternals::Flush(*m_impl);
    return m_impl->live.size();
}

size_t PhysicsWorld::DynamicBodyCount() const {
    WorldInternals::Flush(*m_impl);
    return m_impl->dynamicCount;
}

size_t PhysicsWorld::AwakeDynamicBodyCount() const {
    WorldInternals::Flush(*m_impl);
    size_t n = 0;
    for (const BodyState* state : m_impl->rigidbodies) n += state->motion == Motion::Dynamic && state->body->isActive();
    return n;
}

size_t PhysicsWorld::BroadphaseRebuildCount() const { return m_impl->broadphaseRebuilds; }

size_t PhysicsWorld::BodyBuildCount() const { return m_impl->bodyBuilds; }

// Counts manifolds, not touching pairs. ConvexPairAlgorithm takes its manifold before it tests the
// distance, so two hulls that are near but apart count too, and a compound can have several with
// one partner. Nothing is flushed here: queued bodies have no manifolds yet.
size_t PhysicsWorld::ContactPairCount() const { return static_cast<size_t>(m_impl->dispatcher->getNumManifolds()); }

// --- the body table ---------------------------------------------------------------------------

void WorldInternals::Register(Impl& w, BodyState& state) {
    if (state.id && state.worldEpoch == w.epoch) return;
    uint32_t index;
    if (!w.freeSlots.empty()) {
        index = w.freeSlots.back();
        w.freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(w.slots.size());
        w.slots.emplace_back();
    }
    Impl::Slot& slot = w.slots[index];
    ++w.registered;
    slot.state = &state;
    state.id = {index, slot.generation};
    state.worldEpoch = w.epoch;
}

void WorldInternals::Unregister(Impl& w, BodyState& state) {
    // An id from an earlier world would index the wrong table, so it is just forgotten.
    if (!state.id || state.worldEpoch != w.epoch) {
        state.id = {};
        return;
    }
    Impl::Slot& slot = w.slots[state.id.index];
    WRK_ASSERT(slot.state == &state, "Body table out of step with its bodies.");
    slot.state = nullptr;
    // Ids given out before stop matching. If {5, 2} is released, the next body in slot 5 is {5,
    // 3}.
    ++slot.generation;
    w.freeSlots.push_back(state.id.index);
    state.id = {};
}

void WorldInternals::AddToWorld(Impl& w, BodyState& state) {
    // The body must be built and outside the world. Its motion must be final too, because the
    // dynamic count is raised here and lowered in RemoveFromWorld from the same field.
    WRK_ASSERT(state.body && !state.inWorld, "Adding a body twice, or one that was never built.");
    WRK_ASSERT(!w.stepping, "Bodies change only outside the step.");
    state.body->setUserPointer(&state);
    w.world->addRigidBody(state.body.get());
    state.inWorld = true;
    // Each state remembers its place in the lists, so RemoveFromWorld needs no search.
    state.liveIndex = w.live.size();
    w.live.push_back(&state);
    // Lone colliders and rigidbodies are watched by different code. A rigidbody of static type
    // still goes to the second list, as it has no staticCollider.
    if (state.staticCollider) {
        state.watchIndex = w.statics.size();
        w.statics.push_back({state.transform, state.syncedVersion, &state});
    } else {
        state.watchIndex = w.rigidbodies.size();
        w.rigidbodies.push_back(&state);
    }
    if (state.motion == Motion::Dynamic) ++w.dynamicCount;
}

namespace {

// Takes the entry at `index` out of a list by moving the last one into its place; `place` gives
// the moved entry's index field.
template <class T, class Place>
void SwapRemove(std::vector<T>& list, size_t index, const Place& place) {
    WRK_ASSERT(index < list.size(), "A body in the world is missing from its list.");
    // Constant time, at the price of order: taking index 1 out of a, b, c, d leaves a, d, c, and
    // d's index field becomes 1.
    list[index] = list.back();
    list.pop_back();
    // When the last entry itself was removed, nothing moved and there is no index to correct.
    if (index < list.size()) place(list[index]) = index;
}

} // namespace

void WorldInternals::RemoveFromWorld(Impl* w, BodyState& state) {
    if (!state.inWorld) return;
    // Cleared before the world check, so a body whose world is gone is also marked as out.
    state.inWorld = false;
    if (!w || state.worldEpoch != w->epoch) return; // its world is gone
    WRK_ASSERT(!w->stepping, "Bodies change only outside the step.");
    // Bullet keeps a raw pointer to the body, so this must come before the owner resets it.
    w->world->removeRigidBody(state.body.get());
    WRK_ASSERT(w->live[state.liveIndex] == &state, "A body in the world is missing from the live list.");
    SwapRemove(w->live, state.liveIndex, [](BodyState* s) -> size_t& { return s->liveIndex; });
    if (state.staticCollider) {
        SwapRemove(w->statics, state.watchIndex, [](Impl::StaticWatch& s) -> size_t& { return s.state->watchIndex; });
    } else {
        SwapRemove(w->rigidbodies, state.watchIndex, [](BodyState* s) -> size_t& { return s->watchIndex; });
    }
    if (state.motion == Motion::Dynamic) --w->dynamicCount;
}

// --- building and dropping bodies -------------------------------------------------------------

void WorldInternals::QueueBody(Impl& w, Rigidbody* rb) {
    // The flag keeps a component from being listed twice. Flush clears it when it takes the entry
    // up, and the world's destructor clears it for entries never reached.
    if (!rb || rb->m_queued) return;
    rb->m_queued = true;
    w.pendingBodies.emplace_back(rb);
}

void WorldInternals::QueueCollider(Impl& w, Collider* c) {
    if (!c || c->m_queued) return;
    c->m_queued = true;
    w.pendingColliders.emplace_back(c);
}

void WorldInternals::Flush(Impl& w) {
    if (w.syncing || (w.pendingBodies.empty() && w.pendingColliders.empty())) return;
    WRK_ASSERT(!w.stepping, "Bodies change only outside the step.");
    w.syncing = true;
    const size_t liveBefore = w.live.size();
    const size_t registeredBefore = w.registered;
    // Resolving a collider can queue a body and building a body can queue the colliders it let go;
    // a few passes settle everything.
    for (int pass = 0; pass < 16 && (!w.pendingBodies.empty() || !w.pendingColliders.empty()); ++pass) {
        std::vector<Ref<Collider>> colliders;
        colliders.swap(w.pendingColliders);
        for (const Ref<Collider>& ref : colliders) {
            if (Collider* c = ref.Get()) {
                c->m_queued = false;
                ResolveCollider(w, *c);
            }
        }
        std::vector<Ref<Rigidbody>> bodies;
        bodies.swap(w.pendingBodies);
        for (const Ref<Rigidbody>& ref : bodies) {
            if (Rigidbody* rb = ref.Get()) {
                rb->m_queued = false;
                if (IsLive(*rb)) BuildRigidbody(w, *rb);
            }
        }
    }
    // Bodies added one by one leave the broadphase trees lopsided (slow ray casts until Bullet's
    // slow incremental tidying catches up); rebuild them after a large batch of new bodies, such as
    // a level load. Bodies built again (shrinking debris rebuilt each step, clusters frozen) take
    // the places they left and never count: rebuilding a level's trees for them costs milliseconds
    // a step.
    if (w.registered - registeredBefore > std::max<size_t>(64, liveBefore / 4)) {
        w.broadphase->optimize();
        ++w.broadphaseRebuilds;
    }
    w.syncing = false;
}

// The nearest live rigidbody wins, starting with the collider's own object. Disabled ones are
// passed over, so their colliders go to a body further up or become static. CollectColliders has
// to draw the same borders from the other side.
Rigidbody* WorldInternals::FindBodyFor(const Collider& c) {
    for (Transform* t = c.transform(); t; t = t->parent()) {
        for (const auto& component : t->gameObject()->Components()) {
            auto* rb = dynamic_cast<Rigidbody*>(component.get());
            if (rb && IsLive(*rb)) return rb;
        }
    }
    return nullptr;
}

void WorldInternals::CollectColliders(const Rigidbody& rb, Transform* t, std::vector<Collider*>& out) {
    GameObject* go = t->gameObject();
    // An inactive object ends the walk for everything below it.
    if (!go->activeInHierarchy()) return;
    if (t != rb.transform()) {
        for (const auto& component : go->Components()) {
            auto* other = dynamic_cast<Rigidbody*>(component.get());
            if (other && IsLive(*other)) return; // a body of its own
        }
    }
    for (const auto& component : go->Components()) {
        auto* c = dynamic_cast<Collider*>(component.get());
        // Depth first, an object's own colliders before its children's. The first one found
        // matters: BuildRigidbody takes the friction and bounciness of the whole body from it.
        if (c && IsLive(*c) && c->HasShape()) out.push_back(c);
    }
    for (Transform* child : t->children()) CollectColliders(rb, child, out);
}

// Decides where a collider belongs: nowhere when it is disabled or has no shape, with the nearest
// live rigidbody above it, or in a static body of its own. It only queues rigidbodies; the bodies
// half of the pass builds them.
void WorldInternals::ResolveCollider(Impl& w, Collider& c) {
    const bool live = IsLive(c) && c.HasShape();
    if (!live) {
        Detach(&w, c);
        return;
    }
    Rigidbody* rb = FindBodyFor(c);
    if (rb) {
        if (c.m_static) DropStatic(&w, c, true);
        if (c.m_attached != rb) {
            if (c.m_attached) {
                Invalidate(&w, *c.m_attached);
                QueueBody(w, c.m_attached);
            }
            // This queues the body's present colliders again too. The body is rebuilt later in the
            // same pass, so the next pass finds them attached to it and leaves them alone, which
            // is how the passes come to an end.
            Invalidate(&w, *rb);
            QueueBody(w, rb);
        }
        return;
    }
    if (c.m_attached) {
        // Held in a local because Invalidate clears c.m_attached, and the body still has to be
        // queued after that.
        Rigidbody* old = c.m_attached;
        Invalidate(&w, *old);
        QueueBody(w, old);
    }
    if (!c.m_static || !c.m_static->body) BuildStatic(w, c);
}

// With unregister false the state and its id survive without a body, ready for BuildStatic to fill
// again. With true the id is retired and the state destroyed.
void WorldInternals::DropStatic(Impl* w, Collider& c, bool unregister) {
    if (!c.m_static) return;
    RemoveFromWorld(w, *c.m_static);
    c.m_static->body.reset();
    if (unregister) {
        if (w) Unregister(*w, *c.m_static);
        c.m_static.reset();
    }
}

void WorldInternals::DropObjects(Impl* w, Rigidbody& rb) {
    BodyState* state = rb.m_state.get();
    if (!state) return;
    // Must run while state->motion still describes the old body, so a rebuild calls this before it
    // sets the new type.
    if (state->body && state->motion == Motion::Dynamic) {
        // Keep the motion for the rebuilt body, as the velocity of the object's origin.
        const btTransform& bodyT = state->body->getWorldTransform();
        const btVector3 origin = (bodyT * state->bodyFromObject.inverse()).getOrigin();
        const btVector3 v = state->body->getLinearVelocity();
        const btVector3 av = state->body->getAngularVelocity();
        // Bullet's velocity belongs to the body's frame origin, which a rebuild may move, so it is
        // carried over to the object's origin. A body turning at 2 rad/s about z, with the
        // object's origin 1 m along x from its centre, gives that origin 2 m/s along y.
        rb.m_velocity = ToGlm(v + av.cross(origin - bodyT.getOrigin()));
        rb.m_angularVelocity = ToGlm(av);
    }
    RemoveFromWorld(w, *state);
    // The body goes before the shapes it points to.
    state->body.reset();
    state->compound.reset();
    state->empty.reset();
    for (Collider* c : state->children) {
        // A collider that another body has claimed in the meantime keeps its new owner.
        if (c->m_attached == &rb) c->m_attached = nullptr;
    }
    state->children.clear();
    state->childWatches.clear();
}

// Drops the built objects but keeps the state and its id. The body is not queued here: a caller
// that wants it back calls QueueBody as well.
void WorldInternals::Invalidate(Impl* w, Rigidbody& rb) {
    if (!rb.m_state) return;
    // The colliders it let go stay valid (each clears itself before it goes) and are re-resolved.
    std::vector<Collider*> children = rb.m_state->children;
    // The list was copied first because this call empties it.
    DropObjects(w, rb);
    if (w) {
        for (Collider* c : children) QueueCollider(*w, c);
    }
}

// For a rigidbody that gives up its body for good. The id is retired before the state that holds
// it is freed.
void WorldInternals::Release(Impl* w, Rigidbody& rb) {
    if (!rb.m_state) return;
    Invalidate(w, rb);
    if (w) Unregister(*w, *rb.m_state);
    rb.m_state.reset();
}

void WorldInternals::Detach(Impl* w, Collider& c) {
    if (Rigidbody* rb = c.m_attached) {
        Invalidate(w, *rb);
        // The body is queued so that it is built again from the colliders it has left.
        c.m_attached = nullptr;
        if (w) QueueBody(*w, rb);
    }
    DropStatic(w, c, true);
}

namespace {

// A Bullet body has one friction and one restitution for all its shapes.
void ApplyContactMaterial(btRigidBody& body, const Collider& c) {
    body.setFriction(c.friction());
    body.setRestitution(c.bounciness());
}

} // namespace

void WorldInternals::BuildStatic(Impl& w, Collider& c) {
    if (!c.m_static) {
        c.m_static = std::make_unique<BodyState>();
        c.m_static->staticCollider = &c;
        c.m_static->motion = Motion::Static;
    }
    BodyState& state = *c.m_static;
    Register(w, state);
    state.transform = c.transform();
    state.children.assign(1, &c);

    const Transform& t = *c.transform();
    const glm::vec3 scale = t.lossyScale();
    c.BuildShape(*c.m_shape, scale, w.settings.collisionMargin);
    c.m_builtScale = scale;
    state.bodyFromObject = btTransform(btQuaternion::getIdentity(), ToBt(c.ShapeOrigin() * scale));
    state.syncedPosition = t.position();
    state.syncedRotation = t.rotation();
    state.syncedVersion = t.worldPoseVersion();

    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, c.m_shape->shape.get());
    state.body = std::make_unique<btRigidBody>(info);
    ++w.bodyBuilds;
    state.body->setWorldTransform(ToBt(state.syncedPosition, state.syncedRotation) * state.bodyFromObject);
    state.body->setInterpolationWorldTransform(state.body->getWorldTransform());
    ApplyContactMaterial(*state.body, c);
    AddToWorld(w, state);
}

void WorldInternals::BuildRigidbody(Impl& w, Rigidbody& rb) {
    if (!rb.m_state) {
        rb.m_state = std::make_unique<BodyState>();
        rb.m_state->rigidbody = &rb;
    }
    BodyState& state = *rb.m_state;
    const std::vector<Collider*> previous = state.children;
    DropObjects(&w, rb);
    Register(w, state);
    state.transform = rb.transform();

    const BodyType type = rb.bodyType();
    state.motion = type == BodyType::Dynamic ? Motion::Dynamic : type == BodyType::Kinematic ? Motion::Kinematic : Motion::Static;

    std::vector<Collider*> colliders;
    CollectColliders(rb, rb.transform(), colliders);

    const Transform& t = *rb.transform();
    const glm::vec3 objectPosition = t.position();
    const glm::quat objectRotation = t.rotation();
    const btTransform objectPose = ToBt(objectPosition, objectRotation);
    const btTransform worldToObject = objectPose.inverse();

    btCollisionShape* shape = nullptr;
    btVector3 inertia(0, 0, 0);
    state.bodyFromObject = btTransform::getIdentity();
    const float mass = std::max(rb.mass(), 1e-6f);
    // Takes a collider into this body: it leaves its static body or another rigidbody, and its
    // shape is built at its object's scale. Returns its volume and its pose in the object's frame.
    auto claim = [&](Collider& c, btTransform& local) {
        if (c.m_static) DropStatic(&w, c, true);
        if (c.m_attached && c.m_attached != &rb) {
            Rigidbody* old = c.m_attached;
            Invalidate(&w, *old);
            QueueBody(w, old);
        }
        const Transform& ct = *c.transform();
        c.m_builtScale = ct.lossyScale();
        const float volume = std::max(c.BuildShape(*c.m_shape, c.m_builtScale, w.settings.collisionMargin), 1e-9f);
        local = worldToObject * ToBt(ct.TransformPoint(c.ShapeOrigin()), ct.rotation());
        c.m_attached = &rb;
        state.children.push_back(&c);
        state.childWatches.push_back({&ct, ct.worldPoseVersion()});
        return volume;
    };
    if (colliders.empty()) {
        state.empty = std::make_unique<btEmptyShape>();
        shape = state.empty.get();
        if (state.motion == Motion::Dynamic) inertia = btVector3(1, 1, 1) * (mass / 6.0f); // a unit cube's
    } else if (colliders.size() == 1) {
        // One collider: the body is the shape itself, its frame at the shape's origin (a box's
        // centre, a hull's centre of volume), which saves Bullet the compound's work.
        claim(*colliders.front(), state.bodyFromObject);
        shape = colliders.front()->m_shape->shape.get();
        if (state.motion == Motion::Dynamic) shape->calculateLocalInertia(mass, inertia);
    } else {
        state.compound = std::make_unique<btCompoundShape>(colliders.size() > 4, static_cast<int>(colliders.size()));
        std::vector<btScalar> volumes;
        volumes.reserve(colliders.size());
        btScalar totalVolume = 0;
        for (Collider* c : colliders) {
            btTransform local;
            const float volume = claim(*c, local);
            state.compound->addChildShape(local, c->m_shape->shape.get());
            volumes.push_back(volume);
            totalVolume += volume;
        }
        if (state.motion == Motion::Dynamic) {
            std::vector<btScalar> masses(volumes.size());
            for (size_t i = 0; i < volumes.size(); ++i) masses[i] = mass * volumes[i] / totalVolume;
            btTransform principal;
            state.compound->calculatePrincipalAxisTransform(masses.data(), principal, inertia);
            const btTransform toPrincipal = principal.inverse();
            for (int i = 0; i < state.compound->getNumChildShapes(); ++i) {
                state.compound->updateChildTransform(i, toPrincipal * state.compound->getChildTransform(i), false);
            }
            state.compound->recalculateLocalAabb();
            state.bodyFromObject = principal;
        }
        shape = state.compound.get();
    }
    // Colliders this body let go of find their new place at the next pass.
    for (Collider* c : previous) {
        if (c->m_attached != &rb) QueueCollider(w, c);
    }

    btRigidBody::btRigidBodyConstructionInfo info(state.motion == Motion::Dynamic ? mass : 0.0f, nullptr, shape, inertia);
    info.m_linearDamping = std::clamp(rb.drag(), 0.0f, 1.0f);
    info.m_angularDamping = std::clamp(rb.angularDrag(), 0.0f, 1.0f);
    info.m_linearSleepingThreshold = w.settings.sleepLinearSpeed;
    info.m_angularSleepingThreshold = w.settings.sleepAngularSpeed;
    state.body = std::make_unique<btRigidBody>(info);
    ++w.bodyBuilds;
    btRigidBody& body = *state.body;
    const btTransform bodyPose = objectPose * state.bodyFromObject;
    body.setWorldTransform(bodyPose);
    body.setInterpolationWorldTransform(bodyPose);
    if (!colliders.empty()) ApplyContactMaterial(body, *colliders.front());
    int flags = body.getCollisionFlags();
    if (colliders.empty()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    // Bullet marks every massless body static; a kinematic one is not, so that it counts among the
    // moving bodies the world walks each step (detail::DynamicsWorld).
    if (state.motion == Motion::Kinematic) flags = (flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT;
    if (state.motion == Motion::Static) flags |= btCollisionObject::CF_STATIC_OBJECT;
    body.setCollisionFlags(flags);
    if (state.motion == Motion::Kinematic) body.setActivationState(DISABLE_DEACTIVATION);
    if (!rb.useGravity()) body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);

    const int32_t freeze = rb.constraints();
    body.setLinearFactor(btVector3((freeze & FreezePositionX) ? 0 : 1, (freeze & FreezePositionY) ? 0 : 1,
                                   (freeze & FreezePositionZ) ? 0 : 1));
    body.setAngularFactor(btVector3((freeze & FreezeRotationX) ? 0 : 1, (freeze & FreezeRotationY) ? 0 : 1,
                                    (freeze & FreezeRotationZ) ? 0 : 1));
    if (rb.continuousCollision() && !colliders.empty()) {
        btVector3 aabbMin, aabbMax;
        shape->getAabb(btTransform::getIdentity(), aabbMin, aabbMax);
        const btVector3 extent = aabbMax - aabbMin;
        const btScalar smallest = std::min(extent.x(), std::min(extent.y(), extent.z()));
        body.setCcdMotionThreshold(smallest * 0.5f);
        body.setCcdSweptSphereRadius(smallest * 0.2f);
    }

    state.syncedPosition = objectPosition;
    state.syncedRotation = objectRotation;
    state.syncedVersion = t.worldPoseVersion();
    AddToWorld(w, state);
    if (state.motion == Motion::Dynamic) {
        if (!rb.useGravity()) body.setGravity(btVector3(0, 0, 0));
        const btVector3 av = ToBt(rb.m_angularVelocity);
        body.setAngularVelocity(av);
        body.setLinearVelocity(ToBt(rb.m_velocity) + av.cross(bodyPose.getOrigin() - objectPose.getOrigin()));
    }
}

// --- around the simulation --------------------------------------------------------------------

// Lone static colliders: follow their objects' moves; those whose world scale changed are listed
// in w.scratchColliders for a rebuild.
void WorldInternals::WatchStatics(Impl& w) {
    w.scratchColliders.clear();
    // Pieces of one model are made one after another under one parent: its stamp is read once per
    // run of them (nothing changes transforms while the world syncs).
    const Transform* parent = nullptr;
    uint64_t parentVersion = 0;
    for (Impl::StaticWatch& watch : w.statics) {
        const Transform* t = watch.transform;
        uint64_t version = t->localVersion();
        if (const Transform* p = t->parent()) {
            // The remembered parent only saves work: when neighbours in the list have different
            // parents, the stamp is simply read again.
            if (p != parent) {
                parent = p;
                parentVersion = p->worldPoseVersion();
            }
            version = std::max(version, parentVersion);
        }
        if (version == watch.version) continue;
        watch.version = version;
        BodyState& state = *watch.state;
        state.syncedVersion = version;
        Collider& c = *state.staticCollider;
        if (t->lossyScale() != c.m_builtScale) {
            // Listed and not rebuilt on the spot, because a rebuild takes entries out of w.statics
            // and adds new ones while this loop walks it.
            w.scratchColliders.push_back(&c);
            continue;
        }
        const glm::vec3 position = t->position();
        const glm::quat rotation = t->rotation();
        // The stamp changed but the pose did not, so Bullet need not hear of it.
        if (position == state.syncedPosition && rotation == state.syncedRotation) continue;
        state.syncedPosition = position;
        state.syncedRotation = rotation;
        btRigidBody& body = *state.body;
        const btTransform pose = ToBt(position, rotation) * state.bodyFromObject;
        body.setWorldTransform(pose);
        body.setInterpolationWorldTransform(pose);
        // The world was told not to refresh all bounds each step, so without this the broadphase
        // would keep the old place.
        w.world->updateSingleAabb(&body);
    }
}

// Rigidbodies whose colliders' world scales changed since their shapes were built, listed in
// w.scratchBodies for a rebuild.
void WorldInternals::WatchScales(Impl& w) {
    w.scratchBodies.clear();
    for (BodyState* state : w.rigidbodies) {
        for (size_t i = 0; i < state->children.size(); ++i) {
            BodyState::ChildWatch& watch = state->childWatches[i];
            const uint64_t version = watch.transform->worldPoseVersion();
            if (version == watch.version) continue;
            watch.version = version;
            // Only a new scale asks for a rebuild; for a new pose the stamp is noted and nothing
            // more.
            if (watch.transform->lossyScale() != state->children[i]->m_builtScale) {
                w.scratchBodies.push_back(state->rigidbody);
                // One rescaled collider is enough. The watches not reached are replaced when the
                // body is rebuilt.
                break;
            }
        }
    }
}

// A resized body's contact points hold places on its old surface (refreshing them keeps them):
// its pairs drop their contacts and find them anew, as a rebuilt body would. One walk over the
// pairs finds those of every body resized in the step (w.scratchProxies, in the order they were
// resized); they are cleaned body by body in that order, each body's in the pairs' order, as
// cleaning each body's pairs at once would (the contact lists, and so the solver, keep one order).
void WorldInternals::DropContacts(Impl& w) {
    std::vector<btBroadphaseProxy*>& resized = w.scratchProxies;
    if (resized.empty()) return;
    std::vector<std::pair<btBroadphaseProxy*, size_t>>& ranks = w.scratchRanks;
    ranks.clear();
    for (size_t i = 0; i < resized.size(); ++i) ranks.emplace_back(resized[i], i);
    std::sort(ranks.begin(), ranks.end());
    btOverlappingPairCache& cache = *w.broadphase->getOverlappingPairCache();
    btBroadphasePairArray& pairs = cache.getOverlappingPairArray();
    const auto rankOf = [&ranks](btBroadphaseProxy* proxy) {
        const auto it = std::lower_bound(ranks.begin(), ranks.end(), std::make_pair(proxy, size_t{0}));
        return it != ranks.end() && it->first == proxy ? it->second : SIZE_MAX;
    };
    std::vector<std::pair<size_t, int>>& stale = w.scratchStalePairs; // (body rank, pair index)
    stale.clear();
    for (int i = 0; i < pairs.size(); ++i) {
        const size_t rank = std::min(rankOf(pairs[i].m_pProxy0), rankOf(pairs[i].m_pProxy1));
        if (rank != SIZE_MAX) stale.emplace_back(rank, i);
    }
    std::sort(stale.begin(), stale.end());
    for (const auto& [rank, i] : stale) cache.cleanOverlappingPair(pairs[i], w.dispatcher.get());
    resized.clear();
}

bool WorldInternals::RescaleStatic(Impl& w, Collider& c) {
    BodyState& state = *c.m_static;
    const Transform& t = *c.transform();
    const glm::vec3 scale = t.lossyScale();
    if (c.RescaleShape(*c.m_shape, scale, w.settings.collisionMargin) < 0.0f) return false;
    c.m_builtScale = scale;
    state.bodyFromObject = btTransform(btQuaternion::getIdentity(), ToBt(c.ShapeOrigin() * scale));
    state.syncedPosition = t.position();
    state.syncedRotation = t.rotation();
    btRigidBody& body = *state.body;
    body.setWorldTransform(ToBt(state.syncedPosition, state.syncedRotation) * state.bodyFromObject);
    body.setInterpolationWorldTransform(body.getWorldTransform());
    w.world->updateSingleAabb(&body);
    if (btBroadphaseProxy* proxy = body.getBroadphaseHandle()) w.scratchProxies.push_back(proxy);
    return true;
}

bool WorldInternals::RescaleBody(Impl& w, Rigidbody& rb) {
    BodyState* state = rb.m_state.get();
    // One collider whose shape is the body's own; a compound is built again.
    if (!state || !state->body || !state->inWorld || state->compound || state->children.size() != 1) return false;
    Collider& c = *state->children.front();
    const Transform& ct = *c.transform();
    const glm::vec3 scale = ct.lossyScale();
    btRigidBody& body = *state->body;
    // The motion as a rebuild keeps it: the velocity of the object's origin and the spin.
    const btTransform oldPose = body.getWorldTransform();
    const btVector3 objectOrigin = (oldPose * state->bodyFromObject.inverse()).getOrigin();
    const btVector3 spin = body.getAngularVelocity();
    const btVector3 originVelocity = body.getLinearVelocity() + spin.cross(objectOrigin - oldPose.getOrigin());
    if (c.RescaleShape(*c.m_shape, scale, w.settings.collisionMargin) < 0.0f) return false;
    c.m_builtScale = scale;

    const Transform& t = *rb.transform();
    const btTransform objectPose = ToBt(t.position(), t.rotation());
    state->bodyFromObject = objectPose.inverse() * ToBt(ct.TransformPoint(c.ShapeOrigin()), ct.rotation());
    const btTransform bodyPose = objectPose * state->bodyFromObject;
    body.setWorldTransform(bodyPose);
    body.setInterpolationWorldTransform(bodyPose);
    btCollisionShape& shape = *body.getCollisionShape();
    if (state->motion == Motion::Dynamic) {
        const float mass = std::max(rb.mass(), 1e-6f);
        btVector3 inertia(0, 0, 0);
        shape.calculateLocalInertia(mass, inertia);
        body.setMassProps(mass, inertia);
        body.updateInertiaTensor();
        body.setLinearVelocity(originVelocity + spin.cross(bodyPose.getOrigin() - objectPose.getOrigin()));
        body.setAngularVelocity(spin);
        body.activate(true); // what rested on the old shape settles on the new one
    }
    if (rb.continuousCollision()) {
        btVector3 aabbMin, aabbMax;
        shape.getAabb(btTransform::getIdentity(), aabbMin, aabbMax);
        const btVector3 extent = aabbMax - aabbMin;
        const btScalar smallest = std::min(extent.x(), std::min(extent.y(), extent.z()));
        body.setCcdMotionThreshold(smallest * 0.5f);
        body.setCcdSweptSphereRadius(smallest * 0.2f);
    }
    w.world->updateSingleAabb(&body);
    if (btBroadphaseProxy* proxy = body.getBroadphaseHandle()) w.scratchProxies.push_back(proxy);
    return true;
}

// Shapes whose scale changed are set to it (the lists were gathered by the watches): in place
// where the collider can (a hull), so the body keeps its contacts and pairs, else built again.
void WorldInternals::RebuildRescaled(Impl& w) {
    if (w.scratchColliders.empty() && w.scratchBodies.empty()) return;
    // Static bodies keep their ids (and so their contacts), rigidbodies their motion.
    // The stale contacts go before any body leaves the world (which reorders the pairs).
    for (Collider* c : w.scratchColliders) {
        if (RescaleStatic(w, *c)) continue;
        DropContacts(w);
        DropStatic(&w, *c, false);
        BuildStatic(w, *c);
    }
    for (Rigidbody* rb : w.scratchBodies) {
        if (RescaleBody(w, *rb)) continue;
        DropContacts(w);
        Invalidate(&w, *rb);
        QueueBody(w, rb);
    }
    DropContacts(w);
    w.scratchColliders.clear();
    w.scratchBodies.clear();
    Flush(w);
}


namespace {

// Rigidbodies' bodies: static and kinematic ones follow their objects, a dynamic one whose object
// was moved by game code is teleported; dynamic ones note their velocities before the step.
void SyncToBullet(PhysicsWorld::Impl& w) {
    for (BodyState* state : w.rigidbodies) {
        const Transform& t = *state->transform;
        // Bodies whose objects nobody touched cost only a look at the versions up the parent
        // chain; a touched one compares its pose.
        const uint64_t version = t.worldPoseVersion();
        bool moved = false;
        glm::vec3 position = state->syncedPosition;
        glm::quat rotation = state->syncedRotation;
        if (version != state->syncedVersion) {
            state->syncedVersion = version;
            position = t.position();
            rotation = t.rotation();
            moved = position != state->syncedPosition || rotation != state->syncedRotation;
        }
        // A static body that stayed put needs nothing more; the other types go on to have their
        // velocities noted.
        if (!moved && state->motion == Motion::Static) continue;
        btRigidBody& body = *state->body;
        if (moved) {
            state->syncedPosition = position;
            state->syncedRotation = rotation;
            const btTransform pose = ToBt(position, rotation) * state->bodyFromObject;
            body.setWorldTransform(pose);
            switch (state->motion) {
            case Motion::Static:
                body.setInterpolationWorldTransform(pose);
                w.world->updateSingleAabb(&body);
                break;
            // The interpolation transform is left at the old pose on purpose, as the velocity
            // comes from the difference between the two.
            case Motion::Kinematic: break; // Bullet derives its velocity from the move
            case Motion::Dynamic: // moved by game code: a teleport
                body.setInterpolationWorldTransform(pose);
                body.activate(true);
                break;
            }
        }
        if (state->motion == Motion::Dynamic) {
            // Read after a teleport has woken the body, so a moved sleeper counts as active.
            // SyncFromBullet uses it to catch bodies that fall asleep during the step.
            state->activeBeforeStep = body.isActive();
            // Contacts change velocities during the step, so the values for collision events are
            // saved here. A sleeping body counts as still.
            state->preStepVelocity = state->activeBeforeStep ? body.getLinearVelocity() : btVector3(0, 0, 0);
            state->preStepAngular = state->activeBeforeStep ? body.getAngularVelocity() : btVector3(0, 0, 0);
        } else if (state->motion == Motion::Kinematic) {
            state->preStepVelocity = body.getLinearVelocity();
            state->preStepAngular = body.getAngularVelocity();
        }
    }
}

void SyncFromBullet(PhysicsWorld::Impl& w) {
    for (BodyState* state : w.rigidbodies) {
        if (state->motion != Motion::Dynamic) continue;
        const btRigidBody& body = *state->body;
        // A body that fell asleep in this step still moved in it.
        if (!body.isActive() && !state->activeBeforeStep) continue;
        // Undoes bodyFromObject, which BuildRigidbody applied, to get from the body's frame back
        // to the object's.
        const btTransform pose = body.getWorldTransform() * state->bodyFromObject.inverse();
        Transform& t = *state->transform;
        t.SetPosition(ToGlm(pose.getOrigin()));
        t.SetRotation(glm::normalize(ToGlm(pose.getRotation())));
        // Read back from the transform rather than taken from the pose, since the trip through the
        // parent can round. The next SyncToBullet compares exactly, and a tiny difference would
        // look like a teleport.
        state->syncedPosition = t.position();
        state->syncedRotation = t.rotation();
        state->syncedVersion = t.worldPoseVersion();
    }
}

} // namespace

// --- collision-start events -------------------------------------------------------------------

namespace {

// Linear velocity plus spin times lever arm, from the velocities saved before the step, so that it
// gives the speed of approach and not what is left after the contact was solved.
btVector3 PointVelocity(const BodyState& s, const btVector3& point) {
    return s.preStepVelocity + s.preStepAngular.cross(point - s.body->getWorldTransform().getOrigin());
}

PhysicsWorld::Impl::Event SideEvent(const BodyState& self, int selfChild, const BodyState& other, int otherChild,
                                    const btVector3& point, const btVector3& normalTowardsSelf, float impulse) {
    PhysicsWorld::Impl::Event e;
    Collider* otherCollider = detail::ChildCollider(other, otherChild);
    Collider* selfCollider = detail::ChildCollider(self, selfChild);
    e.collision.collider = otherCollider;
    e.collision.rigidbody = other.rigidbody;
    e.collision.gameObject = otherCollider ? otherCollider->gameObject() : nullptr;
    e.collision.thisCollider = selfCollider;
    e.collision.point = ToGlm(point);
    e.collision.normal = ToGlm(normalTowardsSelf);
    // The other side as seen from this one: if this body rests and the other falls at 3 m/s, it is
    // (0, -3, 0).
    e.collision.relativeVelocity = ToGlm(PointVelocity(other, point) - PointVelocity(self, point));
    e.collision.impulse = impulse;
    // The rigidbody's object is told first, then the collider's object if that is a different one.
    // A lone static collider has no rigidbody, so the swap puts its own object first, and the
    // duplicate test keeps one object from being told twice.
    GameObject* first = self.rigidbody ? self.rigidbody->gameObject() : nullptr;
    GameObject* second = selfCollider ? selfCollider->gameObject() : nullptr;
    if (!first) std::swap(first, second);
    if (second == first) second = nullptr;
    e.targets[0] = first;
    e.targets[1] = second;
    return e;
}

void GatherEvents(PhysicsWorld::Impl& w) {
    using Impl = PhysicsWorld::Impl;
    using Touch = Impl::Touch;
    std::vector<Touch>& touches = w.scratchTouches;
    touches.clear();
    const btScalar offset = w.settings.contactOffset;
    const int manifolds = w.dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = w.dispatcher->getManifoldByIndexInternal(i);
        const int contacts = m->getNumContacts();
        int deepest = -1;
        btScalar impulse = 0;
        for (int p = 0; p < contacts; ++p) {
            const btManifoldPoint& point = m->getContactPoint(p);
            // All points add to the impulse, even those too far apart to count as touching.
            impulse += point.getAppliedImpulse();
            // Distance is negative when shapes overlap, so the smallest value is the deepest
            // point.
            if (point.getDistance() <= offset && (deepest < 0 || point.getDistance() < m->getContactPoint(deepest).getDistance())) {
                deepest = p;
            }
        }
        if (deepest < 0) continue;
        const BodyState* a = detail::StateOf(m->getBody0());
        const BodyState* b = detail::StateOf(m->getBody1());
        if (!a || !b) continue;
        // Smaller key first, so a pair has the same key whichever way round Bullet stores its two
        // bodies.
        const bool ordered = a->id.Key() < b->id.Key();
        touches.push_back({{ordered ? a->id.Key() : b->id.Key(), ordered ? b->id.Key() : a->id.Key()}, i, deepest, impulse});
    }
    // Sorted by pair, then by manifold: the first of each pair speaks for it (repeatable order).
    std::sort(touches.begin(), touches.end(), [](const Touch& x, const Touch& y) {
        return x.key != y.key ? x.key < y.key : x.manifold < y.manifold;
    });
    w.scratchPairs.clear();
    for (size_t i = 0; i < touches.size();) {
        const Touch& first = touches[i];
        btScalar impulse = 0;
        size_t j = i;
        // A pair can have several manifolds, for instance with compounds. Impulses of 2.0 and 0.5
        // are reported as one event per side with 2.5.
        for (; j < touches.size() && touches[j].key == first.key; ++j) impulse += touches[j].impulse;
        i = j;
        w.scratchPairs.push_back(first.key);
        // w.touching holds the pairs of the last step, and the search needs it sorted. A pair
        // found there was already touching and sends nothing.
        if (std::binary_search(w.touching.begin(), w.touching.end(), first.key)) continue;
        // A new pair: record what each side will be told.
        const btPersistentManifold* m = w.dispatcher->getManifoldByIndexInternal(first.manifold);
        const BodyState& a = *detail::StateOf(m->getBody0());
        const BodyState& b = *detail::StateOf(m->getBody1());
        const btManifoldPoint& point = m->getContactPoint(first.point);
        // Halfway between the two surface points, so both sides are told the same place.
        const btVector3 where = (point.getPositionWorldOnA() + point.getPositionWorldOnB()) * btScalar(0.5);
        const btVector3 towardsA = point.m_normalWorldOnB; // from B towards A
        w.events.push_back(SideEvent(a, point.m_index0, b, point.m_index1, where, towardsA, impulse));
        w.events.push_back(SideEvent(b, point.m_index1, a, point.m_index0, where, -towardsA, impulse));
    }
    // Pairs that came apart drop out here, so they raise an event again when they next meet.
    w.touching.swap(w.scratchPairs); // already sorted
}

void DispatchEvents(PhysicsWorld::Impl& w) {
    using Impl = PhysicsWorld::Impl;
    if (w.events.empty()) return;
    std::vector<Impl::Event> events;
    // The events are moved out before any game code runs, so nothing a listener does to w.events
    // can disturb this loop.
    events.swap(w.events);
    std::vector<Ref<Component>> listeners;
    for (const Impl::Event& e : events) {
        for (const Ref<GameObject>& target : e.targets) {
            GameObject* go = target.Get();
            // An earlier listener may have destroyed the target.
            if (!go || go->IsDestroyRequested()) continue;
            // Listeners may add or remove components: walk a snapshot.
            listeners.clear();
            for (const auto& c : go->Components()) {
                if (dynamic_cast<CollisionListener*>(c.get())) listeners.emplace_back(c.get());
            }
            for (const Ref<Component>& ref : listeners) {
                Component* c = ref.Get();
                auto* b = dynamic_cast<Behaviour*>(c);
                // Covers a listener removed since the snapshot as well: its reference gives null,
                // and so does the cast. Listeners that are not Behaviours are skipped.
                if (!b || !b->isActiveAndEnabled() || b->IsDestroyRequested()) continue;
                try {
                    dynamic_cast<CollisionListener*>(c)->OnCollisionEnter(e.collision);
                } catch (const std::exception& ex) {
                    // One failing listener is logged, and the rest still get their call.
                    Log::Error(std::string("[Physics] OnCollisionEnter of ") + std::string(c->TypeName()) + " on '" +
                               go->name() + "' failed: " + ex.what());
                }
            }
        }
    }
}

} // namespace

// --- the step ---------------------------------------------------------------------------------

void PhysicsWorld::Step(float seconds) {
    Impl& w = *m_impl;
    WRK_ASSERT(!w.inStep, "PhysicsWorld::Step is not re-entrant (called from a collision listener?).");
    // Leaves before inStep is set, so a paused frame changes nothing and builds no queued bodies.
    if (seconds <= 0.0f) return;
    w.inStep = true;
    // The order matters. Queued bodies are built first so that the watches see them, rescaled
    // shapes are replaced next, and poses go to Bullet last, when each listed body has its final
    // shape.
    WorldInternals::Flush(w);
    WorldInternals::WatchStatics(w);
    WorldInternals::WatchScales(w);
    WorldInternals::RebuildRescaled(w);
    SyncToBullet(w);
    w.stepping = true;
    // With zero substeps Bullet makes exactly one step of the given length, with no leftover time
    // carried over and no interpolation.
    w.world->stepSimulation(seconds, 0, seconds);
    // Cleared before the events, so listeners may call functions that flush. Such a flush can
    // change bodies and manifolds, which is why GatherEvents finishes before the first listener
    // runs.
    w.stepping = false;
    // Done ahead of the events, so listeners see the objects where the step left them.
    SyncFromBullet(w);
    GatherEvents(w);
    DispatchEvents(w);
    w.inStep = false;
}

} // namespace rt::physics
