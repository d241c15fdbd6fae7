/*
 * Awake keeps the loader alive across scene changes and makes sure it has a glow material; LoadAll
 * completes once the table cache is filled.
 */
#include "game/Manager/LoadManager.h"

#include "game/Control/TabulaControl.h"
#include "rt/core/GameObject.h"
#include "rt/core/TypeRegistry.h"

RT_REGISTER_COMPONENT(Quarr::Manager::LoadManager, "Quarr.Manager.LoadManager");

namespace Quarr::Manager {

void LoadManager::Awake() {
    rt::SceneManager::DontDestroyOnLoad(gameObject());
    // A material set in the scene wins; the resource is loaded only when none is set.
    if (!m_glowMat) m_glowMat = rt::Resources::Load<rt::Material>("Materials/LoosePieceGlow");
}

kits::task::Task<> LoadManager::LoadAll() {
    kits::task::Task<> cached = Control::TabulaControl::LoadCached();
    co_await cached;
}

} // namespace Quarr::Manager
