#pragma once
// A table: an id, a name, columns (one of them the entity-name column) and rows in order.
//
// The table owns its columns and entities. Columns are handed out as shared pointers so that
// callers can keep weak handles that expire when the content is replaced. Rows are reached by
// index (GetEntity(int) raises LookupError when out of range), by id or by name (nullptr when
// absent). Iteration walks a snapshot, so an action may add rows; they are not visited.

#include "kits/database/Column.h"
#include "kits/database/Entity.h"
#include "kits/database/Id128.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kits::database {

class Repository;

class Table {
public:
    using Filter = std::function<bool(const Entity&)>;
    // Strict weak "comes before"; equal rows keep table order.
    using Sort = std::function<bool(const Entity&, const Entity&)>;
    using Action = std::function<void(Entity&)>;

    Table(Repository* repository, Id128 id, std::string name);
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    const Id128& Id() const { return m_id; }
    const std::string& Name() const { return m_name; }
    // The owning repository; nullptr for a table built on its own.
    Repository* GetRepository() const { return m_repository; }

    // Building. Columns come first: adding one to a table that has rows is a programmer error.
    // A table has exactly one entity-name column, added before any row.
    Column& AddField(Id128 id, std::string name, ColumnKind kind);
    // Appends a row with this id and name, holding empty values. The id and name must be new and
    // the table must have its name column (asserted; loaders validate first).
    Entity& AddEntity(Id128 id, std::string name);

    // errorIfMissing: a missing column raises LookupError naming the file, the table and the id.
    std::shared_ptr<Column> GetField(const Id128& id, bool errorIfMissing = false) const;
    // Raises LookupError: "<file>: table <name> (<id>) has no column <id> (<name>)"; `name` may be
    // empty when the caller does not know it.
    [[noreturn]] void RaiseMissingColumn(const Id128& id, std::string_view name) const;
    std::shared_ptr<Column> GetField(std::string_view name) const;
    const std::vector<std::shared_ptr<Column>>& Fields() const { return m_fields; }
    Column& NameField() const;

    int CountEntities() const { return static_cast<int>(m_entities.size()); }
    Entity& GetEntity(int index) const;
    Entity* GetEntity(const Id128& id) const;
    Entity* GetEntity(std::string_view name) const;

    // The first row in table order that passes `filter` (any row when absent); nullptr if none.
    Entity* FindEntity(const Filter& filter = {}) const;
    // Appends every row passing `filter`, in `sort` order when given, else table order.
    void FindEntities(std::vector<Entity*>& out, const Filter& filter = {}, const Sort& sort = {}) const;
    void ForEachEntity(const Action& action, const Filter& filter = {}, const Sort& sort = {}) const;

    // Adds a row with a new id, a new generated name and empty values; publishes EntityAdded.
    Entity& NewEntity();

    // Recreates every entity object through `factory` (nullptr: plain entities). Entity pointers
    // of this table taken before are invalid afterwards.
    void SetFactory(std::shared_ptr<const EntityFactory> factory);

    // "table <name> (<id>)", for messages.
    std::string Describe() const;
    // Where the table was loaded from (the repository's source file), or empty.
    std::string Source() const;

private:
    friend class Column;
    friend class Repository; // attaches loaded tables

    std::unique_ptr<Entity> MakeEntity(int index, const Id128& id);
    // Moves the name index of `row` from `from` to `to` (checked to be free by the caller).
    void Rename(int row, const std::string& from, const std::string& to);

    Repository* m_repository;
    Id128 m_id;
    std::string m_name;
    std::vector<std::shared_ptr<Column>> m_fields;
    std::shared_ptr<Column> m_nameField;
    std::vector<std::unique_ptr<Entity>> m_entities;
    std::unordered_map<Id128, int, Id128Hash> m_rowById;
    std::unordered_map<std::string, int> m_rowByName;
    std::shared_ptr<const EntityFactory> m_factory;
};

} // namespace kits::database
