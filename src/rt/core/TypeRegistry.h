#pragma once
// Component types by name. Every component type that templates name, that Instantiate clones or
// that scenarios inspect is registered once, with its full dotted name ("M.MUIManager",
// "Quarr.View.MainUI"); look-ups accept the full name or the last segment ("MainUI").
//
//   RT_REGISTER_COMPONENT(M::MUIManager, "M.MUIManager");   // at namespace scope in one .cpp

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

namespace rt {

class Component;

struct ComponentType {
    std::string fullName;
    std::string shortName;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
};

class TypeRegistry {
public:
    static const ComponentType& Register(std::string fullName, std::type_index type,
                                         std::function<std::unique_ptr<Component>()> create);
    template <class T>
    static bool Register(std::string fullName) {
        Register(std::move(fullName), typeid(T), [] { return std::unique_ptr<Component>(std::make_unique<T>()); });
        return true;
    }
    static const ComponentType* Find(std::string_view name);
    static const ComponentType* Find(std::type_index type);
    template <class T>
    static const ComponentType* Find() { return Find(typeid(T)); }
};

} // namespace rt

#define RT_REGISTER_COMPONENT_CONCAT2(a, b) a##b
#define RT_REGISTER_COMPONENT_CONCAT(a, b) RT_REGISTER_COMPONENT_CONCAT2(a, b)
#define RT_REGISTER_COMPONENT(Type, FullName)                                                   \
    [[maybe_unused]] static const bool RT_REGISTER_COMPONENT_CONCAT(rtRegistered_, __LINE__) = \
        ::rt::TypeRegistry::Register<Type>(FullName)
