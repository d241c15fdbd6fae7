#pragma once
// Text layout: places the glyphs of a UTF-8 text in a box with a font size, an alignment, optional
// word wrapping and a colour. Pure arithmetic on the font's metrics, so a headless run measures
// exactly what a window draws.
//
// Units are the caller's (screen or canvas pixels; a font size of 32 means a 32-unit em). The box
// and the glyph rectangles share one coordinate system with y up. Lines break at '\n' and, with
// wrapping, before a word that would cross the box's right edge (a word longer than the box is
// broken between letters); blanks at a wrap point are dropped. Lines are aligned inside the box;
// text may overflow the box vertically (a caller clips it if it must).

#include "rt/core/EnumValues.h"
#include "rt/core/MathUtil.h"
#include "rt/render/Font.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace rt {

// Where the text block sits in its box, like the engine's UI text alignment.
enum class TextAnchor : int32_t {
    UpperLeft = 0, UpperCenter = 1, UpperRight = 2,
    MiddleLeft = 3, MiddleCenter = 4, MiddleRight = 5,
    LowerLeft = 6, LowerCenter = 7, LowerRight = 8,
};

struct TextSettings {
    float fontSize = 32.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;          // break lines at the box's width
    float lineSpacing = 1.0f;  // multiplies the font's line height
    glm::vec4 color{1.0f};
};

struct TextGlyph {
    Rect rect;                 // the glyph's quad
    glm::vec2 uvMin{0.0f};     // atlas coordinates of the quad's bottom-left and top-right
    glm::vec2 uvMax{0.0f};
    uint32_t codepoint = 0;
    int line = 0;
};

struct TextLine {
    float width = 0.0f;        // without trailing blanks
    float x = 0.0f;            // left end after alignment
    float baseline = 0.0f;
    size_t firstGlyph = 0;     // into TextLayout::glyphs (visible glyphs only)
    size_t glyphCount = 0;
};

struct TextLayout {
    std::shared_ptr<Font> font;
    glm::vec4 color{1.0f};
    std::vector<TextGlyph> glyphs; // visible glyphs only, in reading order
    std::vector<TextLine> lines;
    glm::vec2 size{0.0f};      // widest line × the height of all lines
    Rect bounds;               // the block's rectangle inside the box after alignment
};

// Lays out `text` in `box`. A null font gives an empty layout.
TextLayout LayoutText(const std::shared_ptr<Font>& font, std::string_view text, const Rect& box, const TextSettings& settings);
// How many layouts LayoutText has made since the program started, from any thread: a statistic
// for benchmarks and tests (a text that has not changed should cost none from frame to frame).
uint64_t TextLayoutCount();
// The size `text` needs: width of its widest line and height of its lines, wrapped at `maxWidth`
// when settings.wrap is set and maxWidth > 0.
glm::vec2 MeasureText(const Font& font, std::string_view text, const TextSettings& settings, float maxWidth = 0.0f);
// Code points of UTF-8 text; malformed bytes read as U+FFFD.
std::vector<uint32_t> DecodeUtf8(std::string_view text);

} // namespace rt

// The values content may hold (rt/core/EnumValues.h).
template <>
inline constexpr int64_t rt::kEnumValueCount<rt::TextAnchor> = 9;
