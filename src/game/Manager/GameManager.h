#pragma once
// The controller of a level run: its status, the scene anchor, and the run's transitions.
//
// This is the part of the controller the level's model and the player rig need: the status, the
// anchor (InitializeAsync), the integrity threshold, and the two ends of a level (GameComplte,
// GameOver), which set the status and count how often they were started. The screens' side of
// the transitions (HUD, result and retry popups, slow motion) arrives with the game flow.

#include "M/Core/MSingletonWithMono.h"
#include "game/Manager/GameStatus.h"
#include "kits/task/Task.h"
#include "rt/core/Object.h"

class VisualGroup;

namespace Quarr::Manager {

class GameManager : public M::MSingletonWithMono<GameManager> {
public:
    static constexpr const char* Tag_DemolitionModel = "DemolitionModel";
    static constexpr const char* Tag_UnDemolitionModel = "UnDemolitionModel";
    static inline float ModelHpPercentMin = 15.0f;

    void Awake() override;
    void OnDestroy() override;

    GameStatus Status() const { return m_status; }
    void SetStatus(GameStatus status) { m_status = status; }
    VisualGroup* GetVisualGroup() const;

    // Creates the scene anchor from "Prefabs/VisualGroup" and sets the status to READY.
    kits::task::Task<> InitializeAsync();

    // The model ended: the level is won.
    void GameComplte();
    // The last bullet was fired without ending the model: the level is lost.
    void GameOver();
    // Leaves the level run (fire-and-forget): releases the rig, then the model, then sets READY.
    void GameExit();

    int CompletedCount() const { return m_completedCount; }
    int GameOverCount() const { return m_gameOverCount; }

private:
    kits::task::Task<> GameExitAsync();

    GameStatus m_status = GameStatus::NONE;
    rt::Ref<VisualGroup> m_visualGroup;
    int m_completedCount = 0;
    int m_gameOverCount = 0;
};

} // namespace Quarr::Manager
