#pragma once
// Task<T>: an eager coroutine on the frame loop.
//
//   kits::task::Task<int> CountDown(int from) {
//       for (int i = from; i > 0; --i) co_await kits::task::NextFrame();
//       co_return from;
//   }
//
// A task runs at once up to its first wait. Waits (Awaiters.h) resume in the frame's task phase,
// after Update. A failure (an exception) ends the task at the failing step and is rethrown to
// whoever co_awaits it. A task nobody awaits is either kept (its Task object decides when it ends:
// destroying an unfinished Task detaches it) or given up with Forget(); a detached or forgotten
// task that fails is logged at error level with the failure's text ("the task kit reports it").
// Rules: never write a coroutine as a capturing lambda; never co_await a Task made from a
// temporary lambda in the same expression; pass parameters by value (no references that must
// live across a wait).

#include "rt/core/Log.h"

#include <coroutine>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace kits::task {

// Thrown into waiting tasks when the frame loop shuts down; never logged as a failure.
struct TaskCancelled : std::runtime_error {
    TaskCancelled() : std::runtime_error("task cancelled") {}
};

namespace detail {

void ReportUnobserved(const std::exception_ptr& error);

struct PromiseBase {
    std::exception_ptr error;
    std::coroutine_handle<> continuation;
    bool detached = false;
    bool observed = false; // the failure reached an awaiter or was read

    std::suspend_never initial_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { error = std::current_exception(); }

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
            PromiseBase& p = h.promise();
            if (p.continuation) return p.continuation;
            if (p.detached) {
                if (p.error) ReportUnobserved(p.error);
                h.destroy();
            }
            return std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
};

template <class T>
struct Promise : PromiseBase {
    std::optional<T> value;
    template <class U>
    void return_value(U&& v) { value.emplace(std::forward<U>(v)); }
    T Take() {
        if (error) std::rethrow_exception(error);
        return std::move(*value);
    }
};

template <>
struct Promise<void> : PromiseBase {
    void return_void() {}
    void Take() {
        if (error) std::rethrow_exception(error);
    }
};

} // namespace detail

template <class T = void>
class [[nodiscard]] Task {
public:
    struct promise_type : detail::Promise<T> {
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    Task(Task&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            Release();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    ~Task() { Release(); }

    bool IsValid() const { return static_cast<bool>(m_handle); }
    bool IsCompleted() const { return m_handle && m_handle.done(); }
    bool IsFaulted() const { return IsCompleted() && m_handle.promise().error != nullptr; }
    // The failure's text of a faulted task, or empty.
    std::string FailureText() const {
        if (!IsFaulted()) return {};
        m_handle.promise().observed = true;
        try {
            std::rethrow_exception(m_handle.promise().error);
        } catch (const std::exception& e) {
            return e.what();
        } catch (...) {
            return "unknown failure";
        }
    }

    // Gives the task up: it runs on by itself; a failure is logged at error level.
    void Forget() { Release(); }

    auto operator co_await() && noexcept { return Awaiter{m_handle}; }
    auto operator co_await() & noexcept { return Awaiter{m_handle}; }

private:
    explicit Task(Handle h) : m_handle(h) {}

    struct Awaiter {
        Handle handle;
        bool await_ready() const noexcept { return !handle || handle.done(); }
        void await_suspend(std::coroutine_handle<> awaiting) noexcept { handle.promise().continuation = awaiting; }
        T await_resume() {
            if (!handle) throw std::logic_error("awaited an empty task");
            handle.promise().continuation = nullptr;
            handle.promise().observed = true;
            return handle.promise().Take();
        }
    };

    void Release() {
        if (!m_handle) return;
        Handle h = std::exchange(m_handle, {});
        if (h.done()) {
            if (h.promise().error && !h.promise().observed) {
                // Finished with a failure nobody read.
                detail::ReportUnobserved(h.promise().error);
            }
            h.destroy();
        } else {
            h.promise().continuation = nullptr;
            h.promise().detached = true;
        }
    }

    Handle m_handle;
};

} // namespace kits::task
