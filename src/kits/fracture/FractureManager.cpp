// FractureManager. Sections: the one manager and the kit's hook, fragments and effects, the debris
// budget.
#include "kits/fracture/FractureManager.h"

#include "kits/fracture/Connectivity.h"
#include "kits/fracture/LooseCluster.h"

#include "rt/core/App.h"
#include "rt/core/Log.h"
#include "rt/core/Scene.h"
#include "rt/core/Template.h"
#include "rt/core/Time.h"
#include "rt/core/Transform.h"
#include "rt/core/TypeRegistry.h"
#include "rt/physics/PhysicsWorld.h"
#include "rt/physics/Rigidbody.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

RT_REGISTER_COMPONENT(kits::fracture::FractureManager, "kits.fracture.FractureManager");

namespace kits::fracture {

// ----- The one manager and the kit's hook -----
namespace {

// Kept outside the manager so that connectivities can register before one exists and stay
// registered when it is destroyed or replaced.
struct Globals {
    rt::Ref<FractureManager> manager;
    std::vector<rt::Ref<Connectivity>> connectivities; // enabled ones, in the order they were enabled
    bool hooked = false;
};

Globals& G() {
    static auto* globals = new Globals(); // lives for the process, like the frame hooks
    return *globals;
}

// The flag is never reset, so the step runs once per frame hook however many managers come and go.
// The hook calls a static function and holds no manager pointer.
void InstallHook() {
    if (G().hooked) return;
    G().hooked = true;
    rt::App::AddHook(rt::FrameKey::Fracture, [] { FractureManager::Step(rt::Time::fixedDeltaTime()); });
}

// Destruction is deferred, so a Ref can still yield an object already marked for it; such an
// object counts as gone here.
bool Alive(const rt::Object* o) { return o && !o->IsDestroyRequested(); }

} // namespace

void DebrisBudget::Reflect(rt::FieldVisitor& v) {
    v("maxDynamicBodies", maxDynamicBodies);
    v("restSpeed", restSpeed);
    v("restAngularSpeed", restAngularSpeed);
    v("restSteps", restSteps);
    v("minRestAge", minRestAge);
    v("minRestAgePieces", minRestAgePieces);
    v("maxLifetime", maxLifetime);
    v("maxContactPairs", maxContactPairs);
    v("maxNewBodiesPerStep", maxNewBodiesPerStep);
}

// A manager marked for destruction is reported as none, which lets Instance make its successor
// while the old one still exists.
FractureManager* FractureManager::Find() {
    FractureManager* m = G().manager.Get();
    return Alive(m) ? m : nullptr;
}

FractureManager& FractureManager::Instance() {
    if (FractureManager* m = Find()) return *m;
    InstallHook();
    rt::GameObject* go = rt::GameObject::Create("FractureManager");
    rt::SceneManager::DontDestroyOnLoad(go);
    auto* manager = go->AddComponent<FractureManager>();
    // Awake stores the same pointer; setting it here too means the next Find succeeds whether or
    // not Awake has run by now.
    G().manager = manager;
    return *manager;
}

void FractureManager::Awake() {
    // Finding itself is no conflict, so only a different live manager turns this one away. The
    // loser stays in the scene but is never stored, so Step never runs its budget.
    if (FractureManager* current = Find(); current && current != this) {
        rt::Log::Warning("[FractureManager] '" + gameObject()->name() + "' is a second manager and does nothing: '" +
                         current->gameObject()->name() + "' stays the manager");
        return;
    }
    G().manager = this;
    InstallHook();
}

void FractureManager::Register(Connectivity* connectivity) {
    InstallHook();
    auto& list = G().connectivities;
    // A second registration is ignored; a duplicate would have the model processed twice in one
    // step.
    if (std::find(list.begin(), list.end(), rt::Ref<Connectivity>(connectivity)) == list.end()) list.emplace_back(connectivity);
}

void FractureManager::Unregister(Connectivity* connectivity) {
    auto& list = G().connectivities;
    list.erase(std::remove(list.begin(), list.end(), rt::Ref<Connectivity>(connectivity)), list.end());
}

// All connectivities draw on one allowance of new bodies. With a cap of 24, if the first builds
// 20, the second may build 4 and the third gets 0, but is still called. Process must return no
// more than it was given, since the unsigned allowance would wrap around.
void FractureManager::Step(float seconds) {
    // A call-back may enable or disable connectivities: walk a copy.
    const std::vector<rt::Ref<Connectivity>> list = G().connectivities;
    const FractureManager* found = Find();
    const int32_t cap = found ? found->budget.maxNewBodiesPerStep : DebrisBudget{}.maxNewBodiesPerStep;
    size_t allowance = cap < 0 ? Connectivity::kNoBodyLimit : static_cast<size_t>(cap);
    for (const rt::Ref<Connectivity>& ref : list) {
        // Checked at each turn because a call-back run by an earlier model may have destroyed or
        // disabled this one. One enabled during the walk is not in the copy and waits for the next
        // step.
        if (Connectivity* c = ref.Get(); Alive(c) && c->isActiveAndEnabled()) allowance -= c->Process(allowance);
    }
    // Looked up again, since the call-backs above may have destroyed the manager or made the first
    // one.
    if (FractureManager* m = Find()) {
        m->StepBudget(seconds);
        m->StepEffects(seconds);
    }
}

// ----- Fragments and effects -----

void FractureManager::DestroyFragments() {
    const std::vector<rt::Transform*> children = transform()->children(); // Destroy may detach: walk a copy
    for (rt::Transform* child : children) rt::Destroy(child->gameObject());
    m_moving.clear();
    m_effects.clear();
}

void FractureManager::DestroyObject(rt::GameObject* object) {
    if (object) rt::Destroy(object);
}

size_t FractureManager::MovingClusterCount() const {
    return static_cast<size_t>(std::count_if(m_moving.begin(), m_moving.end(), [](const rt::Ref<LooseCluster>& ref) {
        const LooseCluster* c = ref.Get();
        return Alive(c) && !c->IsFrozen();
    }));
}

rt::GameObject* FractureManager::SpawnEffect(const rt::GameObject& effect, const glm::vec3& point, const glm::vec3& normal,
                                             float lifetime) {
    rt::GameObject* go = rt::Instantiate(&effect, transform());
    rt::Transform* t = go->transform();
    t->SetPosition(point);
    // A normal shorter than about 1e-6 gives no direction and normalizing it could yield NaN, so
    // the copy keeps the rotation it was spawned with.
    if (glm::dot(normal, normal) > 1e-12f) {
        const glm::vec3 forward = glm::normalize(normal);
        // The up vector must not be parallel to forward, or the look rotation is undefined. A hit
        // on a floor, with normal (0, 1, 0), therefore uses +Z as up.
        const glm::vec3 up = std::abs(forward.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
        t->SetRotation(glm::quatLookAtLH(forward, up));
    }
    if (lifetime > 0.0f) m_effects.push_back({go, lifetime});
    return go;
}

void FractureManager::StepEffects(float seconds) {
    for (Effect& e : m_effects) {
        e.remaining -= seconds;
        if (e.remaining <= 0.0f) rt::Destroy(e.object.Get());
    }
    // Expired effects are dropped by their time and those destroyed by other means by the Alive
    // test, so no effect is destroyed twice from here.
    m_effects.erase(std::remove_if(m_effects.begin(), m_effects.end(),
                                   [](const Effect& e) { return e.remaining <= 0.0f || !Alive(e.object.Get()); }),
                    m_effects.end());
}

// ----- The debris budget -----

void FractureManager::Track(LooseCluster* cluster) { m_moving.emplace_back(cluster); }

// Runs three passes over the moving clusters: rest and age, then contact pairs, then the body cap.
// Freeze leaves the list untouched, so the later passes skip clusters already frozen, and the last
// erase drops them. The first erase guarantees that each Ref in the list can be dereferenced.
void FractureManager::StepBudget(float seconds) {
    if (m_moving.empty()) return;
    const auto gone = [](const rt::Ref<LooseCluster>& ref) {
        const LooseCluster* c = ref.Get();
        return !Alive(c) || c->IsFrozen();
    };
    m_moving.erase(std::remove_if(m_moving.begin(), m_moving.end(), gone), m_moving.end());

    // Speeds are compared squared to spare the square roots: a restSpeed of 0.15 becomes 0.0225.
    const float restSpeed2 = budget.restSpeed * budget.restSpeed;
    const float restSpin2 = budget.restAngularSpeed * budget.restAngularSpeed;
    for (const rt::Ref<LooseCluster>& ref : m_moving) {
        LooseCluster& c = *ref.Get();
        c.m_age += seconds;
        rt::physics::Rigidbody* rb = c.body();
        // Without a live body there are no speeds to read; freezing takes the cluster out of the
        // budget, and the contact pass can then count on a body for each unfrozen cluster.
        if (!Alive(rb)) {
            c.Freeze();
            continue;
        }
        // With the defaults a 3-piece cluster passes at any age, while a 10-piece one must reach 2
        // s. The signed comparison keeps a negative minRestAgePieces negative, so that every
        // cluster then has to wait for minRestAge.
        const bool oldEnough = c.m_age >= budget.minRestAge || static_cast<int64_t>(c.PieceCount()) < budget.minRestAgePieces;
        const bool expired = budget.maxLifetime > 0.0f && c.m_age >= budget.maxLifetime;
        // A sleeping body needs no count of rest steps, but one that is too young stays in the
        // list and is looked at again next step.
        if (rb->IsSleeping()) {
            if (oldEnough || expired) c.Freeze();
            continue;
        }
        const glm::vec3 v = rb->velocity();
        const glm::vec3 w = rb->angularVelocity();
        // One step above either limit starts the count again from 0. Counting goes on while the
        // cluster is too young, so one that has already rested long enough freezes on the very
        // step it reaches minRestAge.
        c.m_restSteps = glm::dot(v, v) < restSpeed2 && glm::dot(w, w) < restSpin2 ? c.m_restSteps + 1 : 0;
        if ((oldEnough && c.m_restSteps >= budget.restSteps) || expired) c.Freeze();
    }

    rt::physics::PhysicsWorld& world = rt::physics::PhysicsWorld::Get();
    if (budget.maxContactPairs >= 0) {
        const size_t pairs = world.ContactPairCount();
        const auto limit = static_cast<size_t>(budget.maxContactPairs);
        if (pairs > limit) {
            // Pairs grow with the moving bodies among the packed ones: freeze the excess share of
            // them, those that move least first (the freeze shows least on them).
            std::vector<std::pair<float, LooseCluster*>> bySpeed;
            bySpeed.reserve(m_moving.size());
            for (const rt::Ref<LooseCluster>& ref : m_moving) {
                LooseCluster& c = *ref.Get();
                if (c.IsFrozen()) continue;
                const glm::vec3 v = c.body()->velocity();
                bySpeed.emplace_back(glm::dot(v, v), &c);
            }
            // With 1500 pairs and a limit of 1200 the excess is 300 / 1500 = 0.2, so 8 of 40
            // moving clusters freeze. Rounding up freezes at least one whenever any is moving. The
            // share is worked out once, as the effect on the pair count shows only after another
            // physics step.
            const double excess = static_cast<double>(pairs - limit) / static_cast<double>(pairs);
            const auto count = static_cast<size_t>(std::ceil(excess * static_cast<double>(bySpeed.size())));
            // Stable, so among equal speeds the older cluster freezes first.
            std::stable_sort(bySpeed.begin(), bySpeed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            for (size_t i = 0; i < count && i < bySpeed.size(); ++i) bySpeed[i].second->Freeze();
        }
    }
    if (budget.maxDynamicBodies >= 0) {
        const size_t dynamic = world.DynamicBodyCount();
        // The test before subtracting keeps the unsigned result from wrapping when the world is
        // below the cap. At 160 bodies and a cap of 150 the excess is 10, and the ten oldest
        // unfrozen clusters freeze; if there are fewer, the rest of the excess stays, since other
        // bodies are not touched.
        size_t excess = dynamic > static_cast<size_t>(budget.maxDynamicBodies) ? dynamic - static_cast<size_t>(budget.maxDynamicBodies) : 0;
        for (const rt::Ref<LooseCluster>& ref : m_moving) {
            if (excess == 0) break;
            LooseCluster& c = *ref.Get();
            if (c.IsFrozen()) continue;
            c.Freeze();
            --excess;
        }
    }
    m_moving.erase(std::remove_if(m_moving.begin(), m_moving.end(), gone), m_moving.end());
}

void FractureManager::Reflect(rt::FieldVisitor& v) { v("budget", budget); }

} // namespace kits::fracture
