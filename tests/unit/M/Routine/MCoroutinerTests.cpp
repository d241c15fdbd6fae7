// Enumerator routines: what a yielded value waits for, the child rule, stop and restart.
#include "RoutineFixture.h"

#include "M/Routine/MCoroutineBool.h"
#include "M/Routine/MCoroutineMethod.h"
#include "M/Routine/MCoroutineTime.h"
#include "M/Routine/MCoroutiner.h"
#include "kits/tween/ValueTweens.h"
#include "rt/core/GameObject.h"
#include "rt/core/Log.h"
#include "rt/core/TypeRegistry.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace testing_m;
using M::COROUTINE_STATE;

namespace {

using CoroutinerTest = RoutineTest;

// Yields `value` once, then records "resumed".
M::MEnumerator YieldThenMark(M::MYield value, std::vector<std::string>* marks) {
    marks->push_back("before");
    co_yield std::move(value);
    marks->push_back("resumed");
}

M::MEnumerator Mark(std::vector<std::string>* marks, std::string text) {
    marks->push_back(text);
    // The co_return makes this function a coroutine although it yields nothing; its body ends in
    // the first step.
    co_return;
}

struct Probe {
    int value = 0;
};

// Yields a plain struct rather than a ready-made MYield, so the test also covers what co_yield
// makes of a foreign type.
M::MEnumerator YieldProbe(std::vector<std::string>* marks) {
    co_yield Probe{};
    marks->push_back("resumed");
}

// Steps `parent` by hand (it is unregistered) until its enumerator resumed; returns how many steps
// that took after Start, or -1 when it did not within `limit`.
int StepsUntilResumed(M::MCoroutiner& parent, const std::vector<std::string>& marks, int limit = 10) {
    // The check comes before the step, so 0 would mean that the enumerator had already resumed
    // inside Start, and 1 that the first step by hand resumed it.
    for (int steps = 0; steps <= limit; ++steps) {
        if (!marks.empty() && marks.back() == "resumed") return steps;
        parent.MoveNext();
    }
    return -1;
}

TEST_F(CoroutinerTest, ValuesThatMakeNoWaitAndUnstartedRoutinesWaitOneStep) {
    struct Case {
        const char* name;
        std::function<M::MYield(std::vector<std::string>*)> make;
    };
    // Stays empty throughout: yielding an enumerator routine that was never started does not start
    // it. The unstarted timer in the table is started by the parent, but with a delay of 0 it is
    // done at once, so it costs no further step.
    std::vector<std::string> childMarks;
    const Case cases[] = {
        {"nullptr", [](auto*) { return M::MYield(nullptr); }},
        {"a value of no kind", [](auto*) { return M::MYield::Other(); }},
        {"a never-started enumerator routine",
         [&childMarks](auto*) { return M::MYield(M::MCoroutiner::CreateCoroutine(Mark(&childMarks, "child ran"))); }},
        {"a never-started stepper", [](auto*) { return M::MYield(std::make_shared<Stepper>()); }},
        {"an unstarted zero timer (auto-started, done at once)",
         [](auto*) { return M::MYield(std::make_shared<M::MCoroutineTime>(0.0f)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> marks;
        // The last argument keeps the parent unregistered, so the manager does not step it and
        // each MoveNext counts as one step. Start itself has already run the enumerator up to its
        // yield.
        auto parent = M::MCoroutiner::StartCoroutine(YieldThenMark(c.make(&marks), &marks), nullptr, false);
        EXPECT_EQ(marks, std::vector<std::string>{"before"});
        EXPECT_EQ(StepsUntilResumed(*parent, marks), 1);
        EXPECT_TRUE(childMarks.empty());
    }
    // A yielded value of a type that is no kind of wait: no wait either.
    std::vector<std::string> marks;
    auto parent = M::MCoroutiner::StartCoroutine(YieldProbe(&marks), nullptr, false);
    EXPECT_EQ(StepsUntilResumed(*parent, marks), 1);
}

TEST_F(CoroutinerTest, AnUnstartedTimerIsStartedUnregisteredAndSteppedByItsParent) {
    std::vector<std::string> marks;
    auto timer = std::make_shared<M::MCoroutineTime>(0.05f);
    auto parent = M::MCoroutiner::StartCoroutine(YieldThenMark(timer, &marks), nullptr, false);
    EXPECT_EQ(timer->state(), COROUTINE_STATE::PROCESSING);
    EXPECT_FALSE(timer->IsRegisted());
    int steps = 0;
    while (timer->state() == COROUTINE_STATE::PROCESSING && steps < 100) {
        Frames(1); // the clock moves; nobody else steps the timer
        // The clock alone must not resume anything: frames move game time, but neither the parent
        // nor the timer is registered, so the timer can end just in the MoveNext below.
        EXPECT_NE(marks.back(), "resumed");
        parent->MoveNext();
        ++steps;
    }
    EXPECT_EQ(timer->state(), COROUTINE_STATE::DONE);
    EXPECT_EQ(steps, 3); // 0.05 s at 60 frames a second
    EXPECT_NE(marks.back(), "resumed");
    parent->MoveNext(); // the enumerator resumes one step after the wait ended
    EXPECT_EQ(marks.back(), "resumed");
    EXPECT_EQ(parent->state(), COROUTINE_STATE::DONE);
}

TEST_F(CoroutinerTest, ARegisteredChildIsLeftToTheManager) {
    std::vector<std::string> marks;
    auto child = std::make_shared<Stepper>(3);
    child->Start(); // registered: 1 step
    auto parent = M::MCoroutiner::StartCoroutine(YieldThenMark(child, &marks));
    // The one step so far came from the child's own Start. A parent that stepped this child as
    // well would already have brought the count to 2.
    EXPECT_EQ(child->steps, 1);
    Frames(2); // the manager steps the child (2, 3: done); the parent only watches
    EXPECT_EQ(child->state(), COROUTINE_STATE::DONE);
    EXPECT_EQ(child->steps, 3);
    EXPECT_NE(marks.back(), "resumed");
    Frames(1);
    EXPECT_EQ(marks.back(), "resumed");
}

TEST_F(CoroutinerTest, NestedEnumeratorsRunAsUnregisteredChildren) {
    std::vector<std::string> marks;
    auto parent = M::MCoroutiner::StartCoroutine(YieldThenMark(Mark(&marks, "nested"), &marks));
    // The nested one runs inside the parent's first step (its Start and the child rule).
    EXPECT_EQ(marks, (std::vector<std::string>{"before", "nested"}));
    // The nested enumerator has already ended, but the parent still takes one more step before it
    // goes on.
    Frames(1);
    EXPECT_EQ(marks.back(), "resumed");
    EXPECT_EQ(parent->state(), COROUTINE_STATE::DONE);
}

TEST_F(CoroutinerTest, CompletionRunsOnceWhenTheEnumeratorEnds) {
    std::vector<std::string> marks;
    int done = 0;
    M::IMCoroutine* seen = nullptr;
    auto routine = M::MCoroutiner::StartCoroutine(YieldThenMark(nullptr, &marks), [&](M::IMCoroutine* r) {
        ++done;
        seen = r;
    });
    EXPECT_EQ(done, 0);
    // One frame is enough to end this enumerator; the two further ones show that the handler does
    // not run again.
    Frames(3);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(seen, routine.get());
    EXPECT_EQ(routine->state(), COROUTINE_STATE::DONE);
    // ended: it keeps no enumerator, so a new start stops it in its first step
    routine->Start();
    EXPECT_EQ(routine->state(), COROUTINE_STATE::STOP);
    EXPECT_EQ(done, 1);
}

TEST_F(CoroutinerTest, StoppingAParentDisposesItsChild) {
    struct Case {
        const char* name;
        bool dispose; // Dispose rather than Stop
    };
    for (const Case& c : {Case{"Stop", false}, Case{"Dispose", true}}) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> marks;
        int childDone = 0;
        auto flag = std::make_shared<M::MCoroutineBool>();
        flag->SetDoneHandler([&](M::IMCoroutine*) { ++childDone; });
        auto parent = M::MCoroutiner::StartCoroutine(YieldThenMark(flag, &marks));
        ASSERT_EQ(parent->childCoroutine(), flag);
        if (c.dispose) {
            parent->Dispose();
        } else {
            parent->Stop();
        }
        EXPECT_EQ(parent->state(), COROUTINE_STATE::STOP);
        EXPECT_EQ(flag->state(), COROUTINE_STATE::STOP);
        // The stop goes down to the child and also clears its handler, so a child that is to be
        // started again needs a new one.
        EXPECT_FALSE(flag->DoneHandler());
        EXPECT_EQ(parent->childCoroutine(), nullptr);
        // Setting the flag would have let the wait end; after the stop neither the child's handler
        // nor the parent's enumerator reacts to it.
        flag->value = true;
        Frames(2);
        EXPECT_EQ(childDone, 0);
        EXPECT_EQ(marks.back(), "before");
    }
}

TEST_F(CoroutinerTest, ReStartOfAnEnumeratorRoutineChangesNothing) {
    std::vector<std::string> marks;
    auto routine = M::MCoroutiner::StartCoroutine(YieldThenMark(nullptr, &marks));
    // Unlike a timer, a running enumerator is not wound back: ReStart returns the same routine and
    // leaves it where it was, so no second "before" is recorded.
    EXPECT_EQ(routine->ReStart(), routine);
    EXPECT_EQ(marks, std::vector<std::string>{"before"});
    EXPECT_EQ(routine->state(), COROUTINE_STATE::PROCESSING);
    Frames(1);
    EXPECT_EQ(marks.back(), "resumed");
}

// self is the address of the test's own pointer, not a copy. A copy kept in the coroutine's frame
// would own the routine that owns the frame, and the two would keep each other alive.
M::MEnumerator DisposeOwnRoutine(std::shared_ptr<M::MCoroutiner>* self, std::vector<std::string>* marks) {
    marks->push_back("before");
    co_yield nullptr;
    (*self)->Dispose();
    self->reset(); // drops the last owner too
    // The body runs on after the dispose up to its next yield, and is not resumed from there.
    marks->push_back("after dispose");
    co_yield nullptr;
    marks->push_back("never");
}

TEST_F(CoroutinerTest, AnEnumeratorMayDisposeItsOwnRoutine) {
    std::vector<std::string> marks;
    // The address of routine is taken while routine is still being initialised. That works because
    // the body does not run before Start, and by then the pointer is set.
    std::shared_ptr<M::MCoroutiner> routine = M::MCoroutiner::CreateCoroutine(DisposeOwnRoutine(&routine, &marks));
    std::weak_ptr<M::MCoroutiner> watch = routine;
    routine->Start();
    Frames(3);
    EXPECT_EQ(marks, (std::vector<std::string>{"before", "after dispose"}));
    EXPECT_EQ(routine, nullptr);
    Frames(1); // the manager drops its entry
    EXPECT_TRUE(watch.expired());
}

M::MEnumerator Throws(std::vector<std::string>* marks) {
    marks->push_back("before");
    // The yield moves the throw out of Start and into the manager's pass, which catches it.
    co_yield nullptr;
    throw std::runtime_error("the fade lost its target");
}

TEST_F(CoroutinerTest, AnEnumeratorThatThrowsIsLoggedByTheManagerAndEnds) {
    rt::LogCapture log;
    std::vector<std::string> marks;
    int done = 0;
    auto routine = M::MCoroutiner::StartCoroutine(Throws(&marks), [&](M::IMCoroutine*) { ++done; });
    Frames(1);
    EXPECT_EQ(log.Count(rt::LogLevel::Error, "[MCoroutineManager] the fade lost its target"), 1);
    Frames(1); // an enumerator that threw has ended
    EXPECT_EQ(routine->state(), COROUTINE_STATE::DONE);
    // An enumerator that threw ends as DONE with its handler called once, so a handler cannot take
    // its call as proof of success.
    EXPECT_EQ(done, 1);
}

M::MEnumerator WaitForTween(kits::tween::Tween tween, std::vector<std::string>* marks) {
    co_yield tween;
    marks->push_back("resumed");
}

TEST_F(CoroutinerTest, AYieldedTweenIsWaitedForUntilItStopsPlaying) {
    std::vector<std::string> marks;
    auto* go = rt::GameObject::Create("Faded");
    float alpha = 0.0f;
    // 0.1 s at 60 frames a second is 6 frames. Both lambdas refer to the local alpha, which must
    // outlive the tween.
    const kits::tween::Tween tween = kits::tween::FloatTo(
        go, [&] { return alpha; }, [&](const float& a) { alpha = a; }, 1.0f, 0.1f);
    M::MCoroutiner::StartCoroutine(WaitForTween(tween, &marks));
    Frames(6); // the tween completes in the 6th frame's tween phase, after the pass
    EXPECT_TRUE(marks.empty());
    EXPECT_FALSE(tween.IsPlaying());
    Frames(1); // the tween routine finishes; the enumerator resumes one step later
    EXPECT_TRUE(marks.empty());
    Frames(1);
    EXPECT_EQ(marks, std::vector<std::string>{"resumed"});
}

M::MEnumerator WaitForEndOfFrame(std::vector<std::string>* marks) {
    co_yield rt::WaitForEndOfFrame{};
    marks->push_back("resumed in frame " + std::to_string(rt::Time::frameCount()));
}

TEST_F(CoroutinerTest, AnEndOfFrameWaitEndsInTheFirstPassAfterThatFrame) {
    std::vector<std::string> marks;
    Frames(1); // frame 0 is over
    M::MCoroutiner::StartCoroutine(WaitForEndOfFrame(&marks));
    Frames(1); // frame 1: its end sets the done flag
    EXPECT_TRUE(marks.empty());
    Frames(2); // frame 2: the wait routine finishes; frame 3: the enumerator resumes
    EXPECT_EQ(marks, std::vector<std::string>{"resumed in frame 3"});
}

M::MEnumerator Count(int times, std::vector<std::string>* marks) {
    // The yield after each number means that times = 2 takes three steps: "0" inside Start, "1" in
    // the first frame and the end in the second.
    for (int i = 0; i < times; ++i) {
        marks->push_back(std::to_string(i));
        co_yield nullptr;
    }
}

TEST_F(CoroutinerTest, MethodRoutinesRunTheirMethodAfreshOnEveryStart) {
    std::vector<std::string> marks;
    // The routine keeps the method with its arguments and calls it on each Start, which gives a
    // fresh enumerator. A routine built from an enumerator itself has nothing left to run after
    // its end and stops.
    auto routine = M::MCoroutineMethod<int, std::vector<std::string>*>::StartCoroutine(&Count, 2, &marks);
    EXPECT_TRUE(routine->IsRegisted());
    Frames(3);
    EXPECT_EQ(routine->state(), COROUTINE_STATE::DONE);
    routine->Start();
    Frames(3);
    EXPECT_EQ(marks, (std::vector<std::string>{"0", "1", "0", "1"}));
    EXPECT_EQ(routine->state(), COROUTINE_STATE::DONE);
}

// A component whose member enumerator writes to the component: it must stop with it.
class Fader : public rt::Behaviour {
public:
    int steps = 0;
    // The coroutine's frame holds the component's address, and each resume writes through it, so
    // this body must not be resumed once the component is gone.
    M::MEnumerator Run() {
        for (;;) {
            ++steps;
            co_yield nullptr;
        }
    }
};
RT_REGISTER_COMPONENT(Fader, "Tests.Routine.Fader");

TEST_F(CoroutinerTest, ARoutineStopsInTheFirstStepAfterItsOwnerIsDestroyed) {
    struct Case {
        const char* name;
        bool owned;
        M::COROUTINE_STATE after;
    };
    // The unowned case is the control: it goes on running after the same Destroy, which shows that
    // the stop comes from the owner.
    for (const Case& c : {Case{"owned", true, COROUTINE_STATE::STOP}, Case{"unowned", false, COROUTINE_STATE::PROCESSING}}) {
        SCOPED_TRACE(c.name);
        auto* fader = rt::GameObject::Create("Fader")->AddComponent<Fader>();
        int done = 0;
        auto routine = c.owned ? M::MCoroutiner::StartCoroutine(fader, fader->Run(), [&](M::IMCoroutine*) { ++done; })
                               : M::MCoroutiner::StartCoroutine(fader->Run(), [&](M::IMCoroutine*) { ++done; });
        Frames(2);
        // One step comes from the start and one from each of the two frames.
        EXPECT_EQ(fader->steps, 3);
        rt::Destroy(fader->gameObject());
        Frames(1); // destruction requested: the pass of this frame stops an owned routine
        EXPECT_EQ(routine->state(), c.after);
        EXPECT_EQ(done, 0);
        // The unowned routine is still running and never ends by itself. It must be disposed
        // before the next frame, which would resume it and write to the fader.
        routine->Dispose();
        Frames(1);
    }
}

} // namespace
