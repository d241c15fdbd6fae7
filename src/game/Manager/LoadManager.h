#pragma once
// The loader of the initial scene: caches the game database before anything reads it, and holds
// the glow material that marks pieces broken loose from the model. It survives the switch to the
// game scene, where levels read the material.

#include "M/Core/MSingletonWithMono.h"
#include "kits/task/Task.h"
#include "rt/core/Reflect.h"
#include "rt/render/Material.h"

namespace Quarr::Manager {

class LoadManager : public M::MSingletonWithMono<LoadManager> {
public:
    void Awake() override;

    // Caches both game tables; fails when the content is broken.
    kits::task::Task<> LoadAll();

    void Reflect(rt::FieldVisitor& v) override { v("m_glowMat", m_glowMat); }

    // Given to every piece that breaks loose from the model. Set in the scene; a loader made at
    // run time takes "Materials/LoosePieceGlow".
    rt::AssetRef<rt::Material> m_glowMat;
};

} // namespace Quarr::Manager
