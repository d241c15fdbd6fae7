// Pointer events: clicks, the drag threshold, the order of a gesture's events, canvas groups'
// interactable flag, switching UI input off.
#include "UiFixture.h"

#include "rt/ui/CanvasGroup.h"

namespace {

using testing_ui::EventRecorder;
using testing_ui::UiTest;

// Sets up two buttons in one column, A from 100 to 200 up and B from 300 to 400, each with its own
// click counter. The gap between them and the margin to the left give points that hit neither.
class ButtonTest : public UiTest {
protected:
    void SetUp() override {
        // The base fixture has to be ready before the canvas and buttons are made.
        UiTest::SetUp();
        canvas = MakeCanvas();
        a = MakeButton(canvas->transform(), {100, 100, 200, 100}, &clicksA, "A");
        b = MakeButton(canvas->transform(), {100, 300, 200, 100}, &clicksB, "B");
    }
    rt::ui::Canvas* canvas = nullptr;
    rt::ui::Button* a = nullptr;
    rt::ui::Button* b = nullptr;
    int clicksA = 0;
    int clicksB = 0;
};

TEST_F(ButtonTest, ClicksOnlyWhenPressAndReleaseAreOnTheSameButton) {
    struct Case {
        glm::vec2 press, release;
        int a, b;
    };
    const Case cases[] = {
        {{150, 150}, {160, 140}, 1, 0}, // small slip inside A
        {{150, 150}, {150, 350}, 0, 0}, // pressed A, released on B
        {{150, 350}, {150, 150}, 0, 0}, // pressed B, released on A
        {{50, 50}, {150, 150}, 0, 0},   // pressed nothing, released on A
        {{150, 350}, {150, 355}, 0, 1},
    };
    for (const Case& c : cases) {
        // Counts start from zero for each case, so a click from the previous one cannot hide a
        // missing one.
        clicksA = clicksB = 0;
        Press(c.press);
        Release(c.release);
        EXPECT_EQ(clicksA, c.a) << "press " << c.press.x << "," << c.press.y;
        EXPECT_EQ(clicksB, c.b) << "press " << c.press.x << "," << c.press.y;
    }
    // Press and release within one frame click too.
    rt::Input::QueuePress({150, 150});
    rt::Input::QueueRelease({150, 150});
    // Both events are queued before this single frame, which has to handle them in order. The last
    // case above clicked B, so A's count was still 0.
    Frames(1);
    EXPECT_EQ(clicksA, 1);
}

TEST_F(ButtonTest, ANonInteractableButtonSwallowsTheTapWithoutClicking) {
    rt::ui::Image* under = MakeImage(canvas->transform(), {100, 100, 200, 100}, "Under");
    // As first sibling the image lies behind A at the same place, where it would be hit if the
    // disabled button let the tap through.
    under->transform()->SetAsFirstSibling();
    a->SetInteractable(false);
    Tap({150, 150});
    EXPECT_EQ(clicksA, 0);
    // Being disabled does not take the button out of hit testing, and that is how it swallows the
    // tap.
    EXPECT_EQ(HitName({150, 150}), "A");
    EXPECT_EQ(a->targetGraphic()->tint(), a->colors().disabledColor);
    a->SetInteractable(true);
    Tap({150, 150});
    EXPECT_EQ(clicksA, 1);
}

TEST_F(ButtonTest, NestedGroupsDecideInteractability) {
    rt::GameObject* outer = MakeRect(canvas->transform(), {0, 0, 720, 1280}, "Outer");
    rt::GameObject* inner = MakeRect(outer->transform(), {0, 0, 720, 1280}, "Inner");
    // Passing false keeps the local placement. Both groups' rectangles start at the canvas's
    // corner, so A stays under the tap point.
    a->transform()->SetParent(inner->transform(), false);
    auto* outerGroup = outer->AddComponent<rt::ui::CanvasGroup>();
    auto* innerGroup = inner->AddComponent<rt::ui::CanvasGroup>();

    struct Case {
        bool outer, inner, innerIgnoresParents;
        bool clicks;
    };
    // A is interactable when the inner and the outer group both allow it. Once the inner group
    // ignores its parents, its own flag decides.
    const Case cases[] = {
        {true, true, false, true},
        {false, true, false, false},
        {true, false, false, false},
        {false, true, true, true}, // the inner group ignores the outer one
    };
    for (const Case& c : cases) {
        outerGroup->SetInteractable(c.outer);
        innerGroup->SetInteractable(c.inner);
        innerGroup->SetIgnoreParentGroups(c.innerIgnoresParents);
        clicksA = 0;
        Tap({150, 150});
        EXPECT_EQ(clicksA, c.clicks ? 1 : 0) << c.outer << c.inner << c.innerIgnoresParents;
        EXPECT_EQ(a->IsInteractable(), c.clicks);
    }
}

TEST_F(ButtonTest, PressedTintShowsWhileHeldAndListenersCanLeave) {
    Press({150, 150});
    EXPECT_TRUE(a->isPressed());
    EXPECT_EQ(a->targetGraphic()->tint(), a->colors().pressedColor);
    Release({150, 150});
    EXPECT_FALSE(a->isPressed());
    EXPECT_EQ(a->targetGraphic()->tint(), a->colors().normalColor);

    int once = 0;
    int token = 0;
    // The token is captured by reference because its value is not known until AddClickListener
    // returns; a copy would still hold 0. The listener removes itself while its own click is being
    // delivered, and the second tap shows that it is gone.
    token = a->AddClickListener([&] {
        ++once;
        a->RemoveClickListener(token);
    });
    Tap({150, 150});
    Tap({150, 150});
    EXPECT_EQ(once, 1);
    // One click from the press and release above and two from the taps; removing the other
    // listener leaves this one in place.
    EXPECT_EQ(clicksA, 3);
}

TEST_F(ButtonTest, UiInputCanBeSwitchedOffAndTheUiStillReportsWhatIsUnderThePointer) {
    Press({150, 150});
    // Switched off in the middle of a press, so the release that follows must not complete a
    // click.
    rt::ui::EventSystem::SetEnabled(false);
    EXPECT_FALSE(a->isPressed()) << "switching off cancels the press";
    Release({150, 150});
    Tap({150, 150});
    EXPECT_EQ(clicksA, 0);
    // The query tests the position directly and does not depend on UI input being on.
    EXPECT_TRUE(rt::ui::EventSystem::IsPointerOverUI(glm::vec2(150, 150)));
    EXPECT_FALSE(rt::ui::EventSystem::IsPointerOverUI(glm::vec2(50, 50)));
    rt::ui::EventSystem::SetEnabled(true);
    Tap({150, 150});
    EXPECT_EQ(clicksA, 1);
    EXPECT_TRUE(rt::ui::EventSystem::IsPointerOverUI(0)) << "the pointer rests over A";
}

// One recorder covers the whole 720 x 1280 pad, so the gestures land on it and their events end up
// in a single ordered log.
class DragTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeCanvas();
        rt::ui::Image* image = MakeImage(canvas->transform(), {0, 0, 720, 1280}, "Pad");
        pad = image->gameObject()->AddComponent<EventRecorder>();
        pad->log = &log;
        pad->name = "pad";
    }
    rt::ui::Canvas* canvas = nullptr;
    EventRecorder* pad = nullptr;
    testing_rt::Recorder log;
};

TEST_F(DragTest, ADragBeginsAtTheThresholdAndItsEventsComeInOrder) {
    // The moves below are measured for a threshold of 10 pixels, so another value would make them
    // meaningless.
    ASSERT_EQ(rt::ui::EventSystem::dragThreshold(), 10.0f);
    Press({100, 100});
    // 6 across and 7 up is the square root of 85, about 9.2.
    Move({106, 107}); // 9.2 px: not yet
    EXPECT_EQ(log.events, (std::vector<std::string>{"pad:down", "pad:potential"}));
    // 6 across and 8 up is exactly 10, so reaching the threshold is enough.
    Move({106, 108}); // 10 px exactly
    Move({150, 108});
    Release({150, 108});
    // The move that begins the drag also sends a drag event, so two moves give two. The click
    // still comes, because the pad is both the object pressed and the one dragged.
    EXPECT_EQ(log.events, (std::vector<std::string>{"pad:down", "pad:potential", "pad:begin", "pad:drag", "pad:drag", "pad:up",
                                                    "pad:click", "pad:drop", "pad:end"}));
}

// Logs presses only, so drags go to whatever handles them above it.
struct PressLogger : rt::Behaviour, rt::ui::IPointerDownHandler, rt::ui::IPointerUpHandler {
    // Must be set right after the component is added, since both handlers use it without a check.
    testing_rt::Recorder* log = nullptr;
    void OnPointerDown(rt::ui::PointerEventData&) override { log->Add("child:down"); }
    void OnPointerUp(rt::ui::PointerEventData&) override { log->Add("child:up"); }
};

TEST_F(DragTest, ADragTakenByAParentCancelsTheChildsPress) {
    int clicks = 0;
    rt::ui::Button* child = MakeButton(pad->transform(), {100, 100, 200, 100}, &clicks, "Child");
    child->gameObject()->AddComponent<PressLogger>()->log = &log;
    Press({150, 150});
    // 50 pixels is well past the threshold. The child handles no drag, so the pad takes it, and
    // the child gets its pointer up at that moment instead of at the release.
    Move({150, 200});
    Release({150, 150}); // back over the child: still no click
    EXPECT_EQ(clicks, 0);
    // The release comes at a new position and so sends a second drag before the drop. The child,
    // whose press was cancelled, hears nothing more.
    EXPECT_EQ(log.events, (std::vector<std::string>{"child:down", "pad:potential", "pad:begin", "child:up", "pad:drag", "pad:drag",
                                                    "pad:drop", "pad:end"}));
    EXPECT_FALSE(child->isPressed());
}

TEST_F(DragTest, EventDataCarriesPressAndDelta) {
    struct Probe : rt::Behaviour, rt::ui::IDragHandler {
        std::vector<rt::ui::PointerEventData> seen;
        // Stores a copy, so the values of each event can still be compared after later ones.
        void OnDrag(rt::ui::PointerEventData& d) override { seen.push_back(d); }
    };
    auto* probe = pad->gameObject()->AddComponent<Probe>();
    Press({100, 100});
    // 30 pixels begins the drag and gives the first event; the next move gives the second.
    Move({100, 130});
    Move({100, 135});
    ASSERT_EQ(probe->seen.size(), 2u);
    EXPECT_EQ(probe->seen[1].pressPosition, glm::vec2(100, 100));
    // The delta counts from the previous position, 135 - 130 = 5, not the 35 from the press.
    EXPECT_EQ(probe->seen[1].delta, glm::vec2(0, 5));
    EXPECT_EQ(probe->seen[1].pointerDrag.Get(), pad->gameObject());
    EXPECT_TRUE(probe->seen[1].dragging);
    // Data for pointer 0 exists while it is held and is gone once it is released.
    ASSERT_NE(rt::ui::EventSystem::PointerData(0), nullptr);
    Release({100, 135});
    EXPECT_EQ(rt::ui::EventSystem::PointerData(0), nullptr);
}

} // namespace
