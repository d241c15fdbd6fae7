#pragma once
// The game scene's bootstrap: sets up the level-run controller (the scene anchor, status READY),
// then the screen stack, and shows the main screen. In sandbox mode it instead starts the chosen
// level at once: the rig with the equipped weapon, the model, status PLAYING, no screens. A failed start (no scene anchor, a level that cannot start)
// is logged with its cause and ends the run with status 1.

#include "game/View/Scenes/SceneActiveBase.h"
#include "kits/task/Task.h"

namespace Quarr::View::Scenes {

class SceneActiveGame : public SceneActiveBase {
public:
    void AwakeScene() override {}
    void ShowScene() override;
    void DestroyScene() override {}

    kits::task::Task<> InitTask();
};

} // namespace Quarr::View::Scenes
