/*
 * Runs the object pool through the life of its copies: made from a template, handed out, taken
 * back as inactive children of the pool object, and handed out again. The fixture points the
 * assets directory at the test data, empties the resource cache and loads the shell template,
 * which most tests use as the key to one pool. Tests then drive the static pool calls and check
 * the counts of idle and spawned copies next to the state of the objects themselves. Destruction
 * takes effect in two stages, a request and then the freeing, so tests that expect an object to be
 * gone run a frame first.
 */
#include "RuntimeFixture.h"

#include "M/Pool/MObjectPool.h"
#include "M/Pool/MObjectPoolItemAutoRelease.h"
#include "M/Pool/ObjectPoolExtensions.h"
#include "M/Pool/ResourceCache.h"
#include "rt/core/Paths.h"
#include "rt/core/Template.h"
#include "rt/core/TypeRegistry.h"

#include <glm/gtc/epsilon.hpp>

#include <string>

using namespace testing_rt;

namespace {

// Counts the enable and disable callbacks, which lets tests see whether a copy really woke up or
// was merely created. The shell template carries one, and so its copies do too.
class Probe : public rt::Behaviour {
public:
    int enables = 0;
    int disables = 0;
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
};
RT_REGISTER_COMPONENT(Probe, "Tests.Pool.Probe");

class Tag : public rt::Component {};
RT_REGISTER_COMPONENT(Tag, "Tests.Pool.Tag");

const char* kNotSpawned = "[ObjectPool] obj is not spawnedObject";

// Compares each axis within 1e-4, since a world position kept across a change of parent is
// recomputed in floating point.
bool Near(const glm::vec3& a, const glm::vec3& b) { return glm::all(glm::epsilonEqual(a, b, 1e-4f)); }

class ObjectPoolTest : public RuntimeTest {
protected:
    // The assets directory must be switched and the cache emptied before the load; otherwise
    // "Pool/Shell" would be looked up in the wrong place or answered from an earlier entry.
    void SetUp() override {
        RuntimeTest::SetUp();
        m_assets = rt::Paths::AssetsDir();
        rt::Paths::SetAssetsDir(WRECKONING_TEST_DATA "/pool");
        ResourceCache::ResetForTests();
        shell = ResourceCache::Load<rt::GameObject>("Pool/Shell");
        ASSERT_TRUE(shell);
    }
    // The assets directory is shared by the whole process, so the saved path is put back for the
    // tests that follow.
    void TearDown() override {
        RuntimeTest::TearDown();
        ResourceCache::ResetForTests();
        rt::Paths::SetAssetsDir(m_assets);
    }
    // Asking for the instance creates the pool object when there is none yet, so this never needs
    // a pool to be set up first.
    rt::Transform* PoolTransform() { return MObjectPool::instance()->transform(); }

    rt::GameObject* shell = nullptr; // template root of Pool/Shell
    std::filesystem::path m_assets;
};

TEST_F(ObjectPoolTest, InstanceIsOneNamedObjectThatSurvivesSceneLoads) {
    MObjectPool* pool = MObjectPool::instance();
    EXPECT_EQ(pool->gameObject()->name(), "[ObjectPool]");
    EXPECT_EQ(pool->gameObject()->scene(), &rt::SceneManager::PersistentScene());
    EXPECT_EQ(MObjectPool::instance(), pool);

    // An empty scene is enough: the load replaces the active scene, and the pool must outlive that
    // because it sits in the persistent one.
    rt::SceneManager::RegisterScene("Tests.Pool.Next", [] {});
    rt::SceneManager::LoadSceneAsync("Tests.Pool.Next");
    Frames(1);
    EXPECT_EQ(MObjectPool::instance(), pool);
    EXPECT_EQ(rt::SceneManager::FindObjectsOfType<MObjectPool>().size(), 1u);
}

// A pool component already placed in a scene is adopted instead of a second one being created, and
// its object is moved to the persistent scene.
TEST_F(ObjectPoolTest, InstanceTakesAPoolAlreadyInTheScene) {
    auto* placed = rt::GameObject::Create("ScenePool")->AddComponent<MObjectPool>();
    EXPECT_EQ(MObjectPool::instance(), placed);
    EXPECT_EQ(placed->gameObject()->scene(), &rt::SceneManager::PersistentScene());
    rt::GameObject* copy = MObjectPool::Spawn(shell);
    MObjectPool::Recycle(copy);
    // Idle copies are parked under the adopted object, which shows that the static calls work
    // through it too.
    EXPECT_EQ(copy->transform()->parent(), placed->transform());
}

TEST_F(ObjectPoolTest, SpawnMakesACopyAndRecycledCopyIsHandedOutAgain) {
    rt::GameObject* copy = MObjectPool::Spawn(shell);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, shell);
    EXPECT_FALSE(copy->IsTemplate());
    EXPECT_TRUE(copy->activeInHierarchy());
    EXPECT_EQ(copy->transform()->parent(), nullptr) << "a new copy without a parent is a scene root";
    EXPECT_TRUE(Near(copy->transform()->position(), {0, 1, 0}));
    EXPECT_TRUE(MObjectPool::IsSpawned(copy));
    EXPECT_EQ(MObjectPool::CountSpawned(shell), 1);
    EXPECT_EQ(MObjectPool::CountPooled(shell), 0);

    MObjectPool::Recycle(copy);
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_EQ(copy->transform()->parent(), PoolTransform());
    EXPECT_FALSE(MObjectPool::IsSpawned(copy));
    EXPECT_EQ(MObjectPool::CountPooled(shell), 1);
    EXPECT_EQ(MObjectPool::CountSpawned(shell), 0);
    // Recycling deactivates the copy, so its behaviour gets exactly one OnDisable.
    EXPECT_EQ(copy->GetComponent<Probe>()->disables, 1);

    EXPECT_EQ(MObjectPool::Spawn(shell), copy);
    EXPECT_TRUE(copy->activeInHierarchy());
    // One enable from the first spawn and one from being handed out again; the copy is the same
    // object, so its counters carry on.
    EXPECT_EQ(copy->GetComponent<Probe>()->enables, 2);
    EXPECT_EQ(copy->transform()->parent(), PoolTransform()) << "without a parent an idle copy stays where it was";
    EXPECT_EQ(MObjectPool::CountPooled(shell), 0);
}

// A new copy takes over the template's active flag, whereas an idle copy is switched on when it is
// spawned. With an inactive template the first spawn is therefore inactive and the second active,
// though both return the same object.
TEST_F(ObjectPoolTest, NewCopyIsActiveExactlyWhenTheTemplateIs) {
    rt::GameObject* hiddenTemplate = rt::GameObject::Create("Hidden");
    hiddenTemplate->SetActive(false);
    rt::GameObject* copy = MObjectPool::Spawn(hiddenTemplate);
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_TRUE(MObjectPool::IsSpawned(copy));
    MObjectPool::Recycle(copy);
    EXPECT_EQ(MObjectPool::Spawn(hiddenTemplate), copy);
    EXPECT_TRUE(copy->activeSelf()) << "a pooled copy is activated when handed out";
}

TEST_F(ObjectPoolTest, ReparentingKeepsTheWorldPosition) {
    rt::GameObject* holder = rt::GameObject::Create("Holder");
    holder->transform()->SetPosition({10, 0, 0});
    rt::GameObject* other = rt::GameObject::Create("Other");
    other->transform()->SetPosition({0, 0, -4});

    rt::GameObject* copy = MObjectPool::Spawn(shell, holder->transform());
    EXPECT_EQ(copy->transform()->parent(), holder->transform());
    EXPECT_TRUE(Near(copy->transform()->position(), {0, 1, 0}));
    // The world position stays (0, 1, 0), so under a holder at x = 10 the local x becomes 0 - 10 =
    // -10.
    EXPECT_TRUE(Near(copy->transform()->localPosition(), {-10, 1, 0}));

    copy->transform()->SetPosition({3, 3, 3});
    MObjectPool::Recycle(copy);
    // Parking the copy under the pool is a change of parent as well, and must not move it in the
    // world.
    EXPECT_TRUE(Near(copy->transform()->position(), {3, 3, 3}));

    EXPECT_EQ(MObjectPool::Spawn(shell, other->transform()), copy);
    EXPECT_EQ(copy->transform()->parent(), other->transform());
    // The idle copy was in the persistent scene with the pool; getting a parent in the active
    // scene brings it back there.
    EXPECT_EQ(copy->scene(), &rt::SceneManager::ActiveScene());
    // Spawning does not reset a reused copy to the template's position: it is still where its last
    // user left it, at (3, 3, 3).
    EXPECT_TRUE(Near(copy->transform()->position(), {3, 3, 3}));
}

TEST_F(ObjectPoolTest, CopiesDestroyedWhileIdleAreSkipped) {
    MObjectPool::CreatePool(shell, 3);
    // This refers to the pool's live child list, so the three objects are taken out of it below
    // before a destroy or spawn can change it.
    const auto& idle = PoolTransform()->children();
    ASSERT_EQ(idle.size(), 3u);
    // A Ref turns false once its object is freed, which a raw pointer could not report.
    rt::Ref<rt::GameObject> bottom = idle[0]->gameObject();
    rt::Ref<rt::GameObject> middle = idle[1]->gameObject();
    rt::Ref<rt::GameObject> top = idle[2]->gameObject(); // made last: handed out first

    rt::Destroy(top.Get());
    Frames(1);
    EXPECT_FALSE(top);
    EXPECT_EQ(MObjectPool::CountPooled(shell), 2);
    // Idle copies are handed out last in, first out. With the top one freed, the next is the
    // middle one, and the dead entry is passed over.
    EXPECT_EQ(MObjectPool::Spawn(shell), middle.Get());

    rt::Destroy(bottom.Get()); // requested, not yet freed: already gone for the pool
    EXPECT_EQ(MObjectPool::CountPooled(shell), 0);
    // No live idle copy is left, so the pool has to make a new one.
    rt::GameObject* fresh = MObjectPool::Spawn(shell);
    EXPECT_NE(fresh, bottom.Get());
    EXPECT_NE(fresh, middle.Get());
    // The middle copy and the fresh one; the two destroyed copies count neither as idle nor as
    // spawned.
    EXPECT_EQ(MObjectPool::CountSpawned(shell), 2);
}

// Covers three wrong arguments: a copy that is already idle, an object the pool never made, and
// the template itself. Each logs one error and is otherwise ignored.
TEST_F(ObjectPoolTest, RecyclingAnythingButACopyInUseFailsAndChangesNothing) {
    rt::GameObject* copy = MObjectPool::Spawn(shell);
    MObjectPool::Recycle(copy);
    rt::GameObject* stranger = rt::GameObject::Create("Stranger");

    rt::LogCapture log;
    MObjectPool::Recycle(copy);
    MObjectPool::Recycle(stranger);
    MObjectPool::Recycle(shell);
    EXPECT_EQ(log.Count(rt::LogLevel::Error, kNotSpawned), 3);
    // The total equals the number of expected errors, so nothing else was logged on the way.
    EXPECT_EQ(log.Entries().size(), 3u);
    EXPECT_EQ(log.Entries()[0].text, kNotSpawned);
    EXPECT_EQ(MObjectPool::CountPooled(shell), 1) << "the copy is not pooled twice";
    EXPECT_TRUE(stranger->activeSelf());
    EXPECT_EQ(stranger->transform()->parent(), nullptr);
    EXPECT_TRUE(shell->activeSelf());
}

TEST_F(ObjectPoolTest, CreatePoolFillsWithInactiveCopiesAndRestoresTheTemplate) {
    // A scene object as template: its own behaviours notice the temporary deactivation.
    rt::GameObject* sceneTemplate = rt::GameObject::Create("Crate");
    auto* probe = sceneTemplate->AddComponent<Probe>();
    sceneTemplate->transform()->SetLocalPosition({1, 2, 3});

    MObjectPool::CreatePool(sceneTemplate, 3);
    EXPECT_TRUE(sceneTemplate->activeSelf());
    // The template is switched off while the copies are made and then restored. Its probe is
    // enabled by AddComponent and again by the restore, hence 2 enables for 1 disable.
    EXPECT_EQ(probe->disables, 1);
    EXPECT_EQ(probe->enables, 2);
    EXPECT_EQ(MObjectPool::CountPooled(sceneTemplate), 3);
    ASSERT_EQ(PoolTransform()->childCount(), 3);
    for (rt::Transform* t : PoolTransform()->children()) {
        EXPECT_FALSE(t->gameObject()->activeSelf());
        // The copies are taken from the inactive template, so they start inactive and their
        // OnEnable does not run until they are spawned.
        EXPECT_EQ(t->gameObject()->GetComponent<Probe>()->enables, 0) << "idle copies never woke";
        EXPECT_TRUE(Near(t->localPosition(), {1, 2, 3}));
    }

    MObjectPool::CreatePool(sceneTemplate, 5);
    EXPECT_EQ(MObjectPool::CountPooled(sceneTemplate), 3) << "a second CreatePool does nothing";
    // The cast gives the null pointer a type, so that the call resolves to the GameObject form. A
    // null template creates no pool.
    MObjectPool::CreatePool(static_cast<rt::GameObject*>(nullptr), 5);
    EXPECT_EQ(MObjectPool::CountAllPooled(), 3);

    MObjectPool::CreatePool(shell, 2);
    EXPECT_FALSE(shell->IsDestroyRequested());
    EXPECT_TRUE(shell->activeSelf());
    // Three crates and two shells: this count runs over the pools of all templates.
    EXPECT_EQ(MObjectPool::CountAllPooled(), 5);
    EXPECT_EQ(MObjectPool::CountPooled(static_cast<rt::GameObject*>(nullptr)), 0);
}

TEST_F(ObjectPoolTest, DestroyAllRemovesEveryCopyOfTheTemplate) {
    rt::GameObject* sceneTemplate = rt::GameObject::Create("Other");
    rt::Ref<rt::GameObject> a = MObjectPool::Spawn(shell);
    rt::Ref<rt::GameObject> b = MObjectPool::Spawn(shell);
    rt::Ref<rt::GameObject> c = MObjectPool::Spawn(shell);
    rt::Ref<rt::GameObject> kept = MObjectPool::Spawn(sceneTemplate);
    // Leaves two copies in use and one idle, so that DestroyAll has to deal with both kinds.
    MObjectPool::Recycle(c.Get());

    MObjectPool::DestroyAll(shell);
    // The counts fall to zero at once, although the objects themselves are freed only in the frame
    // run below.
    EXPECT_EQ(MObjectPool::CountPooled(shell), 0);
    EXPECT_EQ(MObjectPool::CountSpawned(shell), 0);
    EXPECT_EQ(MObjectPool::CountSpawned(sceneTemplate), 1);
    Frames(1);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    EXPECT_FALSE(c);
    EXPECT_TRUE(kept);
    EXPECT_TRUE(MObjectPool::Spawn(shell)) << "the emptied pool is still usable";
}

TEST_F(ObjectPoolTest, RecycleAllPerTemplateAndForAll) {
    rt::GameObject* other = rt::GameObject::Create("Other");
    for (int i = 0; i < 3; ++i) MObjectPool::Spawn(shell);
    for (int i = 0; i < 2; ++i) MObjectPool::Spawn(other);

    MObjectPool::RecycleAll(shell);
    EXPECT_EQ(MObjectPool::CountSpawned(shell), 0);
    EXPECT_EQ(MObjectPool::CountPooled(shell), 3);
    EXPECT_EQ(MObjectPool::CountSpawned(other), 2);

    // Without an argument it takes back the copies of every template. The shells are idle already,
    // so the two others join them: 3 + 2 = 5.
    MObjectPool::RecycleAll();
    EXPECT_EQ(MObjectPool::CountSpawned(other), 0);
    EXPECT_EQ(MObjectPool::CountAllPooled(), 5);
}

TEST_F(ObjectPoolTest, CopiesDestroyedWhileInUseAreForgotten) {
    rt::GameObject* copy = MObjectPool::Spawn(shell);
    MObjectPool::Spawn(shell);
    rt::Destroy(copy);
    Frames(1);
    // Two were spawned and one was destroyed behind the pool's back, so one is left in use.
    EXPECT_EQ(MObjectPool::CountSpawned(shell), 1);
    rt::LogCapture log;
    MObjectPool::RecycleAll();
    // A dead copy must be dropped quietly; passing it on to Recycle would show here as a log
    // entry.
    EXPECT_EQ(log.Entries().size(), 0u);
    EXPECT_EQ(MObjectPool::CountPooled(shell), 1);
}

// With the template gone there is no pool to return to. Recycling the copy is still valid and logs
// nothing, but it ends the copy's use and requests its destruction, which the next frame
// completes.
TEST_F(ObjectPoolTest, CopyOfAVanishedTemplateIsDestroyedWhenRecycled) {
    rt::GameObject* sceneTemplate = rt::GameObject::Create("Temporary");
    rt::Ref<rt::GameObject> copy = MObjectPool::Spawn(sceneTemplate);
    rt::Destroy(sceneTemplate);
    Frames(1);
    rt::LogCapture log;
    MObjectPool::Recycle(copy.Get());
    EXPECT_EQ(log.Entries().size(), 0u);
    EXPECT_FALSE(MObjectPool::IsSpawned(copy.Get()));
    Frames(1);
    EXPECT_FALSE(copy);
}

TEST_F(ObjectPoolTest, SpawnByPathAndTypedForms) {
    rt::GameObject* byPath = MObjectPool::Spawn("Pool/Shell");
    ASSERT_TRUE(byPath);
    EXPECT_EQ(MObjectPool::CountSpawned(shell), 1) << "the path's template is the cached one";

    Probe* probe = MObjectPool::Spawn<Probe>("Pool/Shell");
    ASSERT_TRUE(probe);
    EXPECT_NE(probe->gameObject(), byPath);
    EXPECT_TRUE(MObjectPool::IsSpawned(probe));

    const Probe* templateProbe = shell->GetComponent<Probe>();
    Probe* typed = MObjectPool::Spawn(templateProbe);
    ASSERT_TRUE(typed);
    EXPECT_NE(typed, templateProbe);
    // The spawn by path, the typed spawn by path and the spawn from the component all share one
    // pool, since a component stands for the game object it sits on.
    EXPECT_EQ(MObjectPool::CountSpawned(templateProbe), 3);
    MObjectPool::Recycle(typed);
    EXPECT_EQ(MObjectPool::CountPooled(templateProbe), 1);

    EXPECT_EQ(MObjectPool::Spawn<MObjectPoolItemAutoRelease>("Pool/Shell"), nullptr) << "the root has no such component";
    rt::LogCapture log;
    EXPECT_EQ(MObjectPool::Spawn("Pool/Missing"), nullptr);
    EXPECT_EQ(log.Count(rt::LogLevel::Warning, "[ResourceCache] Load() load fail : Pool/Missing"), 1);
}

TEST_F(ObjectPoolTest, StartupPoolsAreMadeWhenTheirModeSays) {
    struct Case {
        MObjectPool::StartupPoolMode mode;
        // Expected idle copies right after the host is instantiated, after one frame, and after
        // the explicit calls. Start mode, for example, has 0 before the first frame and 2 after
        // it.
        int afterWake, afterFirstFrame, afterCall;
    };
    const Case cases[] = {
        {MObjectPool::StartupPoolMode::Awake, 2, 2, 2},
        {MObjectPool::StartupPoolMode::Start, 0, 2, 2},
        {MObjectPool::StartupPoolMode::CallManually, 0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // The enum goes into the JSON as its integer value, and the raw string is split around
        // that number.
        const std::string json = R"({"name": "Host", "components": [{"type": "MObjectPool", "fields": {
            "startupPoolMode": )" + std::to_string(static_cast<int>(c.mode)) + R"(,
            "startupPools": [{"size": 2, "prefab": "Pool/Shell"}]}}]})";
        auto host = rt::LoadTemplate(json, "host.json");
        ASSERT_TRUE(host);
        rt::GameObject* pool = rt::Instantiate(*host);
        EXPECT_EQ(MObjectPool::instance(), pool->GetComponent<MObjectPool>());
        // Checked before a frame has run, which is what tells the Awake mode from the Start mode.
        EXPECT_EQ(MObjectPool::CountPooled(shell), c.afterWake);
        Frames(1);
        EXPECT_EQ(MObjectPool::CountPooled(shell), c.afterFirstFrame);
        MObjectPool::CreateStartupPools();
        // The second call must add nothing, including in the modes that have already filled the
        // pool by themselves.
        MObjectPool::CreateStartupPools();
        EXPECT_EQ(MObjectPool::CountPooled(shell), c.afterCall) << "start-up pools are made once";
        // The host has to be gone before the next case, because instance() must then find the next
        // host and that case's counts must start from an empty pool.
        rt::Destroy(pool);
        Frames(1);
    }
}

TEST_F(ObjectPoolTest, AutoReleaseRecyclesAfterItsTimeAndRestartsOnEachSpawn) {
    rt::GameObject* copy = MObjectPool::Spawn("Pool/Auto"); // destroyTime 0.1 s
    ASSERT_TRUE(copy);
    // The test depends on the length of a frame: 0.1 s must not have passed after 3 frames but
    // must have after 8, so a step has to lie roughly between 0.0125 s and 0.033 s.
    Frames(3);
    EXPECT_TRUE(MObjectPool::IsSpawned(copy));
    Frames(5);
    EXPECT_FALSE(MObjectPool::IsSpawned(copy));
    EXPECT_FALSE(copy->activeSelf());

    EXPECT_EQ(MObjectPool::Spawn("Pool/Auto"), copy);
    Frames(3);
    EXPECT_TRUE(MObjectPool::IsSpawned(copy)) << "the count restarted at the spawn";
    Frames(5);
    EXPECT_FALSE(MObjectPool::IsSpawned(copy));
}

TEST_F(ObjectPoolTest, ExtensionsForwardToThePool) {
    using namespace ObjectPoolExtensions;
    const Probe* templateProbe = shell->GetComponent<Probe>();
    CreatePool(templateProbe);
    // CreatePool without a size registers the template but makes no copies ahead of time.
    EXPECT_EQ(CountPooled(templateProbe), 0);
    Probe* a = Spawn(templateProbe);
    rt::GameObject* b = Spawn(shell, nullptr);
    EXPECT_TRUE(IsSpawned(a));
    EXPECT_EQ(CountSpawned(shell), 2);
    Recycle(a);
    // Copy a is idle by now, so this takes back b. It was spawned from the game object and is
    // recycled through the component, as both name the same pool.
    RecycleAll(templateProbe);
    EXPECT_EQ(CountPooled(shell), 2);
    EXPECT_FALSE(IsSpawned(b));
    DestroyAll(shell);
    EXPECT_EQ(CountPooled(shell), 0);
}

} // namespace
