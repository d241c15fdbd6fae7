#pragma once
// The settings of a particle system, one plain struct per module, with defaults. Every field is a
// template field of rt.ParticleSystem under the module's name:
//   "main":              {"duration": 1, "looping": false, "startLifetime": {"min": 0.2, "max": 0.4}, ...}
//   "emission":          {"rateOverTime": 0, "bursts": [{"time": 0, "count": 12}]}
//   "shape":             {"shapeType": 2, "angle": 20, "radius": 0.02}
//   "sizeOverLifetime":  {"enabled": true, "start": 1, "end": 0.2}
//   "colorOverLifetime": {"enabled": true, "start": [1, 1, 1, 1], "end": [1, 1, 1, 0]}
// Units: seconds, metres, metres per second, degrees; colours 0..1.

#include "rt/core/EnumValues.h"
#include "rt/core/Reflect.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace rt::render {

// A value drawn uniformly from [min, max] for each particle (min == max: a constant).
struct FloatRange {
    float min = 0.0f;
    float max = 0.0f;
    float Lerp(float t) const { return min + (max - min) * t; }
    void Reflect(FieldVisitor& v) {
        v("min", min);
        v("max", max);
    }
};

// Where particles live while they fly. Local: they move with the system's object (a muzzle flash
// that follows the gun). World: they stay where they were emitted (dust left in the air).
enum class SimulationSpace : int32_t { Local = 0, World = 1 };

struct MainModule {
    float duration = 5.0f;     // s, length of one emission cycle
    bool looping = true;       // cycles repeat until Stop
    bool playOnAwake = true;   // plays (from the start) whenever the component becomes enabled and active
    float startDelay = 0.0f;   // s after Play before the first cycle begins
    FloatRange startLifetime{5.0f, 5.0f}; // s
    FloatRange startSpeed{5.0f, 5.0f};    // m/s along the emission direction
    FloatRange startSize{1.0f, 1.0f};     // m, edge of the particle's square
    glm::vec4 startColor{1.0f};
    float gravityModifier = 0.0f; // × the physics world's gravity
    // Live particles never exceed this; emission beyond it is dropped. Content sets 0 to
    // MaxParticlesLimit: the pool of that many slots is allocated when the system wakes.
    int32_t maxParticles = 1000;
    static constexpr int32_t MaxParticlesLimit = 100000;
    SimulationSpace simulationSpace = SimulationSpace::Local;

    void Reflect(FieldVisitor& v) {
        v("duration", duration);
        v("looping", looping);
        v("playOnAwake", playOnAwake);
        v("startDelay", startDelay);
        v("startLifetime", startLifetime);
        v("startSpeed", startSpeed);
        v("startSize", startSize);
        v("startColor", startColor);
        v("gravityModifier", gravityModifier);
        v("maxParticles", maxParticles, 0, MaxParticlesLimit);
        v("simulationSpace", simulationSpace);
    }
};

// `count` particles at once when a cycle's clock reaches `time` (s from the cycle's start).
struct Burst {
    float time = 0.0f;
    int32_t count = 0;
    void Reflect(FieldVisitor& v) {
        v("time", time);
        v("count", count);
    }
};

struct EmissionModule {
    bool enabled = true;
    float rateOverTime = 10.0f; // particles per second of cycle time
    std::vector<Burst> bursts;
    void Reflect(FieldVisitor& v) {
        v("enabled", enabled);
        v("rateOverTime", rateOverTime);
        v("bursts", bursts);
    }
};

// Point: from the object's origin in every direction. Sphere: from inside a ball of `radius`,
// outwards from its centre. Cone: from a disc of `radius` across the object's forward (+Z) axis,
// along forward, spreading up to `angle` degrees (at the disc's rim; uniformly over the cap when
// the radius is 0).
enum class ShapeType : int32_t { Point = 0, Sphere = 1, Cone = 2 };

struct ShapeModule {
    bool enabled = true; // off: like Point
    ShapeType shapeType = ShapeType::Cone;
    float angle = 25.0f; // degrees, 0..90
    float radius = 1.0f; // m
    void Reflect(FieldVisitor& v) {
        v("enabled", enabled);
        v("shapeType", shapeType);
        v("angle", angle);
        v("radius", radius);
    }
};

// Size multiplier from `start` at birth to `end` at death, linear in the particle's age.
struct SizeOverLifetimeModule {
    bool enabled = false;
    float start = 1.0f;
    float end = 1.0f;
    void Reflect(FieldVisitor& v) {
        v("enabled", enabled);
        v("start", start);
        v("end", end);
    }
};

// Colour (with alpha) from `start` at birth to `end` at death, linear in age, multiplied with
// the particle's start colour.
struct ColorOverLifetimeModule {
    bool enabled = false;
    glm::vec4 start{1.0f};
    glm::vec4 end{1.0f};
    void Reflect(FieldVisitor& v) {
        v("enabled", enabled);
        v("start", start);
        v("end", end);
    }
};

} // namespace rt::render

// The values content may hold (rt/core/EnumValues.h).
template <>
inline constexpr int64_t rt::kEnumValueCount<rt::render::SimulationSpace> = 2;
template <>
inline constexpr int64_t rt::kEnumValueCount<rt::render::ShapeType> = 3;
