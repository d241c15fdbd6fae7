/*
 * Drives coroutines from two walks per frame, one for frame and timed waits and one for
 * end-of-frame waits. Each entry holds a stack of coroutine handles, and Run resumes the innermost
 * until the entry has something to wait for or the stack is empty. Ended entries are only marked
 * at first; Compact frees them once no walk is in progress, so routines may start and stop others
 * while being resumed.
 */
#include "rt/core/Routine.h"

#include "rt/core/Component.h"
#include "rt/core/GameObject.h"
#include "rt/core/Log.h"
#include "rt/core/Time.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace rt {
namespace {

enum class WaitKind { Frame, EndOfFrame, Seconds, Realtime };

struct Entry {
    RoutineId id = 0;
    Ref<Behaviour> owner;
    // Tells a routine started without an owner from one whose owner has since gone; both would
    // read as null through the ref.
    bool hasOwner = false;
    std::vector<Routine::Handle> stack; // innermost last
    WaitKind wait = WaitKind::Frame;
    long long readyFrame = 0; // Frame waits: the first frame it may resume in
    double wakeAt = 0.0;
    bool finished = false;
};

struct SchedulerState {
    // Held by pointer so that an Entry& stays valid in Run when a resumed routine starts another
    // and the vector grows.
    std::vector<std::unique_ptr<Entry>> entries;
    // Starts at 1 because Start returns 0 for a routine that has already ended.
    RoutineId nextId = 1;
    int walking = 0;
};

SchedulerState& State() {
    // Never deleted, so no coroutine frame is destroyed by static destruction at exit.
    static auto* state = new SchedulerState();
    return *state;
}

void Finish(Entry& e) {
    // A yielded nested routine was released to the stack and its parent does not own it, so each
    // handle needs its own destroy, innermost first.
    for (auto it = e.stack.rbegin(); it != e.stack.rend(); ++it) it->destroy();
    e.stack.clear();
    e.finished = true;
}

bool OwnerGone(const Entry& e) {
    if (!e.hasOwner) return false;
    const Behaviour* owner = e.owner.Get();
    return !owner || owner->IsDestroyRequested() || !owner->gameObject()->activeInHierarchy();
}

// Resumes the innermost routine and follows nested starts and finished children until the entry
// waits on something or ends.
void Run(Entry& e) {
    while (!e.stack.empty()) {
        Routine::Handle top = e.stack.back();
        // Clears the previous wait, so a suspension that sets none counts as a frame wait instead
        // of following a stale nested handle.
        top.promise().wait = std::monostate{};
        top.resume();
        // Must be tested before done(): a routine that threw is also done, and would otherwise be
        // popped as a normal finish. The whole stack ends; the error is not passed to a parent
        // routine.
        if (top.promise().error) {
            try {
                std::rethrow_exception(top.promise().error);
            } catch (const std::exception& ex) {
                Log::Error(std::string("[Routine] a routine failed: ") + ex.what());
            } catch (...) {
                Log::Error("[Routine] a routine failed with an unknown error");
            }
            Finish(e);
            return;
        }
        if (top.done()) {
            top.destroy();
            e.stack.pop_back();
            continue; // the parent resumes now
        }
        auto& wait = top.promise().wait;
        if (auto* nested = std::get_if<Routine::Handle>(&wait)) {
            e.stack.push_back(*nested);
            continue;
        }
        if (std::holds_alternative<WaitForEndOfFrame>(wait)) {
            e.wait = WaitKind::EndOfFrame;
        } else if (auto* s = std::get_if<WaitForSeconds>(&wait)) {
            e.wait = WaitKind::Seconds;
            // The deadline counts from the clock at the yield: 0.5 s yielded at 2.0 is due at 2.5.
            // If the walk comes at 2.52, the next such wait is due at 3.02, so overshoot adds up.
            e.wakeAt = Time::time() + s->seconds;
        } else if (auto* r = std::get_if<WaitForSecondsRealtime>(&wait)) {
            e.wait = WaitKind::Realtime;
            e.wakeAt = Time::unscaledTime() + r->seconds;
        } else {
            e.wait = WaitKind::Frame;
            // A yield inside frame 10 is ready in frame 11; one made outside a frame is ready as
            // soon as the count is 10, so it does not miss the coming walk.
            e.readyFrame = Time::frameCount() + (Time::inFrame() ? 1 : 0);
        }
        return;
    }
    e.finished = true;
}

bool Ready(const Entry& e) {
    switch (e.wait) {
    case WaitKind::Frame: return Time::frameCount() >= e.readyFrame;
    // Leaves these waits to ResumeEndOfFrame, which tests the wait kind itself.
    case WaitKind::EndOfFrame: return false;
    case WaitKind::Seconds: return Time::time() >= e.wakeAt;
    case WaitKind::Realtime: return Time::unscaledTime() >= e.wakeAt;
    }
    return false;
}

void Compact() {
    SchedulerState& s = State();
    // Erasing during a walk would shift the indices and free the entry being run.
    if (s.walking > 0) return;
    s.entries.erase(std::remove_if(s.entries.begin(), s.entries.end(), [](const auto& e) { return e->finished; }),
                    s.entries.end());
}

template <class Pred>
void ResumeWhere(Pred ready) {
    SchedulerState& s = State();
    // A count rather than a flag, so a nested walk cannot allow compaction under the outer one.
    ++s.walking;
    const size_t count = s.entries.size(); // routines started during the walk wait for the next one
    for (size_t i = 0; i < count; ++i) {
        Entry& e = *s.entries[i];
        if (e.finished) continue;
        // Checked before readiness, so a routine whose owner is gone ends at the next walk even if
        // its wait is far from over.
        if (OwnerGone(e)) {
            Finish(e);
            continue;
        }
        if (ready(e)) Run(e);
    }
    --s.walking;
    Compact();
}

} // namespace

RoutineId Routines::Start(Behaviour* owner, Routine routine) {
    if (!routine) return 0;
    SchedulerState& s = State();
    auto entry = std::make_unique<Entry>();
    entry->id = s.nextId++;
    entry->owner = owner;
    entry->hasOwner = owner != nullptr;
    entry->stack.push_back(routine.Release());
    Entry& e = *entry;
    s.entries.push_back(std::move(entry));
    // Runs without looking at the owner's state; an inactive owner ends the routine only at the
    // next walk.
    Run(e);
    // Read before Compact, which may free the entry.
    const RoutineId id = e.finished ? 0 : e.id;
    Compact();
    return id;
}

void Routines::Stop(RoutineId id) {
    for (auto& e : State().entries) {
        if (e->id == id && !e->finished) Finish(*e);
    }
    Compact();
}

void Routines::StopAll(const Behaviour* owner) {
    for (auto& e : State().entries) {
        // The hasOwner test keeps ownerless routines out of a call with a null owner.
        if (e->hasOwner && e->owner.Get() == owner && !e->finished) Finish(*e);
    }
    Compact();
}

bool Routines::IsRunning(RoutineId id) {
    const auto& entries = State().entries;
    return std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e->id == id && !e->finished; });
}

size_t Routines::Count() {
    const auto& entries = State().entries;
    return static_cast<size_t>(std::count_if(entries.begin(), entries.end(), [](const auto& e) { return !e->finished; }));
}

void Routines::ResumeAfterUpdate() {
    ResumeWhere([](const Entry& e) { return Ready(e); });
}

void Routines::ResumeEndOfFrame() {
    ResumeWhere([](const Entry& e) { return e.wait == WaitKind::EndOfFrame; });
}

void Routines::Clear() {
    for (auto& e : State().entries) Finish(*e);
    Compact();
}

} // namespace rt
