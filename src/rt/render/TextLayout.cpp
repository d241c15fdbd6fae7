/*
 * Turns UTF-8 text into positioned glyph quads, or just into a size. LayoutText and MeasureText
 * both decode the text, drop carriage returns and let BreakLines cut the code points into ranges,
 * which RangeWidth then measures. LayoutText goes on to align the lines in the box and moves a pen
 * along them to place the quads. Breaking, measuring and placing must add up advances and kerning
 * in the same way, or lines would not fit where they were put.
 */
#include "rt/render/TextLayout.h"

#include <algorithm>
#include <atomic>
#include <limits>

namespace rt {
namespace {

// Relaxed order is enough, as the number is only counted and does not publish other data between
// threads.
std::atomic<uint64_t> g_layouts{0};

bool IsBlank(uint32_t c) { return c == ' ' || c == '\t' || c == 0xA0; }

struct LineRange {
    size_t begin = 0; // into the code points
    size_t end = 0;   // one past the last code point drawn (trailing blanks excluded)
};

// Width of code points [begin, end) on one line, with kerning, in the caller's units.
float RangeWidth(const Font& font, const std::vector<uint32_t>& cps, size_t begin, size_t end, float scale) {
    float pen = 0.0f;
    for (size_t i = begin; i < end; ++i) {
        if (i > begin) pen += font.Kerning(cps[i - 1], cps[i]) * scale;
        pen += font.GlyphOf(cps[i]).advance * scale;
    }
    return pen;
}

// Each paragraph gives at least one line, even an empty one: "a\n" gives two lines and empty input
// gives one. Callers rely on this when they compute size() - 1.
std::vector<LineRange> BreakLines(const Font& font, const std::vector<uint32_t>& cps, float scale, float maxWidth) {
    std::vector<LineRange> lines;
    size_t paragraph = 0;
    while (paragraph <= cps.size()) {
        size_t paragraphEnd = paragraph;
        while (paragraphEnd < cps.size() && cps[paragraphEnd] != '\n') ++paragraphEnd;

        size_t start = paragraph;
        bool firstOfParagraph = true;
        while (true) {
            // Only lines after a wrap lose their leading blanks; indentation at the start of a
            // paragraph is kept.
            if (!firstOfParagraph) {
                while (start < paragraphEnd && IsBlank(cps[start])) ++start; // blanks at a wrap point vanish
            }
            float width = 0.0f;
            size_t breakAt = std::numeric_limits<size_t>::max(); // the blank before the last word
            size_t end = paragraphEnd;
            bool wrapped = false;
            for (size_t j = start; j < paragraphEnd; ++j) {
                const uint32_t c = cps[j];
                float advance = font.GlyphOf(c).advance * scale;
                // The first code point of a line gets no kerning against the one before it, which
                // sits on the line above.
                if (j > start) advance += font.Kerning(cps[j - 1], c) * scale;
                if (IsBlank(c)) {
                    // Remembers the first blank of a run, so in "ab  cd" the break is at index 2.
                    // A blank that opens the line is no break point, as breaking there would leave
                    // an empty line.
                    if (j > start && !IsBlank(cps[j - 1])) breakAt = j;
                } else if (width + advance > maxWidth && j > start) {
                    // Without an earlier blank the word itself is cut: letters 10 wide with a
                    // limit of 25 break before the third. The j > start test above keeps at least
                    // one code point on a line, so the loop advances even when a single glyph is
                    // too wide.
                    end = breakAt != std::numeric_limits<size_t>::max() ? breakAt : j;
                    wrapped = true;
                    break;
                }
                width += advance;
            }
            // Trailing blanks are left out of the range so that they do not shift centred or
            // right-aligned lines.
            size_t trimmed = end;
            while (trimmed > start && IsBlank(cps[trimmed - 1])) --trimmed;
            lines.push_back({start, trimmed});
            firstOfParagraph = false;
            if (!wrapped) break;
            start = end;
        }
        if (paragraphEnd >= cps.size()) break;
        paragraph = paragraphEnd + 1;
    }
    return lines;
}

} // namespace

std::vector<uint32_t> DecodeUtf8(std::string_view text) {
    std::vector<uint32_t> out;
    out.reserve(text.size());
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    for (size_t i = 0; i < text.size();) {
        const uint8_t b = byte(i);
        int extra = 0;
        uint32_t cp = 0;
        if (b < 0x80) {
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1;
            cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            cp = b & 0x07;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The whole sequence must lie inside the text before its continuation bytes are read.
        bool ok = i + static_cast<size_t>(extra) < text.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const uint8_t c = byte(i + static_cast<size_t>(k));
            if ((c & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            cp = (cp << 6) | (c & 0x3F);
        }
        // The smallest value allowed for each count of extra bytes, which rejects overlong forms:
        // C0 80 decodes to 0, below 0x80, and so yields two U+FFFD, one for each byte.
        static constexpr uint32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
        if (!ok || cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            // Skips only the lead byte, so a valid character right after a broken sequence is
            // still decoded.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

uint64_t TextLayoutCount() { return g_layouts.load(std::memory_order_relaxed); }

TextLayout LayoutText(const std::shared_ptr<Font>& font, std::string_view text, const Rect& box, const TextSettings& settings) {
    g_layouts.fetch_add(1, std::memory_order_relaxed);
    TextLayout layout;
    layout.font = font;
    layout.color = settings.color;
    // The call has been counted by now, so empty layouts appear in TextLayoutCount too.
    if (!font || text.empty()) {
        layout.bounds = {box.x, box.yMax(), 0.0f, 0.0f};
        return layout;
    }
    std::vector<uint32_t> cps = DecodeUtf8(text);
    std::erase(cps, static_cast<uint32_t>('\r'));
    const float scale = settings.fontSize / font->bakeSize();
    const float maxWidth = settings.wrap && box.width > 0.0f ? box.width : std::numeric_limits<float>::infinity();
    const std::vector<LineRange> ranges = BreakLines(*font, cps, scale, maxWidth);

    const float lineHeight = font->LineHeight(settings.fontSize) * settings.lineSpacing;
    const float ascent = font->ascent() * scale;
    // The gaps between baselines plus one line's ascent-to-descent extent; line spacing therefore
    // has no effect on a single line.
    const float blockHeight = static_cast<float>(ranges.size() - 1) * lineHeight + (font->ascent() - font->descent()) * scale;
    // The enum is laid out in rows of three: LowerCenter is 7, giving column 1 and row 2.
    const int column = static_cast<int>(settings.alignment) % 3; // 0 left, 1 centre, 2 right
    const int row = static_cast<int>(settings.alignment) / 3;    // 0 upper, 1 middle, 2 lower
    float top = box.yMax();
    // A block 40 high in a box from 0 to 100 gets its top at 70, leaving 30 above and below.
    if (row == 1) top = box.y + (box.height + blockHeight) * 0.5f;
    if (row == 2) top = box.y + blockHeight;

    float widest = 0.0f;
    float left = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < ranges.size(); ++i) {
        const LineRange& r = ranges[i];
        TextLine line;
        line.width = RangeWidth(*font, cps, r.begin, r.end, scale);
        line.x = box.x;
        if (column == 1) line.x = box.x + (box.width - line.width) * 0.5f;
        if (column == 2) line.x = box.xMax() - line.width;
        // With y up, later lines have smaller baselines.
        line.baseline = top - ascent - static_cast<float>(i) * lineHeight;
        line.firstGlyph = layout.glyphs.size();
        float pen = line.x;
        for (size_t j = r.begin; j < r.end; ++j) {
            if (j > r.begin) pen += font->Kerning(cps[j - 1], cps[j]) * scale;
            const Font::Glyph& g = font->GlyphOf(cps[j]);
            if (g.visible) {
                TextGlyph glyph;
                glyph.rect = {pen + g.boxMin.x * scale, line.baseline + g.boxMin.y * scale, (g.boxMax.x - g.boxMin.x) * scale,
                              (g.boxMax.y - g.boxMin.y) * scale};
                glyph.uvMin = g.uvMin;
                glyph.uvMax = g.uvMax;
                glyph.codepoint = cps[j];
                glyph.line = static_cast<int>(i);
                layout.glyphs.push_back(glyph);
            }
            // Glyphs without a quad, such as blanks, still move the pen.
            pen += g.advance * scale;
        }
        line.glyphCount = layout.glyphs.size() - line.firstGlyph;
        widest = std::max(widest, line.width);
        left = std::min(left, line.x);
        layout.lines.push_back(line);
    }
    layout.size = {widest, blockHeight};
    layout.bounds = {left, top - blockHeight, widest, blockHeight};
    return layout;
}

// Repeats LayoutText's steps without placing glyphs, so equal settings and an equal width limit
// give the same size. It does not add to the layout count.
glm::vec2 MeasureText(const Font& font, std::string_view text, const TextSettings& settings, float maxWidth) {
    if (text.empty()) return {0.0f, 0.0f};
    std::vector<uint32_t> cps = DecodeUtf8(text);
    std::erase(cps, static_cast<uint32_t>('\r'));
    const float scale = settings.fontSize / font.bakeSize();
    const float limit = settings.wrap && maxWidth > 0.0f ? maxWidth : std::numeric_limits<float>::infinity();
    const std::vector<LineRange> ranges = BreakLines(font, cps, scale, limit);
    float widest = 0.0f;
    for (const LineRange& r : ranges) widest = std::max(widest, RangeWidth(font, cps, r.begin, r.end, scale));
    const float lineHeight = font.LineHeight(settings.fontSize) * settings.lineSpacing;
    return {widest, static_cast<float>(ranges.size() - 1) * lineHeight + (font.ascent() - font.descent()) * scale};
}

} // namespace rt
