#pragma once
// MObjectPoolItemAutoRelease: recycles its own object through MObjectPool once it has been active
// for more than `destroyTime` seconds of scaled game time.
//
// The count restarts every time the object becomes active, so a copy released this way and
// spawned again lives its full `destroyTime` again. On an object that is not a copy in use the
// pool logs its error once per `destroyTime`, not every frame.

#include "rt/core/Component.h"
#include "rt/core/Reflect.h"

class MObjectPoolItemAutoRelease : public rt::Behaviour {
public:
    // Seconds of scaled time an activation lasts; set in the template.
    float destroyTime = 5.0f;

    void OnEnable() override;
    void Update() override;
    void Reflect(rt::FieldVisitor& v) override { v("destroyTime", destroyTime); }

    // Seconds counted since the object last became active.
    float elapsed() const { return time; }

private:
    float time = 0.0f;
};
