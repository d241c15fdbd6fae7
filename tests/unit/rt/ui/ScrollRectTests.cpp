// Scroll views: dragging moves the content, inertia and the elastic edge, clamping, taps on items,
// and handing a drag across the scroll axis to the scroll view above.
#include "UiFixture.h"

#include "rt/ui/RectMask2D.h"
#include "rt/ui/ScrollRect.h"

namespace {

using testing_ui::UiTest;

class ScrollTest : public UiTest {
protected:
    // A scroll view over `r` of `parent` whose content hangs from its top (vertical) or starts at its
    // left (horizontal) and is `length` long.
    static rt::ui::ScrollRect* MakeScroll(rt::Transform* parent, const rt::Rect& r, bool vertical, float length, const std::string& name) {
        rt::ui::Image* view = MakeImage(parent, r, name);
        view->gameObject()->AddComponent<rt::ui::RectMask2D>();
        auto* scroll = view->gameObject()->AddComponent<rt::ui::ScrollRect>();
        scroll->SetHorizontal(!vertical);
        scroll->SetVertical(vertical);
        rt::GameObject* content = rt::GameObject::CreateUI(name + "Content", view->transform());
        rt::RectTransform* c = content->rectTransform();
        if (vertical) {
            c->SetAnchorMin({0, 1});
            c->SetAnchorMax({1, 1});
            c->SetPivot({0.5f, 1});
            c->SetSizeDelta({0, length});
        } else {
            c->SetAnchorMin({0, 0});
            c->SetAnchorMax({0, 1});
            c->SetPivot({0, 0.5f});
            c->SetSizeDelta({length, 0});
        }
        c->SetAnchoredPosition({0, 0});
        scroll->SetContent(c);
        return scroll;
    }
    void Drag(glm::vec2 from, glm::vec2 to, int steps) {
        Press(from);
        for (int i = 1; i <= steps; ++i) Move(glm::mix(from, to, static_cast<float>(i) / static_cast<float>(steps)));
        Release(to);
    }
    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeCanvas();
        list = MakeScroll(canvas->transform(), {100, 100, 400, 600}, true, 2000.0f, "List");
    }
    rt::ui::Canvas* canvas = nullptr;
    rt::ui::ScrollRect* list = nullptr;
};

TEST_F(ScrollTest, DraggingMovesTheContentWithThePointerAfterTheThreshold) {
    Press({300, 400});
    Move({300, 420}); // the drag begins here
    Move({300, 620});
    EXPECT_NEAR(list->content()->anchoredPosition().y, 200.0f, 1e-3f);
    Move({340, 620}); // across the axis: nothing
    EXPECT_NEAR(list->content()->anchoredPosition().x, 0.0f, 1e-3f);
    EXPECT_NEAR(list->verticalNormalizedPosition(), 1.0f - 200.0f / 1400.0f, 1e-4f);
    Release({340, 620});
}

TEST_F(ScrollTest, InertiaCarriesTheContentOnAndDiesAway) {
    Drag({300, 200}, {300, 500}, 6);
    const float released = list->content()->anchoredPosition().y;
    EXPECT_GT(list->velocity().y, 0.0f);
    Frames(10);
    const float later = list->content()->anchoredPosition().y;
    EXPECT_GT(later, released);
    Frames(600);
    EXPECT_EQ(list->velocity().y, 0.0f);
    const float rest = list->content()->anchoredPosition().y;
    Frames(5);
    EXPECT_EQ(list->content()->anchoredPosition().y, rest);
    EXPECT_LE(rest, 1400.0f + 1e-3f);
}

TEST_F(ScrollTest, PulledPastTheEndTheContentStretchesAndSpringsBack) {
    list->SetInertia(false);
    Press({300, 600});
    Move({300, 590});
    Move({300, 290}); // 300 downwards at the top end
    const float rubber = rt::ui::ScrollRect::RubberDelta(300.0f, 600.0f);
    EXPECT_NEAR(list->content()->anchoredPosition().y, -rubber, 1e-3f);
    EXPECT_GT(rubber, 0.0f);
    EXPECT_LT(rubber, 300.0f);
    Release({300, 290});
    Frames(60);
    EXPECT_NEAR(list->content()->anchoredPosition().y, 0.0f, 1e-2f);

    list->SetMovementType(rt::ui::MovementType::Clamped);
    Drag({300, 600}, {300, 300}, 3);
    EXPECT_NEAR(list->content()->anchoredPosition().y, 0.0f, 1e-3f);
    list->SetVerticalNormalizedPosition(0.0f);
    EXPECT_NEAR(list->content()->anchoredPosition().y, 1400.0f, 1e-3f);
}

TEST_F(ScrollTest, ItemsAreTappedButADragOverThemScrollsInstead) {
    int clicks = 0;
    rt::ui::Button* item = MakeButton(list->content(), {0, 1800, 400, 200}, &clicks, "Item"); // the top item
    Tap({300, 650});
    EXPECT_EQ(clicks, 1);
    Drag({300, 650}, {300, 450}, 4); // content moves down past the top: rubber band
    EXPECT_EQ(clicks, 0 + 1);
    EXPECT_FALSE(item->isPressed());
    Frames(60);

    // Scrolled out of the viewport, the item cannot be tapped through the mask.
    list->SetVerticalNormalizedPosition(0.0f);
    EXPECT_EQ(HitName({300, 650}), "List");
}

TEST_F(ScrollTest, ADragAcrossItsAxisGoesToTheScrollViewAbove) {
    // A horizontal pager over the whole screen holding the vertical list.
    rt::ui::ScrollRect* pager = MakeScroll(canvas->transform(), {0, 0, 720, 1280}, false, 2160.0f, "Pager");
    pager->SetInertia(false);
    list->SetInertia(false);
    list->transform()->SetParent(pager->content(), false);

    Press({400, 600});
    Move({380, 602});
    Move({200, 602});
    EXPECT_NEAR(pager->content()->anchoredPosition().x, -180.0f, 1e-3f);
    EXPECT_NEAR(list->content()->anchoredPosition().y, 0.0f, 1e-3f);
    Release({200, 602});
    EXPECT_FALSE(pager->isDragging());

    pager->SetHorizontalNormalizedPosition(0.0f);
    Drag({300, 300}, {302, 500}, 4); // along the list's axis: the list scrolls, the pager stays
    EXPECT_NEAR(pager->content()->anchoredPosition().x, 0.0f, 1e-3f);
    EXPECT_GT(list->content()->anchoredPosition().y, 100.0f);

    list->SetPassDragToParent(false);
    const float y = list->content()->anchoredPosition().y;
    Drag({400, 600}, {200, 600}, 4);
    EXPECT_NEAR(pager->content()->anchoredPosition().x, 0.0f, 1e-3f);
    EXPECT_NEAR(list->content()->anchoredPosition().y, y, 1e-3f);
}

} // namespace
