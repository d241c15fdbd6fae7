/*
 * Stores rows as entity objects in row order, with their values in the columns at the same index,
 * and two hash maps leading from id and name to that index. Columns must all be added before the
 * first row, because AddEntity gives a slot only to the columns present at that moment. Rows are
 * appended and never reordered here, so an index stays good, while the entity objects behind it
 * are replaced by SetFactory. NewEntity builds on AddEntity and then tells the repository's
 * listeners.
 */
#include "kits/database/Table.h"

#include "kits/database/LookupError.h"
#include "kits/database/Repository.h"
#include "rt/core/Assert.h"

#include <algorithm>

namespace kits::database {
namespace {

// SplitMix64 step: spreads a counter into an id half.
std::uint64_t Mix(std::uint64_t value) {
    // Unsigned arithmetic wraps, and each step can be inverted, so different inputs always give
    // different results.
    value += 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

} // namespace

Table::Table(Repository* repository, Id128 id, std::string name)
    : m_repository(repository), m_id(id), m_name(std::move(name)) {}

std::string Table::Describe() const { return "table " + m_name + " (" + m_id.ToString() + ")"; }

Column& Table::AddField(Id128 id, std::string name, ColumnKind kind) {
    WRK_ASSERT(m_entities.empty(), "columns are added before any row");
    WRK_ASSERT(!GetField(id) && !GetField(name), "column ids and names are unique in a table");
    WRK_ASSERT(!(kind == ColumnKind::EntityName && m_nameField), "a table has one entity-name column");
    auto column = std::make_shared<Column>(*this, id, std::move(name), kind);
    // Shared with m_fields, so AddEntity can recognise the name column by comparing pointers.
    if (kind == ColumnKind::EntityName) m_nameField = column;
    m_fields.push_back(column);
    return *column;
}

Entity& Table::AddEntity(Id128 id, std::string name) {
    WRK_ASSERT(m_nameField, "a table needs its entity-name column before rows");
    WRK_ASSERT(!name.empty() && !m_rowByName.contains(name), "row names are unique and not empty");
    WRK_ASSERT(!m_rowById.contains(id), "row ids are unique in a table");
    // The count before the append is the new row's index: with 3 rows present, the new one gets 3.
    const int index = CountEntities();
    m_rowById.emplace(id, index);
    m_rowByName.emplace(name, index);
    // Every column grows by one slot, which keeps column lengths equal to the row count.
    for (const auto& column : m_fields) column->AppendRow(column == m_nameField ? name : std::string());
    m_entities.push_back(MakeEntity(index, id));
    return *m_entities.back();
}

std::unique_ptr<Entity> Table::MakeEntity(int index, const Id128& id) {
    std::unique_ptr<Entity> entity = m_factory ? m_factory->Create() : std::make_unique<Entity>();
    WRK_ASSERT(entity, "an entity factory must make an entity");
    // These are set after Create returns, so an entity's constructor cannot rely on its table,
    // index or id.
    entity->m_table = this;
    entity->m_index = index;
    entity->m_id = id;
    return entity;
}

std::shared_ptr<Column> Table::GetField(const Id128& id, bool errorIfMissing) const {
    for (const auto& column : m_fields) {
        if (column->Id() == id) return column;
    }
    if (errorIfMissing) RaiseMissingColumn(id, {});
    return nullptr;
}

std::string Table::Source() const { return m_repository ? m_repository->Source() : std::string(); }

void Table::RaiseMissingColumn(const Id128& id, std::string_view name) const {
    // A table without a repository, or one whose source is empty, leaves the file prefix out of
    // the message.
    const std::string source = Source();
    RaiseLookupError((source.empty() ? std::string() : source + ": ") + Describe() + " has no column " + id.ToString() +
                     (name.empty() ? std::string() : " (" + std::string(name) + ")"));
}

std::shared_ptr<Column> Table::GetField(std::string_view name) const {
    for (const auto& column : m_fields) {
        if (column->Name() == name) return column;
    }
    return nullptr;
}

Column& Table::NameField() const {
    WRK_ASSERT(m_nameField, "a table has an entity-name column");
    return *m_nameField;
}

Entity& Table::GetEntity(int index) const {
    // The negative check must come before the cast to size_t, which would turn -1 into a huge
    // index. In an empty table every index raises.
    if (index < 0 || index >= CountEntities()) {
        RaiseLookupError(Describe() + " has no row at index " + std::to_string(index) + " (" +
                         std::to_string(CountEntities()) + " rows)");
    }
    return *m_entities[static_cast<size_t>(index)];
}

Entity* Table::GetEntity(const Id128& id) const {
    const auto found = m_rowById.find(id);
    return found == m_rowById.end() ? nullptr : m_entities[static_cast<size_t>(found->second)].get();
}

Entity* Table::GetEntity(std::string_view name) const {
    const auto found = m_rowByName.find(std::string(name));
    return found == m_rowByName.end() ? nullptr : m_entities[static_cast<size_t>(found->second)].get();
}

Entity* Table::FindEntity(const Filter& filter) const {
    for (const auto& entity : m_entities) {
        if (!filter || filter(*entity)) return entity.get();
    }
    return nullptr;
}

void Table::FindEntities(std::vector<Entity*>& out, const Filter& filter, const Sort& sort) const {
    // Entries the caller already had in the list stay in front and unsorted: with 2 of them,
    // sorting starts at position 2. A count is kept because push_back may invalidate iterators.
    const size_t start = out.size();
    for (const auto& entity : m_entities) {
        if (!filter || filter(*entity)) out.push_back(entity.get());
    }
    if (sort) {
        std::stable_sort(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(),
                         [&sort](const Entity* a, const Entity* b) { return sort(*a, *b); });
    }
}

void Table::ForEachEntity(const Action& action, const Filter& filter, const Sort& sort) const {
    // Adding rows during the walk may move the owning pointers in m_entities but not the entities,
    // so this list stays valid. An action must not replace the table's factory or content, since
    // that destroys the entities still to be visited.
    std::vector<Entity*> rows;
    rows.reserve(m_entities.size());
    FindEntities(rows, filter, sort);
    for (Entity* entity : rows) action(*entity);
}

Entity& Table::NewEntity() {
    // Ids follow from the table id and the row count, not from chance, so the same table in the
    // same state generates the same id. The loop steps on past a zero id or one already taken.
    std::uint64_t counter = static_cast<std::uint64_t>(m_entities.size());
    Id128 id;
    do {
        id = Id128(Mix(m_id.first ^ counter), Mix(m_id.second + counter));
        ++counter;
    } while (id.IsZero() || m_rowById.contains(id));
    // Numbering starts one above the row count: table "Model" with 3 rows tries "Model_4", then
    // "Model_5" if that name is taken.
    int suffix = CountEntities() + 1;
    std::string name;
    do {
        name = m_name + "_" + std::to_string(suffix++);
    } while (m_rowByName.contains(name));
    Entity& entity = AddEntity(id, std::move(name));
    // Published once the row is in both indexes, so a listener can already find it.
    if (m_repository) m_repository->Events().Publish({ChangeEvent::Kind::EntityAdded, m_id, {}, entity.Index()});
    return entity;
}

void Table::SetFactory(std::shared_ptr<const EntityFactory> factory) {
    m_factory = std::move(factory);
    for (size_t i = 0; i < m_entities.size(); ++i) {
        // The old entity lives until the assignment, so its id can still be read while the new one
        // is made. Index and id carry over, which keeps both maps correct, and the column values
        // are not touched.
        m_entities[i] = MakeEntity(static_cast<int>(i), m_entities[i]->Id());
    }
}

void Table::Rename(int row, const std::string& from, const std::string& to) {
    // A row's present name counts as taken, so the caller must filter out a rename to the same
    // name.
    WRK_ASSERT(!m_rowByName.contains(to), "a row is renamed only to a free name");
    m_rowByName.erase(from);
    m_rowByName.emplace(to, row);
}

} // namespace kits::database
