/*
 * Installs the fracture callbacks, then registers the demo scene and the two scene files under
 * their names.
 */
#include "game/GameStartup.h"

#include "game/Control/ModelControl.h"
#include "game/View/Scenes/RenderDemo.h"
#include "game/View/Scenes/SceneActiveInit.h"
#include "rt/core/Scene.h"

namespace Quarr {

void GameStartup::RegisterScenes() {
    Control::ModelControl::InstallFractureCallbacks();
    View::Scenes::RenderDemo::Register();
    rt::SceneManager::RegisterSceneFile(InitialScene(), InitialSceneFile);
    // Takes the name from SceneActiveInit, so it is not spelled out a second time here.
    rt::SceneManager::RegisterSceneFile(View::Scenes::SceneActiveInit::NextScene, GameSceneFile);
}

} // namespace Quarr
