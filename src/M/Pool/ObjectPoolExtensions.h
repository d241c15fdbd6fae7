/*
 * Forwards free function calls to the static methods of MObjectPool and keeps no state of its own.
 * Operations come as a pair of overloads, one for a GameObject and one for a component pointer,
 * and the argument's type picks between them at compile time.
 */
#pragma once
// ObjectPoolExtensions: MObjectPool's operations as free functions on templates and copies, with
// identical behaviour (see MObjectPool.h). CreatePool without a size makes an empty pool.
//
//   using namespace ObjectPoolExtensions;
//   Shell* shell = Spawn(shellTemplate, muzzle);   ...   Recycle(shell);

#include "M/Pool/MObjectPool.h"

namespace ObjectPoolExtensions {

inline void CreatePool(rt::GameObject* prefab, int32_t initialPoolSize = 0) {
    MObjectPool::CreatePool(prefab, initialPoolSize);
}
// The constraint removes this overload for other pointer types, so a wrong argument fails at the
// call and not inside the body.
template <class T> requires MObjectPool::IsComponent<T>
void CreatePool(const T* prefab, int32_t initialPoolSize = 0) {
    MObjectPool::CreatePool(prefab, initialPoolSize);
}

inline rt::GameObject* Spawn(rt::GameObject* prefab, rt::Transform* parent = nullptr) {
    return MObjectPool::Spawn(prefab, parent);
}
// T is the pointer's static type: a template held through a base class pointer yields a base class
// pointer. The result is mutable even though the template is taken as const.
template <class T> requires MObjectPool::IsComponent<T>
T* Spawn(const T* prefab, rt::Transform* parent = nullptr) {
    return MObjectPool::Spawn(prefab, parent);
}

// A literal nullptr lands here, since no T can be deduced from it.
inline void Recycle(rt::GameObject* obj) { MObjectPool::Recycle(obj); }
template <class T> requires MObjectPool::IsComponent<T>
void Recycle(const T* obj) {
    MObjectPool::Recycle(obj);
}

inline void RecycleAll(rt::GameObject* prefab) { MObjectPool::RecycleAll(prefab); }
template <class T> requires MObjectPool::IsComponent<T>
void RecycleAll(const T* prefab) {
    MObjectPool::RecycleAll(prefab);
}

// Takes a const object, as the two counting functions below do, so code holding only const
// pointers can ask.
inline bool IsSpawned(const rt::GameObject* obj) { return MObjectPool::IsSpawned(obj); }
template <class T> requires MObjectPool::IsComponent<T>
bool IsSpawned(const T* obj) {
    return MObjectPool::IsSpawned(obj);
}

inline int32_t CountPooled(const rt::GameObject* prefab) { return MObjectPool::CountPooled(prefab); }
template <class T> requires MObjectPool::IsComponent<T>
int32_t CountPooled(const T* prefab) {
    return MObjectPool::CountPooled(prefab);
}

inline int32_t CountSpawned(const rt::GameObject* prefab) { return MObjectPool::CountSpawned(prefab); }
template <class T> requires MObjectPool::IsComponent<T>
int32_t CountSpawned(const T* prefab) {
    return MObjectPool::CountSpawned(prefab);
}

inline void DestroyPooled(rt::GameObject* prefab) { MObjectPool::DestroyPooled(prefab); }
template <class T> requires MObjectPool::IsComponent<T>
void DestroyPooled(const T* prefab) {
    MObjectPool::DestroyPooled(prefab);
}

inline void DestroyAll(rt::GameObject* prefab) { MObjectPool::DestroyAll(prefab); }
template <class T> requires MObjectPool::IsComponent<T>
void DestroyAll(const T* prefab) {
    MObjectPool::DestroyAll(prefab);
}

} // namespace ObjectPoolExtensions
