#pragma once
// The model-select popup, offered on the main screen once every level is cleared: every model of
// the game database as a tile; any open model can be replayed as a one-off level (completing it
// returns to the main screen). Each opening preselects the first model and builds the tiles anew;
// the tiles of the last opening stay spawned until the next one.
// Template references: m_scrollrect, m_tempItem (the tile template), m_start, m_close.

#include "M/UI/MUIItem.h"
#include "rt/core/Object.h"

#include <cstdint>
#include <vector>

namespace rt::ui {
class Button;
class ScrollRect;
} // namespace rt::ui

namespace Quarr::View {

class ModelSelectUIItem;

class ModelSelectUI : public M::MUIItem {
public:
    void Init() override;
    // Gives the tiles back to the pool, with their pictures: the icons are freed while the screen is closed.
    void Release() override;
    // Selects model `index` when it differs from the selection.
    void ClickHandler(int32_t index);
    int32_t SelectIndex() const { return m_selectIndex; }
    const std::vector<rt::Ref<ModelSelectUIItem>>& Tiles() const { return m_itemList; }

    void Start() override;
    void Reflect(rt::FieldVisitor& v) override;

    rt::Ref<rt::ui::ScrollRect> m_scrollrect;
    rt::Ref<ModelSelectUIItem> m_tempItem;
    rt::Ref<rt::ui::Button> m_start;
    rt::Ref<rt::ui::Button> m_close;

private:
    int32_t m_selectIndex = 0;
    std::vector<rt::Ref<ModelSelectUIItem>> m_itemList;
};

} // namespace Quarr::View
