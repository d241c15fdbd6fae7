// The item base: states, the transitions of each type, replacing a transition, pooled disposal.
#include "UIFixture.h"

#include "M/Pool/MObjectPool.h"
#include "rt/anim/Animation.h"
#include "rt/core/GameObject.h"
#include "rt/core/RectTransform.h"
#include "rt/ui/CanvasGroup.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using M::MUIItem;
using State = MUIItem::STATE;
using testing_rt::Recorder;

// Adds nothing to the shared UI fixture. A test builds a template with Panel or Template, opens it
// through ShowPopup, lets time pass with Seconds or Frames, and then reads both the item's state
// and a value a player would see. The second argument of ShowPopup decides where the copy comes
// from: true takes it from the pool, false instantiates it.
class MUIItemTest : public testing_ui::UITest {};

// What a transition type should show: the watched value right after Show, once shown, and once hidden.
struct TransitionCase {
    const char* name;
    std::string fields; // MUIItem fields of the template
    std::function<float(MUIItem&)> value;
    float atShowStart, shown, hidden;
};

float Alpha(MUIItem& item) { return item.canvasGroup()->alpha(); }
float ScaleX(MUIItem& item) { return item.transform()->localScale().x; }
// Reads the local position, so the result compares directly with the y of the MOVE vectors.
float PositionY(MUIItem& item) { return item.transform()->localPosition().y; }

TEST_F(MUIItemTest, EachTransitionTypeShowsFromItsStartAndHidesToItsHiddenValue) {
    const TransitionCase cases[] = {
        {"ALPHA", R"("transitionType": 1, "transitionDuration": 0.5, "transitionStartValue": 0.2, "transitionEndValue": 0.9)", &Alpha,
         0.2f, 0.9f, 0.2f},
        // SCALE always shows from zero but hides to the start vector.
        {"SCALE", R"("transitionType": 2, "transitionDuration": 0.5, "transitionStartVector": [0.5, 0.5, 1], "transitionEndVector": [1, 1, 1])",
         &ScaleX, 0.0f, 1.0f, 0.5f},
        // MOVE between two local positions (the popup canvas is 1280 high: its centre is at y 0).
        {"MOVE", R"("transitionType": 3, "transitionDuration": 0.5, "transitionStartVector": [0, -900, 0], "transitionEndVector": [0, 40, 0])",
         &PositionY, -900.0f, 40.0f, -900.0f},
    };
    // The cases share one UI root, so each has to leave the popup list empty for the next.
    for (const TransitionCase& c : cases) {
        SCOPED_TRACE(c.name);
        MUIItem* item = UI()->ShowPopup(Panel(c.name, c.fields), true, false);
        ASSERT_NE(item, nullptr);
        // Read before a single frame has run: the start value must be applied inside ShowPopup
        // itself, or the panel could be seen for a frame as the template left it.
        EXPECT_NEAR(c.value(*item), c.atShowStart, 1e-4f);
        EXPECT_EQ(item->state(), State::ADDED);
        Seconds(0.25f);
        EXPECT_EQ(item->state(), State::ADDED) << "a transition in progress keeps the old state";
        // Halfway through, at 0.25 of 0.5 s, the value only has to differ from both ends. No exact
        // midpoint is expected, so a change of easing does not break the test.
        const float halfway = c.value(*item);
        EXPECT_GT(std::abs(halfway - c.atShowStart), 1e-3f);
        EXPECT_GT(std::abs(halfway - c.shown), 1e-3f);
        // Together with the first wait this makes 0.55 s, just past the 0.5 s duration.
        Seconds(0.3f);
        EXPECT_EQ(item->state(), State::SHOW);
        EXPECT_NEAR(c.value(*item), c.shown, 1e-4f);

        bool hidden = false;
        item->Hide([&] { hidden = true; });
        Seconds(0.6f);
        EXPECT_TRUE(hidden);
        EXPECT_EQ(item->state(), State::HIDE);
        EXPECT_NEAR(c.value(*item), c.hidden, 1e-4f);
        EXPECT_FALSE(item->go()->activeSelf());
        // Hide leaves the item in state HIDE but still listed as a popup; only closing removes it.
        UI()->CloseAllPopup();
    }
}

TEST_F(MUIItemTest, TransitionsRunOnUnscaledTime) {
    // At scale zero scaled time stands still, so a fade driven by it would stay at its start for
    // good. Reaching SHOW after 0.3 s proves that the 0.2 s fade counts real time.
    rt::Time::SetTimeScale(0.0f);
    MUIItem* item = UI()->ShowPopup(Panel("Fade", R"("transitionType": 1, "transitionDuration": 0.2)"), true, false);
    Seconds(0.3f);
    EXPECT_EQ(item->state(), State::SHOW);
    EXPECT_FLOAT_EQ(Alpha(*item), 1.0f);
    // The time scale is global, so it is put back before the test ends.
    rt::Time::SetTimeScale(1.0f);
}

TEST_F(MUIItemTest, AnAnimationShowsPlaysForwardsAndHidesBackwards) {
    // A clip that grows the panel from 0.2 to 1 over 0.3 s.
    const std::string clip = R"({"layers": [{"name": "Base", "states": [{"name": "open", "duration": 0.3,
        "tracks": [{"path": "", "property": "scale", "keys": [[0, 0.2, 0.2, 1], [0.3, 1, 1, 1]]}]}]}]})";
    std::shared_ptr<rt::AnimatorController> controller = rt::AnimatorController::Parse(clip, "test clip");
    ASSERT_TRUE(controller);
    rt::GameObject* prefab = Template(R"({"name": "Animated", "rectTransform": {"sizeDelta": [300, 300]},
        "components": [{"type": "rt.Animation"}, {"type": "M.MUIItem", "fields": {"transitionType": 10, "transitionAnim": "/"}}]})");
    ASSERT_NE(prefab, nullptr);
    // The clips go on the template before the popup opens, because the show already needs them in
    // the copy to pose its first frame.
    prefab->GetComponent<rt::Animation>()->SetClips(controller);

    MUIItem* item = UI()->ShowPopup(prefab, false, false);
    ASSERT_NE(item, nullptr);
    EXPECT_NEAR(ScaleX(*item), 0.2f, 1e-4f) << "the show poses the first frame at once";
    // A few frames are much shorter than the 0.3 s clip, so the item must still be waiting in
    // ADDED.
    Frames(3);
    EXPECT_EQ(item->state(), State::ADDED);
    Seconds(0.35f);
    EXPECT_EQ(item->state(), State::SHOW);
    EXPECT_NEAR(ScaleX(*item), 1.0f, 1e-4f);

    item->Hide(nullptr);
    Frames(3);
    // The hide plays the same clip from its end: the scale leaves 1 and heads for 0.2, and the
    // state stays SHOW until the clip has run out.
    EXPECT_LT(ScaleX(*item), 1.0f);
    EXPECT_EQ(item->state(), State::SHOW);
    Seconds(0.35f);
    EXPECT_EQ(item->state(), State::HIDE);
    EXPECT_NEAR(ScaleX(*item), 0.2f, 1e-4f);
}

TEST_F(MUIItemTest, AnAnimationWithoutAComponentChangesStateAtOnce) {
    // This panel asks for the animation transition but has no animation component. No frame passes
    // before the checks, so the state must change inside the call and must not wait for a clip
    // that cannot end.
    MUIItem* item = UI()->ShowPopup(Panel("NoClip", R"("transitionType": 10)"), true, false);
    EXPECT_EQ(item->state(), State::SHOW);
    item->Hide(nullptr);
    EXPECT_EQ(item->state(), State::HIDE);
}

TEST_F(MUIItemTest, ShowThenHideInTheSameFrameDropsTheShowAndRunsTheWholeHide) {
    MUIItem* item = UI()->ShowPopup(Panel("Fade", R"("transitionType": 1, "transitionDuration": 0.5)"), true, false);
    // ShowPopup has already started one show. The explicit Show below is a second request while
    // the item is still ADDED, and the Hide then replaces whatever is running.
    Recorder record;
    item->ShowComplete = [&] { record.Add("ShowComplete"); };
    item->HideComplete = [&] { record.Add("HideComplete"); };
    item->Show([&] { record.Add("show done"); });
    item->Hide([&] { record.Add("hide done"); });
    // The hide decided from ADDED, so it fades from where the show had begun (0) to the hidden alpha.
    Seconds(0.25f);
    EXPECT_EQ(item->state(), State::ADDED);
    // The total of 0.85 s is well past the 0.5 s fade, so any show that had survived would have
    // reported by now.
    Seconds(0.6f);
    EXPECT_EQ(item->state(), State::HIDE);
    // Neither show callback may appear. The order matters as well: the item's own HideComplete
    // runs before the callback handed to Hide.
    EXPECT_EQ(record.events, (std::vector<std::string>{"HideComplete", "hide done"}));
    EXPECT_FALSE(item->go()->activeSelf());
}

TEST_F(MUIItemTest, ANoneShowEndsOnlyAfterItsFrameAndANoneHideInsideTheCall) {
    MUIItem* item = nullptr;
    bool shown = false;
    // Started inside a frame's update phase, as game code would.
    Hook(rt::FrameKey::Tasks, [&] {
        // The hook runs again in each later frame; the guard makes it open the popup only once.
        if (item) return;
        item = UI()->ShowPopup(Panel("Plain"), true, false);
        item->ShowComplete = [&] { shown = true; };
        EXPECT_EQ(item->state(), State::ADDED);
    });
    Frames(1);
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(shown) << "not before the frame it started in has ended";
    EXPECT_EQ(item->state(), State::ADDED);
    // The end-of-frame wait is over once frame 1 ended; frame 2's pass sees that, and frame 3's
    // resumes the routine, which enters SHOW.
    Frames(1);
    EXPECT_FALSE(shown);
    Frames(1);
    EXPECT_TRUE(shown);
    EXPECT_EQ(item->state(), State::SHOW);

    bool hidden = false;
    // No frame runs between this call and the checks, so an item without a transition has to reach
    // HIDE and run the callback before Hide returns.
    item->Hide([&] { hidden = true; });
    EXPECT_TRUE(hidden);
    EXPECT_EQ(item->state(), State::HIDE);
    EXPECT_FALSE(item->go()->activeSelf());
}

TEST_F(MUIItemTest, ShowOnAShownItemCompletesAtOnceWithoutTouchingIt) {
    MUIItem* item = UI()->ShowPopup(Panel("Plain"), true, false);
    Frames(3);
    ASSERT_EQ(item->state(), State::SHOW);
    // Switched off by hand as a marker: if Show did more than run the callback, the object would
    // become active again.
    item->go()->SetActive(false);
    bool done = false;
    item->Show([&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_FALSE(item->go()->activeSelf());
}

TEST_F(MUIItemTest, CallsOnAnUnregisteredItemDoNothing) {
    // Instantiated directly instead of through the manager, so the item never gets registered and
    // its state stays NONE.
    rt::GameObject* loose = rt::Instantiate(Panel("Loose"));
    MUIItem* item = loose->GetComponent<MUIItem>();
    bool ran = false;
    item->Show([&] { ran = true; });
    item->Hide([&] { ran = true; });
    item->Dispose();
    // Three frames are what a plain show needs to finish, so a show started by mistake would come
    // to light here.
    Frames(3);
    EXPECT_FALSE(ran);
    EXPECT_EQ(item->state(), State::NONE);
    EXPECT_FALSE(loose->IsDestroyRequested());
}

TEST_F(MUIItemTest, APooledItemGoesBackToThePoolAndRegistersAgainWithFreshValues) {
    rt::GameObject* prefab = Panel("Pooled");
    MUIItem* first = UI()->ShowPopup(prefab, true, false);
    MUIItem* second = UI()->ShowPopup(Panel("Other"), true, false);
    Frames(3);
    // Popup depths start at 1 even without a dim, which leaves 0 free for the dim below the first
    // one.
    ASSERT_EQ(first->depth(), 1);
    ASSERT_EQ(second->depth(), 2);
    Recorder record;
    first->RemoveComplete = [&] { record.Add("removed"); };
    // Set after the first show has completed, so it can only fire if the callback survives into
    // the second use of the copy.
    first->ShowComplete = [&] { record.Add("stale show"); };
    UI()->Close(first);
    EXPECT_EQ(record.events, (std::vector<std::string>{"removed"}));
    EXPECT_EQ(first->state(), State::REMOVED);
    EXPECT_FALSE(MObjectPool::IsSpawned(first->go()));
    EXPECT_EQ(MObjectPool::CountPooled(prefab), 1);
    EXPECT_FALSE(first->go()->IsDestroyRequested());

    // Emptying the list first is what makes 1 the expected depth for the reopened popup.
    UI()->Close(second);
    MUIItem* again = UI()->ShowPopup(prefab, true, false);
    EXPECT_EQ(again, first) << "the pool hands out the same copy and component";
    EXPECT_EQ(again->depth(), 1);
    EXPECT_TRUE(again->IsRegistered());
    Frames(3);
    EXPECT_EQ(again->state(), State::SHOW);
    EXPECT_EQ(record.events, (std::vector<std::string>{"removed"})) << "Dispose forgot the callbacks";
}

TEST_F(MUIItemTest, DisposingDuringAShowStopsItSoTheCopyCanBeUsedAgain) {
    rt::GameObject* prefab = Panel("Slow", R"("transitionType": 1, "transitionDuration": 1.0)");
    MUIItem* item = UI()->ShowPopup(prefab, true, false);
    // Five frames leave the one-second fade barely begun when everything is closed.
    Frames(5);
    UI()->CloseAllPopup();
    EXPECT_EQ(item->state(), State::REMOVED);
    // Longer than the whole fade: a routine still running on the pooled copy would move it from
    // REMOVED to SHOW here.
    Seconds(1.2f);
    EXPECT_EQ(item->state(), State::REMOVED) << "the stopped show never reached SHOW";
    MUIItem* again = UI()->ShowPopup(prefab, true, false);
    EXPECT_EQ(again, item);
    // The fade starts over from zero and does not go on from the alpha at which it was stopped.
    EXPECT_NEAR(Alpha(*again), 0.0f, 1e-4f);
    Seconds(1.1f);
    EXPECT_EQ(again->state(), State::SHOW);
    EXPECT_NEAR(Alpha(*again), 1.0f, 1e-4f);
}

TEST_F(MUIItemTest, AnInstantiatedItemIsDestroyedAtTheEndOfTheFrame) {
    MUIItem* item = UI()->ShowPopup(Panel("Once"), false, false);
    // A raw pointer would dangle once the frame ends. The Ref turns false when its object is
    // destroyed, which the last check relies on.
    const rt::Ref<rt::GameObject> object(item->go());
    UI()->Close(item);
    EXPECT_TRUE(object->IsDestroyRequested());
    Frames(1);
    EXPECT_FALSE(object);
}

TEST_F(MUIItemTest, ADimClickClosesOnlyAPopupThatAllowsIt) {
    MUIItem* kept = UI()->ShowPopup(Panel("Kept", R"("useDimClick": false)"), true, true);
    M::MUIManager::OnDimClick();
    EXPECT_EQ(M::MUIManager::currentPopup(), kept);
    // This panel leaves useDimClick at its default, which allows the click. Closing it makes the
    // older popup current again.
    MUIItem* closable = UI()->ShowPopup(Panel("Closable"), true, true);
    M::MUIManager::OnDimClick();
    EXPECT_EQ(closable->state(), State::REMOVED);
    EXPECT_EQ(M::MUIManager::currentPopup(), kept);
}

} // namespace
