// 128-bit ids: printed as 32 hex digits (first half first), parsed back, usable as hash keys.
#include "kits/database/Id128.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace {

using kits::database::Id128;

TEST(Id128, PrintsAndParsesBothHalves) {
    const Id128 id{0x4dc193d017fe061eull, 0x96db178a2ef68092ull};
    EXPECT_EQ(id.ToString(), "4dc193d017fe061e96db178a2ef68092");
    EXPECT_EQ(Id128::Parse("4dc193d017fe061e96db178a2ef68092"), id);
    EXPECT_EQ(Id128::Parse("4DC193D017FE061E96DB178A2EF68092"), id);
    // Leading zeros are kept, so the text is 32 digits long even for small values.
    EXPECT_EQ(Id128(0, 1).ToString(), "00000000000000000000000000000001");
    EXPECT_EQ(Id128::Parse("ffffffffffffffff0000000000000000"), Id128(~0ull, 0));
}

TEST(Id128, RefusesAnythingButThirtyTwoHexDigits) {
    // The last four texts are exactly 32 characters long, so a length check alone would pass them.
    // A number parser like strtoull would also take the 0x prefix, the minus sign and the leading
    // space.
    for (const char* text : {"", "4dc193d017fe061e", "4dc193d017fe061e96db178a2ef680921", "0x4dc193d017fe061e96db178a2ef680",
                             "4dc193d017fe061e-96db178a2ef6809", "4dc193d017fe061e96db178a2ef6809g",
                             " 4dc193d017fe061e96db178a2ef6809"}) {
        EXPECT_FALSE(Id128::Parse(text)) << text;
    }
}

TEST(Id128, OrdersAndHashesByBothHalves) {
    // The first half decides, even against a larger second half. The second half counts only when
    // the first halves are equal.
    EXPECT_LT(Id128(1, 9), Id128(2, 0));
    EXPECT_LT(Id128(1, 1), Id128(1, 2));
    // Swapped halves are different ids, while the repeated (1, 2) collapses, which leaves 2 of 3.
    std::unordered_set<Id128> ids = {Id128(1, 2), Id128(2, 1), Id128(1, 2)};
    EXPECT_EQ(ids.size(), 2u);
    EXPECT_TRUE(ids.contains(Id128(2, 1)));
}

} // namespace
