/*
 * Holds one column's values and guards access to them. The kind decides which of the three vectors
 * is used, and AppendRow grows just that one, so a row's index is also its index in the vector.
 * Reads and writes pass CheckAccess before they index, and a completed write ends in Publish. The
 * range check asks the table for its row count, so the table has to append to its columns in step
 * with its entities.
 */
#include "kits/database/Column.h"

#include "kits/database/LookupError.h"
#include "kits/database/Repository.h"
#include "kits/database/Table.h"
#include "rt/core/Log.h"

#include <array>

namespace kits::database {
namespace {

struct KindName {
    ColumnKind kind;
    const char* name;
};

// Serves both directions, so a kind missing here prints as "unknown" and cannot be parsed. Parsing
// compares exactly, case included.
constexpr std::array<KindName, 7> kKindNames{{
    {ColumnKind::EntityName, "entityName"},
    {ColumnKind::Text, "text"},
    {ColumnKind::Int32, "int32"},
    {ColumnKind::Bool, "bool"},
    {ColumnKind::TemplateObject, "templateObject"},
    {ColumnKind::Sprite, "sprite"},
    {ColumnKind::AudioClip, "audioClip"},
}};

} // namespace

const char* ColumnKindName(ColumnKind kind) {
    for (const KindName& entry : kKindNames) {
        if (entry.kind == kind) return entry.name;
    }
    return "unknown";
}

std::optional<ColumnKind> ParseColumnKind(std::string_view name) {
    for (const KindName& entry : kKindNames) {
        if (name == entry.name) return entry.kind;
    }
    return std::nullopt;
}

// Defined by exclusion: a new kind counts as text unless it is named here, which has to agree with
// the default case of AppendRow.
bool IsTextKind(ColumnKind kind) { return kind != ColumnKind::Int32 && kind != ColumnKind::Bool; }

Column::Column(Table& table, Id128 id, std::string name, ColumnKind kind)
    : m_table(&table), m_id(id), m_name(std::move(name)), m_kind(kind) {}

std::string Column::Describe() const {
    return "column " + m_name + " (" + m_id.ToString() + ") of " + m_table->Describe();
}

// With wantText any text kind passes and `wanted` is ignored. The kind is tested before the row,
// so a call wrong in both reports the kind: GetInt on a bool column says it holds bool values, not
// int32.
void Column::CheckAccess(int row, bool wantText, ColumnKind wanted) const {
    const bool kindMatches = wantText ? IsTextKind(m_kind) : m_kind == wanted;
    if (!kindMatches) {
        RaiseLookupError(Describe() + " holds " + ColumnKindName(m_kind) + " values, not " +
                         (wantText ? "text" : ColumnKindName(wanted)));
    }
    if (row < 0 || row >= m_table->CountEntities()) {
        RaiseLookupError("row " + std::to_string(row) + " is out of range for " + Describe() + " (" +
                         std::to_string(m_table->CountEntities()) + " rows)");
    }
}

void Column::Publish(int row) const {
    // A table without a repository, such as one ParseDatabase is still filling, changes silently.
    if (Repository* repository = m_table->GetRepository()) {
        repository->Events().Publish({ChangeEvent::Kind::ValueChanged, m_table->Id(), m_id, row});
    }
}

const std::string& Column::GetText(int row) const {
    CheckAccess(row, true, ColumnKind::Text);
    return m_texts[static_cast<size_t>(row)];
}

bool Column::SetText(int row, std::string value) {
    CheckAccess(row, true, ColumnKind::Text);
    std::string& slot = m_texts[static_cast<size_t>(row)];
    // Writing a row's present name again skips the checks, since GetEntity would find this very
    // row and refuse it; the event is still published.
    if (m_kind == ColumnKind::EntityName && value != slot) {
        if (value.empty() || m_table->GetEntity(value)) {
            rt::Log::Warning("[Database] rename of row " + std::to_string(row) + " refused in " + Describe() +
                             (value.empty() ? ": a name cannot be empty" : ": the name \"" + value + "\" is taken"));
            return false;
        }
        // Has to come before the assignment, while `slot` still holds the old name and `value` has
        // not been moved from.
        m_table->Rename(row, slot, value);
    }
    slot = std::move(value);
    Publish(row);
    return true;
}

std::int32_t Column::GetInt(int row) const {
    CheckAccess(row, false, ColumnKind::Int32);
    return m_ints[static_cast<size_t>(row)];
}

void Column::SetInt(int row, std::int32_t value) {
    CheckAccess(row, false, ColumnKind::Int32);
    m_ints[static_cast<size_t>(row)] = value;
    Publish(row);
}

bool Column::GetBool(int row) const {
    CheckAccess(row, false, ColumnKind::Bool);
    return m_bools[static_cast<size_t>(row)] != 0;
}

void Column::SetBool(int row, bool value) {
    CheckAccess(row, false, ColumnKind::Bool);
    m_bools[static_cast<size_t>(row)] = value ? 1 : 0;
    Publish(row);
}

// Only the entity-name column uses `name`; the others start at 0, false or the empty string.
void Column::AppendRow(std::string name) {
    switch (m_kind) {
    case ColumnKind::Int32: m_ints.push_back(0); break;
    case ColumnKind::Bool: m_bools.push_back(0); break;
    case ColumnKind::EntityName: m_texts.push_back(std::move(name)); break;
    default: m_texts.emplace_back(); break;
    }
}

} // namespace kits::database
