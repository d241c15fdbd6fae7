#pragma once
// MSingletonWithMono<T>: a scene component with one shared instance, found in the loaded scenes or
// created on the first read of instance().
//
//   class MCoroutineManager : public M::MSingletonWithMono<MCoroutineManager> { ... };
//   RT_REGISTER_COMPONENT(M::MCoroutineManager, "M.MCoroutineManager");   // required
//
// instance():
//   - returns the remembered component while it lives (a destroyed one, or one whose destruction
//     was requested, counts as missing);
//   - otherwise takes the first active T in the loaded scenes (active scene, then the persistent
//     one); when there are several it logs an error and uses the first. A component found this way
//     keeps its name and goes with its scene;
//   - otherwise creates an object "[<T's registered full name>]" (e.g. "[M.MCoroutineManager]")
//     with a new T (its Awake/OnEnable run inside AddComponent), marks it to survive scene loads
//     while the app is playing, and calls InternalInit.
// Main thread only (scene look-ups and object creation); the per-class lock only mirrors the
// plain singleton and is re-entrant, so T's Awake may read instance().

#include "rt/core/App.h"
#include "rt/core/Assert.h"
#include "rt/core/Component.h"
#include "rt/core/GameObject.h"
#include "rt/core/Log.h"
#include "rt/core/Object.h"
#include "rt/core/Scene.h"
#include "rt/core/TypeRegistry.h"

#include <mutex>
#include <string>
#include <typeinfo>
#include <vector>

namespace M {

template <class T>
class MSingletonWithMono : public rt::Behaviour {
public:
    static T* instance() {
        if (T* current = Live()) return current;
        std::lock_guard<std::recursive_mutex> guard(_lock);
        if (T* current = Live()) return current;

        const std::vector<T*> found = rt::SceneManager::FindObjectsOfType<T>();
        if (!found.empty()) {
            _instance = found.front();
            if (found.size() > 1) {
                rt::Log::Error("[Singleton] Something went really wrong  - there should never be more than 1 "
                               "singleton! Reopenning the scene might fix it.");
            }
            return found.front();
        }

        const rt::ComponentType* type = rt::TypeRegistry::Find<T>();
        WRK_ASSERT(type, "MSingletonWithMono<T> needs T registered with RT_REGISTER_COMPONENT.");
        rt::GameObject* go = rt::GameObject::Create("");
        T* created = go->template AddComponent<T>();
        _instance = created;
        go->SetName("[" + (type ? type->fullName : std::string(typeid(T).name())) + "]");
        if (rt::App::IsPlaying()) rt::SceneManager::DontDestroyOnLoad(go);
        static_cast<MSingletonWithMono*>(created)->InternalInit();
        return created;
    }

    // Hook for subclasses; the routine manager's first registration calls it.
    virtual void Init() {}

protected:
    MSingletonWithMono() = default;
    // Called once, right after instance() created the component (not for one found in a scene).
    virtual void InternalInit() {}

private:
    static T* Live() {
        T* current = _instance.Get();
        return current && !current->IsDestroyRequested() ? current : nullptr;
    }

    static inline rt::Ref<T> _instance;
    static inline std::recursive_mutex _lock;
};

} // namespace M
