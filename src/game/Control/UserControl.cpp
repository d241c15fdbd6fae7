#include "game/Control/UserControl.h"

#include "game/Control/KeyBundle.h"
#include "game/Control/StashHelperControlJson.h"
#include "game/Control/TabulaControl.h"
#include "M/Core/MUtils.h"
#include "M/Test/MTest.h"
#include "kits/task/Awaiters.h"
#include "rt/core/Log.h"
#include "rt/app/StateReport.h"
#include "rt/core/Assert.h"
#include "rt/core/Saturating.h"

#include <algorithm>
#include <memory>

namespace Quarr::Control {
namespace {

// An empty pointer means not loaded; IsLoaded and the check in MyData both rest on this.
std::unique_ptr<UserData>& Record() {
    static auto* record = new std::unique_ptr<UserData>();
    return *record;
}

// A flag that was never stored counts as false.
bool StoredFlag(const std::string& key) { return StashHelperControl::Load<bool>(key, false); }

// A flag that is stored must be true or false; checked at load like the record, so that reading
// it later cannot fail.
void CheckFlag(const std::string& key, const char* what) {
    const std::optional<nlohmann::json> stored = StashHelperControl::Find(key);
    // An absent flag is accepted, as a new save has none; a stored 1 or "true" is refused because
    // it is not a JSON boolean.
    if (!stored || stored->is_boolean()) return;
    throw SaveUnreadable(std::string("the save ") + StashHelperControl::ContainerName + " holds a broken " + what + ": " +
                         stored->dump() + " is not true or false");
}

// The record and both flags as start-up accepts them; throws SaveUnreadable naming the fault.
UserData ReadStored() {
    KeyBundle* keys = KeyBundle::instance();
    // The default record is the answer when the key is absent, which is how a new player starts.
    UserData fresh;
    UserData loaded = StashHelperControl::Load<UserData>(keys->Key_GameInfo(), fresh);
    CheckFlag(keys->Key_FirstGuide(), "first-guide flag");
    CheckFlag(keys->Key_FirstFailedStage(), "first-failed-level flag");
    return loaded;
}

// Passing false cannot lower a flag that is already true; it only stores false over an absent or
// false one.
void RaiseFlag(const std::string& key, bool isActive) {
    if (StoredFlag(key)) return; // once true, it stays
    StashHelperControl::Save(key, isActive);
}

nlohmann::ordered_json UserPart() {
    // MyData asserts on a missing record, so a report asked for before Load or after Reset must
    // stop here.
    if (!UserControl::IsLoaded()) return nullptr;
    const UserData& d = UserControl::MyData();
    nlohmann::ordered_json weapons = nlohmann::ordered_json::array();
    for (const auto& [id, _] : d.weaponDic) weapons.push_back(id);
    return {{"coin", d.coin},   {"level", d.level}, {"equipWeapon", d.equipWeapon}, {"weapons", weapons},
            {"sound", d.sound}, {"haptic", d.haptic}, {"trysignal", d.trysignal}, {"lockAds", d.lockAds}};
}

nlohmann::ordered_json FlagsPart() {
    // The flags do not need the record, but this keeps a report from opening the save before Load
    // has done so.
    if (!UserControl::IsLoaded()) return nullptr;
    return {{"firstGuide", UserControl::GetFirstGuide()}, {"firstFailedStage", UserControl::GetFirstFailedStage()}};
}

// A readable record the cached tables cannot serve is mended, each fault said once: an equipped
// weapon with no table row gives way to the starting weapon (the owned list is kept, the starting
// weapon added when missing), a level past the last is taken as the number of levels. True when
// something changed. Nothing is judged before the tables are cached.
bool MendAgainstTables(UserData& d) {
    bool mended = false;
    const char* starting = TabulaControl::StartingWeaponId;
    if (!TabulaControl::WeaponDataList().empty() && !TabulaControl::GetWeaponData(d.equipWeapon)) {
        rt::Log::Warning("[UserControl] the save equips the weapon '" + d.equipWeapon +
                         "', which the weapon table has no row for: the starting weapon " + starting +
                         " is equipped instead (the owned weapons are kept)");
        d.equipWeapon = starting;
        d.weaponDic.try_emplace(starting, 0);
        mended = true;
    }
    const auto levels = static_cast<std::int32_t>(TabulaControl::ModelDataList().size());
    if (levels > 0 && d.level > levels) {
        rt::Log::Warning("[UserControl] the save's level " + std::to_string(d.level) + " is past the last of the " +
                         std::to_string(levels) + " levels: it is taken as " + std::to_string(levels));
        d.level = levels;
        mended = true;
    }
    return mended;
}

} // namespace

// Hands out the record itself for changing. A change made through it reaches storage only with the
// next save.
UserData& UserControl::MyData() {
    WRK_ASSERT(Record(), "UserControl::Load() must complete before the record is used.");
    return *Record();
}

bool UserControl::IsLoaded() { return Record() != nullptr; }

// Writes before it returns, and a storage fault is thrown to the caller.
void UserControl::SaveNow() { StashHelperControl::Save(KeyBundle::instance()->Key_GameInfo(), MyData()); }

kits::task::Task<> UserControl::Save() {
    SaveNow();
    co_await kits::task::NextFrame();
}

void UserControl::Commit(const std::function<void()>& change) { StashHelperControl::Commit(change); }

// Runs the same checks as Load and throws the same faults, but leaves the record in memory and the
// reports alone.
void UserControl::CheckStored() { (void)ReadStored(); }

kits::task::Task<> UserControl::Load() {
    UserData loaded = ReadStored();
    const bool mended = MendAgainstTables(loaded);
    Record() = std::make_unique<UserData>(std::move(loaded));
    if (mended) SaveNow();
    rt::StateReport::Register("user", &UserPart);
    rt::StateReport::Register("flags", &FlagsPart);
    rt::StateReport::Register("save", [] { return nlohmann::ordered_json{{"writes", StashHelperControl::WriteCount()}}; });
    co_await kits::task::NextFrame();
}

// Drops only the copy in memory; what is stored stays.
void UserControl::Reset() {
    Record().reset();
    rt::StateReport::Unregister("user");
    rt::StateReport::Unregister("flags");
}

void UserControl::TestMode() {
    M::MTest::AddButtonWithText("User/SetCoin", [](const std::string& text) {
        std::int32_t value = 0;
        if (!M::MUtils::TryParseInt32(text, value)) {
            rt::Log::Error("[UserControl] SetCoin : '" + text + "' is not a decimal integer");
            return;
        }
        if (!SetCoin(value)) rt::Log::Error("[UserControl] SetCoin : " + text + " would leave fewer than 0 coins");
    });
    M::MTest::AddButton("User/SetLockAds", [] { SetLockAds(true); });
}

bool UserControl::SetCoin(int value) {
    UserData& d = MyData();
    const std::int32_t total = rt::SaturatingAdd(d.coin, value); // a gain past the largest count keeps the largest
    if (total < 0) return false;
    d.coin = total;
    Save().Forget();
    return true;
}

bool UserControl::SetLevel(int level) {
    if (level < 0) return false; // a record with a negative level could never be loaded again
    // The limit is the number of models, one past the last index: with 5 models, 9 is saved as 5,
    // which marks all five as passed. The model table must be loaded first, because an empty list
    // would turn any level into 0.
    MyData().level = std::min(level, static_cast<int>(TabulaControl::ModelDataList().size()));
    Save().Forget();
    return true;
}

bool UserControl::EquipWeapon(const std::string& id) {
    if (!ConfirmWeapon(id)) return false;
    MyData().equipWeapon = id;
    Save().Forget();
    return true;
}

// Does not look the id up in the weapon table; a caller with typed or outside ids has to do that
// first. False means it was already owned.
bool UserControl::AddWeapon(const std::string& id) {
    if (ConfirmWeapon(id)) return false;
    MyData().weaponDic.emplace(id, 0);
    Save().Forget();
    return true;
}

void UserControl::SetLockAds(bool isActive) {
    if (MyData().lockAds == isActive) return; // nothing changed: nothing written
    MyData().lockAds = isActive;
    Save().Forget();
}

void UserControl::SetSound(bool isActive) {
    if (MyData().sound == isActive) return; // nothing changed: nothing written
    MyData().sound = isActive;
    Save().Forget();
}

void UserControl::SetHaptic(bool isActive) {
    if (MyData().haptic == isActive) return; // nothing changed: nothing written
    MyData().haptic = isActive;
    Save().Forget();
}

void UserControl::SetTrySignal(bool isActive) {
    if (MyData().trysignal == isActive) return; // nothing changed: nothing written
    MyData().trysignal = isActive;
    Save().Forget();
}

// The flag setters and getters go straight to the save and work without a loaded record.
void UserControl::SetFirstFailedStage(bool isActive) { RaiseFlag(KeyBundle::instance()->Key_FirstFailedStage(), isActive); }
void UserControl::SetFirstGuide(bool isActive) { RaiseFlag(KeyBundle::instance()->Key_FirstGuide(), isActive); }
bool UserControl::GetFirstGuide() { return StoredFlag(KeyBundle::instance()->Key_FirstGuide()); }
bool UserControl::GetFirstFailedStage() { return StoredFlag(KeyBundle::instance()->Key_FirstFailedStage()); }

// A level index counts as passed once the saved level is beyond it: with 3 saved, indexes 0 to 2
// are passed and 3 is not. A negative index counts as passed, so the level before the first one
// blocks nothing.
bool UserControl::ConfirmModel(int level) { return level < 0 || MyData().level >= level + 1; }
bool UserControl::ConfirmWeapon(const std::string& id) { return MyData().weaponDic.count(id) > 0; }
bool UserControl::ConfirmEquip(const std::string& id) { return MyData().equipWeapon == id; }

} // namespace Quarr::Control
