#pragma once
// One level run: the level being played, how it was started, its status, and the handles of the
// rig and the model placed for it. GameManager owns the one run of the game scene and is the only
// code that moves it from one status to another (the transitions are private to it); everything
// else reads the run, and the rig and model controls put their handles in it.
//
//   Begin      a start was accepted: level, mode, retry cleared (the status stays until the start
//              has placed rig and model; the model-ended flag is cleared when the new model is
//              placed, so the model of the level before cannot end the new run while it goes)
//   handles    rt::Ref: read as empty once the rig or the model is destroyed (a scene change too)
//
// Main thread only. Lives as long as its GameManager.

#include "game/Manager/GameStatus.h"
#include "game/Manager/LevelStart.h"
#include "rt/core/Object.h"

#include <string>

class DemolitionModel;
class Player;

namespace Quarr::Manager {

class GameManager;

class LevelRun {
public:
    GameStatus Status() const { return m_status; }
    // The model index being played (clamped to the last model when the model was placed).
    int Level() const { return m_level; }
    LevelMode Mode() const { return m_mode; }
    // The run has been retried once (GameRetryStart).
    bool IsRetry() const { return m_retry; }
    // The level was chosen on the model-select screen: it ends at the main screen.
    bool OneTimeMode() const { return m_mode == LevelMode::OneOff; }
    // The model's end was reported once this run (a second report is ignored).
    bool ModelEnded() const { return m_modelEnded; }

    Player* Rig() const;
    DemolitionModel* Model() const;

    // Set by the rig and model controls when they place or release them. SetModel also records
    // the level the model was placed for.
    void SetRig(Player* rig);
    void SetModel(DemolitionModel* model, int level);
    void ClearModel();
    // Marks the model ended; true only the first time this run.
    bool MarkModelEnded();

private:
    friend class GameManager;

    void Begin(const LevelStart& start);
    void SetStatus(GameStatus status) { m_status = status; }
    void SetRetry(bool retry) { m_retry = retry; }

    GameStatus m_status = GameStatus::NONE;
    int m_level = 0;
    LevelMode m_mode = LevelMode::Screens;
    bool m_retry = false;
    bool m_modelEnded = false;
    rt::Ref<Player> m_rig;
    rt::Ref<DemolitionModel> m_model;
};

} // namespace Quarr::Manager
