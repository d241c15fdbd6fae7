#pragma once
// MObjectPool: recycles scene objects instead of destroying and re-creating them.
//
// A template object identifies a pool. Spawn hands out an idle copy of the template (or makes a
// new one); Recycle deactivates a copy, parks it under the pool object and keeps it for the next
// Spawn of the same template. A copy is either idle (in its template's stack, inactive, child of
// the pool object) or in use (recorded as spawned), never both; templates are never handed out.
// Templates are usually template roots (ResourceCache::Load<rt::GameObject>(path)) but any object
// can serve as one.
//
// The pool is one component on an object that survives scene loads; every operation is static and
// goes through instance(), which takes an existing pool from the loaded scenes or creates an
// object "[ObjectPool]" with a new one. Typed forms take a component, work on its object and
// return the copy's component of the same type.
//
// Lifetime and ownership: copies in use belong to whoever spawned them until recycled; idle
// copies belong to the pool and go with the pool object. Records are generation-checked
// handles, so copies destroyed while idle or in use are noticed and dropped.
//
// Cost: Spawn and Recycle of a pooled copy are a hash look-up of the template, a stack pop/push,
// a constant-time record insert/erase, reparenting and (de)activation; no allocation once the
// tables have grown. CountSpawned, CountAllPooled and RecycleAll walk whole tables.
// Main thread only.

#include "M/Pool/ResourceCache.h"
#include "rt/core/Assert.h"
#include "rt/core/Component.h"
#include "rt/core/GameObject.h"
#include "rt/core/Object.h"
#include "rt/core/Reflect.h"
#include "rt/core/Transform.h"

#include <cstdint>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

class MObjectPool : public rt::Behaviour {
public:
    // When the start-up pools are made.
    enum class StartupPoolMode : int32_t {
        Awake = 0,        // when the pool component wakes
        Start = 1,        // when it starts (before its first frame)
        CallManually = 2, // only when CreateStartupPools() is called
    };

    // One pool to fill in advance: `size` copies of `prefab`.
    struct StartupPool {
        int32_t size = 0;
        rt::Ref<rt::GameObject> prefab;
        void Reflect(rt::FieldVisitor& v) {
            v("size", size);
            v("prefab", prefab);
        }
    };

    // Template/scene settings; read when the component wakes, so a pool that is built in code
    // must have them set before its object becomes active.
    StartupPoolMode startupPoolMode = StartupPoolMode::Awake;
    std::vector<StartupPool> startupPools;

    template <class T>
    static constexpr bool IsComponent = std::is_base_of_v<rt::Component, T>;

    // The pool; created on first use when the loaded scenes hold none. Never null.
    static MObjectPool* instance();

    // Makes the start-up pools of the instance, at most once.
    static void CreateStartupPools();

    // Makes the pool of `prefab` and fills it with `initialPoolSize` inactive copies under the
    // pool object (each with the template's local position, rotation and scale). Does nothing
    // for a null template or one that already has a pool. The template's own active state is
    // restored afterwards.
    static void CreatePool(rt::GameObject* prefab, int32_t initialPoolSize);
    template <class T> requires IsComponent<T>
    static void CreatePool(const T* prefab, int32_t initialPoolSize) {
        if (prefab) CreatePool(prefab->gameObject(), initialPoolSize);
    }

    // Hands out a copy: the most recently recycled live one, activated, or a new copy (active
    // exactly when the template is). With a parent the copy is moved under it keeping its world
    // position; without, an idle copy stays under the pool object and a new one is a root of the
    // active scene. `prefab` must not be null.
    static rt::GameObject* Spawn(rt::GameObject* prefab, rt::Transform* parent = nullptr);
    template <class T> requires IsComponent<T>
    static T* Spawn(const T* prefab, rt::Transform* parent = nullptr) {
        WRK_ASSERT(prefab, "Spawn of a null template component.");
        if (!prefab) return nullptr;
        rt::GameObject* copy = Spawn(prefab->gameObject(), parent);
        return copy ? copy->GetComponent<T>() : nullptr;
    }
    // Spawns the template at a resource path, loaded once through ResourceCache; nullptr when
    // it cannot be loaded (the cache reports it) or, typed, when its root has no T.
    static rt::GameObject* Spawn(std::string_view resourcePath, rt::Transform* parent = nullptr);
    template <class T> requires IsComponent<T>
    static T* Spawn(std::string_view resourcePath, rt::Transform* parent = nullptr) {
        const T* prefab = ResourceCache::Load<T>(resourcePath);
        return prefab ? Spawn(prefab, parent) : nullptr;
    }

    // Takes a copy in use back: parks it under the pool object (keeping its world position) and
    // deactivates it. Anything else logs "[ObjectPool] obj is not spawnedObject" and is left as
    // it is. A copy whose template no longer exists can never be handed out again and is
    // destroyed instead.
    static void Recycle(rt::GameObject* obj);
    template <class T> requires IsComponent<T>
    static void Recycle(const T* obj) {
        WRK_ASSERT(obj, "Recycle of a null component.");
        if (obj) Recycle(obj->gameObject());
    }

    // Recycles every copy in use of `prefab` (or of every template); copies are collected first.
    static void RecycleAll(rt::GameObject* prefab);
    template <class T> requires IsComponent<T>
    static void RecycleAll(const T* prefab) {
        if (prefab) RecycleAll(prefab->gameObject());
    }
    static void RecycleAll();

    static bool IsSpawned(const rt::GameObject* obj);
    template <class T> requires IsComponent<T>
    static bool IsSpawned(const T* obj) {
        return obj && IsSpawned(obj->gameObject());
    }

    // Live idle copies of `prefab`; 0 when it has no pool.
    static int32_t CountPooled(const rt::GameObject* prefab);
    template <class T> requires IsComponent<T>
    static int32_t CountPooled(const T* prefab) {
        return prefab ? CountPooled(prefab->gameObject()) : 0;
    }
    // Live copies in use of `prefab`.
    static int32_t CountSpawned(const rt::GameObject* prefab);
    template <class T> requires IsComponent<T>
    static int32_t CountSpawned(const T* prefab) {
        return prefab ? CountSpawned(prefab->gameObject()) : 0;
    }
    // Live idle copies of all templates together.
    static int32_t CountAllPooled();

    // Requests the destruction of every idle copy of `prefab`; its (now empty) pool stays.
    static void DestroyPooled(rt::GameObject* prefab);
    template <class T> requires IsComponent<T>
    static void DestroyPooled(const T* prefab) {
        if (prefab) DestroyPooled(prefab->gameObject());
    }
    // RecycleAll(prefab), then DestroyPooled(prefab): every copy of the template is destroyed.
    static void DestroyAll(rt::GameObject* prefab);
    template <class T> requires IsComponent<T>
    static void DestroyAll(const T* prefab) {
        if (prefab) DestroyAll(prefab->gameObject());
    }

    void Awake() override;
    void Start() override;
    void Reflect(rt::FieldVisitor& v) override;

private:
    struct IdHash {
        size_t operator()(rt::ObjectId id) const noexcept {
            return std::hash<uint64_t>{}((static_cast<uint64_t>(id.generation) << 32) | id.index);
        }
    };

    // The idle copies of one template; the back is handed out next.
    struct Pool {
        rt::Ref<rt::GameObject> prefab;
        std::vector<rt::Ref<rt::GameObject>> stack;
    };

    // Copies in use -> their template, as a sparse set over object-store slot indices: constant
    // time insert, find and erase, dense iteration, no allocation once grown. A slot index is
    // reused only after its object was freed, so an entry whose generation no longer matches
    // belongs to a destroyed copy and is overwritten.
    class SpawnedTable {
    public:
        struct Entry {
            rt::Ref<rt::GameObject> copy;
            rt::ObjectId prefab;
        };
        const Entry* Find(rt::ObjectId copy) const;
        void Insert(rt::GameObject* copy, rt::ObjectId prefab);
        void Erase(rt::ObjectId copy);
        // Drops the entries of copies that were freed.
        void PruneDead();
        const std::vector<Entry>& Entries() const { return m_dense; }

    private:
        std::vector<uint32_t> m_sparse; // slot index -> position in m_dense + 1 (0: none)
        std::vector<Entry> m_dense;
    };

    static void Adopt(MObjectPool* pool);
    // The pool of `prefab`, made empty when it has none.
    Pool& PoolOf(rt::GameObject* prefab);
    // Destroys the idle copies of templates that no longer exist and forgets their pools.
    void PruneDeadTemplates();

    static inline rt::Ref<MObjectPool> _instance;
    static inline rt::Ref<rt::Transform> _pooledTrans;
    // Scratch list of RecycleAll; kept for its capacity.
    static inline std::vector<rt::Ref<rt::GameObject>> tempList;

    std::unordered_map<rt::ObjectId, Pool, IdHash> pooledObjects;
    SpawnedTable spawnedObjects;
    bool startupPoolsCreated = false;
};
