/*
 * Moves an object at a constant velocity drawn once in Start() and applied in Update().
 */
#include "game/Game/MGE_MoveThis.h"

#include "rt/core/Random.h"
#include "rt/core/Time.h"
#include "rt/core/Transform.h"
#include "rt/core/TypeRegistry.h"

RT_REGISTER_COMPONENT(MGE_MoveThis, "MGE_MoveThis");

void MGE_MoveThis::Start() {
    // Speed 2 with rnd 0.5 draws between 1.5 and 2.5.
    x_actual = rt::Random::Range(x_speed - x_rnd, x_speed + x_rnd);
    y_actual = rt::Random::Range(y_speed - y_rnd, y_speed + y_rnd);
    z_actual = rt::Random::Range(z_speed - z_rnd, z_speed + z_rnd);
}

void MGE_MoveThis::Update() {
    const glm::vec3 step = glm::vec3(x_actual, y_actual, z_actual) * rt::Time::deltaTime();
    rt::Transform* t = transform();
    // Translate() gets a world-space step here, so local movement is rotated first.
    t->Translate(localMovement ? t->TransformDirection(step) : step);
}
