#pragma once
// The frame loop. rt::App::Step is the one function that fixes the order of a frame:
//   1. input: queued focus changes, then the Input hooks (UI event system, gestures)
//   2. time: deltaTime = unscaled * timeScale; the scaled clock advances
//   3. Start for behaviours that have not started (Awake/OnEnable ran when they came alive)
//   4. fixed steps of scaled time: FixedUpdate, then the FixedStep hooks (physics, then the
//      fracture kit's processing and its call-backs)
//   5. Update; the Tasks hooks (task kit's frame awaiters); the runtime's routines; the Tweens
//      hooks; the Streams hooks (per-frame streams)
//   6. LateUpdate; the LateStreams hooks
//   7. the Render hooks (cameras by depth, then canvases)
//   8. end of frame: end-of-frame routine waits, the EndOfFrame hooks, deferred destruction,
//      then a requested scene switch
// Kits and back ends plug into the hook slots; nothing else decides the order.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace rt {

enum class FrameHook : uint8_t { Input, FixedStep, Tasks, Tweens, Streams, LateStreams, Render, EndOfFrame, Count };

using HookId = uint64_t;

class App {
public:
    // Adds a call to a slot; calls within a slot run in the order they were added.
    static HookId AddHook(FrameHook slot, std::function<void()> call);
    static void RemoveHook(HookId id);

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
