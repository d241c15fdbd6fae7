/*
 * Box-filters one RGBA8 picture into the next smaller one, each target texel averaging the block
 * of source texels it overlaps.
 */
#include "rt/render/MipLevels.h"

#include "rt/core/Assert.h"

#include <algorithm>

namespace rt::render {

void NextMipLevel(const uint8_t* pixels, int width, int height, std::vector<uint8_t>& out) {
    WRK_ASSERT(width >= 1 && height >= 1, "a mip level is made from a picture of at least one texel");
    const int w = std::max(1, width / 2), h = std::max(1, height / 2);
    // The resize comes before the first read of the source, so `pixels` must not point into `out`.
    out.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    for (int y = 0; y < h; ++y) {
        // The source rows this row covers: [y * height / h, ceil((y + 1) * height / h)).
        const int y0 = y * height / h, y1 = ((y + 1) * height + h - 1) / h;
        for (int x = 0; x < w; ++x) {
            // The end is rounded up, so odd sides lose no column: width 5 gives w = 2 and the
            // spans [0, 3) and [2, 5), with column 2 counted in both.
            const int x0 = x * width / w, x1 = ((x + 1) * width + w - 1) / w;
            uint32_t sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy) {
                const uint8_t* row = pixels + (static_cast<size_t>(sy) * static_cast<size_t>(width) + static_cast<size_t>(x0)) * 4;
                for (int sx = x0; sx < x1; ++sx, row += 4) {
                    for (int c = 0; c < 4; ++c) sum[c] += row[c];
                }
            }
            const uint32_t n = static_cast<uint32_t>((x1 - x0) * (y1 - y0));
            uint8_t* at = &out[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
            // Adding half of n first rounds to nearest: a sum of 10 over 4 texels gives 12 / 4 =
            // 3.
            for (int c = 0; c < 4; ++c) at[c] = static_cast<uint8_t>((sum[c] + n / 2) / n);
        }
    }
}

} // namespace rt::render
