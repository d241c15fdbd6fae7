#pragma once
// The read-only game database: tables addressed by 128-bit ids, loaded from one JSON file.
//
// Loading parses and validates the whole file first and replaces the content only when it is
// sound; a bad file leaves the previous content in place and is reported with the file name and
// the fault (line and column for JSON syntax, table / row / column for bad values). Replacing or
// clearing the content destroys the old tables, so weak handles to them expire and must be
// resolved again; every Entity pointer of the old content becomes invalid.
//
// File format:
//   { "version": 1,
//     "tables": [ { "id": "<32 hex>", "name": "ModelData",
//                   "columns": [ { "id": "<32 hex>", "name": "name", "kind": "entityName" }, ... ],
//                   "rows": [ { "id": "<32 hex>", "values": { "name": "Model01", ... } }, ... ] } ] }
// Column kinds are the ColumnKindName() texts; each table has exactly one "entityName" column;
// every row gives a value for every column (string for text kinds, integer in the 32-bit range
// for "int32", true/false for "bool") and nothing else. Ids are unique: tables in the file,
// columns and rows in their table; names likewise, and row names are not empty.
//
// Main thread only.

#include "kits/database/EventHub.h"
#include "kits/database/Id128.h"
#include "kits/database/Table.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kits::database {

struct LoadResult {
    bool ok = false;
    // Names the file and the fault; empty when ok.
    std::string error;
    explicit operator bool() const { return ok; }
};

class Repository {
public:
    Repository() = default;
    Repository(const Repository&) = delete;
    Repository& operator=(const Repository&) = delete;

    // The process's repository, which the game's entity classes read.
    static Repository& Default();

    LoadResult LoadFile(const std::filesystem::path& file);
    // A text resource ("Database/GameDatabase" for assets/Resources/Database/GameDatabase.json).
    LoadResult LoadResource(std::string_view resourcePath);
    // `source` names the text in messages (a file name).
    LoadResult LoadText(std::string_view text, std::string_view source);
    // Drops every table (publishes Reloaded). Factories stay registered.
    void Clear();

    // The table with this id; nullptr when absent, or LookupError when `errorIfMissing`.
    std::shared_ptr<Table> GetMeta(const Id128& id, bool errorIfMissing = false) const;
    std::shared_ptr<Table> GetMeta(std::string_view name) const;
    const std::vector<std::shared_ptr<Table>>& Tables() const { return m_tables; }
    // Where the current content came from; empty when none is loaded.
    const std::string& Source() const { return m_source; }

    // Rows of the table `tableId` are made by `factory` from now on, in this content (its
    // entities are recreated) and in every later load.
    void RegisterFactory(const Id128& tableId, std::shared_ptr<const EntityFactory> factory);

    EventHub& Events() { return m_events; }

private:
    void Replace(std::vector<std::shared_ptr<Table>> tables, std::string source);

    std::vector<std::shared_ptr<Table>> m_tables;
    std::unordered_map<Id128, std::shared_ptr<const EntityFactory>, Id128Hash> m_factories;
    std::string m_source;
    EventHub m_events;
};

} // namespace kits::database
