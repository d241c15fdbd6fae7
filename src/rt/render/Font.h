#pragma once
// Font: a TrueType font with its glyphs baked into a texture atlas when it is loaded
// (stb_truetype). Loaded through rt::Resources from ".ttf" files
// (rt::Resources::Load<rt::Font>("Fonts/DejaVuSans")); Font::Default() is that font.
//
// Metrics are in atlas pixels at bakeSize() (the em size the atlas was baked at); a text of font
// size S scales them by S / bakeSize(). y points up: ascent() > 0 above the baseline, descent() < 0
// below it. The baked set is printable ASCII, Latin-1 and common punctuation (dashes, quotes,
// bullet, ellipsis, euro); other characters draw as '?'. The atlas holds white pixels whose alpha
// is the glyph coverage, so text is drawn as textured quads tinted with the text colour.
// Works the same with every back end: measuring needs no GPU.

#include "rt/core/Resources.h"
#include "rt/render/Texture.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rt {

class Font : public Asset {
public:
    struct Glyph {
        glm::vec2 boxMin{0.0f}; // quad corners relative to the pen on the baseline, atlas pixels, y up
        glm::vec2 boxMax{0.0f};
        glm::vec2 uvMin{0.0f};  // texture coordinates of the quad's bottom-left and top-right
        glm::vec2 uvMax{0.0f};
        float advance = 0.0f;   // pen movement, atlas pixels
        bool visible = false;   // false for blanks (space): nothing to draw
    };

    ~Font() override;

    // Bakes a font from TrueType bytes, checked first (rt::CheckTrueType). On a fault (a damaged or
    // truncated font among them) logs "[Font] <sourceName>: <fault>" and returns nullptr.
    static std::shared_ptr<Font> FromMemory(std::vector<uint8_t> ttf, std::string_view sourceName, float bakeSize = 64.0f);
    static std::shared_ptr<Font> LoadFile(const std::filesystem::path& file);
    // "Fonts/DejaVuSans" from the resources, or nullptr when it is missing or damaged: one error,
    // then nullptr without a look-up until the assets' folder changes (texts draw no letters).
    // While anyone holds the default font, the same one comes back without a resource look-up.
    static std::shared_ptr<Font> Default();

    float bakeSize() const { return m_bakeSize; }
    float ascent() const { return m_ascent; }
    float descent() const { return m_descent; }
    float lineGap() const { return m_lineGap; }
    // Baseline-to-baseline distance for a font size, in the caller's units.
    float LineHeight(float fontSize) const { return (m_ascent - m_descent + m_lineGap) * fontSize / m_bakeSize; }

    // The glyph of a code point, or nullptr when the font has none baked.
    const Glyph* Find(uint32_t codepoint) const;
    // The glyph of a code point, or the one of '?' when it has none.
    const Glyph& GlyphOf(uint32_t codepoint) const;
    // Extra pen movement between two code points (usually negative), atlas pixels. ASCII pairs only.
    float Kerning(uint32_t left, uint32_t right) const;

    const std::shared_ptr<Texture>& atlas() const { return m_atlas; }

private:
    Font() = default;
    float m_bakeSize = 64.0f;
    float m_ascent = 0.0f;
    float m_descent = 0.0f;
    float m_lineGap = 0.0f;
    std::vector<Glyph> m_ascii; // code points 0..255 (invisible zero-advance entries where missing)
    std::vector<uint8_t> m_hasLatin;
    std::unordered_map<uint32_t, Glyph> m_extra;
    std::vector<float> m_kerning; // 95 × 95 printable ASCII pairs
    std::shared_ptr<Texture> m_atlas;
};

} // namespace rt
