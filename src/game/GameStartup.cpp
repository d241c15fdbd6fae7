#include "game/GameStartup.h"

#include "game/Control/ModelControl.h"
#include "game/View/Scenes/SceneActiveInit.h"
#include "rt/core/Scene.h"

namespace Quarr {

void GameStartup::RegisterScenes() {
    Control::ModelControl::InstallFractureCallbacks();
    rt::SceneManager::RegisterSceneFile(InitialScene(), InitialSceneFile);
    rt::SceneManager::RegisterSceneFile(View::Scenes::SceneActiveInit::NextScene, GameSceneFile);
}

} // namespace Quarr
