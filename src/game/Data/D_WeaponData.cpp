#include "game/Data/D_WeaponData.h"

#include "game/Data/GameDatabase.h"
#include "kits/database/Handles.h"
#include "kits/database/Repository.h"
#include "kits/database/TypedTable.h"

namespace {

using kits::database::Column;
using kits::database::ColumnHandle;
using kits::database::Table;
using kits::database::TableHandle;
using Typed = kits::database::TypedTable<D_WeaponData>;

// The resolved handles and the FindEntities scratch list of the class (main thread only).
struct Statics {
    TableHandle meta{D_WeaponData::TableId};
    ColumnHandle f_name{D_WeaponData::Id_f_name, "name"};
    ColumnHandle f_id{D_WeaponData::Id_f_id, "id"};
    ColumnHandle f_prefab{D_WeaponData::Id_f_prefab, "prefab"};
    ColumnHandle f_icon{D_WeaponData::Id_f_icon, "icon"};
    ColumnHandle f_price{D_WeaponData::Id_f_price, "price"};
    ColumnHandle f_grade{D_WeaponData::Id_f_grade, "grade"};
    ColumnHandle f_bulletMaxCount{D_WeaponData::Id_f_bulletMaxCount, "bulletMaxCount"};
    ColumnHandle f_bulletCount{D_WeaponData::Id_f_bulletCount, "bulletCount"};
    ColumnHandle f_AudioClip_reload{D_WeaponData::Id_f_AudioClip_reload, "AudioClip_reload"};
    ColumnHandle f_AudioClip_fire{D_WeaponData::Id_f_AudioClip_fire, "AudioClip_fire"};
    ColumnHandle f_onlyReward{D_WeaponData::Id_f_onlyReward, "onlyReward"};
    std::vector<kits::database::Entity*> scratch;
};

Statics& State() {
    static Statics statics;
    return statics;
}

} // namespace

std::unique_ptr<kits::database::Entity> D_WeaponData::Factory::Create() const { return std::make_unique<D_WeaponData>(); }

Table& D_WeaponData::MetaDefault() {
    GameDatabase::RegisterFactories();
    return State().meta.Resolve(kits::database::Repository::Default());
}

kits::database::EventHub& D_WeaponData::Events() { return kits::database::Repository::Default().Events(); }

int D_WeaponData::CountEntities() { return MetaDefault().CountEntities(); }

Column& D_WeaponData::_f_name() { return State().f_name.Resolve(MetaDefault()); }
Column& D_WeaponData::_f_id() { return State().f_id.Resolve(MetaDefault()); }
Column& D_WeaponData::_f_prefab() { return State().f_prefab.Resolve(MetaDefault()); }
Column& D_WeaponData::_f_icon() { return State().f_icon.Resolve(MetaDefault()); }
Column& D_WeaponData::_f_price() { return State().f_price.Resolve(MetaDefault()); }
Column& D_WeaponData::_f_grade() { return State().f_grade.Resolve(MetaDefault()); }
Column& D_WeaponData::_f_bulletMaxCount() { return State().f_bulletMaxCount.Resolve(MetaDefault()); }
Column& D_WeaponData::_f_bulletCount() { return State().f_bulletCount.Resolve(MetaDefault()); }
Column& D_WeaponData::_f_AudioClip_reload() { return State().f_AudioClip_reload.Resolve(MetaDefault()); }
Column& D_WeaponData::_f_AudioClip_fire() { return State().f_AudioClip_fire.Resolve(MetaDefault()); }
Column& D_WeaponData::_f_onlyReward() { return State().f_onlyReward.Resolve(MetaDefault()); }

std::string D_WeaponData::f_name() const { return _f_name().GetText(Index()); }
bool D_WeaponData::f_name(std::string value) { return _f_name().SetText(Index(), std::move(value)); }
std::string D_WeaponData::f_id() const { return _f_id().GetText(Index()); }
void D_WeaponData::f_id(std::string value) { _f_id().SetText(Index(), std::move(value)); }
std::string D_WeaponData::f_prefab() const { return _f_prefab().GetText(Index()); }
std::string D_WeaponData::f_icon() const { return _f_icon().GetText(Index()); }
std::int32_t D_WeaponData::f_price() const { return _f_price().GetInt(Index()); }
void D_WeaponData::f_price(std::int32_t value) { _f_price().SetInt(Index(), value); }
std::string D_WeaponData::f_grade() const { return _f_grade().GetText(Index()); }
void D_WeaponData::f_grade(std::string value) { _f_grade().SetText(Index(), std::move(value)); }
std::int32_t D_WeaponData::f_bulletMaxCount() const { return _f_bulletMaxCount().GetInt(Index()); }
void D_WeaponData::f_bulletMaxCount(std::int32_t value) { _f_bulletMaxCount().SetInt(Index(), value); }
std::int32_t D_WeaponData::f_bulletCount() const { return _f_bulletCount().GetInt(Index()); }
void D_WeaponData::f_bulletCount(std::int32_t value) { _f_bulletCount().SetInt(Index(), value); }
std::string D_WeaponData::f_AudioClip_reload() const { return _f_AudioClip_reload().GetText(Index()); }
std::string D_WeaponData::f_AudioClip_fire() const { return _f_AudioClip_fire().GetText(Index()); }
bool D_WeaponData::f_onlyReward() const { return _f_onlyReward().GetBool(Index()); }
void D_WeaponData::f_onlyReward(bool value) { _f_onlyReward().SetBool(Index(), value); }

D_WeaponData* D_WeaponData::FindEntity(const Filter& filter) { return Typed::FindEntity(MetaDefault(), filter); }

std::vector<D_WeaponData*>& D_WeaponData::FindEntities(const Filter& filter, std::vector<D_WeaponData*>& result, const Sort& sort) {
    return Typed::FindEntities(MetaDefault(), State().scratch, filter, result, sort);
}

std::vector<D_WeaponData*> D_WeaponData::FindEntities(const Filter& filter, const Sort& sort) {
    std::vector<D_WeaponData*> result;
    FindEntities(filter, result, sort);
    return result;
}

void D_WeaponData::ForEachEntity(const Action& action, const Filter& filter, const Sort& sort) {
    Typed::ForEachEntity(MetaDefault(), action, filter, sort);
}

D_WeaponData* D_WeaponData::GetEntity(const kits::database::Id128& id) { return Typed::GetEntity(MetaDefault(), id); }
D_WeaponData& D_WeaponData::GetEntity(int index) { return Typed::GetEntity(MetaDefault(), index); }
D_WeaponData* D_WeaponData::GetEntity(std::string_view entityName) { return Typed::GetEntity(MetaDefault(), entityName); }
D_WeaponData& D_WeaponData::NewEntity() { return Typed::NewEntity(MetaDefault()); }
