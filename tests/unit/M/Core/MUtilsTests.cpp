/*
 * Exercises the static helpers of MUtils on plain values: padding a list, writing key/value ranges
 * as text, picking pairs out of a URI's query, and converting numbers to and from text. The tests
 * share no state, so their order is free. Failure shows in two ways: the TryParse calls return
 * false, while ParseQueryString throws on a repeated key.
 */
#include "M/Core/MUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using M::MUtils;

TEST(MUtilsTest, ListFillPadsUpToCapacityOnly) {
    std::vector<int> list{1};
    MUtils::ListFill(list, 3, 7);
    EXPECT_EQ(list, (std::vector<int>{1, 7, 7}));
    // The list already holds three elements, so an equal, a smaller and a negative capacity must
    // all leave it alone. ListFill may not shorten the list or take -1 for a huge unsigned size.
    MUtils::ListFill(list, 3, 9);
    MUtils::ListFill(list, 2, 9);
    MUtils::ListFill(list, -1, 9);
    EXPECT_EQ(list, (std::vector<int>{1, 7, 7}));
}

TEST(MUtilsTest, ToStringKeepsTheRangesOrder) {
    EXPECT_EQ(MUtils::ToString(std::map<std::string, int>{}), "{}");
    // A vector with b before a shows that the text follows iteration order. A std::map would sort
    // its keys and hide any reordering.
    const std::vector<std::pair<std::string, int>> ordered{{"b", 2}, {"a", 1}};
    EXPECT_EQ(MUtils::ToString(ordered), "{b=2,a=1}");
    EXPECT_EQ(MUtils::ToString(std::map<std::string, int>{{"a", 1}, {"b", 2}}), "{a=1,b=2}");
    EXPECT_EQ(MUtils::ToString(std::map<int, float>{{1, 0.5f}}), "{1=0.5}");
}

TEST(MUtilsTest, ParseQueryStringReadsKeysAndValues) {
    const auto query = MUtils::ParseQueryString("https://example.com/path/page?x=1&y.z=2#frag&w=3");
    EXPECT_EQ(query, (std::map<std::string, std::string>{{"x", "1"}, {"y.z", "2"}}));
    EXPECT_EQ(MUtils::ParseQueryString("/page?x=1&y.z=2"), query);
    EXPECT_TRUE(MUtils::ParseQueryString("https://example.com/page").empty());
    // The authority is not part of the path and query.
    EXPECT_TRUE(MUtils::ParseQueryString("https://a&b=c.com/").empty());
}

TEST(MUtilsTest, ParseQueryStringFollowsThePairPattern) {
    using Query = std::map<std::string, std::string>;
    // Row one: '|' and '^' separate pairs as '&' does, and d is dropped because its value is
    // empty. Row two: an empty name and one starting with '-' are skipped, and the '?' after v
    // ends the value. Row three: only the first '=' splits, so b becomes "x=y".
    const struct {
        const char* uri;
        Query expected;
    } cases[] = {
        {"/p?a=1|b=2^c=3&d=", {{"a", "1"}, {"b", "2"}}},
        {"/p?=1&-k=2&k=v?", {{"k", "v"}}},
        {"/p??a=1&&b=x=y", {{"a", "1"}, {"b", "x=y"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(MUtils::ParseQueryString(c.uri), c.expected) << c.uri;
    // A long value is read without deep recursion.
    const std::string value(100000, 'v');
    EXPECT_EQ(MUtils::ParseQueryString("/p?k=" + value + "&x=1"), (Query{{"k", value}, {"x", "1"}}));
}

TEST(MUtilsTest, ParseQueryStringRejectsRepeatedKey) {
    EXPECT_THROW(MUtils::ParseQueryString("/p?x=1&x=2"), std::invalid_argument);
}

TEST(MUtilsTest, NumberTextForms) {
    float f = 0.0f;
    EXPECT_TRUE(MUtils::TryParseFloat("+1.5", f));
    EXPECT_FLOAT_EQ(f, 1.5f);
    // 1e39 is beyond the largest float, about 3.4e38, and -1e400 is beyond even a double. Both
    // still count as parsed and give an infinity with the right sign.
    EXPECT_TRUE(MUtils::TryParseFloat("1e39", f));
    EXPECT_TRUE(std::isinf(f) && f > 0);
    EXPECT_TRUE(MUtils::TryParseFloat("-1e400", f));
    EXPECT_TRUE(std::isinf(f) && f < 0);
    EXPECT_FALSE(MUtils::TryParseFloat("1,5", f));
    EXPECT_FALSE(MUtils::TryParseFloat("0x10", f));

    std::int32_t i = 0;
    EXPECT_TRUE(MUtils::TryParseInt32(" -42 ", i));
    EXPECT_EQ(i, -42);
    // 2147483648 is 2^31, one more than an int32 can hold, so it is refused instead of wrapping;
    // the same text fits the 64-bit parser below.
    EXPECT_FALSE(MUtils::TryParseInt32("2147483648", i));
    EXPECT_FALSE(MUtils::TryParseInt32("4.0", i));
    std::int64_t l = 0;
    EXPECT_TRUE(MUtils::TryParseInt64("2147483648", l));
    EXPECT_EQ(l, 2147483648LL);

    bool b = false;
    EXPECT_TRUE(MUtils::TryParseBool("True", b));
    EXPECT_TRUE(b);
    EXPECT_TRUE(MUtils::TryParseBool(" false", b));
    EXPECT_FALSE(b);
    EXPECT_FALSE(MUtils::TryParseBool("1", b));

    for (const float v : {33.0f, 0.1f, -2.75f, 1e-7f}) {
        float back = 0.0f;
        ASSERT_TRUE(MUtils::TryParseFloat(MUtils::FormatFloat(v), back));
        EXPECT_EQ(back, v);
    }
    EXPECT_EQ(MUtils::FormatFloat(33.0f), "33");
}

} // namespace
