/*
 * Keeps suspended coroutines in a list and resumes those whose wait is over, once per task phase.
 * An awaiter adds itself through Enqueue; Tick then tests each entry and either resumes it or puts
 * it back, while CancelAll drains the list at shutdown. Each Wait lives in the awaiter inside the
 * suspended coroutine, so an entry's pointer must not be used after its handle is resumed.
 */
#include "kits/task/Awaiters.h"

#include "rt/core/App.h"
#include "rt/core/Log.h"
#include "rt/core/Time.h"

#include <vector>

namespace kits::task {
namespace {

struct Waiting {
    std::coroutine_handle<> handle;
    detail::Wait* wait;
};

struct SchedulerState {
    std::vector<Waiting> waiting;
    std::vector<Waiting> current; // the walk in progress; kept to reuse its storage
    bool installed = false;
    bool cancelling = false;
};

SchedulerState& State() {
    // Never deleted, so it stays usable while other statics are destroyed at exit.
    static auto* state = new SchedulerState();
    return *state;
}

void Install() {
    SchedulerState& s = State();
    if (s.installed) return;
    s.installed = true;
    rt::App::AddHook(rt::FrameKey::Tasks, &Scheduler::Tick);
    rt::App::AddShutdownCall(&Scheduler::CancelAll);
}

bool Ready(const detail::Wait& w) {
    switch (w.kind) {
    case detail::WaitKind::Frames: return rt::Time::frameCount() >= w.readyFrame;
    // A 250 ms delay begun at time 2.0 wakes in the first task phase at or past 2.25, so it can
    // run late by part of a frame.
    case detail::WaitKind::Delay: return rt::Time::time() >= w.wakeAt;
    case detail::WaitKind::Predicate: return w.predicate();
    }
    return true;
}

} // namespace

namespace detail {

void ReportUnobserved(const std::exception_ptr& error) {
    try {
        // Rethrowing recovers the type from the pointer. The catch-all matters because callers
        // include a noexcept final await_suspend and Task's destructor.
        std::rethrow_exception(error);
    } catch (const TaskCancelled&) {
        // Shutting down is not a failure.
    } catch (const std::exception& e) {
        rt::Log::Error(std::string("[Task] unobserved task failure: ") + e.what());
    } catch (...) {
        rt::Log::Error("[Task] unobserved task failure: unknown error");
    }
}

bool Enqueue(std::coroutine_handle<> handle, Wait* wait) {
    Install();
    // False makes await_suspend continue the coroutine at once, and its await_resume then throws
    // TaskCancelled.
    if (State().cancelling) return false;
    State().waiting.push_back({handle, wait});
    return true;
}

bool IsCancelling() { return State().cancelling; }

long long FrameAfter(int frames) {
    // Inside a frame, "next frame" is frameCount + 1; between frames the coming frame counts.
    return rt::Time::frameCount() + frames - (rt::Time::inFrame() ? 0 : 1);
}

double TimeAfterMs(double milliseconds) { return rt::Time::time() + milliseconds / 1000.0; }

} // namespace detail

void Scheduler::Tick() {
    SchedulerState& s = State();
    s.current.clear();
    s.current.swap(s.waiting); // tasks that wait again during the walk go to the fresh list
    // Only entries queued before the walk are tested, so a task looping on a condition that is
    // already true advances one wait per Tick instead of spinning here.
    for (size_t i = 0; i < s.current.size(); ++i) {
        const Waiting w = s.current[i];
        bool ready = false;
        try {
            ready = Ready(*w.wait);
        } catch (const std::exception& e) {
            rt::Log::Error(std::string("[Task] a wait condition failed: ") + e.what());
            // A throwing predicate ends the wait: the task receives TaskCancelled, and the
            // original error appears only in the log.
            w.wait->cancelled = true;
            ready = true;
        }
        if (ready) {
            w.handle.resume();
        } else {
            s.waiting.push_back(w);
        }
    }
    s.current.clear();
}

void Scheduler::CancelAll() {
    SchedulerState& s = State();
    // Set before any resume, so a task that catches TaskCancelled and waits again is refused
    // instead of queued.
    s.cancelling = true;
    while (!s.waiting.empty()) {
        std::vector<Waiting> batch;
        batch.swap(s.waiting);
        for (const Waiting& w : batch) {
            w.wait->cancelled = true;
            w.handle.resume();
        }
    }
    s.cancelling = false;
}

size_t Scheduler::WaitingCount() { return State().waiting.size(); }

} // namespace kits::task
