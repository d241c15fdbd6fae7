/*
 * Start seeds the angle; Update advances only its y and writes all three axes back each frame.
 */
#include "game/Game/Rotate.h"

#include "rt/core/Time.h"
#include "rt/core/Transform.h"
#include "rt/core/TypeRegistry.h"

RT_REGISTER_COMPONENT(Rotate, "Rotate");

void Rotate::Start() { angle = transform()->eulerAngles(); }

void Rotate::Update() {
    // A 0.02 s frame adds 2 degrees.
    angle.y += DegreesPerSecond * rt::Time::deltaTime();
    transform()->SetEulerAngles(angle);
}
