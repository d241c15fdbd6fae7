#pragma once
// Base of the one bootstrap component each scene carries: forwards creation, the first frame and
// destruction to AwakeScene / ShowScene / DestroyScene.

#include "rt/core/Component.h"

namespace Quarr::View::Scenes {

class SceneActiveBase : public rt::Behaviour {
public:
    void Awake() override { AwakeScene(); }
    void Start() override { ShowScene(); }
    void OnDestroy() override { DestroyScene(); }

    virtual void AwakeScene() = 0;
    virtual void ShowScene() = 0;
    // Never called by the game; kept for scenes that hide or dispose themselves.
    virtual void HideScene() {}
    virtual void DisposeScene() {}
    virtual void DestroyScene() = 0;
};

} // namespace Quarr::View::Scenes
