#pragma once
// Streams driven by the frame loop (see FrameScheduler.h for the slots):
//   EveryUpdate()            each frame in the Streams slot; the value is rt::Time::frameCount()
//   EveryLateUpdate()        each frame in the LateStreams slot, after LateUpdate
//   Timer(s)                 once, in the first Streams slot at which s seconds have passed since
//                            the subscription (value 0), then completes
//   Timer(s, period)         first after s seconds, then every `period` seconds (values 0, 1, 2...);
//                            at most one value a frame, periods missed within one frame are skipped
//   Interval(period)         Timer(period, period)
//   EveryValueChanged(get)   the value get() reads at subscription, at once, then every value that
//                            differs from the last one reported (operator==), read once a frame
//   EveryValueChanged(owner, get)  the same, reading get(*owner) or get(); completes when the owner
//                            is freed, and never reads it afterwards
// Timers read the scaled game clock unless asked for the unscaled one.

#include "kits/rx/FrameScheduler.h"
#include "kits/rx/Observable.h"

#include "rt/core/Object.h"

#include <cstdint>
#include <optional>

namespace kits::rx {

Observable<int64_t> EveryUpdate();
Observable<int64_t> EveryLateUpdate();
Observable<int64_t> Timer(double seconds, TimeKind kind = TimeKind::Scaled);
Observable<int64_t> Timer(double seconds, double periodSeconds, TimeKind kind = TimeKind::Scaled);
Observable<int64_t> Interval(double periodSeconds, TimeKind kind = TimeKind::Scaled);

template <class Getter>
auto EveryValueChanged(Getter get) {
    using V = std::decay_t<std::invoke_result_t<Getter&>>;
    return Observable<V>([get](const Sink<V>& sink) mutable {
        auto last = std::make_shared<V>(get());
        sink.OnNext(*last);
        if (!sink.Alive()) return;
        detail::AddTicker(detail::FrameSlot::Update, sink.lifetime, [sink, get, last]() mutable {
            V now = get();
            if (now == *last) return;
            *last = std::move(now);
            sink.OnNext(*last);
        });
    });
}

template <class Owner, class Getter>
auto EveryValueChanged(Owner* owner, Getter get) {
    using V = std::decay_t<decltype(detail::Call(std::declval<Getter&>(), std::declval<Owner&>()))>;
    rt::Ref<Owner> ref(owner);
    return Observable<V>([ref, get](const Sink<V>& sink) mutable {
        Owner* target = ref.Get();
        if (!target) {
            sink.OnCompleted();
            return;
        }
        auto last = std::make_shared<V>(detail::Call(get, *target));
        sink.OnNext(*last);
        if (!sink.Alive()) return;
        detail::AddTicker(detail::FrameSlot::Update, sink.lifetime, [sink, ref, get, last]() mutable {
            Owner* t = ref.Get();
            if (!t) {
                sink.OnCompleted();
                return;
            }
            V now = detail::Call(get, *t);
            if (now == *last) return;
            *last = std::move(now);
            sink.OnNext(*last);
        });
    });
}

} // namespace kits::rx
