#pragma once
// Calls a method by name. C++ has no run-time reflection, so a class lists the methods that may be
// called this way, once, usually from a static registration function inside the class (where its
// private methods can be named):
//
//     MUtilReflect::Register<Crate>("Break", &Crate::Break);              // void Break(int)
//     MUtilReflect::Register<Crate>("Weight", [](Crate& c, const MUtilReflect::Args&) {
//         return std::any(c.Weight());
//     });
//     std::any r = MUtilReflect::InvokeMethodWithReflection(crate, "Weight", {});
//
// The method is looked up on the target's dynamic class (for polymorphic classes), then on the
// static class the caller names. Arguments and results travel as std::any; a member-function
// registration checks the argument count and exact types. A void method returns an empty any.
// Main thread only; register before the first call.

#include <any>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace M {

class MUtilReflect {
public:
    using Args = std::vector<std::any>;
    // Calls the method on the object at `target`, which is of the registered class.
    using Invoker = std::function<std::any(void* target, const Args& parameters)>;

    // Registers `fn(T&, parameters)` under `name` for class T, replacing an earlier one.
    template <class T, class Fn>
        requires std::is_invocable_r_v<std::any, Fn&, T&, const Args&>
    static void Register(std::string name, Fn fn) {
        RegisterErased(typeid(T), std::move(name), [fn = std::move(fn)](void* target, const Args& parameters) mutable {
            return std::any(fn(*static_cast<T*>(target), parameters));
        });
    }

    // Registers a member function; the call checks the count and types of the arguments and
    // throws std::invalid_argument when they do not match.
    template <class T, class C, class R, class... A>
        requires std::is_base_of_v<C, T>
    static void Register(std::string name, R (C::*method)(A...)) {
        RegisterMember<T, R, A...>(std::move(name), method);
    }
    template <class T, class C, class R, class... A>
        requires std::is_base_of_v<C, T>
    static void Register(std::string name, R (C::*method)(A...) const) {
        RegisterMember<T, R, A...>(std::move(name), method);
    }

    // Calls the method registered as `methodName` for the target's class with `parameters` and
    // returns its result. Throws std::invalid_argument when the class has no such method, and
    // whatever the method throws.
    template <class T>
    static std::any InvokeMethodWithReflection(T& target, std::string_view methodName, const Args& parameters) {
        static_assert(!std::is_const_v<T>, "a method called by name may change its target");
        if constexpr (std::is_polymorphic_v<T>) {
            if (const Invoker* dynamic = Find(typeid(target), methodName)) {
                return (*dynamic)(dynamic_cast<void*>(&target), parameters);
            }
        }
        if (const Invoker* declared = Find(typeid(T), methodName)) {
            return (*declared)(static_cast<void*>(&target), parameters);
        }
        throw std::invalid_argument("[MUtilReflect] InvokeMethodWithReflection() no method " + std::string(methodName) +
                                    " on " + typeid(target).name());
    }

    // Tests only: forgets every registration.
    static void ResetForTests();

private:
    static void RegisterErased(std::type_index type, std::string name, Invoker invoker);
    static const Invoker* Find(std::type_index type, std::string_view name);

    template <class A>
    static std::decay_t<A> Arg(const Args& parameters, std::size_t index) {
        using Value = std::decay_t<A>;
        if (const Value* value = std::any_cast<Value>(&parameters[index])) return *value;
        throw std::invalid_argument("[MUtilReflect] InvokeMethodWithReflection() argument " + std::to_string(index) +
                                    " has the wrong type");
    }

    template <class T, class R, class... A, class Method>
    static void RegisterMember(std::string name, Method method) {
        static_assert(((!std::is_lvalue_reference_v<A> || std::is_const_v<std::remove_reference_t<A>>) && ...),
                      "methods called by name take arguments by value or by const reference");
        Register<T>(std::move(name), [method](T& target, const Args& parameters) -> std::any {
            if (parameters.size() != sizeof...(A)) {
                throw std::invalid_argument("[MUtilReflect] InvokeMethodWithReflection() expects " +
                                            std::to_string(sizeof...(A)) + " arguments, got " +
                                            std::to_string(parameters.size()));
            }
            return CallWith<R, A...>(target, method, parameters, std::index_sequence_for<A...>{});
        });
    }

    template <class R, class... A, class T, class Method, std::size_t... I>
    static std::any CallWith(T& target, Method method, [[maybe_unused]] const Args& parameters, std::index_sequence<I...>) {
        if constexpr (std::is_void_v<R>) {
            (target.*method)(Arg<A>(parameters, I)...);
            return {};
        } else {
            return std::any((target.*method)(Arg<A>(parameters, I)...));
        }
    }
};

} // namespace M
