// Timers, flags, sequences and the other simple waits.
#include "RoutineFixture.h"

#include "M/Routine/MCoroutineAnimator.h"
#include "M/Routine/MCoroutineAsync.h"
#include "M/Routine/MCoroutineBool.h"
#include "M/Routine/MCoroutineRealtime.h"
#include "M/Routine/MCoroutineSequencce.h"
#include "M/Routine/MCoroutineTime.h"
#include "M/Routine/MCoroutineTween.h"
#include "M/Routine/MCoroutiner.h"
#include "rt/anim/Animator.h"
#include "rt/anim/AnimatorController.h"
#include "rt/core/GameObject.h"
#include "rt/core/Log.h"
#include "rt/core/Time.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace testing_m;
using M::COROUTINE_STATE;

namespace {

using WaitTest = RoutineTest;

class TimerTest : public RoutineTest {
protected:
    // Frames of 1/60 s until `routine` is no longer running (at most `limit`); -1 when it still runs.
    int FramesUntilFinished(const M::IMCoroutine& routine, int limit = 600) {
        // The state is read before each frame, so 0 means that the routine had already ended, and
        // a routine that ends in the last allowed frame is still counted.
        for (int frames = 0; frames <= limit; ++frames) {
            if (routine.state() != COROUTINE_STATE::PROCESSING) return frames;
            Frames(1);
        }
        return -1;
    }
};

TEST_F(TimerTest, DelaysOfZeroOrLessFinishInsideStart) {
    for (float delay : {0.0f, -1.0f}) {
        SCOPED_TRACE(delay);
        int done = 0;
        // Starts as NONE so that a handler that never ran cannot pass for one that saw DONE. The
        // handler reads the state through r because timer is not yet assigned when it runs inside
        // StartCoroutine.
        M::COROUTINE_STATE stateInHandler = COROUTINE_STATE::NONE;
        auto timer = M::MCoroutineTime::StartCoroutine(delay, [&](M::IMCoroutine* r) {
            ++done;
            stateInHandler = r->state();
        });
        EXPECT_EQ(done, 1); // before Start returned
        EXPECT_EQ(stateInHandler, COROUTINE_STATE::DONE);
        EXPECT_EQ(timer->state(), COROUTINE_STATE::DONE);
        Frames(1); // the manager drops it in its next pass
        EXPECT_EQ(M::MCoroutineManager::TotalCount(), 0u);
        EXPECT_EQ(done, 1);
    }
}

TEST_F(TimerTest, TimersCountScaledGameTime) {
    struct Case {
        float delay;
        float timeScale;
        int frames; // frames of 1/60 s until done
    };
    // The frames follow from delay * 60 / timeScale: 0.5 * 60 / 2 = 15 and 0.25 * 60 / 0.5 = 30.
    const Case cases[] = {{0.5f, 1.0f, 30}, {0.5f, 2.0f, 15}, {0.25f, 0.5f, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "delay=" << c.delay << " scale=" << c.timeScale);
        rt::Time::SetTimeScale(c.timeScale);
        auto timer = M::MCoroutineTime::StartCoroutine(c.delay);
        EXPECT_EQ(FramesUntilFinished(*timer), c.frames);
    }
    rt::Time::SetTimeScale(1.0f);
}

TEST_F(TimerTest, ATimeScaleOfZeroHoldsATimer) {
    auto timer = M::MCoroutineTime::StartCoroutine(0.1f);
    rt::Time::SetTimeScale(0.0f);
    Frames(60);
    EXPECT_EQ(timer->state(), COROUTINE_STATE::PROCESSING);
    rt::Time::SetTimeScale(1.0f);
    // None of the wait was used up while the scale was 0: the full 0.1 * 60 = 6 frames are still
    // needed, although 60 have passed.
    EXPECT_EQ(FramesUntilFinished(*timer), 6);
}

TEST_F(TimerTest, ReStartReArmsFromTheCurrentTimeAndRegisters) {
    int done = 0;
    auto timer = std::make_shared<M::MCoroutineTime>(1.0f);
    timer->SetDoneHandler([&](M::IMCoroutine*) { ++done; });
    timer->Start(false);
    Frames(30); // half-way, not stepped by anyone
    EXPECT_FALSE(timer->IsRegisted());
    timer->ReStart();
    EXPECT_TRUE(timer->IsRegisted());
    EXPECT_EQ(timer->state(), COROUTINE_STATE::PROCESSING);
    // ReStart counts the whole delay again from the present game time, 0.5 + 1.0 = 1.5, which is
    // why 60 more frames are needed and not the 30 that were left of the first start.
    EXPECT_NEAR(timer->targetTime, 1.5, 1e-6);
    EXPECT_EQ(FramesUntilFinished(*timer), 60);
    EXPECT_EQ(done, 1);
    // and again after it finished
    timer->ReStart();
    EXPECT_EQ(FramesUntilFinished(*timer), 60);
    EXPECT_EQ(done, 2);
}

TEST_F(TimerTest, StopEndsATimerWithoutItsCompletion) {
    int done = 0;
    auto timer = M::MCoroutineTime::StartCoroutine(0.1f, [&](M::IMCoroutine*) { ++done; });
    Frames(2);
    timer->Stop();
    EXPECT_EQ(timer->state(), COROUTINE_STATE::STOP);
    // The delay of 0.1 s is 6 frames, so 20 more go well past the moment at which the handler
    // would have run.
    Frames(20);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(M::MCoroutineManager::TotalCount(), 0u);
}

TEST_F(TimerTest, RealtimeWaitsForTheWallClockWhateverTheTimeScale) {
    rt::Time::SetTimeScale(0.0f);
    auto timer = std::make_shared<M::MCoroutineRealtime>(0.03f);
    // Ticks are 100 ns long here: 0.03 s is 300,000 of them and 5 s is 50,000,000. The clock is
    // read before Start(), so the measured span cannot come out shorter than the wait itself.
    const int64_t startTicks = M::MCoroutineRealtime::NowTicks();
    timer->Start();
    while (timer->state() == COROUTINE_STATE::PROCESSING) {
        ASSERT_LT(M::MCoroutineRealtime::NowTicks() - startTicks, 50'000'000) << "still waiting after 5 s";
        // Frames do not move the wall clock, so the loop sleeps to let real time pass. Frames(1)
        // is still needed because the manager's pass is what steps the timer.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        Frames(1);
    }
    EXPECT_GE(M::MCoroutineRealtime::NowTicks() - startTicks, 300'000);
    rt::Time::SetTimeScale(1.0f);
}

TEST_F(WaitTest, TextForms) {
    EXPECT_EQ(M::MCoroutineTime(0.5f).ToString(), "[MCoroutineTime: delayTime=0.5]");
    EXPECT_EQ(M::MCoroutineBool().ToString(), "[MCoroutineBool]");
    EXPECT_EQ(M::MCoroutineSequencce().ToString(), "[MCoroutineSequencce]");
    // rfind with position 0 returns 0 just when the text begins with this prefix; what follows
    // depends on the tween.
    EXPECT_EQ(M::MCoroutineTween(kits::tween::Tween()).ToString().rfind("[MCoroutineTween: tweener=Tween{", 0), 0u);
}

TEST_F(WaitTest, AFlagFinishesInTheFirstStepAfterItIsSet) {
    auto flag = std::make_shared<M::MCoroutineBool>();
    flag->Start();
    Frames(3);
    EXPECT_EQ(flag->state(), COROUTINE_STATE::PROCESSING);
    flag->value = true;
    Frames(1);
    EXPECT_EQ(flag->state(), COROUTINE_STATE::DONE);
}

TEST_F(WaitTest, AnAsyncRoutineWaitsForTheOperation) {
    auto load = std::make_shared<rt::SceneLoad>();
    auto routine = std::make_shared<M::MCoroutineAsync>(load);
    routine->Start();
    Frames(2);
    EXPECT_EQ(routine->state(), COROUTINE_STATE::PROCESSING);
    load->isDone = true;
    Frames(1);
    EXPECT_EQ(routine->state(), COROUTINE_STATE::DONE);
}

TEST_F(WaitTest, AnAnimatorWaitWithoutAnimatorStartsNothing) {
    rt::LogCapture log;
    EXPECT_EQ(M::MCoroutineAnimator::StartCoroutine(nullptr), nullptr);
    EXPECT_TRUE(log.Contains("animator is null"));
    // NONE shows that nothing reached the manager: a null animator gives a null result and a log
    // entry, so callers must be ready for a null return.
    EXPECT_EQ(M::MCoroutineManager::state(), COROUTINE_STATE::NONE);
}

class AnimatorWaitTest : public RoutineTest {
protected:
    void SetUp() override {
        RoutineTest::SetUp();
        controller = rt::AnimatorController::Parse(R"({"layers": [{"states": [{"name": "Spin", "duration": 0.25, "loop": true}]}]})", "spinner");
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use animator without checking it.
        ASSERT_TRUE(controller);
        animator = rt::GameObject::Create("Spinner")->AddComponent<rt::Animator>();
        animator->SetController(controller);
    }
    std::shared_ptr<rt::AnimatorController> controller;
    rt::Animator* animator = nullptr;
};

TEST_F(AnimatorWaitTest, WaitsUntilTheStateHasPlayedOnceAndLogsItsTime) {
    rt::LogCapture log;
    int done = 0;
    auto wait = M::MCoroutineAnimator::StartCoroutine(animator, 0, [&](M::IMCoroutine*) { ++done; });
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(log.Count(rt::LogLevel::Debug, "now : 0"), 1);
    int frames = 0;
    while (wait->state() == COROUTINE_STATE::PROCESSING && frames < 100) {
        Frames(1);
        ++frames;
    }
    // 0.25 s of animation is 15 frames; the pass sees the animator as it was after the last frame
    EXPECT_EQ(frames, 16);
    EXPECT_EQ(done, 1);
    EXPECT_GE(animator->GetNormalizedTime(), 1.0f);
    // One entry comes from the start and one from each of the 16 passes: 1 + 16 = 17. The shorter
    // text matches whatever time is logged.
    EXPECT_EQ(log.Count(rt::LogLevel::Debug, "now : "), 17);
}

TEST_F(AnimatorWaitTest, ADestroyedAnimatorEndsTheWait) {
    rt::LogCapture log;
    auto wait = M::MCoroutineAnimator::StartCoroutine(animator);
    rt::Destroy(animator->gameObject());
    Frames(2);
    EXPECT_EQ(wait->state(), COROUTINE_STATE::DONE);
    EXPECT_EQ(log.Count(rt::LogLevel::Warning, "[MCoroutineAnimator] the animator was destroyed"), 1);
}

// ---- sequences ----

class SequenceTest : public RoutineTest {
protected:
    // The name is captured by value, as the handler runs after this call has returned. A handler
    // stays in place after a normal end, so a timer that runs twice leaves two marks.
    std::shared_ptr<M::MCoroutineTime> Timer(float delay, std::string name) {
        auto timer = std::make_shared<M::MCoroutineTime>(delay);
        timer->SetDoneHandler([this, name](M::IMCoroutine*) { marks.push_back(name); });
        return timer;
    }
    // Gives up silently after 600 frames, which is 10 s of game time, so a test has to tell from
    // the marks or the state whether the routine really ended.
    void RunUntilDone(const M::IMCoroutine& routine) {
        for (int i = 0; i < 600 && routine.state() == COROUTINE_STATE::PROCESSING; ++i) Frames(1);
    }
    std::vector<std::string> marks;
};

TEST_F(SequenceTest, RunsItsEntriesInOrderThenCompletes) {
    auto seq = std::make_shared<M::MCoroutineSequencce>();
    auto first = Timer(0.1f, "first");
    auto second = Timer(0.05f, "second");
    seq->AddCoroutine(first)->AddCoroutine(second);
    seq->OnComplete([this](M::IMCoroutine*) { marks.push_back("sequence"); });
    seq->Start();
    // Start begins the first entry right away, before any frame, while the later entries stay
    // untouched until their turn.
    EXPECT_EQ(seq->currentCoroutine(), first);
    EXPECT_EQ(second->state(), COROUTINE_STATE::NONE); // not started before its turn
    RunUntilDone(*seq);
    EXPECT_EQ(marks, (std::vector<std::string>{"first", "second", "sequence"}));
    EXPECT_EQ(seq->state(), COROUTINE_STATE::DONE);
}

TEST_F(SequenceTest, AStartedAgainSequenceWalksFromItsFirstEntry) {
    auto seq = std::make_shared<M::MCoroutineSequencce>();
    auto first = Timer(0.05f, "first");
    auto second = Timer(0.05f, "second");
    seq->AddCoroutine(std::vector<std::shared_ptr<M::IMCoroutine>>{first, second});
    seq->Start();
    RunUntilDone(*seq);
    marks.clear();
    seq->Start();
    EXPECT_EQ(seq->currentCoroutine(), first);
    // first had ended as DONE in the first run, so the sequence has started it anew and did not
    // pass over it.
    EXPECT_EQ(first->state(), COROUTINE_STATE::PROCESSING);
    RunUntilDone(*seq);
    EXPECT_EQ(marks, (std::vector<std::string>{"first", "second"}));
}

TEST_F(SequenceTest, StoppedMidwayAndStartedAgainBeginsAtTheFirstEntry) {
    auto seq = std::make_shared<M::MCoroutineSequencce>();
    auto first = Timer(0.05f, "first");
    auto second = Timer(0.5f, "second");
    seq->AddCoroutine(first)->AddCoroutine(second);
    seq->Start();
    // The first entry takes 0.05 * 60 = 3 frames and the second 0.5 * 60 = 30, so after 10 frames
    // the sequence is waiting on the second one.
    Frames(10);
    ASSERT_EQ(seq->currentCoroutine(), second);
    seq->Stop();
    EXPECT_EQ(second->state(), COROUTINE_STATE::STOP);
    EXPECT_EQ(seq->currentCoroutine(), nullptr);
    marks.clear();
    // the stop disposed the entry it waited on (its completion is gone): give it a new one
    second->SetDoneHandler([this](M::IMCoroutine*) { marks.push_back("second again"); });
    seq->Start();
    EXPECT_EQ(seq->currentCoroutine(), first);
    RunUntilDone(*seq);
    EXPECT_EQ(marks, (std::vector<std::string>{"first", "second again"}));
}

// text is taken by value so that it lives in the coroutine's frame: the body does not run at the
// call but when the routine is started.
M::MEnumerator Note(std::vector<std::string>* marks, std::string text) {
    marks->push_back(text);
    co_yield nullptr;
}

TEST_F(SequenceTest, FinishedEntriesThatDoNotAutoStartArePassedOverOnARerun) {
    auto seq = std::make_shared<M::MCoroutineSequencce>();
    auto note = M::MCoroutiner::CreateCoroutine(Note(&marks, "note"));
    seq->AddCoroutine(note)->AddCoroutine(Timer(0.05f, "timer"));
    seq->Start();
    RunUntilDone(*seq);
    EXPECT_EQ(marks, (std::vector<std::string>{"note", "timer"}));
    marks.clear();
    seq->Start();
    RunUntilDone(*seq);
    // An enumerator runs through once, so the finished note leaves no second mark, while the
    // timer, which can be started again, does.
    EXPECT_EQ(marks, (std::vector<std::string>{"timer"}));
}

TEST_F(SequenceTest, EditsAreIgnoredWhileItRuns) {
    auto seq = std::make_shared<M::MCoroutineSequencce>();
    auto first = Timer(0.5f, "first");
    auto extra = Timer(0.0f, "extra");
    seq->AddCoroutine(first);
    // No frame runs in this test, so the sequence is still waiting on its first entry at each
    // edit.
    seq->Start();
    struct Edit {
        const char* name;
        std::function<std::shared_ptr<M::MCoroutineSequencce>()> apply;
    };
    const Edit edits[] = {
        {"AddCoroutine", [&] { return seq->AddCoroutine(extra); }},
        {"AddCoroutine(array)", [&] { return seq->AddCoroutine(std::vector<std::shared_ptr<M::IMCoroutine>>{extra}); }},
        {"RemoveCoroutine", [&] { return seq->RemoveCoroutine(first); }},
        {"RemoveCoroutineAt", [&] { return seq->RemoveCoroutineAt(0); }},
        {"RemoveCoroutineAll", [&] { return seq->RemoveCoroutineAll(first); }},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        // An ignored edit still returns the sequence, so a chain of calls goes on working while it
        // runs.
        EXPECT_EQ(e.apply(), seq);
        ASSERT_EQ(seq->sequencceList.size(), 1u);
        EXPECT_EQ(seq->sequencceList[0], first);
    }
    seq->Stop();
    // After the stop the list can be changed: it goes from first to first, extra, first, and
    // RemoveCoroutineAll takes out both copies of first, which leaves extra.
    seq->AddCoroutine(extra)->AddCoroutine(first)->RemoveCoroutineAll(first);
    ASSERT_EQ(seq->sequencceList.size(), 1u);
    EXPECT_EQ(seq->sequencceList[0], extra);
}

} // namespace
