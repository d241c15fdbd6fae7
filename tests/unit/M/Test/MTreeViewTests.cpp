// The tree view: its scroll view and three objects, items placed at their positions inside a
// content sized to them, and clearing back to the pool.
#include "RuntimeFixture.h"

#include "M/Pool/MObjectPool.h"
#include "M/Pool/ResourceCache.h"
#include "M/Test/MTreeView.h"
#include "rt/core/GameObject.h"
#include "rt/core/Paths.h"
#include "rt/core/TypeRegistry.h"
#include "rt/ui/ScrollRect.h"

#include <glm/gtc/epsilon.hpp>

using namespace testing_rt;
using M::MTreeView;
using M::MTreeViewItemData;

namespace {

// Shows its key; counts how often it was asked to.
class Node : public M::MTreeViewItem {
public:
    // Holds the key as it stood during Refresh(), which shows whether the item had its data before
    // it was refreshed.
    std::string shown;
    int refreshes = 0;
    void Refresh() override {
        shown = treeViewItemData.key;
        ++refreshes;
    }
};
// Templates name their components by type string, so this registration lets a prefab in the test
// data carry a component defined here.
RT_REGISTER_COMPONENT(Node, "Tests.Tree.Node");

// Allows 0.001 on each axis, since positions pass through several nested transforms before they
// are compared.
bool Near(const glm::vec3& a, const glm::vec3& b) { return glm::all(glm::epsilonEqual(a, b, 1e-3f)); }

MTreeViewItemData Datum(const char* prefab, const char* key, glm::vec2 pos) {
    MTreeViewItemData d;
    d.SetTreeViewItemData(prefab, key, {}, pos, true);
    return d;
}

// Each test gets a fresh view under a 720 x 1280 canvas, with prefabs loaded from the test data
// directory instead of the shipped assets.
class MTreeViewTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        m_assets = rt::Paths::AssetsDir();
        rt::Paths::SetAssetsDir(WRECKONING_TEST_DATA "/tree");
        ResourceCache::ResetForTests();
        rt::GameObject* canvas = rt::GameObject::CreateUI("Canvas");
        canvas->rectTransform()->SetSizeDelta({720, 1280});
        view = MTreeView::Create(canvas->transform());
        // The two axes get different padding, so a mix-up of width and height would show in the
        // content size.
        view->padding = {40, 20};
    }
    // The runtime goes down first, then the cached prefabs, and only then does the old asset
    // directory return.
    void TearDown() override {
        RuntimeTest::TearDown();
        ResourceCache::ResetForTests();
        rt::Paths::SetAssetsDir(m_assets);
    }
    // Where an item's pivot lies in the viewport's space.
    glm::vec3 InViewport(const rt::Component* c) const {
        return view->viewport->InverseTransformPoint(c->transform()->position());
    }

    MTreeView* view = nullptr;
    std::filesystem::path m_assets;
};

TEST_F(MTreeViewTest, ItIsAScrollViewOverViewportContentAndCentre) {
    EXPECT_EQ(view->gameObject()->name(), "TreeView");
    ASSERT_TRUE(view->scrollRect);
    EXPECT_EQ(view->scrollRect->viewport(), view->viewport.Get());
    EXPECT_EQ(view->scrollRect->content(), view->content.Get());
    // The chain runs view, viewport, content, contentCenter, and the items hang under the last of
    // these.
    EXPECT_EQ(view->viewport->parent(), view->transform());
    EXPECT_EQ(view->content->parent(), view->viewport.Get());
    EXPECT_EQ(view->contentCenter->parent(), view->content.Get());
    EXPECT_EQ(view->viewport->gameObject()->name(), "viewport");
    EXPECT_EQ(view->contentCenter->gameObject()->name(), "contentCenter");
}

TEST_F(MTreeViewTest, ItemsSitAtTheirPositionsInAContentSizedToThem) {
    // The positions are lopsided on purpose: their box is not centred on the origin, so a missing
    // offset would move the items.
    view->SetData({Datum("Tree/Node", "root", {-100, 0}), Datum("Tree/Node", "left", {100, 50}), Datum("Tree/Node", "right", {0, -150})});
    const std::vector<M::MTreeViewItem*> items = view->items();
    ASSERT_EQ(items.size(), 3u);
    const glm::vec2 pos[] = {{-100, 0}, {100, 50}, {0, -150}};
    const char* keys[] = {"root", "left", "right"};
    for (size_t i = 0; i < items.size(); ++i) {
        // The cast relies on the Tree/Node prefab carrying the Node component registered above.
        auto* node = static_cast<Node*>(items[i]);
        EXPECT_EQ(node->shown, keys[i]);
        EXPECT_EQ(node->refreshes, 1);
        EXPECT_EQ(node->transform()->parent(), view->contentCenter.Get());
        EXPECT_TRUE(Near(node->transform()->localPosition(), {pos[i], 0})) << keys[i];
        EXPECT_TRUE(Near(InViewport(node), {pos[i], 0})) << keys[i] << ": the centre and the content cancel out";
    }
    // The box runs from (-100, -150) to (100, 50): centre (0, -50), size 200 x 200.
    EXPECT_EQ(view->content->sizeDelta(), glm::vec2(240, 220)) << "the box plus the padding";
    // The content moves to the centre of the box and contentCenter moves back by the same amount.
    // For y that is -50 + 50 = 0, so an item at (100, 50) keeps that place in the viewport.
    EXPECT_TRUE(Near(view->content->localPosition(), {0, -50, 0}));
    EXPECT_TRUE(Near(view->contentCenter->localPosition(), {0, 50, 0}));
}

TEST_F(MTreeViewTest, AnItemWithoutATreeViewItemIsReportedAndSetDataReplacesTheLastData) {
    rt::LogCapture log;
    // The unusable datum comes first, which shows that it is skipped and the one after it is still
    // made.
    view->SetData({Datum("Tree/Plain", "plain", {0, 0}), Datum("Tree/Node", "a", {10, 10})});
    EXPECT_EQ(log.Count(rt::LogLevel::Error, "[MTreeView] CreateItem() treeViewItemData.prefab is not MTreeViewItem"), 1);
    EXPECT_EQ(view->items().size(), 1u);
    // The rejected object does not stay counted as spawned.
    EXPECT_EQ(MObjectPool::CountSpawned(ResourceCache::Load<rt::GameObject>("Tree/Plain")), 0);

    rt::GameObject* line = rt::GameObject::Create("Line", view->contentCenter.Get());
    // A line added to the view is destroyed with the next SetData(), whereas items go back to
    // their pool.
    view->AddLine(line);
    rt::GameObject* node = ResourceCache::Load<rt::GameObject>("Tree/Node");
    view->SetData({Datum("Tree/Node", "b", {0, 0})});
    EXPECT_EQ(view->itemDataList().size(), 1u);
    EXPECT_EQ(MObjectPool::CountSpawned(node), 1) << "the earlier item went back to the pool";
    EXPECT_TRUE(line->IsDestroyRequested());

    view->Clear();
    EXPECT_TRUE(view->itemDataList().empty());
    EXPECT_TRUE(view->items().empty());
    EXPECT_EQ(MObjectPool::CountSpawned(node), 0);
    // One pooled object after two rounds means that "a" was returned before "b" was spawned, and
    // "b" reused it.
    EXPECT_EQ(MObjectPool::CountPooled(node), 1);
}

} // namespace
