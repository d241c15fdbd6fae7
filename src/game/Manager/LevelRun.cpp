/*
 * Keeps the data of one level run: a start overwrites level, mode and retry, and placing a model
 * then records its level and rearms the end flag.
 */
#include "game/Manager/LevelRun.h"

#include "game/Game/DemolitionModel.h"
#include "game/Game/Player.h"

namespace Quarr::Manager {

const char* LevelModeName(LevelMode mode) {
    switch (mode) {
    case LevelMode::Screens: return "Screens";
    case LevelMode::OneOff: return "OneOff";
    case LevelMode::Sandbox: return "Sandbox";
    case LevelMode::Autoplay: return "Autoplay";
    }
    return "?";
}

void LevelRun::Begin(const LevelStart& start) {
    m_level = start.level;
    m_mode = start.mode;
    m_retry = false;
}

Player* LevelRun::Rig() const { return m_rig.Get(); }
DemolitionModel* LevelRun::Model() const { return m_model.Get(); }
void LevelRun::SetRig(Player* rig) { m_rig = rig; }
void LevelRun::ClearModel() { m_model.Reset(); }

// A run begun for level 12 whose model is placed as 9 reads 9 from here on.
void LevelRun::SetModel(DemolitionModel* model, int level) {
    m_model = model;
    m_level = level;
    m_modelEnded = false;
}

// The flag stays set until the next SetModel, so later calls return false.
bool LevelRun::MarkModelEnded() {
    if (m_modelEnded) return false;
    m_modelEnded = true;
    return true;
}

} // namespace Quarr::Manager
