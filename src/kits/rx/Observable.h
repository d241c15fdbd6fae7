#pragma once
// Push streams.
//
//   auto sub = rx::EveryUpdate().Where([this] { return ready; }).Subscribe([this] { Step(); });
//   sub.AddTo(this);
//
// An Observable<T> describes a source; nothing happens until Subscribe, which starts one
// subscription and returns its Disposable. Values are pushed to the subscriber on the main thread,
// from the source's own moment (a frame slot, a timer, Subject::OnNext). A subscription ends when
// it is disposed, when its source completes, or when an operator such as Take completes it; after
// that nothing more reaches it. Callbacks may take the value or nothing at all (handy for Unit
// streams). A callback may dispose any subscription, subscribe new ones, or complete a subject
// while a value is being delivered: a disposed subscriber receives nothing more, and one made
// during an emission first hears the next value.
//
// Operators: Where, Select, ThrottleFirstFrame, ThrottleFirst, Take/First, AsUnitObservable.

#include "kits/rx/Clock.h"
#include "kits/rx/Disposable.h"

#include "rt/core/Assert.h"
#include "rt/core/Time.h"

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace kits::rx {

// The value of streams that carry no data (clicks, ticks).
struct Unit {
    friend bool operator==(Unit, Unit) = default;
};

namespace detail {

// Calls f(value), or f() when f takes nothing.
template <class F, class V>
decltype(auto) Call(F& f, V&& value) {
    if constexpr (std::is_invocable_v<F&, V&&>) {
        return f(std::forward<V>(value));
    } else {
        static_assert(std::is_invocable_v<F&>, "A stream callback takes the value or nothing.");
        return f();
    }
}

template <class F, class T>
using CallResult = std::decay_t<decltype(Call(std::declval<F&>(), std::declval<const T&>()))>;

} // namespace detail

// The receiving end of one subscription, as a source or an operator sees it.
template <class T>
struct Sink {
    std::shared_ptr<detail::Lifetime> lifetime;
    std::function<void(const T&)> next;
    std::function<void()> completed; // may be empty

    bool Alive() const { return lifetime->Alive(); }
    void OnNext(const T& value) const {
        if (lifetime->Alive()) next(value);
    }
    // Ends the subscription, then tells the subscriber.
    void OnCompleted() const {
        if (!lifetime->Alive()) return;
        auto done = completed;
        lifetime->Dispose();
        if (done) done();
    }
};

template <class T>
class Observable {
public:
    // Called once per subscription with its sink; the source keeps the sink and pushes to it.
    using Source = std::function<void(const Sink<T>&)>;

    // A stream that never emits.
    Observable() = default;
    explicit Observable(Source source) : m_source(std::make_shared<const Source>(std::move(source))) {}

    template <class OnNext>
    Disposable Subscribe(OnNext onNext) const {
        return Subscribe(std::move(onNext), std::function<void()>{});
    }
    template <class OnNext, class OnCompleted>
    Disposable Subscribe(OnNext onNext, OnCompleted onCompleted) const {
        auto lifetime = std::make_shared<detail::Lifetime>();
        Sink<T> sink{lifetime, [f = std::move(onNext)](const T& v) mutable { detail::Call(f, v); },
                     std::function<void()>(std::move(onCompleted))};
        SubscribeSink(sink);
        return Disposable(lifetime);
    }
    // Starts the source for a sink of an existing subscription (operators chain through this).
    void SubscribeSink(const Sink<T>& sink) const {
        if (m_source && sink.Alive()) (*m_source)(sink);
    }

    // Passes the values for which pred(value) (or pred()) is true.
    template <class Pred>
    Observable Where(Pred pred) const {
        Observable upstream = *this;
        return Observable([upstream, pred](const Sink<T>& down) {
            upstream.SubscribeSink(Sink<T>{down.lifetime,
                                           [down, pred](const T& v) mutable {
                                               if (detail::Call(pred, v)) down.OnNext(v);
                                           },
                                           [down] { down.OnCompleted(); }});
        });
    }

    // Maps each value through f(value) (or f()).
    template <class F>
    Observable<detail::CallResult<F, T>> Select(F f) const {
        using R = detail::CallResult<F, T>;
        static_assert(!std::is_void_v<R>, "Select needs a function that returns the new value.");
        Observable upstream = *this;
        return Observable<R>([upstream, f](const Sink<R>& down) {
            upstream.SubscribeSink(Sink<T>{down.lifetime,
                                           [down, f](const T& v) mutable { down.OnNext(detail::Call(f, v)); },
                                           [down] { down.OnCompleted(); }});
        });
    }

    // Lets a value through, then drops every value of the same frame and of the next `frames`
    // frames (values passed in frame F: the next one can pass in frame F + frames + 1).
    Observable ThrottleFirstFrame(int frames) const {
        WRK_ASSERT(frames >= 0, "ThrottleFirstFrame needs a frame count of zero or more.");
        Observable upstream = *this;
        return Observable([upstream, frames](const Sink<T>& down) {
            auto passedAt = std::make_shared<std::optional<long long>>();
            upstream.SubscribeSink(Sink<T>{down.lifetime,
                                           [down, frames, passedAt](const T& v) {
                                               const long long now = rt::Time::frameCount();
                                               if (*passedAt && now <= **passedAt + frames) return;
                                               *passedAt = now;
                                               down.OnNext(v);
                                           },
                                           [down] { down.OnCompleted(); }});
        });
    }

    // Lets a value through, then drops values until `seconds` have passed on `kind`'s clock.
    Observable ThrottleFirst(double seconds, TimeKind kind = TimeKind::Scaled) const {
        WRK_ASSERT(seconds >= 0.0, "ThrottleFirst needs a duration of zero or more seconds.");
        Observable upstream = *this;
        return Observable([upstream, seconds, kind](const Sink<T>& down) {
            auto passedAt = std::make_shared<std::optional<double>>();
            upstream.SubscribeSink(Sink<T>{down.lifetime,
                                           [down, seconds, kind, passedAt](const T& v) {
                                               const double now = Now(kind);
                                               if (*passedAt && now < **passedAt + seconds) return;
                                               *passedAt = now;
                                               down.OnNext(v);
                                           },
                                           [down] { down.OnCompleted(); }});
        });
    }

    // Passes the first `count` values, then completes (at once for a count of 0).
    Observable Take(int count) const {
        WRK_ASSERT(count >= 0, "Take needs a count of zero or more.");
        Observable upstream = *this;
        return Observable([upstream, count](const Sink<T>& down) {
            if (count == 0) {
                down.OnCompleted();
                return;
            }
            auto left = std::make_shared<int>(count);
            upstream.SubscribeSink(Sink<T>{down.lifetime,
                                           [down, left](const T& v) {
                                               if (*left <= 0) return;
                                               --*left;
                                               down.OnNext(v);
                                               if (*left == 0) down.OnCompleted();
                                           },
                                           [down] { down.OnCompleted(); }});
        });
    }
    Observable First() const { return Take(1); }

    Observable<Unit> AsUnitObservable() const {
        return Select([](const T&) { return Unit{}; });
    }

private:
    std::shared_ptr<const Source> m_source;
};

} // namespace kits::rx
