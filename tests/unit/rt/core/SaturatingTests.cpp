/*
 * Checks 32-bit sums and products that stop at the nearest end of the range instead of
 * overflowing: INT32_MIN times -1 is one above INT32_MAX, so INT32_MAX is expected.
 */
#include "rt/core/Saturating.h"

#include <gtest/gtest.h>

#include <climits>

TEST(Saturating, SumsAndProductsStopAtTheEndsOfTheRange) {
    const struct {
        std::int32_t a, b, sum, product;
    } cases[] = {
        {INT32_MAX, 3, INT32_MAX, INT32_MAX},
        {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
        {INT32_MIN, -1, INT32_MIN, INT32_MAX},
        {INT32_MIN, 2, INT32_MIN + 2, INT32_MIN},
        {-7, 6, -1, -42},
        {100, 3, 103, 300},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rt::SaturatingAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;
        EXPECT_EQ(rt::SaturatingMul(c.a, c.b), c.product) << c.a << " * " << c.b;
    }
}
