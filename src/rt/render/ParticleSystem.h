#pragma once
// ParticleSystem: emits, moves and draws camera-facing textured squares.
//
// Settings are the modules of rt/render/ParticleModules.h plus "material" (a ".mat" resource path;
// its texture, colour and blend mode — "additive" or "transparent" — shade every particle), and
// "randomSeed" / "useAutoRandomSeed".
//
// Playback. Play starts a run: after main.startDelay, cycles of main.duration emit (rateOverTime
// and the bursts); a run that does not loop ends its emission after one cycle, and the system
// stops by itself once its last particle has died. Stop ends emission (StopEmitting: live particles
// fly on until they die; StopEmittingAndClear: they vanish at once). Simulate fast-forwards and
// leaves the system paused; Play resumes a paused system where it is. Play on a system that is
// playing and emitting changes nothing; on any other system (stopped, finished emitting, stopped
// but with particles left) it begins a new run at cycle time 0 and keeps the live particles.
// Child systems are the ParticleSystems on active descendants; Play, Stop, Clear and Simulate
// reach them too when `withChildren` is set.
//
// Randomness. Every run starts its own generator from a seed: a fresh one drawn from rt::Random
// when useAutoRandomSeed is set, otherwise randomSeed. So a run with a fixed seed repeats exactly,
// and under a fixed --seed so does one with automatic seeds.
//
// Time. Enabled, active systems advance once per frame by the scaled frame time, after the
// frame's LateUpdate (rt::FrameKey::Particles), so what Update started is simulated and drawn in
// the same frame. A disabled or inactive system neither advances nor draws; it keeps its state.
// Particles live in a pool of main.maxParticles slots, allocated when the system wakes or when
// maxParticles changes; steady simulation allocates nothing.
// Drawing: every particle system of one material seen by a camera is one draw call (see FramePlan).
// Main thread only.

#include "rt/core/Component.h"
#include "rt/core/EnumValues.h"
#include "rt/core/Reflect.h"
#include "rt/render/Bounds.h"
#include "rt/render/Material.h"
#include "rt/render/ParticleModules.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace rt::render {

enum class ParticleSystemStopBehavior : int32_t {
    StopEmittingAndClear = 0, // stop and remove every live particle
    StopEmitting = 1,         // stop emitting; live particles run out their lifetime
};

// One live particle. Position and velocity are in the system's simulation space.
struct Particle {
    glm::vec3 position{0.0f}; // m
    glm::vec3 velocity{0.0f}; // m/s
    glm::vec4 startColor{1.0f};
    float startSize = 1.0f; // m
    float age = 0.0f;       // s since birth
    float lifetime = 1.0f;  // s, > 0
};

class ParticleSystem : public Behaviour {
public:
    using StopBehavior = ParticleSystemStopBehavior;

    ~ParticleSystem() override;

    MainModule main;
    EmissionModule emission;
    ShapeModule shape;
    SizeOverLifetimeModule sizeOverLifetime;
    ColorOverLifetimeModule colorOverLifetime;
    uint32_t randomSeed = 0;       // the seed of every run while useAutoRandomSeed is false
    bool useAutoRandomSeed = true; // each run draws its seed from rt::Random

    Material* material() const { return m_material.Get(); }
    void SetMaterial(std::shared_ptr<Material> material) { m_material = AssetRef<Material>(std::move(material)); }

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, StopBehavior stopBehavior = StopBehavior::StopEmitting);
    // Removes every live particle (playback goes on).
    void Clear(bool withChildren = true);
    // Advances `seconds` at once (in steps of at most 1/60 s) and leaves the system paused. With
    // `restart` the system first goes back to cycle time 0 without particles and with a new
    // generator, as at the start of a run.
    void Simulate(float seconds, bool withChildren = true, bool restart = true);

    bool isPlaying() const { return m_state == State::Playing; }
    bool isPaused() const { return m_state == State::Paused; }
    bool isStopped() const { return m_state == State::Stopped; }
    // Playing and still inside its emission (past a start delay or not).
    bool isEmitting() const { return m_state == State::Playing && m_emitting; }
    // Has live particles or will emit more (playing or paused inside its emission), here or
    // (withChildren) in a child system.
    bool IsAlive(bool withChildren = true) const;

    // Live particles of this system alone.
    int32_t particleCount() const { return static_cast<int32_t>(m_live); }
    // Live particles of this system and all its child systems.
    int32_t particleCountWithChildren() const;
    // Seconds of the current cycle (0 before the start delay has passed).
    float time() const { return m_cycleTime; }
    // The seed the current run started its generator from.
    uint32_t runSeed() const { return m_runSeed; }

    // The live particles, oldest first is not promised. Valid until the next simulation step.
    const Particle* particles() const { return m_particles.data(); }
    // A particle's size and colour at its present age (start values × the over-lifetime modules).
    float SizeOf(const Particle& p) const;
    glm::vec4 ColorOf(const Particle& p) const;
    // Where the system's particles are in world space (particle positions grown by half their
    // size); zero extents at the object's position when none is alive.
    Bounds bounds() const;
    // Local space: positions are the object's local coordinates; World: world coordinates.
    bool simulatesInWorld() const { return main.simulationSpace == SimulationSpace::World; }

    // One step of `seconds` for this system alone; the frame calls it (tests and benchmarks may too).
    void Step(float seconds);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Reflect(FieldVisitor& v) override;

private:
    friend class ParticleRegistryAccess;
    enum class State : uint8_t { Stopped, Playing, Paused };

    // The systems Play/Stop/... reach: this one and, withChildren, those on active descendants.
    void Targets(bool withChildren, std::vector<ParticleSystem*>& out) const;
    void BeginRun();     // cycle time 0, a fresh generator, emission on
    void EnsureCapacity();
    void Advance(float seconds);
    void Emit(int32_t count);
    uint32_t NextRandom();
    float Random01();

    AssetRef<Material> m_material;
    std::vector<Particle> m_particles; // slots [0, m_live) are alive; size is the capacity
    size_t m_live = 0;
    State m_state = State::Stopped;
    bool m_emitting = false;
    float m_delayLeft = 0.0f;   // s of start delay still to wait
    float m_cycleTime = 0.0f;   // s into the current cycle
    float m_rateCarry = 0.0f;   // fraction of a particle owed by rateOverTime
    uint64_t m_rng = 0;
    uint32_t m_runSeed = 0;
    Bounds m_localBounds;       // of the live particles, in simulation space
    int32_t m_registryIndex = -1;
};

} // namespace rt::render

// The values content may hold (rt/core/EnumValues.h).
template <>
inline constexpr int64_t rt::kEnumValueCount<rt::render::ParticleSystemStopBehavior> = 2;
