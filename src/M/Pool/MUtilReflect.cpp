/*
 * Keeps the invokers in one map keyed by class and method name, which registration fills and Find
 * searches.
 */
#include "M/Pool/MUtilReflect.h"

#include <map>

namespace M {
namespace {

using Registry = std::map<std::pair<std::type_index, std::string>, MUtilReflect::Invoker, std::less<>>;

// Built on first use, so static registration functions in other source files may run before this
// one's statics.
Registry& Methods() {
    static Registry methods;
    return methods;
}

} // namespace

void MUtilReflect::RegisterErased(std::type_index type, std::string name, Invoker invoker) {
    Methods().insert_or_assign({type, std::move(name)}, std::move(invoker));
}

// The pointer stays valid while other methods are registered, since map nodes do not move.
const MUtilReflect::Invoker* MUtilReflect::Find(std::type_index type, std::string_view name) {
    const Registry& methods = Methods();
    const auto it = methods.find(std::make_pair(type, std::string(name)));
    return it == methods.end() ? nullptr : &it->second;
}

void MUtilReflect::ResetForTests() { Methods().clear(); }

} // namespace M
