/*
 * Turns TrueType bytes into a finished Font: tables of glyph boxes and texture coordinates, a
 * kerning table and one atlas texture. Files come in through a loader registered for ".ttf", which
 * passes from LoadFile to FromMemory; Default asks the resources for one fixed path and remembers
 * the outcome. FromMemory does the costly work once and in order: check the bytes, read the
 * metrics, pack the glyphs, fill the tables, make the texture. Find, GlyphOf and Kerning then only
 * read those tables.
 */
#include "rt/render/Font.h"

#include "rt/core/Log.h"
#include "rt/core/Paths.h"
#include "rt/render/TrueTypeCheck.h"

#include <stb_truetype.h>

#include <array>
#include <filesystem>
#include <string>

namespace rt {
namespace {

// Runs during static initialisation, so the loader is known without anyone calling a set-up
// function; the bool exists only to give the lambda something to initialise.
[[maybe_unused]] const bool g_fontLoaderRegistered = [] {
    Resources::RegisterLoader<Font>({".ttf"}, [](const std::filesystem::path& file, std::string_view) -> std::shared_ptr<Asset> {
        return Font::LoadFile(file);
    });
    return true;
}();

// Beyond Latin-1: the punctuation game texts use.
constexpr std::array<int, 16> kExtraCodepoints{0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026,
                                               0x20AC, 0x2122, 0x2190, 0x2191, 0x2192, 0x2193, 0x00D7, 0xFFFD};
constexpr const char* kDefaultPath = "Fonts/DejaVuSans";
constexpr int kFirstAscii = 32;
constexpr int kAsciiCount = 95; // 32..126
constexpr int kFirstLatin = 160;
constexpr int kLatinCount = 96; // 160..255

} // namespace

Font::~Font() = default;

std::shared_ptr<Font> Font::LoadFile(const std::filesystem::path& file) {
    std::string bytes;
    if (!ReadFileText(file, bytes)) {
        Log::Error("[Font] " + file.string() + ": cannot read the file");
        return nullptr;
    }
    return FromMemory(std::vector<uint8_t>(bytes.begin(), bytes.end()), file.string());
}

std::shared_ptr<Font> Font::Default() {
    // Texts ask for it every frame; a resource look-up builds a key string each time, so the font
    // is remembered for as long as anyone holds it. A font that cannot be loaded is reported once
    // (by its loader when the file is damaged, here when it is missing) and not looked for again
    // until the assets' folder changes: until then every ask gets the fallback, no font, and
    // texts draw no letters.
    struct Remembered {
        std::filesystem::path folder;
        // Weak, so remembering the font does not keep it alive: once the last holder lets go, the
        // next ask goes through the resources again.
        std::weak_ptr<Font> font;
        bool failed = false;
    };
    static Remembered remembered;
    const std::filesystem::path& folder = Paths::AssetsDir(); // a reference: no copy once a frame
    // A new folder clears the failure along with the font, which is what allows another try after
    // a failed load.
    if (folder != remembered.folder) remembered = Remembered{folder, {}, false};
    if (std::shared_ptr<Font> font = remembered.font.lock()) return font;
    if (remembered.failed) return nullptr;
    auto font = Resources::Load<Font>(kDefaultPath);
    if (!font && Resources::FindFile(typeid(Font), kDefaultPath).empty()) {
        Log::Error(std::string("[Font] the default font ") + kDefaultPath + " is missing from the resources");
    }
    remembered.font = font;
    remembered.failed = font == nullptr;
    return font;
}

std::shared_ptr<Font> Font::FromMemory(std::vector<uint8_t> ttf, std::string_view sourceName, float bakeSize) {
    const auto fail = [&](const char* fault) -> std::shared_ptr<Font> {
        Log::Error("[Font] " + std::string(sourceName) + ": " + fault);
        return nullptr;
    };
    // The library trusts every offset in the file: a damaged or truncated font is refused first.
    if (std::string damage; !CheckTrueType(ttf, damage)) {
        Log::Error("[Font] " + std::string(sourceName) + ": damaged font: " + damage);
        return nullptr;
    }
    stbtt_fontinfo info{};
    const int offset = stbtt_GetFontOffsetForIndex(ttf.data(), 0);
    // info keeps a pointer into ttf rather than a copy, so the bytes must stay put until the
    // kerning has been read below.
    if (offset < 0 || !stbtt_InitFont(&info, ttf.data(), offset)) return fail("not a TrueType font");

    // make_shared cannot reach the private constructor. A later fault simply drops this
    // half-filled font.
    std::shared_ptr<Font> font(new Font());
    font->m_bakeSize = bakeSize;
    // Maps the em square to bakeSize pixels. STBTT_POINT_SIZE below selects the same mapping for
    // the packer; with a plain size it would fit ascent minus descent instead, and metrics and
    // kerning would no longer match the glyphs.
    const float scale = stbtt_ScaleForMappingEmToPixels(&info, bakeSize);
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    font->m_ascent = static_cast<float>(ascent) * scale;
    font->m_descent = static_cast<float>(descent) * scale;
    font->m_lineGap = static_cast<float>(lineGap) * scale;

    std::array<stbtt_packedchar, kAsciiCount> ascii{};
    std::array<stbtt_packedchar, kLatinCount> latin{};
    std::array<stbtt_packedchar, kExtraCodepoints.size()> extra{};
    // The library's range struct wants a pointer to non-const int, hence a copy of the constant
    // list.
    std::array<int, kExtraCodepoints.size()> extraCodes{};
    std::copy(kExtraCodepoints.begin(), kExtraCodepoints.end(), extraCodes.begin());

    // Grow the atlas until everything fits.
    std::vector<uint8_t> coverage;
    int width = 512, height = 512;
    bool packed = false;
    for (int attempt = 0; attempt < 4 && !packed; ++attempt) {
        // Each try bakes from scratch into a zeroed buffer of its own size: 512 × 512 first, 512 ×
        // 1024 second.
        coverage.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        stbtt_pack_context pack{};
        // The two pixels of padding keep texture filtering at a glyph's edge from picking up its
        // neighbour.
        if (!stbtt_PackBegin(&pack, coverage.data(), width, height, 0, 2, nullptr)) return fail("cannot start baking the atlas");
        // Without this the font's missing-character box would be packed for each absent code
        // point.
        stbtt_PackSetSkipMissingCodepoints(&pack, 1);
        std::array<stbtt_pack_range, 3> ranges{};
        ranges[0] = {STBTT_POINT_SIZE(bakeSize), kFirstAscii, nullptr, kAsciiCount, ascii.data(), 0, 0};
        ranges[1] = {STBTT_POINT_SIZE(bakeSize), kFirstLatin, nullptr, kLatinCount, latin.data(), 0, 0};
        ranges[2] = {STBTT_POINT_SIZE(bakeSize), 0, extraCodes.data(), static_cast<int>(extraCodes.size()), extra.data(), 0, 0};
        packed = stbtt_PackFontRanges(&pack, ttf.data(), 0, ranges.data(), static_cast<int>(ranges.size())) != 0;
        stbtt_PackEnd(&pack);
        if (!packed) (attempt % 2 == 0 ? height : width) *= 2;
    }
    // PackFontRanges also reports failure when a code point is missing from the font (skipped);
    // the glyphs that were packed are still good, so carry on either way.

    const auto toGlyph = [&](const stbtt_packedchar& pc, int codepoint) {
        Glyph g;
        g.advance = pc.xadvance;
        g.visible = pc.x1 > pc.x0 && pc.y1 > pc.y0 && codepoint != ' ';
        g.boxMin = {pc.xoff, -pc.yoff2};
        g.boxMax = {pc.xoff2, -pc.yoff};
        const float w = static_cast<float>(width), h = static_cast<float>(height);
        g.uvMin = {static_cast<float>(pc.x0) / w, 1.0f - static_cast<float>(pc.y1) / h};
        g.uvMax = {static_cast<float>(pc.x1) / w, 1.0f - static_cast<float>(pc.y0) / h};
        return g;
    };
    // Codes the loops below do not reach, such as 0..31 and 127..159, keep a blank entry and a 0
    // flag, so Find reports them as absent.
    font->m_ascii.assign(256, Glyph{});
    font->m_hasLatin.assign(256, 0);
    for (int i = 0; i < kAsciiCount; ++i) {
        // Glyph index 0 means the font lacks the character. Space is entered even then, so that it
        // never turns into a '?'.
        if (stbtt_FindGlyphIndex(&info, kFirstAscii + i) == 0 && kFirstAscii + i != ' ') continue;
        font->m_ascii[static_cast<size_t>(kFirstAscii + i)] = toGlyph(ascii[static_cast<size_t>(i)], kFirstAscii + i);
        font->m_hasLatin[static_cast<size_t>(kFirstAscii + i)] = 1;
    }
    for (int i = 0; i < kLatinCount; ++i) {
        if (stbtt_FindGlyphIndex(&info, kFirstLatin + i) == 0) continue;
        font->m_ascii[static_cast<size_t>(kFirstLatin + i)] = toGlyph(latin[static_cast<size_t>(i)], kFirstLatin + i);
        font->m_hasLatin[static_cast<size_t>(kFirstLatin + i)] = 1;
    }
    for (size_t i = 0; i < kExtraCodepoints.size(); ++i) {
        if (stbtt_FindGlyphIndex(&info, kExtraCodepoints[i]) == 0) continue;
        font->m_extra[static_cast<uint32_t>(kExtraCodepoints[i])] = toGlyph(extra[i], kExtraCodepoints[i]);
    }
    // GlyphOf falls back on this entry without a check, so a font lacking it must not get out.
    if (!font->m_hasLatin['?']) return fail("the font has no '?' glyph");

    font->m_kerning.assign(static_cast<size_t>(kAsciiCount) * kAsciiCount, 0.0f);
    for (int a = 0; a < kAsciiCount; ++a) {
        for (int b = 0; b < kAsciiCount; ++b) {
            // All 9025 pairs are asked for once here, which leaves Kerning a plain table read
            // while text is laid out.
            const int k = stbtt_GetCodepointKernAdvance(&info, kFirstAscii + a, kFirstAscii + b);
            font->m_kerning[static_cast<size_t>(a * kAsciiCount + b)] = static_cast<float>(k) * scale;
        }
    }

    Image image;
    image.width = width;
    image.height = height;
    image.rgba.resize(coverage.size() * 4);
    for (size_t i = 0; i < coverage.size(); ++i) {
        // White also where coverage is 0: filtering across a glyph's edge then blends alpha alone,
        // with no dark fringe.
        image.rgba[i * 4 + 0] = 255;
        image.rgba[i * 4 + 1] = 255;
        image.rgba[i * 4 + 2] = 255;
        image.rgba[i * 4 + 3] = coverage[i];
    }
    font->m_atlas = Texture::FromImage(image);
    // Mipmaps smooth text drawn smaller than the bake size; clamping stops samples at the border
    // from wrapping to the opposite edge.
    font->m_atlas->mipmaps = true;
    font->m_atlas->wrapMode = WrapMode::Clamp;
    return font;
}

// The pointer leads into the font's own tables, so it is good only while the font is held.
const Font::Glyph* Font::Find(uint32_t codepoint) const {
    if (codepoint < 256) return m_hasLatin[codepoint] ? &m_ascii[codepoint] : nullptr;
    auto it = m_extra.find(codepoint);
    return it != m_extra.end() ? &it->second : nullptr;
}

const Font::Glyph& Font::GlyphOf(uint32_t codepoint) const {
    const Glyph* g = Find(codepoint);
    return g ? *g : m_ascii['?'];
}

float Font::Kerning(uint32_t left, uint32_t right) const {
    // Must come before the subtraction below: the codes are unsigned, and a left of 10 minus 32
    // would wrap to a huge index.
    if (left < kFirstAscii || right < kFirstAscii || left >= kFirstAscii + kAsciiCount || right >= kFirstAscii + kAsciiCount) {
        return 0.0f;
    }
    // Row by left, column by right: 'A' (65) before 'V' (86) reads 33 × 95 + 54 = 3189.
    return m_kerning[(left - kFirstAscii) * kAsciiCount + (right - kFirstAscii)];
}

} // namespace rt
