#pragma once
// The loader of the initial scene: caches the game database before anything reads it, and holds
// the glow material that marks pieces broken loose from the model. It survives the switch to the
// game scene, where levels read the material.

#include "M/Core/MSingletonWithMono.h"
#include "kits/task/Task.h"

namespace Quarr::Manager {

class LoadManager : public M::MSingletonWithMono<LoadManager> {
public:
    void Awake() override;

    // Caches both game tables; fails when the content is broken.
    kits::task::Task<> LoadAll();
};

} // namespace Quarr::Manager
