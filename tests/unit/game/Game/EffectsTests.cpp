// The small effect components: the self-recycling particle effect, timed destruction, drift, spin
// and the replacement on impact.
#include "GameFixture.h"

#include "M/Pool/MObjectPool.h"
#include "game/Game/AutoRecycleParticle.h"
#include "game/Game/MGE_DestroyThisTimed.h"
#include "game/Game/MGE_MoveThis.h"
#include "game/Game/MGE_PrefabOnCollision.h"
#include "game/Game/Rotate.h"
#include "rt/core/Log.h"
#include "rt/core/Scene.h"
#include "rt/core/Template.h"
#include "rt/physics/BoxCollider.h"
#include "rt/physics/Rigidbody.h"
#include "rt/render/MeshRenderer.h"
#include "rt/render/ParticleSystem.h"

using namespace testing_game;
using rt::render::ParticleSystem;
using MODE = AutoRecycleParticle::MODE;
using STATE = AutoRecycleParticle::STATE;

namespace {

// Emits 20 particles a second that live half a second, until stopped.
constexpr const char* kSmokeTemplate = R"({"name": "Smoke", "transform": {"position": [0, 0.5, 0]}, "components": [
    {"type": "rt.ParticleSystem", "fields": {"main": {"startLifetime": {"min": 0.5, "max": 0.5}, "startSpeed": {"min": 0.1, "max": 0.1}},
                                             "emission": {"rateOverTime": 20}}}]})";

class EffectsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        WriteResource("Prefabs/Effects/Smoke.json", kSmokeTemplate);
    }
};

TEST_F(EffectsTest, CreateWithAMissingPathWarnsOnEveryCallAndReturnsNone) {
    rt::LogCapture log;
    for (int call = 1; call <= 2; ++call) {
        // A failed load is not remembered: the second call looks again and warns again, taking the
        // running count from 1 to 2, and no template is stored.
        EXPECT_EQ(AutoRecycleParticle::Create(MODE::CREATE, "Prefabs/Effects/Nothing", nullptr, true, true), nullptr);
        EXPECT_EQ(log.Count(rt::LogLevel::Warning, "[AutoRecycleParticle] Create() not found GameObject with Prefabs/Effects/Nothing"),
                  call);
    }
    EXPECT_EQ(AutoRecycleParticle::LoadedTemplateCount(), 0u);
}

TEST_F(EffectsTest, CreateLoadsATemplateOnceAndReusesIt) {
    AutoRecycleParticle* first = AutoRecycleParticle::Create(MODE::NONE, "Prefabs/Effects/Smoke", nullptr, true, true);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->state(), STATE::PLAY);
    EXPECT_TRUE(first->particle()->isPlaying());

    // The file is gone and the runtime's resources forgot it: the second call must not need them.
    std::filesystem::remove(m_root / "assets/Resources/Prefabs/Effects/Smoke.json");
    rt::Resources::UnloadAll();
    rt::LogCapture log;
    AutoRecycleParticle* second = AutoRecycleParticle::Create(MODE::NONE, "Prefabs/Effects/Smoke", nullptr, false, false);
    ASSERT_TRUE(second);
    // The first effect is still in use, so the pool has to supply another instance. Both come from
    // the one stored template, which is why the template count below stays at 1.
    EXPECT_NE(second, first);
    EXPECT_EQ(log.Count(rt::LogLevel::Warning), 0);
    EXPECT_EQ(AutoRecycleParticle::LoadedTemplateCount(), 1u);
    EXPECT_TRUE(MObjectPool::IsSpawned(first->gameObject()));
    EXPECT_TRUE(MObjectPool::IsSpawned(second->gameObject()));
}

TEST_F(EffectsTest, ACreateEffectPlaysOnceAndGoesBackToThePoolWhenDone) {
    // Six particles leave at time 0 and live 0.3 s, longer than the system's own 0.2 s duration.
    // With playOnAwake off, the effect starts only when the component plays it.
    WriteResource("Prefabs/Effects/Puff.json", R"({"name": "Puff", "components": [{"type": "rt.ParticleSystem", "fields": {
        "main": {"duration": 0.2, "looping": false, "playOnAwake": false, "startLifetime": {"min": 0.3, "max": 0.3}},
        "emission": {"rateOverTime": 0, "bursts": [{"time": 0, "count": 6}]}}}]})");
    rt::GameObject* target = rt::GameObject::Create("Hit");
    target->transform()->SetPosition({2.0f, 0.0f, 1.0f});
    AutoRecycleParticle* puff = AutoRecycleParticle::Create(MODE::CREATE, "Prefabs/Effects/Puff", target, true, true);
    ASSERT_TRUE(puff);
    EXPECT_EQ(puff->transform()->position(), glm::vec3(2.0f, 0.0f, 1.0f));
    Frames(1);
    // A CREATE effect leaves PLAY after a single frame. WAIT_FOR_RECYCLE therefore does not mean
    // that it looks finished: all six particles are still alive.
    EXPECT_EQ(puff->state(), STATE::WAIT_FOR_RECYCLE);
    EXPECT_EQ(puff->particle()->particleCount(), 6);
    // Together with the frame above this makes 19 frames at 60 Hz, just past the 18 that 0.3 s
    // takes, and the effect is still out of the pool. The next two leave time for the particles to
    // go and for the component to notice.
    Frames(18); // 0.3 s of life
    EXPECT_TRUE(MObjectPool::IsSpawned(puff->gameObject()));
    Frames(2);
    EXPECT_FALSE(MObjectPool::IsSpawned(puff->gameObject()));
    EXPECT_EQ(puff->state(), STATE::READY);
    EXPECT_FALSE(puff->gameObject()->activeSelf());

    // Being handed out again must take the same object from READY straight back to PLAY, even
    // without a target.
    AutoRecycleParticle* again = AutoRecycleParticle::Create(MODE::CREATE, "Prefabs/Effects/Puff", nullptr, true, true);
    EXPECT_EQ(again, puff) << "the pooled copy is handed out again";
    EXPECT_EQ(again->state(), STATE::PLAY);
}

TEST_F(EffectsTest, AFollowEffectWhoseTargetIsDeactivatedStopsAndIsRecycledAfterItsLastParticle) {
    rt::GameObject* target = rt::GameObject::Create("Target");
    target->transform()->SetPosition({1.0f, 0.0f, 0.0f});
    AutoRecycleParticle* smoke = AutoRecycleParticle::Create(MODE::FOLLOW, "Prefabs/Effects/Smoke", target, true, true);
    ASSERT_TRUE(smoke);
    EXPECT_EQ(smoke->transform()->position(), glm::vec3(1.0f, 0.5f, 0.0f)) << "the template's offset plus the target's position";
    Frames(1);
    target->transform()->SetPosition({3.0f, 2.0f, 0.0f});
    Frames(20);
    // The template's offset counts only at creation. Following then sets the target's own
    // position, so y is 2 and not 2.5.
    EXPECT_EQ(smoke->transform()->position(), glm::vec3(3.0f, 2.0f, 0.0f));
    // About seven particles have been emitted by now, 20 a second over 21 frames. With none alive
    // the loop below would end at once and prove nothing.
    ASSERT_GT(smoke->particle()->particleCount(), 0);

    target->SetActive(false);
    Frames(1);
    EXPECT_EQ(smoke->state(), STATE::WAIT_FOR_RECYCLE);
    EXPECT_FALSE(smoke->particle()->isEmitting());
    int frames = 0;
    // The bound of 120 frames ends the loop even if the particles never die.
    while (smoke->particle()->particleCount() > 0 && frames < 120) {
        EXPECT_TRUE(MObjectPool::IsSpawned(smoke->gameObject())) << "recycled with particles alive, frame " << frames;
        Frames(1);
        ++frames;
    }
    // Half a second is 30 frames. The youngest particle may be up to three frames old when
    // emission stops, as one leaves every three frames, and one frame has already passed, hence
    // the range of 25 to 31.
    EXPECT_GE(frames, 25) << "the particles ran their half second out";
    EXPECT_LE(frames, 31);
    // The component needs an update with the system empty before it gives the object back.
    Frames(1);
    EXPECT_FALSE(MObjectPool::IsSpawned(smoke->gameObject()));
    EXPECT_EQ(smoke->state(), STATE::READY);
}

TEST_F(EffectsTest, AFollowEffectStopsWhenItsTargetIsDestroyed) {
    rt::GameObject* target = rt::GameObject::Create("Target");
    AutoRecycleParticle* smoke = AutoRecycleParticle::Create(MODE::FOLLOW, "Prefabs/Effects/Smoke", target, true, true);
    Frames(5);
    // A destroyed target has to be noticed just like a deactivated one, within the next frame.
    rt::Destroy(target);
    Frames(1);
    EXPECT_EQ(smoke->state(), STATE::WAIT_FOR_RECYCLE);
}

TEST_F(EffectsTest, PlayWithReSimulateGivesANewSeedAndStopOnlyActsWhilePlaying) {
    AutoRecycleParticle* smoke = AutoRecycleParticle::Create(MODE::NONE, "Prefabs/Effects/Smoke", nullptr, false, false);
    ASSERT_TRUE(smoke);
    ParticleSystem* ps = smoke->particle();
    // Re-simulating switches the automatic seed off and stores a drawn one. That runSeed equals it
    // shows that the seed was in place before the run began.
    smoke->Play(true);
    EXPECT_FALSE(ps->useAutoRandomSeed);
    EXPECT_LT(ps->randomSeed, 2147483647u);
    EXPECT_EQ(ps->runSeed(), ps->randomSeed);
    const uint32_t seed = ps->randomSeed;
    // No Stop comes in between: a Play during a running effect also restarts it with another seed.
    smoke->Play(true);
    EXPECT_NE(ps->randomSeed, seed);

    smoke->Stop();
    EXPECT_EQ(smoke->state(), STATE::WAIT_FOR_RECYCLE);
    // The effect is already waiting, so a second Stop must leave the state as it is.
    smoke->Stop();
    EXPECT_EQ(smoke->state(), STATE::WAIT_FOR_RECYCLE);

    smoke->AddPosition({0.0f, 1.0f, 0.0f});
    smoke->AddRotation({0.0f, 90.0f, 0.0f});
    // A yaw of 90 degrees turns forward from +Z to +X.
    EXPECT_NEAR(smoke->transform()->forward().x, 1.0f, 1e-5f);
}

TEST_F(EffectsTest, DestroyThisTimedDestroysInTheFirstFramePastFiveSeconds) {
    rt::GameObject* go = rt::GameObject::Create("Timed");
    go->AddComponent<MGE_DestroyThisTimed>();
    // The reference turns false once the object is destroyed, so the checks never touch a dangling
    // pointer.
    const rt::Ref<rt::GameObject> ref(go);
    // Steps of 0.5 add up without rounding in binary, so the timer stands at exactly 5 and the
    // strict comparison is really tested. Steps of 1/60 could land on either side.
    Frames(10, 0.5f); // exactly 5 s: not more than 5
    EXPECT_TRUE(ref);
    Frames(1, 0.5f);
    EXPECT_FALSE(ref);
}

TEST_F(EffectsTest, MoveThisDriftsAlongItsOwnOrTheWorldAxes) {
    struct Case {
        bool local;
        glm::vec3 expected;
    };
    // Sixty frames make one second, so each speed is also a distance. Locally, 2 along own X gives
    // world z -2 and 3 along own Z gives world x 3, hence (3, 1, -2); on the world axes the speeds
    // appear unchanged.
    for (const Case& c : {Case{true, {3.0f, 1.0f, -2.0f}}, Case{false, {2.0f, 1.0f, 3.0f}}}) {
        rt::App::Shutdown();
        rt::GameObject* go = rt::GameObject::Create("Drift");
        go->transform()->SetEulerAngles({0.0f, 90.0f, 0.0f}); // own +Z is world +X, own +X is world -Z
        auto* move = go->AddComponent<MGE_MoveThis>();
        move->x_speed = 2.0f;
        move->y_speed = 1.0f;
        move->z_speed = 3.0f;
        move->localMovement = c.local;
        Frames(60);
        const glm::vec3 p = go->transform()->position();
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], c.expected[i], 1e-3f) << (c.local ? "local" : "world") << " axis " << i;
    }

    auto* random = rt::GameObject::Create("Random")->AddComponent<MGE_MoveThis>();
    random->x_speed = 1.0f;
    random->x_rnd = 0.5f;
    Frames(1);
    // The random part spreads the speed to both sides, 1 - 0.5 to 1 + 0.5, and x_actual holds the
    // drawn value after the first frame.
    EXPECT_GE(random->x_actual, 0.5f);
    EXPECT_LE(random->x_actual, 1.5f);
}

TEST_F(EffectsTest, RotateTurnsAboutTheVerticalAxisAtOneHundredDegreesASecond) {
    rt::GameObject* go = rt::GameObject::Create("Spinner");
    go->transform()->SetEulerAngles({10.0f, 20.0f, 0.0f});
    auto* spin = go->AddComponent<Rotate>();
    Frames(30);
    // Half a second at 100 degrees adds 50 to the initial 20. The component starts from the
    // object's own angles, so the tilt of 10 about x survives.
    EXPECT_NEAR(spin->angle.y, 70.0f, 1e-3f);
    EXPECT_NEAR(spin->angle.x, 10.0f, 1e-3f);
    const glm::vec3 euler = go->transform()->eulerAngles();
    EXPECT_NEAR(euler.x, 10.0f, 1e-2f);
    EXPECT_NEAR(euler.y, 70.0f, 1e-2f);
}

TEST_F(EffectsTest, PrefabOnCollisionReplacesTheObjectOnARealContact) {
    WriteResource("Prefabs/Effects/Splash.json", R"({"name": "Splash"})");
    auto splash = rt::Resources::Load<rt::Prefab>("Prefabs/Effects/Splash");
    ASSERT_TRUE(splash);

    rt::GameObject* ground = rt::GameObject::Create("Ground");
    // A box one unit high centred at -0.5 puts the ground's surface at y = 0.
    ground->transform()->SetPosition({0.0f, -0.5f, 0.0f});
    ground->AddComponent<rt::physics::BoxCollider>()->SetSize({20.0f, 1.0f, 20.0f});

    rt::GameObject* rock = rt::GameObject::Create("Rock");
    rock->transform()->SetPosition({1.0f, 2.0f, 0.0f});
    rock->AddComponent<rt::physics::BoxCollider>();
    rock->AddComponent<rt::physics::Rigidbody>();
    rock->AddComponent<rt::MeshRenderer>();
    auto* trail = rt::GameObject::Create("Trail", rock->transform())->AddComponent<ParticleSystem>();
    auto* replace = rock->AddComponent<MGE_PrefabOnCollision>();
    replace->createThis = splash->root();

    Frames(20);
    EXPECT_TRUE(rock->GetComponent<rt::physics::Rigidbody>()) << "still falling";
    int frames = 0;
    // The component removes the Rigidbody on contact, so its absence marks the moment of the hit;
    // the bound keeps a rock that misses from looping forever.
    while (rock->GetComponent<rt::physics::Rigidbody>() && frames < 120) {
        Frames(1);
        ++frames;
    }
    ASSERT_LT(frames, 120) << "the rock never touched the ground";
    EXPECT_FALSE(rock->GetComponent<rt::MeshRenderer>());
    EXPECT_TRUE(rock->GetComponent<MGE_PrefabOnCollision>()) << "the object itself stays";
    ASSERT_EQ(replace->p.size(), 1u);
    // The child's particle system is kept in p and only stops emitting; it is not destroyed with
    // the body and the mesh.
    EXPECT_EQ(replace->p[0].Get(), trail);
    EXPECT_FALSE(trail->isEmitting());

    std::vector<rt::GameObject*> splashes;
    for (rt::GameObject* root : rt::SceneManager::ActiveScene().roots()) {
        // Matches part of the name, so a spawned copy is found even if its name has something
        // added to it.
        if (root->name().find("Splash") != std::string::npos) splashes.push_back(root);
    }
    ASSERT_EQ(splashes.size(), 1u);
    EXPECT_NEAR(splashes[0]->transform()->position().x, 1.0f, 1e-3f);
    // The replacement appears where the rock was at contact, its centre about half a unit above
    // the ground.
    EXPECT_NEAR(splashes[0]->transform()->position().y, 0.5f, 0.1f);
    Frames(30);
    // Without clearing, the splash found before would be counted twice.
    splashes.clear();
    for (rt::GameObject* root : rt::SceneManager::ActiveScene().roots()) {
        if (root->name().find("Splash") != std::string::npos) splashes.push_back(root);
    }
    EXPECT_EQ(splashes.size(), 1u) << "one replacement, however long it lies there";
}

} // namespace
