// Weapon grades: parsing the table's grade text and the grade colours.
#include "game/Data/Define.h"
#include "game/Data/ItemGrade.h"

#include <gtest/gtest.h>

namespace {

TEST(ItemGrade, ParsesNamesAndDecimalValues) {
    // Letters match whole and case-sensitively, so "s", " S" and "SS" give no grade. A decimal
    // integer is cast without a range check: "2" equals S, "+1" equals R, and "7" or "-1" become
    // values with no named enumerator. One sign is accepted but not two, and a number too large
    // for the parse gives nullopt instead of wrapping.
    const std::pair<const char*, std::optional<ItemGrade>> cases[] = {
        {"C", ItemGrade::C}, {"R", ItemGrade::R}, {"S", ItemGrade::S},
        {"2", ItemGrade::S}, {"+1", ItemGrade::R}, {"7", static_cast<ItemGrade>(7)}, {"-1", static_cast<ItemGrade>(-1)},
        {"s", std::nullopt}, {"", std::nullopt}, {" S", std::nullopt}, {"SS", std::nullopt}, {"1.0", std::nullopt},
        {"+-1", std::nullopt}, {"+", std::nullopt}, {"99999999999", std::nullopt},
    };
    for (const auto& [text, grade] : cases) EXPECT_EQ(ParseItemGrade(text), grade) << '"' << text << '"';
    EXPECT_STREQ(ItemGradeName(ItemGrade::R), "R");
}

TEST(ItemGrade, GradeColoursComeFromTheirHtmlTexts) {
    const auto expectColor = [](ItemGrade grade, int r, int g, int b, float a) {
        const glm::vec4 color = Define::GetGradeColor(grade);
        EXPECT_FLOAT_EQ(color.r, r / 255.0f);
        EXPECT_FLOAT_EQ(color.g, g / 255.0f);
        EXPECT_FLOAT_EQ(color.b, b / 255.0f);
        EXPECT_FLOAT_EQ(color.a, a);
    };
    expectColor(ItemGrade::S, 0xFF, 0xEA, 0x4A, 1.0f);
    expectColor(ItemGrade::R, 0x4A, 0xC1, 0xFF, 1.0f);
    expectColor(ItemGrade::C, 0x52, 0xFF, 0x49, 1.0f);
    // 3 is one past S, which is 2. An unnamed grade yields zero in all four channels, so it is
    // fully transparent, not opaque black.
    expectColor(static_cast<ItemGrade>(3), 0, 0, 0, 0.0f);
}

} // namespace
