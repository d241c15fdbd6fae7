#pragma once
// The frame's order, in one table. Every piece of per-frame work — the runtime's own steps and the
// hooks that kits, back ends and the framework install — carries a key from this table, and the
// frame (rt::App::Step) runs a phase's work in ascending key order, whatever order the systems
// started in. The hundreds of a key name its phase:
//   1xx input, 4xx each fixed step, 5xx update, 6xx late update, 7xx render, 8xx end of frame.
// Phases 2 (time) and 3 (Start) belong to the runtime alone and take no hooks.
//
// A new system picks a free value in the gap where it belongs, adds it here with a line on what it
// does and why it stands there, adds it to FrameKeyName and to the frame-order test, and installs
// its hook with rt::App::AddHook(rt::FrameKey::MySystem, call). Two hooks with one key run in the
// order they were added (tests use this; systems should not share a key).

#include <cstdint>
#include <string_view>

namespace rt {

enum class FramePhase : uint8_t { Input = 1, FixedStep = 4, Update = 5, LateUpdate = 6, Render = 7, EndOfFrame = 8 };

enum class FrameKey : uint16_t {
    // 1. input
    FocusChanges = 100,  // runtime: a queued focus change reaches OnApplicationFocus
    InputEvents = 110,   // runtime: queued pointer events become this frame's events (rt::Input)
    UiEvents = 130,      // runtime: the UI event system (pointer down/up/click/drag on canvases)
    Gestures = 150,      // gesture kit: recognisers and full-screen input layers, after the UI
    // 4. each fixed step
    FixedUpdate = 400,   // runtime: behaviours' FixedUpdate
    Physics = 420,       // runtime: the physics world steps
    Fracture = 440,      // fracture kit: breaks and their call-backs, after the step they react to
    // 5. update
    Update = 500,        // runtime: behaviours' Update
    Tasks = 520,         // task kit: frame awaiters resume
    Ads = 525,           // ads kit: the provider's answers reach their completion call-backs
    Routines = 530,      // runtime: routines resume; the framework's routine manager (MCoroutineManager)
                         // runs as one of them and steps the in-house routines there
    Animators = 560,     // runtime: animators advance, so tweens started this frame act on top
    Animations = 565,    // runtime: clip animations (rt::Animation) advance, before tweens too
    Tweens = 570,        // tween kit
    Streams = 580,       // reactive kit: per-frame streams
    // 6. late update
    LateUpdate = 600,    // runtime: behaviours' LateUpdate
    LateStreams = 620,   // reactive kit: late-update streams
    Particles = 640,     // runtime: particle systems step, after everything that moves them
    // 7. render
    Render = 700,        // runtime: the installed renderer (cameras by depth, then canvases)
    // 8. end of frame
    EndOfFrameRoutines = 800, // runtime: routines waiting for the end of the frame
    Notifications = 820, // notification kit: due reminders are delivered
    StreamOwners = 840,  // reactive kit: streams whose owner is gone are disposed
    Destroy = 880,       // runtime: deferred destruction (OnDisable/OnDestroy)
    SceneSwitch = 890,   // runtime: a requested scene load replaces the scene
};

constexpr FramePhase PhaseOf(FrameKey key) { return static_cast<FramePhase>(static_cast<uint16_t>(key) / 100); }

// The key's name as written above ("Physics"); "?" for a value not in the table.
std::string_view FrameKeyName(FrameKey key);

} // namespace rt
