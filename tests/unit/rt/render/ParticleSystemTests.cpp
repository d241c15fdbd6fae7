// Particle systems: emission counts, lifetimes, seeded repeats, children, over-lifetime modules,
// play on awake, and how they are drawn.
#include "RenderFixture.h"

#include "rt/core/Random.h"
#include "rt/render/ParticleSystem.h"

#include <functional>

using namespace testing_render;
using rt::render::ParticleSystem;

namespace {

class ParticleTest : public RenderTest {
protected:
    // A system whose settings are made by `configure` before it wakes (so play on awake sees them).
    static ParticleSystem* MakeSystem(const std::function<void(ParticleSystem&)>& configure = {}, rt::Transform* parent = nullptr,
                                      const glm::vec3& position = {0.0f, 1.6f, 0.0f}) {
        rt::GameObject* go = rt::GameObject::Create("Particles", parent);
        // The object must be inactive before the component is added. Otherwise the system could
        // wake and start playing before `configure` has run.
        go->SetActive(false);
        go->transform()->SetPosition(position);
        auto* ps = go->AddComponent<ParticleSystem>();
        // Equal ends make each range a constant, and the rate is set to zero below. A test
        // therefore gets just the emission it asks for, and its particles live 10 seconds, longer
        // than the short runs here.
        ps->main.startLifetime = {10.0f, 10.0f};
        ps->main.startSpeed = {1.0f, 1.0f};
        ps->main.startSize = {0.1f, 0.1f};
        ps->emission.rateOverTime = 0.0f;
        if (configure) configure(*ps);
        go->SetActive(true);
        return ps;
    }
    // Replaces the whole burst list with one burst at time 0, so earlier entries are lost.
    static void Burst(ParticleSystem& ps, int count) { ps.emission.bursts = {{0.0f, count}}; }
};

TEST_F(ParticleTest, BurstsAndRateEmitTheRightCounts) {
    struct Case {
        const char* name;
        std::function<void(ParticleSystem&)> configure;
        int frames;
        int expected;
    };
    const Case cases[] = {
        {"a burst at 0 fires in the first frame", [](ParticleSystem& p) { Burst(p, 12); }, 1, 12},
        {"rate over time", [](ParticleSystem& p) { p.emission.rateOverTime = 30.0f; }, 90, 45},
        {"two bursts in one cycle",
         [](ParticleSystem& p) {
             // 72 frames are 1.2 seconds, past the end of the 1 second run. Looping would fire the
             // first burst again and give 17 instead of 12.
             p.main.duration = 1.0f;
             p.main.looping = false;
             p.emission.bursts = {{0.0f, 5}, {0.5f, 7}};
         },
         72, 12},
        {"a burst each looped cycle",
         [](ParticleSystem& p) {
             // In 1.2 seconds the 0.5 second cycle starts at 0, 0.5 and 1.0, so 3 * 4 = 12.
             p.main.duration = 0.5f;
             Burst(p, 4);
         },
         72, 12},
        {"the start delay holds emission back",
         [](ParticleSystem& p) {
             // 25 frames are about 0.42 seconds, still inside the delay, so even the burst at time
             // 0 must wait.
             p.main.startDelay = 0.5f;
             p.main.duration = 10.0f;
             Burst(p, 3);
         },
         25, 0},
        {"emission beyond maxParticles is dropped",
         [](ParticleSystem& p) {
             p.main.maxParticles = 10;
             Burst(p, 100);
         },
         1, 10},
        {"emission off", [](ParticleSystem& p) {
             Burst(p, 100);
             p.emission.enabled = false;
         },
         10, 0},
    };
    for (const Case& c : cases) {
        // Starts each case from a fresh runtime, so that nothing carries over from the one before.
        rt::App::Shutdown();
        ParticleSystem* ps = MakeSystem(c.configure);
        Frames(c.frames);
        EXPECT_EQ(ps->particleCount(), c.expected) << c.name;
    }
}

TEST_F(ParticleTest, LifetimeEndsParticlesAfterStop) {
    ParticleSystem* ps = MakeSystem([](ParticleSystem& p) {
        p.main.startLifetime = {0.5f, 0.5f};
        p.emission.rateOverTime = 60.0f;
    });
    Frames(20);
    EXPECT_GT(ps->particleCount(), 10);
    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_FALSE(ps->isEmitting());
    // Stop ends emission and playing at once, but the living particles go on ageing in later
    // frames. IsAlive reports those, while isPlaying does not.
    EXPECT_TRUE(ps->IsAlive());
    // A lifetime of 0.5 seconds is 30 frames. The youngest particle was born by the last frame
    // before Stop, so it is still there after 29 more frames (0.483 s) and gone after 31 (0.517
    // s).
    Frames(29);
    EXPECT_GT(ps->particleCount(), 0) << "the youngest particle is not half a second old yet";
    Frames(2);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isStopped());
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticleTest, ARunThatDoesNotLoopStopsByItselfOnceItsParticlesDied) {
    ParticleSystem* ps = MakeSystem([](ParticleSystem& p) {
        p.main.duration = 0.1f;
        p.main.looping = false;
        p.main.startLifetime = {0.2f, 0.2f};
        Burst(p, 5);
    });
    // Emission ends after 0.1 seconds, about 6 frames, and the particles last about 12. At frame
    // 10 the system therefore counts as playing without emitting. By frame 14 the burst has died
    // and the state turns to stopped.
    Frames(10);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_EQ(ps->particleCount(), 5);
    Frames(4);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isStopped());
    ps->Play();
    EXPECT_TRUE(ps->isEmitting()) << "Play after the run ended begins a new one";
}

TEST_F(ParticleTest, ClearAndStopAndClearRemoveTheParticlesAtOnce) {
    ParticleSystem* ps = MakeSystem([](ParticleSystem& p) { p.emission.rateOverTime = 60.0f; });
    Frames(10);
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);
    // Clear removes particles without touching the play state, so the next ten frames fill the
    // system again before the stop below.
    EXPECT_TRUE(ps->isPlaying());
    Frames(10);
    ps->Stop(true, ParticleSystem::StopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isStopped());
}

// Copies the positions of the living particles in stored order, so the result survives a restart
// and comparing two results also compares their order. The loop is bounded by particleCount, not
// by the size of particles().
std::vector<glm::vec3> Positions(const ParticleSystem& ps) {
    std::vector<glm::vec3> out;
    for (int i = 0; i < ps.particleCount(); ++i) out.push_back(ps.particles()[i].position);
    return out;
}

// Exact equality works because both runs use the same seed and the same 45 frame steps. Speed,
// lifetime and the spawn point inside the sphere all vary, so a random number drawn in a different
// order would show up in the positions.
TEST_F(ParticleTest, ARestartWithTheSameSeedRepeatsExactly) {
    ParticleSystem* ps = MakeSystem([](ParticleSystem& p) {
        p.useAutoRandomSeed = false;
        p.randomSeed = 1234;
        p.main.startSpeed = {0.5f, 3.0f};
        p.main.startLifetime = {0.3f, 2.0f};
        p.emission.rateOverTime = 40.0f;
        Burst(p, 20);
        p.shape.shapeType = rt::render::ShapeType::Sphere;
        p.shape.radius = 0.5f;
    });
    Frames(45);
    const std::vector<glm::vec3> first = Positions(*ps);
    ASSERT_FALSE(first.empty());

    // Simulating zero seconds with a restart rewinds the system and leaves it paused, so Play has
    // to follow before frames advance it.
    ps->Simulate(0.0f, true, true);
    ps->Play();
    Frames(45);
    EXPECT_EQ(Positions(*ps), first);

    // The new seed is set before the restart, so the next run can begin with it.
    ps->randomSeed = 99;
    ps->Simulate(0.0f, true, true);
    ps->Play();
    Frames(45);
    EXPECT_NE(Positions(*ps), first) << "another seed, another run";
}

TEST_F(ParticleTest, AutomaticSeedsComeFromTheRunsRandomSource) {
    std::vector<glm::vec3> runs[2];
    for (auto& run : runs) {
        rt::App::Shutdown();
        // The shared random source must be seeded before the system is made, since the system
        // takes its own seed from there. Both passes then start from the same state and must give
        // equal positions.
        rt::Random::Seed(7);
        ParticleSystem* ps = MakeSystem([](ParticleSystem& p) {
            p.main.startSpeed = {0.5f, 3.0f};
            Burst(p, 10);
        });
        Frames(5);
        run = Positions(*ps);
    }
    EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(ParticleTest, ChildSystemsFollowPlayStopAndSimulate) {
    auto quiet = [](ParticleSystem& p) {
        p.main.playOnAwake = false;
        Burst(p, 3);
    };
    ParticleSystem* parent = MakeSystem(quiet);
    // The three systems form a chain, so the test shows that calls on the parent reach the
    // grandchild and not just direct children.
    ParticleSystem* child = MakeSystem(quiet, parent->transform());
    ParticleSystem* grandchild = MakeSystem(quiet, child->transform());
    Frames(1);
    EXPECT_TRUE(parent->isStopped() && child->isStopped() && grandchild->isStopped());

    parent->Play(false);
    EXPECT_TRUE(parent->isPlaying());
    EXPECT_TRUE(child->isStopped()) << "without children";

    // The parent is already playing here. The call must still go down to the stopped descendants.
    parent->Play();
    EXPECT_TRUE(child->isPlaying() && grandchild->isPlaying());
    Frames(1);
    EXPECT_EQ(parent->particleCount(), 3);
    EXPECT_EQ(parent->particleCountWithChildren(), 9);

    parent->Stop();
    EXPECT_TRUE(parent->isStopped() && child->isStopped() && grandchild->isStopped());
    EXPECT_EQ(parent->particleCountWithChildren(), 9) << "StopEmitting keeps what is alive";

    // The restart discards the nine particles kept by Stop and fires the three bursts again. The
    // total is 9, not 18, and the systems are left paused.
    parent->Simulate(0.5f, true, true);
    EXPECT_TRUE(parent->isPaused() && child->isPaused() && grandchild->isPaused());
    EXPECT_EQ(parent->particleCountWithChildren(), 9);
    Frames(5);
    EXPECT_NEAR(grandchild->time(), 0.5f, 1e-4f) << "paused systems do not advance";

    // The child was paused by Simulate. It must stay so when the parent plays, because an inactive
    // branch is skipped.
    child->gameObject()->SetActive(false);
    parent->Play();
    EXPECT_TRUE(child->isPaused()) << "inactive descendants are not reached";
}

TEST_F(ParticleTest, SizeAndColourOverLifetimeRunFromStartToEnd) {
    ParticleSystem* ps = MakeSystem([](ParticleSystem& p) {
        p.sizeOverLifetime = {true, 2.0f, 0.25f};
        p.colorOverLifetime = {true, glm::vec4(1.0f, 0.5f, 1.0f, 1.0f), glm::vec4(0.5f, 1.0f, 0.0f, 0.0f)};
    });
    // The particle is filled in by hand and no frame runs, so SizeOf and ColorOf are tested as
    // plain functions of age and lifetime.
    rt::render::Particle p;
    p.startSize = 0.4f;
    p.startColor = {1.0f, 1.0f, 0.5f, 0.8f};
    p.lifetime = 2.0f;
    struct Case {
        float age, size;
        glm::vec4 color;
    };
    // The modules multiply the start values by a factor blended along age / lifetime. At age 1 of
    // 2 the size factor is (2 + 0.25) / 2 = 1.125, so 0.4 becomes 0.45. The alpha factor is 0.5,
    // so 0.8 becomes 0.4.
    for (const Case& c : {Case{0.0f, 0.8f, {1.0f, 0.5f, 0.5f, 0.8f}}, Case{1.0f, 0.45f, {0.75f, 0.75f, 0.25f, 0.4f}},
                          Case{2.0f, 0.1f, {0.5f, 1.0f, 0.0f, 0.0f}}}) {
        p.age = c.age;
        EXPECT_FLOAT_EQ(ps->SizeOf(p), c.size) << c.age;
        const glm::vec4 color = ps->ColorOf(p);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(color[i], c.color[i]) << c.age << " channel " << i;
    }
    ps->sizeOverLifetime.enabled = false;
    ps->colorOverLifetime.enabled = false;
    EXPECT_FLOAT_EQ(ps->SizeOf(p), 0.4f);
    EXPECT_EQ(ps->ColorOf(p), p.startColor);
}

TEST_F(ParticleTest, PlayOnAwakePlaysWheneverTheSystemIsEnabled) {
    ParticleSystem* eager = MakeSystem([](ParticleSystem& p) { Burst(p, 2); });
    ParticleSystem* waiting = MakeSystem([](ParticleSystem& p) {
        p.main.playOnAwake = false;
        Burst(p, 2);
    });
    EXPECT_TRUE(eager->isPlaying());
    EXPECT_TRUE(waiting->isStopped());
    Frames(1);
    EXPECT_EQ(eager->particleCount(), 2);
    EXPECT_EQ(waiting->particleCount(), 0);

    // Stopping first matters. Otherwise isPlaying could still be true from the first run and would
    // say nothing about the object being enabled again.
    eager->Stop(true, ParticleSystem::StopBehavior::StopEmittingAndClear);
    eager->gameObject()->SetActive(false);
    eager->gameObject()->SetActive(true);
    EXPECT_TRUE(eager->isPlaying()) << "a pooled effect plays again when it is spawned again";
}

TEST_F(ParticleTest, GravityPullsByTheModifierTimesTheWorldsGravity) {
    ParticleSystem* ps = MakeSystem([](ParticleSystem& p) {
        p.main.startSpeed = {0.0f, 0.0f};
        p.main.gravityModifier = 0.5f;
        p.main.simulationSpace = rt::render::SimulationSpace::World;
        Burst(p, 1);
    });
    Frames(61); // born in the first frame, then one second of fall
    ASSERT_EQ(ps->particleCount(), 1);
    // The start speed is zero, so the velocity is gravity alone: -9.81 * 0.5 * 1 s = -4.905. One
    // step more or less would be off by about 0.08, far beyond the tolerance.
    EXPECT_NEAR(ps->particles()[0].velocity.y, -9.81f * 0.5f, 1e-3f);
}

TEST_F(ParticleTest, ConesEmitAlongTheObjectsForwardAxis) {
    ParticleSystem* ps = MakeSystem([](ParticleSystem& p) {
        p.shape.shapeType = rt::render::ShapeType::Cone;
        p.shape.angle = 10.0f;
        p.shape.radius = 0.0f;
        p.main.simulationSpace = rt::render::SimulationSpace::World;
        Burst(p, 50);
    });
    ps->transform()->SetEulerAngles({0.0f, 90.0f, 0.0f}); // forward is now +X
    // The system woke before it was turned, so it is rewound here and the burst fires with the new
    // rotation.
    ps->Simulate(0.0f, true, true);
    ps->Play();
    Frames(1);
    ASSERT_EQ(ps->particleCount(), 50);
    for (int i = 0; i < 50; ++i) {
        const glm::vec3 dir = glm::normalize(ps->particles()[i].velocity);
        // For a unit vector, x is the cosine of its angle to +X. Staying within 10 degrees
        // therefore means x is at least about 0.985, less a little for rounding.
        EXPECT_GE(dir.x, std::cos(glm::radians(10.0f)) - 1e-4f) << i;
    }
    const rt::Bounds b = ps->bounds();
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(b.Contains(ps->particles()[i].position)) << i;
}

// ----- Drawing -----

TEST_F(ParticleTest, ParticlesOfOneMaterialAreOneDrawCall) {
    auto flash = rt::Material::Create(rt::MaterialShader::Unlit);
    flash->blend = rt::BlendMode::Additive;
    for (const int n : {1, 50, 500}) {
        rt::App::Shutdown();
        MakeCamera({0.0f, 1.6f, -5.0f}, glm::vec3(0.0f), rt::CameraClearFlags::SolidColor);
        MakeSystem([&](ParticleSystem& p) {
            p.main.maxParticles = n;
            // The cap is raised or lowered to n along with the burst, so the default limit cannot
            // cut the larger bursts.
            Burst(p, n);
            p.SetMaterial(flash);
        });
        const rt::render::FrameStats stats = RenderOnce();
        EXPECT_EQ(stats.drawCalls, 1u) << n << " particles";
        EXPECT_EQ(stats.particles, static_cast<uint32_t>(n));
        // Each particle is drawn as a quad of two triangles, so 500 particles give 1000 triangles
        // in one draw.
        EXPECT_EQ(stats.triangles, static_cast<uint32_t>(2 * n));
    }

    // Three systems sharing the material are still one draw; a second material adds one.
    rt::App::Shutdown();
    MakeCamera({0.0f, 1.6f, -5.0f}, glm::vec3(0.0f), rt::CameraClearFlags::SolidColor);
    for (int i = 0; i < 3; ++i) {
        MakeSystem([&](ParticleSystem& p) {
            Burst(p, 10);
            p.SetMaterial(flash);
        }, nullptr, {static_cast<float>(i) - 1.0f, 1.6f, 0.0f});
    }
    EXPECT_EQ(RenderOnce().drawCalls, 1u);
    // No material is set here, so this system cannot join the flash batch. The totals become 3 *
    // 10 + 10 = 40 particles in two draws.
    MakeSystem([&](ParticleSystem& p) { Burst(p, 10); });
    const rt::render::FrameStats stats = RenderOnce();
    EXPECT_EQ(stats.drawCalls, 2u);
    EXPECT_EQ(stats.particles, 40u);
    const auto& batches = rt::render::RenderSystem::Active()->lastPlan().cameras.at(0).particleBatches;
    ASSERT_EQ(batches.size(), 2u);
    // The sum is checked because the order of the two batches is left open.
    EXPECT_EQ(batches[0].systems + batches[1].systems, 4u);
}

TEST_F(ParticleTest, StoppedDisabledAndUnseenSystemsDrawNothing) {
    MakeCamera({0.0f, 1.6f, -5.0f}, glm::vec3(0.0f), rt::CameraClearFlags::SolidColor);
    ParticleSystem* ps = MakeSystem([](ParticleSystem& p) { p.emission.rateOverTime = 60.0f; });
    EXPECT_GT(RenderOnce().particles, 0u);

    ps->SetEnabled(false);
    // Taken after disabling, so the ten frames that follow must leave exactly this count, with
    // neither births nor deaths.
    const int before = ps->particleCount();
    EXPECT_EQ(RenderOnce().particles, 0u);
    Frames(10);
    EXPECT_EQ(ps->particleCount(), before) << "a disabled system does not advance";
    ps->SetEnabled(true);
    EXPECT_GT(RenderOnce().particles, 0u);

    ps->transform()->SetPosition({0.0f, 1.6f, -50.0f}); // behind the camera
    // Removes the particles born in view. The system goes on playing, so the zero below comes from
    // it being out of sight and not from it being stopped.
    ps->Clear();
    EXPECT_EQ(RenderOnce().drawCalls, 0u);

    // Now the reverse: the system is back in view but empty. It is stopped before it moves, so
    // nothing can be born in front of the camera.
    ps->Stop(true, ParticleSystem::StopBehavior::StopEmittingAndClear);
    ps->transform()->SetPosition({0.0f, 1.6f, 0.0f});
    const rt::render::FrameStats stats = RenderOnce();
    EXPECT_EQ(stats.drawCalls, 0u);
    EXPECT_EQ(stats.particles, 0u);
}

} // namespace
