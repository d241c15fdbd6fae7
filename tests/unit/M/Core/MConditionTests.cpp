/*
 * Checks a condition made of a sign and a value, both given as text, against a text or a float.
 * The value is classed as a number or as plain text, and that decides whether the comparison is
 * numeric or by exact text. The tests cover the two parsers first, then whole checks through
 * IsQualify, including what happens when the fields are changed between checks.
 */
#include "M/Core/MCondition.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using M::MCondition;
using Expression = MCondition::EXPRESSION;
using ValueType = MCondition::VALUE_TYPE;

TEST(MConditionTest, ParseSignAcceptsOnlyTheThreeSigns) {
    EXPECT_EQ(MCondition::ParseSign("="), Expression::EQUAL);
    EXPECT_EQ(MCondition::ParseSign(">"), Expression::MORE);
    EXPECT_EQ(MCondition::ParseSign("<"), Expression::LESS);
    // Signs match as a whole: " >" is not trimmed, and "==" or ">=" is not cut down to its first
    // character.
    for (const char* other : {"", "!=", "==", ">=", " >", "x"}) {
        EXPECT_EQ(MCondition::ParseSign(other), Expression::NONE) << other;
    }
}

TEST(MConditionTest, ParseValueTellsNumbersFromText) {
    MCondition condition;
    EXPECT_EQ(condition.ParseValue("10"), ValueType::NUMBER);
    EXPECT_FLOAT_EQ(condition.NumberValue(), 10.0f);
    // Surrounding blanks and an exponent are allowed: -2.5 times 10 is -25.
    EXPECT_EQ(condition.ParseValue(" -2.5e1 "), ValueType::NUMBER);
    EXPECT_FLOAT_EQ(condition.NumberValue(), -25.0f);
    // The whole text has to form one number; a numeric start, as in "1x" or "1.2.3", is not
    // enough.
    for (const char* text : {"abc", "", "1x", "1.2.3", "+-1"}) {
        EXPECT_EQ(condition.ParseValue(text), ValueType::STRING) << text;
    }
}

TEST(MConditionTest, TextComparisons) {
    struct Case {
        const char* sign;
        const char* value;
        const char* compare;
        bool expected;
    };
    // The columns are sign, stored value, checked value, and the checked value stands on the left:
    // {">", "10", "11"} asks whether 11 > 10. "10.0" equals "10" because both are numbers, while
    // text compares case-sensitively and only with "=". An unknown sign such as "!=" is false even
    // where the two sides differ.
    const Case cases[] = {
        {">", "10", "11", true},   {">", "10", "10", false},  {"<", "10", "9", true},
        {"<", "10", "10", false},  {"=", "10", "10.0", true}, {"=", "10", "11", false},
        {"=", "abc", "abc", true}, {"=", "abc", "ABC", false}, {">", "abc", "abc", false},
        {"<", "abc", "abd", false}, {"!=", "10", "11", false}, {"!=", "abc", "abc", false},
    };
    for (const Case& c : cases) {
        MCondition condition(c.sign, c.value);
        EXPECT_EQ(condition.IsQualify(c.compare), c.expected) << c.compare << ' ' << c.sign << ' ' << c.value;
    }
}

TEST(MConditionTest, FloatComparisons) {
    EXPECT_TRUE(MCondition("<", "10").IsQualify(9.5f));
    EXPECT_FALSE(MCondition(">", "10").IsQualify(9.5f));
    EXPECT_TRUE(MCondition("=", "2.5").IsQualify(2.5f));
    // A text value only matches by exact text, so a number never equals it.
    EXPECT_FALSE(MCondition("=", "abc").IsQualify(1.0f));
    EXPECT_FALSE(MCondition(">", "abc").IsQualify(1.0f));
}

TEST(MConditionTest, NonNumericTextAgainstNumberThrows) {
    MCondition condition(">", "10");
    // Once the stored value is a number, the checked text must be one as well; it is refused with
    // an exception, not treated as a mismatch.
    EXPECT_THROW(condition.IsQualify("eleven"), std::invalid_argument);
}

TEST(MConditionTest, ChangedFieldsTakeEffectOnNextCheck) {
    MCondition condition(">", "10");
    // The fields are parsed again at the check and not just at construction: 15 > 20 fails, then
    // with the new sign 15 < 20 holds.
    condition.value = "20";
    EXPECT_FALSE(condition.IsQualify("15"));
    condition.sign = "<";
    EXPECT_TRUE(condition.IsQualify("15"));
    EXPECT_EQ(condition.Sign(), Expression::LESS);
    condition.value = "word";
    condition.sign = "=";
    EXPECT_TRUE(condition.IsQualify("word"));
    EXPECT_EQ(condition.ValueType(), ValueType::STRING);
}

TEST(MConditionTest, EmptyConditionNeverQualifies) {
    // A default-built condition does not match even empty text or zero.
    MCondition condition;
    EXPECT_FALSE(condition.IsQualify(""));
    EXPECT_FALSE(condition.IsQualify(0.0f));
}

} // namespace
