#pragma once
// Weapon grades, lowest to highest. The weapon table stores a grade as its name text.

#include <cstdint>
#include <optional>
#include <string_view>

enum class ItemGrade : std::int32_t {
    C = 0,
    R = 1,
    S = 2,
};

// "C", "R" or "S" (case-sensitive), or a decimal integer taken as the value itself (which may lie
// outside the named grades). nullopt for any other text.
std::optional<ItemGrade> ParseItemGrade(std::string_view text);

// "C", "R", "S"; "?" for a value outside the named grades.
const char* ItemGradeName(ItemGrade grade);
