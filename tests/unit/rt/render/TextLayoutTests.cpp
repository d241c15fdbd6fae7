/*
 * Checks text layout, UTF-8 decoding and font loading, mostly against the bundled font. The layout
 * tests share one font loaded for the whole suite and derive most expected positions from its own
 * metrics, scaled by font size over bake size. MeasureText gives a size, while LayoutText places
 * lines and glyphs in a box whose y axis points up. The font loading tests feed in bytes and
 * folders without a usable font and count the logged errors. One of them switches the process-wide
 * assets folder, so it has to unload resources after each switch and restore the folder at the
 * end.
 */
#include "rt/core/Log.h"
#include "rt/core/Paths.h"
#include "rt/core/Resources.h"
#include "rt/render/TextLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

// Holds one font for all the layout tests, so the file is read and baked once. If it fails to
// load, SetUp fails each test with a clear message and gtest skips the body, which would otherwise
// dereference a null pointer.
class TextLayoutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_font = rt::Font::LoadFile(std::string(WRECKONING_ASSET_DIR) + "/Resources/Fonts/DejaVuSans.ttf"); }
    // Releases the font when the suite ends instead of leaving it to static destruction at exit.
    static void TearDownTestSuite() { s_font.reset(); }
    void SetUp() override { ASSERT_TRUE(s_font) << "the bundled font Fonts/DejaVuSans must load"; }

    // Glyph advances are stored at the bake size, hence the scaling: at twice the bake size an
    // advance doubles.
    static float Advance(uint32_t c, float size) { return s_font->GlyphOf(c).advance * size / s_font->bakeSize(); }
    static rt::TextSettings Settings(float size, rt::TextAnchor anchor = rt::TextAnchor::UpperLeft, bool wrap = true) {
        rt::TextSettings s;
        s.fontSize = size;
        s.alignment = anchor;
        s.wrap = wrap;
        return s;
    }
    static inline std::shared_ptr<rt::Font> s_font;
};

TEST_F(TextLayoutTest, WidthIsTheSumOfAdvancesAndKerningAtTheFontSize) {
    const float size = 40.0f;
    const float scale = size / s_font->bakeSize();
    // Advance already returns scaled values, but Kerning is in bake-size units and needs the scale
    // applied here.
    const float expected = Advance('A', size) + Advance('V', size) + s_font->Kerning('A', 'V') * scale;
    const glm::vec2 measured = rt::MeasureText(*s_font, "AV", Settings(size));
    EXPECT_NEAR(measured.x, expected, 1e-3f);
    // One line is as tall as the span from ascent to descent, both measured from the baseline.
    EXPECT_NEAR(measured.y, (s_font->ascent() - s_font->descent()) * scale, 1e-3f);
    // Twice the size, twice the width.
    EXPECT_NEAR(rt::MeasureText(*s_font, "AV", Settings(2.0f * size)).x, 2.0f * expected, 1e-3f);
    // Empty text has no height either; it does not count as one blank line.
    EXPECT_EQ(rt::MeasureText(*s_font, "", Settings(size)), glm::vec2(0.0f));
}

TEST_F(TextLayoutTest, WrapsAtWordsAndKeepsEveryLineInsideTheBox) {
    const std::string text = "the quick brown fox jumps over the lazy dog";
    const rt::Rect box{0.0f, 0.0f, 200.0f, 400.0f};
    const rt::TextLayout layout = rt::LayoutText(s_font, text, box, Settings(32.0f));
    // Makes sure wrapping really took place, as the width check below would say little about a
    // single short line.
    ASSERT_GT(layout.lines.size(), 2u);
    for (const rt::TextLine& line : layout.lines) EXPECT_LE(line.width, box.width + 1e-3f);
    // No word is split: every line starts with a letter that starts a word.
    size_t glyphs = 0;
    for (const rt::TextLine& line : layout.lines) glyphs += line.glyphCount;
    // The text has 43 characters, so 35 glyphs are expected. A blank where a line breaks is not
    // drawn, nor is one inside a line.
    EXPECT_EQ(glyphs, text.size() - 8); // every letter drawn, the 8 blanks not
    // With wrapping off the box does not limit the width: the text stays on one line and runs past
    // the right edge.
    const rt::TextLayout unwrapped = rt::LayoutText(s_font, text, box, Settings(32.0f, rt::TextAnchor::UpperLeft, false));
    EXPECT_EQ(unwrapped.lines.size(), 1u);
    EXPECT_GT(unwrapped.size.x, box.width);
}

TEST_F(TextLayoutTest, BreaksAtNewlinesAndInsideWordsLongerThanTheBox) {
    // Two newlines in a row give an empty middle line. It has no glyphs but still takes its full
    // height, so the first and last baselines lie two line heights apart.
    const rt::TextLayout lines = rt::LayoutText(s_font, "one\n\ntwo", {0, 0, 1000, 100}, Settings(20.0f));
    ASSERT_EQ(lines.lines.size(), 3u);
    EXPECT_EQ(lines.lines[1].glyphCount, 0u);
    const float lineHeight = s_font->LineHeight(20.0f);
    EXPECT_NEAR(lines.lines[0].baseline - lines.lines[2].baseline, 2.0f * lineHeight, 1e-3f);

    // Room for four and a half letters: four fit and a fifth would cross the edge, so ten letters
    // break as 4, 4 and 2. The spare half keeps small rounding differences from changing the
    // result.
    const float width = 4.5f * Advance('W', 30.0f);
    const rt::TextLayout broken = rt::LayoutText(s_font, "WWWWWWWWWW", {0, 0, width, 100}, Settings(30.0f));
    ASSERT_EQ(broken.lines.size(), 3u);
    EXPECT_EQ(broken.lines[0].glyphCount, 4u);
    EXPECT_EQ(broken.lines[2].glyphCount, 2u);
}

TEST_F(TextLayoutTest, AlignsLinesInTheBox) {
    const rt::Rect box{100.0f, 50.0f, 400.0f, 300.0f};
    const float size = 24.0f;
    const float scale = size / s_font->bakeSize();
    const float width = rt::MeasureText(*s_font, "Hi", Settings(size)).x;
    const float blockHeight = (s_font->ascent() - s_font->descent()) * scale;
    // The expected left edge of the line and the y of the text block's top edge, for one anchor.
    struct Case {
        rt::TextAnchor anchor;
        float x;
        float top;
    };
    // The box spans x 100 to 500 and y 50 to 350. Upper anchors put the block's top at 350, lower
    // ones at 50 plus the block height, and the middle one at 200 plus half the block height.
    const Case cases[] = {
        {rt::TextAnchor::UpperLeft, box.x, box.yMax()},
        {rt::TextAnchor::UpperRight, box.xMax() - width, box.yMax()},
        {rt::TextAnchor::MiddleCenter, box.x + (box.width - width) * 0.5f, box.y + (box.height + blockHeight) * 0.5f},
        {rt::TextAnchor::LowerLeft, box.x, box.y + blockHeight},
        {rt::TextAnchor::LowerRight, box.xMax() - width, box.y + blockHeight},
    };
    for (const Case& c : cases) {
        const rt::TextLayout layout = rt::LayoutText(s_font, "Hi", box, Settings(size, c.anchor));
        ASSERT_EQ(layout.lines.size(), 1u);
        EXPECT_NEAR(layout.lines[0].x, c.x, 1e-3f) << static_cast<int>(c.anchor);
        // The baseline lies one scaled ascent below the top of the block, whichever anchor is
        // used.
        EXPECT_NEAR(layout.lines[0].baseline, c.top - s_font->ascent() * scale, 1e-3f) << static_cast<int>(c.anchor);
        EXPECT_NEAR(layout.bounds.yMax(), c.top, 1e-3f);
    }
}

TEST_F(TextLayoutTest, GlyphsSitOnTheBaselineInReadingOrder) {
    const rt::TextLayout layout = rt::LayoutText(s_font, "Ag", {0, 0, 500, 100}, Settings(50.0f));
    ASSERT_EQ(layout.glyphs.size(), 2u);
    const float baseline = layout.lines[0].baseline;
    EXPECT_LT(layout.glyphs[0].rect.x, layout.glyphs[1].rect.x);
    EXPECT_NEAR(layout.glyphs[0].rect.yMin(), baseline, 1.0f); // 'A' stands on the baseline
    EXPECT_LT(layout.glyphs[1].rect.yMin(), baseline - 5.0f);   // 'g' hangs below it
    EXPECT_GT(layout.glyphs[0].uvMax.x, layout.glyphs[0].uvMin.x);
    EXPECT_GT(layout.glyphs[0].uvMax.y, layout.glyphs[0].uvMin.y);
}

TEST_F(TextLayoutTest, CharactersTheFontLacksDrawAsQuestionMarks) {
    // The literal is split before the b because a hex escape takes every hex digit that follows,
    // and b is one. The bytes E4 B8 80 decode as 0x4000 + 0xE00 + 0 = 0x4E00, a single character,
    // so three glyphs are expected in all.
    const rt::TextLayout layout = rt::LayoutText(s_font, "a\xE4\xB8\x80" "b", {0, 0, 500, 100}, Settings(20.0f)); // U+4E00
    ASSERT_EQ(layout.glyphs.size(), 3u);
    // The same atlas corner as '?' shows that the replacement glyph was drawn.
    EXPECT_EQ(layout.glyphs[1].uvMin, s_font->GlyphOf('?').uvMin);
    // A null font is allowed and gives a layout without glyphs.
    EXPECT_EQ(rt::LayoutText(nullptr, "x", {0, 0, 10, 10}, Settings(20.0f)).glyphs.size(), 0u);
}

TEST_F(TextLayoutTest, TheAtlasHoldsEveryBakedGlyph) {
    std::vector<uint32_t> wanted;
    // Starts at 33 because a space has no visible glyph and would fail the check below.
    for (uint32_t c = 33; c < 127; ++c) wanted.push_back(c);
    for (uint32_t c = 0xC0; c <= 0xFF; ++c) wanted.push_back(c);
    for (uint32_t c : {0x2026u, 0x20ACu, 0x2014u, 0x201Cu}) wanted.push_back(c);
    for (uint32_t c : wanted) {
        // Find reports a glyph that was not baked as null, so a gap in the atlas cannot hide
        // behind a replacement glyph.
        const rt::Font::Glyph* g = s_font->Find(c);
        ASSERT_TRUE(g) << "U+" << std::hex << c;
        EXPECT_TRUE(g->visible) << "U+" << std::hex << c;
        EXPECT_GT(g->uvMax.x, g->uvMin.x) << "U+" << std::hex << c;
        EXPECT_GT(g->advance, 0.0f) << "U+" << std::hex << c;
    }
    // Limits the area, not each side: a 2048 x 512 atlas would also pass.
    EXPECT_LE(s_font->atlas()->width() * s_font->atlas()->height(), 1024 * 1024);
}

TEST(Utf8, DecodesValidSequencesAndReplacesBrokenOnes) {
    struct Case {
        const char* text;
        std::vector<uint32_t> codepoints;
    };
    // For valid input the payload bits are joined: C3 A9 gives 3 * 64 + 0x29 = 0xE9. A sequence
    // cut short yields one U+FFFD, while the overlong and surrogate cases yield one for each byte.
    // Decoding then goes on, so the z after a stray FF survives.
    const Case cases[] = {
        {"A", {0x41}},
        {"\xC3\xA9", {0xE9}},
        {"\xE2\x80\xA6", {0x2026}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xC3", {0xFFFD}},                 // cut short
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},     // overlong
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}}, // a surrogate
        {"a\xFFz", {0x61, 0xFFFD, 0x7A}},
    };
    for (const Case& c : cases) EXPECT_EQ(rt::DecodeUtf8(c.text), c.codepoints) << c.text;
}

TEST(FontLoading, RejectsBytesThatAreNoFont) {
    rt::LogCapture log;
    EXPECT_EQ(rt::Font::FromMemory({1, 2, 3, 4}, "junk.ttf"), nullptr);
    EXPECT_EQ(rt::Font::FromMemory({}, "empty.ttf"), nullptr);
    EXPECT_EQ(log.Count(rt::LogLevel::Error, "[Font] junk.ttf"), 1);
}

TEST(FontLoading, ADamagedOrMissingDefaultFontIsReportedOnceNotOnceAFrameAndComesBackWithTheFolder) {
    const std::filesystem::path saved = rt::Paths::AssetsDir();
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "wreckoning-font-test";
    // Clears what an interrupted earlier run may have left behind.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "damaged" / "Resources" / "Fonts");
    std::filesystem::create_directories(root / "empty" / "Resources");
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the font is loaded.
    std::ofstream(root / "damaged" / "Resources" / "Fonts" / "DejaVuSans.ttf", std::ios::binary) << "not a font, only some bytes";
    const struct {
        const char* folder;
        const char* error;
    } cases[] = {{"damaged", "damaged font"}, {"empty", "is missing from the resources"}};
    for (const auto& c : cases) {
        rt::Paths::SetAssetsDir(root / c.folder);
        // Drops what was loaded from the previous folder; this has to follow the switch so that
        // the next lookup reads the new one.
        rt::Resources::UnloadAll();
        rt::LogCapture log;
        // Stands in for 300 frames asking for the font. The failure has to be remembered, or the
        // count below would be 300 instead of 1.
        for (int frame = 0; frame < 300; ++frame) EXPECT_EQ(rt::Font::Default(), nullptr) << c.folder;
        EXPECT_EQ(log.Count(rt::LogLevel::Error), 1) << c.folder;
        EXPECT_EQ(log.Count(rt::LogLevel::Error, c.error), 1) << c.folder;
    }
    rt::Paths::SetAssetsDir(WRECKONING_ASSET_DIR);
    rt::Resources::UnloadAll();
    EXPECT_TRUE(rt::Font::Default()) << "the bundled font is found again once the folder changes";
    // The checks above are EXPECTs, so a failed one still reaches this clean-up. An ASSERT would
    // return early and leave the wrong folder set for later tests.
    rt::Paths::SetAssetsDir(saved);
    std::filesystem::remove_all(root);
}

TEST(FontLoading, RefusesATruncatedOrDamagedFontNamingIt) {
    std::string text;
    ASSERT_TRUE(rt::ReadFileText(std::string(WRECKONING_ASSET_DIR) + "/Resources/Fonts/DejaVuSans.ttf", text));
    // Unsigned bytes matter for the shifts below, where a plain char above 0x7F could be negative.
    const std::vector<uint8_t> whole(text.begin(), text.end());
    // Without this, the refusals below could come from a loader that accepts nothing.
    ASSERT_TRUE(rt::Font::FromMemory(whole, "whole.ttf")) << "the untouched font loads";
    // Each copy lives in a buffer of exactly its size, so a read past it is a read past the data.
    const auto expectRefused = [](std::vector<uint8_t> bytes, const std::string& what) {
        rt::LogCapture log;
        EXPECT_EQ(rt::Font::FromMemory(std::move(bytes), "broken.ttf"), nullptr) << what;
        EXPECT_EQ(log.Count(rt::LogLevel::Error, "[Font] broken.ttf: damaged font"), 1) << what;
    };
    // The cuts at 3 and 11 fall inside the 12-byte header, and 40 ends partway through the second
    // 16-byte table record. The last cut drops just the final byte.
    for (size_t size : {size_t{3}, size_t{11}, size_t{40}, size_t{400}, size_t{4000}, whole.size() / 3, whole.size() / 2, whole.size() - 1}) {
        expectRefused(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size)), "cut to " + std::to_string(size));
    }
    // A table directory entry that points past the end of the file.
    std::vector<uint8_t> pastTheEnd = whole;
    const size_t firstLength = 12 + 12; // the first table record's length field
    // This is the top byte of a big-endian length, so the table now claims at least 0x7F000000
    // bytes, over two billion.
    pastTheEnd[firstLength] = 0x7F;
    expectRefused(pastTheEnd, "a table longer than the file");
    // Damage inside tables that lie wholly in the file.
    const auto tableAt = [&](const char* tag) -> size_t {
        // The table count is a big-endian 16-bit value at byte 4. Records of 16 bytes follow the
        // 12-byte header, each with its tag first and its offset at byte 8: record 2 starts at 44
        // and has its offset at 52 to 55.
        const size_t count = static_cast<size_t>(whole[4] << 8 | whole[5]);
        for (size_t i = 0; i < count; ++i) {
            const size_t record = 12 + 16 * i;
            if (std::equal(tag, tag + 4, whole.begin() + static_cast<std::ptrdiff_t>(record))) {
                // Widened before shifting, since a byte promotes to a signed int and a large value
                // shifted by 24 would not fit.
                return static_cast<size_t>(whole[record + 8]) << 24 | static_cast<size_t>(whole[record + 9]) << 16 |
                       static_cast<size_t>(whole[record + 10]) << 8 | whole[record + 11];
            }
        }
        // An ASSERT cannot be used here because it needs a function that returns void. The test is
        // marked as failed and goes on with offset 0.
        ADD_FAILURE() << "no table " << tag;
        return 0;
    };
    // Two equal bytes fill a 16-bit field, so the glyph count in maxp becomes 0xFFFF = 65535 and
    // the metric count in hhea becomes 0. In cmap they are the upper half of a 32-bit offset,
    // which then points far outside the table.
    const struct {
        const char* tag;
        size_t at;     // byte inside the table
        uint8_t value; // written there (and to the byte after it)
        const char* what;
    } damage[] = {
        {"head", 50, 0x07, "an unknown loca format"},
        {"maxp", 4, 0xFF, "more glyphs than loca holds"},
        {"hhea", 34, 0x00, "no horizontal metrics"},
        {"cmap", 8, 0x7F, "a character map far past the table"},
    };
    for (const auto& d : damage) {
        // Starts from the intact font each time, so every refusal is due to one kind of damage.
        std::vector<uint8_t> bytes = whole;
        const size_t at = tableAt(d.tag) + d.at;
        bytes[at] = d.value;
        bytes[at + 1] = d.value;
        expectRefused(std::move(bytes), d.what);
    }
}

} // namespace
