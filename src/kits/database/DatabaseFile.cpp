/*
 * Turns database text into tables, stopping at the first fault. ParseDatabase parses the JSON,
 * then reads each table's columns before its rows, because the rows are checked against the
 * columns just declared. The helpers report a fault through Reject, whose exception ParseDatabase
 * catches and turns into the error text. The `where` strings grow on the way down, so a message
 * names the table, column or row concerned. Finished tables gather in a local list that replaces
 * the caller's only once the whole document has passed.
 */
#include "kits/database/DatabaseFile.h"

#include "rt/core/JsonFault.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <unordered_set>

namespace kits::database {
namespace {

using nlohmann::json;

// A validation fault; thrown only inside this file and turned into the error text.
struct Fault {
    std::string message;
};

// Never returns, so code after a failed check may rely on it, as `*id` does after `if (!id)`. Call
// the helpers that use it only inside ParseDatabase's second try block, which is where Fault is
// caught.
[[noreturn]] void Reject(std::string message) { throw Fault{std::move(message)}; }

std::string LineAndColumn(std::string_view text, size_t byte) {
    // nlohmann reports the 1-based position of the character that broke the parse.
    const size_t end = std::min(byte == 0 ? 0 : byte - 1, text.size());
    size_t line = 1;
    size_t column = 1;
    for (size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

Id128 ReadId(const json& object, const std::string& where) {
    const auto found = object.find("id");
    if (found == object.end() || !found->is_string()) Reject(where + ": \"id\" must be a string of 32 hex digits");
    const std::optional<Id128> id = Id128::Parse(found->get<std::string>());
    if (!id) Reject(where + ": \"id\" " + found->dump() + " is not 32 hex digits");
    return *id;
}

std::string ReadName(const json& object, const std::string& where) {
    const auto found = object.find("name");
    if (found == object.end() || !found->is_string() || found->get<std::string>().empty()) {
        Reject(where + ": \"name\" must be a non-empty string");
    }
    return found->get<std::string>();
}

// The reference points into the parsed document, which has to outlive its use.
const json& ReadArray(const json& object, const char* key, const std::string& where) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_array()) Reject(where + ": \"" + key + "\" must be an array");
    return *found;
}

std::string KindList() {
    std::string list;
    for (ColumnKind kind : {ColumnKind::EntityName, ColumnKind::Text, ColumnKind::Int32, ColumnKind::Bool,
                            ColumnKind::TemplateObject, ColumnKind::Sprite, ColumnKind::AudioClip}) {
        if (!list.empty()) list += ", ";
        list += ColumnKindName(kind);
    }
    return list;
}

void ReadColumns(const json& columns, Table& table, const std::string& where) {
    int nameColumns = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        const json& column = columns[i];
        const std::string at = where + ", column #" + std::to_string(i);
        if (!column.is_object()) Reject(at + ": must be an object");
        const Id128 id = ReadId(column, at);
        const std::string name = ReadName(column, at);
        // From here on messages can give the column's name and id instead of only its position.
        const std::string named = where + ", column " + name + " (" + id.ToString() + ")";
        const auto kindText = column.find("kind");
        if (kindText == column.end() || !kindText->is_string()) Reject(named + ": \"kind\" must be a string");
        const std::optional<ColumnKind> kind = ParseColumnKind(kindText->get<std::string>());
        if (!kind) Reject(named + ": kind " + kindText->dump() + " is not one of " + KindList());
        // The table holds the columns read so far, so a duplicate is reported at the later of the
        // two. That is also why AddField comes last, after every check.
        if (table.GetField(id)) Reject(named + ": the id is used by column " + table.GetField(id)->Name() + " too");
        if (table.GetField(name)) Reject(named + ": another column has the same name");
        // The count goes up only for entityName columns, thanks to the short-circuit; a second one
        // makes it 2 and is refused.
        if (*kind == ColumnKind::EntityName && ++nameColumns > 1) Reject(named + ": a table has one entityName column");
        table.AddField(id, name, *kind);
    }
    if (nameColumns == 0) Reject(where + ": the table has no entityName column");
}

// The row must already exist in the table, since the column's setters refuse an index beyond the
// row count.
void ReadValue(const json& value, Column& column, int row, const std::string& where) {
    const std::string at = where + ", " + "column " + column.Name() + " (" + column.Id().ToString() + ")";
    switch (column.Kind()) {
    case ColumnKind::Int32: {
        // A number written with a fraction, such as 1.0, is a float to the parser and is refused.
        if (!value.is_number_integer()) Reject(at + ": " + value.dump() + " is not an integer");
        // The parser keeps non-negative integers as unsigned and negative ones as signed, so each
        // is compared in its own type. 3000000000 exceeds 2147483647 and fails;
        // 18446744073709551615 fails too, where reading it as signed first would turn it into -1
        // and let it pass.
        const bool fits = value.is_number_unsigned()
                              ? value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())
                              : value.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                                    value.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max();
        if (!fits) Reject(at + ": " + value.dump() + " is outside the 32-bit range");
        column.SetInt(row, static_cast<std::int32_t>(value.get<std::int64_t>()));
        return;
    }
    case ColumnKind::Bool:
        if (!value.is_boolean()) Reject(at + ": " + value.dump() + " is not true or false");
        column.SetBool(row, value.get<bool>());
        return;
    case ColumnKind::EntityName: return; // the row was created with its name
    // Text and the three resource kinds; an empty string is accepted.
    default:
        if (!value.is_string()) Reject(at + ": " + value.dump() + " is not a string");
        column.SetText(row, value.get<std::string>());
        return;
    }
}

void ReadRows(const json& rows, Table& table, const std::string& where) {
    // Relies on ReadColumns having refused a table without an entityName column.
    const Column& nameColumn = table.NameField();
    for (size_t i = 0; i < rows.size(); ++i) {
        const json& row = rows[i];
        const std::string at = where + ", row #" + std::to_string(i);
        if (!row.is_object()) Reject(at + ": must be an object");
        const Id128 id = ReadId(row, at);
        const auto values = row.find("values");
        if (values == row.end() || !values->is_object()) Reject(at + ": \"values\" must be an object");
        // Together the two loops demand exactly the declared columns: this one finds unknown keys,
        // the next one missing values. With columns "name" and "hp", a row giving "name" and "hpp"
        // is refused here for "hpp".
        for (const auto& entry : values->items()) {
            if (!table.GetField(entry.key())) Reject(at + ": there is no column \"" + entry.key() + "\"");
        }
        // Also a precondition for the lookups below: operator[] on a const json object requires
        // the key to exist.
        for (const auto& column : table.Fields()) {
            if (!values->contains(column->Name())) {
                Reject(at + ": no value for column " + column->Name() + " (" + column->Id().ToString() + ")");
            }
        }
        const json& name = (*values)[nameColumn.Name()];
        if (!name.is_string() || name.get<std::string>().empty()) {
            Reject(at + ", column " + nameColumn.Name() + ": the row name must be a non-empty string");
        }
        const std::string rowName = name.get<std::string>();
        const std::string named = where + ", row #" + std::to_string(i) + " (" + rowName + ")";
        // Only earlier rows are in the table yet, so the message points from the later duplicate
        // back to the first row.
        if (const Entity* other = table.GetEntity(id)) {
            Reject(named + ": the id " + id.ToString() + " is used by row #" + std::to_string(other->Index()) + " too");
        }
        if (const Entity* other = table.GetEntity(rowName)) {
            Reject(named + ": the name is used by row #" + std::to_string(other->Index()) + " too");
        }
        // Adds the row under its name first; ReadValue then fills in the other columns at the new
        // index.
        const Entity& entity = table.AddEntity(id, rowName);
        for (const auto& column : table.Fields()) ReadValue((*values)[column->Name()], *column, entity.Index(), named);
    }
}

} // namespace

bool ParseDatabase(std::string_view text, std::vector<std::shared_ptr<Table>>& tables, std::string& error) {
    json document;
    // Syntax faults end here and content faults in the second block. parse_error derives from
    // json::exception, so its handler has to stand first to supply the position.
    try {
        document = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& parseError) {
        // what() reads "[json.exception.parse_error.101] parse error at line L, column C: <detail>".
        std::string_view detail = parseError.what();
        // Cuts the library's own prefix, as the position is worked out anew from the byte offset;
        // without a ": " the whole text is kept.
        if (const size_t colon = detail.find(": "); colon != std::string_view::npos) detail.remove_prefix(colon + 2);
        error = "JSON syntax error at " + LineAndColumn(text, parseError.byte) + ": " + std::string(detail);
        return false;
    } catch (const json::exception& fault) {
        error = "not valid JSON: " + rt::JsonFaultText(fault);
        return false;
    }

    try {
        if (!document.is_object()) Reject("the top level must be an object");
        const auto version = document.find("version");
        if (version == document.end() || !version->is_number_integer() || version->get<std::int64_t>() != 1) {
            Reject("\"version\" must be 1");
        }
        const json& tableList = ReadArray(document, "tables", "the top level");
        std::vector<std::shared_ptr<Table>> result;
        // These sets cover uniqueness between tables; within a table, its own lookups find
        // duplicates.
        std::unordered_set<Id128, Id128Hash> tableIds;
        std::unordered_set<std::string> tableNames;
        for (size_t i = 0; i < tableList.size(); ++i) {
            const json& tableJson = tableList[i];
            const std::string at = "table #" + std::to_string(i);
            if (!tableJson.is_object()) Reject(at + ": must be an object");
            const Id128 id = ReadId(tableJson, at);
            const std::string name = ReadName(tableJson, at);
            // The null repository means that filling the table publishes no ValueChanged events.
            auto table = std::make_shared<Table>(nullptr, id, name);
            const std::string where = table->Describe();
            if (!tableIds.insert(id).second) Reject(where + ": another table has the same id");
            if (!tableNames.insert(name).second) Reject(where + ": another table has the same name");
            ReadColumns(ReadArray(tableJson, "columns", where), *table, where);
            ReadRows(ReadArray(tableJson, "rows", where), *table, where);
            result.push_back(std::move(table));
        }
        tables = std::move(result);
        return true;
    } catch (const Fault& fault) {
        error = fault.message;
        return false;
    }
}

} // namespace kits::database
