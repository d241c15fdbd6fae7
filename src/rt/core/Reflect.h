#pragma once
// The one field visitor every component uses to list its serialised fields:
//
//   void Reflect(rt::FieldVisitor& v) override { v("m_camera", m_camera); v("_speed", _speed); }
//
// The same function serves loading from JSON, cloning (Instantiate) and reading fields by name.
// It must visit the same fields in the same order for every object of its type.
// Supported field types: bool, int32, int64, float, double, std::string, glm::vec2/3/4, glm::quat,
// enums (as integers), rt::Ref<T> to objects or components, rt::AssetRef<T> (by resource path),
// std::vector of any of these, and structs with their own `void Reflect(rt::FieldVisitor&)`.

#include "rt/core/EnumValues.h"
#include "rt/core/Object.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace rt {

class Asset;
class GameObject;
class Component;

// A handle on a loaded asset kept in a serialised field; written in JSON as its resource path.
template <class T>
class AssetRef {
public:
    AssetRef() = default;
    AssetRef(std::shared_ptr<T> asset) : m_asset(std::move(asset)) {}
    T* Get() const { return static_cast<T*>(m_asset.get()); }
    std::shared_ptr<T> Shared() const { return std::static_pointer_cast<T>(m_asset); }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return m_asset != nullptr; }
    std::shared_ptr<Asset>& RawForReflection() { return m_asset; }

private:
    std::shared_ptr<Asset> m_asset;
};

// A reference field as a visitor sees it: the handle's id, and how to accept a candidate target.
struct RefField {
    ObjectId& id;
    // Returns the object the field should hold for `candidate` (a GameObject given to a component
    // field yields that object's component of the field's type), or nullptr when unacceptable.
    Object* (*accept)(Object* candidate);
    const char* typeName;
};

struct AssetField {
    std::shared_ptr<Asset>& asset;
    std::type_index type;
};

// An enum field: its storage and size (1, 2, 4 or 8 bytes), read and written as an integer.
struct EnumField {
    void* storage;
    size_t size;
    bool isSigned;
    int64_t valueCount = -1; // the enum's kEnumValueCount (rt/core/EnumValues.h)
    int64_t Get() const;
    void Set(int64_t value) const;
};

namespace detail {
template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type { using Element = T; };
template <class T> struct IsAssetRef : std::false_type {};
template <class T> struct IsAssetRef<AssetRef<T>> : std::true_type { using Element = T; };
template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T> struct Scalar { using type = T; };
template <glm::length_t L, class T, glm::qualifier Q> struct Scalar<glm::vec<L, T, Q>> { using type = T; };
// A number as content would write it: "12", "-20", "1e+30", "0.5".
std::string NumberText(double value);

Object* AcceptGameObject(Object* candidate);
Object* ComponentOf(Object* candidate, std::type_index type, bool (*isT)(Object*));

template <class T>
Object* Accept(Object* candidate) {
    if constexpr (std::is_same_v<T, GameObject>) {
        return AcceptGameObject(candidate);
    } else {
        static_assert(std::is_base_of_v<Component, T>, "Ref fields point at GameObjects or components.");
        return ComponentOf(candidate, typeid(T), [](Object* o) { return dynamic_cast<T*>(o) != nullptr; });
    }
}
} // namespace detail

// Tag for a field content must set: v("texture", m_texture, rt::kRequired).
struct RequiredField {};
inline constexpr RequiredField kRequired{};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    template <class T>
    void operator()(std::string_view name, T& value) {
        if constexpr (std::is_enum_v<T>) {
            Visit(name, EnumField{&value, sizeof(T), std::is_signed_v<std::underlying_type_t<T>>, kEnumValueCount<T>});
        } else if constexpr (detail::IsRef<T>::value) {
            using E = typename detail::IsRef<T>::Element;
            Visit(name, RefField{value.IdForReflection(), &detail::Accept<E>, typeid(E).name()});
        } else if constexpr (detail::IsAssetRef<T>::value) {
            using E = typename detail::IsAssetRef<T>::Element;
            Visit(name, AssetField{value.RawForReflection(), typeid(E)});
        } else if constexpr (detail::IsVector<T>::value) {
            static_assert(!std::is_same_v<T, std::vector<bool>>, "Use std::vector<int32_t> for flags.");
            size_t count = value.size();
            if (BeginArray(name, count)) {
                value.resize(count);
                for (auto& element : value) (*this)(std::string_view{}, element);
                EndArray();
            }
        } else if constexpr (std::is_class_v<T> && !std::is_same_v<T, std::string> &&
                             !std::is_same_v<T, glm::vec2> && !std::is_same_v<T, glm::vec3> &&
                             !std::is_same_v<T, glm::vec4> && !std::is_same_v<T, glm::quat>) {
            if (BeginStruct(name)) {
                value.Reflect(*this);
                EndStruct();
            }
        } else {
            Visit(name, value);
        }
    }

    // A number whose meaning bounds it (a count, a size, a font size): content may set it only
    // within [min, max], for a vector each component. The template loader refuses any other value
    // with one error naming the field and the value; other visitors see a plain field.
    template <class T>
    void operator()(std::string_view name, T& value, typename detail::Scalar<T>::type min, typename detail::Scalar<T>::type max) {
        (*this)(name, value);
        if constexpr (std::is_arithmetic_v<T>) {
            if (!(value >= min && value <= max)) OutOfRange(name, detail::NumberText(value), min, max);
        } else {
            for (int i = 0; i < T::length(); ++i) {
                if (!(value[i] >= min && value[i] <= max)) return OutOfRange(name, detail::NumberText(value[i]), min, max);
            }
        }
    }
    // A field content must set: the template loader refuses an object or struct that leaves it
    // out with one error naming the field; other visitors see a plain field.
    template <class T>
    void operator()(std::string_view name, T& value, RequiredField) {
        (*this)(name, value);
        Required(name);
    }
    // Marks the field `name` of the struct being visited as one content must give: called by the
    // overload above, or next to a field's own visit. Does nothing unless overridden (the template
    // loader refuses a fields object without it, with one error naming the field).
    virtual void Required(std::string_view name) { (void)name; }
    // Called after a bounded field was visited with a value outside [min, max]. Does nothing
    // unless overridden (the template loader overrides it).
    virtual void OutOfRange(std::string_view name, const std::string& value, double min, double max) {
        (void)name, (void)value, (void)min, (void)max;
    }

    virtual void Visit(std::string_view name, bool& v) = 0;
    virtual void Visit(std::string_view name, int32_t& v) = 0;
    virtual void Visit(std::string_view name, int64_t& v) = 0;
    virtual void Visit(std::string_view name, float& v) = 0;
    virtual void Visit(std::string_view name, double& v) = 0;
    virtual void Visit(std::string_view name, std::string& v) = 0;
    virtual void Visit(std::string_view name, glm::vec2& v) = 0;
    virtual void Visit(std::string_view name, glm::vec3& v) = 0;
    virtual void Visit(std::string_view name, glm::vec4& v) = 0;
    virtual void Visit(std::string_view name, glm::quat& v) = 0;
    virtual void Visit(std::string_view name, RefField v) = 0;
    virtual void Visit(std::string_view name, AssetField v) = 0;
    // Visitors that need the field's address (cloning) override this; the others see an int32.
    virtual void Visit(std::string_view name, EnumField v) {
        int32_t raw = static_cast<int32_t>(v.Get());
        Visit(name, raw);
        v.Set(raw);
    }
    // A nested struct or array; false skips it (the visitor has nothing for it). `count` is the
    // array's size going in and the size to use coming out.
    virtual bool BeginStruct(std::string_view name) = 0;
    virtual void EndStruct() = 0;
    virtual bool BeginArray(std::string_view name, size_t& count) = 0;
    virtual void EndArray() = 0;
};

// A visitor that looks at a few fields: every Visit it does not override passes the field's name to
// Skip, which does nothing unless overridden; nested structs and arrays are skipped whole (their
// names go to Skip too).
class PartialFieldVisitor : public FieldVisitor {
public:
    void Visit(std::string_view name, bool&) override { Skip(name); }
    void Visit(std::string_view name, int32_t&) override { Skip(name); }
    void Visit(std::string_view name, int64_t&) override { Skip(name); }
    void Visit(std::string_view name, float&) override { Skip(name); }
    void Visit(std::string_view name, double&) override { Skip(name); }
    void Visit(std::string_view name, std::string&) override { Skip(name); }
    void Visit(std::string_view name, glm::vec2&) override { Skip(name); }
    void Visit(std::string_view name, glm::vec3&) override { Skip(name); }
    void Visit(std::string_view name, glm::vec4&) override { Skip(name); }
    void Visit(std::string_view name, glm::quat&) override { Skip(name); }
    void Visit(std::string_view name, RefField) override { Skip(name); }
    void Visit(std::string_view name, AssetField) override { Skip(name); }
    void Visit(std::string_view name, EnumField) override { Skip(name); }
    bool BeginStruct(std::string_view name) override {
        Skip(name);
        return false;
    }
    void EndStruct() override {}
    bool BeginArray(std::string_view name, size_t&) override {
        Skip(name);
        return false;
    }
    void EndArray() override {}

protected:
    virtual void Skip(std::string_view) {}
};

} // namespace rt
