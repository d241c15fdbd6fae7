#pragma once
// Reads a component's serialised fields as JSON through its Reflect visitor (inspection, scripted
// play). References read as the target's "text" field when it has one (a UI text), else as the
// target object's name; empty references and assets read as null, assets otherwise as their path.

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace rt {

class Component;

nlohmann::ordered_json ReadFields(Component& component);
// One top-level field, or nullopt when the component has no field of that name.
std::optional<nlohmann::ordered_json> ReadField(Component& component, std::string_view field);

} // namespace rt
