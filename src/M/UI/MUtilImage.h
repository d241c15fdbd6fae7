#pragma once
// MUtilImage: image helpers of the UI framework.

#include <memory>

namespace rt {
class Texture;
}

namespace M {

class MUtilImage {
public:
    // `aTop` laid over `aBottom` (straight alpha, the Porter-Duff "over"): where the top is fully
    // transparent the bottom pixel stays as it is, where it is opaque the top colour wins with
    // alpha 1, elsewhere alpha o = t + b(1 - t) and colour (top·t + bottom·b(1 - t)) / o.
    // Returns a new texture of the top's size, uploaded. Throws std::logic_error "AlphaBlend only
    // works with two equal sized images" when the sizes differ.
    static std::shared_ptr<rt::Texture> AlphaBlend(const rt::Texture& aBottom, const rt::Texture& aTop);
};

} // namespace M
