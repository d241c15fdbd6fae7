/*
 * Gives each Object a numbered slot for its lifetime and lets the slot of a GameObject also own
 * it. Construction takes a slot, reusing freed ones first, and destruction returns it. The slot
 * table and the free list are shared by all objects and must change together.
 */
#include "rt/core/Object.h"

#include "rt/core/Assert.h"
#include "rt/core/GameObject.h"

namespace rt {

Object::Object() { m_id = ObjectStore::Register(this); }
Object::~Object() { ObjectStore::Unregister(this); }

std::vector<ObjectStore::Slot>& ObjectStore::Slots() {
    // Never destroyed: objects may still be freed while static destructors run.
    static auto* slots = new std::vector<Slot>(1); // slot 0 stays empty
    return *slots;
}

std::vector<uint32_t>& ObjectStore::FreeList() {
    static auto* freeList = new std::vector<uint32_t>();
    return *freeList;
}

ObjectId ObjectStore::Register(Object* object) {
    auto& slots = Slots();
    auto& freeList = FreeList();
    uint32_t index;
    if (!freeList.empty()) {
        index = freeList.back();
        freeList.pop_back();
    } else {
        index = static_cast<uint32_t>(slots.size());
        // Growing the table can move it, so a Slot reference must not be held across the creation
        // of an object.
        slots.emplace_back();
    }
    slots[index].object = object;
    return {index, slots[index].generation};
}

void ObjectStore::Unregister(Object* object) {
    auto& slots = Slots();
    Slot& slot = slots[object->m_id.index];
    WRK_ASSERT(slot.object == object, "Object store slot does not hold the object being freed.");
    slot.object = nullptr;
    // Makes old handles stale before the slot is reused: an id {5, 1} no longer resolves once slot
    // 5 is at generation 2.
    ++slot.generation;
    FreeList().push_back(object->m_id.index);
}

GameObject* ObjectStore::Adopt(std::unique_ptr<GameObject> object) {
    GameObject* raw = object.get();
    Slot& slot = Slots()[raw->Id().index];
    WRK_ASSERT(!slot.owned, "GameObject adopted twice.");
    slot.owned = std::move(object);
    return raw;
}

std::unique_ptr<GameObject> ObjectStore::Release(GameObject* object) {
    Slot& slot = Slots()[object->Id().index];
    WRK_ASSERT(slot.owned.get() == object, "Releasing a GameObject the store does not own.");
    return std::move(slot.owned);
}

size_t ObjectStore::LiveCount() {
    // Leaves out the reserved slot 0: a table of 4 with 1 free index means 2 live objects.
    return Slots().size() - 1 - FreeList().size();
}

} // namespace rt
