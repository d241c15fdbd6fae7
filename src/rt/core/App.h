#pragma once
// The frame loop. rt::App::Step is the one function that runs a frame, phase by phase:
//   1. input: queued focus changes, pointer events, the UI event system, gestures
//   2. time: deltaTime = unscaled * timeScale; the scaled clock advances
//   3. Start for behaviours that have not started (Awake/OnEnable ran when they came alive)
//   4. fixed steps of scaled time: FixedUpdate, physics, the fracture kit's processing
//   5. Update; task awaiters; routines; framework routines; animators; tweens; per-frame streams
//   6. LateUpdate; late-update streams; particles
//   7. render (cameras by depth, then canvases)
//   8. end of frame: end-of-frame routine waits, notifications, stream owners, deferred
//      destruction, then a requested scene switch
// Inside a phase, the order is the order of the keys in rt/core/FrameOrder.h, which lists every
// step; kits and back ends add their hooks with a key from there; nothing else decides the order.

#include "rt/core/FrameOrder.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rt {

using HookId = uint64_t;

class App {
public:
    // Adds a call to the phase of `key`, where it runs in key order (rt/core/FrameOrder.h). A hook
    // added while a phase runs first runs when its phase next comes round (later this frame, or
    // next frame for its own phase). `key` must lie in a phase that takes hooks.
    static HookId AddHook(FrameKey key, std::function<void()> call);
    // Removes a hook; it does not run again, also when removed from inside the frame.
    static void RemoveHook(HookId id);
    // Every step of the frame in the order it runs, the runtime's own steps and the installed
    // hooks alike (the frame-order test compares it with the table).
    static std::vector<FrameKey> Schedule();

    // Runs one frame of `unscaledDelta` seconds.
    static void Step(float unscaledDelta);

    // Focus changes are delivered to OnApplicationFocus at the start of the next frame.
    static void SetFocus(bool hasFocus);
    static bool HasFocus();

    // Asks the run to end after the current frame with `status` as the process's exit status
    // (the first request wins). The launcher, not the frame, decides how the run ends.
    static void RequestQuit(int status);
    static std::optional<int> QuitRequested();

    // True while the game runs (between Start-up and Shutdown); false in editor-like tools.
    static bool IsPlaying();
    static void SetPlaying(bool playing);

    // Ends every routine, runs the shutdown calls (kits cancel their work there), destroys every
    // scene object and forgets cached resources.
    static void Shutdown();
    // Adds a call made at the start of every Shutdown.
    static void AddShutdownCall(std::function<void()> call);
};

} // namespace rt
