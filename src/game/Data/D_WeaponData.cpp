/*
 * Gives typed access to the cells of the weapon table, in the same way as the model rows: a column
 * handle comes from its id, and the row's Index() picks the cell. The row object keeps no copy of
 * a value, so reads follow the table's current content. Grades and resource paths come back as
 * plain text for the caller to interpret.
 */
#include "game/Data/D_WeaponData.h"

#include "game/Data/GameDatabase.h"

using kits::database::Column;
using kits::database::Table;

std::unique_ptr<kits::database::Entity> D_WeaponData::Factory::Create() const { return std::make_unique<D_WeaponData>(); }

Table& D_WeaponData::MetaDefault() {
    // Needed before the table is used, so that its rows are made as D_WeaponData whichever entity
    // class is touched first.
    GameDatabase::RegisterFactories();
    return TableOf();
}

// The template argument is the column's id and must belong to this table; swapping two ids would
// make an accessor read another column.
Column& D_WeaponData::_f_name() { return ColumnOf<Id_f_name>("name"); }
Column& D_WeaponData::_f_id() { return ColumnOf<Id_f_id>("id"); }
Column& D_WeaponData::_f_prefab() { return ColumnOf<Id_f_prefab>("prefab"); }
Column& D_WeaponData::_f_icon() { return ColumnOf<Id_f_icon>("icon"); }
Column& D_WeaponData::_f_price() { return ColumnOf<Id_f_price>("price"); }
Column& D_WeaponData::_f_grade() { return ColumnOf<Id_f_grade>("grade"); }
Column& D_WeaponData::_f_bulletMaxCount() { return ColumnOf<Id_f_bulletMaxCount>("bulletMaxCount"); }
Column& D_WeaponData::_f_bulletCount() { return ColumnOf<Id_f_bulletCount>("bulletCount"); }
Column& D_WeaponData::_f_AudioClip_reload() { return ColumnOf<Id_f_AudioClip_reload>("AudioClip_reload"); }
Column& D_WeaponData::_f_AudioClip_fire() { return ColumnOf<Id_f_AudioClip_fire>("AudioClip_fire"); }
Column& D_WeaponData::_f_onlyReward() { return ColumnOf<Id_f_onlyReward>("onlyReward"); }

std::string D_WeaponData::f_name() const { return _f_name().GetText(Index()); }
// Passes on the table's verdict, so a caller can tell a refused name from a stored one.
bool D_WeaponData::f_name(std::string value) { return _f_name().SetText(Index(), std::move(value)); }
std::string D_WeaponData::f_id() const { return _f_id().GetText(Index()); }
// Saved records refer to weapons by this text in equipWeapon and weaponDic, so changing it cuts
// the row off from records that hold the old id.
void D_WeaponData::f_id(std::string value) { _f_id().SetText(Index(), std::move(value)); }
std::string D_WeaponData::f_prefab() const { return _f_prefab().GetText(Index()); }
std::string D_WeaponData::f_icon() const { return _f_icon().GetText(Index()); }
std::int32_t D_WeaponData::f_price() const { return _f_price().GetInt(Index()); }
void D_WeaponData::f_price(std::int32_t value) { _f_price().SetInt(Index(), value); }
std::string D_WeaponData::f_grade() const { return _f_grade().GetText(Index()); }
// The text is not checked against the grade names here; a reader learns of an unknown grade only
// when ParseItemGrade returns nullopt.
void D_WeaponData::f_grade(std::string value) { _f_grade().SetText(Index(), std::move(value)); }
std::int32_t D_WeaponData::f_bulletMaxCount() const { return _f_bulletMaxCount().GetInt(Index()); }
// Neither this setter nor the one for bulletCount compares the two counts or checks their sign.
void D_WeaponData::f_bulletMaxCount(std::int32_t value) { _f_bulletMaxCount().SetInt(Index(), value); }
std::int32_t D_WeaponData::f_bulletCount() const { return _f_bulletCount().GetInt(Index()); }
void D_WeaponData::f_bulletCount(std::int32_t value) { _f_bulletCount().SetInt(Index(), value); }
std::string D_WeaponData::f_AudioClip_reload() const { return _f_AudioClip_reload().GetText(Index()); }
std::string D_WeaponData::f_AudioClip_fire() const { return _f_AudioClip_fire().GetText(Index()); }
bool D_WeaponData::f_onlyReward() const { return _f_onlyReward().GetBool(Index()); }
void D_WeaponData::f_onlyReward(bool value) { _f_onlyReward().SetBool(Index(), value); }
