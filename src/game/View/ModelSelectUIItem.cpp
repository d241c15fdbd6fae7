/*
 * Shows one model and keeps its marker in step with the popup's selection by looking at it every
 * frame. Init fills the tile and starts that watch; Release stops it and gives the object back.
 * The tap handler is wired in Start and survives reuse, so it reads the index and the lock at the
 * moment of the tap. A tap only changes the popup's selection, and the marker follows through the
 * watch.
 */
#include "game/View/ModelSelectUIItem.h"

#include "M/Pool/MObjectPool.h"
#include "game/Control/UserControl.h"
#include "game/View/ModelSelectUI.h"
#include "game/View/ScreenTools.h"
#include "kits/rx/FrameSources.h"
#include "rt/core/GameObject.h"
#include "rt/core/Reflect.h"
#include "rt/core/TypeRegistry.h"
#include "rt/render/Texture.h"
#include "rt/ui/Button.h"
#include "rt/ui/Image.h"

RT_REGISTER_COMPONENT(Quarr::View::ModelSelectUIItem, "Quarr.View.ModelSelectUIItem");

namespace Quarr::View {

void ModelSelectUIItem::Start() {
    const rt::Ref<ModelSelectUIItem> self(this);
    ScreenTools::OnClick(m_button.Get(), TapThrottleFrames)
        .Subscribe([self] {
            ModelSelectUIItem* tile = self.Get();
            if (!tile || !tile->m_clear) return; // a locked model ignores taps
            if (ModelSelectUI* popup = tile->m_modelSeleceUI.Get()) popup->ClickHandler(tile->m_index);
        })
        .AddTo(this);
}

void ModelSelectUIItem::Init(int32_t index, std::shared_ptr<Control::TabulaControl::ModelRecord> data) {
    m_index = index;
    if (rt::ui::Image* icon = m_icon.Get()) {
        std::shared_ptr<rt::Texture> picture = data ? data->icon.Get() : nullptr;
        icon->SetSprite(picture);
        // A missing record or picture makes the image fully transparent.
        icon->SetColor({1.0f, 1.0f, 1.0f, picture ? 1.0f : 0.0f});
    }
    // Open once the level before it is cleared; ConfirmModel(-1) holds for everyone.
    m_clear = Control::UserControl::ConfirmModel(index - 1);
    // Tile 3 loses its overlay once ConfirmModel(2) holds.
    if (rt::ui::Image* blind = m_blind.Get()) blind->gameObject()->SetActive(!m_clear);
    // Clear ends the old watch but keeps the container usable for the next one, which Dispose
    // would not.
    m_rx.Clear();
    // With no remembered selection the first frame writes the marker, whatever state the last use
    // left it in.
    m_lastSelect.reset();
    const rt::Ref<ModelSelectUIItem> self(this);
    m_rx.Add(kits::rx::EveryUpdate().Subscribe([self] {
        ModelSelectUIItem* tile = self.Get();
        ModelSelectUI* popup = tile ? tile->m_modelSeleceUI.Get() : nullptr;
        if (!popup) return;
        const int32_t selected = popup->SelectIndex();
        // The marker is written only when the selection changes. Moving from 2 to 5 makes each
        // tile write once: tile 2 hides its marker, tile 5 shows it.
        if (tile->m_lastSelect && *tile->m_lastSelect == selected) return;
        tile->m_lastSelect = selected;
        if (rt::GameObject* marker = tile->m_selectGO.Get()) marker->SetActive(selected == tile->m_index);
    }));
}

void ModelSelectUIItem::Release() {
    m_rx.Clear();
    m_lastSelect.reset();
    // A tile waiting in the pool keeps no picture: the icons go when the screen closes.
    if (rt::ui::Image* icon = m_icon.Get()) icon->SetSprite(nullptr);
    // Only an object the pool has spawned can go back to it; a tile from elsewhere is destroyed.
    if (MObjectPool::IsSpawned(gameObject())) {
        MObjectPool::Recycle(gameObject());
    } else {
        rt::Destroy(gameObject());
    }
}

// Ends the watch of a tile destroyed without a Release.
void ModelSelectUIItem::OnDestroy() { m_rx.Dispose(); }

void ModelSelectUIItem::Reflect(rt::FieldVisitor& v) {
    v("m_modelSeleceUI", m_modelSeleceUI);
    v("m_button", m_button);
    v("m_icon", m_icon);
    v("m_blind", m_blind);
    v("m_selectGO", m_selectGO);
}

} // namespace Quarr::View
