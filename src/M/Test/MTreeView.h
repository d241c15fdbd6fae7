#pragma once
// MTreeView: a scroll view that places item widgets at given positions, for trees drawn as nodes
// on a plane. Each item datum names the widget's template by resource path; the widget (an
// MTreeViewItem) comes from the object pool, is handed its datum and shows it (Refresh). The
// content is sized to the box around every position plus `padding`, centred on the box, so the
// whole tree can be scrolled into view. The data's key, prevKey and isActive are the items' own
// business (a concrete item may draw its links to prevKey); the view does not read them.
//
// Layout: "viewport" fills the view, "content" (the scroll view's content) lies under it and
// "contentCenter" under the content; item widgets go under "contentCenter" at local (pos, 0).
// Positions and padding are canvas units. Main thread only.

#include "rt/core/Component.h"
#include "rt/core/GameObject.h"
#include "rt/core/Object.h"
#include "rt/core/RectTransform.h"
#include "rt/core/Reflect.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace rt::ui {
class ScrollRect;
}

namespace M {

struct MTreeViewItemData {
    std::string prefab;               // resource path of the item widget's template
    std::string key;
    std::vector<std::string> prevKey;
    glm::vec2 pos{0.0f};              // canvas units, from the tree's origin
    bool isActive = false;

    void SetTreeViewItemData(std::string prefab_, std::string key_, std::vector<std::string> prevKey_, glm::vec2 pos_, bool isActive_) {
        prefab = std::move(prefab_);
        key = std::move(key_);
        prevKey = std::move(prevKey_);
        pos = pos_;
        isActive = isActive_;
    }
};

// The base of a tree view's item widgets: it is handed its datum, then asked to show it.
class MTreeViewItem : public rt::Behaviour {
public:
    MTreeViewItemData treeViewItemData;
    rt::Ref<rt::RectTransform> trans; // its own rectangle, set when it wakes

    void Awake() override { trans = gameObject()->rectTransform(); }
    virtual void Refresh() = 0;
};

class MTreeView : public rt::Behaviour {
public:
    // A new object "TreeView" with a rectangle and a tree view, under `parent`.
    static MTreeView* Create(rt::Transform* parent);

    // Clears, then shows one widget per datum, in order.
    void SetData(std::vector<MTreeViewItemData> list);
    // Forgets the data, returns the widgets to the pool and destroys the line objects.
    void Clear();

    const std::vector<MTreeViewItemData>& itemDataList() const { return _treeViewItemDataList; }
    std::vector<MTreeViewItem*> items() const;
    // Line objects a concrete tree adds (copies of lineGO, say); Clear destroys them.
    void AddLine(rt::GameObject* line);

    rt::Ref<rt::ui::ScrollRect> scrollRect;
    rt::Ref<rt::RectTransform> viewport;
    rt::Ref<rt::RectTransform> content;
    rt::Ref<rt::RectTransform> contentCenter;
    glm::vec2 padding{0.0f};
    rt::Ref<rt::GameObject> lineGO; // template of a link line; set in the scene

    // Builds the scroll view and its three objects, unless a copied view brought them along.
    void Awake() override;
    void Reflect(rt::FieldVisitor& v) override;

private:
    std::vector<MTreeViewItemData> _treeViewItemDataList;
    std::vector<rt::Ref<MTreeViewItem>> _treeViewItemList;
    std::vector<rt::Ref<rt::GameObject>> _lineList;
};

} // namespace M
