/*
 * Two start-up hooks, each acting on a reference only if it still resolves: one hands a layer the
 * main camera, the other starts a routine that disables a module after a wait.
 */
#include "game/Game/PlayerGesture.h"

#include "rt/core/GameObject.h"
#include "rt/core/Routine.h"
#include "rt/core/TypeRegistry.h"
#include "rt/render/Camera.h"

RT_REGISTER_COMPONENT(PlayerGesture, "PlayerGesture");
RT_REGISTER_COMPONENT(DetroyTouchInputModuler, "DetroyTouchInputModuler");

void PlayerGesture::Start() {
    if (auto* layer = m_fullscreenlayer.Get()) layer->SetCamera(rt::Camera::main());
}

namespace {

rt::Routine DisableAfter(rt::Ref<rt::Behaviour> module, float seconds) {
    co_yield rt::WaitForSeconds{seconds};
    // Resolved only after the wait, because the module may be gone by then.
    if (rt::Behaviour* m = module.Get()) m->SetEnabled(false);
}

} // namespace

void DetroyTouchInputModuler::Start() { rt::Routines::Start(this, DisableAfter(m_module, 3.0f)); }
