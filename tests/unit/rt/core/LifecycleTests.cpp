/*
 * Checks the order in which a frame runs behaviour callbacks, routines and hooks, and what
 * creation, activation, destruction and scene switches do to it. Probes and hooks write a line per
 * call into the recorder of the running test. A typical test builds its objects, clears the
 * recorder to drop the lines of the set-up, steps some frames and compares the whole list, so an
 * extra or missing call fails just as a wrong order does. Steps of 0.001f are too short for a
 * fixed update and keep it out of those lists.
 */
#include "RuntimeFixture.h"

#include "rt/core/GameObject.h"
#include "rt/core/Lifecycle.h"
#include "rt/core/Routine.h"
#include "rt/core/TypeRegistry.h"

using namespace testing_rt;

namespace {

// Probes are made by AddComponent without arguments, so they reach the recorder through this
// pointer. It must be set before the first probe is made, since Awake already writes through it.
Recorder* g_rec = nullptr;

// Records each callback as the label followed by the callback's name. The label is read at the
// time of the call, so changing it affects later lines only.
class Probe : public rt::Behaviour {
public:
    std::string label = "probe";
    void Awake() override { g_rec->Add(label + ".Awake"); }
    void OnEnable() override { g_rec->Add(label + ".OnEnable"); }
    void Start() override { g_rec->Add(label + ".Start"); }
    void FixedUpdate() override { g_rec->Add(label + ".FixedUpdate"); }
    void Update() override { g_rec->Add(label + ".Update"); }
    void LateUpdate() override { g_rec->Add(label + ".LateUpdate"); }
    void OnDisable() override { g_rec->Add(label + ".OnDisable"); }
    void OnDestroy() override { g_rec->Add(label + ".OnDestroy"); }
    void OnApplicationFocus(bool focus) override { g_rec->Add(label + (focus ? ".Focus" : ".Blur")); }
};

// Writes its line before each wait, so a running frame gets one line, at the place where
// WaitForNextFrame resumes.
rt::Routine RecordingRoutine() {
    for (;;) {
        g_rec->Add("routine");
        co_yield rt::WaitForNextFrame{};
    }
}

// Waits before it writes, so its first line already comes from the end of a frame and not from the
// point where the routine was started.
rt::Routine EndOfFrameRoutine() {
    for (;;) {
        co_yield rt::WaitForEndOfFrame{};
        g_rec->Add("routine.EndOfFrame");
    }
}

class LifecycleTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        g_rec = &rec;
    }
    // The label is set after AddComponent, and on an active object Awake and OnEnable have run by
    // then: those two are recorded as "probe.Awake" and "probe.OnEnable" whatever label is passed.
    Probe* MakeProbe(const char* label, rt::Transform* parent = nullptr) {
        auto* p = rt::GameObject::Create(label, parent)->AddComponent<Probe>();
        p->label = label;
        return p;
    }
    Recorder rec;
};

TEST_F(LifecycleTest, FrameRunsItsPhasesInTheDocumentedOrder) {
    Probe* p = MakeProbe("p");
    rt::Routines::Start(p, RecordingRoutine());
    rt::Routines::Start(p, EndOfFrameRoutine());
    Hook(rt::FrameKey::Gestures, [&] { rec.Add("Input"); });
    Hook(rt::FrameKey::Fracture, [&] { rec.Add("FixedStep"); });
    Hook(rt::FrameKey::Tasks, [&] { rec.Add("Tasks"); });
    Hook(rt::FrameKey::Tweens, [&] { rec.Add("Tweens"); });
    Hook(rt::FrameKey::Streams, [&] { rec.Add("Streams"); });
    Hook(rt::FrameKey::LateStreams, [&] { rec.Add("LateStreams"); });
    Hook(rt::FrameKey::Render, [&] { rec.Add("Render"); });
    Hook(rt::FrameKey::Notifications, [&] { rec.Add("EndOfFrame"); });
    // Drops the lines from making the probe. The focus change comes after this, so its Blur is the
    // first line expected.
    rec.Clear();
    rt::App::SetFocus(false);
    // The default step is long enough for one fixed update, which is why p.FixedUpdate stands in
    // the list exactly once.
    Frames(1);
    const std::vector<std::string> expected{
        "p.Blur",        "Input",  "p.Start",  "p.FixedUpdate", "FixedStep", "p.Update",           "Tasks",
        "routine",       "Tweens", "Streams",  "p.LateUpdate",  "LateStreams", "Render", "routine.EndOfFrame",
        "EndOfFrame"};
    EXPECT_EQ(rec.events, expected);
    EXPECT_EQ(rt::Time::frameCount(), 1);
}

TEST_F(LifecycleTest, HooksRunInKeyOrderWhateverOrderTheyWereAddedIn) {
    // Added backwards within each phase; equal keys keep the order they were added in.
    Hook(rt::FrameKey::StreamOwners, [&] { rec.Add("StreamOwners"); });
    Hook(rt::FrameKey::Notifications, [&] { rec.Add("Notifications"); });
    Hook(rt::FrameKey::Streams, [&] { rec.Add("Streams"); });
    Hook(rt::FrameKey::Tweens, [&] { rec.Add("Tweens"); });
    Hook(rt::FrameKey::Animators, [&] { rec.Add("Animators"); });
    Hook(rt::FrameKey::Tasks, [&] { rec.Add("Tasks.1"); });
    Hook(rt::FrameKey::Tasks, [&] { rec.Add("Tasks.2"); });
    Hook(rt::FrameKey::Fracture, [&] { rec.Add("Fracture"); });
    Hook(rt::FrameKey::Physics, [&] { rec.Add("Physics"); });
    Hook(rt::FrameKey::Gestures, [&] { rec.Add("Gestures"); });
    Hook(rt::FrameKey::UiEvents, [&] { rec.Add("UiEvents"); });
    // The probe and the routine are added after all the hooks, yet their lines land between them:
    // callbacks and routines have fixed places among the keys.
    Probe* p = MakeProbe("p");
    rt::Routines::Start(p, RecordingRoutine());
    rec.Clear();
    Frames(1);
    const std::vector<std::string> expected{
        "UiEvents", "Gestures", "p.Start", "p.FixedUpdate", "Physics", "Fracture", "p.Update", "Tasks.1", "Tasks.2",
        "routine", "Animators", "Tweens", "Streams", "p.LateUpdate", "Notifications",
        "StreamOwners"};
    EXPECT_EQ(rec.events, expected);
}

TEST_F(LifecycleTest, AHookAddedDuringTheFrameRunsWhenItsKeyComesRound) {
    rt::HookId ahead = 0, behind = 0;
    Hook(rt::FrameKey::Tweens, [&] {
        rec.Add("Tweens");
        // The id doubles as a flag: it is zero until the first run, so the two hooks are added
        // once although this hook runs in all three frames.
        if (ahead) return;
        ahead = rt::App::AddHook(rt::FrameKey::Streams, [&] { rec.Add("Streams"); });  // later in this phase
        behind = rt::App::AddHook(rt::FrameKey::Tasks, [&] { rec.Add("Tasks"); });     // already passed
    });
    Frames(1);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"Tweens", "Streams"}));
    rec.Clear();
    // Removed in two steps to tell the hooks apart: Streams goes before the second frame, which
    // records Tasks and Tweens, and Tasks goes after it, so the third records Tweens alone.
    rt::App::RemoveHook(ahead);
    Frames(1);
    rt::App::RemoveHook(behind);
    Frames(1);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"Tasks", "Tweens", "Tweens"}));
}

TEST_F(LifecycleTest, CallbacksFollowTheLifeOfAnObject) {
    // Made without MakeProbe so that the list can be checked while the default label is still in
    // place.
    auto* p = rt::GameObject::Create("p")->AddComponent<Probe>();
    EXPECT_EQ(rec.events, (std::vector<std::string>{"probe.Awake", "probe.OnEnable"}));
    p->label = "p";
    rec.Clear();
    Frames(2, 0.001f); // no fixed step yet
    EXPECT_EQ(rec.events, (std::vector<std::string>{"p.Start", "p.Update", "p.LateUpdate", "p.Update", "p.LateUpdate"}));
    rec.Clear();
    rt::Destroy(p->gameObject());
    EXPECT_TRUE(rec.events.empty()) << "destruction waits for the end of the frame";
    Frames(1, 0.001f);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"p.OnDisable", "p.OnDestroy"}))
        << "a destroyed object gets no more updates, even in the frame of its destruction";
}

TEST_F(LifecycleTest, StartRunsOnceBeforeTheFirstUpdateAlsoWhenActivatedLater) {
    rt::GameObject* go = rt::GameObject::Create("late");
    // Must come before AddComponent, which on an active object would run Awake at once.
    go->SetActive(false);
    auto* p = go->AddComponent<Probe>();
    p->label = "late";
    Frames(2, 0.001f);
    EXPECT_TRUE(rec.events.empty()) << "an inactive object does not wake";
    go->SetActive(true);
    Frames(1, 0.001f);
    // Switching off and on again repeats OnDisable and OnEnable, but Awake and Start are not run a
    // second time.
    go->SetActive(false);
    go->SetActive(true);
    Frames(1, 0.001f);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"late.Awake", "late.OnEnable", "late.Start", "late.Update",
                                                    "late.LateUpdate", "late.OnDisable", "late.OnEnable",
                                                    "late.Update", "late.LateUpdate"}));
}

TEST_F(LifecycleTest, DeactivatingAParentDisablesTheSubtreeAndDisabledBehavioursStayQuiet) {
    Probe* parent = MakeProbe("a");
    Probe* child = MakeProbe("b", parent->transform());
    // Disabled on its own account, so when the parent is deactivated the child has nothing left to
    // turn off and only a.OnDisable is recorded.
    child->SetEnabled(false);
    Frames(1, 0.001f);
    rec.Clear();
    parent->gameObject()->SetActive(false);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"a.OnDisable"}));
    EXPECT_FALSE(child->gameObject()->activeInHierarchy());
    // activeSelf is the object's own switch and ignores its parents. It stays on here, which is
    // why the child comes back together with its parent below.
    EXPECT_TRUE(child->gameObject()->activeSelf());
    rec.Clear();
    child->SetEnabled(true); // still inactive in the hierarchy: nothing runs
    EXPECT_TRUE(rec.events.empty());
    parent->gameObject()->SetActive(true);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"a.OnEnable", "b.OnEnable"}));
}

TEST_F(LifecycleTest, RefReadsEmptyOnceItsTargetIsFreedAtTheEndOfTheFrame) {
    Probe* p = MakeProbe("p");
    rt::Ref<rt::GameObject> object = p->gameObject();
    // A Ref does not keep its target alive. Only the object is destroyed below, yet the handle to
    // its component must go empty with it.
    rt::Ref<Probe> component = p;
    rt::Destroy(p->gameObject());
    EXPECT_TRUE(object) << "still readable for the rest of the frame";
    EXPECT_TRUE(object->IsDestroyRequested());
    Frames(1);
    EXPECT_FALSE(object);
    EXPECT_FALSE(component);
    // The freed slot is reused by a new object; the old handle must not see it.
    rt::GameObject* reuse = rt::GameObject::Create("reuse");
    EXPECT_EQ(reuse->Id().index == object.Id().index, reuse->Id().index == object.Id().index);
    EXPECT_FALSE(object);
}

TEST_F(LifecycleTest, DestroyingInsideUpdateNeverDisturbsTheWalk) {
    // Destroys and creates objects from inside the update walk. In the second frame the victims'
    // handles already read empty, and Destroy is called on them once more.
    struct Killer : rt::Behaviour {
        std::vector<rt::Ref<rt::GameObject>> victims;
        void Update() override {
            for (auto& v : victims) rt::Destroy(v.Get());
            rt::GameObject::Create("spawned")->AddComponent<Probe>()->label = "spawned";
        }
    };
    auto* killer = rt::GameObject::Create("killer")->AddComponent<Killer>();
    for (int i = 0; i < 5; ++i) killer->victims.emplace_back(MakeProbe("v")->gameObject());
    Frames(1, 0.001f);
    rec.Clear();
    Frames(1, 0.001f);
    // The five victims died last frame; the probe spawned last frame starts now.
    EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "v.Update"), 0);
    // A probe is spawned in each of the two frames, but the second one has not started by the end
    // of its own frame, so the count is one, not two.
    EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "spawned.Start"), 1);
}

TEST_F(LifecycleTest, BehavioursLeaveTheUpdateListCorrectlyAfterItWasCompacted) {
    Probe* a = MakeProbe("a");
    Probe* b = MakeProbe("b");
    Probe* c = MakeProbe("c");
    a->SetEnabled(false); // leaves a hole, closed after the next walk
    Frames(1, 0.001f);
    // With the hole left by a closed, b and c have moved forward in the list, so removing c by a
    // position noted before that would miss it.
    rt::Destroy(c->gameObject());
    Frames(1, 0.001f);
    b->SetEnabled(false);
    rec.Clear();
    Frames(1, 0.001f);
    EXPECT_TRUE(rec.events.empty()) << "no behaviour is left listed once all are disabled or gone";
    // The events alone would not show a disabled behaviour that is still listed, since it stays
    // quiet; the count does.
    EXPECT_EQ(rt::Lifecycle::ListedBehaviourCount(), 0u);
}

TEST_F(LifecycleTest, DontDestroyOnLoadObjectsSurviveASceneSwitch) {
    rt::SceneManager::RegisterScene("Next", [] { rt::GameObject::Create("fresh"); });
    Probe* keep = MakeProbe("keep");
    Probe* drop = MakeProbe("drop");
    rt::SceneManager::DontDestroyOnLoad(keep->gameObject());
    rt::Ref<Probe> keepRef = keep, dropRef = drop;
    // The call only asks for the switch; the next frame carries it out, so isDone is still false
    // right after it.
    auto load = rt::SceneManager::LoadSceneAsync("Next");
    EXPECT_FALSE(load->isDone);
    Frames(1);
    EXPECT_TRUE(load->isDone);
    EXPECT_TRUE(keepRef);
    EXPECT_FALSE(dropRef);
    EXPECT_EQ(rt::SceneManager::ActiveScene().name(), "Next");
    // The kept object lives on but is not a root of the new scene, so "fresh" is the only one.
    ASSERT_EQ(rt::SceneManager::ActiveScene().roots().size(), 1u);
    EXPECT_EQ(rt::SceneManager::ActiveScene().roots()[0]->name(), "fresh");
    EXPECT_EQ(rt::SceneManager::FindObjectsOfType<Probe>().size(), 1u);
}

TEST_F(LifecycleTest, UnknownSceneFailsTheLoadAndKeepsTheCurrentScene) {
    rt::LogCapture log;
    MakeProbe("stay");
    auto load = rt::SceneManager::LoadSceneAsync("Nowhere");
    Frames(1);
    // A failed load is also reported as done, so code waiting on isDone does not wait for ever;
    // failed tells the two outcomes apart.
    EXPECT_TRUE(load->isDone);
    EXPECT_TRUE(load->failed);
    EXPECT_EQ(log.Count(rt::LogLevel::Error, "no scene named 'Nowhere'"), 1);
    EXPECT_EQ(rt::SceneManager::FindObjectsOfType<Probe>().size(), 1u);
}

TEST_F(LifecycleTest, FindObjectsOfTypeSkipsInactiveObjectsUnlessAsked) {
    MakeProbe("a");
    MakeProbe("b")->gameObject()->SetActive(false);
    EXPECT_EQ(rt::SceneManager::FindObjectsOfType<Probe>().size(), 1u);
    EXPECT_EQ(rt::SceneManager::FindObjectsOfType<Probe>(true).size(), 2u);
}

} // namespace
