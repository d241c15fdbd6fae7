#pragma once
// The game's two read-only tables as plain records, built once at start-up (LoadCached) and read
// by every screen and controller afterwards: models in level order, weapons in table order.

#include "game/Control/TablePicture.h"
#include "game/Data/ItemGrade.h"
#include "kits/task/Task.h"
#include "rt/audio/AudioClip.h"
#include "rt/core/Object.h"
#include "rt/core/Resources.h"
#include "rt/render/Texture.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class DemolitionModel;
namespace Quarr::Model {
class Weapon;
}

namespace Quarr::Control {

class TabulaControl {
public:
    // A level as the start-up reads it. Its template and model file stay on disk until the level
    // is prepared or starts (LevelTemplate::Load); only the template's root name is read here.
    class ModelRecord {
    public:
        std::string id;
        std::string name;                  // the row's name ("Colonnade")
        std::string templatePath;          // the level's template ("Prefabs/Model/Model03")
        std::string templateName;          // the name of that template's root object ("Model03")
        std::int32_t rewardCoin = 0;
        TablePicture icon;                 // "Icons/DemolitionModel/<template name>_icon"; may have no file
    };

    class WeaponRecord {
    public:
        std::string name;
        std::string id;
        rt::Ref<Quarr::Model::Weapon> prefab; // the weapon's template (its Weapon component)
        std::int32_t bulletMaxCount = 0;      // reserve at a level start
        std::int32_t bulletCount = 0;         // magazine capacity
        TablePicture icon;                    // "Icons/Gun/<template name>"; may have no file
        std::int32_t price = 0;
        ItemGrade grade = ItemGrade::C;
        bool onlyReward = false;
        std::shared_ptr<rt::AudioClip> m_audioClipReload; // may be empty
        std::shared_ptr<rt::AudioClip> m_audioClipFire;   // may be empty
        std::shared_ptr<rt::Asset> templateAsset;
    };

    using ModelList = std::vector<std::shared_ptr<ModelRecord>>;
    using WeaponList = std::vector<std::shared_ptr<WeaponRecord>>;

    // Loads the database content (assets/Resources/Database/GameDatabase), then CacheModelData,
    // then CacheWeaponData, each to its end. A bad file or a bad row fails the task with a message naming the table,
    // the row and the column; the list keeps the records built before it. Content that cannot be
    // played (no model row, or no weapon StartingWeaponId) fails it too, naming the file.
    // A model row is checked as far as its template file's presence and root name: what the
    // template and its model file hold is checked when the level loads (LevelTemplate::Load) and,
    // for every level at once, by the content check (ModelControl::CheckEveryModel).
    static constexpr const char* StartingWeaponId = "GUN0001";
    static kits::task::Task<> LoadCached();
    static kits::task::Task<> CacheModelData();
    static kits::task::Task<> CacheWeaponData();

    static const ModelList& ModelDataList();
    static const WeaponList& WeaponDataList();

    // Exact (case-sensitive) id match, first in table order; nullptr when none.
    static std::shared_ptr<WeaponRecord> GetWeaponData(const std::string& id);
    // The record of the level being played; the last one when the index is past the end.
    // Throws ContentError when there are no models.
    static std::shared_ptr<ModelRecord> GetCurrentModelData();
    // The weapon offered for a trial, or nullptr for no offer.
    static std::shared_ptr<WeaponRecord> GetRandomWeaponDataNoInUserData();

    // Forgets both lists (tests).
    static void Reset();
};

// A fault in the game's content: the message names the table, the row and the column.
struct ContentError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace Quarr::Control
