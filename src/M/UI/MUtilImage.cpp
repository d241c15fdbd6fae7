/*
 * Composites two RGBA images of equal size on the CPU. The pixels of both textures are read out,
 * mixed pixel by pixel in floating point, and written to a new texture, so the inputs stay
 * unchanged.
 */
#include "M/UI/MUtilImage.h"

#include "rt/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace M {

namespace {

float Channel(uint8_t v) { return static_cast<float>(v) / 255.0f; }
// Clamps before scaling so that rounding error cannot wrap the byte; 0.5 becomes lround(127.5) =
// 128.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

} // namespace

std::shared_ptr<rt::Texture> MUtilImage::AlphaBlend(const rt::Texture& aBottom, const rt::Texture& aTop) {
    if (aBottom.width() != aTop.width() || aBottom.height() != aTop.height()) {
        throw std::logic_error("AlphaBlend only works with two equal sized images");
    }
    const auto bottom = aBottom.Pixels();
    const auto top = aTop.Pixels();
    std::vector<uint8_t> out(top.size());
    for (size_t i = 0; i + 3 < top.size(); i += 4) {
        const uint8_t topAlpha = top[i + 3];
        if (topAlpha == 0) {
            for (size_t c = 0; c < 4; ++c) out[i + c] = bottom[i + c];
        } else if (topAlpha == 255) {
            for (size_t c = 0; c < 3; ++c) out[i + c] = top[i + c];
            out[i + 3] = 255;
        } else {
            const float t = Channel(topAlpha);
            const float b = Channel(bottom[i + 3]);
            // Here t lies between 1/255 and 254/255, so o is above zero and can divide. A top
            // value of 200 at alpha 128 over an opaque 100 gives about 150.
            const float o = t + b * (1.0f - t);
            for (size_t c = 0; c < 3; ++c) {
                out[i + c] = Byte((Channel(top[i + c]) * t + Channel(bottom[i + c]) * b * (1.0f - t)) / o);
            }
            out[i + 3] = Byte(o);
        }
    }
    auto result = rt::Texture::Create(aTop.width(), aTop.height());
    result->SetPixels(out);
    result->Apply();
    return result;
}

} // namespace M
