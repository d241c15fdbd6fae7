/*
 * Ties the two table ids to their row classes in the default repository, then loads the content
 * into it.
 */
#include "game/Data/GameDatabase.h"

#include "game/Data/D_ModelData.h"
#include "game/Data/D_WeaponData.h"

kits::database::LoadResult GameDatabase::Load() {
    // Done before loading so the repository already knows which class to create for each table's
    // rows.
    RegisterFactories();
    return kits::database::Repository::Default().LoadResource(ResourcePath);
}

void GameDatabase::RegisterFactories() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    kits::database::Repository& repository = kits::database::Repository::Default();
    repository.RegisterFactory(D_ModelData::TableId, std::make_shared<D_ModelData::Factory>());
    repository.RegisterFactory(D_WeaponData::TableId, std::make_shared<D_WeaponData::Factory>());
}
