#include "game/Control/UserData.h"

namespace Quarr::Control {

UserData::UserData() {
    if (weaponDic.empty()) weaponDic.emplace("GUN0001", 0);
    sound = true;
    haptic = true;
}

void to_json(nlohmann::json& j, const UserData& d) {
    j = nlohmann::json{{"coin", d.coin},       {"lockAds", d.lockAds}, {"level", d.level},
                       {"equipWeapon", d.equipWeapon}, {"weaponDic", d.weaponDic}, {"sound", d.sound},
                       {"haptic", d.haptic},   {"trysignal", d.trysignal}};
}

namespace {

template <class T>
void ReadField(const nlohmann::json& j, const char* key, T& out) {
    auto it = j.find(key);
    if (it == j.end()) return;
    bool typeOk = false;
    if constexpr (std::is_same_v<T, bool>) {
        typeOk = it->is_boolean();
    } else if constexpr (std::is_integral_v<T>) {
        typeOk = it->is_number_integer();
    } else if constexpr (std::is_same_v<T, std::string>) {
        typeOk = it->is_string();
    } else {
        typeOk = it->is_object();
    }
    if (!typeOk) throw nlohmann::json::type_error::create(302, std::string("field '") + key + "' has the wrong type", &j);
    out = it->get<T>();
}

} // namespace

void from_json(const nlohmann::json& j, UserData& d) {
    if (!j.is_object()) throw nlohmann::json::type_error::create(302, "the user record is not an object", &j);
    ReadField(j, "coin", d.coin);
    ReadField(j, "lockAds", d.lockAds);
    ReadField(j, "level", d.level);
    ReadField(j, "equipWeapon", d.equipWeapon);
    if (j.contains("weaponDic")) {
        std::map<std::string, std::int32_t> owned;
        ReadField(j, "weaponDic", owned);
        d.weaponDic = std::move(owned);
    }
    ReadField(j, "sound", d.sound);
    ReadField(j, "haptic", d.haptic);
    ReadField(j, "trysignal", d.trysignal);
    if (d.coin < 0) throw nlohmann::json::out_of_range::create(406, "the user record holds a negative coin count", &j);
    if (d.level < 0) throw nlohmann::json::out_of_range::create(406, "the user record holds a negative level", &j);
}

} // namespace Quarr::Control
