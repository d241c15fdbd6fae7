// List entries that tell a scroll from a drag-out: the threshold on each axis, taps, the lifted
// copy on the UI root's screen canvas, the info panel that follows it, and the shake.
#include "UIFixture.h"

#include "M/Pool/MObjectPool.h"
#include "M/UI/MDragItemInfo.h"
#include "M/UI/MScreenPoint.h"
#include "M/UI/MScrollDragItem.h"
#include "rt/core/GameObject.h"
#include "rt/core/TypeRegistry.h"
#include "rt/ui/ScrollRect.h"

#include <glm/gtc/epsilon.hpp>

namespace {

using M::MScrollDragItem;
using M::MUIManager;
using State = MScrollDragItem::STATE;

// An entry that lifts a plain 100 × 40 copy of itself and counts what it was asked to do.
class Entry : public MScrollDragItem {
public:
    int clicks = 0;
    bool hidden = false;
    // Null means the entry has no info panel, which is the case in all tests but the last.
    rt::GameObject* infoTemplate = nullptr;

protected:
    rt::Transform* dragItemTrans() override {
        // The copy starts out beside the entry. Moving it to the screen canvas is left to the base
        // class, and a test below checks that it happens.
        rt::GameObject* copy = rt::GameObject::CreateUI("Copy", transform()->parent());
        copy->rectTransform()->SetSizeDelta({100, 40});
        return copy->transform();
    }
    M::MDragItemInfo* infoItemPrefab() override {
        return infoTemplate ? M::MDragItemInfo::Create(infoTemplate->GetComponent<M::MDragItemInfo>(), MUIManager::uiCanvasTrans()) : nullptr;
    }
    void OnClickItem() override { ++clicks; }
    // The original is hidden while its copy is dragged; the flag records the calls so that tests
    // can see both the hiding and the return.
    void HideItem() override { hidden = true; }
    void ShowItem() override { hidden = false; }
};
RT_REGISTER_COMPONENT(Entry, "Tests.UI.ScrollDragEntry");

// Builds a vertical list with one entry and calls the entry's pointer handlers directly, in the
// order of a real gesture. This gives exact control over pixels and leaves the state readable
// between two events.
class ScrollDragItemTest : public testing_ui::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        rt::Transform* canvas = MUIManager::uiCanvasTrans();
        rt::GameObject* view = rt::GameObject::CreateUI("List", canvas);
        view->rectTransform()->SetSizeDelta({400, 600});
        list = view->AddComponent<rt::ui::ScrollRect>();
        list->SetHorizontal(false);
        rt::GameObject* content = rt::GameObject::CreateUI("Content", view->transform());
        // Content of 2000 in a view of 600 leaves 1400 to scroll, far more than the moves below
        // need.
        content->rectTransform()->SetSizeDelta({400, 2000});
        list->SetContent(content->rectTransform());
        entry = rt::GameObject::CreateUI("Entry", content->transform())->AddComponent<Entry>();
        entry->SetScrollRect(list);
        entry->dragItemOffset = {0, 30, 0};
        // No frame has run yet, so the placements are worked out here; the handlers and checks
        // convert between screen and canvas positions straight away.
        rt::ui::Canvas::UpdateAllPlacements();
    }
    // The press position stays fixed while only the current position varies, so the distance moved
    // is always p minus press.
    rt::ui::PointerEventData At(glm::vec2 p) const {
        rt::ui::PointerEventData d;
        d.pressPosition = press;
        d.position = p;
        d.pressEventCamera = MUIManager::uiCamera();
        return d;
    }
    // Press, begin the drag and move `by` from the press, as the event system sends them.
    void PressAndMove(glm::vec2 by) {
        auto down = At(press);
        entry->OnPointerDown(down);
        auto begin = At(press + by);
        entry->OnBeginDrag(begin);
        entry->OnDrag(begin);
    }
    // The click is sent even after a drag, so the entry itself has to tell a tap from the end of a
    // scroll or a drag-out.
    void Release(glm::vec2 p) {
        auto up = At(p);
        entry->OnPointerUp(up);
        entry->OnPointerClick(up);
        entry->OnEndDrag(up);
    }

    glm::vec2 press{360, 640};
    rt::ui::ScrollRect* list = nullptr;
    Entry* entry = nullptr;
};

TEST_F(ScrollDragItemTest, EightPixelsAlongTheScrollAxisScrollAndEightAcrossLiftACopy) {
    struct Case {
        MScrollDragItem::SCROLL_AXIS axis;
        glm::vec2 by;
        State state;
    };
    using Axis = MScrollDragItem::SCROLL_AXIS;
    // Each axis is measured by itself and without its sign. A move of (7, -7) is almost 10 pixels
    // long but stays PRESS, because neither part reaches 8. At (8, 8) both do, and the scroll axis
    // wins.
    const Case cases[] = {
        {Axis::AXSIS_Y, {0, 7}, State::PRESS},  {Axis::AXSIS_Y, {7, -7}, State::PRESS}, {Axis::AXSIS_Y, {0, -8}, State::SCROLL},
        {Axis::AXSIS_Y, {8, 0}, State::DRAG},   {Axis::AXSIS_Y, {8, 8}, State::SCROLL}, {Axis::AXSIS_X, {8, 0}, State::SCROLL},
        {Axis::AXSIS_X, {0, 8}, State::DRAG},   {Axis::AXSIS_X, {-7, 0}, State::PRESS},
    };
    for (const Case& c : cases) {
        entry->scrollAxsis = c.axis;
        PressAndMove(c.by);
        EXPECT_EQ(entry->state, c.state) << "axis " << static_cast<int>(c.axis) << " by " << c.by.x << " " << c.by.y;
        EXPECT_EQ(entry->DragItemGameObject() != nullptr, c.state == State::DRAG);
        EXPECT_EQ(entry->hidden, c.state == State::DRAG);
        EXPECT_EQ(MUIManager::CurrentDragItem(), entry->gameObject()) << "while the drag runs";
        Release(press + c.by);
        EXPECT_EQ(MUIManager::CurrentDragItem(), nullptr);
        EXPECT_FALSE(entry->hidden);
        EXPECT_EQ(entry->DragItemGameObject(), nullptr);
        // The same entry serves all cases; the frame in between lets a released copy really be
        // destroyed.
        Frames(1);
    }
}

TEST_F(ScrollDragItemTest, OnlyATapRaisesTheClickAndAScrollMovesTheList) {
    auto down = At(press);
    entry->OnPointerDown(down);
    entry->OnPointerUp(down);
    EXPECT_EQ(entry->clicks, 0) << "the click follows the release";
    entry->OnPointerClick(down);
    EXPECT_EQ(entry->clicks, 1);
    EXPECT_EQ(entry->state, State::NONE);
    // The first click used up the tap, so another one without a new press must not count.
    entry->OnPointerClick(down);
    EXPECT_EQ(entry->clicks, 1) << "once";

    const float before = list->content()->anchoredPosition().y;
    PressAndMove({0, 8});
    ASSERT_EQ(entry->state, State::SCROLL);
    // 108 from the press but 100 from where scrolling began. The list moves by 100: the 8 pixels
    // spent on the threshold are not made up for, so it does not jump at the switch.
    auto further = At(press + glm::vec2(0, 108));
    entry->OnDrag(further);
    EXPECT_NEAR(list->content()->anchoredPosition().y - before, 100.0f, 1.0f) << "the list follows the finger after the switch";
    Release(press + glm::vec2(0, 108));
    EXPECT_EQ(entry->clicks, 1) << "releasing a scroll is no tap";
    EXPECT_EQ(entry->state, State::NONE);
}

TEST_F(ScrollDragItemTest, TheLiftedCopyFollowsTheFingerOnTheScreenCanvasAndGrows) {
    entry->scrollAxsis = MScrollDragItem::SCROLL_AXIS::AXSIS_Y;
    PressAndMove({8, 0});
    rt::GameObject* copy = entry->DragItemGameObject();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->transform()->parent(), MUIManager::uiCanvasTrans());
    auto move = At({500, 300});
    entry->OnDrag(move);
    // Converted back to screen pixels to compare with the finger: 300 plus the entry's offset of
    // 30 gives 330.
    const glm::vec2 shown = M::MScreenPoint::ToScreen(copy->transform(), copy->transform()->position());
    EXPECT_NEAR(shown.x, 500.0f, 0.5f);
    EXPECT_NEAR(shown.y, 330.0f, 0.5f) << "the offset above the finger";
    // Long enough for the copy to finish growing to 1.2 times its size.
    Frames(61);
    EXPECT_NEAR(copy->transform()->localScale().x, 1.2f, 1e-3f);

    entry->DragitemShakeStart();
    Frames(90); // past the first second: it starts again
    EXPECT_NE(copy->transform()->localRotation(), glm::quat(1, 0, 0, 0));
    entry->DragitemShakeStop();
    // Stopping must also undo the tilt at once, since the shake may be interrupted at any angle.
    EXPECT_EQ(copy->transform()->localRotation(), glm::quat(1, 0, 0, 0));
    Frames(5);
    EXPECT_EQ(copy->transform()->localRotation(), glm::quat(1, 0, 0, 0)) << "stopped";

    Release({500, 300});
    // Release only requests the destruction, so the pointer is still valid for this check.
    EXPECT_TRUE(copy->IsDestroyRequested());
    EXPECT_EQ(entry->clicks, 0);
}

TEST_F(ScrollDragItemTest, ThePressShowsTheInfoPanelWhichFollowsTheCopyAndGoesBackToItsPool) {
    // Side 3 puts the panel to the right of what it follows.
    entry->infoTemplate = Template(R"({"name": "Info", "rectTransform": {"sizeDelta": [200, 100]},
        "components": [{"type": "M.MDragItemInfo", "fields": {"defaultWindowSide": 3, "sideOffset": 10}}]})");
    auto down = At(press);
    entry->OnPointerDown(down);
    M::MDragItemInfo* info = entry->DragItemInfo();
    ASSERT_TRUE(info);
    const glm::vec2 entryAt = M::MScreenPoint::ToScreen(entry->transform(), entry->transform()->position());
    glm::vec2 infoAt = M::MScreenPoint::ToScreen(info->transform(), info->transform()->position());
    // Half of the panel's width plus the side offset: 200 / 2 + 10 = 110, measured from the
    // entry's position.
    EXPECT_NEAR(infoAt.x - entryAt.x, 110.0f, 0.5f) << "right of the entry, placed at once";

    auto begin = At(press + glm::vec2(8, 0));
    entry->OnBeginDrag(begin);
    entry->OnDrag(begin);
    auto move = At({200, 900});
    entry->OnDrag(move);
    // The panel catches up during the frame, not inside OnDrag. The copy is at (200, 900 + 30), so
    // the panel belongs at (200 + 110, 930).
    Frames(1);
    infoAt = M::MScreenPoint::ToScreen(info->transform(), info->transform()->position());
    EXPECT_NEAR(infoAt.x, 310.0f, 0.5f) << "beside the copy now";
    EXPECT_NEAR(infoAt.y, 930.0f, 0.5f);

    Release({200, 900});
    EXPECT_EQ(entry->DragItemInfo(), nullptr);
    EXPECT_EQ(MObjectPool::CountSpawned(entry->infoTemplate), 0);
    // The panel goes back to the pool and is not destroyed; the next press can take it from there.
    EXPECT_EQ(MObjectPool::CountPooled(entry->infoTemplate), 1);

    entry->isHideInfoWithScroll = true;
    PressAndMove({0, 8});
    ASSERT_EQ(entry->state, State::SCROLL);
    // The panel shrinks away over several frames but stays attached to the entry, so its scale can
    // still be read.
    Frames(20);
    EXPECT_NEAR(entry->DragItemInfo()->transform()->localScale().x, 0.0f, 1e-3f) << "hidden when the scroll starts";
}

} // namespace
