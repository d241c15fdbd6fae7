/*
 * Shows one zoom value in two forms, a bar height and a percentage, both set by a single
 * SetPercent call that skips a part whose reference is empty.
 */
#include "game/View/ZoomUI.h"

#include "M/UI/MUIManager.h"
#include "game/View/ScreenTools.h"
#include "rt/core/Reflect.h"
#include "rt/core/RectTransform.h"
#include "rt/core/TypeRegistry.h"
#include "rt/ui/Text.h"

#include <cmath>

RT_REGISTER_COMPONENT(Quarr::View::ZoomUI, "Quarr.View.ZoomUI");

namespace Quarr::View {

// lround takes halves away from zero: 0.125 becomes 12.5 and then "13 %".
std::string ZoomUI::PercentText(float value) { return std::to_string(std::lround(value * 100.0f)) + " %"; }

void ZoomUI::SetPercent(float value) {
    if (rt::RectTransform* r = m_rect.Get()) {
        // At a reference height of 1280, 0.25 gives 320.
        r->SetSizeDelta(glm::vec2(0.0f, M::MUIManager::instance()->Canvas_referenceResolution().y * value));
    }
    if (rt::ui::Text* t = m_percent.Get()) t->SetText(PercentText(value));
}

void ZoomUI::Reflect(rt::FieldVisitor& v) {
    MUIItem::Reflect(v);
    v("m_percent", m_percent);
    v("m_rect", m_rect);
}

} // namespace Quarr::View
