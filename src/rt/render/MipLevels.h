#pragma once
// The smaller pictures of a texture, for drawing it minified, made on the CPU: asking the GL
// driver to make them costs a software rasteriser a long first call (it builds a program for it),
// which would land in one frame.
//
// Each level is half the one before along each side (rounded down, at least 1), down to 1 × 1;
// every texel is the mean of the texels of the level before that its area covers (2 × 2 for even
// sides, 3 along an odd side's stretch), RGBA straight, rounded to nearest.

#include <cstdint>
#include <vector>

namespace rt::render {

// The level after `pixels` (width × height RGBA8, rows in order): fills `out` with
// max(1, width / 2) × max(1, height / 2) texels. Both sides at least 1.
void NextMipLevel(const uint8_t* pixels, int width, int height, std::vector<uint8_t>& out);

} // namespace rt::render
