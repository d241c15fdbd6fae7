#pragma once
// The owner of the player's record. Every setter checks the change, applies it and writes the
// whole record to the save container before it returns; a refused change returns false and
// writes nothing. Load() must have run (start-up) before anything else is called.

#include "game/Control/UserData.h"
#include "kits/task/Task.h"

#include <functional>
#include <string>

namespace Quarr::Control {

class UserControl {
public:
    static UserData& MyData();
    static bool IsLoaded();

    // `value` is a change, not a total; refused when the total would fall below 0. A gain past the
    // largest int32 leaves the largest count (coins saturate, they never wrap).
    [[nodiscard]] static bool SetCoin(int value);
    // Stores min(level, number of models); a negative level is refused (false, nothing saved).
    [[nodiscard]] static bool SetLevel(int level);
    [[nodiscard]] static bool EquipWeapon(const std::string& id);
    [[nodiscard]] static bool AddWeapon(const std::string& id);
    // The four switches below write only when the value changes.
    static void SetLockAds(bool isActive);
    static void SetSound(bool isActive);
    static void SetHaptic(bool isActive);
    static void SetTrySignal(bool isActive);
    // The two flags live beside the record; once true they never go back.
    static void SetFirstFailedStage(bool isActive);
    static void SetFirstGuide(bool isActive);
    static bool GetFirstGuide();
    static bool GetFirstFailedStage();

    // Level `level` (0-based) is cleared; any index below 0 counts as cleared.
    static bool ConfirmModel(int level);
    static bool ConfirmWeapon(const std::string& id);
    static bool ConfirmEquip(const std::string& id);

    // Runs `change` (any of the setters above) and writes the save once at its end: a change of
    // several values (a payment, a purchase) is one commit, whole or not at all.
    static void Commit(const std::function<void()>& change);

    // Writes the record synchronously, then waits a frame.
    static kits::task::Task<> Save();
    // Reads the record (a new one when none is stored) and checks both flags; fails with
    // SaveUnreadable when the save exists but its container, the record or a flag is refused,
    // and with SaveStorageFault when the storage cannot be used. A readable record the cached tables
    // cannot serve is mended with one warning each and saved mended: an equipped weapon with no
    // table row becomes the starting weapon (owned weapons kept), a level past the last becomes
    // the number of levels.
    static kits::task::Task<> Load();
    // The same reading and checks as Load, keeping nothing: throws what Load would fail with.
    // wreckoning --reset-save moves aside exactly what this refuses.
    static void CheckStored();

    // Files the test-menu entries "User/SetCoin" (the typed text, a decimal integer, is a change
    // of coins) and "User/SetLockAds". Text that is not a number changes nothing and is logged.
    static void TestMode();

    // Forgets the record (tests).
    static void Reset();

private:
    static void SaveNow();
};

} // namespace Quarr::Control
