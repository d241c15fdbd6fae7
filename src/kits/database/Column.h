#pragma once
// One column (field) of a table: an id, a name unique in its table, a kind and one value per row.
//
// Reads and writes name a row by its index. A row index out of range, or a read or write of the
// wrong kind, raises LookupError naming the table, column and row. Writes publish a ValueChanged
// event on the repository. The column is owned by its table; hold it through a weak handle.

#include "kits/database/Id128.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kits::database {

class Table;

enum class ColumnKind {
    EntityName,     // the row's name, unique in the table, never empty
    Text,
    Int32,
    Bool,
    TemplateObject, // resource path of a template; empty when none
    Sprite,         // resource path of a sprite; empty when none
    AudioClip,      // resource path of an audio clip; empty when none
};

// The names used in database files: "entityName", "text", "int32", "bool", "templateObject",
// "sprite", "audioClip".
const char* ColumnKindName(ColumnKind kind);
std::optional<ColumnKind> ParseColumnKind(std::string_view name);
// Kinds whose values are text (names, text and the resource references).
bool IsTextKind(ColumnKind kind);

class Column {
public:
    Column(Table& table, Id128 id, std::string name, ColumnKind kind);
    Column(const Column&) = delete;
    Column& operator=(const Column&) = delete;

    const Id128& Id() const { return m_id; }
    const std::string& Name() const { return m_name; }
    ColumnKind Kind() const { return m_kind; }
    Table& GetTable() const { return *m_table; }

    // Text kinds. The reference stays valid until a row is added to the table or the content is
    // replaced; copy it to keep it longer.
    const std::string& GetText(int row) const;
    // Entity names refuse (false, logged) an empty name or one another row has.
    bool SetText(int row, std::string value);
    std::int32_t GetInt(int row) const;
    void SetInt(int row, std::int32_t value);
    bool GetBool(int row) const;
    void SetBool(int row, bool value);

    // "column <name> (<id>) of table <name> (<id>)", for messages.
    std::string Describe() const;

private:
    friend class Table;
    // Adds a row holding the kind's empty value (or `name` for the entity-name column).
    void AppendRow(std::string name);
    void CheckAccess(int row, bool wantText, ColumnKind wanted) const;
    void Publish(int row) const;

    Table* m_table;
    Id128 m_id;
    std::string m_name;
    ColumnKind m_kind;
    std::vector<std::string> m_texts;
    std::vector<std::int32_t> m_ints;
    std::vector<std::uint8_t> m_bools;
};

} // namespace kits::database
