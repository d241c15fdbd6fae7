#pragma once
// Look-up singletons for components that already exist in a scene; nothing is ever created.
//
//   Singleton<T>::Instance()         the remembered T while it lives, else the first active T in
//                                    the loaded scenes (remembered), else nullptr.
//   SingletonPersist<T>::Instance()  the same; in addition the first copy that wakes survives
//                                    scene loads and every later copy that wakes destroys its own
//                                    object (at the end of that frame).
//
//   class Hud : public Vantle::Singleton<Hud> { ... };
// A destroyed component, or one whose destruction was requested, counts as missing.
// Main thread only.

#include "M/Core/VantleBehaviour.h"
#include "rt/core/GameObject.h"
#include "rt/core/Object.h"
#include "rt/core/Scene.h"

namespace Vantle {

namespace detail {
template <class T>
T* FindInstance(rt::Ref<T>& remembered) {
    if (T* current = remembered.Get(); current && !current->IsDestroyRequested()) return current;
    remembered = rt::SceneManager::FindObjectOfType<T>();
    return remembered.Get();
}
} // namespace detail

template <class T>
class Singleton : public VantleBehaviour {
public:
    static T* Instance() { return detail::FindInstance(_instance); }

private:
    static inline rt::Ref<T> _instance;
};

template <class T>
class SingletonPersist : public VantleBehaviour {
public:
    static T* Instance() { return detail::FindInstance(_instance); }

protected:
    // Subclasses that override this must call SingletonPersist<T>::OnAwake() first.
    void OnAwake() override {
        VantleBehaviour::OnAwake();
        T* existing = Instance();
        if (existing && existing->gameObject() != gameObject()) {
            rt::Destroy(gameObject());
        } else {
            rt::SceneManager::DontDestroyOnLoad(gameObject());
        }
    }

private:
    static inline rt::Ref<T> _instance;
};

} // namespace Vantle
