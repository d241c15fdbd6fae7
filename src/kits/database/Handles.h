#pragma once
// Lazily resolved handles to a table or column, as the generated entity classes keep them: the
// first use looks the id up, later uses answer from the cache until the content it points at has
// been replaced (the weak pointer expired), when the next use looks it up again. A missing id
// raises LookupError (the error-if-missing lookup). A column handle also looks again when asked
// for another table than the one it cached. Main thread only.

#include "kits/database/Column.h"
#include "kits/database/Id128.h"
#include "kits/database/Repository.h"
#include "kits/database/Table.h"

#include <memory>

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
    constexpr explicit ColumnHandle(Id128 id) : m_id(id) {}

    Column& Resolve(const Table& table) {
        if (std::shared_ptr<Column> cached = m_cached.lock(); cached && &cached->GetTable() == &table) return *cached;
        std::shared_ptr<Column> column = table.GetField(m_id, true);
        m_cached = column;
        return *column;
    }
    const Id128& Id() const { return m_id; }

private:
    Id128 m_id;
    std::weak_ptr<Column> m_cached;
};

} // namespace kits::database
