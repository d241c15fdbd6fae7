#pragma once
// VantleBehaviour: a behaviour whose life-cycle hooks are OnAwake (when the component wakes),
// OnStart (before its first frame) and OnUpdate (once per frame while active and enabled).
// The runtime's Awake/Start/Update are sealed here so every subclass uses the hooks.

#include "rt/core/Component.h"

namespace Vantle {

class VantleBehaviour : public rt::Behaviour {
public:
    void Awake() final { OnAwake(); }
    void Start() final { OnStart(); }
    void Update() final { OnUpdate(); }

protected:
    virtual void OnAwake() {}
    virtual void OnStart() {}
    virtual void OnUpdate() {}
};

} // namespace Vantle
