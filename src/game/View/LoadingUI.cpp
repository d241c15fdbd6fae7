/*
 * Shows progress as the fill of one image: Init empties it, and later values come in through
 * SetFillAmount, which does nothing when the image is unset.
 */
#include "game/View/LoadingUI.h"

#include "M/UI/MUIManager.h"
#include "game/View/ScreenTools.h"
#include "rt/core/GameObject.h"
#include "rt/core/TypeRegistry.h"
#include "rt/ui/Image.h"

RT_REGISTER_COMPONENT(Quarr::View::LoadingUI, "Quarr.View.LoadingUI");

namespace Quarr::View {

LoadingUI* LoadingUI::Instantiate() {
    rt::GameObject* prefab = ScreenTools::LoadChecked(Path, "LoadingUI", false);
    if (!prefab) return nullptr;
    // The cast gives null when the popup shown is not a LoadingUI, so callers must test the
    // result.
    return dynamic_cast<LoadingUI*>(M::MUIManager::instance()->ShowPopup(prefab, true, true));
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
