#pragma once
// The player's saved record: coins, progress, weapons, settings and the trial flag.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <string>

namespace Quarr::Control {

class UserData {
public:
    UserData();

    std::int32_t coin = 0;            // never negative
    bool lockAds = false;             // set only by the test menu; nothing reads it
    std::int32_t level = 0;           // levels cleared = index of the next level, 0..number of models
    std::string equipWeapon = "GUN0001";
    std::map<std::string, std::int32_t> weaponDic; // owned weapon ids; the values carry no meaning
    bool sound = true;
    bool haptic = true;
    bool trysignal = false;           // a level was lost: the next start offers a weapon trial
};

// The stored form: a JSON object with the field names as keys. Reading refuses a record of the
// wrong shape (not an object, a field of the wrong type) with nlohmann::json::type_error, and one
// with impossible values (a number outside the 32-bit range, a negative coin count or level, an
// equipped weapon it does not own) with nlohmann::json::out_of_range, the message naming the
// field; a field that is absent keeps its default.
void to_json(nlohmann::json& j, const UserData& data);
void from_json(const nlohmann::json& j, UserData& data);

} // namespace Quarr::Control
