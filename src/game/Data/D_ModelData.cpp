/*
 * Gives typed access to the cells of the model table. An accessor finds its column by id and
 * applies the row's Index() to it, so values live in the table and a write shows in the next read.
 */
#include "game/Data/D_ModelData.h"

#include "game/Data/GameDatabase.h"

using kits::database::Column;
using kits::database::Table;

std::unique_ptr<kits::database::Entity> D_ModelData::Factory::Create() const { return std::make_unique<D_ModelData>(); }

Table& D_ModelData::MetaDefault() {
    // Registering comes first so that the table can make its rows as D_ModelData; after the first
    // call this returns at once.
    GameDatabase::RegisterFactories();
    return TableOf();
}

Column& D_ModelData::_f_name() { return ColumnOf<Id_f_name>("name"); }
Column& D_ModelData::_f_id() { return ColumnOf<Id_f_id>("id"); }
Column& D_ModelData::_f_prefab() { return ColumnOf<Id_f_prefab>("prefab"); }
Column& D_ModelData::_f_icon() { return ColumnOf<Id_f_icon>("icon"); }
Column& D_ModelData::_f_rewardCoin() { return ColumnOf<Id_f_rewardCoin>("rewardCoin"); }

std::string D_ModelData::f_name() const { return _f_name().GetText(Index()); }
bool D_ModelData::f_name(std::string value) { return _f_name().SetText(Index(), std::move(value)); }
std::string D_ModelData::f_id() const { return _f_id().GetText(Index()); }
// The result of SetText is dropped here; only the name setter passes it on to the caller.
void D_ModelData::f_id(std::string value) { _f_id().SetText(Index(), std::move(value)); }
std::string D_ModelData::f_prefab() const { return _f_prefab().GetText(Index()); }
std::string D_ModelData::f_icon() const { return _f_icon().GetText(Index()); }
std::int32_t D_ModelData::f_rewardCoin() const { return _f_rewardCoin().GetInt(Index()); }
void D_ModelData::f_rewardCoin(std::int32_t value) { _f_rewardCoin().SetInt(Index(), value); }
