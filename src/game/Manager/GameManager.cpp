#include "game/Manager/GameManager.h"

#include "game/Control/ModelControl.h"
#include "game/Control/PlayerControl.h"
#include "game/Game/VisualGroup.h"
#include "kits/task/LoadAsync.h"
#include "rt/app/StateReport.h"
#include "rt/core/Log.h"
#include "rt/core/Template.h"
#include "rt/core/TypeRegistry.h"

#include <stdexcept>

RT_REGISTER_COMPONENT(Quarr::Manager::GameManager, "Quarr.Manager.GameManager");

namespace Quarr::Manager {

const char* GameStatusName(GameStatus status) {
    switch (status) {
    case GameStatus::NONE: return "NONE";
    case GameStatus::READY: return "READY";
    case GameStatus::PAUSE: return "PAUSE";
    case GameStatus::GAMECOMPLETED: return "GAMECOMPLETED";
    case GameStatus::GAMEOVER: return "GAMEOVER";
    case GameStatus::PLAYING: return "PLAYING";
    }
    return "?";
}

void GameManager::Awake() {
    rt::StateReport::Register("status", [] {
        GameManager* gm = GameManager::instance();
        return nlohmann::ordered_json(GameStatusName(gm->Status()));
    });
}

void GameManager::OnDestroy() { rt::StateReport::Unregister("status"); }

VisualGroup* GameManager::GetVisualGroup() const { return m_visualGroup.Get(); }

kits::task::Task<> GameManager::InitializeAsync() {
    kits::task::Task<std::shared_ptr<rt::Prefab>> loading = kits::task::LoadResourceAsync<rt::Prefab>("Prefabs/VisualGroup");
    std::shared_ptr<rt::Prefab> prefab = co_await loading;
    if (!prefab || !prefab->root()) throw std::runtime_error("no template at Prefabs/VisualGroup");
    rt::GameObject* anchor = rt::Instantiate(*prefab);
    anchor->transform()->SetPosition({0, 0, 0});
    anchor->transform()->SetLocalScale({1, 1, 1});
    anchor->transform()->SetRotation(glm::quat(1, 0, 0, 0));
    m_visualGroup = anchor->GetComponent<VisualGroup>();
    if (!m_visualGroup) throw std::runtime_error("Prefabs/VisualGroup has no VisualGroup component");
    m_status = GameStatus::READY;
    co_await kits::task::NextFrame();
}

void GameManager::GameComplte() {
    m_status = GameStatus::GAMECOMPLETED;
    ++m_completedCount;
    rt::Log::Debug("[GameManager] GameComplte");
}

void GameManager::GameOver() {
    m_status = GameStatus::GAMEOVER;
    ++m_gameOverCount;
    rt::Log::Debug("[GameManager] GameOver");
}

void GameManager::GameExit() { GameExitAsync().Forget(); }

kits::task::Task<> GameManager::GameExitAsync() {
    const rt::Ref<GameManager> self(this); // the manager may go with its scene meanwhile
    kits::task::Task<> player = Control::PlayerControl::Release();
    co_await player;
    kits::task::Task<> model = Control::ModelControl::Release();
    co_await model;
    if (GameManager* gm = self.Get()) gm->m_status = GameStatus::READY;
}

} // namespace Quarr::Manager
