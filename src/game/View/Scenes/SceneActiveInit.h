#pragma once
// The initial scene's bootstrap: the game database, then the player's record, then "GameScene".

#include "game/View/Scenes/SceneActiveBase.h"
#include "kits/task/Task.h"

namespace Quarr::View::Scenes {

class SceneActiveInit : public SceneActiveBase {
public:
    void AwakeScene() override {}
    void ShowScene() override;
    void DestroyScene() override {}

    // The start-up sequence. A failure ends it at the failing step; the run then stops with one
    // error naming the cause (a game that cannot load its data or the save must not sit silently
    // in the initial scene).
    kits::task::Task<> DataLoad();

    static constexpr const char* NextScene = "GameScene";
};

} // namespace Quarr::View::Scenes
