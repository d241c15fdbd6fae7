/*
 * Checks the slow-motion feedback, first as a plain curve over elapsed time and then played
 * through a FeedbackPlayer that changes the game's time scale. The player runs on real time, since
 * the game time it slows down would stretch the effect itself. The time scale is shared by the
 * whole game, so each way of ending the effect must bring it back to 1.
 */
#include "RuntimeFixture.h"

#include "kits/feedback/FeedbackPlayer.h"
#include "kits/feedback/TimeScaleFeedback.h"
#include "rt/core/GameObject.h"
#include "rt/core/Template.h"
#include "rt/core/Time.h"

using namespace testing_rt;
using kits::feedback::FeedbackPlayer;
using kits::feedback::TimeScaleFeedback;

namespace {

class FeedbackTest : public RuntimeTest {
protected:
    // A player with one slow-motion feedback of 1 s: 0.1 s in, down to 0.2, 0.25 s out.
    FeedbackPlayer* MakePlayer() {
        rt::GameObject* go = rt::GameObject::Create("Feedbacks");
        m_slow = go->AddComponent<TimeScaleFeedback>();
        auto* player = go->AddComponent<FeedbackPlayer>();
        player->AddFeedback(m_slow);
        return player;
    }
    // Converts to frames at 60 a second. The added 0.5 rounds to the nearest frame, so 0.55 s
    // gives 33.
    void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }
    TimeScaleFeedback* m_slow = nullptr;
};

TEST_F(FeedbackTest, TheSlowMotionCurveEasesDownHoldsAndEasesBack) {
    rt::GameObject* go = rt::GameObject::Create("F");
    auto* f = go->AddComponent<TimeScaleFeedback>();
    struct Case {
        float elapsed, scale;
    };
    // Half way down the first ramp, at 0.05 s, the scale is midway between 1 and 0.2, which is
    // 0.6. The way back starts at 1 - 0.25 = 0.75 s and is half done at 0.875 s.
    const Case cases[] = {{0.0f, 1.0f}, {0.05f, 0.6f}, {0.1f, 0.2f}, {0.5f, 0.2f}, {0.75f, 0.2f}, {0.875f, 0.6f}, {1.0f, 1.0f}, {3.0f, 1.0f}};
    for (const Case& c : cases) EXPECT_NEAR(f->ScaleAt(c.elapsed), c.scale, 1e-5f) << "at " << c.elapsed;
    // Ramps longer than the effect shrink in proportion: 1 s in and 3 s out over 2 s.
    f->duration = 2.0f;
    // The ramps add up to 4 s but only 2 s are there, so both are halved: 0.5 s down and 1.5 s
    // back, with no hold between. The way back is half done at 0.5 + 0.75 = 1.25 s.
    f->easeIn = 1.0f;
    f->easeOut = 3.0f;
    EXPECT_NEAR(f->ScaleAt(0.25f), 0.6f, 1e-5f);
    EXPECT_NEAR(f->ScaleAt(0.5f), 0.2f, 1e-5f);
    EXPECT_NEAR(f->ScaleAt(1.25f), 0.6f, 1e-5f);
}

TEST_F(FeedbackTest, PlayingSlowsTheGameForItsDurationInRealTimeAndRestoresOne) {
    FeedbackPlayer* player = MakePlayer();
    player->Play();
    EXPECT_TRUE(player->IsPlaying());
    Seconds(0.5f);
    EXPECT_NEAR(rt::Time::timeScale(), 0.2f, 1e-5f);
    const double scaledAtHalf = rt::Time::time();
    // Roughly 0.06 s pass during the ramp and 0.4 * 0.2 = 0.08 s during the hold, about 0.14 s in
    // all.
    EXPECT_LT(scaledAtHalf, 0.2) << "half a real second passes as far less game time";
    // Brings the total to 63 frames, 1.05 s of real time, just past the end of the effect.
    Seconds(0.55f);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(rt::Time::timeScale(), 1.0f);
}

TEST_F(FeedbackTest, StoppingDisablingOrDestroyingWhileSlowedRestoresOne) {
    const std::vector<std::pair<const char*, std::function<void(FeedbackPlayer*)>>> ends = {
        {"Stop", [](FeedbackPlayer* p) { p->Stop(); }},
        {"disable", [](FeedbackPlayer* p) { p->gameObject()->SetActive(false); }},
        {"destroy", [](FeedbackPlayer* p) { rt::Destroy(p->gameObject()); }},
    };
    for (const auto& [name, end] : ends) {
        SCOPED_TRACE(name);
        FeedbackPlayer* player = MakePlayer();
        player->Play();
        // 0.3 s lies in the hold, so the effect is cut off at its slowest point.
        Seconds(0.3f);
        ASSERT_NEAR(rt::Time::timeScale(), 0.2f, 1e-5f);
        end(player);
        Frames(1);
        EXPECT_EQ(rt::Time::timeScale(), 1.0f);
        // Runs past the point where the effect would have ended by itself, in case something is
        // still driving the scale.
        Frames(60);
        EXPECT_EQ(rt::Time::timeScale(), 1.0f) << "nothing slows the game again";
    }
}

TEST_F(FeedbackTest, APlayerWithoutFeedbacksHasNoDurationAndSkipsDestroyedOnes) {
    rt::GameObject* go = rt::GameObject::Create("Empty");
    auto* empty = go->AddComponent<FeedbackPlayer>();
    EXPECT_FALSE(empty->FirstDuration());
    empty->Play();
    EXPECT_FALSE(empty->IsPlaying());

    FeedbackPlayer* player = MakePlayer();
    EXPECT_EQ(player->FirstDuration(), 1.0f);
    // The player still lists the feedback after it is destroyed and has to skip it. The frame lets
    // the destruction take effect.
    rt::Destroy(m_slow);
    Frames(1);
    EXPECT_FALSE(player->FirstDuration());
    player->Play();
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(rt::Time::timeScale(), 1.0f);
}

TEST_F(FeedbackTest, ATemplateSetsTheFeedbacksAndTheirFields) {
    // The player refers to the feedback by its id, although that component comes later in the
    // list.
    auto prefab = rt::LoadTemplate(R"({"name": "Slow", "components": [
        {"type": "kits.feedback.FeedbackPlayer", "fields": {"feedbacks": ["#slow"]}},
        {"type": "kits.feedback.TimeScaleFeedback", "id": "slow",
         "fields": {"duration": 0.8, "timeScale": 0.3, "easeIn": 0.0, "easeOut": 0.0}}]})", "test");
    ASSERT_TRUE(prefab);
    rt::GameObject* go = rt::Instantiate(*prefab);
    auto* player = go->GetComponent<FeedbackPlayer>();
    ASSERT_EQ(player->FirstDuration(), 0.8f);
    player->Play();
    Frames(1);
    // With an ease-in of 0 the low value applies from the first frame, so a ramp of no length must
    // work too.
    EXPECT_NEAR(rt::Time::timeScale(), 0.3f, 1e-5f);
    Seconds(0.8f);
    EXPECT_EQ(rt::Time::timeScale(), 1.0f);
}

} // namespace
