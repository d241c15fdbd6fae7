/*
 * Indexes component types by full name, short name and C++ type, so a look-up can start from text
 * or from a type. Registration fills all three maps; the full-name map owns the entries and the
 * others only point at them.
 */
#include "rt/core/TypeRegistry.h"

#include "rt/core/Assert.h"
#include "rt/core/Component.h"

#include <unordered_map>

namespace rt {
namespace {

struct Registry {
    std::unordered_map<std::string, std::unique_ptr<ComponentType>> byFullName;
    std::unordered_map<std::string, ComponentType*> byShortName; // null when ambiguous
    std::unordered_map<std::type_index, ComponentType*> byType;
};

Registry& Types() {
    // Created on first use, so registrations made during static initialisation work in whatever
    // order the source files run.
    static auto* registry = new Registry();
    return *registry;
}

} // namespace

const ComponentType& TypeRegistry::Register(std::string fullName, std::type_index type,
                                            std::function<std::unique_ptr<Component>()> create) {
    Registry& r = Types();
    WRK_ASSERT(!r.byFullName.count(fullName), "A component type name is registered twice.");
    auto entry = std::make_unique<ComponentType>();
    entry->fullName = fullName;
    const size_t dot = fullName.rfind('.');
    entry->shortName = dot == std::string::npos ? fullName : fullName.substr(dot + 1);
    entry->type = type;
    entry->create = std::move(create);
    ComponentType* raw = entry.get();
    auto [it, inserted] = r.byShortName.emplace(raw->shortName, raw);
    // After "A.View" and "B.View", the short name "View" maps to null, and a third such type
    // leaves it null.
    if (!inserted && it->second != raw) it->second = nullptr; // ambiguous: full name needed
    r.byType[type] = raw;
    r.byFullName.emplace(std::move(fullName), std::move(entry));
    return *raw;
}

const ComponentType* TypeRegistry::Find(std::string_view name) {
    Registry& r = Types();
    const std::string key(name);
    // Full names win over short ones. An ambiguous short name returns null, just like an unknown
    // name.
    if (auto it = r.byFullName.find(key); it != r.byFullName.end()) return it->second.get();
    if (auto it = r.byShortName.find(key); it != r.byShortName.end()) return it->second;
    return nullptr;
}

const ComponentType* TypeRegistry::Find(std::type_index type) {
    Registry& r = Types();
    auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : it->second;
}

} // namespace rt
