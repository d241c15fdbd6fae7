#include "RuntimeFixture.h"

#include "kits/task/Awaiters.h"
#include "kits/task/LoadAsync.h"
#include "kits/task/OnWorker.h"
#include "kits/task/Task.h"
#include "rt/core/GameObject.h"
#include "rt/core/Time.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

using namespace testing_rt;
using kits::task::Task;

namespace {

class TaskTest : public RuntimeTest {};

Task<int> CountFrames(int frames, int* progress) {
    for (int i = 0; i < frames; ++i) {
        co_await kits::task::NextFrame();
        ++*progress;
    }
    co_return frames * 10;
}

Task<> FailAfter(int frames, std::string message) {
    co_await kits::task::Frames(frames);
    throw std::runtime_error(message);
}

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
    struct Outer {
        static Task<> Run(int* progress, int* result) {
            Task<int> inner = CountFrames(2, progress);
            *result = co_await inner;
        }
    };
    int progress = 0, result = 0;
    Task<> outer = Outer::Run(&progress, &result);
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
    CountFrames(100, &progress).Forget();
    Task<int> kept = CountFrames(100, &progress);
    Frames(1);
    rt::App::Shutdown();
    EXPECT_EQ(kits::task::Scheduler::WaitingCount(), 0u);
    EXPECT_TRUE(kept.IsFaulted());
    EXPECT_EQ(log.Count(rt::LogLevel::Error), 0);
}

// Work held at a gate the test opens; it answers with the thread it ran on, or fails.
struct Gated {
    std::shared_ptr<std::atomic<bool>> open = std::make_shared<std::atomic<bool>>(false);
    Task<std::thread::id> Run(bool fail) {
        auto gate = open;
        return kits::task::OnWorker<std::thread::id>([gate, fail] {
            while (!gate->load()) std::this_thread::sleep_for(std::chrono::microseconds(100));
            if (fail) throw std::runtime_error("the work failed");
            return std::this_thread::get_id();
        });
    }
};

// Awaits the work: the thread it ran on, or its failure's text.
Task<> Collect(Task<std::thread::id> work, std::thread::id* ranOn, std::string* failure) {
    try {
        *ranOn = co_await work;
    } catch (const std::runtime_error& e) {
        *failure = e.what();
    }
}

TEST_F(TaskTest, WorkOnAWorkerThreadLetsFramesGoOnAndAnswersInALaterFrame) {
    for (const bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "failing work" : "work");
        Gated gated;
        std::thread::id ranOn;
        std::string failure;
        Task<> collected = Collect(gated.Run(fail), &ranOn, &failure);
        const long long startFrame = rt::Time::frameCount();
        Frames(30);
        EXPECT_EQ(rt::Time::frameCount(), startFrame + 30) << "frames go on while the work runs";
        EXPECT_FALSE(collected.IsCompleted());
        gated.open->store(true);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!collected.IsCompleted() && std::chrono::steady_clock::now() < giveUp) Frames(1);
        ASSERT_TRUE(collected.IsCompleted());
        EXPECT_FALSE(collected.IsFaulted());
        if (fail) {
            EXPECT_EQ(failure, "the work failed") << "the failure reaches the awaiter";
        } else {
            EXPECT_TRUE(failure.empty());
            EXPECT_NE(ranOn, std::thread::id());
            EXPECT_NE(ranOn, std::this_thread::get_id()) << "the work ran off the frame's thread";
        }
    }
}

TEST_F(TaskTest, ShutdownCancelsAWaitForWorkAndJoinsItsThread) {
    Gated gated;
    Task<std::thread::id> work = gated.Run(false);
    Frames(2);
    std::thread opener([open = gated.open] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        open->store(true);
    });
    rt::App::Shutdown();
    opener.join();
    EXPECT_TRUE(work.IsFaulted()) << "cancelled";
    EXPECT_EQ(kits::task::Scheduler::WaitingCount(), 0u);
}

TEST_F(TaskTest, SceneLoadCompletesOnceTheSceneExistsAndFailsForAnUnknownName) {
    rt::SceneManager::RegisterScene("Arena", [] { rt::GameObject::Create("ArenaRoot"); });
    Task<> ok = kits::task::LoadSceneAsync("Arena");
    Task<> bad;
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
