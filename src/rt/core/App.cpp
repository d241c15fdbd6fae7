/*
 * Runs each frame by walking tables of hooks, one list per phase, sorted by key. The runtime's own
 * steps are inserted when the state is first used and share the lists with hooks from AddHook;
 * Step walks the phases in a fixed order, with the clock and pending starts handled between them
 * by direct calls. Hooks may add or remove hooks while a list is walked, so Insert adjusts the
 * walk's cursor and removal only marks entries until no walk is running.
 */
#include "rt/core/App.h"

#include "rt/core/Assert.h"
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
    FrameKey key;
    HookId id;
    std::function<void()> call;
    bool removed = false;
};

constexpr size_t kPhaseCount = 10; // indexed by FramePhase's value

struct AppState {
    AppState();

    std::array<std::vector<Hook>, kPhaseCount> phases; // each in ascending key order
    HookId nextHook = 1;
    int walking = 0;                 // phases being walked (removals wait until it is 0)
    int walkedPhase = -1;            // the phase being walked, and where the walk stands in it
    size_t cursor = 0;
    bool anyRemoved = false;
    double fixedAccumulator = 0.0;
    bool focus = true;
    std::optional<bool> pendingFocus;
    bool playing = true;
    std::vector<std::function<void()>> shutdownCalls;
    std::optional<int> quitStatus;
};

// Allocated once and never deleted, so it can still be used while other static objects are
// destroyed at exit.
AppState& State() {
    static auto* state = new AppState();
    return *state;
}

// Step never walks the remaining phases as hook lists, so a hook put there would never run.
bool TakesHooks(FrameKey key) {
    switch (PhaseOf(key)) {
    case FramePhase::Input:
    case FramePhase::FixedStep:
    case FramePhase::Update:
    case FramePhase::LateUpdate:
    case FramePhase::Render:
    case FramePhase::EndOfFrame: return true;
    }
    return false;
}

// If the third hook (cursor 2) adds one at index 1, the running hook moves to index 3. The cursor
// follows to 3 and the loop goes on at 4; without that the running hook would be called twice.
HookId Insert(AppState& s, FrameKey key, std::function<void()> call) {
    const auto phase = static_cast<size_t>(PhaseOf(key));
    auto& list = s.phases[phase];
    // After every hook of the same key: equal keys keep the order they were added in.
    const auto at = std::upper_bound(list.begin(), list.end(), key, [](FrameKey k, const Hook& h) { return k < h.key; });
    const auto index = static_cast<size_t>(at - list.begin());
    const HookId id = s.nextHook++;
    list.insert(at, Hook{key, id, std::move(call)});
    // A hook added behind the walk's position waits for the next round; one ahead of it runs now.
    if (static_cast<int>(phase) == s.walkedPhase && index <= s.cursor) ++s.cursor;
    return id;
}

// Only the last change since the previous delivery counts: losing and regaining focus between two
// frames sends nothing. The pending value is cleared before the send, so a SetFocus made by a
// receiver is kept for the next delivery.
void DeliverFocus() {
    AppState& s = State();
    if (!s.pendingFocus) return;
    const bool focus = *s.pendingFocus;
    s.pendingFocus.reset();
    if (focus != s.focus) {
        s.focus = focus;
        Lifecycle::SendApplicationFocus(focus);
    }
}

// Passes *this to Insert, because calling State() here would re-enter the initialization of its
// static while it is still running.
AppState::AppState() {
    // The runtime's own steps, in the same table as every hook.
    const std::pair<FrameKey, void (*)()> steps[] = {
        {FrameKey::FocusChanges, &DeliverFocus},
        {FrameKey::FixedUpdate, &Lifecycle::RunFixedUpdate},
        {FrameKey::Update, &Lifecycle::RunUpdate},
        {FrameKey::Routines, &Routines::ResumeAfterUpdate},
        {FrameKey::LateUpdate, &Lifecycle::RunLateUpdate},
        {FrameKey::EndOfFrameRoutines, &Routines::ResumeEndOfFrame},
        {FrameKey::Destroy, &Lifecycle::FlushDestroyed},
        {FrameKey::SceneSwitch, &SceneManager::ProcessPendingLoad},
    };
    for (const auto& [key, call] : steps) Insert(*this, key, call);
}

// Erasing during a walk would shift entries under the cursor and skip hooks, so marked ones wait
// until the outermost walk is done.
void EraseRemoved(AppState& s) {
    if (s.walking != 0 || !s.anyRemoved) return;
    s.anyRemoved = false;
    for (auto& l : s.phases) l.erase(std::remove_if(l.begin(), l.end(), [](const Hook& h) { return h.removed; }), l.end());
}

// Indexes the list and reads its size anew each turn, since a call can make it grow. The previous
// phase and cursor are put back at the end; outside any walk that is phase -1, which tells Insert
// to leave the cursor alone.
void RunPhase(FramePhase phase) {
    AppState& s = State();
    const auto index = static_cast<size_t>(phase);
    const int outerPhase = s.walkedPhase;
    const size_t outerCursor = s.cursor;
    ++s.walking;
    s.walkedPhase = static_cast<int>(index);
    for (s.cursor = 0; s.cursor < s.phases[index].size(); ++s.cursor) {
        const Hook& hook = s.phases[index][s.cursor];
        if (hook.removed) continue;
        // Copy: the call may add hooks, which moves the list.
        auto call = hook.call;
        call();
    }
    --s.walking;
    s.walkedPhase = outerPhase;
    s.cursor = outerCursor;
    EraseRemoved(s);
}

constexpr int kMaxFixedStepsPerFrame = 8;

} // namespace

HookId App::AddHook(FrameKey key, std::function<void()> call) {
    WRK_ASSERT(TakesHooks(key),
               "Frame hooks go in the input, fixed-step, update, late-update, render or end-of-frame phase.");
    return Insert(State(), key, std::move(call));
}

// Marks first, so a hook can remove itself or a later one in the middle of a walk. An unknown id
// changes nothing.
void App::RemoveHook(HookId id) {
    AppState& s = State();
    for (auto& list : s.phases) {
        for (Hook& h : list) {
            if (h.id == id) h.removed = s.anyRemoved = true;
        }
    }
    EraseRemoved(s);
}

std::vector<FrameKey> App::Schedule() {
    std::vector<FrameKey> keys;
    for (const auto& list : State().phases) {
        for (const Hook& h : list) {
            if (!h.removed) keys.push_back(h.key);
        }
    }
    return keys;
}

// Input runs before the clock advances, so its hooks still see the previous frame's time.
void App::Step(float unscaledDelta) {
    AppState& s = State();

    // 1. input
    RunPhase(FramePhase::Input);

    // 2. time
    Time::BeginFrame(unscaledDelta);

    // 3. start
    Lifecycle::RunPendingStarts();

    // 4. fixed steps
    s.fixedAccumulator += Time::deltaTime();
    const double fixedDt = Time::fixedDeltaTime();
    // With a fixed step of 0.02 s and a 0.5 s frame, eight steps use 0.16 s. The 0.34 s left is
    // then cut to 0.02 s, so time is lost after a long frame instead of being caught up over the
    // next ones.
    for (int step = 0; s.fixedAccumulator >= fixedDt && step < kMaxFixedStepsPerFrame; ++step) {
        RunPhase(FramePhase::FixedStep);
        s.fixedAccumulator -= fixedDt;
    }
    s.fixedAccumulator = std::min(s.fixedAccumulator, fixedDt); // never build up a backlog

    // 5. update, 6. late update, 7. render, 8. end of frame
    RunPhase(FramePhase::Update);
    RunPhase(FramePhase::LateUpdate);
    RunPhase(FramePhase::Render);
    RunPhase(FramePhase::EndOfFrame);
    Time::EndFrame();
}

void App::RequestQuit(int status) {
    if (!State().quitStatus) State().quitStatus = status;
}

std::optional<int> App::QuitRequested() { return State().quitStatus; }

// HasFocus keeps its old answer until the input phase of the next Step delivers the change.
void App::SetFocus(bool hasFocus) { State().pendingFocus = hasFocus; }
bool App::HasFocus() { return State().focus; }
bool App::IsPlaying() { return State().playing; }
void App::SetPlaying(bool playing) { State().playing = playing; }

void App::AddShutdownCall(std::function<void()> call) { State().shutdownCalls.push_back(std::move(call)); }

void App::Shutdown() {
    // A copy, so a call may add another one during the loop; that one first runs at the next
    // Shutdown. The list isn't cleared, and installed hooks stay too.
    const auto calls = State().shutdownCalls;
    for (const auto& call : calls) call();
    Routines::Clear();
    SceneManager::UnloadAll();
    Resources::UnloadAll();
    // Comes after the unloading so that destruction queued by the steps above is carried out as
    // well.
    Lifecycle::FlushDestroyed();
    State().fixedAccumulator = 0.0;
    State().quitStatus.reset();
    State().focus = true;
    State().pendingFocus.reset();
}

} // namespace rt
