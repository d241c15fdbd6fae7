/*
 * Turns database text from a file, a resource or memory into the current set of tables, and
 * answers lookups on them. The load paths meet in LoadText, which parses into a local list and
 * calls Replace only on success; failures are logged and returned, not thrown. Replace attaches
 * the new tables, swaps them in and publishes Reloaded. Factories are kept by table id apart from
 * the tables, so they can be registered before or after a load.
 */
#include "kits/database/Repository.h"

#include "kits/database/DatabaseFile.h"
#include "kits/database/LookupError.h"
#include "rt/core/Log.h"
#include "rt/core/Paths.h"
#include "rt/core/Resources.h"

#include <utility>

namespace kits::database {

Repository& Repository::Default() {
    static Repository repository;
    return repository;
}

LoadResult Repository::LoadFile(const std::filesystem::path& file) {
    std::string text;
    if (!rt::ReadFileText(file, text)) {
        LoadResult result{false, file.string() + ": cannot read the database file"};
        rt::Log::Error("[Database] " + result.error);
        return result;
    }
    return LoadText(text, file.string());
}

LoadResult Repository::LoadResource(std::string_view resourcePath) {
    // The path serves only the messages and the source name; Load works from the resource path
    // itself. An empty path tells "not found" from "found but unreadable".
    const std::filesystem::path file = rt::Resources::FindFile(typeid(rt::TextAsset), resourcePath);
    const auto asset = rt::Resources::Load<rt::TextAsset>(resourcePath);
    if (!asset) {
        LoadResult result{false, "database resource \"" + std::string(resourcePath) + "\" " +
                                     (file.empty() ? "not found under " + rt::Paths::ResourcesDir().string()
                                                   : "cannot be read from " + file.string())};
        rt::Log::Error("[Database] " + result.error);
        return result;
    }
    return LoadText(asset->Text(), file.empty() ? std::string(resourcePath) : file.string());
}

LoadResult Repository::LoadText(std::string_view text, std::string_view source) {
    std::vector<std::shared_ptr<Table>> tables;
    std::string error;
    if (!ParseDatabase(text, tables, error)) {
        LoadResult result{false, std::string(source) + ": " + error};
        rt::Log::Error("[Database] " + result.error);
        return result;
    }
    Replace(std::move(tables), std::string(source));
    return {true, {}};
}

void Repository::Clear() { Replace({}, {}); }

void Repository::Replace(std::vector<std::shared_ptr<Table>> tables, std::string source) {
    for (const auto& table : tables) {
        // The back pointer lets a table report its source file and publish the rows it adds.
        table->m_repository = this;
        // Done before the swap, so rows are already of their registered class when the tables
        // become reachable.
        if (auto factory = m_factories.find(table->Id()); factory != m_factories.end()) table->SetFactory(factory->second);
    }
    // Hand the old tables out of the member before they die, so a listener never sees half of both.
    std::vector<std::shared_ptr<Table>> old = std::exchange(m_tables, std::move(tables));
    m_source = std::move(source);
    old.clear();
    // Published last: listeners that look things up again find the new tables and the new source
    // name together.
    m_events.Publish({ChangeEvent::Kind::Reloaded, {}, {}, -1});
}

std::shared_ptr<Table> Repository::GetMeta(const Id128& id, bool errorIfMissing) const {
    for (const auto& table : m_tables) {
        if (table->Id() == id) return table;
    }
    if (errorIfMissing) {
        RaiseLookupError("the database" + (m_source.empty() ? std::string(" (nothing loaded)") : " " + m_source) +
                         " has no table " + id.ToString());
    }
    return nullptr;
}

std::shared_ptr<Table> Repository::GetMeta(std::string_view name) const {
    for (const auto& table : m_tables) {
        if (table->Name() == name) return table;
    }
    return nullptr;
}

void Repository::RegisterFactory(const Id128& tableId, std::shared_ptr<const EntityFactory> factory) {
    m_factories[tableId] = factory;
    // With no such table loaded, the factory just waits in the map until Replace meets that id.
    if (auto table = GetMeta(tableId)) table->SetFactory(std::move(factory));
}

} // namespace kits::database
