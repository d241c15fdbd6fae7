/*
 * Throws a shell in two stages: enabling it raises a flag, and the next fixed step clears the flag
 * and applies the impulse.
 */
#include "game/Game/GunCartridge.h"

#include "rt/core/GameObject.h"
#include "rt/core/TypeRegistry.h"

RT_REGISTER_COMPONENT(GunCartridge, "GunCartridge");

void GunCartridge::Awake() { m_rigid = gameObject()->GetComponent<rt::physics::Rigidbody>(); }

void GunCartridge::OnEnable() { m_ejectPending = true; }

void GunCartridge::FixedUpdate() {
    if (!m_ejectPending) return;
    // Cleared even when there is no body to push.
    m_ejectPending = false;
    if (rt::physics::Rigidbody* body = m_rigid.Get()) {
        body->AddImpulse(transform()->forward() + glm::vec3(x_str, y_str, z_str), rt::physics::Space::Local);
    }
}
