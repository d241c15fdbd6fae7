/*
 * Drives coroutines through a runtime that moves only when a test calls Frames, then looks at
 * completion, failure and side effects. The small coroutines at the top report through pointers to
 * the test's locals, so those locals must outlive the frames in which the tasks run. Tests that
 * count log messages create their LogCapture before the step that could log.
 */
#include "RuntimeFixture.h"

#include "kits/task/Awaiters.h"
#include "kits/task/LoadAsync.h"
#include "kits/task/Task.h"
#include "rt/core/GameObject.h"
#include "rt/core/Time.h"

#include <stdexcept>

using namespace testing_rt;
using kits::task::Task;

namespace {

class TaskTest : public RuntimeTest {};

// Needs one frame per count and returns ten times the count, so 2 gives 20 after two frames. With
// zero frames the loop is skipped and nothing suspends.
Task<int> CountFrames(int frames, int* progress) {
    for (int i = 0; i < frames; ++i) {
        co_await kits::task::NextFrame();
        ++*progress;
    }
    co_return frames * 10;
}

// The message is taken by value so that it lives in the coroutine frame; a reference to the
// caller's temporary string would dangle after the first suspension.
Task<> FailAfter(int frames, std::string message) {
    co_await kits::task::Frames(frames);
    throw std::runtime_error(message);
}

// The exception thrown inside the inner task comes out again at co_await, which is why an ordinary
// catch block sees it.
Task<> AwaitFailure(int* stepsAfter, std::string* caught) {
    try {
        Task<> inner = FailAfter(2, "cannot load the model");
        co_await inner;
        ++*stepsAfter; // never reached
    } catch (const std::runtime_error& e) {
        *caught = e.what();
    }
}

Task<long long> FrameOfWakeAfterDelay(double ms) {
    co_await kits::task::Delay(ms);
    co_return rt::Time::frameCount();
}

Task<> WaitForFlag(bool* flag, int* done) {
    auto raised = kits::task::WaitUntil([flag] { return *flag; });
    co_await raised;
    ++*done;
}

TEST_F(TaskTest, TasksAreEagerAndResumeOnceAFrameInTheTaskPhase) {
    int progress = 0;
    Task<int> t = CountFrames(3, &progress);
    EXPECT_FALSE(t.IsCompleted());
    EXPECT_EQ(progress, 0);
    Frames(1);
    EXPECT_EQ(progress, 1);
    Frames(2);
    EXPECT_TRUE(t.IsCompleted());
    EXPECT_EQ(progress, 3);
}

TEST_F(TaskTest, AwaitingATaskReturnsItsValue) {
    // A local struct's static member stands in for a nested function, which C++ does not allow.
    // The pointers are parameters, so they are copied into the coroutine frame.
    struct Outer {
        static Task<> Run(int* progress, int* result) {
            Task<int> inner = CountFrames(2, progress);
            *result = co_await inner;
        }
    };
    int progress = 0, result = 0;
    Task<> outer = Outer::Run(&progress, &result);
    // The inner count needs two frames; running three leaves open in which of them the outer task
    // finishes.
    Frames(3);
    ASSERT_TRUE(outer.IsCompleted());
    EXPECT_FALSE(outer.IsFaulted());
    EXPECT_EQ(result, 20);
}

TEST_F(TaskTest, AFailureEndsTheTaskAtTheFailingStepAndReachesItsAwaiter) {
    rt::LogCapture log;
    int stepsAfter = 0;
    std::string caught;
    Task<> t = AwaitFailure(&stepsAfter, &caught);
    Frames(3);
    EXPECT_TRUE(t.IsCompleted());
    EXPECT_EQ(caught, "cannot load the model");
    EXPECT_EQ(stepsAfter, 0);
    EXPECT_EQ(log.Count(rt::LogLevel::Error), 0) << "an observed failure is not reported again";
}

TEST_F(TaskTest, AForgottenFailureIsLoggedAtErrorLevelWithItsText) {
    rt::LogCapture log;
    FailAfter(1, "the save could not be written").Forget();
    Frames(2);
    EXPECT_EQ(log.Count(rt::LogLevel::Error, "the save could not be written"), 1);
}

TEST_F(TaskTest, DelayCountsScaledGameTime) {
    rt::Time::SetTimeScale(0.5f);
    Task<long long> t = FrameOfWakeAfterDelay(100); // 100 ms of game time = 0.2 s of real time at half speed
    // Nine frames give 9 * 0.02 * 0.5 = 0.09 s of game time, short of the 100 ms. Two more give
    // 0.11 s, so rounding at the exact boundary cannot decide the result.
    Frames(9, 0.02f);
    EXPECT_FALSE(t.IsCompleted());
    Frames(2, 0.02f);
    EXPECT_TRUE(t.IsCompleted());
}

TEST_F(TaskTest, WaitUntilResumesInTheFirstFrameThePredicateHolds) {
    bool flag = false;
    int done = 0;
    Task<> t = WaitForFlag(&flag, &done);
    Frames(5);
    EXPECT_EQ(done, 0);
    flag = true;
    Frames(1);
    EXPECT_EQ(done, 1);
}

TEST_F(TaskTest, ShutdownCancelsWaitingTasksQuietly) {
    rt::LogCapture log;
    int progress = 0;
    // One task is forgotten and one is kept, so shutdown meets both kinds while they still have 99
    // frames to wait.
    CountFrames(100, &progress).Forget();
    Task<int> kept = CountFrames(100, &progress);
    Frames(1);
    rt::App::Shutdown();
    EXPECT_EQ(kits::task::Scheduler::WaitingCount(), 0u);
    // Cancellation counts as a fault on the kept handle, yet unlike an ordinary forgotten failure
    // it must log no error.
    EXPECT_TRUE(kept.IsFaulted());
    EXPECT_EQ(log.Count(rt::LogLevel::Error), 0);
}

TEST_F(TaskTest, SceneLoadCompletesOnceTheSceneExistsAndFailsForAnUnknownName) {
    rt::SceneManager::RegisterScene("Arena", [] { rt::GameObject::Create("ArenaRoot"); });
    Task<> ok = kits::task::LoadSceneAsync("Arena");
    Task<> bad;
    // The scene is already active after one frame, while the task's completion is checked a frame
    // later.
    Frames(1);
    EXPECT_EQ(rt::SceneManager::ActiveScene().name(), "Arena");
    Frames(1);
    EXPECT_TRUE(ok.IsCompleted());
    EXPECT_FALSE(ok.IsFaulted());
    rt::LogCapture log;
    bad = kits::task::LoadSceneAsync("Nowhere");
    Frames(2);
    EXPECT_TRUE(bad.IsFaulted());
    EXPECT_NE(bad.FailureText().find("Nowhere"), std::string::npos);
}

} // namespace
