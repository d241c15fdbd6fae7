/*
 * Maps a weapon grade to its display colour by parsing a fixed "#RRGGBB" text into floats.
 */
#include "game/Data/Define.h"

#include "rt/core/Assert.h"

#include <string_view>

namespace {

constexpr int HexDigit(char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// "#RRGGBB" to a colour with alpha 1.
glm::vec4 HtmlColor(std::string_view text) {
    WRK_ASSERT(text.size() == 7 && text[0] == '#', "colours are written #RRGGBB");
    const auto channel = [text](size_t at) {
        // Two hex digits make one byte: "4A" is 4 * 16 + 10 = 74, and 74 / 255 is about 0.29.
        return static_cast<float>(HexDigit(text[at]) * 16 + HexDigit(text[at + 1])) / 255.0f;
    };
    return {channel(1), channel(3), channel(5), 1.0f};
}

} // namespace

glm::vec4 Define::GetGradeColor(ItemGrade grade) {
    switch (grade) {
    case ItemGrade::S: return HtmlColor("#FFEA4A");
    case ItemGrade::R: return HtmlColor("#4AC1FF");
    case ItemGrade::C: return HtmlColor("#52FF49");
    }
    // Reached by values cast from outside the named grades, such as the one ParseItemGrade gives
    // for "7".
    return glm::vec4(0.0f);
}
