#pragma once
// Lazily resolved handles to a table or column, as the generated entity classes keep them: the
// first use looks the id up, later uses answer from the cache until the content it points at has
// been replaced (the weak pointer expired), when the next use looks it up again. A missing id
// raises LookupError (the error-if-missing lookup) naming the database file, the table and the
// column (its id and, when the handle was given one, the name the code expects). A column handle
// also looks again when asked for another table than the one it cached. Main thread only.

#include "kits/database/Column.h"
#include "kits/database/Id128.h"
#include "kits/database/Repository.h"
#include "kits/database/Table.h"

#include <memory>
#include <string_view>

namespace kits::database {

class TableHandle {
public:
    constexpr explicit TableHandle(Id128 id) : m_id(id) {}

    Table& Resolve(const Repository& repository) {
        if (std::shared_ptr<Table> table = m_cached.lock()) return *table;
        std::shared_ptr<Table> table = repository.GetMeta(m_id, true);
        m_cached = table;
        return *table;
    }
    const Id128& Id() const { return m_id; }

private:
    Id128 m_id;
    std::weak_ptr<Table> m_cached;
};

class ColumnHandle {
public:
    // `name` is the column's name in the content ("rewardCoin"), for messages only; not owned,
    // it must outlive the handle (a literal).
    constexpr explicit ColumnHandle(Id128 id, std::string_view name = {}) : m_id(id), m_name(name) {}

    Column& Resolve(const Table& table) {
        if (std::shared_ptr<Column> cached = m_cached.lock(); cached && &cached->GetTable() == &table) return *cached;
        std::shared_ptr<Column> column = table.GetField(m_id);
        if (!column) table.RaiseMissingColumn(m_id, m_name);
        m_cached = column;
        return *column;
    }
    const Id128& Id() const { return m_id; }
    std::string_view Name() const { return m_name; }

private:
    Id128 m_id;
    std::string_view m_name;
    std::weak_ptr<Column> m_cached;
};

} // namespace kits::database
