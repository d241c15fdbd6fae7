#include "game/GameStartup.h"

#include "game/Control/ModelControl.h"
#include "game/View/Scenes/RenderDemo.h"
#include "game/View/Scenes/SceneActiveGame.h"
#include "game/View/Scenes/SceneActiveInit.h"
#include "rt/core/GameObject.h"
#include "rt/core/Log.h"
#include "rt/core/Scene.h"
#include "rt/core/Template.h"

namespace Quarr {

void GameStartup::RegisterScenes() {
    Control::ModelControl::InstallFractureCallbacks();
    View::Scenes::RenderDemo::Register();
    rt::SceneManager::RegisterScene(InitialScene(), [] {
        rt::GameObject::Create("SceneActiveInit")->AddComponent<View::Scenes::SceneActiveInit>();
    });
    rt::SceneManager::RegisterScene("GameScene", [] {
        if (auto arena = rt::Resources::Load<rt::Prefab>("Prefabs/Environment/Arena")) {
            rt::Instantiate(*arena);
        } else {
            rt::Log::Error("[GameStartup] no template at Prefabs/Environment/Arena");
        }
        // The save container's debug labels and entries (the test menu lists them).
        if (auto stash = rt::Resources::Load<rt::Prefab>("Prefabs/Debug/TestStash")) {
            rt::Instantiate(*stash);
        } else {
            rt::Log::Error("[GameStartup] no template at Prefabs/Debug/TestStash");
        }
        rt::GameObject::Create("SceneActiveGame")->AddComponent<View::Scenes::SceneActiveGame>();
    });
}

} // namespace Quarr
