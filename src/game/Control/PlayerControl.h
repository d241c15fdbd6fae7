#pragma once
// Creates the player rig at each level start under the scene anchor's player pivot, arms it with
// the saved weapon (or a trial weapon for one run), and releases it at the end of a level run.
// The rig's handle lives in the game scene's level run (Manager::LevelRun); GetPlyare reads it.

#include "game/Control/TabulaControl.h"
#include "kits/task/Task.h"

#include <memory>
#include <string>

class Player;

namespace Quarr::Control {

class PlayerControl {
public:
    static Player* GetPlyare();
    // Fails when no weapon record has the saved equipWeapon id.
    static kits::task::Task<> Init();
    static kits::task::Task<> Release();
    // For this level run only; the saved weapon does not change.
    static void TryEquipWeapon(std::shared_ptr<TabulaControl::WeaponRecord> data);
    // Saves `id` as equipped when owned, then equips its record whether owned or not.
    static void EquipWeapon(const std::string& id);
    static void RotatePivot(float value);
    // Files the test-menu entry "Player/ADD Weapon": the typed weapon id is added to the owned
    // weapons and equipped. An id without a weapon record changes nothing and is logged.
    static void Test();

    static constexpr const char* PlayerTemplate = "Prefabs/Player/Player";
};

} // namespace Quarr::Control
