/*
 * Lays out a string with its font and settings inside the graphic's rectangle and turns the glyphs
 * into textured quads. Drawing and layout queries share CurrentLayout, which compares the present
 * inputs with the key of the kept layout, so setters need not flag a change. Colour stays out of
 * that key, so each reader applies m_color itself. Measuring goes straight to MeasureText and
 * leaves the kept layout alone.
 */
#include "rt/ui/Text.h"

#include "rt/core/GameObject.h"
#include "rt/core/RectTransform.h"
#include "rt/core/TypeRegistry.h"

namespace rt::ui {

RT_REGISTER_COMPONENT(rt::ui::Text, "rt.Text");

std::shared_ptr<Font> Text::font() const { return m_font ? m_font.Shared() : Font::Default(); }

TextSettings Text::Settings() const {
    TextSettings s;
    s.fontSize = static_cast<float>(m_fontSize);
    s.alignment = m_alignment;
    s.wrap = m_wrap;
    s.lineSpacing = m_lineSpacing;
    s.color = m_color;
    return s;
}

// The reference points into this object, so the next call may overwrite what it refers to.
const TextLayout& Text::CurrentLayout() const {
    static const TextLayout kEmpty;
    const RectTransform* rt = rectTransform();
    if (!rt) return kEmpty;
    const std::shared_ptr<Font> f = font();
    const Rect box = rt->rect();
    // m_hasLayout stops the default key from matching before a first layout exists. The text is
    // compared last, so a cheaper mismatch skips the string comparison.
    const bool same = m_hasLayout && m_layoutKey.font == f.get() && m_layoutKey.box == box && m_layoutKey.fontSize == m_fontSize &&
                      m_layoutKey.alignment == m_alignment && m_layoutKey.wrap == m_wrap && m_layoutKey.lineSpacing == m_lineSpacing &&
                      m_layoutKey.text == m_text;
    if (same) return m_layout;
    m_layoutKey.text = m_text; // reuses the kept string's storage
    m_layoutKey.font = f.get();
    m_layoutKey.fontSize = m_fontSize;
    m_layoutKey.alignment = m_alignment;
    m_layoutKey.wrap = m_wrap;
    m_layoutKey.lineSpacing = m_lineSpacing;
    m_layoutKey.box = box;
    m_layout = LayoutText(f, m_text, box, Settings());
    m_hasLayout = true;
    return m_layout;
}

TextLayout Text::Layout() const {
    if (!rectTransform()) return {};
    TextLayout layout = CurrentLayout();
    layout.color = m_color;
    return layout;
}

glm::vec2 Text::preferredSize() const {
    const std::shared_ptr<Font> f = font();
    if (!f) return glm::vec2(0.0f);
    const RectTransform* rt = rectTransform();
    return MeasureText(*f, m_text, Settings(), m_wrap && rt ? rt->rect().width : 0.0f);
}

void Text::Populate(UiMesh& out) const {
    out.Clear();
    // The mesh is already cleared here, so text that became empty leaves no old quads.
    if (m_text.empty()) return;
    const TextLayout& layout = CurrentLayout();
    if (!layout.font) return;
    out.texture = layout.font->atlas();
    for (const TextGlyph& g : layout.glyphs) {
        out.AddRect(g.rect, m_color, g.uvMin, g.uvMax);
    }
}

void Text::Reflect(FieldVisitor& v) {
    v("text", m_text);
    v("font", m_font);
    v("fontSize", m_fontSize, 1, MaxFontSize);
    v("alignment", m_alignment);
    v("color", m_color);
    v("wrap", m_wrap);
    v("lineSpacing", m_lineSpacing);
    v("raycastTarget", m_raycastTarget);
}

} // namespace rt::ui
