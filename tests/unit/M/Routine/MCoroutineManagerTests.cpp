// The routine manager's pass: who is stepped, when, and what an error in a step does.
#include "RoutineFixture.h"

#include "M/Routine/MCoroutineBool.h"
#include "M/Routine/MCoroutineTime.h"
#include "rt/core/GameObject.h"
#include "rt/core/Log.h"
#include "rt/core/Scene.h"
#include "rt/core/TypeRegistry.h"

#include <memory>
#include <vector>

using namespace testing_m;
using M::COROUTINE_STATE;

namespace {

using ManagerTest = RoutineTest;

// Start runs the first step itself, before it returns, whether or not the routine is registered.
// Registration adds one step per frame from the manager, so five frames give 1 + 5 = 6 steps,
// against 1 without it.
TEST_F(ManagerTest, OnlyRegisteredRoutinesAreSteppedByThePass) {
    struct Case {
        bool isRegist;
        int frames;
        int expectedSteps;
    };
    const Case cases[] = {
        {false, 0, 1}, {false, 5, 1}, // only the first step, inside Start
        {true, 0, 1},  {true, 5, 6},  // then one managed step per frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "isRegist=" << c.isRegist << " frames=" << c.frames);
        auto stepper = std::make_shared<Stepper>();
        stepper->Start(c.isRegist);
        EXPECT_EQ(stepper->IsRegisted(), c.isRegist);
        Frames(c.frames);
        EXPECT_EQ(stepper->steps, c.expectedSteps);
        stepper->Stop();
        // Lets a pass drop the stopped routine, so the next case does not begin with this one's
        // entry.
        Frames(1);
    }
}

TEST_F(ManagerTest, StartOnARunningRoutineChangesNothing) {
    auto stepper = std::make_shared<Stepper>();
    std::shared_ptr<M::IMCoroutine> first = stepper->Start();
    std::shared_ptr<M::IMCoroutine> second = stepper->Start();
    EXPECT_EQ(first, second);
    EXPECT_EQ(stepper->steps, 1);
    Frames(1);
    // The second Start neither ran another first step nor added a second entry, so the frame steps
    // the routine once: 1 + 1 = 2.
    EXPECT_EQ(M::MCoroutineManager::TotalCount(), 1u);
    EXPECT_EQ(stepper->steps, 2);
}

TEST_F(ManagerTest, FirstRegistrationCreatesOneManagerObject) {
    // The state can be read before a manager exists and is NONE until something registers.
    EXPECT_EQ(M::MCoroutineManager::state(), COROUTINE_STATE::NONE);
    std::make_shared<Stepper>()->Start();
    std::make_shared<Stepper>()->Start();
    EXPECT_EQ(M::MCoroutineManager::state(), COROUTINE_STATE::PROCESSING);
    const auto managers = rt::SceneManager::FindObjectsOfType<M::MCoroutineManager>();
    ASSERT_EQ(managers.size(), 1u);
    EXPECT_EQ(managers[0]->gameObject()->name(), "[M.MCoroutineManager]");
}

// A pass notices a finished routine when it next comes to it, not in the step that finished it,
// and removes entries at its end. An entry can therefore outlast its routine by a frame.
TEST_F(ManagerTest, FinishedAndStoppedRoutinesAreDroppedAtTheEndOfAPass) {
    auto finishing = std::make_shared<Stepper>(2); // DONE in its first managed step
    auto stopped = std::make_shared<Stepper>();
    auto running = std::make_shared<Stepper>();
    finishing->Start();
    stopped->Start();
    running->Start();
    Frames(1);
    EXPECT_EQ(finishing->state(), COROUTINE_STATE::DONE);
    EXPECT_EQ(M::MCoroutineManager::TotalCount(), 3u); // found DONE only in the next pass
    stopped->Stop();
    // Stop clears the routine's own flag at once, while its entry stays in the manager until the
    // next pass.
    EXPECT_FALSE(stopped->IsRegisted());
    Frames(1);
    EXPECT_EQ(M::MCoroutineManager::TotalCount(), 1u);
    EXPECT_FALSE(finishing->IsRegisted());
    // One step in Start and one in each of two frames. The stopped routine missed the second frame
    // and so stays at 2.
    EXPECT_EQ(running->steps, 3);
    EXPECT_EQ(stopped->steps, 2);
}

TEST_F(ManagerTest, RoutinesStartedInsideAStepGetTheirFirstManagedStepInTheNextPass) {
    auto later = std::make_shared<Stepper>();
    auto starter = std::make_shared<M::MCoroutineBool>();
    // The handler captures the pointer by value and so shares ownership of the routine it is going
    // to start.
    starter->SetDoneHandler([later](M::IMCoroutine*) { later->Start(); });
    starter->Start();
    starter->value = true;
    Frames(1); // the flag finishes in this pass and starts `later` (its first step, inside Start)
    // If the running pass also picked up entries added during it, this would already be 2.
    EXPECT_EQ(later->steps, 1);
    Frames(1);
    EXPECT_EQ(later->steps, 2);
}

// The handler starts the routine again from inside the pass that is stepping it. The manager must
// reuse the existing entry, or the routine would be stepped twice per frame.
TEST_F(ManagerTest, ACallbackThatRestartsItsRoutineKeepsOneEntry) {
    auto stepper = std::make_shared<Stepper>(2);
    stepper->SetDoneHandler([](M::IMCoroutine* r) { r->Start(); });
    stepper->Start();
    Frames(4);
    // each frame: the managed step finishes it, the callback's Start runs a first step again
    EXPECT_EQ(stepper->steps, 1 + 4 * 2);
    EXPECT_EQ(M::MCoroutineManager::TotalCount(), 1u);
    // The handler would start the routine again each time it finished, so the test ends it
    // explicitly.
    stepper->Dispose();
}

TEST_F(ManagerTest, StopAndStartInOneFrameKeepsTheRoutineStepped) {
    auto stepper = std::make_shared<Stepper>();
    stepper->Start();
    Frames(1);
    // The old entry is still waiting for removal when Start registers the routine again. The next
    // pass must neither remove it nor find a duplicate.
    stepper->Stop();
    stepper->Start(); // a second first step
    Frames(3);
    // First step 1, one frame 1, second first step 1, then three frames: 1 + 1 + 1 + 3 = 6.
    EXPECT_EQ(stepper->steps, 6);
    EXPECT_TRUE(stepper->IsRegisted());
    EXPECT_EQ(M::MCoroutineManager::TotalCount(), 1u);
}

// Routines are stepped in the order they were registered, so the one before the failing routine is
// stepped and the one after it misses that frame. Neither is unregistered, and the next pass steps
// all three.
TEST_F(ManagerTest, AnErrorInAStepIsLoggedAndEndsThatPassOnly) {
    rt::LogCapture log;
    auto before = std::make_shared<Stepper>();
    auto failing = std::make_shared<Stepper>(0, 0);
    auto after = std::make_shared<Stepper>();
    before->Start();
    failing->Start();
    after->Start();
    // Set after Start, because the first step runs inside Start and would otherwise throw there,
    // outside the manager's pass.
    failing->failSteps = 1; // its first managed step throws
    Frames(1);
    EXPECT_EQ(log.Count(rt::LogLevel::Error, "[MCoroutineManager] stepper broke at step 2"), 1);
    EXPECT_EQ(before->steps, 2);
    EXPECT_EQ(after->steps, 1); // not stepped in the failing pass
    Frames(1);
    EXPECT_EQ(before->steps, 3);
    // The step that threw was counted too: one in Start, the failed one, and one in the following
    // frame.
    EXPECT_EQ(failing->steps, 3); // still registered, stepped again
    EXPECT_EQ(after->steps, 2);
    EXPECT_EQ(log.Count(rt::LogLevel::Error), 1);
}

// Removals come at the end of a pass, and the error leaves it before that point. The stopped entry
// stays for one more frame and goes in the next pass that completes.
TEST_F(ManagerTest, AnErrorSkipsThatPassesRemovalsUntilTheNextPass) {
    rt::LogCapture log;
    auto stopped = std::make_shared<Stepper>();
    auto failing = std::make_shared<Stepper>();
    stopped->Start();
    failing->Start();
    stopped->Stop();
    failing->failSteps = 1;
    Frames(1);
    EXPECT_EQ(M::MCoroutineManager::TotalCount(), 2u);
    Frames(1);
    EXPECT_EQ(M::MCoroutineManager::TotalCount(), 1u);
}

// The frame's order: Update, then the task kit's awaiters, then the manager's pass, then tweens.
class OrderProbe : public rt::Behaviour {
public:
    std::vector<std::string>* events = nullptr;
    void Update() override {
        // The list is attached after AddComponent, so the pointer is null until then and is
        // checked.
        if (events) events->push_back("update");
    }
};
RT_REGISTER_COMPONENT(OrderProbe, "Tests.Routine.OrderProbe");

class RecordingStepper : public Stepper {
public:
    std::vector<std::string>* events = nullptr;
    bool MoveNext() override {
        // The first step runs inside Start, outside a frame. Leaving it out makes the list hold
        // just what the manager's pass did.
        if (events && rt::Time::inFrame()) events->push_back("routine");
        return Stepper::MoveNext();
    }
};

TEST_F(ManagerTest, ThePassRunsAfterUpdateAndTheTasksBeforeTweens) {
    std::vector<std::string> events;
    auto* probe = rt::GameObject::Create("Probe")->AddComponent<OrderProbe>();
    probe->events = &events;
    // These hooks mark the slots on either side of the manager's pass, so the full list shows its
    // place in the frame.
    Hook(rt::FrameKey::Tasks, [&] { events.push_back("tasks"); });
    Hook(rt::FrameKey::Tweens, [&] { events.push_back("tweens"); });
    auto stepper = std::make_shared<RecordingStepper>();
    stepper->events = &events;
    stepper->Start();
    Frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"update", "tasks", "routine", "tweens"}));
}

// The next registration must notice that the earlier manager object is gone and create another;
// otherwise the new routine would stay at its first step.
TEST_F(ManagerTest, AManagerThatWasDestroyedIsMadeAgainByTheNextRegistration) {
    std::make_shared<Stepper>()->Start();
    auto managers = rt::SceneManager::FindObjectsOfType<M::MCoroutineManager>();
    ASSERT_EQ(managers.size(), 1u);
    rt::Destroy(managers[0]->gameObject());
    Frames(1);
    auto stepper = std::make_shared<Stepper>();
    stepper->Start();
    Frames(2);
    // One step in Start and one in each of the two frames, so the new manager is at work from the
    // first frame on.
    EXPECT_EQ(stepper->steps, 3);
}

} // namespace
