/*
 * Moves copies between two records: a map from template id to a stack of idle copies, and a table
 * of copies in use that remembers which template each came from. Spawn takes from the stack, or
 * instantiates when no live copy is left there, and enters the copy in the table; Recycle uses the
 * remembered template id to find the way back. Both records hold handles that can outlive their
 * objects, so stale entries are skipped or pruned along the way.
 */
#include "M/Pool/MObjectPool.h"

#include "rt/core/Assert.h"
#include "rt/core/Log.h"
#include "rt/core/Scene.h"
#include "rt/core/Template.h"
#include "rt/core/TypeRegistry.h"

#include <algorithm>
#include <utility>

RT_REGISTER_COMPONENT(MObjectPool, "MObjectPool");

namespace {

// An object whose destruction was requested can still be reached through its handle, so a null
// test alone is not enough.
bool IsLiveObject(const rt::GameObject* go) { return go && !go->IsDestroyRequested(); }

} // namespace

// ---- SpawnedTable ----

const MObjectPool::SpawnedTable::Entry* MObjectPool::SpawnedTable::Find(rt::ObjectId copy) const {
    if (copy.index >= m_sparse.size()) return nullptr;
    const uint32_t position = m_sparse[copy.index];
    if (position == 0) return nullptr;
    const Entry& entry = m_dense[position - 1];
    // The slot may have been reused since the entry was made, so the full id has to match, not
    // just the index.
    return entry.copy.Id() == copy ? &entry : nullptr;
}

void MObjectPool::SpawnedTable::Insert(rt::GameObject* copy, rt::ObjectId prefab) {
    const rt::ObjectId id = copy->Id();
    // Growing at least twofold keeps resizes rare: with 80 slots, index 100 gives max(101, 160) =
    // 160.
    if (id.index >= m_sparse.size()) m_sparse.resize(std::max<size_t>(id.index + 1u, m_sparse.size() * 2u), 0u);
    uint32_t& position = m_sparse[id.index];
    if (position != 0) {
        Entry& entry = m_dense[position - 1];
        WRK_ASSERT(entry.copy.Id() != id, "A copy in use was spawned again.");
        entry = {copy, prefab}; // the previous holder of this slot was freed
        return;
    }
    m_dense.push_back({copy, prefab});
    position = static_cast<uint32_t>(m_dense.size());
}

// Removes by moving the last entry into the gap, so the order of entries is not kept. With A, B, C
// at positions 1, 2, 3, erasing A puts C at position 1 and shortens the list to C, B. The slot of
// the erased copy is zeroed last, because when it is itself the last entry the lines before have
// just written its position again.
void MObjectPool::SpawnedTable::Erase(rt::ObjectId copy) {
    if (!Find(copy)) return;
    const uint32_t position = m_sparse[copy.index];
    const Entry& last = m_dense.back();
    m_sparse[last.copy.Id().index] = position;
    m_dense[position - 1] = last;
    m_dense.pop_back();
    m_sparse[copy.index] = 0;
}

void MObjectPool::SpawnedTable::PruneDead() {
    // Walks from the back: Erase fills position i with the last entry, which has already been
    // examined, so none is missed.
    for (size_t i = m_dense.size(); i-- > 0;) {
        if (!m_dense[i].copy) Erase(m_dense[i].copy.Id());
    }
}

// ---- instance and life cycle ----

MObjectPool* MObjectPool::instance() {
    if (MObjectPool* pool = _instance.Get(); pool && !pool->IsDestroyRequested()) return pool;
    if (auto* found = rt::SceneManager::FindObjectOfType<MObjectPool>()) {
        Adopt(found);
        return found;
    }
    rt::GameObject* go = rt::GameObject::Create("[ObjectPool]");
    auto* pool = go->AddComponent<MObjectPool>();
    Adopt(pool); // Awake did the same, unless waking is deferred right now
    return pool;
}

// Can be called repeatedly for the same pool, as happens when instance() creates one and its Awake
// also runs.
void MObjectPool::Adopt(MObjectPool* pool) {
    _instance = pool;
    _pooledTrans = pool->transform();
    rt::SceneManager::DontDestroyOnLoad(pool->gameObject());
}

void MObjectPool::Awake() {
    // Must come before the start-up pools, because CreateStartupPools works on whatever instance()
    // returns and parks the copies under _pooledTrans.
    Adopt(this);
    if (startupPoolMode == StartupPoolMode::Awake) CreateStartupPools();
}

void MObjectPool::Start() {
    if (startupPoolMode == StartupPoolMode::Start) CreateStartupPools();
}

void MObjectPool::Reflect(rt::FieldVisitor& v) {
    v("startupPoolMode", startupPoolMode);
    v("startupPools", startupPools);
}

void MObjectPool::CreateStartupPools() {
    MObjectPool* pool = instance();
    if (pool->startupPoolsCreated) return;
    // Set before the first copy is made, so a nested call returns at once.
    pool->startupPoolsCreated = true;
    // Iterates over a copy of the list, so changes to startupPools during instantiation cannot
    // disturb the loop.
    const std::vector<StartupPool> pools = pool->startupPools;
    for (const StartupPool& entry : pools) CreatePool(entry.prefab.Get(), entry.size);
}

// ---- pools ----

MObjectPool::Pool& MObjectPool::PoolOf(rt::GameObject* prefab) {
    if (auto it = pooledObjects.find(prefab->Id()); it != pooledObjects.end()) return it->second;
    // Pruning runs only when a new pool is about to be added, which spares the common look-up the
    // walk over all pools.
    PruneDeadTemplates();
    Pool& pool = pooledObjects[prefab->Id()];
    pool.prefab = prefab;
    return pool;
}

void MObjectPool::PruneDeadTemplates() {
    for (auto it = pooledObjects.begin(); it != pooledObjects.end();) {
        if (it->second.prefab) {
            ++it;
            continue;
        }
        // The id of a dead template is not matched by a later object in the same slot, as the
        // generation differs, so these copies could not be handed out again.
        for (const auto& idle : it->second.stack) {
            if (rt::GameObject* go = idle.Get()) rt::Destroy(go);
        }
        it = pooledObjects.erase(it);
    }
}

void MObjectPool::CreatePool(rt::GameObject* prefab, int32_t initialPoolSize) {
    if (!prefab) return;
    MObjectPool* pool = instance();
    if (pool->pooledObjects.contains(prefab->Id())) return;
    // The pool is made even for a size of 0 or less; a later CreatePool for the same template then
    // returns early. The reference stays valid if other pools are added, since unordered_map does
    // not move its elements.
    Pool& entry = pool->PoolOf(prefab);
    if (initialPoolSize <= 0) return;
    entry.stack.reserve(static_cast<size_t>(initialPoolSize));
    const bool wasActive = prefab->activeSelf();
    // Copies take over the template's active state, so switching it off first makes them start
    // inactive.
    prefab->SetActive(false);
    rt::Transform* parkedUnder = _pooledTrans.Get();
    while (entry.stack.size() < static_cast<size_t>(initialPoolSize)) {
        entry.stack.emplace_back(rt::Instantiate(prefab, parkedUnder));
    }
    prefab->SetActive(wasActive);
}

rt::GameObject* MObjectPool::Spawn(rt::GameObject* prefab, rt::Transform* parent) {
    WRK_ASSERT(prefab, "Spawn of a null template.");
    if (!prefab) return nullptr;
    MObjectPool* pool = instance();
    Pool& entry = pool->PoolOf(prefab);

    rt::GameObject* obj = nullptr;
    while (!entry.stack.empty() && !obj) {
        rt::GameObject* candidate = entry.stack.back().Get();
        // Popped before the test, so a dead handle leaves the stack for good: with A below a
        // destroyed B, B is dropped and A is returned.
        entry.stack.pop_back();
        if (IsLiveObject(candidate)) obj = candidate; // copies destroyed while idle are dropped
    }

    if (obj) {
        // Reparented before activation, so the copy already has its new parent when it becomes
        // active.
        if (parent) obj->transform()->SetParent(parent, true);
        obj->SetActive(true);
    } else {
        obj = rt::Instantiate(prefab);
        if (parent) obj->transform()->SetParent(parent, true);
    }
    pool->spawnedObjects.Insert(obj, prefab->Id());
    return obj;
}

rt::GameObject* MObjectPool::Spawn(std::string_view resourcePath, rt::Transform* parent) {
    rt::GameObject* prefab = ResourceCache::Load<rt::GameObject>(resourcePath);
    return prefab ? Spawn(prefab, parent) : nullptr;
}

void MObjectPool::Recycle(rt::GameObject* obj) {
    WRK_ASSERT(obj, "Recycle of a null object.");
    if (!obj) return;
    MObjectPool* pool = instance();
    const SpawnedTable::Entry* record = pool->spawnedObjects.Find(obj->Id());
    if (!record) {
        rt::Log::Error("[ObjectPool] obj is not spawnedObject");
        return;
    }
    // Copied out first, because record points into the table and Erase overwrites or removes that
    // entry.
    const rt::ObjectId prefabId = record->prefab;
    pool->spawnedObjects.Erase(obj->Id());

    auto it = pool->pooledObjects.find(prefabId);
    if (it == pool->pooledObjects.end() || !it->second.prefab) {
        rt::Destroy(obj);
        return;
    }
    // The iterator is used for the last time here, before reparenting and deactivation can run
    // code that changes the map. The record in the table is gone by then too, so a second Recycle
    // of the same copy from its OnDisable only logs the error.
    it->second.stack.emplace_back(obj);
    obj->transform()->SetParent(_pooledTrans.Get(), true);
    obj->SetActive(false);
}

void MObjectPool::RecycleAll(rt::GameObject* prefab) {
    if (!prefab) return;
    MObjectPool* pool = instance();
    const rt::ObjectId prefabId = prefab->Id();
    // Take the scratch list: a copy's OnDisable may recycle more and needs its own.
    std::vector<rt::Ref<rt::GameObject>> collected = std::move(tempList);
    collected.clear();
    pool->spawnedObjects.PruneDead();
    // Recycle reorders the table through Erase, so the matching copies are gathered before the
    // first one is recycled.
    for (const SpawnedTable::Entry& record : pool->spawnedObjects.Entries()) {
        if (record.prefab == prefabId) collected.push_back(record.copy);
    }
    for (const auto& copy : collected) {
        // Recycling an earlier copy may have destroyed or recycled this one, so both are checked
        // again.
        if (rt::GameObject* go = copy.Get(); go && IsSpawned(go)) Recycle(go);
    }
    collected.clear();
    // Hands the buffer back for its capacity, replacing one that a nested call may have left.
    tempList = std::move(collected);
}

void MObjectPool::RecycleAll() {
    MObjectPool* pool = instance();
    std::vector<rt::Ref<rt::GameObject>> collected = std::move(tempList);
    collected.clear();
    pool->spawnedObjects.PruneDead();
    for (const SpawnedTable::Entry& record : pool->spawnedObjects.Entries()) collected.push_back(record.copy);
    for (const auto& copy : collected) {
        if (rt::GameObject* go = copy.Get(); go && IsSpawned(go)) Recycle(go);
    }
    collected.clear();
    tempList = std::move(collected);
}

bool MObjectPool::IsSpawned(const rt::GameObject* obj) {
    // Even this query goes through instance(), so for a non-null object it creates the pool object
    // when there is none.
    return obj && instance()->spawnedObjects.Find(obj->Id()) != nullptr;
}

int32_t MObjectPool::CountPooled(const rt::GameObject* prefab) {
    if (!prefab) return 0;
    MObjectPool* pool = instance();
    auto it = pool->pooledObjects.find(prefab->Id());
    if (it == pool->pooledObjects.end()) return 0;
    int32_t count = 0;
    // Counts live handles instead of taking the stack's size, as copies destroyed while idle stay
    // in it until Spawn pops them: three entries with one destroyed count as 2.
    for (const auto& idle : it->second.stack) count += IsLiveObject(idle.Get()) ? 1 : 0;
    return count;
}

int32_t MObjectPool::CountSpawned(const rt::GameObject* prefab) {
    if (!prefab) return 0;
    const rt::ObjectId prefabId = prefab->Id();
    int32_t count = 0;
    for (const SpawnedTable::Entry& record : instance()->spawnedObjects.Entries()) {
        // The condition groups as (same template and copy still exists) ? 1 : 0.
        count += record.prefab == prefabId && record.copy ? 1 : 0;
    }
    return count;
}

int32_t MObjectPool::CountAllPooled() {
    int32_t count = 0;
    for (const auto& [id, pool] : instance()->pooledObjects) {
        for (const auto& idle : pool.stack) count += IsLiveObject(idle.Get()) ? 1 : 0;
    }
    return count;
}

void MObjectPool::DestroyPooled(rt::GameObject* prefab) {
    if (!prefab) return;
    MObjectPool* pool = instance();
    auto it = pool->pooledObjects.find(prefab->Id());
    if (it == pool->pooledObjects.end()) return;
    // Takes the whole stack out first, so the loop does not depend on the map or the pool's stack
    // staying unchanged while copies are destroyed.
    std::vector<rt::Ref<rt::GameObject>> idle = std::move(it->second.stack);
    it->second.stack.clear();
    for (const auto& copy : idle) {
        if (rt::GameObject* go = copy.Get()) rt::Destroy(go);
    }
}

void MObjectPool::DestroyAll(rt::GameObject* prefab) {
    // The order matters: recycling puts the copies in use on the idle stack, which the next call
    // empties.
    RecycleAll(prefab);
    DestroyPooled(prefab);
}
