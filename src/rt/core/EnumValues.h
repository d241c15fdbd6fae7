#pragma once
// How many values an enum has, when they run 0, 1, ... without gaps. An enum that declares it
// (a specialisation next to the enum, at file scope:
//   template <> inline constexpr int64_t rt::kEnumValueCount<rt::LightType> = 3;)
// is read from content only within that range, so a value no code handles never reaches the
// game. -1: not declared, any 32-bit integer is read.

#include <cstdint>

namespace rt {

template <class E>
inline constexpr int64_t kEnumValueCount = -1;

} // namespace rt
