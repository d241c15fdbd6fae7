#pragma once
// A small popup (no dim) showing a zoom amount as a bar along the screen's height and as a
// percentage. Template references: m_percent (text), m_rect (the bar's rectangle); both required.

#include "M/UI/MUIItem.h"
#include "rt/core/Object.h"

#include <string>

namespace rt {
class RectTransform;
namespace ui {
class Text;
}
} // namespace rt

namespace Quarr::View {

class ZoomUI : public M::MUIItem {
public:
    // `value` 0..1: the bar as high as that share of the reference height, the text in percent.
    void SetPercent(float value);
    // value × 100 to the nearest whole number, then " %".
    static std::string PercentText(float value);

    void Reflect(rt::FieldVisitor& v) override;

    rt::Ref<rt::ui::Text> m_percent;
    rt::Ref<rt::RectTransform> m_rect;
};

} // namespace Quarr::View
