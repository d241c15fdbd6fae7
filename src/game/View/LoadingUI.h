#pragma once
// A progress-bar popup (pooled, with the dim) from its template, created through
// UIManager::CreateLoadingUI; no game flow opens it. The test
// menu's entry "UI/Loading" shows it at the typed percentage, to look at.
// Template reference: m_fill (a filled image drawn up to the progress, 0..1).

#include "M/UI/MUIItem.h"
#include "rt/core/Object.h"

namespace rt::ui {
class Image;
}

namespace Quarr::View {

class LoadingUI : public M::MUIItem {
public:
    static constexpr const char* Path = "Prefabs/UI/LoadingUI";

    // Files the test-menu entry "UI/Loading" (the typed text, a whole percentage 0..100): shows the
    // popup with that much of the bar filled; it closes like any popup (Escape in a window).
    static void Test();

    // Empties the bar (not the screen hook: a call of its own).
    void Init() override;
    // The bar's fill, clamped to 0..1.
    void SetFillAmount(float value);

    void Reflect(rt::FieldVisitor& v) override;

    rt::Ref<rt::ui::Image> m_fill;
};

} // namespace Quarr::View
