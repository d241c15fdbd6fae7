/*
 * Acts once, in Awake, on the template's settings, so changing them later has no effect; OnDestroy
 * disposes of a timer left running.
 */
#include "M/UI/MDestroyer.h"

#include "M/Routine/MCoroutineTime.h"
#include "rt/core/GameObject.h"
#include "rt/core/Scene.h"
#include "rt/core/TypeRegistry.h"

RT_REGISTER_COMPONENT(M::MDestroyer, "M.MDestroyer");

namespace M {

void MDestroyer::Awake() {
    _go = gameObject();
    switch (type) {
    case DestroyType::TIME_DESTROY: {
        const rt::Ref<rt::GameObject> target = _go;
        _timer = MCoroutineTime::StartCoroutine(value, [target](IMCoroutine*) {
            // The object may be gone or already on its way out when the time is up, hence both
            // checks.
            if (rt::GameObject* go = target.Get(); go && !go->IsDestroyRequested()) rt::Destroy(go);
        });
        break;
    }
    case DestroyType::DONT_DESTROY: rt::SceneManager::DontDestroyOnLoad(gameObject()); break;
    }
}

void MDestroyer::OnDestroy() {
    if (_timer) _timer->Dispose();
    _timer.reset();
}

} // namespace M
