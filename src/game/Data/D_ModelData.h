#pragma once
// Typed rows of the model table: one row per level, in level order (row 0 is level 1).
//
// Rows are made by the table (through the nested Factory) and owned by the game database; a
// D_ModelData pointer or reference stays valid until the database content is reloaded or cleared.
// Table and column handles are resolved on first use and again after a reload; an id the content
// lacks raises kits::database::LookupError at that first use. Main thread only.

#include "kits/database/Entity.h"
#include "kits/database/Id128.h"
#include "kits/database/Table.h"
#include "kits/database/TypedTable.h"

#include <cstdint>
#include <memory>
#include <string>

class D_ModelData : public kits::database::TypedEntity<D_ModelData> {
public:
    static constexpr kits::database::Id128 TableId{0x4dc193d017fe061eull, 0x96db178a2ef68092ull};
    static constexpr kits::database::Id128 Id_f_name{0x4f4b24e241c3fd48ull, 0xff8700a9b4e409bfull};
    static constexpr kits::database::Id128 Id_f_id{0x427c101e4312af9dull, 0x3541ca0d9b649296ull};
    static constexpr kits::database::Id128 Id_f_prefab{0x4ae5a6d32192fc83ull, 0xbe5920274823d390ull};
    static constexpr kits::database::Id128 Id_f_icon{0x42556a15036caca5ull, 0x4cb5d2145cb18ab1ull};
    static constexpr kits::database::Id128 Id_f_rewardCoin{0x4289319972362ec9ull, 0x144c2819f7ea8a87ull};

    // Made by the table for every row of the model table.
    class Factory : public kits::database::EntityFactory {
    public:
        std::unique_ptr<kits::database::Entity> Create() const override;
    };

    // The table in the default repository (the queries come from TypedEntity).
    static kits::database::Table& MetaDefault();

    std::string f_name() const;
    // False (and logged) when the name is empty or another row has it.
    bool f_name(std::string value);
    std::string f_id() const;
    void f_id(std::string value);
    // Resource path of the level's template object (it carries a DemolitionModel); empty when none.
    std::string f_prefab() const;
    // Resource path of a sprite; empty when none.
    std::string f_icon() const;
    // Coins the level pays.
    std::int32_t f_rewardCoin() const;
    void f_rewardCoin(std::int32_t value);

    static kits::database::Column& _f_name();
    static kits::database::Column& _f_id();
    static kits::database::Column& _f_prefab();
    static kits::database::Column& _f_icon();
    static kits::database::Column& _f_rewardCoin();
};
