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

TextLayout Text::Layout() const {
    const RectTransform* rt = rectTransform();
    if (!rt) return {};
    return LayoutText(font(), m_text, rt->rect(), Settings());
}

glm::vec2 Text::preferredSize() const {
    const std::shared_ptr<Font> f = font();
    if (!f) return glm::vec2(0.0f);
    const RectTransform* rt = rectTransform();
    return MeasureText(*f, m_text, Settings(), m_wrap && rt ? rt->rect().width : 0.0f);
}

void Text::Populate(UiMesh& out) const {
    out.Clear();
    if (m_text.empty()) return;
    const TextLayout layout = Layout();
    if (!layout.font) return;
    out.texture = layout.font->atlas();
    for (const TextGlyph& g : layout.glyphs) {
        out.AddRect(g.rect, m_color, g.uvMin, g.uvMax);
    }
}

void Text::Reflect(FieldVisitor& v) {
    v("text", m_text);
    v("font", m_font);
    v("fontSize", m_fontSize);
    v("alignment", m_alignment);
    v("color", m_color);
    v("wrap", m_wrap);
    v("lineSpacing", m_lineSpacing);
    v("raycastTarget", m_raycastTarget);
}

} // namespace rt::ui
