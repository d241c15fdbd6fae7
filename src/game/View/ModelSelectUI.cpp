/*
 * Fills a scrolling grid with one tile per model and starts the selected one as a one-off level.
 * The selection lives here: tiles report taps through ClickHandler and read SelectIndex themselves
 * to draw their markers, so nothing has to be sent back to them. Init gives back the previous
 * tiles before it spawns new ones, which keeps repeated openings from piling them up.
 */
#include "game/View/ModelSelectUI.h"

#include "M/Pool/MObjectPool.h"
#include "M/UI/MUIManager.h"
#include "game/Control/TabulaControl.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/SoundManager.h"
#include "game/Manager/UIManager.h"
#include "game/View/ModelSelectUIItem.h"
#include "game/View/ScreenTools.h"
#include "rt/core/GameObject.h"
#include "rt/core/Reflect.h"
#include "rt/core/Transform.h"
#include "rt/core/TypeRegistry.h"
#include "rt/ui/Button.h"
#include "rt/ui/GridLayoutGroup.h"
#include "rt/ui/ScrollRect.h"

RT_REGISTER_COMPONENT(Quarr::View::ModelSelectUI, "Quarr.View.ModelSelectUI");

namespace Quarr::View {

void ModelSelectUI::Start() {
    const rt::Ref<ModelSelectUI> self(this);
    // A negative index means no selection, and the tap is then dropped.
    ScreenTools::OnClick(m_start.Get(), 0)
        .Where([self] { return self && self->m_selectIndex >= 0; })
        .Subscribe([this] {
            Manager::SoundManager::instance()->PlaySound(1);
            // Copied before the popup closes, so the level started does not depend on what closing
            // does to this screen.
            const int32_t index = m_selectIndex;
            Manager::UIManager::instance()->CloseUI(this, Manager::UIManager::Below::Leave);
            if (!Manager::GameManager::instance()->Start({.level = index, .mode = Manager::LevelMode::OneOff})) {
                // Refused (logged): the main screen is shown again for another choice.
                Manager::UIManager::instance()->GoToMainUI();
            }
        })
        .AddTo(this);
    ScreenTools::OnClick(m_close.Get(), 0)
        .Subscribe([this] {
            Manager::SoundManager::instance()->PlaySound(2);
            Manager::UIManager::instance()->CloseUI(this, Manager::UIManager::Below::Show);
        })
        .AddTo(this);
}

void ModelSelectUI::Release() {
    std::vector<rt::Ref<ModelSelectUIItem>> tiles;
    tiles.swap(m_itemList); // the list is left empty before any tile goes
    // The loop walks the local list, so nothing a tile's Release sets off can disturb it. A tile
    // destroyed in the meantime resolves to null and is skipped.
    for (const rt::Ref<ModelSelectUIItem>& tile : tiles) {
        if (ModelSelectUIItem* t = tile.Get()) t->Release();
    }
}

void ModelSelectUI::Init() {
    m_selectIndex = 0;
    Release();
    ModelSelectUIItem* prefab = m_tempItem.Get();
    rt::ui::ScrollRect* scroll = m_scrollrect.Get();
    rt::Transform* content = scroll ? scroll->content() : nullptr;
    // Without a template or a content area the popup stays empty; the old tiles are already gone
    // at this point.
    if (!prefab || !content) return;
    const Control::TabulaControl::ModelList& models = Control::TabulaControl::ModelDataList();
    m_itemList.reserve(models.size());
    for (size_t i = 0; i < models.size(); ++i) {
        ModelSelectUIItem* tile = MObjectPool::Spawn(prefab, content);
        // A failed spawn leaves no gap in the list, so a position in m_itemList can differ from
        // the model index; the tile's own Index is the one to use.
        if (!tile) continue;
        tile->gameObject()->SetActive(true);
        rt::Transform* t = tile->transform();
        // A pooled tile may carry a transform from earlier use. The quaternion is the identity,
        // with w given first.
        t->SetLocalPosition(glm::vec3(0.0f));
        t->SetLocalScale(glm::vec3(1.0f));
        t->SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        // The tile's per-frame watch and its taps both reach the popup through this reference and
        // do nothing without it.
        tile->m_modelSeleceUI = rt::Ref<ModelSelectUI>(this);
        tile->Init(static_cast<int32_t>(i), models[i]);
        m_itemList.emplace_back(tile);
    }
    // Arranged once, after all tiles are in place.
    if (auto* grid = content->gameObject()->GetComponent<rt::ui::GridLayoutGroup>()) grid->Arrange();
}

// Checks neither the range nor the lock; the tile filters out taps on locked models before
// calling.
void ModelSelectUI::ClickHandler(int32_t index) {
    if (index != m_selectIndex) m_selectIndex = index;
}

void ModelSelectUI::Reflect(rt::FieldVisitor& v) {
    MUIItem::Reflect(v);
    v("m_scrollrect", m_scrollrect);
    v("m_tempItem", m_tempItem);
    v("m_start", m_start);
    v("m_close", m_close);
    v("m_selectIndex", m_selectIndex);
}

} // namespace Quarr::View
