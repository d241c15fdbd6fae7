#pragma once
// Text: a UTF-8 string laid out in the graphic's rectangle (rt::LayoutText): font size in canvas
// units, alignment, colour, word wrapping at the rectangle's width, line spacing. The font is the
// bundled DejaVu Sans (rt::Font::Default) unless one is set. Text that does not fit overflows the
// rectangle vertically. Layout is pure arithmetic on the font's metrics, so a headless run
// measures exactly what a window draws.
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
    int fontSize() const { return m_fontSize; }
    void SetFontSize(int size) { m_fontSize = size; }
    TextAnchor alignment() const { return m_alignment; }
    void SetAlignment(TextAnchor alignment) { m_alignment = alignment; }
    bool wrap() const { return m_wrap; }
    void SetWrap(bool wrap) { m_wrap = wrap; }
    float lineSpacing() const { return m_lineSpacing; }
    void SetLineSpacing(float spacing) { m_lineSpacing = spacing; }

    // The layout in the rectangle's local space, as drawn.
    TextLayout Layout() const;
    // The size the text needs at its settings: unwrapped, or wrapped at the rectangle's width.
    glm::vec2 preferredSize() const;

    void Populate(UiMesh& out) const override;
    void Reflect(FieldVisitor& v) override;

private:
    TextSettings Settings() const;

    std::string m_text;
    AssetRef<Font> m_font;
    int32_t m_fontSize = 32;
    TextAnchor m_alignment = TextAnchor::UpperLeft;
    bool m_wrap = true;
    float m_lineSpacing = 1.0f;
};

} // namespace rt::ui
