#pragma once
// Typed rows of the weapon table: one row per weapon. A weapon's f_id is its key in the save data
// and stays stable between content versions.
//
// Rows are made by the table (through the nested Factory) and owned by the game database; a
// D_WeaponData pointer or reference stays valid until the database content is reloaded or
// cleared. Table and column handles are resolved on first use and again after a reload; an id the
// content lacks raises kits::database::LookupError at that first use. Main thread only.

#include "kits/database/Entity.h"
#include "kits/database/Id128.h"
#include "kits/database/Table.h"
#include "kits/database/TypedTable.h"

#include <cstdint>
#include <memory>
#include <string>

class D_WeaponData : public kits::database::TypedEntity<D_WeaponData> {
public:
    static constexpr kits::database::Id128 TableId{0x498eb43597dac9ecull, 0x10e48f69fba7fb87ull};
    static constexpr kits::database::Id128 Id_f_name{0x45146700bafb6ccbull, 0x4826c1244281069cull};
    static constexpr kits::database::Id128 Id_f_id{0x41b6e1819a56243dull, 0x6484772874e0a7b8ull};
    static constexpr kits::database::Id128 Id_f_prefab{0x4d02cb30c7667f74ull, 0x7644674ebda1aea8ull};
    static constexpr kits::database::Id128 Id_f_icon{0x40c5d5386638a17aull, 0x5216e2b75a7d1d83ull};
    static constexpr kits::database::Id128 Id_f_price{0x4ba7e99f91797150ull, 0xecaf1d157847ca8dull};
    static constexpr kits::database::Id128 Id_f_grade{0x4860e4f5cf19caefull, 0x1e4c5b5b915e85afull};
    static constexpr kits::database::Id128 Id_f_bulletMaxCount{0x441ab40e921ef4dbull, 0x16799579512f3390ull};
    static constexpr kits::database::Id128 Id_f_bulletCount{0x46150060dcfe1d96ull, 0xffef828ec1413e93ull};
    static constexpr kits::database::Id128 Id_f_AudioClip_reload{0x45a294d3d8afcc8aull, 0x419a49fa6be59380ull};
    static constexpr kits::database::Id128 Id_f_AudioClip_fire{0x4d822d56b1bd6432ull, 0x5dd72233810a28a3ull};
    static constexpr kits::database::Id128 Id_f_onlyReward{0x461fbf2a11d89b2cull, 0x5240c31ff14efb90ull};

    // Made by the table for every row of the weapon table.
    class Factory : public kits::database::EntityFactory {
    public:
        std::unique_ptr<kits::database::Entity> Create() const override;
    };

    // The table in the default repository (the queries come from TypedEntity).
    static kits::database::Table& MetaDefault();

    std::string f_name() const;
    // False (and logged) when the name is empty or another row has it.
    bool f_name(std::string value);
    // The weapon's key in the save data ("GUN0001" is the starting weapon).
    std::string f_id() const;
    void f_id(std::string value);
    // Resource path of the weapon's template object (it carries a Weapon); empty when none.
    std::string f_prefab() const;
    // Resource path of a sprite; empty when none.
    std::string f_icon() const;
    // Price in coins.
    std::int32_t f_price() const;
    void f_price(std::int32_t value);
    // The name of an ItemGrade ("C", "R", "S"); see ParseItemGrade.
    std::string f_grade() const;
    void f_grade(std::string value);
    // Reserve ammunition at the start of a level.
    std::int32_t f_bulletMaxCount() const;
    void f_bulletMaxCount(std::int32_t value);
    // Magazine capacity.
    std::int32_t f_bulletCount() const;
    void f_bulletCount(std::int32_t value);
    // Resource paths of the reload and fire sounds; empty when none.
    std::string f_AudioClip_reload() const;
    std::string f_AudioClip_fire() const;
    // Only a rewarded advertisement unlocks the weapon.
    bool f_onlyReward() const;
    void f_onlyReward(bool value);

    static kits::database::Column& _f_name();
    static kits::database::Column& _f_id();
    static kits::database::Column& _f_prefab();
    static kits::database::Column& _f_icon();
    static kits::database::Column& _f_price();
    static kits::database::Column& _f_grade();
    static kits::database::Column& _f_bulletMaxCount();
    static kits::database::Column& _f_bulletCount();
    static kits::database::Column& _f_AudioClip_reload();
    static kits::database::Column& _f_AudioClip_fire();
    static kits::database::Column& _f_onlyReward();
};
