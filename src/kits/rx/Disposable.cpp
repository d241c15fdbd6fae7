/*
 * Implements the shared state of a subscription and the handles on it. A Lifetime goes one way,
 * from live to disposed, and runs its actions at that change. Owners are kept as ids and looked up
 * in rt::ObjectStore, so a freed owner is noticed without touching its memory. BindTo also hands
 * the lifetime to WatchOwners, which ends it even when its source stays silent.
 */
#include "kits/rx/Disposable.h"

#include "kits/rx/CompositeDisposable.h"
#include "kits/rx/FrameScheduler.h"

#include "rt/core/Component.h"
#include "rt/core/GameObject.h"

namespace kits::rx {
namespace detail {

// A query with a side effect: the first owner that no longer resolves ends the lifetime, and its
// dispose actions run before this returns.
bool Lifetime::Alive() {
    if (m_disposed) return false;
    for (rt::ObjectId owner : m_owners) {
        if (!rt::ObjectStore::Resolve(owner)) {
            Dispose();
            // Leaves the loop at once, because Dispose has just cleared the m_owners vector being
            // walked.
            return false;
        }
    }
    return true;
}

void Lifetime::Dispose() {
    if (m_disposed) return;
    // Set before the actions run, so a nested Dispose returns early and a nested OnDispose runs
    // its action directly.
    m_disposed = true;
    m_owners.clear();
    // Moved out first: an action may dispose other subscriptions (or add to this one).
    std::vector<std::function<void()>> actions = std::move(m_onDispose);
    m_onDispose.clear();
    for (auto& action : actions) action();
}

void Lifetime::OnDispose(std::function<void()> action) {
    if (m_disposed) {
        action();
        return;
    }
    m_onDispose.push_back(std::move(action));
}

void Lifetime::BindOwner(rt::ObjectId owner) {
    if (!m_disposed) m_owners.push_back(owner);
}

// Unlike Alive(), this also counts an owner that still resolves but is marked for destruction; one
// such owner among several is enough.
bool Lifetime::OwnerEnding() const {
    for (rt::ObjectId owner : m_owners) {
        const rt::Object* object = rt::ObjectStore::Resolve(owner);
        if (!object || object->IsDestroyRequested()) return true;
    }
    return false;
}

} // namespace detail

Disposable Disposable::Create(std::function<void()> action) {
    auto lifetime = std::make_shared<detail::Lifetime>();
    lifetime->OnDispose(std::move(action));
    return Disposable(std::move(lifetime));
}

void Disposable::Dispose() const {
    if (m_lifetime) m_lifetime->Dispose();
}

Disposable Disposable::AddTo(CompositeDisposable& bag) const {
    bag.Add(*this);
    return *this;
}

Disposable Disposable::AddTo(rt::GameObject* owner) const { return BindTo(owner); }
Disposable Disposable::AddTo(rt::Component* owner) const { return BindTo(owner); }

Disposable Disposable::BindTo(const rt::Object* owner) const {
    if (!m_lifetime || m_lifetime->IsDisposed()) return *this;
    // A pointer to a freed object cannot be told apart here; callers pass live objects or null.
    if (!owner || !rt::ObjectStore::Resolve(owner->Id())) {
        m_lifetime->Dispose();
        return *this;
    }
    m_lifetime->BindOwner(owner->Id());
    detail::WatchOwners(m_lifetime);
    return *this;
}

} // namespace kits::rx
