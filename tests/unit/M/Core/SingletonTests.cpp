/*
 * Checks how the singleton bases create, find, remember and give up their one instance. The plain
 * kind is built on first read, also when threads race for it; the scene kind looks for a component
 * in the scene before creating one; the Vantle kinds only find, or keep the first copy. Hooks
 * report through a global pointer to the fixture's recorder, so their order can be compared.
 * Instances outlive a single call, so the tests reset them, load another scene or run frames to
 * see them replaced.
 */
#include "RuntimeFixture.h"

#include "M/Core/MSingleton.h"
#include "M/Core/MSingletonWithMono.h"
#include "M/Core/VantleBehaviour.h"
#include "M/Core/VantleSingleton.h"
#include "rt/core/GameObject.h"
#include "rt/core/TypeRegistry.h"

#include <atomic>
#include <thread>
#include <vector>

using namespace testing_rt;

namespace {

// Components are created by the framework and cannot reach the fixture, so their hooks report
// through this pointer. It is set only while a SingletonTest runs; otherwise Note does nothing.
Recorder* g_rec = nullptr;
void Note(const std::string& e) {
    if (g_rec) g_rec->Add(e);
}

// ---- plain singleton ----

std::atomic<int> g_constructed{0};
// The counters are atomic because a faulty singleton could run the constructor or InternalInit on
// several of the eight threads at once.
std::atomic<int> g_internalInits{0};

class Counter : public M::MSingleton<Counter> {
public:
    Counter() {
        ++g_constructed;
        std::this_thread::yield(); // widen the window for a racing first read
    }
    int value = 0;

protected:
    void InternalInit() override { ++g_internalInits; }
};

TEST(MSingletonTest, FirstReadCreatesOnceAndInitsOnce) {
    // The instance is process-wide and may be left over from another test, so it is dropped before
    // the counters are set to zero; otherwise no construction would be counted.
    Counter::ResetInstanceForTests();
    g_constructed = 0;
    g_internalInits = 0;
    Counter* a = Counter::instance();
    a->value = 7;
    EXPECT_EQ(Counter::instance(), a);
    EXPECT_EQ(Counter::instance()->value, 7);
    EXPECT_EQ(g_constructed, 1);
    EXPECT_EQ(g_internalInits, 1);
}

TEST(MSingletonTest, ConcurrentFirstReadsShareOneInstance) {
    Counter::ResetInstanceForTests();
    g_constructed = 0;
    g_internalInits = 0;
    // The threads spin on this flag so that all of them reach the first read at nearly the same
    // moment, instead of one finishing before the next has started.
    std::atomic<bool> go{false};
    std::vector<Counter*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&, i] {
            while (!go) std::this_thread::yield();
            seen[i] = Counter::instance();
        });
    }
    go = true;
    // Each thread writes only its own slot, and joining makes those writes visible here, so the
    // vector needs no lock.
    for (auto& t : threads) t.join();
    for (Counter* c : seen) EXPECT_EQ(c, seen.front());
    EXPECT_EQ(g_constructed, 1);
    EXPECT_EQ(g_internalInits, 1);
    Counter::ResetInstanceForTests();
}

// ---- scene singleton ----

class Manager : public M::MSingletonWithMono<Manager> {
public:
    int internalInits = 0;
    void Awake() override { Note("Awake"); }

protected:
    void InternalInit() override {
        ++internalInits;
        Note("InternalInit");
    }
};
// The name given here is what appears in brackets as the name of the object that instance()
// creates.
RT_REGISTER_COMPONENT(Manager, "Tests.Singleton.Manager");

class SingletonTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        g_rec = &rec;
        rt::SceneManager::RegisterScene("Tests.Singleton.Next", [] {});
    }
    // The recorder is detached first, so hooks that run during the base teardown record nothing.
    // The playing flag is global and one test turns it off, so it is turned on again here.
    void TearDown() override {
        g_rec = nullptr;
        rt::App::SetPlaying(true);
        RuntimeTest::TearDown();
    }
    void LoadNextScene() {
        // The call only requests the scene; the switch happens during the frame that follows, so
        // the helper has to run one.
        rt::SceneManager::LoadSceneAsync("Tests.Singleton.Next");
        Frames(1);
    }
    Recorder rec;
};

TEST_F(SingletonTest, MonoCreatesOneNamedPersistentObject) {
    Manager* m = Manager::instance();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->gameObject()->name(), "[Tests.Singleton.Manager]");
    EXPECT_EQ(m->gameObject()->scene(), &rt::SceneManager::PersistentScene());
    EXPECT_EQ(Manager::instance(), m);
    EXPECT_EQ(m->internalInits, 1);
    EXPECT_EQ(rt::SceneManager::FindObjectsOfType<Manager>().size(), 1u);
    // The component wakes while it is added, before the framework names it and calls InternalInit.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"Awake", "InternalInit"}));

    LoadNextScene();
    EXPECT_EQ(Manager::instance(), m) << "a created instance survives scene loads";
}

TEST_F(SingletonTest, MonoCreatedWhileNotPlayingStaysInTheActiveScene) {
    // Only an instance created while playing moves to the persistent scene. Created in this state,
    // it belongs to the active scene like any other object.
    rt::App::SetPlaying(false);
    Manager* m = Manager::instance();
    EXPECT_EQ(m->gameObject()->scene(), &rt::SceneManager::ActiveScene());
}

TEST_F(SingletonTest, MonoFoundInSceneKeepsItsNameAndGoesWithTheScene) {
    auto* placed = rt::GameObject::Create("Placed")->AddComponent<Manager>();
    rt::LogCapture log;
    EXPECT_EQ(Manager::instance(), placed);
    EXPECT_EQ(placed->gameObject()->name(), "Placed");
    // InternalInit belongs to the creation path: a component that was placed in the scene and
    // merely found does not get it.
    EXPECT_EQ(placed->internalInits, 0);
    EXPECT_EQ(placed->gameObject()->scene(), &rt::SceneManager::ActiveScene());
    EXPECT_EQ(log.Count(rt::LogLevel::Error), 0);

    // The placed object goes away with its scene, so the remembered pointer must not be used
    // again. The next read finds nothing in the new scene and creates a fresh instance, which does
    // run InternalInit.
    LoadNextScene();
    Manager* next = Manager::instance();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->gameObject()->name(), "[Tests.Singleton.Manager]");
    EXPECT_EQ(next->internalInits, 1);
}

TEST_F(SingletonTest, MonoWithTwoInSceneLogsAndUsesTheFirst) {
    auto* first = rt::GameObject::Create("First")->AddComponent<Manager>();
    rt::GameObject::Create("Second")->AddComponent<Manager>();
    rt::LogCapture log;
    EXPECT_EQ(Manager::instance(), first);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].level, rt::LogLevel::Error);
    EXPECT_EQ(log.Entries()[0].text,
              "[Singleton] Something went really wrong  - there should never be more than 1 singleton! "
              "Reopenning the scene might fix it.");
    EXPECT_EQ(Manager::instance(), first);
    EXPECT_EQ(log.Entries().size(), 1u) << "a remembered instance needs no look-up";
}

TEST_F(SingletonTest, MonoDestroyedCountsAsMissing) {
    Manager* m = Manager::instance();
    // Destroy only requests the destruction, so the old object still exists when the next line
    // asks for an instance. After the frame just the replacement is left.
    rt::Destroy(m->gameObject());
    Manager* replacement = Manager::instance();
    EXPECT_NE(replacement, m) << "one whose destruction was requested is not handed out";
    Frames(1);
    EXPECT_EQ(Manager::instance(), replacement);
    EXPECT_EQ(rt::SceneManager::FindObjectsOfType<Manager>().size(), 1u);
}

// ---- Vantle family ----

class Hooks : public Vantle::VantleBehaviour {
protected:
    void OnAwake() override { Note("OnAwake"); }
    void OnStart() override { Note("OnStart"); }
    void OnUpdate() override { Note("OnUpdate"); }
};
RT_REGISTER_COMPONENT(Hooks, "Tests.Singleton.Hooks");

class Hud : public Vantle::Singleton<Hud> {};
RT_REGISTER_COMPONENT(Hud, "Tests.Singleton.Hud");

class Keeper : public Vantle::SingletonPersist<Keeper> {};
RT_REGISTER_COMPONENT(Keeper, "Tests.Singleton.Keeper");

TEST_F(SingletonTest, VantleBehaviourRunsItsHooksFromTheLifeCycle) {
    rt::GameObject::Create("h")->AddComponent<Hooks>();
    EXPECT_EQ(rec.events, (std::vector<std::string>{"OnAwake"}));
    // OnAwake has already run inside AddComponent. The first frame brings OnStart and then
    // OnUpdate, the second only OnUpdate, which makes two updates for two frames.
    Frames(2);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"OnAwake", "OnStart", "OnUpdate", "OnUpdate"}));
}

TEST_F(SingletonTest, VantleSingletonFindsButNeverCreates) {
    // With no Hud in the scene the answer is null and no object is created, so callers have to
    // check the result.
    EXPECT_EQ(Hud::Instance(), nullptr);
    EXPECT_EQ(rt::SceneManager::FindObjectsOfType<Hud>().size(), 0u);
    auto* hud = rt::GameObject::Create("Hud")->AddComponent<Hud>();
    EXPECT_EQ(Hud::Instance(), hud);
    rt::Destroy(hud->gameObject());
    Frames(1);
    EXPECT_EQ(Hud::Instance(), nullptr);
}

TEST_F(SingletonTest, SingletonPersistKeepsTheFirstCopyAndRemovesLaterOnes) {
    // The scene's builder adds a second Keeper, as reloading a scene that contains one would. The
    // first lives in the persistent scene and is still there when the copy wakes.
    rt::SceneManager::RegisterScene("Tests.Singleton.WithKeeper",
                                    [] { rt::GameObject::Create("Keeper2")->AddComponent<Keeper>(); });
    auto* first = rt::GameObject::Create("Keeper1")->AddComponent<Keeper>();
    EXPECT_EQ(Keeper::Instance(), first);
    EXPECT_EQ(first->gameObject()->scene(), &rt::SceneManager::PersistentScene());

    rt::SceneManager::LoadSceneAsync("Tests.Singleton.WithKeeper");
    Frames(1); // the new scene is built at the end of this frame; its copy wakes and removes itself
    const auto copies = rt::SceneManager::FindObjectsOfType<Keeper>();
    EXPECT_EQ(copies, std::vector<Keeper*>{first}) << "the second copy's destruction is pending";
    Frames(1);
    EXPECT_EQ(rt::SceneManager::FindObjectsOfType<Keeper>(), std::vector<Keeper*>{first});
    EXPECT_EQ(Keeper::Instance(), first);
    EXPECT_EQ(first->gameObject()->name(), "Keeper1");
}

} // namespace
