#pragma once
// MSingleton<T>: a plain object with exactly one shared instance, created on the first read of
// instance() and kept for the rest of the run.
//
//   class UIManager : public M::MSingleton<UIManager> { ... };   // public default constructor
//   UIManager::instance()->ShowUI(...);
//
// Creation is guarded by a per-class lock with a second check inside it, so concurrent first
// reads create one instance; reads after creation take no lock. InternalInit runs once, right
// after creation, still inside the lock (it may read instance(): the lock is re-entrant).

#include "rt/core/Assert.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace M {

template <class T>
class MSingleton {
public:
    virtual ~MSingleton() = default;
    MSingleton(const MSingleton&) = delete;
    MSingleton& operator=(const MSingleton&) = delete;

    // The one instance of T; never null.
    static T* instance() {
        T* current = _instance.load(std::memory_order_acquire);
        if (current) return current;
        std::lock_guard<std::recursive_mutex> guard(_lock);
        current = _instance.load(std::memory_order_relaxed);
        if (!current) {
            // A re-entrant read from T's constructor would create a second T: forbid it.
            WRK_ASSERT(!_constructing, "instance() was read from T's own constructor.");
            _constructing = true;
            _owner = std::make_unique<T>();
            _constructing = false;
            current = _owner.get();
            _instance.store(current, std::memory_order_release);
            static_cast<MSingleton*>(current)->InternalInit();
        }
        return current;
    }

    // Hook for subclasses; the framework calls it where a subclass documents it (the routine
    // manager's first registration).
    virtual void Init() {}

    // Tests only: forgets the instance so the next read creates a fresh one. Not thread-safe;
    // pointers read before stay dangling.
    static void ResetInstanceForTests() {
        std::lock_guard<std::recursive_mutex> guard(_lock);
        _instance.store(nullptr, std::memory_order_release);
        _owner.reset();
    }

protected:
    MSingleton() = default;
    // Called once, right after the framework created the instance.
    virtual void InternalInit() {}

private:
    static inline std::atomic<T*> _instance{nullptr};
    static inline std::recursive_mutex _lock;
    static inline std::unique_ptr<T> _owner;
    static inline bool _constructing = false;
};

} // namespace M
