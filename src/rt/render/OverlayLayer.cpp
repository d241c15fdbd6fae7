/*
 * Decides whether a frame's 2D overlay is drawn quad by quad or through a kept layer.
 * LookOfOverlay reduces the overlay to a hash of what it would draw, the box it covers and the
 * pixels it blends. OverlayKeeper::Decide compares that hash with those of the previous frame and
 * of the layer, so it has to be called once per frame, in frame order.
 */
#include "rt/render/OverlayLayer.h"

#include <algorithm>
#include <cstring>

namespace rt::render {

namespace {

constexpr uint64_t kPrime = 0x100000001b3ULL;

// The result depends on the order of the calls, so the same quads in another order give another
// key.
uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h * kPrime;
}

} // namespace

OverlayLook LookOfOverlay(const std::vector<Vertex2D>& vertices, const std::vector<QuadBatch>& batches,
                          const glm::ivec2& screen, const std::function<uint64_t(const Texture&)>& pictureOf) {
    OverlayLook look;
    if (batches.empty() || vertices.size() < 4) return look;
    uint64_t h = Mix(0xcbf29ce484222325ULL, (static_cast<uint64_t>(static_cast<uint32_t>(screen.x)) << 32) |
                                                static_cast<uint32_t>(screen.y));
    // The vertices as words: positions, texture coordinates, colours and clips, every bit.
    static_assert(sizeof(Vertex2D) % sizeof(uint32_t) == 0, "a 2D vertex is whole 32-bit words");
    const size_t words = vertices.size() * sizeof(Vertex2D) / sizeof(uint32_t);
    const auto* bytes = reinterpret_cast<const unsigned char*>(vertices.data());
    // Takes two words per step; memcpy is used because the vertex data need not be aligned for
    // uint64_t.
    for (size_t i = 0; i + 1 < words; i += 2) {
        uint64_t w;
        std::memcpy(&w, bytes + i * sizeof(uint32_t), sizeof(w));
        h = Mix(h, w);
    }
    if (words % 2 != 0) {
        uint32_t w;
        std::memcpy(&w, bytes + (words - 1) * sizeof(uint32_t), sizeof(w));
        h = Mix(h, w);
    }
    for (const QuadBatch& b : batches) {
        h = Mix(h, (static_cast<uint64_t>(b.firstQuad) << 32) | b.quadCount);
        h = Mix(h, b.clipped ? 1u : 0u);
        if (b.texture) {
            h = Mix(h, b.texture->Id());
            // A render target can get a new picture under the same id, so `pictureOf` must return
            // a new value whenever that happens, or a stale layer would be shown.
            h = Mix(h, b.texture->isRenderTarget() ? pictureOf(*b.texture) : b.texture->Version());
        }
    }
    // 0 is reserved for an empty overlay and for a keeper without a layer.
    look.key = h == 0 ? 1 : h;

    // What the quads cover: each quad's box cut by its clip and the screen.
    float minX = static_cast<float>(screen.x), minY = static_cast<float>(screen.y), maxX = 0.0f, maxY = 0.0f;
    for (size_t q = 0; q + 3 < vertices.size(); q += 4) {
        float x0 = vertices[q].position.x, x1 = x0, y0 = vertices[q].position.y, y1 = y0;
        for (size_t c = 1; c < 4; ++c) {
            const glm::vec3& p = vertices[q + c].position;
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
        const glm::vec4& clip = vertices[q].clip;
        x0 = std::max({x0, clip.x, 0.0f}), y0 = std::max({y0, clip.y, 0.0f});
        x1 = std::min({x1, clip.z, static_cast<float>(screen.x)}), y1 = std::min({y1, clip.w, static_cast<float>(screen.y)});
        if (x1 <= x0 || y1 <= y0) continue;
        look.blended += static_cast<double>(x1 - x0) * static_cast<double>(y1 - y0);
        minX = std::min(minX, x0), minY = std::min(minY, y0), maxX = std::max(maxX, x1), maxY = std::max(maxY, y1);
    }
    // The box starts inside out, so when no quad is visible this fails, the bounds stay zero and
    // Decide answers Direct.
    if (maxX > minX && maxY > minY) {
        // Rounded outwards, so partly covered edge pixels stay inside the box.
        const glm::ivec2 lo{static_cast<int>(std::floor(minX)), static_cast<int>(std::floor(minY))};
        const glm::ivec2 hi{static_cast<int>(std::ceil(maxX)), static_cast<int>(std::ceil(maxY))};
        look.bounds = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }
    return look;
}

OverlayDraw OverlayKeeper::Decide(const OverlayLook& look) {
    const uint64_t last = m_lastKey;
    // Stored before any return, so frames drawn directly count as the previous frame too. An
    // unchanging overlay worth keeping gets Direct, then IntoLayer, then FromLayer.
    m_lastKey = look.key;
    if (look.empty()) return OverlayDraw::Direct;
    const double area = static_cast<double>(look.bounds.z) * static_cast<double>(look.bounds.w);
    // Bounds of 100 × 100 need at least 15000 blended pixels to go on.
    if (area <= 0.0 || look.blended < kMinOverdraw * area) return OverlayDraw::Direct;
    // Tested before the previous key, so an overlay that returns after a different one can still
    // use its layer.
    if (look.key == m_layerKey) return OverlayDraw::FromLayer;
    if (look.key != last) return OverlayDraw::Direct;
    m_layerKey = look.key;
    return OverlayDraw::IntoLayer;
}

} // namespace rt::render
