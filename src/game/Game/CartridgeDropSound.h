#pragma once
// The sound of a spent shell landing: on the shell template, beside GunCartridge. The first time
// the shell's body touches something after it was spawned (from the object pool, every time),
// `m_clip` plays once through the sound manager (silent with the sound setting off), when the
// contact is faster than `m_minSpeed`; the bounces after it stay quiet.

#include "rt/audio/AudioClip.h"
#include "rt/core/Component.h"
#include "rt/core/Reflect.h"
#include "rt/physics/Collision.h"

class CartridgeDropSound : public rt::Behaviour, public rt::physics::CollisionListener {
public:
    rt::AssetRef<rt::AudioClip> m_clip;
    float m_minSpeed = 0.3f; // m/s

    void OnEnable() override { m_landed = false; }
    void OnCollisionEnter(const rt::physics::Collision& collision) override;
    void Reflect(rt::FieldVisitor& v) override;

private:
    bool m_landed = false;
};
