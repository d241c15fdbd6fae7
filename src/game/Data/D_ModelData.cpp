#include "game/Data/D_ModelData.h"

#include "game/Data/GameDatabase.h"
#include "kits/database/Handles.h"
#include "kits/database/Repository.h"
#include "kits/database/TypedTable.h"

namespace {

using kits::database::Column;
using kits::database::ColumnHandle;
using kits::database::Table;
using kits::database::TableHandle;
using Typed = kits::database::TypedTable<D_ModelData>;

// The resolved handles and the FindEntities scratch list of the class (main thread only).
struct Statics {
    TableHandle meta{D_ModelData::TableId};
    ColumnHandle f_name{D_ModelData::Id_f_name, "name"};
    ColumnHandle f_id{D_ModelData::Id_f_id, "id"};
    ColumnHandle f_prefab{D_ModelData::Id_f_prefab, "prefab"};
    ColumnHandle f_icon{D_ModelData::Id_f_icon, "icon"};
    ColumnHandle f_rewardCoin{D_ModelData::Id_f_rewardCoin, "rewardCoin"};
    std::vector<kits::database::Entity*> scratch;
};

Statics& State() {
    static Statics statics;
    return statics;
}

} // namespace

std::unique_ptr<kits::database::Entity> D_ModelData::Factory::Create() const { return std::make_unique<D_ModelData>(); }

Table& D_ModelData::MetaDefault() {
    GameDatabase::RegisterFactories();
    return State().meta.Resolve(kits::database::Repository::Default());
}

kits::database::EventHub& D_ModelData::Events() { return kits::database::Repository::Default().Events(); }

int D_ModelData::CountEntities() { return MetaDefault().CountEntities(); }

Column& D_ModelData::_f_name() { return State().f_name.Resolve(MetaDefault()); }
Column& D_ModelData::_f_id() { return State().f_id.Resolve(MetaDefault()); }
Column& D_ModelData::_f_prefab() { return State().f_prefab.Resolve(MetaDefault()); }
Column& D_ModelData::_f_icon() { return State().f_icon.Resolve(MetaDefault()); }
Column& D_ModelData::_f_rewardCoin() { return State().f_rewardCoin.Resolve(MetaDefault()); }

std::string D_ModelData::f_name() const { return _f_name().GetText(Index()); }
bool D_ModelData::f_name(std::string value) { return _f_name().SetText(Index(), std::move(value)); }
std::string D_ModelData::f_id() const { return _f_id().GetText(Index()); }
void D_ModelData::f_id(std::string value) { _f_id().SetText(Index(), std::move(value)); }
std::string D_ModelData::f_prefab() const { return _f_prefab().GetText(Index()); }
std::string D_ModelData::f_icon() const { return _f_icon().GetText(Index()); }
std::int32_t D_ModelData::f_rewardCoin() const { return _f_rewardCoin().GetInt(Index()); }
void D_ModelData::f_rewardCoin(std::int32_t value) { _f_rewardCoin().SetInt(Index(), value); }

D_ModelData* D_ModelData::FindEntity(const Filter& filter) { return Typed::FindEntity(MetaDefault(), filter); }

std::vector<D_ModelData*>& D_ModelData::FindEntities(const Filter& filter, std::vector<D_ModelData*>& result, const Sort& sort) {
    return Typed::FindEntities(MetaDefault(), State().scratch, filter, result, sort);
}

std::vector<D_ModelData*> D_ModelData::FindEntities(const Filter& filter, const Sort& sort) {
    std::vector<D_ModelData*> result;
    FindEntities(filter, result, sort);
    return result;
}

void D_ModelData::ForEachEntity(const Action& action, const Filter& filter, const Sort& sort) {
    Typed::ForEachEntity(MetaDefault(), action, filter, sort);
}

D_ModelData* D_ModelData::GetEntity(const kits::database::Id128& id) { return Typed::GetEntity(MetaDefault(), id); }
D_ModelData& D_ModelData::GetEntity(int index) { return Typed::GetEntity(MetaDefault(), index); }
D_ModelData* D_ModelData::GetEntity(std::string_view entityName) { return Typed::GetEntity(MetaDefault(), entityName); }
D_ModelData& D_ModelData::NewEntity() { return Typed::NewEntity(MetaDefault()); }
