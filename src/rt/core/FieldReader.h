#pragma once
// Reads a component's serialised fields through its Reflect visitor (inspection, scripted play).
// As JSON: references read as the target's "text" field when it has one (a UI text), else as the
// target object's name; empty references and assets read as null, assets otherwise as their path.
// Scripted play's `Class.field` is FindShownComponent, then ReadField or FindField.

#include "rt/core/Object.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace rt {

class Component;
class GameObject;
struct ComponentType;

nlohmann::ordered_json ReadFields(Component& component);
// One top-level field, or nullopt when the component has no field of that name.
std::optional<nlohmann::ordered_json> ReadField(Component& component, std::string_view field);

// What one top-level field of a component is.
struct FieldLookup {
    bool found = false;       // a field of that name exists
    bool isReference = false; // and it is a reference
    ObjectId id;              // a reference's target (may no longer resolve)
    std::string typeName;     // a reference's type as typeid names it
};
FieldLookup FindField(Component& component, std::string_view field);

// One top-level float field (animation tracks): its value, after writing `*write` into it when
// `write` is set; nullopt when the component has no float field of that name.
std::optional<float> AccessFloatField(Component& component, std::string_view field, const float* write = nullptr);

// The live component of `go` whose registered full or short type name is `typeName`, or null.
Component* FindComponentByTypeName(GameObject& go, std::string_view typeName);

// The shown component of a class, the one `Class.field` names: the first component of exactly
// `type` in the loaded scenes that is active (a pooled screen may also have a hidden copy), else
// the first one there is; null when none is.
Component* FindShownComponent(const ComponentType& type);

} // namespace rt
