#include "game/GameStartup.h"

#include "rt/core/Scene.h"

namespace Quarr {

void GameStartup::RegisterScenes() {
    // The initial scene's bootstrap and the game scene arrive with the data load and the game flow;
    // until then both scenes open empty.
    rt::SceneManager::RegisterScene(InitialScene(), [] {});
    rt::SceneManager::RegisterScene("GameScene", [] {});
}

} // namespace Quarr
