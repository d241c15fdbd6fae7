// The game database content file: parsing and checking the whole file, then the game's typed
// rows of both tables read column by column, as the start-up cache reads them.
#include "FuzzSupport.h"

#include "game/Data/D_ModelData.h"
#include "game/Data/D_WeaponData.h"
#include "game/Data/GameDatabase.h"
#include "game/Data/ItemGrade.h"
#include "kits/database/LookupError.h"
#include "kits/database/Repository.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Prepare();
    GameDatabase::RegisterFactories();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kits::database::Repository& repository = kits::database::Repository::Default();
    repository.Clear();
    const kits::database::LoadResult loaded = repository.LoadText(fuzz::Text(data, size), "fuzz.json");
    if (!loaded.ok && loaded.error.empty()) std::abort(); // a refused file always says why
    if (!loaded.ok) return 0;
    try {
        D_ModelData::ForEachEntity([](D_ModelData& row) {
            (void)row.f_name();
            (void)row.f_id();
            (void)row.f_prefab();
            (void)row.f_icon();
            (void)row.f_rewardCoin();
        });
    } catch (const kits::database::LookupError&) {
        // The content has no model table (or not these columns): reported, not a crash.
    }
    try {
        D_WeaponData::ForEachEntity([](D_WeaponData& row) {
            (void)row.f_name();
            (void)row.f_id();
            (void)row.f_prefab();
            (void)row.f_icon();
            (void)row.f_price();
            (void)ParseItemGrade(row.f_grade());
            (void)row.f_bulletMaxCount();
            (void)row.f_bulletCount();
            (void)row.f_AudioClip_reload();
            (void)row.f_AudioClip_fire();
            (void)row.f_onlyReward();
        });
    } catch (const kits::database::LookupError&) {
    }
    return 0;
}
