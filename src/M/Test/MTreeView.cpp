/*
 * Lays out pooled item widgets at their data's positions inside a scroll view and sizes the
 * scrolled content to fit them. Awake builds the nested viewport, content and contentCenter.
 * SetData then clears the previous tree, spawns and places widgets under contentCenter, and sizes
 * and shifts the content last, once the bounding box is known. Clear undoes what SetData and
 * AddLine collected.
 */
#include "M/Test/MTreeView.h"

#include "M/Pool/MObjectPool.h"
#include "rt/core/GameObject.h"
#include "rt/core/Log.h"
#include "rt/core/TypeRegistry.h"
#include "rt/ui/ScrollRect.h"

#include <algorithm>

RT_REGISTER_COMPONENT(M::MTreeView, "M.MTreeView");

namespace M {
namespace {

// Anchored and pivoted at the parent's centre, so the anchored position is the local position.
rt::RectTransform* Centred(const char* name, rt::Transform* parent) {
    rt::RectTransform* r = rt::GameObject::CreateUI(name, parent)->rectTransform();
    r->SetAnchorMin({0.5f, 0.5f});
    r->SetAnchorMax({0.5f, 0.5f});
    r->SetPivot({0.5f, 0.5f});
    r->SetSizeDelta({0.0f, 0.0f});
    return r;
}

// Puts a rectangle's pivot at local (x, y), keeping its depth.
void PlaceAt(rt::RectTransform* r, const glm::vec2& p) { r->SetLocalPosition({p, r->localPosition().z}); }

} // namespace

MTreeView* MTreeView::Create(rt::Transform* parent) {
    return rt::GameObject::CreateUI("TreeView", parent)->AddComponent<MTreeView>();
}

void MTreeView::Awake() {
    if (scrollRect) return;
    auto* scroll = gameObject()->AddComponent<rt::ui::ScrollRect>();
    rt::RectTransform* view = rt::GameObject::CreateUI("viewport", transform())->rectTransform();
    view->Stretch();
    rt::RectTransform* inner = Centred("content", view);
    rt::RectTransform* centre = Centred("contentCenter", inner);
    scroll->SetViewport(view);
    scroll->SetContent(inner);
    scrollRect = scroll;
    viewport = view;
    content = inner;
    contentCenter = centre;
}

std::vector<MTreeViewItem*> MTreeView::items() const {
    std::vector<MTreeViewItem*> live;
    for (const auto& item : _treeViewItemList) {
        if (MTreeViewItem* i = item.Get()) live.push_back(i);
    }
    return live;
}

void MTreeView::AddLine(rt::GameObject* line) {
    if (line) _lineList.emplace_back(line);
}

void MTreeView::Clear() {
    _treeViewItemDataList.clear();
    for (const auto& item : _treeViewItemList) {
        // A widget that is gone or already back in the pool is skipped, so nothing is recycled
        // twice.
        if (MTreeViewItem* i = item.Get(); i && MObjectPool::IsSpawned(i)) MObjectPool::Recycle(i);
    }
    _treeViewItemList.clear();
    for (const auto& line : _lineList) {
        if (rt::GameObject* go = line.Get()) rt::Destroy(go);
    }
    _lineList.clear();
}

void MTreeView::SetData(std::vector<MTreeViewItemData> list) {
    // `list` is a by-value copy, so passing itemDataList() works although Clear empties that list
    // first.
    Clear();
    _treeViewItemDataList = std::move(list);
    rt::RectTransform* centre = contentCenter.Get();
    if (!centre || !content) return;

    // The box starts at the origin, so the origin is inside it even when no item sits there.
    glm::vec2 boxMin{0.0f}, boxMax{0.0f};
    for (const MTreeViewItemData& data : _treeViewItemDataList) {
        rt::GameObject* go = MObjectPool::Spawn(data.prefab, centre);
        if (!go) continue; // the resource cache has reported the path
        MTreeViewItem* item = go->GetComponent<MTreeViewItem>();
        if (!item) {
            rt::Log::Error("[MTreeView] CreateItem() treeViewItemData.prefab is not MTreeViewItem");
            MObjectPool::Recycle(go);
            continue;
        }
        // The datum must be in place before Refresh, which shows it. Scale, rotation and x, y
        // position are set afterwards and override what Refresh did to them.
        item->treeViewItemData = data;
        item->Refresh();
        go->transform()->SetLocalScale(glm::vec3(1.0f));
        go->transform()->SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        if (rt::RectTransform* r = go->rectTransform()) {
            PlaceAt(r, data.pos);
        } else {
            go->transform()->SetLocalPosition({data.pos, 0.0f});
        }
        boxMin = glm::min(boxMin, data.pos);
        boxMax = glm::max(boxMax, data.pos);
        _treeViewItemList.emplace_back(item);
    }
    // The two shifts cancel, so an item appears at its own pos while the content is centred on the
    // box. Positions (100, 0) and (300, -200) give a box from (0, -200) to (300, 0) with middle
    // (150, -100): contentCenter moves to (-150, 100), the content to (150, -100), and its size is
    // (300, 200) plus padding.
    const glm::vec2 middle = (boxMin + boxMax) * 0.5f;
    PlaceAt(centre, -middle);
    content->SetSizeDelta(boxMax - boxMin + padding);
    PlaceAt(content.Get(), middle);
}

void MTreeView::Reflect(rt::FieldVisitor& v) {
    v("scrollRect", scrollRect);
    v("viewport", viewport);
    v("content", content);
    v("contentCenter", contentCenter);
    v("padding", padding);
    v("lineGO", lineGO);
}

} // namespace M
