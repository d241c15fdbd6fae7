// Templates and Instantiate. Sections, in order:
//   cloning: record the source's fields in visit order, replay them into the clone
//   loading fields: a template's JSON fields into a component; the load's first error
//   the template builder: the friend of GameObject that makes template trees and clones
//   reading object nodes: transforms, layers, one object node and its subtree
//   templates and instancing: LoadTemplate, Instantiate, the loader of ".json" resources

#include "rt/core/Template.h"

#include "rt/core/Assert.h"
#include "rt/core/JsonFault.h"
#include "rt/core/Layers.h"
#include "rt/core/Lifecycle.h"
#include "rt/core/Log.h"
#include "rt/core/MathUtil.h"
#include "rt/core/RectTransform.h"
#include "rt/core/Reflect.h"
#include "rt/core/Scene.h"
#include "rt/core/TypeRegistry.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_map>

namespace rt {

using nlohmann::json;

// --- cloning ----------------------------------------------------------------------------------
namespace {

// Tells what FieldSlot::source points at, so the replayer can check that it takes the kind of
// value that was recorded at that position.
enum class SlotKind : uint8_t { Bool, Int32, Int64, Float, Double, String, Vec2, Vec3, Vec4, Quat, Ref, Asset, Enum, Array, Struct };

// One recorded field: its kind and the address of the value inside the source object. The value
// itself is not copied, so a slot is good only while the source component lives and its fields
// stay where they are.
struct FieldSlot {
    SlotKind kind;
    const void* source;
    // For an enum this holds the byte size of its storage instead; for other single values it is
    // 0.
    size_t count; // arrays: element count
};

// Flattens one component's Reflect pass into a list of slots. Struct borders leave no slot, while
// an array puts its length ahead of its elements: three floats in an array become Array with count
// 3, then three Float slots.
class FieldRecorder final : public FieldVisitor {
public:
    explicit FieldRecorder(std::vector<FieldSlot>& slots) : m_slots(slots) {}
    void Visit(std::string_view, bool& v) override { Add(SlotKind::Bool, &v); }
    void Visit(std::string_view, int32_t& v) override { Add(SlotKind::Int32, &v); }
    void Visit(std::string_view, int64_t& v) override { Add(SlotKind::Int64, &v); }
    void Visit(std::string_view, float& v) override { Add(SlotKind::Float, &v); }
    void Visit(std::string_view, double& v) override { Add(SlotKind::Double, &v); }
    void Visit(std::string_view, std::string& v) override { Add(SlotKind::String, &v); }
    void Visit(std::string_view, glm::vec2& v) override { Add(SlotKind::Vec2, &v); }
    void Visit(std::string_view, glm::vec3& v) override { Add(SlotKind::Vec3, &v); }
    void Visit(std::string_view, glm::vec4& v) override { Add(SlotKind::Vec4, &v); }
    void Visit(std::string_view, glm::quat& v) override { Add(SlotKind::Quat, &v); }
    // The wrapper is passed by value, but its id refers to the component's own field, so the
    // address stays good after this call. The asset wrapper below works the same way.
    void Visit(std::string_view, RefField f) override { Add(SlotKind::Ref, &f.id); }
    void Visit(std::string_view, AssetField f) override { Add(SlotKind::Asset, &f.asset); }
    void Visit(std::string_view, EnumField f) override { m_slots.push_back({SlotKind::Enum, f.storage, f.size}); }
    bool BeginStruct(std::string_view) override { return true; }
    void EndStruct() override {}
    bool BeginArray(std::string_view, size_t& count) override {
        m_slots.push_back({SlotKind::Array, nullptr, count});
        return true;
    }
    void EndArray() override {}

private:
    void Add(SlotKind kind, const void* p) { m_slots.push_back({kind, p, 0}); }
    std::vector<FieldSlot>& m_slots;
};

using RemapTable = std::unordered_map<uint32_t, ObjectId>; // source slot index -> clone id

// Second half of a field copy: visits the clone's fields and gives each one the next recorded
// value. Matching is by position and kind, not by name, so a Reflect that visits different fields
// for a fresh object than for its source breaks the copy.
class FieldReplayer final : public FieldVisitor {
public:
    FieldReplayer(const std::vector<FieldSlot>& slots, const RemapTable& remap) : m_slots(slots), m_remap(remap) {}
    void Visit(std::string_view, bool& v) override { v = Take<bool>(SlotKind::Bool); }
    void Visit(std::string_view, int32_t& v) override { v = Take<int32_t>(SlotKind::Int32); }
    void Visit(std::string_view, int64_t& v) override { v = Take<int64_t>(SlotKind::Int64); }
    void Visit(std::string_view, float& v) override { v = Take<float>(SlotKind::Float); }
    void Visit(std::string_view, double& v) override { v = Take<double>(SlotKind::Double); }
    void Visit(std::string_view, std::string& v) override { v = Take<std::string>(SlotKind::String); }
    void Visit(std::string_view, glm::vec2& v) override { v = Take<glm::vec2>(SlotKind::Vec2); }
    void Visit(std::string_view, glm::vec3& v) override { v = Take<glm::vec3>(SlotKind::Vec3); }
    void Visit(std::string_view, glm::vec4& v) override { v = Take<glm::vec4>(SlotKind::Vec4); }
    void Visit(std::string_view, glm::quat& v) override { v = Take<glm::quat>(SlotKind::Quat); }
    // A reference to something inside the cloned tree is turned to its copy; one that points
    // outside keeps its target. If the source's field names child slot 12 and the table maps 12 to
    // the new child, the clone refers to its own child. The table knows slot indexes only, so an
    // id that no longer resolves is passed on unchanged even when its index is in the table.
    void Visit(std::string_view, RefField f) override {
        const ObjectId source = Take<ObjectId>(SlotKind::Ref);
        auto it = source.index ? m_remap.find(source.index) : m_remap.end();
        f.id = it != m_remap.end() && ObjectStore::Resolve(source) ? it->second : source;
    }
    void Visit(std::string_view, AssetField f) override { f.asset = Take<std::shared_ptr<Asset>>(SlotKind::Asset); }
    void Visit(std::string_view, EnumField f) override {
        // The enum's real type is not known here, so its bytes are copied, and both sides must
        // have the same size.
        const FieldSlot& slot = Next(SlotKind::Enum);
        WRK_ASSERT(slot.count == f.size, "An enum field changed size between two objects of one type.");
        std::memcpy(f.storage, slot.source, f.size);
    }
    bool BeginStruct(std::string_view) override { return true; }
    void EndStruct() override {}
    bool BeginArray(std::string_view, size_t& count) override {
        const FieldSlot& slot = Next(SlotKind::Array);
        // Handing back the source's length lets the clone's array visit as many elements as were
        // recorded; with another length the slots after it would no longer line up.
        count = slot.count;
        return true;
    }
    void EndArray() override {}

private:
    // Gives out the slots strictly in order. Apart from the assert nothing uses kind, hence the
    // cast to void for builds where the assert expands to nothing.
    const FieldSlot& Next(SlotKind kind) {
        WRK_ASSERT(m_next < m_slots.size() && m_slots[m_next].kind == kind,
                   "Reflect must visit the same fields in the same order for every object of a type.");
        (void)kind;
        return m_slots[m_next++];
    }
    template <class T>
    const T& Take(SlotKind kind) { return *static_cast<const T*>(Next(kind).source); }

    const std::vector<FieldSlot>& m_slots;
    const RemapTable& m_remap;
    size_t m_next = 0;
};

} // namespace

// --- loading fields ---------------------------------------------------------------------------
namespace {

// The first thing wrong in a template. Later failures do not replace it, so the log names the
// cause and not what followed from it.
struct LoadError {
    std::string where;   // JSON pointer
    std::string message;
};

// A "#id" or "/path" reference met while fields are read. Its target may be an object further down
// the file, so LoadTemplate fills in *id once the whole tree exists; accept turns the found object
// into the type the field needs, or gives null.
struct PendingRef {
    ObjectId* id;
    Object* (*accept)(Object*);
    std::string key;
    std::string where;
};

// Fills a component's fields from JSON by name as Reflect visits them. A key that is absent leaves
// the field at the value it had. After the first error, Child returns null for every further
// field, so the rest of the pass writes nothing and the caller needs to look at the error only
// once, at the end.
class JsonFieldReader final : public FieldVisitor {
public:
    JsonFieldReader(const json& fields, std::string where, std::vector<PendingRef>& pending,
                    std::vector<std::shared_ptr<Asset>>& deps, std::optional<LoadError>& error)
        : m_pending(pending), m_deps(deps), m_error(error) {
        // The bottom frame is the component's "fields" object. It keeps a pointer to the JSON
        // node, so the node must outlive the reader.
        m_stack.push_back({&fields, std::move(where), {}, 0});
    }

    // Reports the first key of the fields object that no Reflect call asked for.
    void CheckUnknown(std::string_view typeName) { CheckFrame(m_stack.back(), typeName); }

    void Visit(std::string_view n, bool& v) override {
        if (const json* j = Child(n); j && Expect(*j, j->is_boolean(), "a boolean")) v = j->get<bool>();
    }
    void Visit(std::string_view n, int32_t& v) override {
        if (const json* j = Child(n); j && Expect(*j, j->is_number_integer(), "an integer")) v = j->get<int32_t>();
    }
    void Visit(std::string_view n, int64_t& v) override {
        if (const json* j = Child(n); j && Expect(*j, j->is_number_integer(), "an integer")) v = j->get<int64_t>();
    }
    void Visit(std::string_view n, EnumField f) override {
        const json* j = Child(n);
        if (!j || !Expect(*j, j->is_number_integer(), "an integer")) return;
        const int64_t value = j->get<int64_t>();
        // A negative valueCount means the number of values is not known, and anything that fits 32
        // bits passes. With a valueCount of 3 the values 0 to 2 pass, and 3 fails with "expected
        // one of 0 to 2, not 3".
        const bool known = f.valueCount < 0 ? value >= INT32_MIN && value <= INT32_MAX : value >= 0 && value < f.valueCount;
        const std::string range = (f.valueCount < 0 ? "a 32-bit integer" : "one of 0 to " + std::to_string(f.valueCount - 1)) +
                                  ", not " + std::to_string(value);
        if (!Expect(*j, known, range.c_str())) return;
        f.Set(value);
    }
    void Visit(std::string_view n, float& v) override {
        if (const json* j = Child(n); j && Expect(*j, j->is_number(), "a number")) v = j->get<float>();
    }
    void Visit(std::string_view n, double& v) override {
        if (const json* j = Child(n); j && Expect(*j, j->is_number(), "a number")) v = j->get<double>();
    }
    void Visit(std::string_view n, std::string& v) override {
        if (const json* j = Child(n); j && Expect(*j, j->is_string(), "a string")) v = j->get<std::string>();
    }
    void Visit(std::string_view n, glm::vec2& v) override { ReadVec(n, &v.x, 2); }
    void Visit(std::string_view n, glm::vec3& v) override { ReadVec(n, &v.x, 3); }
    void Visit(std::string_view n, glm::vec4& v) override { ReadVec(n, &v.x, 4); }
    void Visit(std::string_view n, glm::quat& v) override {
        // Rotations are written in the file as three Euler angles. The quaternion is replaced only
        // if all three were read; otherwise it is left exactly as it was, without a trip through
        // angles and back.
        glm::vec3 euler = QuatToEuler(v);
        if (ReadVec(n, &euler.x, 3)) v = EulerToQuat(euler);
    }
    void Visit(std::string_view n, RefField f) override {
        const json* j = Child(n);
        if (!j) return;
        if (j->is_null()) {
            f.id = {};
            return;
        }
        if (!Expect(*j, j->is_string(), "a reference (\"#id\", \"/path\" or a template path)")) return;
        const std::string key = j->get<std::string>();
        // These two forms point inside the template being read and have to wait. Any other text is
        // the path of another template, which can be loaded and resolved at once.
        if (!key.empty() && (key[0] == '#' || key[0] == '/')) {
            m_pending.push_back({&f.id, f.accept, key, Where(n)});
            return;
        }
        std::shared_ptr<Prefab> prefab = Resources::Load<Prefab>(key);
        if (!prefab || !prefab->root()) {
            Fail(Where(n), "no template at '" + key + "'");
            return;
        }
        // The field gets the other template's root object, or a component that accept finds from
        // that root.
        Object* target = f.accept(prefab->root());
        if (!target) {
            Fail(Where(n), "template '" + key + "' has no component the field needs");
            return;
        }
        // A Prefab destroys its tree when it goes, and the field holds just an id. Keeping the
        // prefab among the dependencies is what keeps the target alive.
        m_deps.push_back(prefab);
        f.id = target->Id();
    }
    void Visit(std::string_view n, AssetField f) override {
        const json* j = Child(n);
        if (!j) return;
        if (j->is_null()) {
            f.asset.reset();
            return;
        }
        if (!Expect(*j, j->is_string(), "a resource path")) return;
        const std::string path = j->get<std::string>();
        std::shared_ptr<Asset> asset = Resources::LoadTyped(f.type, path);
        if (!asset) {
            Fail(Where(n), "no resource at '" + path + "'");
            return;
        }
        m_deps.push_back(asset);
        f.asset = std::move(asset);
    }
    // Reports a key that is absent, which the Visit calls let pass. It looks the name up without
    // marking it as seen.
    void Required(std::string_view n) override {
        if (m_error) return;
        const Frame& f = m_stack.back();
        if (f.node->is_object() && f.node->find(n) == f.node->end()) Fail(Where(n), "missing field '" + std::string(n) + "'");
    }
    void OutOfRange(std::string_view n, const std::string& value, double min, double max) override {
        Fail(Where(n), "expected a value from " + detail::NumberText(min) + " to " + detail::NumberText(max) + ", not " + value);
    }
    // On false no frame was pushed, so EndStruct must be called only after a true result; the same
    // goes for BeginArray and EndArray.
    bool BeginStruct(std::string_view n) override {
        const json* j = Child(n);
        if (!j || !Expect(*j, j->is_object(), "an object")) return false;
        // Where runs before the push, so the path is worked out in the enclosing frame: a key in
        // an object, an index in an array.
        m_stack.push_back({j, Where(n), {}, 0});
        return true;
    }
    void EndStruct() override {
        // By now each field of the struct has been asked for, so a key that is still unseen is one
        // the type does not have.
        CheckFrame(m_stack.back(), "struct");
        m_stack.pop_back();
    }
    bool BeginArray(std::string_view n, size_t& count) override {
        const json* j = Child(n);
        if (!j || !Expect(*j, j->is_array(), "an array")) return false;
        count = j->size();
        m_stack.push_back({j, Where(n), {}, 0});
        return true;
    }
    void EndArray() override { m_stack.pop_back(); }

private:
    // One open JSON object or array. Objects use seen, the names asked for so far; arrays use
    // nextIndex, the element to hand out next.
    struct Frame {
        const json* node;
        std::string where;
        std::vector<std::string> seen;
        size_t nextIndex;
    };

    std::string Where(std::string_view name) const {
        const Frame& f = m_stack.back();
        // Child has already moved nextIndex past the element being read, so the element's own
        // index is one less: while the second element is read, nextIndex is 2 and the path ends in
        // "/1".
        if (f.node->is_array()) return f.where + "/" + std::to_string(f.nextIndex == 0 ? 0 : f.nextIndex - 1);
        return f.where + "/" + std::string(name);
    }
    // Finds the JSON value for the field being visited, or null when the field should be left
    // alone. In an array the name is ignored and each call takes the next element.
    const json* Child(std::string_view name) {
        if (m_error) return nullptr;
        Frame& f = m_stack.back();
        if (f.node->is_array()) {
            if (f.nextIndex >= f.node->size()) return nullptr;
            return &(*f.node)[f.nextIndex++];
        }
        // Noted before the look-up, so that an absent key still counts as known to the type.
        f.seen.emplace_back(name);
        auto it = f.node->find(name);
        return it == f.node->end() ? nullptr : &*it;
    }
    // Must follow a Child call on the same frame: the error path is taken from the name or element
    // that Child handed out last. Returns ok unchanged, so that callers can test it.
    bool Expect(const json&, bool ok, const char* what) {
        if (!ok && !m_error) {
            const Frame& f = m_stack.back();
            const std::string where = f.node->is_array() ? f.where + "/" + std::to_string(f.nextIndex - 1)
                                                         : f.where + "/" + f.seen.back();
            m_error = LoadError{where, std::string("expected ") + what};
        }
        return ok;
    }
    // Writes through out only after the length and each element have been checked, so a bad array
    // never leaves a vector half filled. The size is 2, 3 or 4, which also picks the error text.
    bool ReadVec(std::string_view n, float* out, size_t size) {
        const json* j = Child(n);
        if (!j) return false;
        bool ok = j->is_array() && j->size() == size;
        for (size_t i = 0; ok && i < size; ++i) ok = (*j)[i].is_number();
        const char* what[] = {"", "", "an array of 2 numbers", "an array of 3 numbers", "an array of 4 numbers"};
        if (!Expect(*j, ok, what[size])) return false;
        for (size_t i = 0; i < size; ++i) out[i] = (*j)[i].get<float>();
        return true;
    }
    // Turns a misspelt field name into a load error instead of a silently ignored setting. Array
    // frames have no names to check.
    void CheckFrame(const Frame& f, std::string_view typeName) {
        if (m_error || !f.node->is_object()) return;
        for (auto it = f.node->begin(); it != f.node->end(); ++it) {
            if (std::find(f.seen.begin(), f.seen.end(), it.key()) == f.seen.end()) {
                m_error = LoadError{f.where + "/" + it.key(), "unknown field '" + it.key() + "' of " + std::string(typeName)};
                return;
            }
        }
    }
    void Fail(std::string where, std::string message) {
        if (!m_error) m_error = LoadError{std::move(where), std::move(message)};
    }

    std::vector<Frame> m_stack;
    std::vector<PendingRef>& m_pending;
    std::vector<std::shared_ptr<Asset>>& m_deps;
    std::optional<LoadError>& m_error;
};

} // namespace

namespace {
// State shared by all nodes of one template file while it is read. A nested template is loaded
// with a context of its own, so its ids and pending references do not mix with these.
struct TemplateLoadContext {
    std::string source;
    std::optional<LoadError> error;
    // Holds objects and components alike, which is why an id must be unique across both.
    std::unordered_map<std::string, Object*> ids;
    std::vector<PendingRef> pending;
    std::vector<std::shared_ptr<Asset>> deps;
    // The first object made. Everything built later hangs below it, so destroying it clears up a
    // failed load.
    GameObject* root = nullptr;
    int depth = 0; // nesting level of the node being built; the root is 0
    void Fail(std::string where, std::string message) {
        if (!error) error = LoadError{std::move(where), std::move(message)};
    }
};

} // namespace

// --- the template builder ---------------------------------------------------------------------
class TemplateBuilder {
public:
    // Makes an object and hands its ownership to ObjectStore; callers get a plain pointer. A child
    // joins its parent's scene, a live object without a parent joins the active scene, and a
    // template's root belongs to no scene.
    static GameObject* NewObject(std::string name, bool rect, Transform* parent, bool isTemplate) {
        Scene* scene = nullptr;
        if (parent) {
            scene = parent->gameObject()->scene();
        } else if (!isTemplate) {
            scene = &SceneManager::ActiveScene();
        }
        std::unique_ptr<GameObject> go(new GameObject(std::move(name), rect, parent, scene, isTemplate));
        return ObjectStore::Adopt(std::move(go));
    }

    // Sets just the flag, for objects still under construction.
    static void SetActiveSelf(GameObject* go, bool active) { go->m_activeSelf = active; }

    // Copies the objects, transforms and component instances of a subtree, but not the components'
    // fields. Those wait in pairs, because a field may refer to an object that comes later in the
    // walk and has no entry in remap yet.
    static GameObject* CloneTree(const GameObject* src, Transform* parent, bool isTemplate, RemapTable& remap,
                                 std::vector<std::pair<const Component*, Component*>>& pairs) {
        const bool rect = dynamic_cast<const RectTransform*>(src->transform()) != nullptr;
        GameObject* clone = NewObject(src->name(), rect, parent, isTemplate);
        clone->m_tag = src->m_tag;
        clone->m_layer = src->m_layer;
        clone->m_activeSelf = src->m_activeSelf;
        // An object and its transform have separate ids and a field may hold either, so both are
        // entered.
        remap[src->Id().index] = clone->Id();
        remap[src->transform()->Id().index] = clone->transform()->Id();
        CopyTransform(*src->transform(), *clone->transform());
        // Entry 0 is the transform, which came with the new object and is copied by CopyTransform.
        for (size_t i = 1; i < src->m_components.size(); ++i) {
            const Component* c = src->m_components[i].get();
            // A component on its way out is not copied and gets no entry in remap; a reference to
            // it in the clone keeps the source's target.
            if (c->IsDestroyRequested()) continue;
            const ComponentType* type = TypeRegistry::Find(typeid(*c));
            WRK_ASSERT(type, "Instantiate met a component type that is not registered (RT_REGISTER_COMPONENT).");
            std::unique_ptr<Component> copy = type->create();
            Component* raw = copy.get();
            // Set before Attach, so the component joins its object with its final enabled state.
            if (auto* b = dynamic_cast<const Behaviour*>(c)) static_cast<Behaviour*>(raw)->SetEnabled(b->enabled());
            clone->Attach(std::move(copy));
            remap[c->Id().index] = raw->Id();
            pairs.emplace_back(c, raw);
        }
        for (const Transform* child : src->transform()->children()) {
            if (!child->gameObject()->IsDestroyRequested()) {
                CloneTree(child->gameObject(), clone->transform(), isTemplate, remap, pairs);
            }
        }
        return clone;
    }

    // Copies the local placement only; the parent may differ. The destination must be of the same
    // kind as the source, which CloneTree ensures by making a rect for a rect, and the static_cast
    // below depends on it.
    static void CopyTransform(const Transform& src, Transform& dst) {
        if (auto* s = dynamic_cast<const RectTransform*>(&src)) {
            auto* d = static_cast<RectTransform*>(&dst);
            d->SetAnchorMin(s->anchorMin());
            d->SetAnchorMax(s->anchorMax());
            d->SetPivot(s->pivot());
            d->SetSizeDelta(s->sizeDelta());
            d->SetAnchoredPosition(s->anchoredPosition());
        }
        dst.m_localRotation = src.m_localRotation;
        dst.m_localScale = src.m_localScale;
        // The copy keeps the original's anchored position: its local position is not a write.
        dst.m_localPosition = src.m_localPosition;
        // The three fields above were written directly and not through setters, so Touch is called
        // here, once they all hold their final values.
        dst.Touch();
    }

    // Copies a tree in three steps: make all objects and components, copy the fields with
    // references remapped, then wake the result. When find is given, *found receives the copy of
    // that component; the caller sets it to null beforehand.
    static GameObject* Clone(const GameObject* original, Transform* parent, bool isTemplate,
                             const Component* find = nullptr, Component** found = nullptr) {
        WRK_ASSERT(original, "Instantiate of a null object.");
        // The tables are kept between calls to reuse their memory, which is why they are cleared
        // at the start. They must be finished with before WakeTree: component code that runs there
        // may instantiate again and overwrite them.
        thread_local RemapTable remap;
        thread_local std::vector<std::pair<const Component*, Component*>> pairs;
        thread_local std::vector<FieldSlot> slots;
        remap.clear();
        pairs.clear();
        // Holds back waking, so that no component starts while its fields still have their default
        // values.
        Lifecycle::BeginDeferWake();
        GameObject* root = CloneTree(original, parent, isTemplate, remap, pairs);
        for (auto& [src, dst] : pairs) {
            slots.clear();
            FieldRecorder recorder(slots);
            // Reflect is not const because the same function also writes fields. The recorder only
            // takes addresses, so the source is not changed.
            const_cast<Component*>(src)->Reflect(recorder);
            FieldReplayer replayer(slots, remap);
            dst->Reflect(replayer);
            if (src == find && found) *found = dst;
        }
        // Transforms are never entered in pairs, so the copy of one is found through the id table
        // instead. If find was being destroyed and therefore not copied, *found stays null.
        if (find && found && !*found) {
            if (auto it = remap.find(find->Id().index); it != remap.end()) *found = static_cast<Component*>(ObjectStore::Resolve(it->second));
        }
        Lifecycle::EndDeferWake();
        Lifecycle::WakeTree(root);
        return root;
    }

    // Clones every child of `root` as a root of the active scene, with one remap for all of them.
    static std::vector<GameObject*> CloneChildrenAsRoots(const GameObject* root) {
        RemapTable remap;
        std::vector<std::pair<const Component*, Component*>> pairs;
        std::vector<FieldSlot> slots;
        std::vector<GameObject*> roots;
        Lifecycle::BeginDeferWake();
        for (const Transform* child : root->transform()->children()) {
            if (child->gameObject()->IsDestroyRequested()) continue;
            roots.push_back(CloneTree(child->gameObject(), nullptr, false, remap, pairs));
        }
        // Starts only after all roots are cloned, so a field in the first root can refer to an
        // object in the last. The container object itself is not cloned and has no entry in the
        // table: a reference to it keeps pointing into the template.
        for (auto& [src, dst] : pairs) {
            slots.clear();
            FieldRecorder recorder(slots);
            const_cast<Component*>(src)->Reflect(recorder);
            FieldReplayer replayer(slots, remap);
            dst->Reflect(replayer);
        }
        Lifecycle::EndDeferWake();
        // Copy: waking may move roots to another scene (objects that survive scene loads).
        for (GameObject* go : std::vector<GameObject*>(roots)) Lifecycle::WakeTree(go);
        return roots;
    }

    // Builds one object node (and its subtree) of a template file.
    static GameObject* BuildNode(const json& node, const std::string& where, Transform* parent, TemplateLoadContext& ctx);
    static void SetRoot(Prefab& prefab, GameObject* root) { prefab.m_root = root; }
    // Ties the lifetime of the loaded assets and nested templates to the prefab whose fields use
    // them.
    static void AddDependencies(Prefab& prefab, std::vector<std::shared_ptr<Asset>> deps) {
        prefab.m_dependencies = std::move(deps);
    }
};


// --- reading object nodes ---------------------------------------------------------------------

namespace {

// Levels of the object tree under `root`, itself included; walked without recursion.
int TreeHeight(const GameObject* root) {
    // A lone object has height 1; a root with a child and a grandchild has height 3. The pending
    // nodes are kept in a vector, each with its level.
    int height = 0;
    std::vector<std::pair<const Transform*, int>> open{{root->transform(), 1}};
    while (!open.empty()) {
        const auto [t, level] = open.back();
        open.pop_back();
        height = std::max(height, level);
        for (const Transform* child : t->children()) open.emplace_back(child, level + 1);
    }
    return height;
}

// Every number of a transform (m, px, degrees, scale factors) lies within this many units either
// way; beyond it layout and physics lose all precision (a size of 1e30 cannot be drawn or hit).
constexpr double kMaxTransformNumber = 1e6;

// Reads an optional array of n numbers. True means out was written in full. False means either
// that the key is absent, which is no error, or that the value was refused, which is noted in ctx;
// out is untouched in both cases.
bool ReadVecKey(const json& obj, const char* key, float* out, size_t n, const std::string& where, TemplateLoadContext& ctx) {
    auto it = obj.find(key);
    if (it == obj.end()) return false;
    bool ok = it->is_array() && it->size() == n;
    for (size_t i = 0; ok && i < n; ++i) ok = (*it)[i].is_number();
    if (!ok) {
        ctx.Fail(where + "/" + key, "expected an array of " + std::to_string(n) + " numbers");
        return false;
    }
    // The limit is tested on the double, before the value is narrowed to float, and for all
    // numbers before the first is stored. So [0, 2000000, 0] is refused as a whole and the message
    // names the 2000000.
    for (size_t i = 0; i < n; ++i) {
        const double value = (*it)[i].get<double>();
        if (value >= -kMaxTransformNumber && value <= kMaxTransformNumber) continue;
        ctx.Fail(where + "/" + key, "expected values from " + detail::NumberText(-kMaxTransformNumber) + " to " +
                                        detail::NumberText(kMaxTransformNumber) + ", not " + detail::NumberText(value));
        return false;
    }
    for (size_t i = 0; i < n; ++i) out[i] = (*it)[i].get<float>();
    return true;
}

// Applies the keys that are present and leaves the rest alone. On a nested template that means
// overriding single values of the copy while the others stay as that template set them.
void ReadTransform(const json& t, const std::string& where, Transform& transform, TemplateLoadContext& ctx) {
    if (!t.is_object()) {
        ctx.Fail(where, "expected an object");
        return;
    }
    static const char* known[] = {"position", "rotation", "scale", "anchorMin", "anchorMax", "pivot",
                                  "anchoredPosition", "sizeDelta"};
    // Names are checked before anything is applied, so a misspelt key stops the read with the
    // transform unchanged.
    for (auto it = t.begin(); it != t.end(); ++it) {
        if (std::find_if(std::begin(known), std::end(known), [&](const char* k) { return it.key() == k; }) == std::end(known)) {
            ctx.Fail(where + "/" + it.key(), "unknown transform field '" + it.key() + "'");
            return;
        }
    }
    glm::vec3 v3;
    if (ReadVecKey(t, "rotation", &v3.x, 3, where, ctx)) transform.SetLocalEulerAngles(v3);
    if (ReadVecKey(t, "scale", &v3.x, 3, where, ctx)) transform.SetLocalScale(v3);
    if (auto* rect = dynamic_cast<RectTransform*>(&transform)) {
        glm::vec2 v2;
        if (ReadVecKey(t, "anchorMin", &v2.x, 2, where, ctx)) rect->SetAnchorMin(v2);
        if (ReadVecKey(t, "anchorMax", &v2.x, 2, where, ctx)) rect->SetAnchorMax(v2);
        if (ReadVecKey(t, "pivot", &v2.x, 2, where, ctx)) rect->SetPivot(v2);
        if (ReadVecKey(t, "sizeDelta", &v2.x, 2, where, ctx)) rect->SetSizeDelta(v2);
        if (ReadVecKey(t, "anchoredPosition", &v2.x, 2, where, ctx)) rect->SetAnchoredPosition(v2);
    }
    // Last, so that on a rect it is placed with the rect's final anchors (as a write from code).
    if (ReadVecKey(t, "position", &v3.x, 3, where, ctx)) transform.SetLocalPosition(v3);
}

// Takes a layer as a number from 0 to 31 or as a name. On false, layer may already hold a refused
// value, so callers must not use it.
bool ReadLayer(const json& value, int& layer) {
    if (value.is_number_integer()) {
        layer = value.get<int>();
        return layer >= 0 && layer < 32;
    }
    if (value.is_string()) {
        layer = Layers::NameToLayer(value.get<std::string>());
        return layer >= 0;
    }
    return false;
}

} // namespace

// Builds one node, then its children, depth first. Null means an error is in ctx; whatever was
// made by then stays attached below ctx.root, and LoadTemplate destroys it there. Callers stop at
// the first null.
GameObject* TemplateBuilder::BuildNode(const json& node, const std::string& where, Transform* parent, TemplateLoadContext& ctx) {
    if (!node.is_object()) {
        ctx.Fail(where, "expected an object");
        return nullptr;
    }
    static const char* known[] = {"name", "id", "tag", "layer", "active", "transform", "rectTransform",
                                  "components", "children", "template"};
    for (auto it = node.begin(); it != node.end(); ++it) {
        if (std::find_if(std::begin(known), std::end(known), [&](const char* k) { return it.key() == k; }) == std::end(known)) {
            ctx.Fail(where + "/" + it.key(), "unknown key '" + it.key() + "'");
            return nullptr;
        }
    }

    GameObject* go = nullptr;
    if (auto t = node.find("template"); t != node.end()) {
        // A nested template: a copy of another template's tree, with this node's overrides.
        if (!t->is_string()) {
            ctx.Fail(where + "/template", "expected a template path");
            return nullptr;
        }
        // May read another file and so start a whole LoadTemplate inside this one; the ".json"
        // loader refuses a template that comes back to itself this way.
        std::shared_ptr<Prefab> nested = Resources::Load<Prefab>(t->get<std::string>());
        if (!nested || !nested->root()) {
            ctx.Fail(where + "/template", "no template at '" + t->get<std::string>() + "'");
            return nullptr;
        }
        // The nested root sits at ctx.depth, so its deepest object is at depth plus height minus
        // 1, and that must stay below the limit. With a limit of 10, a node at depth 8 may take a
        // tree of 2 levels but not one of 3.
        if (ctx.depth + TreeHeight(nested->root()) > kMaxTemplateDepth) {
            ctx.Fail(where + "/template", "'" + t->get<std::string>() + "' placed here nests objects more than " +
                                              std::to_string(kMaxTemplateDepth) + " levels deep");
            return nullptr;
        }
        // The copy's fields may use assets that the nested template holds, and references it could
        // not remap still point at objects that template owns, so it has to stay loaded.
        ctx.deps.push_back(nested);
        WRK_ASSERT(parent, "A nested template is a child node.");
        // Copied as a template, because it becomes part of one. Ids used inside the nested file
        // are not carried over; this file can name the copy's root by "id" and objects deeper down
        // by "/path".
        go = Clone(nested->root(), parent, true);
        if (node.contains("components") || node.contains("children")) {
            ctx.Fail(where, "a nested template takes only name, id, tag, layer, active and transform");
            return nullptr;
        }
    } else {
        auto name = node.find("name");
        if (name == node.end() || !name->is_string()) {
            ctx.Fail(where + "/name", "every object needs a \"name\" string");
            return nullptr;
        }
        go = NewObject(name->get<std::string>(), node.contains("rectTransform"), parent, true);
    }
    // Noted as soon as the object exists, so that a failure further down can still clean it up.
    if (!ctx.root) ctx.root = go;

    // For a nested template this replaces the name that came with the copy; a plain object already
    // has it.
    if (auto name = node.find("name"); name != node.end() && name->is_string()) go->SetName(name->get<std::string>());
    if (auto tag = node.find("tag"); tag != node.end()) {
        if (!tag->is_string()) return ctx.Fail(where + "/tag", "expected a string"), nullptr;
        go->SetTag(tag->get<std::string>());
    }
    if (auto layer = node.find("layer"); layer != node.end()) {
        int index = 0;
        if (!ReadLayer(*layer, index)) return ctx.Fail(where + "/layer", "unknown layer " + layer->dump()), nullptr;
        go->SetLayer(index);
    }
    if (auto active = node.find("active"); active != node.end()) {
        if (!active->is_boolean()) return ctx.Fail(where + "/active", "expected a boolean"), nullptr;
        SetActiveSelf(go, active->get<bool>());
    }
    // emplace refuses a key that is already there, so one test catches both a wrong type and a
    // repeated id.
    if (auto id = node.find("id"); id != node.end()) {
        if (!id->is_string() || !ctx.ids.emplace(id->get<std::string>(), go).second) {
            return ctx.Fail(where + "/id", "ids must be unique strings"), nullptr;
        }
    }
    const char* transformKey = node.contains("rectTransform") ? "rectTransform" : "transform";
    if (auto t = node.find(transformKey); t != node.end()) ReadTransform(*t, where + "/" + transformKey, *go->transform(), ctx);
    // ReadTransform has no result of its own; this is where its errors stop the build.
    if (ctx.error) return nullptr;

    if (auto components = node.find("components"); components != node.end()) {
        if (!components->is_array()) return ctx.Fail(where + "/components", "expected an array"), nullptr;
        for (size_t i = 0; i < components->size(); ++i) {
            const json& cj = (*components)[i];
            const std::string cwhere = where + "/components/" + std::to_string(i);
            if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
                return ctx.Fail(cwhere, "a component needs a \"type\" string"), nullptr;
            }
            for (auto it = cj.begin(); it != cj.end(); ++it) {
                if (it.key() != "type" && it.key() != "id" && it.key() != "fields" && it.key() != "enabled") {
                    return ctx.Fail(cwhere + "/" + it.key(), "unknown key '" + it.key() + "'"), nullptr;
                }
            }
            const std::string typeName = cj["type"].get<std::string>();
            // Added by its registered name and in file order. A null result is taken to mean that
            // the name is unknown.
            Component* component = go->AddComponentByName(typeName);
            if (!component) return ctx.Fail(cwhere + "/type", "unknown component type '" + typeName + "'"), nullptr;
            if (auto enabled = cj.find("enabled"); enabled != cj.end()) {
                auto* b = dynamic_cast<Behaviour*>(component);
                if (!b || !enabled->is_boolean()) return ctx.Fail(cwhere + "/enabled", "only behaviours take a boolean \"enabled\""), nullptr;
                b->SetEnabled(enabled->get<bool>());
            }
            if (auto id = cj.find("id"); id != cj.end()) {
                if (!id->is_string() || !ctx.ids.emplace(id->get<std::string>(), component).second) {
                    return ctx.Fail(cwhere + "/id", "ids must be unique strings"), nullptr;
                }
            }
            // A component without "fields" is still read, against this empty object, so that its
            // required fields are reported as missing. It is static because the reader keeps a
            // pointer to the node it is given.
            static const json empty = json::object();
            auto fields = cj.find("fields");
            if (fields != cj.end() && !fields->is_object()) return ctx.Fail(cwhere + "/fields", "expected an object"), nullptr;
            JsonFieldReader reader(fields != cj.end() ? *fields : empty, cwhere + "/fields", ctx.pending, ctx.deps, ctx.error);
            // Writes the plain values now; references inside this template are put in ctx.pending.
            component->Reflect(reader);
            // Has to come after Reflect, which is what fills the list of names the type knows.
            reader.CheckUnknown(typeName);
            if (ctx.error) return nullptr;
        }
    }
    if (auto children = node.find("children"); children != node.end()) {
        if (!children->is_array()) return ctx.Fail(where + "/children", "expected an array"), nullptr;
        // Children would sit one level deeper, and the deepest level allowed is the limit minus 1.
        // An empty array adds no level and passes anywhere.
        if (!children->empty() && ctx.depth + 1 >= kMaxTemplateDepth) {
            // The path down to here is as long as the nesting: name only its ends.
            const std::string at = where.size() > 60 ? where.substr(0, 22) + "/..." + where.substr(where.size() - 22) : where;
            return ctx.Fail(at + "/children", "objects nested more than " + std::to_string(kMaxTemplateDepth) + " levels deep"), nullptr;
        }
        // Depth is the same for all children of this node and is put back after the last one. An
        // early return leaves it raised, which does not matter because the whole load is given up
        // then.
        ++ctx.depth;
        for (size_t i = 0; i < children->size(); ++i) {
            if (!BuildNode((*children)[i], where + "/children/" + std::to_string(i), go->transform(), ctx)) return nullptr;
        }
        --ctx.depth;
    }
    return go;
}

// --- templates and instancing -----------------------------------------------------------------

Prefab::~Prefab() {
    // A prefab that was never given a root has nothing to destroy. The tree goes before the
    // dependencies, since members are released after this body, so assets and nested templates
    // outlive the objects that refer to them.
    if (GameObject* root = m_root.Get()) Lifecycle::DestroyImmediate(root);
}

// Parses the text, builds the tree, then resolves the references inside it. The result is a
// complete prefab or null; on null the reason has been logged and the partly built tree destroyed.
std::shared_ptr<Prefab> LoadTemplate(std::string_view text, std::string_view sourceName) {
    json doc;
    try {
        doc = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        Log::Error("[Template] " + std::string(sourceName) + ": syntax error at byte " + std::to_string(e.byte) + ": " + e.what());
        return nullptr;
    } catch (const json::exception& e) {
        // Reached by faults that are not syntax errors, such as a number too large for a double
        // (1e999), for which the parser throws out_of_range.
        Log::Error("[Template] " + std::string(sourceName) + ": not valid JSON: " + JsonFaultText(e));
        return nullptr;
    }
    TemplateLoadContext ctx;
    ctx.source = sourceName;
    // Keeps components from waking until the references between them are set, and is matched by
    // the EndDeferWake below on success and on failure alike.
    Lifecycle::BeginDeferWake();
    // The returned object is not needed: ctx.root holds it, and ctx.error tells whether the build
    // succeeded.
    TemplateBuilder::BuildNode(doc, "", nullptr, ctx);
    if (!ctx.error) {
        for (const PendingRef& ref : ctx.pending) {
            Object* target = nullptr;
            // Taking the first character is valid because only keys that begin with '#' or '/' are
            // made pending.
            if (ref.key[0] == '#') {
                auto it = ctx.ids.find(ref.key.substr(1));
                target = it == ctx.ids.end() ? nullptr : it->second;
            } else {
                // A path starts at the template's root: "/" is the root itself, and "/Panel/Title"
                // looks for "Panel/Title" from there. It yields an object, so accept then has to
                // pick the component if the field wants one.
                Transform* t = ref.key == "/" ? ctx.root->transform() : ctx.root->transform()->Find(std::string_view(ref.key).substr(1));
                target = t ? t->gameObject() : nullptr;
            }
            // An id may name a component directly. Null here means that the target exists but is
            // not, and does not lead to, what the field can hold; the message below tells this
            // case from a target that was not found.
            Object* accepted = target ? ref.accept(target) : nullptr;
            if (!accepted) {
                ctx.Fail(ref.where, target ? "'" + ref.key + "' is not of the field's type" : "no object '" + ref.key + "' in this template");
                break;
            }
            *ref.id = accepted->Id();
        }
    }
    Lifecycle::EndDeferWake();
    if (ctx.error) {
        Log::Error("[Template] " + std::string(sourceName) + ": at " + (ctx.error->where.empty() ? "/" : ctx.error->where) +
                   ": " + ctx.error->message);
        // There is no root if the very first node failed before its object was made.
        if (ctx.root) Lifecycle::DestroyImmediate(ctx.root);
        return nullptr;
    }
    auto prefab = std::make_shared<Prefab>();
    TemplateBuilder::SetRoot(*prefab, ctx.root);
    TemplateBuilder::AddDependencies(*prefab, std::move(ctx.deps));
    return prefab;
}

// A copy placed below a template's object becomes part of that template; any other is a live
// object, placed in its parent's scene or, without a parent, at the top of the active one.
GameObject* Instantiate(const GameObject* original, Transform* parent) {
    const bool isTemplate = parent && parent->gameObject()->IsTemplate();
    return TemplateBuilder::Clone(original, parent, isTemplate);
}

GameObject* Instantiate(const Prefab& prefab, Transform* parent) {
    WRK_ASSERT(prefab.root(), "Instantiate of an empty template.");
    return Instantiate(prefab.root(), parent);
}

// The file's root object serves only as a container: its children become scene roots, and its own
// name, transform and components are not used.
std::vector<GameObject*> InstantiateSceneObjects(const Prefab& scene) {
    WRK_ASSERT(scene.root(), "InstantiateSceneObjects of an empty template.");
    return TemplateBuilder::CloneChildrenAsRoots(scene.root());
}

namespace detail {
// Clones the whole object that owns the component, with its subtree, and returns the counterpart
// of that component in the copy. This works for a transform too, although Clone has to find that
// one by id.
Component* InstantiateForComponent(const Component* component, Transform* parent) {
    WRK_ASSERT(component, "Instantiate of a null component.");
    Component* found = nullptr;
    const bool isTemplate = parent && parent->gameObject()->IsTemplate();
    TemplateBuilder::Clone(component->gameObject(), parent, isTemplate, component, &found);
    return found;
}
} // namespace detail

namespace {
// The value is of no interest: initializing it at program start is what registers the loader, so
// that prefabs can be asked for by path.
const bool s_templateLoaderRegistered = [] {
    Resources::RegisterLoader<Prefab>({".json"}, [](const std::filesystem::path& file, std::string_view) -> std::shared_ptr<Asset> {
        // Templates being loaded, outermost first: one that comes back while it is loading
        // includes itself (directly or through others) and is refused. Main thread only.
        static std::vector<std::string> loading;
        const std::string name = file.string();
        // If a.json includes b.json and b.json includes a.json, the list holds a and b when a
        // comes up again, and the log shows "a.json -> b.json -> a.json". The null returned makes
        // b fail, and then a.
        if (std::find(loading.begin(), loading.end(), name) != loading.end()) {
            std::string chain;
            for (auto it = std::find(loading.begin(), loading.end(), name); it != loading.end(); ++it) chain += *it + " -> ";
            Log::Error("[Template] " + name + ": includes itself (" + chain + name + ")");
            return nullptr;
        }
        std::string text;
        if (!ReadFileText(file, text)) {
            Log::Error("[Template] cannot read " + file.string());
            return nullptr;
        }
        // Listed just while its own load runs, so the same template may be used many times side by
        // side; only one inside itself is refused.
        loading.push_back(name);
        std::shared_ptr<Prefab> prefab = LoadTemplate(text, name);
        loading.pop_back();
        return prefab;
    });
    return true;
}();
} // namespace

} // namespace rt
