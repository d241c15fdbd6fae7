/*
 * Runs particle playback, simulation and emission on the CPU and answers questions about the
 * result. Enabled systems sit in the shared render registry, and one frame hook steps them; Step
 * and Simulate both end in Advance, which ages and moves particles, emits new ones, then refreshes
 * the bounds. Slots below m_live are the living particles, so births append there and deaths
 * shrink it. BeginRun must come before emission, since it seeds the generator and resets the cycle
 * clock, and the pool must be sized before Emit fills it.
 */
#include "rt/render/ParticleSystem.h"

#include "rt/core/App.h"
#include "rt/core/GameObject.h"
#include "rt/core/Random.h"
#include "rt/core/Time.h"
#include "rt/core/Transform.h"
#include "rt/core/TypeRegistry.h"
#include "rt/physics/PhysicsWorld.h"
#include "rt/render/RenderRegistry.h"

#include <algorithm>
#include <cmath>

namespace rt::render {

RT_REGISTER_COMPONENT(rt::render::ParticleSystem, "rt.ParticleSystem");

namespace {

constexpr float kTwoPi = 6.28318530718f;
constexpr float kMaxSimulateStep = 1.0f / 60.0f; // s, the largest step Simulate takes
// Without this floor a looping system of duration 0 would get a span of 0 on each pass, and the
// emission loop in Advance would not end.
constexpr float kMinDuration = 1.0e-3f;          // s, a zero duration still makes progress
// Keeps the lifetime above zero, because SizeOf and ColorOf divide by it.
constexpr float kMinLifetime = 1.0e-4f;          // s

void StepAll() {
    const float dt = Time::deltaTime();
    // Stepping never enables or disables a system, so the list stays as it is during the walk.
    auto& list = detail::Registry().particleSystems;
    for (size_t i = 0; i < list.size(); ++i) list[i]->Step(dt);
}

// The static flag keeps it to one hook however many systems are enabled; a second hook would step
// the whole list twice per frame.
void InstallStepOnce() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    App::AddHook(FrameKey::Particles, &StepAll);
}

// Without a physics world the default physics settings supply the gravity, so particles still
// fall.
glm::vec3 WorldGravity() {
    if (const physics::PhysicsWorld* world = physics::PhysicsWorld::Find()) return world->gravity();
    return physics::PhysicsWorld::Settings().gravity;
}

// This system, then every ParticleSystem on its active descendants (depth first).
template <class F>
void ForEachTarget(const ParticleSystem* self, bool withChildren, F&& f) {
    // The const_cast lets const queries share this walk with the playback calls; callbacks passed
    // from const methods must only read.
    f(const_cast<ParticleSystem*>(self));
    if (!withChildren) return;
    for (Transform* child : self->transform()->children()) {
        rt::detail::WalkChildren<ParticleSystem>(child, false, [&](ParticleSystem* p) {
            f(p);
            return true;
        });
    }
}

} // namespace

// Keeps each system's m_registryIndex equal to its slot in the registry list, so leaving needs no
// search; -1 means not listed.
class ParticleRegistryAccess {
public:
    static void Join(ParticleSystem* p) {
        if (p->m_registryIndex >= 0) return;
        auto& list = detail::Registry().particleSystems;
        p->m_registryIndex = static_cast<int32_t>(list.size());
        list.push_back(p);
    }
    // Fills the gap with the last entry and corrects that entry's index. When p is itself the
    // last, it is briefly given its own index again, so the reset to -1 has to come after. A
    // second call, as when OnDisable is followed by the destructor, returns at once.
    static void Leave(ParticleSystem* p) {
        if (p->m_registryIndex < 0) return;
        auto& list = detail::Registry().particleSystems;
        const auto index = static_cast<size_t>(p->m_registryIndex);
        list[index] = list.back();
        list[index]->m_registryIndex = static_cast<int32_t>(index);
        list.pop_back();
        p->m_registryIndex = -1;
    }
};

ParticleSystem::~ParticleSystem() { ParticleRegistryAccess::Leave(this); }

void ParticleSystem::Awake() { EnsureCapacity(); }

void ParticleSystem::OnEnable() {
    InstallStepOnce();
    ParticleRegistryAccess::Join(this);
    // Without playOnAwake the old state and particles are kept, so a system disabled in mid-run
    // carries on from there.
    if (main.playOnAwake) {
        m_live = 0;
        EnsureCapacity();
        BeginRun();
    }
}

void ParticleSystem::OnDisable() { ParticleRegistryAccess::Leave(this); }

void ParticleSystem::Reflect(FieldVisitor& v) {
    v("main", main);
    v("emission", emission);
    v("shape", shape);
    v("sizeOverLifetime", sizeOverLifetime);
    v("colorOverLifetime", colorOverLifetime);
    v("material", m_material);
    // The seed passes through a signed 64-bit copy, which can hold each uint32_t value; loading it
    // first keeps the present seed if the visitor writes nothing.
    int64_t seed = randomSeed;
    v("randomSeed", seed);
    randomSeed = static_cast<uint32_t>(seed);
    v("useAutoRandomSeed", useAutoRandomSeed);
}

// ----- Playback -----

void ParticleSystem::Play(bool withChildren) {
    ForEachTarget(this, withChildren, [](ParticleSystem* p) {
        if (p->m_state == State::Paused) {
            p->m_state = State::Playing;
        } else if (!(p->m_state == State::Playing && p->m_emitting)) {
            p->EnsureCapacity();
            p->BeginRun();
        }
    });
}

void ParticleSystem::Stop(bool withChildren, StopBehavior stopBehavior) {
    ForEachTarget(this, withChildren, [&](ParticleSystem* p) {
        // Step still advances a stopped system while m_live is above 0, which is how the remaining
        // particles fly out.
        p->m_state = State::Stopped;
        p->m_emitting = false;
        if (stopBehavior == StopBehavior::StopEmittingAndClear) p->m_live = 0;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForEachTarget(this, withChildren, [](ParticleSystem* p) { p->m_live = 0; });
}

void ParticleSystem::Simulate(float seconds, bool withChildren, bool restart) {
    ForEachTarget(this, withChildren, [&](ParticleSystem* p) {
        p->EnsureCapacity();
        if (restart) {
            p->m_live = 0;
            p->BeginRun();
        }
        // Calls Advance directly because Step ignores paused systems. 0.04 s becomes two steps of
        // 1/60 s and one of about 0.0067 s; the last step equals what is left, so the loop ends on
        // exactly 0.
        for (float left = std::max(seconds, 0.0f); left > 0.0f;) {
            const float step = std::min(left, kMaxSimulateStep);
            p->Advance(step);
            left -= step;
        }
        p->m_state = State::Paused;
    });
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    bool alive = false;
    ForEachTarget(this, withChildren, [&](ParticleSystem* p) { alive = alive || p->m_live > 0 || (p->m_state != State::Stopped && p->m_emitting); });
    return alive;
}

int32_t ParticleSystem::particleCountWithChildren() const {
    int32_t count = 0;
    ForEachTarget(this, true, [&](ParticleSystem* p) { count += p->particleCount(); });
    return count;
}

// Leaves m_live alone: callers that want an empty start clear it themselves, while Play keeps the
// old particles flying.
void ParticleSystem::BeginRun() {
    m_runSeed = useAutoRandomSeed ? static_cast<uint32_t>(rt::Random::Next()) : randomSeed;
    m_rng = 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(m_runSeed) << 1);
    m_cycleTime = 0.0f;
    m_delayLeft = std::max(main.startDelay, 0.0f);
    m_rateCarry = 0.0f;
    m_emitting = true;
    m_state = State::Playing;
}

// A negative maxParticles counts as 0. Shrinking cuts off the highest slots, so m_live is lowered
// to match.
void ParticleSystem::EnsureCapacity() {
    const size_t capacity = static_cast<size_t>(std::max(main.maxParticles, 0));
    if (m_particles.size() == capacity) return;
    m_particles.resize(capacity);
    m_live = std::min(m_live, capacity);
}

// ----- Simulation -----

void ParticleSystem::Step(float seconds) {
    if (m_state == State::Paused) return;
    if (m_state == State::Stopped && m_live == 0) return;
    Advance(seconds);
}

// Ageing comes before emission, so a particle born in this step keeps age 0 and first moves in the
// next one.
void ParticleSystem::Advance(float dt) {
    if (dt <= 0.0f) return;
    EnsureCapacity();

    // Age and move the live particles; the dead leave by swapping the last live one in.
    glm::vec3 gravity = WorldGravity() * main.gravityModifier;
    // Local particles store velocity in the object's axes, so gravity is turned into them too;
    // otherwise a tilted object's particles would fall sideways.
    if (!simulatesInWorld()) gravity = transform()->InverseTransformDirection(gravity);
    for (size_t i = 0; i < m_live;) {
        Particle& p = m_particles[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The index stays put, because the particle just moved into this slot has not been
            // aged yet.
            p = m_particles[--m_live];
            continue;
        }
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        ++i;
    }

    // Emission over the cycle time this step covers, cycle by cycle.
    if (m_state == State::Playing && m_emitting) {
        float left = dt;
        if (m_delayLeft > 0.0f) {
            const float waited = std::min(left, m_delayLeft);
            m_delayLeft -= waited;
            left -= waited;
        }
        const float duration = std::max(main.duration, kMinDuration);
        // One pass per cycle touched. With duration 1, clock 0.9 and a step of 0.25, a looping
        // system emits for 0.1, wraps to 0, then emits for 0.15.
        while (left > 0.0f && m_emitting) {
            const float remaining = duration - m_cycleTime;
            const bool endsCycle = left >= remaining;
            const float span = endsCycle ? remaining : left;
            const float from = m_cycleTime;
            const float to = endsCycle ? duration : from + span;
            int32_t count = 0;
            if (emission.enabled) {
                for (const Burst& b : emission.bursts) {
                    // The range is half open, so a burst lying on the border of two steps fires
                    // once, in the later one.
                    if (b.time >= from && b.time < to) count += std::max(b.count, 0);
                }
                // The fraction is carried over so low rates are not lost to rounding: at 10 per
                // second, a span of 0.25 owes 2.5, emits 2 and keeps 0.5, and the next such span
                // emits 3.
                m_rateCarry += std::max(emission.rateOverTime, 0.0f) * span;
                const float whole = std::floor(m_rateCarry);
                m_rateCarry -= whole;
                count += static_cast<int32_t>(whole);
            }
            Emit(count);
            left -= span;
            m_cycleTime = to;
            if (endsCycle) {
                if (main.looping) {
                    m_cycleTime = 0.0f;
                } else {
                    m_emitting = false;
                }
            }
        }
    }
    // Checked after emission, so a run that has just ended its cycle stays playing while particles
    // from it live.
    if (m_state == State::Playing && !m_emitting && m_live == 0) m_state = State::Stopped;

    // Bounds of what is alive, in simulation space.
    if (m_live > 0) {
        // With nothing alive the old box is left as it is; bounds() tests m_live before reading
        // it.
        glm::vec3 lo(1e30f), hi(-1e30f);
        for (size_t i = 0; i < m_live; ++i) {
            const float half = SizeOf(m_particles[i]) * 0.5f;
            lo = glm::min(lo, m_particles[i].position - glm::vec3(half));
            hi = glm::max(hi, m_particles[i].position + glm::vec3(half));
        }
        m_localBounds = Bounds::FromMinMax(lo, hi);
    }
}

void ParticleSystem::Emit(int32_t count) {
    const bool world = simulatesInWorld();
    const Transform* t = transform();
    const glm::mat4 toWorld = world ? t->localToWorldMatrix() : glm::mat4(1.0f);
    const glm::quat turn = world ? t->rotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const float angle = glm::radians(std::clamp(shape.angle, 0.0f, 90.0f));
    const ShapeType type = shape.enabled ? shape.shapeType : ShapeType::Point;
    const float radius = std::max(shape.radius, 0.0f);

    // A full pool ends the loop: with 1000 slots, 998 live and a count of 12, two are born and ten
    // are dropped, not owed.
    for (int32_t k = 0; k < count && m_live < m_particles.size(); ++k) {
        Particle& p = m_particles[m_live++];
        // A fixed order of draws per particle keeps seeded runs identical.
        p.lifetime = std::max(main.startLifetime.Lerp(Random01()), kMinLifetime);
        const float speed = main.startSpeed.Lerp(Random01());
        p.startSize = std::max(main.startSize.Lerp(Random01()), 0.0f);
        p.startColor = main.startColor;
        p.age = 0.0f;

        glm::vec3 position(0.0f), direction(0.0f, 0.0f, 1.0f);
        // All three are drawn whatever the shape uses, so each particle takes six draws from the
        // generator.
        const float u = Random01(), v = Random01(), w = Random01();
        switch (type) {
        case ShapeType::Point:
        case ShapeType::Sphere: {
            // A uniform height z gives directions spread evenly over the sphere; u = 0.75 gives z
            // = 0.5 and a ring radius of about 0.866.
            const float z = 2.0f * u - 1.0f;
            const float ring = std::sqrt(std::max(0.0f, 1.0f - z * z));
            direction = {ring * std::cos(kTwoPi * v), ring * std::sin(kTwoPi * v), z};
            // Volume grows with the cube of the radius, so the cube root avoids crowding at the
            // centre: w = 0.125 lands at half the radius.
            if (type == ShapeType::Sphere) position = direction * (radius * std::cbrt(w));
            break;
        }
        case ShapeType::Cone: {
            const float around = kTwoPi * u;
            float tilt = 0.0f;
            if (radius > 0.0f) {
                const float out = std::sqrt(v); // uniform over the disc
                position = {radius * out * std::cos(around), radius * out * std::sin(around), 0.0f};
                // The tilt grows with distance from the axis: v = 0.25 starts halfway out and
                // leans by half the angle.
                tilt = angle * out;
            } else {
                // Picks the cosine evenly between 1 and cos(angle); at 90 degrees, v = 0.5 gives a
                // tilt of 60.
                tilt = std::acos(1.0f - v * (1.0f - std::cos(angle))); // uniform over the cap
            }
            direction = {std::sin(tilt) * std::cos(around), std::sin(tilt) * std::sin(around), std::cos(tilt)};
            break;
        }
        }
        if (world) {
            position = glm::vec3(toWorld * glm::vec4(position, 1.0f));
            // Only the rotation is applied, so the object's scale moves the start point but does
            // not change the speed.
            direction = turn * direction;
        }
        p.position = position;
        p.velocity = direction * speed;
    }
}

uint32_t ParticleSystem::NextRandom() {
    // splitmix64
    uint64_t z = (m_rng += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

// Keeps the top 24 bits, which a float holds exactly, so the result can be 0 but stays below 1.
float ParticleSystem::Random01() { return static_cast<float>(NextRandom() >> 8) * (1.0f / 16777216.0f); }

// ----- Appearance -----

float ParticleSystem::SizeOf(const Particle& p) const {
    if (!sizeOverLifetime.enabled) return p.startSize;
    const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    // A start of 1 and an end of 0.2 give 0.6 of the birth size at half the lifetime.
    return p.startSize * (sizeOverLifetime.start + (sizeOverLifetime.end - sizeOverLifetime.start) * t);
}

glm::vec4 ParticleSystem::ColorOf(const Particle& p) const {
    if (!colorOverLifetime.enabled) return p.startColor;
    const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    return p.startColor * glm::mix(colorOverLifetime.start, colorOverLifetime.end, t);
}

Bounds ParticleSystem::bounds() const {
    if (m_live == 0) return {transform()->position(), glm::vec3(0.0f)};
    // A local box is transformed at each call, so it follows the object even between steps.
    return simulatesInWorld() ? m_localBounds : m_localBounds.Transformed(transform()->localToWorldMatrix());
}

} // namespace rt::render
