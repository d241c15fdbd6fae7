/*
 * Drives touch gestures from raw pointer events to listener calls: a test queues events, runs a
 * frame and compares the strings a Recorder has gathered. A press is first offered to the UI, then
 * to the first input layer in order that covers it, and whoever takes it keeps it until it ends,
 * wherever the finger goes. The gesture beside that layer reports a drag once the finger has moved
 * beyond the threshold. Queued events take effect only when a frame runs, while disabling a layer
 * ends its press at once. The UI settings of GestureKit are static and so are shared by the whole
 * kit.
 */
#include "RuntimeFixture.h"

#include "kits/gesture/FullscreenInputLayer.h"
#include "kits/gesture/GestureKit.h"
#include "kits/gesture/OneFingerTransformGesture.h"
#include "kits/gesture/UiInputModule.h"
#include "rt/app/Input.h"
#include "rt/core/GameObject.h"
#include "rt/core/Template.h"
#include "rt/core/RectTransform.h"
#include "rt/render/Camera.h"
#include "rt/ui/Canvas.h"
#include "rt/ui/GraphicRaycaster.h"
#include "rt/ui/Image.h"

#include <string>
#include <vector>

using namespace testing_rt;
namespace gs = kits::gesture;

namespace {

// The casts drop any fraction, so the strings compare whole pixels only.
std::string Format(const char* name, const glm::vec2& p) {
    return std::string(name) + "(" + std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y)) + ")";
}

// Records the gesture's events as "started(x,y)", "moved(x,y)", "completed(x,y)" or "cancelled(x,y)".
void Record(gs::OneFingerTransformGesture* gesture, Recorder& rec) {
    // The listeners hold the recorder by reference, so it must outlive every event the gesture can
    // still send.
    gesture->started.Add([&rec](const gs::TransformEventArgs& e) { rec.Add(Format("started", e.position)); });
    gesture->transformed.Add([&rec](const gs::TransformEventArgs& e) { rec.Add(Format("moved", e.position)); });
    // One event reports both ends of a drag; its cancelled flag tells a lost drag from a finished
    // one.
    gesture->completed.Add(
        [&rec](const gs::TransformEventArgs& e) { rec.Add(Format(e.cancelled ? "cancelled" : "completed", e.position)); });
}

using Strings = std::vector<std::string>;

// Sets up one layer and one gesture on the same object, with every drag event logged in rec. The
// layer covers the whole screen as it has no camera.
class GestureTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        // Input is static, so pointer state from an earlier test has to go before this one queues
        // its own.
        rt::Input::Reset();
        go = rt::GameObject::Create("Touch");
        layer = go->AddComponent<gs::FullscreenInputLayer>();
        gesture = go->AddComponent<gs::OneFingerTransformGesture>();
        Record(gesture, rec);
    }

    // Queues the events for one frame and runs it.
    void Frame(std::initializer_list<rt::PointerEvent> events) {
        // Events keep their order within the frame, so one frame can hold a whole press from Down
        // to Up.
        for (const rt::PointerEvent& e : events) rt::Input::QueuePointerEvent(e);
        Frames(1);
    }
    static rt::PointerEvent Down(float x, float y, int id = 0) { return {rt::PointerPhase::Down, id, {x, y}}; }
    static rt::PointerEvent Move(float x, float y, int id = 0) { return {rt::PointerPhase::Move, id, {x, y}}; }
    static rt::PointerEvent Up(float x, float y, int id = 0) { return {rt::PointerPhase::Up, id, {x, y}}; }

    rt::GameObject* go = nullptr;
    gs::FullscreenInputLayer* layer = nullptr;
    gs::OneFingerTransformGesture* gesture = nullptr;
    Recorder rec;
};

TEST_F(GestureTest, DragReportsStartMovesAndCompletionWithPositions) {
    std::vector<glm::vec2> deltas;
    gesture->transformed.Add([&](const gs::TransformEventArgs& e) { deltas.push_back(e.delta); });

    Frame({Down(100, 100)});
    // A press alone is only a candidate: nothing is reported until it proves to be a drag.
    EXPECT_EQ(gesture->state(), gs::GestureState::Possible);
    Frame({Move(103, 100)}); // within the 5-pixel threshold
    EXPECT_TRUE(rec.events.empty());
    // Both moves arrive in one frame and each is reported. The start carries the place of the
    // press, (100,100), and not the point where the threshold was crossed.
    Frame({Move(110, 100), Move(130, 120)});
    EXPECT_EQ(gesture->state(), gs::GestureState::Changed);
    Frame({Move(130, 120)}); // no movement, no event
    // The Up is at the place of the last move, so it adds a completion but no further "moved".
    Frame({Move(200, 120), Up(200, 120)});

    EXPECT_EQ(rec.events, (Strings{"started(100,100)", "moved(110,100)", "moved(130,120)", "moved(200,120)", "completed(200,120)"}));
    glm::vec2 total(0.0f);
    for (const glm::vec2& d : deltas) total += d;
    // The three deltas are (10,0), (20,20) and (70,0). The first counts from the press, so the
    // pixels spent on crossing the threshold are not lost.
    EXPECT_EQ(total, glm::vec2(100.0f, 20.0f)) << "the deltas add up to the whole drag from the press";
    EXPECT_EQ(gesture->state(), gs::GestureState::Idle);
    // The last position can still be read after the gesture has gone idle.
    EXPECT_EQ(gesture->screenPosition(), glm::vec2(200.0f, 120.0f));
}

TEST_F(GestureTest, WhatAPressFiresDependsOnHowFarItMoved) {
    struct Case {
        const char* name;
        float threshold;
        std::vector<rt::PointerEvent> events;
        Strings expected;
    };
    // The jitter case moves by (3,4), exactly 5 pixels, so a drag needs more than the threshold
    // and not just as much. In the third case the 2-pixel move is too short and the release at 40
    // has to start, move and complete the drag by itself. In the last case finger 1 travels 80
    // pixels without an event because finger 0 holds the gesture.
    const std::vector<Case> cases = {
        {"tap", 5.0f, {Down(10, 10), Up(10, 10)}, {}},
        {"jitter within the threshold", 5.0f, {Down(10, 10), Move(13, 14), Up(14, 13)}, {}},
        {"release beyond the threshold", 5.0f, {Down(10, 10), Move(12, 10), Up(40, 10)}, {"started(10,10)", "moved(40,10)", "completed(40,10)"}},
        {"zero threshold begins on the first movement", 0.0f, {Down(10, 10), Move(11, 10), Up(11, 10)}, {"started(10,10)", "moved(11,10)", "completed(11,10)"}},
        {"second finger ignored", 5.0f, {Down(10, 10), Down(300, 300, 1), Move(380, 300, 1), Up(380, 300, 1), Move(50, 10), Up(50, 10)},
         {"started(10,10)", "moved(50,10)", "completed(50,10)"}},
    };
    for (const Case& c : cases) {
        // The cases share one gesture and one recorder, so the log is emptied and the threshold
        // set anew for each.
        rec.Clear();
        gesture->SetMovementThreshold(c.threshold);
        for (const rt::PointerEvent& e : c.events) rt::Input::QueuePointerEvent(e);
        Frames(1);
        EXPECT_EQ(rec.events, c.expected) << c.name;
        // The state must be back at Idle, or the next case would begin in the middle of this one.
        EXPECT_EQ(gesture->state(), gs::GestureState::Idle) << c.name;
    }
}

TEST_F(GestureTest, EveryPressIsReportedWholeWhetherOrNotItDrags) {
    // pressed/lifted bracket each followed press; a still press is reported as soon as it lands.
    Recorder press;
    gesture->pressed.Add([&](const gs::TransformEventArgs& e) { press.Add(Format("pressed", e.position)); });
    gesture->lifted.Add([&](const gs::TransformEventArgs& e) {
        press.Add(Format(e.cancelled ? "lost" : "lifted", e.position));
        // Checked inside the listener: the state changes before the event goes out, so a listener
        // may treat the gesture as free.
        EXPECT_EQ(gesture->state(), gs::GestureState::Idle) << "a lifted press is over";
    });
    // Logged in the same recorder, so the expected strings also fix the order of completed and
    // lifted.
    gesture->completed.Add([&](const gs::TransformEventArgs&) { press.Add("completed"); });
    struct Case {
        const char* name;
        // One inner list for each frame; an empty list is a frame in which the finger rests.
        std::vector<std::vector<rt::PointerEvent>> frames;
        bool disableAfter; // disable the layer after the last frame
        Strings expected;
    };
    // The jitter case is lifted at (13,10) without a completion, since the 3 pixels never made it
    // a drag. The last case sends no Up: its press ends only because the layer is disabled, and it
    // is reported as lost at its last position.
    const std::vector<Case> cases = {
        {"still press held over frames", {{Down(10, 10)}, {}, {}, {Up(10, 10)}}, false, {"pressed(10,10)", "lifted(10,10)"}},
        {"jitter within the threshold", {{Down(10, 10)}, {Move(13, 10)}, {Up(13, 10)}}, false, {"pressed(10,10)", "lifted(13,10)"}},
        {"drag: lifted after completed", {{Down(10, 10)}, {Move(40, 10)}, {Up(40, 10)}}, false, {"pressed(10,10)", "completed", "lifted(40,10)"}},
        {"second finger is no press", {{Down(10, 10)}, {Down(300, 300, 1), Up(300, 300, 1)}, {Up(10, 10)}}, false, {"pressed(10,10)", "lifted(10,10)"}},
        {"still press lost with its layer", {{Down(10, 10)}, {}}, true, {"pressed(10,10)", "lost(10,10)"}},
    };
    for (const Case& c : cases) {
        press.Clear();
        for (const auto& events : c.frames) {
            for (const rt::PointerEvent& e : events) rt::Input::QueuePointerEvent(e);
            Frames(1);
        }
        // No frame runs between this and the comparison, so the lost press has to be reported from
        // within the call.
        if (c.disableAfter) layer->SetEnabled(false);
        EXPECT_EQ(press.events, c.expected) << c.name;
        EXPECT_EQ(gesture->state(), gs::GestureState::Idle) << c.name;
        // The layer is shared by the cases and has to be on again for the next one.
        layer->SetEnabled(true);
    }
}

TEST_F(GestureTest, UiIsHitFirstAndKeepsItsPressFromTheGesture) {
    std::vector<rt::PointerPhase> ui;
    // The tester stands in for real UI and decides by the place of the press alone.
    gs::GestureKit::SetUiHitTester([](const glm::vec2& p) { return p.y > 1000.0f; }); // a top bar
    // The sink receives the events of presses that belong to the UI; storing the phases shows that
    // it gets them complete and in order.
    gs::GestureKit::SetUiPointerSink([&](const rt::PointerEvent& e) { ui.push_back(e.phase); });

    // The Move and the Up are at y = 900, below the bar, yet they still go to the UI because the
    // Down landed on it.
    Frame({Down(100, 1100), Move(300, 900), Up(300, 900)}); // starts on the bar, leaves it
    EXPECT_TRUE(rec.events.empty());
    EXPECT_EQ(ui, (std::vector<rt::PointerPhase>{rt::PointerPhase::Down, rt::PointerPhase::Move, rt::PointerPhase::Up}));

    // With the kit's UI module off the UI gets nothing from the kit, and still blocks the gesture.
    ui.clear();
    gs::GestureKit::SetUiInputModuleEnabled(false);
    Frame({Down(100, 1100), Move(300, 1100), Up(300, 1100)});
    EXPECT_TRUE(ui.empty());
    EXPECT_TRUE(rec.events.empty());

    // The reverse case: the drag ends on the bar, but the press began below it, so the gesture
    // keeps all of it.
    Frame({Down(100, 500), Move(300, 1100), Up(300, 1100)}); // starts below the bar
    EXPECT_EQ(rec.events, (Strings{"started(100,500)", "moved(300,1100)", "completed(300,1100)"}));
    EXPECT_TRUE(ui.empty());
}

TEST_F(GestureTest, WithoutATesterTheRuntimesUiIsAsked) {
    // No hit tester is set here, so the kit has to find the bar through the canvas and its
    // raycaster.
    rt::GameObject* canvasGo = rt::GameObject::CreateUI("Canvas");
    canvasGo->AddComponent<rt::ui::Canvas>();
    canvasGo->AddComponent<rt::ui::GraphicRaycaster>();
    rt::GameObject* bar = rt::GameObject::CreateUI("Bar", canvasGo->transform());
    bar->rectTransform()->SetAnchorMin({0.0f, 0.8f}); // the top fifth of the screen
    bar->rectTransform()->SetAnchorMax({1.0f, 1.0f});
    bar->rectTransform()->SetSizeDelta({0.0f, 0.0f});
    bar->AddComponent<rt::ui::Image>();

    // The press at y = 1200 must fall in the top fifth, which holds for a screen less than 1500
    // pixels high. The second drag goes the other way and ends on the bar.
    Frame({Down(100, 1200), Move(300, 600), Up(300, 600)});
    EXPECT_TRUE(rec.events.empty());
    Frame({Down(100, 600), Move(300, 1200), Up(300, 1200)});
    EXPECT_EQ(rec.events, (Strings{"started(100,600)", "moved(300,1200)", "completed(300,1200)"}));
}

TEST_F(GestureTest, UiModuleComponentSwitchesTheKitAndItsDestructionRestoresIt) {
    rt::GameObject* ui = rt::GameObject::Create("EventSystem");
    auto* module = ui->AddComponent<gs::UiInputModule>();
    EXPECT_TRUE(gs::GestureKit::IsUiInputModuleEnabled());
    // The component switches the setting of the whole kit, not one of its own.
    module->SetEnabled(false);
    EXPECT_FALSE(gs::GestureKit::IsUiInputModuleEnabled());
    rt::Destroy(ui);
    // Destruction takes effect in the frame that follows. The module dies while disabled, and the
    // kit must not stay switched off after it.
    Frames(1);
    EXPECT_TRUE(gs::GestureKit::IsUiInputModuleEnabled());
}

TEST_F(GestureTest, DisabledLayerGetsNothingAndDisablingMidDragCancels) {
    layer->SetEnabled(false);
    Frame({Down(100, 100), Move(200, 100), Up(200, 100)});
    EXPECT_TRUE(rec.events.empty());

    layer->SetEnabled(true);
    Frame({Down(100, 100), Move(200, 100)});
    layer->SetEnabled(false);
    // No frame has run since the layer was disabled: the cancellation is sent from within
    // SetEnabled, with the last known position.
    EXPECT_EQ(rec.events, (Strings{"started(100,100)", "moved(200,100)", "cancelled(200,100)"}));
    // Pointer 0 is still down, but no layer owns it any longer.
    EXPECT_EQ(gs::GestureKit::LayerOf(0), nullptr);

    rec.Clear();
    layer->SetEnabled(true); // the lost pointer's remaining events belong to nobody
    Frame({Move(300, 100), Up(300, 100)});
    EXPECT_TRUE(rec.events.empty());
}

TEST_F(GestureTest, DestroyingTheLayerMidDragCancelsOnce) {
    Frame({Down(100, 100), Move(200, 100)});
    rt::Destroy(go);
    Frame({Move(250, 100)}); // the layer is going: the pointer is lost
    // One more frame lets the destruction finish, which must not cancel the drag a second time.
    Frames(1);
    // The cancellation carries (200,100); the move to 250 came after Destroy and is not reported.
    EXPECT_EQ(rec.events, (Strings{"started(100,100)", "moved(200,100)", "cancelled(200,100)"}));
}

TEST_F(GestureTest, FirstLayerByOrderCoveringThePressTakesIt) {
    rt::GameObject* camGo = rt::GameObject::Create("Camera");
    auto* leftHalf = camGo->AddComponent<rt::Camera>();
    leftHalf->SetRect({0.0f, 0.0f, 0.5f, 1.0f});

    rt::GameObject* frontGo = rt::GameObject::Create("Front");
    auto* front = frontGo->AddComponent<gs::FullscreenInputLayer>();
    front->SetCamera(leftHalf);
    // A lower order is asked first, so the front layer comes before the fixture's, which keeps its
    // default.
    front->SetOrder(-1);
    auto* frontGesture = frontGo->AddComponent<gs::OneFingerTransformGesture>();
    Recorder frontRec;
    Record(frontGesture, frontRec);

    Frame({Down(100, 100), Move(150, 100), Up(150, 100)}); // left half: the front layer
    Frame({Down(500, 100), Move(550, 100), Up(550, 100)}); // right half: falls through
    EXPECT_EQ(frontRec.events, (Strings{"started(100,100)", "moved(150,100)", "completed(150,100)"}));
    EXPECT_EQ(rec.events, (Strings{"started(500,100)", "moved(550,100)", "completed(550,100)"}));

    rt::Destroy(camGo); // a layer whose camera is gone covers the whole screen
    // The camera is gone only after a frame has run.
    Frames(1);
    frontRec.Clear();
    // The same press at x = 500 fell through to the other layer above; now the front layer takes
    // it and logs a start, a move and a completion.
    Frame({Down(500, 100), Move(550, 100), Up(550, 100)});
    EXPECT_EQ(frontRec.events.size(), 3u);
}

TEST_F(GestureTest, ListenersMayUnsubscribeThemselvesAndOthersDuringAnEvent) {
    // The ids live outside the lambdas and are captured by reference, since an id is known only
    // once Add has returned.
    gs::ListenerId self = 0;
    gs::ListenerId other = 0;
    gs::ListenerId late = 0;
    int selfCalls = 0, otherCalls = 0, lateCalls = 0;
    self = gesture->transformed.Add([&](const gs::TransformEventArgs&) {
        ++selfCalls;
        EXPECT_TRUE(gesture->transformed.Remove(self));
        // This listener stands later in the list and has not yet been called for the current
        // event. Removing it must take effect at once, which is why its count stays at 0.
        EXPECT_TRUE(gesture->transformed.Remove(other));
        EXPECT_FALSE(gesture->transformed.Remove(other)) << "a second unsubscribe finds nothing";
        late = gesture->transformed.Add([&](const gs::TransformEventArgs&) { ++lateCalls; });
    });
    other = gesture->transformed.Add([&](const gs::TransformEventArgs&) { ++otherCalls; });

    // The two moves make two transformed events. The first reaches only the listener that
    // rearranges the list, the second only the late one.
    Frame({Down(0, 0), Move(50, 0), Move(60, 0), Up(60, 0)});
    EXPECT_EQ(selfCalls, 1);
    EXPECT_EQ(otherCalls, 0);
    EXPECT_EQ(lateCalls, 1) << "subscribed during the first move, called from the second";
    EXPECT_TRUE(gesture->transformed.Remove(late));
}

TEST_F(GestureTest, ListenerThatDisablesTheGestureEndsTheDragOnce) {
    // The fixture's recorder subscribed earlier, so "started" is already logged when this listener
    // disables the gesture. The move that began the drag is then not reported; it only gives the
    // cancellation its position, (50,0). The later Move and Up bring nothing more.
    gesture->started.Add([&](const gs::TransformEventArgs&) { gesture->SetEnabled(false); });
    Frame({Down(0, 0), Move(50, 0), Move(60, 0), Up(60, 0)});
    EXPECT_EQ(rec.events, (Strings{"started(0,0)", "cancelled(50,0)"}));
}

TEST_F(GestureTest, TemplateFieldsLoadAndTheCameraReferenceIsRemapped) {
    // The layer refers to the camera by the id "cam", which is defined further down, in a child
    // object.
    const auto prefab = rt::LoadTemplate(R"({
        "name": "Rig",
        "components": [
            {"type": "kits.gesture.FullscreenInputLayer", "fields": {"camera": "#cam", "order": 3}},
            {"type": "kits.gesture.OneFingerTransformGesture", "fields": {"movementThreshold": 12}}],
        "children": [{"name": "View", "components": [{"type": "rt.Camera", "id": "cam"}]}]
    })", "test");
    ASSERT_TRUE(prefab);
    rt::GameObject* rig = rt::Instantiate(*prefab);
    auto* clonedLayer = rig->GetComponent<gs::FullscreenInputLayer>();
    ASSERT_TRUE(clonedLayer);
    EXPECT_EQ(clonedLayer->order(), 3);
    ASSERT_TRUE(clonedLayer->camera());
    // The camera must be the one under this rig: a reference left pointing into the template would
    // have another parent.
    EXPECT_EQ(clonedLayer->camera()->gameObject()->transform()->parent(), rig->transform());
    EXPECT_EQ(rig->GetComponent<gs::OneFingerTransformGesture>()->movementThreshold(), 12.0f);
}

} // namespace
