#pragma once
// A stream over a callback-style event of any object, so the kit can wrap events it knows nothing
// about (a UI button's click listeners: clicks → Subject-like stream → ThrottleFirstFrame(2)):
//
//   auto clicks = rx::FromEvent<rx::Unit>(
//       [b = rt::Ref<Button>(button)](std::function<void()> h) { return b ? b->AddClickListener(h) : 0; },
//       [b = rt::Ref<Button>(button)](int id) { if (b) b->RemoveClickListener(id); });
//
// Each subscription calls add(handler) once and keeps what it returns; disposing the subscription
// calls remove(thatToken) once. The handler takes `const T&` (nothing for Unit). remove may run
// after the event's owner is gone, so it must check (hold an rt::Ref, not a pointer).

#include "kits/rx/Observable.h"

#include <functional>
#include <type_traits>

namespace kits::rx {

template <class T, class Add, class Remove>
Observable<T> FromEvent(Add add, Remove remove) {
    return Observable<T>([add, remove](const Sink<T>& sink) mutable {
        auto token = [&] {
            if constexpr (std::is_same_v<T, Unit>) {
                return add(std::function<void()>([sink] { sink.OnNext(Unit{}); }));
            } else {
                return add(std::function<void(const T&)>([sink](const T& v) { sink.OnNext(v); }));
            }
        }();
        sink.lifetime->OnDispose([remove, token]() mutable { remove(token); });
    });
}

} // namespace kits::rx
