#include "game/Control/TabulaControl.h"

#include "game/Control/ModelControl.h"
#include "game/Control/UserControl.h"
#include "game/Data/D_ModelData.h"
#include "game/Data/D_WeaponData.h"
#include "game/Data/GameDatabase.h"
#include "game/Model/Weapon.h"
#include "kits/fracture/Gun.h"
#include "kits/task/Awaiters.h"
#include "rt/core/Assert.h"
#include "rt/core/GameObject.h"
#include "rt/core/Random.h"
#include "rt/core/Log.h"
#include "rt/core/Template.h"
#include "rt/render/Texture.h"

#include <nlohmann/json.hpp>

#include <filesystem>

namespace Quarr::Control {
namespace {

// Model rows a loading frame reads (see CacheModelData).
constexpr size_t kModelRowsPerFrame = 8;

// The lists share ownership of their records, so a record handed out earlier outlives a reload or
// Reset for as long as its holder keeps it.
struct Lists {
    TabulaControl::ModelList models;
    TabulaControl::WeaponList weapons;
};

// Created on first use and not freed, so references to the lists stay valid until the program
// ends.
Lists& State() {
    static auto* lists = new Lists();
    return *lists;
}

// The template at `path` and its component T; throws ContentError naming table, row and column.
template <class T>
T* TemplateComponent(const std::string& path, const char* table, const std::string& row, const char* column,
                     const char* componentName, std::shared_ptr<rt::Asset>& keep) {
    if (path.empty()) throw ContentError(std::string(table) + " row '" + row + "' column " + column + ": no template object");
    std::shared_ptr<rt::Prefab> prefab = rt::Resources::Load<rt::Prefab>(path);
    if (!prefab || !prefab->root()) {
        throw ContentError(std::string(table) + " row '" + row + "' column " + column + ": no template at '" + path + "'");
    }
    T* component = prefab->root()->GetComponent<T>();
    if (!component) {
        throw ContentError(std::string(table) + " row '" + row + "' column " + column + ": template '" + path +
                           "' has no " + componentName + " component");
    }
    // The returned pointer points into the prefab and does not own it. The caller must hold this
    // handle as long as it uses the component. It is set only on success.
    keep = prefab;
    return component;
}

// The name of the root object of the template at `path`, read from its file without building it
// (the template's model file stays unread). Throws ContentError naming the row and the file when
// there is no file, or it holds no JSON object with a "name" string.
std::string TemplateRootName(const std::string& path, const std::string& row) {
    const std::string where = "model table row '" + row + "' column f_prefab: ";
    if (path.empty()) throw ContentError(where + "no template object");
    const std::filesystem::path file = rt::Resources::FindFile(typeid(rt::Prefab), path);
    if (file.empty()) throw ContentError(where + "no template at '" + path + "'");
    std::string text;
    if (!rt::ReadFileText(file, text)) throw ContentError(where + "the template file " + file.string() + " cannot be read");
    const nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) throw ContentError(where + "the template file " + file.string() + " is not a JSON object");
    const auto name = root.find("name");
    if (name == root.end() || !name->is_string() || name->get<std::string>().empty()) {
        throw ContentError(where + "the template file " + file.string() + " gives its root no name");
    }
    return name->get<std::string>();
}

// A gun that does no damage can never win a level: refused by name.
void CheckWeaponTemplate(const Quarr::Model::Weapon& weapon, const std::string& row, const std::string& path) {
    std::vector<kits::fracture::Gun*> guns;
    constexpr bool includeInactive = true;
    weapon.gameObject()->GetComponentsInChildren(guns, includeInactive);
    for (const kits::fracture::Gun* gun : guns) {
        if (!(gun->damage > 0.0f)) {
            throw ContentError("weapon table row '" + row + "' column f_prefab: template '" + path + "' does no damage (" +
                               std::to_string(gun->damage) + "; it must be above 0)");
        }
    }
}

// The icon at `path`, found but not read (the screens read it when they show it); a missing one
// leaves the record without an icon and is logged once here, so the screens show the tile without
// a picture and say nothing more.
TablePicture LoadIcon(const std::string& path, const char* table, const std::string& row) {
    if (!rt::Resources::FindFile(typeid(rt::Texture), path).empty()) return TablePicture(path);
    rt::Log::Warning("[TabulaControl] " + std::string(table) + " row '" + row + "': no icon at '" + path + ".png'");
    return {};
}

// An empty path means the row has no sound, and no load is tried for it.
std::shared_ptr<rt::AudioClip> LoadClip(const std::string& path) {
    return path.empty() ? nullptr : rt::AudioClip::Load(path);
}

// A table number checked against its meaning: one error naming the file, the row, the column,
// the value and what the column holds.
void CheckNumber(const char* table, const std::string& row, const char* column, std::int64_t value, std::int64_t min,
                 std::int64_t max, const char* meaning) {
    if (value >= min && value <= max) return;
    throw ContentError(kits::database::Repository::Default().Source() + ": " + table + " row '" + row + "' column " + column +
                       ": " + std::to_string(value) + " is not " + meaning + " (" + std::to_string(min) + " to " +
                       std::to_string(max) + ")");
}

// Magazines hold at least one round (an empty one would reload for ever), at most this many.
constexpr std::int64_t kMaxMagazine = 1'000'000;
constexpr std::int64_t kMaxCount = INT32_MAX;

// Turns a failed result into the exception that bad rows raise, so start-up has one kind of
// content fault to handle.
void LoadDatabase() {
    const kits::database::LoadResult loaded = GameDatabase::Load();
    if (!loaded.ok) throw ContentError(loaded.error);
}

// What every level start needs from the content: a model to play and the starting weapon.
void CheckPlayable() {
    // The message names the content source, as there is no single row to blame for a row that is
    // absent.
    const std::string& file = kits::database::Repository::Default().Source();
    if (TabulaControl::ModelDataList().empty()) throw ContentError(file + ": the model table holds no rows; the game needs at least one level");
    if (!TabulaControl::GetWeaponData(TabulaControl::StartingWeaponId)) {
        throw ContentError(file + ": the weapon table has no row with the starting weapon id \"" + TabulaControl::StartingWeaponId + "\"");
    }
}

} // namespace

// The database must be loaded before the rows are walked, and the playable check needs both lists
// filled. An exception in any step skips the ones after it.
kits::task::Task<> TabulaControl::LoadCached() {
    LoadDatabase();
    kits::task::Task<> models = CacheModelData();
    co_await models;
    kits::task::Task<> weapons = CacheWeaponData();
    co_await weapons;
    CheckPlayable();
}

kits::task::Task<> TabulaControl::CacheModelData() {
    ModelList& list = State().models;
    list = {};
    // Each row reads its template's root name and loads its icon: a loading frame takes
    // kModelRowsPerFrame of them, so sixty levels do not stall one frame of the loading screen.
    std::vector<D_ModelData*> rows;
    D_ModelData::ForEachEntity([&](D_ModelData& row) { rows.push_back(&row); });
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i > 0 && i % kModelRowsPerFrame == 0) co_await kits::task::NextFrame();
        D_ModelData& row = *rows[i];
        auto record = std::make_shared<ModelRecord>();
        record->id = row.f_id();
        record->name = row.f_name();
        record->templatePath = row.f_prefab();
        record->templateName = TemplateRootName(record->templatePath, record->name);
        record->icon = LoadIcon("Icons/DemolitionModel/" + record->templateName + "_icon", "model table", row.f_name());
        record->rewardCoin = row.f_rewardCoin();
        CheckNumber("model table", row.f_name(), "f_rewardCoin", record->rewardCoin, 0, kMaxCount, "a coin reward");
        list.push_back(std::move(record));
    }
    co_await kits::task::NextFrame();
}

kits::task::Task<> TabulaControl::CacheWeaponData() {
    WeaponList& list = State().weapons;
    list = {};
    D_WeaponData::ForEachEntity([&](D_WeaponData& row) {
        auto record = std::make_shared<WeaponRecord>();
        record->name = row.f_name();
        record->id = row.f_id();
        for (const auto& earlier : list) {
            if (earlier->id != record->id) continue;
            throw ContentError(kits::database::Repository::Default().Source() + ": weapon table row '" + row.f_name() +
                               "' column f_id: the id \"" + record->id + "\" is already the id of row '" + earlier->name + "'");
        }
        record->prefab = TemplateComponent<Quarr::Model::Weapon>(row.f_prefab(), "weapon table", row.f_name(), "f_prefab",
                                                                 "Weapon", record->templateAsset);
        CheckWeaponTemplate(*record->prefab, row.f_name(), row.f_prefab());
        record->bulletMaxCount = row.f_bulletMaxCount();
        record->bulletCount = row.f_bulletCount();
        record->icon = LoadIcon("Icons/Gun/" + record->prefab->gameObject()->name(), "weapon table", row.f_name());
        record->price = row.f_price();
        CheckNumber("weapon table", row.f_name(), "f_bulletCount", record->bulletCount, 1, kMaxMagazine, "a magazine size");
        CheckNumber("weapon table", row.f_name(), "f_bulletMaxCount", record->bulletMaxCount, 0, kMaxCount, "a reserve of rounds");
        CheckNumber("weapon table", row.f_name(), "f_price", record->price, 0, kMaxCount, "a price in coins");
        const std::optional<ItemGrade> grade = ParseItemGrade(row.f_grade());
        if (!grade) {
            throw ContentError("weapon table row '" + row.f_name() + "' column f_grade: '" + row.f_grade() + "' names no grade");
        }
        record->grade = *grade;
        record->onlyReward = row.f_onlyReward();
        record->m_audioClipReload = LoadClip(row.f_AudioClip_reload());
        record->m_audioClipFire = LoadClip(row.f_AudioClip_fire());
        list.push_back(std::move(record));
    });
    co_await kits::task::NextFrame();
}

// Both return the live list, not a copy. Caching again or Reset changes what a held reference
// shows and invalidates iterators into it.
const TabulaControl::ModelList& TabulaControl::ModelDataList() { return State().models; }
const TabulaControl::WeaponList& TabulaControl::WeaponDataList() { return State().weapons; }

std::shared_ptr<TabulaControl::WeaponRecord> TabulaControl::GetWeaponData(const std::string& id) {
    for (const auto& w : State().weapons) {
        if (w->id == id) return w;
    }
    return nullptr;
}

std::shared_ptr<TabulaControl::ModelRecord> TabulaControl::GetCurrentModelData() {
    const ModelList& list = State().models;
    // Start-up refuses content without models; this guards callers that run without it.
    if (list.empty()) throw ContentError("the model table holds no rows: there is no current model");
    const int index = ModelControl::CurrentModelLevel();
    // Clamps the level into the list. With 5 models, level 7 gives index 4 and level -1 gives
    // index 0. The upper clamp is needed in normal play, because UserControl::SetLevel accepts a
    // level equal to the number of models.
    const size_t at = index < 0 ? 0 : std::min(static_cast<size_t>(index), list.size() - 1);
    return list[at];
}

// Draws a grade, then tries a few weapons of it and offers the first one the player does not own.
// Only grades S and R are considered; price and onlyReward play no part. The user record must be
// loaded, since ConfirmWeapon reads it.
std::shared_ptr<TabulaControl::WeaponRecord> TabulaControl::GetRandomWeaponDataNoInUserData() {
    auto ofGrade = [](ItemGrade g) {
        WeaponList found;
        for (const auto& w : State().weapons) {
            if (w->grade == g) found.push_back(w);
        }
        return found;
    };
    // The draw runs from 0 to 99, so the six values 0 to 5 give S and the other 94 give R.
    const ItemGrade drawn = rt::Random::Range(0, 100) < 6 ? ItemGrade::S : ItemGrade::R;
    WeaponList candidates = ofGrade(drawn);
    if (candidates.empty()) {
        // The fallback works one way: R without weapons turns to S, but S without weapons means no
        // offer.
        if (drawn != ItemGrade::R) return nullptr;
        candidates = ofGrade(ItemGrade::S);
        if (candidates.empty()) return nullptr;
    }
    const int n = static_cast<int>(candidates.size());
    // At most four draws, and the same weapon may come up again, so null does not prove that
    // everything is owned. With three candidates the index is 0 or 1; if only the first is owned,
    // all four draws hit it in 1 of 16 cases.
    for (int draw = 0; draw < 4; ++draw) {
        // The upper bound n - 1 is excluded, so the last candidate is drawn only when it is alone.
        const int index = n == 1 ? 0 : rt::Random::Range(0, n - 1);
        const auto& weapon = candidates[static_cast<size_t>(index)];
        if (!UserControl::ConfirmWeapon(weapon->id)) return weapon;
    }
    return nullptr;
}

// Afterwards GetCurrentModelData throws and GetWeaponData finds nothing until the tables are
// cached again.
void TabulaControl::Reset() {
    State().models.clear();
    State().weapons.clear();
}

} // namespace Quarr::Control
