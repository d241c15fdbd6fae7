/*
 * Turns one menu entry into a pooled widget, and a tap on that widget into the entry's action.
 * Create fetches the template through Prefab, spawns a copy, restores the template's layout and
 * hands the entry to SetData, which repaints the parts that depend on it. The click listener is
 * wired in Awake and OnClick reads actionData at tap time, so a recycled widget only needs a new
 * SetData call to act for another entry.
 */
#include "M/Test/MTestItem.h"

#include "M/Pool/MObjectPool.h"
#include "M/Pool/ResourceCache.h"
#include "rt/core/GameObject.h"
#include "rt/core/Log.h"
#include "rt/core/RectTransform.h"
#include "rt/core/TypeRegistry.h"
#include "rt/ui/Button.h"
#include "rt/ui/Image.h"
#include "rt/ui/InputField.h"
#include "rt/ui/Text.h"

#include <exception>

RT_REGISTER_COMPONENT(M::MTestItem, "M.MTestItem");

namespace M {

using Type = MTest::ActionData::Type;

MTestItem* MTestItem::Prefab() {
    if (MTestItem* loaded = _prefab.Get()) return loaded;
    MTestItem* prefab = ResourceCache::Load<MTestItem>(PrefabPath);
    // The second load tells two failures apart: a template that loads as an object but lacks the
    // component is reported here, while one that does not load is left to the resource cache. A
    // null result is stored too, but the next call tries again because Get() then yields nothing.
    if (!prefab && ResourceCache::Load<rt::GameObject>(PrefabPath)) {
        rt::Log::Error(std::string("[MTestItem] Create() the template ") + PrefabPath + " has no MTestItem");
    }
    _prefab = prefab;
    return prefab;
}

MTestItem* MTestItem::Create(rt::Transform* parent, std::shared_ptr<MTest::ActionData> data) {
    MTestItem* prefab = Prefab();
    if (!prefab) return nullptr;
    MTestItem* item = MObjectPool::Spawn(prefab, parent);
    if (!item) return nullptr;
    // A pooled copy keeps its world placement when it is parented: give it the template's layout.
    rt::Transform* t = item->transform();
    const rt::Transform* from = prefab->transform();
    t->SetLocalPosition(from->localPosition());
    t->SetLocalRotation(from->localRotation());
    t->SetLocalScale(from->localScale());
    if (auto* r = item->gameObject()->rectTransform()) {
        if (const auto* src = prefab->gameObject()->rectTransform()) {
            // The anchors and pivot go first and the anchored position last, because that position
            // is measured from them.
            r->SetAnchorMin(src->anchorMin());
            r->SetAnchorMax(src->anchorMax());
            r->SetPivot(src->pivot());
            r->SetSizeDelta(src->sizeDelta());
            r->SetAnchoredPosition(src->anchoredPosition());
        }
    }
    item->SetData(std::move(data));
    return item;
}

void MTestItem::Awake() {
    if (rt::ui::Button* b = button.Get()) {
        // The listener holds a Ref rather than a raw pointer, so a click that arrives after the
        // widget is gone does nothing.
        const rt::Ref<MTestItem> self(this);
        _clickToken = b->AddClickListener([self] {
            if (MTestItem* item = self.Get()) item->OnClick();
        });
    }
}

void MTestItem::OnDestroy() {
    if (rt::ui::Button* b = button.Get()) b->RemoveClickListener(_clickToken);
}

void MTestItem::SetData(std::shared_ptr<MTest::ActionData> data) {
    actionData = std::move(data);
    const Type type = actionData ? actionData->type : Type::NONE;
    const std::string name = actionData ? actionData->name : std::string();
    std::string label = name;
    // Colour starts at white on each call, so a widget that last showed a folder does not keep its
    // colour. Null data is shown like a nameless NONE entry: empty label, white button, hidden
    // field.
    glm::vec4 color{1.0f};
    switch (type) {
    case Type::CLOSE:
        label = "CLOSE";
        color = NAVIGATE_ITEM_COLOR;
        break;
    case Type::BACK:
        label = "< BACK";
        color = NAVIGATE_ITEM_COLOR;
        break;
    case Type::FOLDER:
        label = "[" + name + "]";
        color = FOLDER_ITEM_COLOR;
        break;
    default: break;
    }
    if (rt::ui::Text* t = text.Get()) t->SetText(label);
    if (rt::ui::Button* b = button.Get()) {
        rt::ui::Graphic* graphic = b->targetGraphic();
        if (!graphic) graphic = b->gameObject()->GetComponent<rt::ui::Image>();
        if (graphic) graphic->SetColor(color);
    }
    if (rt::ui::InputField* field = input.Get()) field->SetText("");
    if (rt::GameObject* go = inputGO.Get()) go->SetActive(type == Type::ITEM_TEXT);
}

void MTestItem::OnClick() {
    // The action may refresh the menu, which recycles this widget and hands it new data.
    const std::shared_ptr<MTest::ActionData> data = actionData;
    if (!data) return;
    try {
        switch (data->type) {
        case Type::NONE: break;
        case Type::CLOSE: MTest::Close(); break;
        case Type::BACK: MTest::Back(); break;
        case Type::FOLDER:
        case Type::ITEM:
            if (data->action) data->action();
            break;
        case Type::ITEM_TEXT:
            if (data->actionWithString) {
                // The text is copied before the action runs: if the action refreshes the menu,
                // SetData may empty this very field.
                const std::string typed = input ? input->text() : std::string();
                data->actionWithString(typed);
            }
            break;
        }
    } catch (const std::exception& e) {
        rt::Log::Error("[MTestItem] OnClick() " + data->ToString() + " failed: " + e.what());
    }
}

void MTestItem::Reflect(rt::FieldVisitor& v) {
    v("button", button);
    v("text", text);
    v("input", input);
    v("inputGO", inputGO);
}

} // namespace M
