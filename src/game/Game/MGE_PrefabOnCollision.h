#pragma once
// A replacement on impact: when the object's physics body starts touching anything, an instance of
// `createThis` appears at the object's world position and rotation, the object loses its body and
// its renderer, and every particle system on it and its active descendants (collected in `p`)
// stops emitting. The object itself stays, so trails already in the air fade out naturally.
// Without a body (after the replacement, or never given one) contacts do nothing.

#include "rt/core/Component.h"
#include "rt/core/GameObject.h"
#include "rt/core/Reflect.h"
#include "rt/physics/Collision.h"
#include "rt/render/ParticleSystem.h"

#include <vector>

class MGE_PrefabOnCollision : public rt::Behaviour, public rt::physics::CollisionListener {
public:
    rt::Ref<rt::GameObject> createThis; // template
    std::vector<rt::Ref<rt::render::ParticleSystem>> p;

    void OnCollisionEnter(const rt::physics::Collision& collision) override;
    void Reflect(rt::FieldVisitor& v) override { v("createThis", createThis); }
};
