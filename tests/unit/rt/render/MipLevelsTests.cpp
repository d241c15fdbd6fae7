// The smaller levels of a texture made on the CPU.
#include "rt/render/MipLevels.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A picture whose texel i has every channel `values[i]`.
std::vector<uint8_t> Grey(const std::vector<uint8_t>& values) {
    std::vector<uint8_t> out;
    // Four bytes per texel, the layout that NextMipLevel reads.
    for (const uint8_t v : values) out.insert(out.end(), {v, v, v, v});
    return out;
}

TEST(MipLevels, EachTexelIsTheMeanOfTheTexelsItCovers) {
    struct Case {
        const char* what;
        int width, height;
        std::vector<uint8_t> texels;
        int wantWidth, wantHeight;
        std::vector<uint8_t> want;
    };
    // Sides halve rounding down, but never below 1. An odd side makes neighbours overlap: of 5
    // columns, the first result covers columns 0 to 2 and the second 2 to 4, so 250 in the last
    // column gives 250 / 3 = 83.
    const Case cases[] = {
        {"2 × 2 into one", 2, 2, {0, 100, 200, 100}, 1, 1, {100}},
        {"rounded to nearest", 2, 2, {0, 0, 0, 1}, 1, 1, {0}},
        {"rounded up from a half", 2, 2, {0, 0, 1, 1}, 1, 1, {1}},
        {"4 × 2: two texels side by side", 4, 2, {10, 20, 90, 90, 30, 40, 90, 90}, 2, 1, {25, 90}},
        {"3 wide into one: all three", 3, 1, {0, 60, 120}, 1, 1, {60}},
        {"5 wide: no column left out", 5, 1, {0, 0, 0, 0, 250}, 2, 1, {0, 83}},
        {"5 wide: the middle column counts on both sides", 5, 1, {0, 0, 90, 0, 0}, 2, 1, {30, 30}},
        {"a column: only the long side halves", 1, 4, {0, 40, 80, 120}, 1, 2, {20, 100}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out;
        rt::render::NextMipLevel(Grey(c.texels).data(), c.width, c.height, out);
        // Comparing whole vectors checks the size of the level too: a 2 × 1 result must hold
        // exactly 8 bytes.
        EXPECT_EQ(out, Grey(c.want)) << c.what;
    }
}

TEST(MipLevels, ChannelsAreAveragedApart) {
    // Each colour is 255 in one texel of four: 63.75, rounded to 64. Alpha is 255 in two: 127.5,
    // rounded up to 128. The green texel counts in full though its alpha is 0, so colours aren't
    // weighted by alpha.
    const std::vector<uint8_t> texels = {255, 0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0};
    std::vector<uint8_t> out;
    rt::render::NextMipLevel(texels.data(), 2, 2, out);
    EXPECT_EQ(out, (std::vector<uint8_t>{64, 64, 64, 128}));
}

} // namespace
