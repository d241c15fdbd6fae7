/*
 * Swaps an object for another at its first contact while its particle trails live on. The body
 * doubles as the mark that the swap is still due: it is looked up at each contact and destroyed
 * during the swap.
 */
#include "game/Game/MGE_PrefabOnCollision.h"

#include "rt/core/Template.h"
#include "rt/core/Transform.h"
#include "rt/core/TypeRegistry.h"
#include "rt/physics/Rigidbody.h"
#include "rt/render/MeshRenderer.h"

RT_REGISTER_COMPONENT(MGE_PrefabOnCollision, "MGE_PrefabOnCollision");

void MGE_PrefabOnCollision::OnCollisionEnter(const rt::physics::Collision&) {
    rt::physics::Rigidbody* body = gameObject()->GetComponent<rt::physics::Rigidbody>();
    if (!body) return;
    const rt::Transform* t = transform();
    // Without a template only the copy is skipped; the body and renderer still go and the
    // particles still stop.
    if (const rt::GameObject* replacement = createThis.Get()) {
        rt::GameObject* copy = rt::Instantiate(replacement);
        copy->transform()->SetPosition(t->position());
        copy->transform()->SetRotation(t->rotation());
    }
    rt::Destroy(body);
    if (rt::MeshRenderer* renderer = gameObject()->GetComponent<rt::MeshRenderer>()) rt::Destroy(renderer);

    std::vector<rt::render::ParticleSystem*> systems;
    gameObject()->GetComponentsInChildren(systems);
    // Replaces any earlier contents of the list.
    p.assign(systems.begin(), systems.end());
    constexpr bool withChildren = false; // the list holds the children already
    for (rt::render::ParticleSystem* system : systems) system->Stop(withChildren);
}
