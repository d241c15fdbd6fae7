#pragma once
// The game's database content and the entity classes of its two tables.

#include "kits/database/Repository.h"

#include <string_view>

class GameDatabase {
public:
    GameDatabase() = delete;

    // assets/Resources/Database/GameDatabase.json.
    static constexpr std::string_view ResourcePath = "Database/GameDatabase";

    // Loads the content into kits::database::Repository::Default(), replacing what was there. A bad
    // file is logged with its name and fault and leaves the previous content.
    static kits::database::LoadResult Load();

    // Makes the repository create D_ModelData and D_WeaponData rows for the two tables. Runs once;
    // the entity classes call it on their first use.
    static void RegisterFactories();
};
