/*
 * Draws a progress value as an image's fill and adds a test-menu entry that opens the popup at a
 * typed percentage.
 */
#include "game/View/LoadingUI.h"

#include "M/Core/MUtils.h"
#include "M/Test/MTest.h"
#include "game/Manager/UIManager.h"
#include "game/View/ScreenTools.h"
#include "rt/core/GameObject.h"
#include "rt/core/Log.h"
#include "rt/core/TypeRegistry.h"
#include "rt/ui/Image.h"

RT_REGISTER_COMPONENT(Quarr::View::LoadingUI, "Quarr.View.LoadingUI");

namespace Quarr::View {

void LoadingUI::Test() {
    M::MTest::AddButtonWithText("UI/Loading", [](const std::string& text) {
        std::int32_t percent = 0;
        // The range is checked only once the text has parsed. Both "abc" and "101" are logged and
        // open no popup.
        if (!M::MUtils::TryParseInt32(text, percent) || percent < 0 || percent > 100) {
            rt::Log::Error("[LoadingUI] UI/Loading : '" + text + "' is not a whole percentage from 0 to 100");
            return;
        }
        if (LoadingUI* loading = Manager::UIManager::CreateLoadingUI()) {
            // Init empties the bar, so it has to run before the amount is set; "35" then fills it
            // to 0.35.
            loading->Init();
            loading->SetFillAmount(static_cast<float>(percent) / 100.0f);
        }
    });
}

void LoadingUI::Init() { SetFillAmount(0.0f); }

void LoadingUI::SetFillAmount(float value) {
    if (rt::ui::Image* fill = m_fill.Get()) fill->SetFillAmount(value);
}

void LoadingUI::Reflect(rt::FieldVisitor& v) {
    MUIItem::Reflect(v);
    v("m_fill", m_fill);
}

} // namespace Quarr::View
