/*
 * Turns a component's fields into JSON, looks one up by name, or reads and writes one float, all
 * by handing a visitor to the component's Reflect. JsonWriter builds nested output through a stack
 * of open containers, while the other two visitors match one name and keep what they saw for the
 * function that made them. The remaining functions pick which component to read, on one object or
 * across the scenes.
 */
#include "rt/core/FieldReader.h"

#include "rt/core/GameObject.h"
#include "rt/core/MathUtil.h"
#include "rt/core/Reflect.h"
#include "rt/core/Resources.h"
#include "rt/core/Scene.h"
#include "rt/core/TypeRegistry.h"

#include <nlohmann/json.hpp>

#include <typeindex>

#include <vector>

namespace rt {
namespace {

using json = nlohmann::ordered_json;

// Each Visit stores into the container on top of m_stack, the root first. The stacked pointers
// stay valid because a container gains no new element while one of its own children is open.
class JsonWriter final : public FieldVisitor {
public:
    explicit JsonWriter(json& root, int depth = 0) : m_depth(depth) { m_stack.push_back(&root); }

    void Visit(std::string_view n, bool& v) override { Put(n, v); }
    void Visit(std::string_view n, int32_t& v) override { Put(n, v); }
    void Visit(std::string_view n, int64_t& v) override { Put(n, v); }
    void Visit(std::string_view n, float& v) override { Put(n, v); }
    void Visit(std::string_view n, double& v) override { Put(n, v); }
    void Visit(std::string_view n, std::string& v) override { Put(n, v); }
    void Visit(std::string_view n, glm::vec2& v) override { Put(n, json::array({v.x, v.y})); }
    void Visit(std::string_view n, glm::vec3& v) override { Put(n, json::array({v.x, v.y, v.z})); }
    void Visit(std::string_view n, glm::vec4& v) override { Put(n, json::array({v.x, v.y, v.z, v.w})); }
    void Visit(std::string_view n, glm::quat& v) override {
        const glm::vec3 e = QuatToEuler(v);
        Put(n, json::array({e.x, e.y, e.z}));
    }
    void Visit(std::string_view n, RefField f) override {
        Object* target = ObjectStore::Resolve(f.id);
        if (!target) return Put(n, nullptr);
        // Only the outermost writer looks inside a referenced component. The inner writer runs at
        // depth 1 and falls through to the name below, so two components that refer to each other
        // do not recurse without end.
        if (auto* c = dynamic_cast<Component*>(target); c && m_depth == 0) {
            // A UI text reads as its text.
            json fields;
            JsonWriter inner(fields, m_depth + 1);
            c->Reflect(inner);
            if (fields.is_object() && fields.contains("text")) return Put(n, fields["text"]);
            if (fields.is_object() && fields.contains("m_text")) return Put(n, fields["m_text"]);
            return Put(n, c->gameObject()->name());
        }
        if (auto* c = dynamic_cast<Component*>(target)) return Put(n, c->gameObject()->name());
        if (auto* go = dynamic_cast<GameObject*>(target)) return Put(n, go->name());
        Put(n, nullptr);
    }
    void Visit(std::string_view n, AssetField f) override {
        if (f.asset) return Put(n, f.asset->ResourcePath());
        Put(n, nullptr);
    }
    bool BeginStruct(std::string_view n) override {
        json* slot = Slot(n);
        *slot = json::object();
        m_stack.push_back(slot);
        return true;
    }
    void EndStruct() override { m_stack.pop_back(); }
    bool BeginArray(std::string_view n, size_t&) override {
        json* slot = Slot(n);
        *slot = json::array();
        m_stack.push_back(slot);
        return true;
    }
    void EndArray() override { m_stack.pop_back(); }

private:
    // Gives the place for the next value: in an array a new null element, with the name ignored,
    // otherwise the member of that name. A null root turns into an object here, and a repeated
    // name returns the same member, so the later value wins.
    json* Slot(std::string_view name) {
        json& top = *m_stack.back();
        if (top.is_array()) {
            top.push_back(nullptr);
            return &top.back();
        }
        return &top[std::string(name)];
    }
    template <class V>
    void Put(std::string_view name, V&& value) { *Slot(name) = std::forward<V>(value); }

    std::vector<json*> m_stack;
    int m_depth;
};

// Finds one top-level field by name and keeps what a reference holds.
class FieldFinder final : public PartialFieldVisitor {
public:
    explicit FieldFinder(std::string_view name) : m_name(name) {}
    FieldLookup result;

    using PartialFieldVisitor::Visit;
    void Visit(std::string_view n, RefField f) override {
        if (n != m_name || result.found) return;
        result.found = result.isReference = true;
        result.id = f.id;
        result.typeName = f.typeName;
    }

private:
    // A match that is not a reference sets found alone; a reference of the same name visited later
    // is then ignored.
    void Skip(std::string_view n) override {
        if (n == m_name) result.found = true;
    }
    std::string_view m_name;
};

// Reads, and writes when asked, one top-level float field.
class FloatFieldAccess final : public PartialFieldVisitor {
public:
    FloatFieldAccess(std::string_view field, const float* write) : m_field(field), m_write(write) {}
    std::optional<float> value;

    using PartialFieldVisitor::Visit;
    // Takes the first float of that name and ignores later ones. The value is read after the
    // write, so with *write at 0.5 both the field and the result are 0.5.
    void Visit(std::string_view name, float& v) override {
        if (value || name != m_field) return;
        if (m_write) v = *m_write;
        value = v;
    }

private:
    std::string_view m_field;
    const float* m_write;
};

} // namespace

std::optional<float> AccessFloatField(Component& component, std::string_view field, const float* write) {
    FloatFieldAccess access(field, write);
    component.Reflect(access);
    return access.value;
}

Component* FindComponentByTypeName(GameObject& go, std::string_view typeName) {
    for (const auto& c : go.Components()) {
        if (c->IsDestroyRequested()) continue;
        const Component& component = *c;
        // typeid on a reference to a polymorphic object gives its dynamic type, so a derived
        // component is looked up as itself. An unregistered type matches no name.
        const ComponentType* type = TypeRegistry::Find(typeid(component));
        if (type && (type->fullName == typeName || type->shortName == typeName)) return c.get();
    }
    return nullptr;
}

FieldLookup FindField(Component& component, std::string_view field) {
    FieldFinder finder(field);
    component.Reflect(finder);
    return finder.result;
}

Component* FindShownComponent(const ComponentType& type) {
    Component* first = nullptr;
    Component* active = nullptr;
    SceneManager::ForEachComponent([&](Component* c) {
        const Component& component = *c;
        if (std::type_index(typeid(component)) != type.type) return true;
        if (!first) first = c;
        if (c->gameObject()->activeInHierarchy() && !c->IsDestroyRequested()) active = c;
        // False once an active one is found, which ends the search; first keeps a fallback that
        // may be inactive or due for destruction.
        return active == nullptr;
    });
    return active ? active : first;
}

nlohmann::ordered_json ReadFields(Component& component) {
    json fields = json::object();
    JsonWriter writer(fields);
    component.Reflect(writer);
    return fields;
}

std::optional<nlohmann::ordered_json> ReadField(Component& component, std::string_view field) {
    // Converts every field to pick one. A JSON null in the result means an empty reference or
    // asset, while nullopt means there is no such field.
    json fields = ReadFields(component);
    auto it = fields.find(std::string(field));
    if (it == fields.end()) return std::nullopt;
    return *it;
}

} // namespace rt
