#pragma once
// FractureManager: the one parent of every fragment of the run, the debris budget, and the kit's
// per-step processing.
//
// One per run. A scene may hold it (the game scene does, with the game's debris budget): it
// becomes the manager when it wakes, unless another one already is (that one stays, with a
// warning). Without one, Instance() makes one on first use, with the built-in budget — a root
// object "FractureManager" kept across scene loads — and again after it was destroyed
// (App::Shutdown). Every LooseCluster object and every impact effect the kit spawns is its child,
// so DestroyFragments clears them all.
//
// The kit's step, once per fixed step right after physics (a FixedStep hook installed once per
// process, after the physics world's): every enabled Connectivity processes its breaks, in the
// order they were enabled; then the debris budget runs; then impact effects past their lifetime go.
//
// Debris budget (settings in `budget`): a moving loose cluster is frozen — its body made static,
// out of the simulation for good — once it has come to rest: its body sleeps, or its speeds stay
// below restSpeed and restAngularSpeed for restSteps steps in a row; but a cluster of at least
// minRestAgePieces pieces never before it is minRestAge seconds old, so that a cluster cut loose
// standing (a wall whose foot was shot away) has the time to gather speed and topple as one body
// instead of being frozen upright while it only starts to lean (smaller debris, the chips a shot
// knocks off, freezes as soon as it rests). A cluster maxLifetime seconds old is frozen in any case. Then, while the
// physics world holds more than maxDynamicBodies dynamic bodies (every dynamic body counts, the
// kit's or not), the oldest moving clusters are frozen first, whatever their age; and while the
// last physics step found more than maxContactPairs pairs of shapes in near contact (a whole model
// come loose in small pieces, packed together), a share of the moving clusters in proportion to
// the excess is frozen, the slowest first, whatever their age. No more than
// maxNewBodiesPerStep loose clusters get their objects and bodies in one step (see Connectivity.h).
// Main thread only.

#include "rt/core/Component.h"
#include "rt/core/GameObject.h"
#include "rt/core/Object.h"
#include "rt/core/Reflect.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace kits::fracture {

class Connectivity;
class LooseCluster;

struct DebrisBudget {
    int32_t maxDynamicBodies = 150; // dynamic bodies allowed in the world; < 0: no cap
    float restSpeed = 0.15f;        // m/s, of the centre of mass
    float restAngularSpeed = 0.5f;  // rad/s
    int32_t restSteps = 20;         // fixed steps in a row at rest before freezing
    // s of scaled time since a cluster broke off before coming to rest may freeze it (its rest
    // steps are counted meanwhile); 0: from the first step.
    float minRestAge = 2.0f;
    int32_t minRestAgePieces = 4; // clusters with fewer pieces may freeze at rest at any age
    float maxLifetime = 6.0f;       // s of scaled time; ≤ 0: no limit
    // Shape pairs in near contact in the whole world (PhysicsWorld::ContactPairCount) that the
    // moving debris may cause; < 0: no limit.
    int32_t maxContactPairs = 1200;
    // Loose clusters whose objects and bodies are built in one step, over every model; the rest
    // wait, in the order they broke off, for the next steps (their pieces stay where they are until
    // then), so a whole model coming loose at once never stalls one frame. < 0: no limit.
    int32_t maxNewBodiesPerStep = 24;

    void Reflect(rt::FieldVisitor& v);
};

class FractureManager final : public rt::Behaviour {
public:
    // The manager, made when there is none (see the header).
    static FractureManager& Instance();
    // The manager if one exists; never makes one.
    static FractureManager* Find();

    DebrisBudget budget;

    // Destroys (at the end of the frame) every object parented under the manager: every loose
    // cluster with its pieces and every impact effect.
    void DestroyFragments();
    // Destroys an object (at the end of the frame), such as the model itself. Null is harmless.
    void DestroyObject(rt::GameObject* object);

    // Loose clusters still moving (not frozen, not destroyed).
    size_t MovingClusterCount() const;
    // Spawns a copy of `effect` (a template root or scene object) under the manager at `point`,
    // facing along `normal` (its +Z), destroyed after `lifetime` seconds (≤ 0: kept until
    // DestroyFragments).
    rt::GameObject* SpawnEffect(const rt::GameObject& effect, const glm::vec3& point, const glm::vec3& normal,
                                float lifetime);

    // One step of the kit (see the header); the frame calls it, tests and benchmarks may too.
    static void Step(float seconds);

    void Reflect(rt::FieldVisitor& v) override;

protected:
    void Awake() override;

private:
    friend class Connectivity;
    // Connectivities join while enabled.
    static void Register(Connectivity* connectivity);
    static void Unregister(Connectivity* connectivity);
    // A new loose cluster enters the budget (newest last).
    void Track(LooseCluster* cluster);
    void StepBudget(float seconds);
    void StepEffects(float seconds);

    struct Effect {
        rt::Ref<rt::GameObject> object;
        float remaining = 0.0f; // s
    };
    std::vector<rt::Ref<LooseCluster>> m_moving; // oldest first
    std::vector<Effect> m_effects;
};

} // namespace kits::fracture
