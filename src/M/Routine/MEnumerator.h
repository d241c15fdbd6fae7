#pragma once
// MEnumerator: the enumerators that MCoroutiner drives, written as C++20 generator coroutines.
//
//   M::MEnumerator FadeIn(rt::Ref<rt::CanvasGroup> group) {
//       kits::tween::Tween t = ...;           // start a tween
//       co_yield t;                           // wait until it stops playing
//       co_yield nullptr;                     // wait one step
//       co_yield rt::WaitForEndOfFrame{};     // wait for the end of this frame
//       co_yield M::MCoroutineTime::StartCoroutine(0.5f, nullptr, false); // wait for a routine
//   }
//   M::MCoroutiner::StartCoroutine(FadeIn(group));
//
// Each advance (MoveNext) resumes the body up to its next co_yield and returns true, or returns
// false once the body has returned. The yielded value (Current) is an MYield; what a routine makes
// of it, in this order: another routine (an MCoroutine), another enumerator, an asynchronous
// operation (a scene load), a runtime wait object (next frame, end of frame, seconds, real-time
// seconds), a tween, an animator; nullptr waits one step and anything else is ignored (also one
// step). An exception leaving the body is rethrown by the MoveNext that resumed it; the enumerator
// has ended after that.
// As with every coroutine here: never write one as a capturing lambda, take parameters by value.

#include "M/Routine/IMCoroutine.h"
#include "kits/tween/Tween.h"
#include "rt/core/Object.h"
#include "rt/core/Routine.h"
#include "rt/core/Scene.h"

#include <coroutine>
#include <cstddef>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

namespace rt {
class Animator;
}

namespace M {

class MCoroutine;
class MEnumerator;

// The runtime's asynchronous operation: a scene load (rt::SceneManager::LoadSceneAsync).
using MAsyncOperation = std::shared_ptr<const rt::SceneLoad>;
// The runtime's wait objects.
using MWaitObject = std::variant<rt::WaitForNextFrame, rt::WaitForEndOfFrame, rt::WaitForSeconds, rt::WaitForSecondsRealtime>;

// One value yielded by an enumerator, classified by kind (in the order a routine tests them).
class MYield {
public:
    enum class Kind : int32_t { NONE, COROUTINE, ENUMERATOR, ASYNC_OPERATION, WAIT_OBJECT, TWEEN, ANIMATOR, OTHER };

    MYield() = default;
    MYield(std::nullptr_t) {}
    // An MCoroutine; another IMCoroutine counts as OTHER, a null pointer as NONE.
    template <class C>
        requires std::is_convertible_v<C*, IMCoroutine*>
    MYield(std::shared_ptr<C> coroutine) : MYield(FromCoroutine(std::shared_ptr<IMCoroutine>(std::move(coroutine)))) {}
    MYield(MEnumerator&& enumerator);
    MYield(MAsyncOperation operation);
    MYield(rt::WaitForNextFrame wait) : _kind(Kind::WAIT_OBJECT), _waitObject(wait) {}
    MYield(rt::WaitForEndOfFrame wait) : _kind(Kind::WAIT_OBJECT), _waitObject(wait) {}
    MYield(rt::WaitForSeconds wait) : _kind(Kind::WAIT_OBJECT), _waitObject(wait) {}
    MYield(rt::WaitForSecondsRealtime wait) : _kind(Kind::WAIT_OBJECT), _waitObject(wait) {}
    MYield(MWaitObject wait) : _kind(Kind::WAIT_OBJECT), _waitObject(wait) {}
    MYield(kits::tween::Tween tween) : _kind(Kind::TWEEN), _tween(tween) {}
    // An animator; a null pointer counts as NONE.
    MYield(rt::Animator* animator);
    // A value of no kind a routine waits on.
    static MYield Other() {
        MYield y;
        y._kind = Kind::OTHER;
        return y;
    }

    Kind kind() const { return _kind; }
    const std::shared_ptr<MCoroutine>& coroutine() const { return _coroutine; }
    // The yielded enumerator; whoever waits on it takes it (moves it out).
    MEnumerator* enumerator() const { return _enumerator.get(); }
    const MAsyncOperation& asyncOperation() const { return _asyncOperation; }
    const MWaitObject& waitObject() const { return _waitObject; }
    kits::tween::Tween tween() const { return _tween; }
    // The yielded animator, or null once it has been destroyed.
    rt::Animator* animator() const;

private:
    static MYield FromCoroutine(std::shared_ptr<IMCoroutine> coroutine);

    Kind _kind = Kind::NONE;
    std::shared_ptr<MCoroutine> _coroutine;
    std::shared_ptr<MEnumerator> _enumerator;
    MAsyncOperation _asyncOperation;
    MWaitObject _waitObject;
    kits::tween::Tween _tween;
    rt::ObjectId _animator{};
};

class MEnumerator {
public:
    struct promise_type {
        MYield current;
        std::exception_ptr error;

        MEnumerator get_return_object() { return MEnumerator(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        std::suspend_always yield_value(MYield value) {
            current = std::move(value);
            return {};
        }
        // Anything that is no kind of wait: ignored by the routine (a wait of one step).
        template <class T>
            requires(!std::is_constructible_v<MYield, T &&>)
        std::suspend_always yield_value(T&&) {
            current = MYield::Other();
            return {};
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    MEnumerator() = default; // ended: yields nothing
    MEnumerator(MEnumerator&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    MEnumerator& operator=(MEnumerator&& other) noexcept {
        if (this != &other) {
            if (_handle) _handle.destroy();
            _handle = std::exchange(other._handle, {});
        }
        return *this;
    }
    MEnumerator(const MEnumerator&) = delete;
    MEnumerator& operator=(const MEnumerator&) = delete;
    ~MEnumerator() {
        if (_handle) _handle.destroy();
    }

    // Resumes the body up to its next yield: true when it yielded, false when it has ended.
    // Rethrows an exception that left the body. Must not be called from inside the body itself.
    bool MoveNext();
    // The value of the last yield (NONE before the first advance and after the end).
    const MYield& Current() const;
    MYield& Current();
    void Reset() {}
    // True while the body has not ended.
    explicit operator bool() const { return _handle && !_handle.done(); }

    // An enumerator that yields `value` once and then ends.
    static MEnumerator YieldOnce(MYield value);

private:
    explicit MEnumerator(Handle h) : _handle(h) {}
    Handle _handle;
};

} // namespace M
