#pragma once
// Text: a UTF-8 string laid out in the graphic's rectangle (rt::LayoutText): font size in canvas
// units, alignment, colour, word wrapping at the rectangle's width, line spacing. The font is the
// bundled DejaVu Sans (rt::Font::Default) unless one is set. Text that does not fit overflows the
// rectangle vertically. Layout is pure arithmetic on the font's metrics, so a headless run
// measures exactly what a window draws. The layout is kept between frames and made again only when
// the text, font, size, alignment, wrapping, line spacing or the rectangle changes, so an unchanged
// text costs no glyph work per frame (a colour change needs no new layout either).
// Template fields: text, font (a font's resource path), fontSize, alignment (rt::TextAnchor, 0..8),
// color, wrap, lineSpacing, raycastTarget.

#include "rt/core/Reflect.h"
#include "rt/render/Font.h"
#include "rt/render/TextLayout.h"
#include "rt/ui/Graphic.h"

#include <memory>
#include <string>

namespace rt::ui {

class Text : public Graphic {
public:
    const std::string& text() const { return m_text; }
    void SetText(std::string text) { m_text = std::move(text); }
    // The font in use: the one set, or the default font (nullptr only when that is missing).
    std::shared_ptr<Font> font() const;
    void SetFont(std::shared_ptr<Font> font) { m_font = AssetRef<Font>(std::move(font)); }
    // Pixels of the reference resolution; content sets 1 to MaxFontSize.
    static constexpr int32_t MaxFontSize = 1000;
    int fontSize() const { return m_fontSize; }
    void SetFontSize(int size) { m_fontSize = size; }
    TextAnchor alignment() const { return m_alignment; }
    void SetAlignment(TextAnchor alignment) { m_alignment = alignment; }
    bool wrap() const { return m_wrap; }
    void SetWrap(bool wrap) { m_wrap = wrap; }
    float lineSpacing() const { return m_lineSpacing; }
    void SetLineSpacing(float spacing) { m_lineSpacing = spacing; }

    // The layout in the rectangle's local space, as drawn (a copy of the kept one).
    TextLayout Layout() const;
    // The size the text needs at its settings: unwrapped, or wrapped at the rectangle's width.
    glm::vec2 preferredSize() const;

    void Populate(UiMesh& out) const override;
    void Reflect(FieldVisitor& v) override;

private:
    TextSettings Settings() const;
    // The kept layout, made again first when anything it depends on has changed. Its colour is
    // whatever it was made with: callers apply m_color.
    const TextLayout& CurrentLayout() const;

    // What the kept layout was made from.
    struct LayoutKey {
        std::string text;
        Font* font = nullptr; // kept alive by the layout itself
        int32_t fontSize = 0;
        TextAnchor alignment = TextAnchor::UpperLeft;
        bool wrap = true;
        float lineSpacing = 1.0f;
        Rect box;
        friend bool operator==(const LayoutKey&, const LayoutKey&) = default;
    };

    std::string m_text;
    AssetRef<Font> m_font;
    int32_t m_fontSize = 32;
    TextAnchor m_alignment = TextAnchor::UpperLeft;
    bool m_wrap = true;
    float m_lineSpacing = 1.0f;

    mutable LayoutKey m_layoutKey;
    mutable TextLayout m_layout;
    mutable bool m_hasLayout = false;
};

} // namespace rt::ui
