/*
 * Plays a shell's landing sound at most once per activation: the first contact spends a flag that
 * enabling the component rearms.
 */
#include "game/Game/CartridgeDropSound.h"

#include "game/Manager/SoundManager.h"
#include "rt/core/TypeRegistry.h"

#include <glm/glm.hpp>

RT_REGISTER_COMPONENT(CartridgeDropSound, "CartridgeDropSound");

void CartridgeDropSound::OnCollisionEnter(const rt::physics::Collision& collision) {
    if (m_landed) return;
    // Set before the speed test, so a first contact that is too slow also uses up the sound.
    m_landed = true;
    if (glm::length(collision.relativeVelocity) < m_minSpeed) return;
    Quarr::Manager::SoundManager::instance()->PlaySound(m_clip.Shared());
}

void CartridgeDropSound::Reflect(rt::FieldVisitor& v) {
    v("m_clip", m_clip);
    v("m_minSpeed", m_minSpeed);
}
