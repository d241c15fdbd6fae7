/*
 * Checks how queued pointer input reaches the game and how the portrait screen is fitted into a
 * window. Queued events wait until a frame starts, then form that frame's event list and update
 * the primary pointer's state, which later code in the frame reads. The letterbox test is separate
 * and needs just the screen size it sets itself.
 */
#include "RuntimeFixture.h"

#include "rt/app/Input.h"
#include "rt/render/Screen.h"

using namespace testing_rt;

namespace {

class InputTest : public RuntimeTest {};

TEST_F(InputTest, QueuedEventsBecomeTheNextFramesEventsForEveryReader) {
    std::vector<size_t> seen;
    Hook(rt::FrameKey::UiEvents, [&] { seen.push_back(rt::Input::PointerEvents().size()); });
    Hook(rt::FrameKey::Gestures, [&] { seen.push_back(rt::Input::PointerEvents().size()); });
    rt::Input::QueuePress({100, 200});
    rt::Input::QueueMove({110, 230});
    // Queuing changes nothing by itself. The frame step hands the events over, so both hooks below
    // see the same two events.
    EXPECT_TRUE(rt::Input::PointerEvents().empty()); // not before the frame
    Frames(1);
    EXPECT_EQ(seen, (std::vector<size_t>{2, 2}));
    const rt::PointerState& p = rt::Input::Pointer();
    EXPECT_TRUE(p.isDown);
    EXPECT_TRUE(p.pressedThisFrame);
    EXPECT_EQ(p.position, glm::vec2(110, 230));
    EXPECT_EQ(p.pressPosition, glm::vec2(100, 200));
    // The press sets the starting point, so the delta is (110, 230) - (100, 200) = (10, 30) and
    // not the distance from an older position.
    EXPECT_EQ(p.delta, glm::vec2(10, 30));
    Frames(1);
    EXPECT_TRUE(rt::Input::PointerEvents().empty());
    EXPECT_TRUE(rt::Input::GetPointer());
    EXPECT_FALSE(rt::Input::GetPointerDown());
    EXPECT_EQ(rt::Input::Pointer().delta, glm::vec2(0.0f));
}

TEST_F(InputTest, ReleaseEndsThePressAndOtherFingersLeaveThePrimaryAlone) {
    rt::Input::QueuePress({10, 10});
    Frames(1);
    // Pointer 1 goes down in the frame in which the primary is released. Both events are listed,
    // but the state below must follow the primary to (20, 15) and ignore (500, 500).
    rt::Input::QueuePointerEvent({rt::PointerPhase::Down, 1, {500, 500}});
    rt::Input::QueueRelease({20, 15});
    Frames(1);
    EXPECT_EQ(rt::Input::PointerEvents().size(), 2u);
    EXPECT_FALSE(rt::Input::GetPointer());
    EXPECT_TRUE(rt::Input::GetPointerUp());
    EXPECT_EQ(rt::Input::Pointer().position, glm::vec2(20, 15));
}

TEST_F(InputTest, ShutdownForgetsPendingEvents) {
    rt::Input::QueuePress({1, 1});
    rt::App::Shutdown();
    EXPECT_EQ(rt::Input::PendingCount(), 0u);
    Frames(1);
    EXPECT_FALSE(rt::Input::GetPointer());
}

TEST(ScreenLetterbox, FitsThePortraitScreenCentredInAnyArea) {
    rt::Screen::SetSize(720, 1280);
    struct Case {
        glm::vec2 area;
        rt::Rect box;
    };
    const Case cases[] = {
        {{720, 1280}, {0, 0, 720, 1280}},
        {{1920, 1080}, {(1920 - 607.5f) * 0.5f, 0, 607.5f, 1080}}, // landscape: bars left and right
        {{720, 1500}, {0, 110, 720, 1280}},                        // taller: bars above and below
        {{360, 640}, {0, 0, 360, 640}},
    };
    for (const Case& c : cases) {
        // The smaller of the two scales wins. For 1920 x 1080 that is 1080 / 1280 = 0.84375,
        // giving a width of 607.5 and a left bar of 656.25.
        const rt::Rect r = rt::Screen::Letterbox(c.area);
        EXPECT_NEAR(r.x, c.box.x, 1e-3f);
        EXPECT_NEAR(r.y, c.box.y, 1e-3f);
        EXPECT_NEAR(r.width, c.box.width, 1e-3f);
        EXPECT_NEAR(r.height, c.box.height, 1e-3f);
    }
}

} // namespace
