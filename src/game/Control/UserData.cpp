/*
 * Turns the player's record into JSON and back for the save container. Reading starts from a
 * default-built record and overwrites only the fields that are present, then checks the values
 * against each other. A fault is thrown as a JSON exception, which StashHelperControl::Load
 * rethrows as SaveUnreadable.
 */
#include "game/Control/UserData.h"

#include <nlohmann/json.hpp>

namespace Quarr::Control {

UserData::UserData() {
    if (weaponDic.empty()) weaponDic.emplace("GUN0001", 0);
    sound = true;
    haptic = true;
}

// The keys must match those in from_json: one renamed on a single side reads as absent, and its
// value is lost without an error.
void to_json(nlohmann::json& j, const UserData& d) {
    j = nlohmann::json{{"coin", d.coin},       {"lockAds", d.lockAds}, {"level", d.level},
                       {"equipWeapon", d.equipWeapon}, {"weaponDic", d.weaponDic}, {"sound", d.sound},
                       {"haptic", d.haptic},   {"trysignal", d.trysignal}};
}

namespace {

using nlohmann::json;

[[noreturn]] void WrongType(const json& j, const std::string& what) { throw json::type_error::create(302, what, &j); }
[[noreturn]] void OutOfRange(const json& j, const std::string& what) { throw json::out_of_range::create(406, what, &j); }

// A whole number that fits 32 bits; anything else is refused, never cut to fit.
std::int32_t ToInt32(const json& value, const std::string& what) {
    if (!value.is_number_integer()) WrongType(value, what + " has the wrong type (" + value.dump() + " is not a whole number)");
    // Unsigned values are compared unsigned: read as signed, 18446744073709551615 would become -1
    // and pass.
    const bool fits = value.is_number_unsigned()
                          ? value.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT32_MAX)
                          : value.get<std::int64_t>() >= INT32_MIN && value.get<std::int64_t>() <= INT32_MAX;
    if (!fits) OutOfRange(value, what + " holds " + value.dump() + ", outside the 32-bit range");
    return static_cast<std::int32_t>(value.get<std::int64_t>());
}

template <class T>
void ReadField(const json& j, const char* key, T& out) {
    auto it = j.find(key);
    // An absent field keeps the value `out` already has, so a save without it still loads.
    if (it == j.end()) return;
    const std::string what = std::string("field '") + key + "'";
    if constexpr (std::is_same_v<T, bool>) {
        if (!it->is_boolean()) WrongType(j, what + " has the wrong type");
        out = it->get<bool>();
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        out = ToInt32(*it, what);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!it->is_string()) WrongType(j, what + " has the wrong type");
        out = it->get<std::string>();
    } else {
        if (!it->is_object()) WrongType(j, what + " has the wrong type");
        // The stored map replaces the old one instead of merging: {"GUN0002": 0} drops the
        // constructor's GUN0001. A bad entry throws before `out` is touched.
        T owned;
        for (const auto& [id, value] : it->items()) owned.emplace(id, ToInt32(value, what + " entry '" + id + "'"));
        out = std::move(owned);
    }
}

} // namespace

void from_json(const json& j, UserData& d) {
    if (!j.is_object()) WrongType(j, "the user record is not an object (it is " + std::string(j.type_name()) + ")");
    ReadField(j, "coin", d.coin);
    ReadField(j, "lockAds", d.lockAds);
    ReadField(j, "level", d.level);
    ReadField(j, "equipWeapon", d.equipWeapon);
    ReadField(j, "weaponDic", d.weaponDic);
    ReadField(j, "sound", d.sound);
    ReadField(j, "haptic", d.haptic);
    ReadField(j, "trysignal", d.trysignal);
    if (d.coin < 0) OutOfRange(j, "the user record holds a negative coin count");
    if (d.level < 0) OutOfRange(j, "the user record holds a negative level");
    // Checked last, since either side may be a default. Whether the weapon table knows the id is
    // left to MendAgainstTables.
    if (!d.weaponDic.count(d.equipWeapon)) {
        OutOfRange(j, "the user record equips '" + d.equipWeapon + "', which is not among its owned weapons");
    }
}

} // namespace Quarr::Control
