/*
 * Runs each frame as a fixed sequence of lifecycle calls, routines and hook slots. App's static
 * functions share one AppState: AddHook fills the slots and Step walks them through RunHooks.
 * SetFocus and RequestQuit only record a request, so callbacks may call them mid-frame. Shutdown
 * runs the registered calls first, then clears the runtime and resets the clock remainder, focus
 * and quit status.
 */
#include "rt/app/App.h"

#include "rt/core/Lifecycle.h"
#include "rt/core/Resources.h"
#include "rt/core/Routine.h"
#include "rt/core/Scene.h"
#include "rt/core/Time.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace rt {
namespace {

struct Hook {
    HookId id;
    std::function<void()> call;
    bool removed = false;
};

struct AppState {
    std::array<std::vector<Hook>, static_cast<size_t>(FrameHook::Count)> hooks;
    HookId nextHook = 1;
    // Depth of nested RunHooks calls over all slots; entries may be erased only while it is zero.
    int walkingHooks = 0;
    double fixedAccumulator = 0.0;
    bool focus = true;
    std::optional<bool> pendingFocus;
    bool playing = true;
    std::vector<std::function<void()>> shutdownCalls;
    std::optional<int> quitStatus;
};

AppState& State() {
    // Built on first use, so static initializers can add hooks, and never deleted, so static
    // destructors can still reach it.
    static auto* state = new AppState();
    return *state;
}

void RunHooks(FrameHook slot) {
    AppState& s = State();
    auto& list = s.hooks[static_cast<size_t>(slot)];
    ++s.walkingHooks;
    // Taken before the walk, so a hook added to this slot by a call first runs in the slot's next
    // walk.
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i) {
        if (!list[i].removed) {
            // Copy: a hook may add hooks to its own slot.
            auto call = list[i].call;
            call();
        }
    }
    --s.walkingHooks;
    if (s.walkingHooks == 0) {
        for (auto& l : s.hooks) l.erase(std::remove_if(l.begin(), l.end(), [](const Hook& h) { return h.removed; }), l.end());
    }
}

constexpr int kMaxFixedStepsPerFrame = 8;

} // namespace

HookId App::AddHook(FrameHook slot, std::function<void()> call) {
    AppState& s = State();
    const HookId id = s.nextHook++;
    s.hooks[static_cast<size_t>(slot)].push_back({id, std::move(call)});
    return id;
}

void App::RemoveHook(HookId id) {
    for (auto& list : State().hooks) {
        for (Hook& h : list) {
            if (h.id == id) h.removed = true;
        }
    }
    // During a walk the entry is only marked, since erasing would shift the indexes RunHooks is
    // using; the outermost RunHooks erases it.
    if (State().walkingHooks == 0) {
        for (auto& l : State().hooks) l.erase(std::remove_if(l.begin(), l.end(), [](const Hook& h) { return h.removed; }), l.end());
    }
}

void App::Step(float unscaledDelta) {
    AppState& s = State();

    // 1. input
    if (s.pendingFocus) {
        const bool focus = *s.pendingFocus;
        // Cleared before the callbacks, so a SetFocus made by one of them is kept for the next
        // frame.
        s.pendingFocus.reset();
        if (focus != s.focus) {
            s.focus = focus;
            Lifecycle::SendApplicationFocus(focus);
        }
    }
    RunHooks(FrameHook::Input);

    // 2. time
    Time::BeginFrame(unscaledDelta);

    // 3. start
    Lifecycle::RunPendingStarts();

    // 4. fixed steps
    s.fixedAccumulator += Time::deltaTime();
    const double fixedDt = Time::fixedDeltaTime();
    // The cap bounds a slow frame. From zero, with a fixed step of 0.02 and 0.25 seconds of scaled
    // time, eight steps use 0.16; the 0.09 left is cut to 0.02 below.
    for (int step = 0; s.fixedAccumulator >= fixedDt && step < kMaxFixedStepsPerFrame; ++step) {
        Lifecycle::RunFixedUpdate();
        RunHooks(FrameHook::FixedStep);
        s.fixedAccumulator -= fixedDt;
    }
    s.fixedAccumulator = std::min(s.fixedAccumulator, fixedDt); // never build up a backlog

    // 5. update
    Lifecycle::RunUpdate();
    RunHooks(FrameHook::Tasks);
    Routines::ResumeAfterUpdate();
    RunHooks(FrameHook::Tweens);
    RunHooks(FrameHook::Streams);

    // 6. late update
    Lifecycle::RunLateUpdate();
    RunHooks(FrameHook::LateStreams);

    // 7. render
    RunHooks(FrameHook::Render);

    // 8. end of frame
    Routines::ResumeEndOfFrame();
    RunHooks(FrameHook::EndOfFrame);
    Lifecycle::FlushDestroyed();
    SceneManager::ProcessPendingLoad();
    Time::EndFrame();
}

void App::RequestQuit(int status) {
    if (!State().quitStatus) State().quitStatus = status;
}

std::optional<int> App::QuitRequested() { return State().quitStatus; }

void App::SetFocus(bool hasFocus) { State().pendingFocus = hasFocus; }
bool App::HasFocus() { return State().focus; }
bool App::IsPlaying() { return State().playing; }
void App::SetPlaying(bool playing) { State().playing = playing; }

void App::AddShutdownCall(std::function<void()> call) { State().shutdownCalls.push_back(std::move(call)); }

void App::Shutdown() {
    // A copy, so a call may register another without upsetting the loop; the new one waits for the
    // next Shutdown.
    const auto calls = State().shutdownCalls;
    for (const auto& call : calls) call();
    Routines::Clear();
    SceneManager::UnloadAll();
    Resources::UnloadAll();
    Lifecycle::FlushDestroyed();
    State().fixedAccumulator = 0.0;
    State().quitStatus.reset();
    State().focus = true;
    State().pendingFocus.reset();
}

} // namespace rt
