// A hit is felt: damaged pieces darken with their health, loose pieces crumble a few at a time at
// varied pitches, and a large cut-off cluster is tipped over.
#include "GameFixture.h"

#include "game/Control/ModelControl.h"
#include "game/Game/DemolitionFeedback.h"
#include "game/Game/DemolitionModel.h"
#include "kits/fracture/Connectivity.h"
#include "kits/fracture/FractureCallbacks.h"
#include "kits/fracture/LatticeAsset.h"
#include "kits/fracture/LooseCluster.h"
#include "kits/fracture/RigidRoot.h"
#include "rt/audio/Audio.h"
#include "rt/audio/NullAudioDevice.h"
#include "rt/core/GameObject.h"
#include "rt/core/Log.h"
#include "rt/render/MeshRenderer.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using testing_game::GameTest;

// The tint runs from 1 at full health down to the darkest value at none: darkest + (1 - darkest) *
// health / max. For 50 of 100 with 0.45 that is 0.45 + 0.55 * 0.5 = 0.725. Health outside 0 to max
// is clamped, so -20 gives 0.45 and 150 gives 1. A maximum of 0 gives 1, no darkening, instead of
// a division by zero.
TEST(DemolitionFeedbackTint, DarkensLinearlyWithTheHealthLost) {
    const struct {
        float health, max, darkest, tint;
    } cases[] = {
        {100, 100, 0.45f, 1.0f},    {50, 100, 0.45f, 0.725f}, {0, 100, 0.45f, 0.45f}, {-20, 100, 0.45f, 0.45f},
        {150, 100, 0.45f, 1.0f},    {15, 30, 0.2f, 0.6f},     {10, 0, 0.45f, 1.0f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(DemolitionFeedback::DamageTint(c.health, c.max, c.darkest), c.tint, 1e-5f)
            << c.health << " of " << c.max << ", darkest " << c.darkest;
    }
}

// A column of 6 pieces at health 100 with the feedback on its root; sound on, null device.
class DemolitionFeedbackTest : public GameTest {
protected:
    // The null device goes in before the game starts, so plays are recorded and not heard. The
    // asset is set on the root before Connectivity, the model and the feedback are added to the
    // same object, and one frame runs before a test touches the pieces.
    void SetUp() override {
        GameTest::SetUp();
        rt::Audio::UseNullDevice();
        UseGame();
        WriteResource("Materials/LoosePieceGlow.mat", R"({"shader": "glow", "color": [1, 0.6, 0.2, 1]})");
        Quarr::Control::ModelControl::InstallFractureCallbacks();
        rt::GameObject* go = rt::GameObject::Create("Column");
        go->AddComponent<kits::fracture::RigidRoot>()->SetAsset(kits::fracture::MakeLatticeAsset({1, 6, 1}, glm::vec3(0.5f)));
        connectivity = go->AddComponent<kits::fracture::Connectivity>();
        go->AddComponent<DemolitionModel>()->Init();
        feedback = go->AddComponent<DemolitionFeedback>();
        // A clip made in memory, 2205 samples at 22050 Hz or a tenth of a second, so no sound file
        // is needed.
        feedback->m_crumbleClip = rt::AssetRef<rt::AudioClip>(
            std::make_shared<rt::AudioClip>("crumble", 22050, 1, std::vector<int16_t>(2205, 1000)));
        Frames(1);
    }
    void TearDown() override {
        // The callbacks are global and would outlive this test's objects, so they are reset before
        // the fixture is torn down.
        kits::fracture::FractureCallbacks::Global() = {};
        GameTest::TearDown();
    }
    // Counts the plays recorded so far, so tests compare two readings instead of expecting a
    // total.
    size_t Played() const { return rt::Audio::Recorder()->Plays().size(); }
    // Returns a copy, so a colour read before the damage stays as the reference afterwards.
    glm::vec4 Colour(uint32_t piece) const {
        return connectivity->PieceTransform(piece)->gameObject()->GetComponent<rt::MeshRenderer>()->color();
    }

    kits::fracture::Connectivity* connectivity = nullptr;
    DemolitionFeedback* feedback = nullptr;
};

TEST_F(DemolitionFeedbackTest, ADamagedPieceShowsItsRemainingHealth) {
    const glm::vec4 whole = Colour(3);
    const glm::vec4 neighbour = Colour(2);
    connectivity->Graph()->DamagePiece(3, 50.0f);
    Frames(1);
    const float tint = DemolitionFeedback::DamageTint(50.0f, 100.0f, feedback->m_darkest);
    // Guards the checks below: with a tint of 1 they would pass even if nothing darkened.
    ASSERT_LT(tint, 1.0f);
    EXPECT_NEAR(Colour(3).r, whole.r * tint, 1e-5f);
    EXPECT_NEAR(Colour(3).g, whole.g * tint, 1e-5f);
    EXPECT_FLOAT_EQ(Colour(3).a, whole.a);
    EXPECT_EQ(Colour(2), neighbour) << "untouched";
    // The damage adds up, 50 + 30 of 100, leaving 20. The expected colour is again the original
    // one times the tint, so tints must not be multiplied onto an already darkened colour.
    connectivity->Graph()->DamagePiece(3, 30.0f);
    Frames(1);
    EXPECT_NEAR(Colour(3).r, whole.r * DemolitionFeedback::DamageTint(20.0f, 100.0f, feedback->m_darkest), 1e-5f)
        << "darker with every hit";
}

TEST_F(DemolitionFeedbackTest, ACollapseCrumblesAtMostTheLimitInAFrameAtVariedPitches) {
    feedback->m_crumblesPerFrame = 3;
    const size_t before = Played();
    connectivity->Graph()->BreakPiece(0); // the foot: all six pieces leave the model
    Frames(2);
    EXPECT_EQ(Played() - before, 3u) << "six pieces broke loose in one step";

    std::set<std::string> pitches;
    for (int i = 0; i < 20; ++i) {
        // The return value is the capped count: 10 loose pieces give the limit of 3, while 2 are
        // below it and give 2.
        EXPECT_EQ(feedback->Crumble(10), 3);
        EXPECT_EQ(feedback->Crumble(2), 2);
    }
    // A pitch shows up in the records as a different clip name, so counting distinct names counts
    // the pitches used.
    for (const rt::PlayRecord& play : rt::Audio::Recorder()->Plays()) pitches.insert(play.clip);
    EXPECT_GT(pitches.size(), 2u) << "the crumble's pitch varies";

    Quarr::Control::UserControl::SetSound(false);
    // Read after the setting is turned off, so the earlier crumbles don't count against the
    // silence.
    const size_t silent = Played();
    feedback->Crumble(5);
    EXPECT_EQ(Played(), silent) << "silent with the sound setting off";
}

TEST_F(DemolitionFeedbackTest, ALargeClusterCutOffTheGroundIsTippedOver) {
    // Breaking the foot leaves a column of five pieces, which reaches this threshold of 4; the
    // foot by itself doesn't.
    feedback->m_collapsePieces = 4;
    connectivity->Graph()->BreakPiece(0);
    Frames(2);
    const auto clusters = connectivity->LooseClusters();
    const kits::fracture::LooseCluster* column = nullptr;
    for (const auto* c : clusters) {
        // Picks out the column by size, since the broken foot is a loose cluster too.
        if (c->PieceCount() >= 4) column = c;
    }
    ASSERT_NE(column, nullptr);
    ASSERT_NE(column->body(), nullptr);
    // Falling straight down would leave the angular velocity at about zero, so a clear spin shows
    // that the cluster was pushed over.
    EXPECT_GT(glm::length(column->body()->angularVelocity()), 0.1f) << "it topples, it does not stand in place";
}

// Bonds that give way under a landing or a hanging load show dust where they broke, a few effects a
// frame however many break; a missing effect is reported once.
TEST_F(DemolitionFeedbackTest, BondsGivingWayShowDustAtMostTheLimitInAFrame) {
    WriteResource("Prefabs/Test/Dust.json", R"({"name": "Dust", "components": [{"type": "rt.ParticleSystem"}]})");
    feedback->m_crumbleDust = "Prefabs/Test/Dust";
    feedback->m_dustPerFrame = 3;
    // Set far below the 1e6 impulse used later, so that landing is certain to break bonds.
    connectivity->SetImpactBreakImpulse(1.0f);
    connectivity->Graph()->BreakPiece(0);
    Frames(2);
    // The foot and the five pieces above it. Five stacked pieces hold together by four bonds, the
    // number the impact must break below.
    ASSERT_EQ(connectivity->LooseClusters().size(), 2u);
    const kits::fracture::LooseCluster* column = connectivity->FindCluster(2);
    ASSERT_TRUE(column && column->PieceCount() == 5u);
    // Taken after the foot has broken off, so dust from that break isn't counted with the
    // landing's.
    const int before = feedback->DustShown();
    // A hard landing in the column's middle breaks all four of its bonds in one step.
    const glm::vec3 middle = connectivity->PieceTransform(3)->position();
    ASSERT_EQ(connectivity->BreakOnImpact(column->id(), middle, 1e6f), 4u);
    Frames(1);
    // Four bonds broke but the limit is 3. The fourth effect is dropped, not postponed, as the
    // unchanged count after three more frames shows.
    EXPECT_EQ(feedback->DustShown() - before, 3);
    Frames(3);
    EXPECT_EQ(feedback->DustShown() - before, 3) << "nothing more breaks, no more dust";

    // Far more than the limit is queued: the first Dust call shows 3 and discards the other 197,
    // so the second finds nothing.
    for (int i = 0; i < 200; ++i) feedback->QueueDust({0.0f, 0.01f * static_cast<float>(i), 0.0f});
    EXPECT_EQ(feedback->Dust(), 3);
    EXPECT_EQ(feedback->Dust(), 0) << "the queue is emptied every frame";

    feedback->m_crumbleDust = "Prefabs/Test/NoSuchDust";
    rt::LogCapture log;
    // Each round queues a point again, so the missing effect is looked for three times, yet only
    // one warning may be logged.
    for (int frame = 0; frame < 3; ++frame) {
        feedback->QueueDust({0.0f, 1.0f, 0.0f});
        EXPECT_EQ(feedback->Dust(), 0);
    }
    EXPECT_EQ(log.Count(rt::LogLevel::Warning, "NoSuchDust"), 1) << "a missing effect is reported once";
}

} // namespace
