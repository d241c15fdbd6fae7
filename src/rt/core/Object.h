#pragma once
// The object store and its handles.
//
// Every GameObject and Component has a slot in the store: an index and a generation. `Ref<T>` is a
// weak handle on a slot; it reads as empty once the target has been freed (destroyed objects are
// freed at the end of the frame in which they were destroyed). The store owns the GameObjects;
// a GameObject owns its components. Main thread only.

#include "rt/core/Assert.h"

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace rt {

class GameObject;

struct ObjectId {
    uint32_t index = 0; // 0 is never a live slot
    uint32_t generation = 0;
    friend bool operator==(ObjectId a, ObjectId b) = default;
    explicit operator bool() const { return index != 0; }
};

// Base of everything that lives in the store.
class Object {
public:
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId Id() const { return m_id; }
    // True from the moment Destroy was requested until the object is freed.
    bool IsDestroyRequested() const { return m_destroyRequested; }

protected:
    Object();

private:
    friend class ObjectStore;
    friend class LifecycleImpl;
    ObjectId m_id;
    bool m_destroyRequested = false;
};

class ObjectStore {
public:
    // The object in `id`'s slot, or nullptr when the slot was freed or reused.
    static Object* Resolve(ObjectId id) {
        auto& slots = Slots();
        if (id.index == 0 || id.index >= slots.size()) return nullptr;
        const Slot& slot = slots[id.index];
        return slot.generation == id.generation ? slot.object : nullptr;
    }

    // Takes ownership of a new GameObject.
    static GameObject* Adopt(std::unique_ptr<GameObject> object);
    // Gives up ownership of a GameObject (used when freeing it).
    static std::unique_ptr<GameObject> Release(GameObject* object);

    // Live objects in the store (GameObjects and components).
    static size_t LiveCount();

private:
    friend class Object;
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
        std::unique_ptr<GameObject> owned; // set for GameObjects only
    };
    static std::vector<Slot>& Slots();
    static std::vector<uint32_t>& FreeList();
    static ObjectId Register(Object* object);
    static void Unregister(Object* object);
};

// A weak, generation-checked handle. Converts from T* and from Ref<Derived>.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : m_id(object ? static_cast<const Object*>(object)->Id() : ObjectId{}) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    T* Get() const { return static_cast<T*>(ObjectStore::Resolve(m_id)); }
    T* operator->() const {
        T* object = Get();
        WRK_ASSERT(object, "Dereferenced an empty Ref: check it before use, its target may be destroyed.");
        return object;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return Get() != nullptr; }

    ObjectId Id() const { return m_id; }
    ObjectId& IdForReflection() { return m_id; }
    void Reset() { m_id = {}; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.m_id == b.m_id; }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    ObjectId m_id;
};

} // namespace rt
