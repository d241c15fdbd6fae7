#pragma once
// The runtime's own enumerator routines: coroutines that yield what they wait for.
//
//   rt::Routine Blink(rt::GameObject* go) {
//       for (;;) { go->SetActive(!go->activeSelf()); co_yield rt::WaitForSeconds{0.5f}; }
//   }
//   rt::Routines::Start(this, Blink(gameObject()));
//
// A routine runs at once up to its first yield. It then resumes in the frame's routine phase
// (after Update and the task kit's awaiters) when its wait is over: the next frame, the given
// scaled or unscaled seconds, or when a nested routine it yielded has finished. WaitForEndOfFrame
// resumes it at the end of the current frame, before deferred destruction. A routine with an owner
// stops when the owner is destroyed or its object becomes inactive. An exception escaping a
// routine is logged at error level and ends that routine. Never write a routine as a capturing
// lambda; pass what it needs as parameters (by value or as Refs).

#include "rt/core/Object.h"

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>
#include <variant>

namespace rt {

class Behaviour;

struct WaitForNextFrame {};
struct WaitForEndOfFrame {};
struct WaitForSeconds {
    float seconds = 0.0f; // scaled game time
};
struct WaitForSecondsRealtime {
    float seconds = 0.0f; // unscaled time
};

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        std::variant<std::monostate, WaitForNextFrame, WaitForEndOfFrame, WaitForSeconds, WaitForSecondsRealtime, Handle> wait;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        std::suspend_always yield_value(std::nullptr_t) { wait = WaitForNextFrame{}; return {}; }
        std::suspend_always yield_value(WaitForNextFrame w) { wait = w; return {}; }
        std::suspend_always yield_value(WaitForEndOfFrame w) { wait = w; return {}; }
        std::suspend_always yield_value(WaitForSeconds w) { wait = w; return {}; }
        std::suspend_always yield_value(WaitForSecondsRealtime w) { wait = w; return {}; }
        // Waits for a nested routine, which starts at once.
        std::suspend_always yield_value(Routine&& nested) { wait = nested.Release(); return {}; }
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (m_handle) m_handle.destroy();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    ~Routine() {
        if (m_handle) m_handle.destroy();
    }
    Handle Release() { return std::exchange(m_handle, {}); }
    explicit operator bool() const { return static_cast<bool>(m_handle); }

private:
    explicit Routine(Handle h) : m_handle(h) {}
    Handle m_handle;
};

using RoutineId = uint64_t;

class Routines {
public:
    // Starts `routine` now; `owner` (may be null) bounds its life. Returns 0 if it finished at once.
    static RoutineId Start(Behaviour* owner, Routine routine);
    static void Stop(RoutineId id);
    static void StopAll(const Behaviour* owner);
    static bool IsRunning(RoutineId id);
    static size_t Count();

    // The frame's routine phase and end-of-frame phase (rt::App::Step).
    static void ResumeAfterUpdate();
    static void ResumeEndOfFrame();
    // Ends every routine (shutdown, tests).
    static void Clear();
};

} // namespace rt
