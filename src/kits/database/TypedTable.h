#pragma once
// The typed face of a table for a game's entity class T (derived from Entity, made by the table's
// factory): filters, sorts and actions that see T, results as T.
//
// FindEntities fills the caller's scratch list first and copies from it, and empties it again on
// every way out (a filter or sort that throws included), so one scratch list per entity class is
// enough; calling FindEntities again from inside its own filter or sort with the
// same scratch list is a programmer error (asserted).
//
// TypedEntity<T> is the base of a game's row class: it gives T the queries of its table, in the
// default repository, so the row class holds only its ids, its columns and its values. T provides
// `static constexpr Id128 TableId` and `static Table& MetaDefault()` (its table, resolved through
// TableOf); its column accessors are ColumnOf<Id_f_...>().

#include "kits/database/Entity.h"
#include "kits/database/EventHub.h"
#include "kits/database/Handles.h"
#include "kits/database/LookupError.h"
#include "kits/database/Repository.h"
#include "kits/database/Table.h"
#include "rt/core/Assert.h"

#include <functional>
#include <string_view>
#include <vector>

namespace kits::database {

template <class T>
struct TypedTable {
    using Filter = std::function<bool(const T&)>;
    using Sort = std::function<bool(const T&, const T&)>;
    using Action = std::function<void(T&)>;

    // The wrappers refer to `filter` / `sort`, which must outlive them.
    // Rows of another class never pass a filter.
    static Table::Filter Wrap(const Filter& filter) {
        if (!filter) return {};
        return [&filter](const Entity& entity) {
            const T* typed = dynamic_cast<const T*>(&entity);
            return typed && filter(*typed);
        };
    }
    // Rows of another class sort after every row of T.
    static Table::Sort Wrap(const Sort& sort) {
        if (!sort) return {};
        return [&sort](const Entity& a, const Entity& b) {
            const T* typedA = dynamic_cast<const T*>(&a);
            const T* typedB = dynamic_cast<const T*>(&b);
            if (typedA && typedB) return sort(*typedA, *typedB);
            return typedA != nullptr && typedB == nullptr;
        };
    }

    // The first row passing `filter` in table order; nullptr when none passes or it is not a T.
    static T* FindEntity(const Table& table, const Filter& filter) {
        return dynamic_cast<T*>(table.FindEntity(Wrap(filter)));
    }

    static std::vector<T*>& FindEntities(const Table& table, std::vector<Entity*>& scratch, const Filter& filter,
                                         std::vector<T*>& result, const Sort& sort) {
        WRK_ASSERT(scratch.empty(), "FindEntities must not be called from inside its own filter or sort");
        // Emptied on every way out, also when the filter or sort throws: the next search must not
        // find this one's rows.
        struct ClearOnExit {
            std::vector<Entity*>& list;
            ~ClearOnExit() { list.clear(); }
        } clearOnExit{scratch};
        table.FindEntities(scratch, Wrap(filter), Wrap(sort));
        for (Entity* entity : scratch) {
            if (T* typed = dynamic_cast<T*>(entity)) result.push_back(typed);
        }
        return result;
    }

    static void ForEachEntity(const Table& table, const Action& action, const Filter& filter, const Sort& sort) {
        table.ForEachEntity(
            [&action](Entity& entity) {
                if (T* typed = dynamic_cast<T*>(&entity)) action(*typed);
            },
            Wrap(filter), Wrap(sort));
    }

    static T* GetEntity(const Table& table, const Id128& id) { return dynamic_cast<T*>(table.GetEntity(id)); }
    static T* GetEntity(const Table& table, std::string_view name) { return dynamic_cast<T*>(table.GetEntity(name)); }
    static T& GetEntity(const Table& table, int index) { return Cast(table.GetEntity(index)); }
    static T& NewEntity(Table& table) { return Cast(table.NewEntity()); }

private:
    static T& Cast(Entity& entity) {
        T* typed = dynamic_cast<T*>(&entity);
        if (!typed) {
            RaiseLookupError("row #" + std::to_string(entity.Index()) + " of " + entity.GetTable().Describe() +
                             " is not of the table's entity class; its factory was not registered");
        }
        return *typed;
    }
};

template <class T>
class TypedEntity : public Entity {
public:
    using Filter = typename TypedTable<T>::Filter;
    // Strict weak "comes before"; equal rows keep table order.
    using Sort = typename TypedTable<T>::Sort;
    using Action = typename TypedTable<T>::Action;

    static EventHub& Events() { return Repository::Default().Events(); }
    static int CountEntities() { return T::MetaDefault().CountEntities(); }

    // The first row in table order passing `filter` (any row when absent); nullptr when none.
    static T* FindEntity(const Filter& filter = {}) { return TypedTable<T>::FindEntity(T::MetaDefault(), filter); }
    // Appends the rows passing `filter`, in `sort` order (table order when absent), to `result`
    // and returns it. Not to be called again from inside its own filter or sort.
    static std::vector<T*>& FindEntities(const Filter& filter, std::vector<T*>& result, const Sort& sort = {}) {
        static std::vector<Entity*> scratch; // main thread only
        return TypedTable<T>::FindEntities(T::MetaDefault(), scratch, filter, result, sort);
    }
    static std::vector<T*> FindEntities(const Filter& filter = {}, const Sort& sort = {}) {
        std::vector<T*> result;
        FindEntities(filter, result, sort);
        return result;
    }
    static void ForEachEntity(const Action& action, const Filter& filter = {}, const Sort& sort = {}) {
        TypedTable<T>::ForEachEntity(T::MetaDefault(), action, filter, sort);
    }
    // nullptr when no row has this id.
    static T* GetEntity(const Id128& id) { return TypedTable<T>::GetEntity(T::MetaDefault(), id); }
    // The row at `index`; LookupError when out of range.
    static T& GetEntity(int index) { return TypedTable<T>::GetEntity(T::MetaDefault(), index); }
    // nullptr when no row has this name.
    static T* GetEntity(std::string_view entityName) { return TypedTable<T>::GetEntity(T::MetaDefault(), entityName); }
    // Adds a row with empty values (in memory only) and returns it.
    static T& NewEntity() { return TypedTable<T>::NewEntity(T::MetaDefault()); }

protected:
    // T's table in the default repository, resolved on first use and again after a reload.
    static Table& TableOf() {
        static TableHandle handle{T::TableId}; // main thread only
        return handle.Resolve(Repository::Default());
    }
    // The column `Id` of T's table, resolved on first use and again after a reload; `name` (a
    // literal: the column's name in the content) is for the message when the content lacks it.
    template <const Id128& Id>
    static Column& ColumnOf(std::string_view name) {
        static ColumnHandle handle{Id, name}; // main thread only
        return handle.Resolve(T::MetaDefault());
    }
};

} // namespace kits::database
