/*
 * Converts grades between the enum and text, accepting either a name or a whole number when
 * parsing.
 */
#include "game/Data/ItemGrade.h"

#include <charconv>

std::optional<ItemGrade> ParseItemGrade(std::string_view text) {
    if (text == "C") return ItemGrade::C;
    if (text == "R") return ItemGrade::R;
    if (text == "S") return ItemGrade::S;
    std::string_view digits = text;
    // from_chars accepts a minus sign but no plus, so the plus is removed by hand; requiring a
    // digit next keeps "+-1" from passing as -1.
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
        if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
    }
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Refuses empty text, overflow and leftovers such as "1x".
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return static_cast<ItemGrade>(value);
}

const char* ItemGradeName(ItemGrade grade) {
    switch (grade) {
    case ItemGrade::C: return "C";
    case ItemGrade::R: return "R";
    case ItemGrade::S: return "S";
    }
    return "?";
}
