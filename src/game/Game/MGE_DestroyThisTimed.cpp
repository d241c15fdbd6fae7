/*
 * Adds up scaled frame times and destroys the object once they exceed the limit.
 */
#include "game/Game/MGE_DestroyThisTimed.h"

#include "rt/core/GameObject.h"
#include "rt/core/Time.h"
#include "rt/core/TypeRegistry.h"

RT_REGISTER_COMPONENT(MGE_DestroyThisTimed, "MGE_DestroyThisTimed");

void MGE_DestroyThisTimed::Update() {
    if (m_destroyed) return;
    time += rt::Time::deltaTime();
    if (time > destroyTime) {
        // Keeps a later update from requesting the destruction twice.
        m_destroyed = true;
        rt::Destroy(gameObject());
    }
}
