/*
 * Checks the reactive streams against frames that are run by hand, with subscribers that write
 * into local counters and vectors. A Subject calls its subscribers inside OnNext, while the frame
 * streams and timers advance only when Frames runs, so both the order and the number of calls can
 * be compared exactly. The later tests turn to how a subscription ends: by Dispose, by the death
 * of its owner, with the bag that holds it, or by App::Shutdown. Several subscribers capture
 * locals by reference, so those must outlive the subscription.
 */
#include "RuntimeFixture.h"

#include "kits/rx/Rx.h"
#include "rt/core/GameObject.h"

#include <memory>
#include <vector>

using namespace testing_rt;
namespace rx = kits::rx;

namespace {

class RxTest : public RuntimeTest {};

TEST_F(RxTest, ValueChangeReportsTheFirstValueThenOnlyChanges) {
    int value = 1;
    std::vector<int> seen;
    // The returned handle is discarded and values still arrive, so destroying a Disposable does
    // not end its subscription.
    rx::EveryValueChanged([&] { return value; }).Subscribe([&](int v) { seen.push_back(v); });
    EXPECT_EQ(seen, std::vector<int>({1})) << "the first value is reported at once";
    // Each value is compared with the last one reported, not with all earlier ones: the opening 1
    // is no change, the repeated 2s are skipped, and the 1 after the 3 is reported again.
    for (int next : {1, 2, 2, 2, 3, 1, 1}) {
        value = next;
        Frames(1);
    }
    EXPECT_EQ(seen, std::vector<int>({1, 2, 3, 1}));
}

TEST_F(RxTest, ValueChangeOnAnOwnerCompletesWhenTheOwnerIsFreed) {
    rt::GameObject* go = rt::GameObject::Create("Watched");
    int reads = 0;
    bool completed = false;
    rx::Disposable sub = rx::EveryValueChanged(go, [&](rt::GameObject& o) {
                             ++reads;
                             return o.name();
                         }).Subscribe([](const std::string&) {}, [&] { completed = true; });
    Frames(1);
    const int readsBefore = reads;
    rt::Destroy(go);
    // Destroy only marks the object. The first frame still reads it once and then frees it; in the
    // second the stream must not call the reader, whose reference would dangle.
    Frames(2);
    EXPECT_TRUE(completed);
    EXPECT_TRUE(sub.IsDisposed());
    EXPECT_EQ(reads, readsBefore + 1) << "read in the frame of the Destroy call, never after it was freed";
}

TEST_F(RxTest, ThrottleFirstFrameDropsTheSameAndTheNextFrames) {
    rx::Subject<> clicks;
    std::vector<long long> passed;
    // A passed click closes the gate for the rest of its frame and the next two: frame 0 blocks 1
    // and 2, frame 3 blocks 4 and 5, and 8 finds it open. Blocked clicks do not extend the wait,
    // or the click in frame 3 would be dropped.
    clicks.AsObservable().ThrottleFirstFrame(2).Subscribe([&] { passed.push_back(rt::Time::frameCount()); });
    // Clicks arrive during the frames listed (twice in frame 0).
    const std::vector<long long> clickFrames = {0, 0, 1, 2, 3, 4, 5, 8};
    for (long long frame = 0; frame <= 8; ++frame) {
        for (long long f : clickFrames) {
            if (f == frame) clicks.OnNext();
        }
        // Comes after the clicks, so those of round N are emitted while frameCount is still N.
        Frames(1);
    }
    EXPECT_EQ(passed, std::vector<long long>({0, 3, 8}));
}

TEST_F(RxTest, ThrottleFirstByTimeDropsUntilTheDurationHasPassed) {
    struct Case {
        rx::TimeKind kind;
        float timeScale;
        std::vector<int> passedSteps;
    };
    // Steps of 0.5 s; a click after every step; a 2 s throttle.
    const Case cases[] = {
        {rx::TimeKind::Scaled, 1.0f, {1, 5, 9}},
        {rx::TimeKind::Scaled, 0.5f, {1, 9}},
        {rx::TimeKind::Unscaled, 0.5f, {1, 5, 9}},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh clock, so neither the time nor the scale of the case
        // before shifts its steps.
        rt::App::Shutdown();
        rt::Time::Reset();
        rt::Time::SetTimeScale(c.timeScale);
        rx::Subject<> clicks;
        std::vector<int> passed;
        int step = 0;
        clicks.AsObservable().ThrottleFirst(2.0, c.kind).Subscribe([&] { passed.push_back(step); });
        // Uses the outer `step`, which the subscriber holds by reference; a variable declared in
        // the loop would leave it recording 0.
        for (step = 1; step <= 10; ++step) {
            Frames(1, 0.5f);
            clicks.OnNext();
        }
        EXPECT_EQ(passed, c.passedSteps) << "time scale " << c.timeScale;
    }
}

TEST_F(RxTest, OneShotTimerFiresOnceAndCompletes) {
    std::vector<double> firedAt;
    bool completed = false;
    rx::Timer(2.0).Subscribe([&] { firedAt.push_back(rt::Time::time()); }, [&] { completed = true; });
    bool cancelledFired = false;
    rx::Disposable cancelled = rx::Timer(1.0).Subscribe([&] { cancelledFired = true; });
    // Few enough frames that the 1 s timer is still waiting when it is disposed; the long run
    // afterwards would show it firing.
    Frames(30);
    cancelled.Dispose();
    Frames(270);
    ASSERT_EQ(firedAt.size(), 1u);
    // A timer can fire only in a frame, the first one at or after its time, so it may be late by
    // up to one frame.
    EXPECT_NEAR(firedAt[0], 2.0, 1.0 / 30.0);
    EXPECT_TRUE(completed);
    EXPECT_FALSE(cancelledFired);
    // The finished timer and the cancelled one must both have left the ticker list, or it would
    // grow with every timer used.
    EXPECT_EQ(rx::detail::TickerCount(), 0u);
}

TEST_F(RxTest, PeriodicTimerCountsAndUnscaledTimersIgnoreTheTimeScale) {
    rt::Time::SetTimeScale(0.0f);
    std::vector<int64_t> scaled, unscaled;
    rx::Interval(1.0).Subscribe([&](int64_t n) { scaled.push_back(n); });
    rx::Interval(1.0, rx::TimeKind::Unscaled).Take(3).Subscribe([&](int64_t n) { unscaled.push_back(n); });
    // Ten frames of 0.5 s make 5 s of unscaled time, enough for five ticks, of which Take lets
    // through the first three, counted from 0. Scaled time stands still at scale 0.
    Frames(10, 0.5f);
    EXPECT_TRUE(scaled.empty());
    EXPECT_EQ(unscaled, std::vector<int64_t>({0, 1, 2}));
}

TEST_F(RxTest, OperatorsChain) {
    rx::Subject<int> numbers;
    std::vector<int> seen;
    bool completed = false;
    numbers.AsObservable()
        .Where([](int v) { return v % 2 == 0; })
        .Select([](int v) { return v * 10; })
        .Take(2)
        .Subscribe([&](int v) { seen.push_back(v); }, [&] { completed = true; });
    // 2 and 4 pass the filter and become 20 and 40, which uses up Take(2). That completes the
    // chain and detaches it from the subject, so 6 reaches no one.
    for (int v : {1, 2, 3, 4, 6}) numbers.OnNext(v);
    EXPECT_EQ(seen, std::vector<int>({20, 40}));
    EXPECT_TRUE(completed);
    EXPECT_FALSE(numbers.HasObservers());
}

TEST_F(RxTest, SubscribersMayDisposeOrSubscribeDuringAnEmission) {
    rx::Subject<int> subject;
    Recorder rec;
    // Declared before either subscription because the first handler disposes both, and `second` is
    // assigned only later.
    rx::Disposable first, second;
    first = subject.Subscribe([&](int v) {
        rec.Add("first " + std::to_string(v));
        second.Dispose();
        first.Dispose();
        subject.Subscribe([&](int w) { rec.Add("late " + std::to_string(w)); });
    });
    second = subject.Subscribe([&](int v) { rec.Add("second " + std::to_string(v)); });
    subject.Subscribe([&](int v) { rec.Add("third " + std::to_string(v)); });
    // During 1 the first handler disposes `second` before its turn, so it is never called, while
    // `third` still runs. The subscriber added meanwhile must wait for the next emission, where it
    // comes last.
    subject.OnNext(1);
    subject.OnNext(2);
    EXPECT_EQ(rec.events, std::vector<std::string>({"first 1", "third 1", "third 2", "late 2"}));
}

TEST_F(RxTest, FrameSubscribersMayDisposeEachOtherDuringAPass) {
    int a = 0, b = 0;
    rx::Disposable subA, subB;
    subA = rx::EveryUpdate().Subscribe([&] {
        ++a;
        subB.Dispose();
    });
    subB = rx::EveryUpdate().Subscribe([&] { ++b; });
    rx::EveryUpdate().Take(1).Subscribe([&] { subA.Dispose(); });
    // Subscribers run in the order they were added. In the first frame A counts and ends B before
    // B's turn, then the Take(1) subscriber ends A, so the other two frames call nobody.
    Frames(3);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
}

TEST_F(RxTest, ASubjectDestroyedDuringItsOwnEmissionIsSafe) {
    auto subject = std::make_unique<rx::Subject<>>();
    int calls = 0;
    subject->Subscribe([&] {
        ++calls;
        // Frees the subject while its OnNext is still running. The second handler is called all
        // the same, so the emission must not depend on the Subject object once a handler has
        // returned.
        subject.reset();
    });
    subject->Subscribe([&] { ++calls; });
    subject->OnNext();
    EXPECT_EQ(calls, 2);
}

TEST_F(RxTest, AddToEndsTheSubscriptionAtTheEndOfTheFrameOfTheDestroy) {
    rt::GameObject* go = rt::GameObject::Create("Owner");
    rt::GameObject* other = rt::GameObject::Create("Other");
    auto* part = other->AddComponent<rt::Behaviour>();
    int ownerTicks = 0, partTicks = 0;
    rx::Disposable byObject = rx::EveryUpdate().Subscribe([&] { ++ownerTicks; }).AddTo(go);
    rx::Disposable byComponent = rx::EveryLateUpdate().Subscribe([&] { ++partTicks; }).AddTo(part);
    Frames(1);
    Hook(rt::FrameKey::Tasks, [&] {
        // The hook runs in every frame, but only the second frame, number 1, may destroy the
        // owners.
        if (rt::Time::frameCount() != 1) return;
        rt::Destroy(go);
        // Destroys the component alone and leaves its object alive, so the subscription has to
        // follow the component itself.
        rt::Destroy(part);
        EXPECT_FALSE(byObject.IsDisposed()) << "the object lives until the end of the frame";
    });
    Frames(1);
    EXPECT_TRUE(byObject.IsDisposed());
    EXPECT_TRUE(byComponent.IsDisposed());
    Frames(2);
    // One tick in frame 0 and one in the frame of the Destroy; the two frames after it add none.
    EXPECT_EQ(ownerTicks, 2);
    EXPECT_EQ(partTicks, 2);
    EXPECT_EQ(rx::detail::WatchedCount(), 0u);
}

TEST_F(RxTest, AddToAMissingOwnerEndsAtOnce) {
    rt::GameObject* go = rt::GameObject::Create("Gone");
    // The object is freed at the end of the frame, after which `go` dangles. The Ref turns empty
    // instead, so AddTo is given a missing owner and not a stale address.
    rt::Ref<rt::GameObject> ref(go);
    rt::Destroy(go);
    Frames(1);
    ASSERT_FALSE(ref);
    EXPECT_TRUE(rx::EveryUpdate().Subscribe([] {}).AddTo(ref.Get()).IsDisposed());
}

TEST_F(RxTest, BagsDisposeTheirContents) {
    int ticks = 0;
    {
        rx::CompositeDisposable bag;
        rx::EveryUpdate().Subscribe([&] { ++ticks; }).AddTo(bag);
        Frames(1);
        EXPECT_EQ(bag.Count(), 1u);
    }
    Frames(1);
    EXPECT_EQ(ticks, 1) << "a destroyed bag ends what it holds";

    rx::CompositeDisposable bag;
    // A disposed bag stays closed: whatever is added later ends at once instead of being held.
    bag.Dispose();
    EXPECT_TRUE(rx::EveryUpdate().Subscribe([&] { ++ticks; }).AddTo(bag).IsDisposed());

    rx::CompositeDisposable reused;
    rx::Disposable first = rx::EveryUpdate().Subscribe([] {}).AddTo(reused);
    reused = rx::CompositeDisposable();
    EXPECT_TRUE(first.IsDisposed()) << "assigning a new bag ends the old contents";
}

TEST_F(RxTest, EventStreamsAddAHandlerPerSubscriptionAndRemoveItOnDispose) {
    // A stand-in for a button's click listeners.
    struct Clicker {
        std::vector<std::pair<int, std::function<void()>>> listeners;
        int next = 1;
        void Click() {
            // Calls a copy, so a handler may remove itself or others without breaking the loop.
            const auto copy = listeners;
            for (auto& [id, f] : copy) f();
        }
    } button;
    // The first function adds a handler and returns a token, here the listener's id; the second
    // gets that token back on Dispose. A wrong token would leave the handler attached to the
    // button.
    auto clicks = rx::FromEvent<rx::Unit>(
        [&](std::function<void()> h) {
            button.listeners.emplace_back(button.next, std::move(h));
            return button.next++;
        },
        [&](int id) { std::erase_if(button.listeners, [id](const auto& l) { return l.first == id; }); });
    int passed = 0;
    rx::Disposable sub = clicks.ThrottleFirstFrame(2).Subscribe([&] { ++passed; });
    button.Click();
    // No frame has run since the first click, so both fall in the same frame and the throttle
    // drops this one.
    button.Click();
    EXPECT_EQ(passed, 1);
    EXPECT_EQ(button.listeners.size(), 1u);
    sub.Dispose();
    EXPECT_TRUE(button.listeners.empty());
}

TEST_F(RxTest, ShutdownEndsFrameDrivenSubscriptions) {
    rx::Disposable tick = rx::EveryUpdate().Subscribe([] {});
    rx::Disposable timer = rx::Timer(5.0).Subscribe([] {});
    // No frame has run, so the timer still has its whole 5 s to go and only the shutdown can have
    // ended it.
    rt::App::Shutdown();
    EXPECT_TRUE(tick.IsDisposed());
    EXPECT_TRUE(timer.IsDisposed());
}

} // namespace
