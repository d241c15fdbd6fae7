// CSV reader, file URLs, seeded random numbers, the two-level dictionary and float comparison.
#include "M/Pool/MCSVReader.h"
#include "M/Pool/MRandom.h"
#include "M/Pool/MUtilNumber.h"
#include "M/Pool/MakeFileUrl.h"
#include "M/Pool/MultiKeyDictionary.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Each row pins one parsing rule by its input and the rows it must give. Fields are split on
// commas and rows on CRLF; a lone LF stays inside the field, so "a\nb" is a single field. A comma
// just before CRLF yields an empty last field, but one at the end of the text does not: "a,\r\nb,"
// gives {"a", ""} and then {"b"}. A quote in mid-field also opens quoted text, so ab"c,d" reads as
// abc,d.
TEST(MCSVReaderTest, Tables) {
    const struct {
        const char* input;
        Rows expected;
    } cases[] = {
        {"a,b\r\nc,\"d,e\"\r\n", {{"a", "b"}, {"c", "d,e"}}},
        {"\"x\"\"y\"\"z\"", {{"x\"y\"z"}}},
        {"a\nb", {{"a\nb"}}},
        {"a,\"b c\"", {{"a", "b c"}}},
        {"a,\r\nb,", {{"a", ""}, {"b"}}},
        {"\"two\r\nlines\",x\r\n", {{"two\r\nlines", "x"}}},
        {",\r\n", {{"", ""}}},
        {"ab\"c,d\"\r\n", {{"abc,d"}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(M::MCSVReader::Parse(c.input).resultData, c.expected) << c.input;
    }
}

TEST(MCSVReaderTest, OnlyTheEndOfTheTextEndsParsing) {
    // A zero byte is kept as text; nothing after it is lost.
    const std::string zero("a,b\0c,d\r\ne,f", 12);
    EXPECT_EQ(M::MCSVReader::Parse(zero).resultData, (Rows{{"a", std::string("b\0c", 3), "d"}, {"e", "f"}}));
    // Text after a closing quote is unquoted: the next comma and line end still count.
    const struct {
        const char* input;
        Rows expected;
    } cases[] = {
        {"\"x\"y,z\r\nw,v", {{"xy", "z"}, {"w", "v"}}},
        {"\"x\"y\r\nw", {{"xy"}, {"w"}}},
        {"a,\"b\"c,\"d\"\"e\"", {{"a", "bc", "d\"e"}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(M::MCSVReader::Parse(c.input).resultData, c.expected) << c.input;
    }
}

TEST(MCSVReaderTest, EmptyInputIsAnError) {
    // A hand-written try block is used because the message text is part of the contract, which
    // EXPECT_THROW alone would not check.
    try {
        M::MCSVReader::Parse("");
        FAIL() << "expected an error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "csvStr is null or empty");
    }
}

TEST(MakeFileUrlTest, SchemeDetection) {
    const struct {
        const char* text;
        bool expected;
        int next;
    } cases[] = {
        {"abcdefghi://x", true, 12}, {"abcdefghij://x", false, 0}, {"file://x", true, 7}, {"FiLe://", true, 7},
        {"jar:file:/a", true, 4},    {"JAR:", true, 4},            {"ja:", false, 0},   {"C:/x", false, 0},
        {"://x", true, 3},           {"", false, 0},
    };
    for (const auto& c : cases) {
        // Starting from -1 shows that a failed detection writes 0 instead of leaving the caller's
        // value alone.
        int next = -1;
        EXPECT_EQ(M::MakeFileUrl::IsExistScheme(c.text, next), c.expected) << c.text;
        EXPECT_EQ(next, c.next) << c.text;
        EXPECT_EQ(M::MakeFileUrl::IsUrl(c.text), c.expected) << c.text;
    }
    EXPECT_FALSE(M::MakeFileUrl::IsFileUri("file:/"));
    EXPECT_FALSE(M::MakeFileUrl::IsApkUri("jar"));
}

TEST(MakeFileUrlTest, WindowsDriveDetection) {
    const struct {
        const char* text;
        bool expected;
        int driverNameIdx;
        int next;
    } cases[] = {
        {"C:/x", true, 0, 3},       {"junk/D:/x", true, 5, 8}, {"C://x", false, 0, 0},
        {"C:/", false, 0, 0},       {":/x", false, 0, 0},      {"abcdefghij:/x", false, 0, 0},
        {"/usr/x", false, 0, 0},
    };
    for (const auto& c : cases) {
        int driverNameIdx = -1;
        int next = -1;
        EXPECT_EQ(M::MakeFileUrl::IsExistWindowsDriver(c.text, driverNameIdx, next), c.expected) << c.text;
        EXPECT_EQ(driverNameIdx, c.driverNameIdx) << c.text;
        EXPECT_EQ(next, c.next) << c.text;
    }
}

TEST(MakeFileUrlTest, Rebuild) {
    const struct {
        const char* text;
        const char* rootSlash;
        const char* win32;
    } cases[] = {
        {"C:/Games/a.txt", "file:///C:/Games/a.txt", "file://C:/Games/a.txt"},
        {"junk/C:/a", "file:///C:/a", "file://junk/C:/a"},
        {"/usr/share/a", "file:///usr/share/a", "file:///usr/share/a"},
        {"relative/a", "file:///relative/a", "file://relative/a"},
        {"file://host/a", "file:///host/a", "file://host/a"},
        {"file:///a", "file:///a", "file:///a"},
        {"file://", "file:///", "file://"},
        {"http://example.com/a", "http://example.com/a", "http://example.com/a"},
        {"jar:file:/a!/b", "jar:file:/a!/b", "jar:file:/a!/b"},
        {"", "file:///", "file://"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(M::MakeFileUrl::Rebuild(c.text), c.rootSlash) << c.text;
        EXPECT_EQ(M::MakeFileUrl::RebuildForWin32_fopen(c.text), c.win32) << c.text;
    }
}

// The four kinds of draw are interleaved, so a kind that advanced the two generators differently
// would show up in the draws after it.
TEST(MRandomTest, SameSeedSameDraws) {
    M::MRandom a(20240501);
    M::MRandom b(20240501);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(a.nextInt(), b.nextInt());
        ASSERT_EQ(a.nextInt(17), b.nextInt(17));
        ASSERT_EQ(a.nextFloat(), b.nextFloat());
        ASSERT_EQ(a.nextBool(), b.nextBool());
    }
    EXPECT_NE(M::MRandom(1).nextInt(), M::MRandom(2).nextInt());
}

TEST(MRandomTest, MatchesTheClassic48BitGenerator) {
    // The same multiplier, increment and scrambling as java.util.Random, whose first draws for
    // seed 42 are well known.
    M::MRandom random(42);
    EXPECT_EQ(random.nextInt(), -1170105035);
    EXPECT_EQ(random.nextInt(), 234785527);
    // A fresh generator, so this uses the first draw again. The classic method takes its upper 31
    // bits, 1562431130 for seed 42, and the remainder by 10 is 0.
    EXPECT_EQ(M::MRandom(42).nextInt(10), 0);
}

TEST(MRandomTest, DrawsStayInRange) {
    M::MRandom random(7);
    bool seenTrue = false;
    bool seenFalse = false;
    for (int i = 0; i < 1000; ++i) {
        // In the classic algorithm a power-of-two bound is scaled from the high bits, while
        // another bound takes a remainder and may draw again. The bounds 8 and 1000000007 cover
        // one case each.
        const int power = random.nextInt(8);
        EXPECT_TRUE(power >= 0 && power < 8);
        const int other = random.nextInt(1000000007);
        EXPECT_TRUE(other >= 0 && other < 1000000007);
        const float f = random.nextFloat();
        EXPECT_TRUE(f >= 0.0f && f < 1.0f);
        (random.nextBool() ? seenTrue : seenFalse) = true;
    }
    // A nextBool stuck on one value would satisfy the range checks, so both outcomes must have
    // appeared.
    EXPECT_TRUE(seenTrue && seenFalse);
    EXPECT_EQ(random.nextInt(1), 0);
}

TEST(MRandomTest, NonPositiveBoundIsAnError) {
    M::MRandom random(1);
    for (const int n : {0, -1}) {
        try {
            random.nextInt(n);
            // ADD_FAILURE does not return, so -1 is still tried if 0 was wrongly accepted.
            ADD_FAILURE() << n;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "n must be positive");
        }
    }
}

TEST(MultiKeyDictionaryTest, IndexCreatesInnerContainsKeyDoesNot) {
    M::MultiKeyDictionary<std::string, int, float> table;
    EXPECT_FALSE(table.ContainsKey("gun", 1));
    // The lookup above must not have inserted "gun"; the index operator is what creates an inner
    // table.
    EXPECT_TRUE(table.empty());
    table["gun"][1] = 2.5f;
    EXPECT_TRUE(table.ContainsKey("gun", 1));
    EXPECT_FALSE(table.ContainsKey("gun", 2));
    EXPECT_TRUE(table["shell"].empty());
    // The size counts outer keys: "gun", and "shell", which merely being indexed one line earlier
    // has created with an empty inner table.
    EXPECT_EQ(table.size(), 2u);
}

TEST(MUtilNumberTest, FloatsEqual) {
    // These two lines bracket the default tolerance: a difference of 0.0005 passes and 0.002 does
    // not.
    EXPECT_TRUE(M::MUtilNumber::FloatsEqual(1.0f, 1.0005f));
    EXPECT_FALSE(M::MUtilNumber::FloatsEqual(1.0f, 1.002f));
    // 1.0, 1.5 and 0.5 are exact in binary, so the difference equals epsilon without rounding and
    // really tests the strict comparison.
    EXPECT_FALSE(M::MUtilNumber::FloatsEqual(1.0f, 1.5f, 0.5f)); // strictly below epsilon
    EXPECT_TRUE(M::MUtilNumber::FloatsEqual(-2.0f, -2.4f, 0.5f));
}

} // namespace
