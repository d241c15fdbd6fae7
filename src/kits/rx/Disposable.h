#pragma once
// Subscriptions and their handles.
//
// Every Subscribe makes one Lifetime: the whole chain of operators between a source and the
// subscriber shares it. Disposing it ends the subscription at once: no value reaches the subscriber
// afterwards, also not one that is being delivered to other subscribers in the same emission.
// A Disposable is a shared handle on a Lifetime (copies name the same subscription); dropping it
// does NOT end the subscription, which lives as long as its source drives it. Bind it to something
// that ends: a CompositeDisposable, or an object with AddTo. Main thread only.

#include "rt/core/Object.h"

#include <functional>
#include <memory>
#include <vector>

namespace rt {
class Component;
class GameObject;
} // namespace rt

namespace kits::rx {

class CompositeDisposable;

namespace detail {

class Lifetime {
public:
    bool IsDisposed() const { return m_disposed; }
    // False once disposed. An owner bound with AddTo that has been freed disposes it here, so a
    // source never calls into a subscriber whose object is gone.
    bool Alive();
    // Idempotent; runs the dispose actions once, in the order they were added.
    void Dispose();
    // Runs `action` when the lifetime ends (at once when it already has).
    void OnDispose(std::function<void()> action);
    void BindOwner(rt::ObjectId owner);
    // True when a bound owner is freed or waits for its end-of-frame destruction.
    bool OwnerEnding() const;

private:
    bool m_disposed = false;
    std::vector<std::function<void()>> m_onDispose;
    std::vector<rt::ObjectId> m_owners;
};

} // namespace detail

class Disposable {
public:
    // An empty handle: reads as disposed, Dispose does nothing.
    Disposable() = default;
    explicit Disposable(std::shared_ptr<detail::Lifetime> lifetime) : m_lifetime(std::move(lifetime)) {}
    // A handle that runs `action` once, when it is disposed.
    static Disposable Create(std::function<void()> action);

    void Dispose() const;
    bool IsDisposed() const { return !m_lifetime || m_lifetime->IsDisposed(); }

    // Puts the subscription in `bag`; returns the same handle for chaining.
    Disposable AddTo(CompositeDisposable& bag) const;
    // Ends the subscription when `owner` is destroyed: at the end of the frame in which it is
    // destroyed (and never later than its next emission after it is freed). An owner that is null
    // or already freed ends it at once.
    Disposable AddTo(rt::GameObject* owner) const;
    Disposable AddTo(rt::Component* owner) const;

    friend bool operator==(const Disposable& a, const Disposable& b) { return a.m_lifetime == b.m_lifetime; }

private:
    Disposable BindTo(const rt::Object* owner) const;
    std::shared_ptr<detail::Lifetime> m_lifetime;
};

} // namespace kits::rx
