/*
 * Plays tweens on a transform or on local variables by stepping frames of 1/60 s, and compares the
 * values with hand-computed ones. Most expectations come from linear easing, where 15 frames are
 * half of a 0.5 s tween. Setters often capture test locals by reference, so a tween must be
 * finished, killed or no longer stepped once those locals go out of scope. The handles are used
 * after completion, killing and target destruction to show that they merely turn inactive.
 */
#include "RuntimeFixture.h"

#include "kits/tween/TransformTweens.h"
#include "kits/tween/ValueTweens.h"
#include "rt/core/GameObject.h"
#include "rt/core/Random.h"
#include "rt/core/Time.h"
#include "rt/core/Transform.h"

using namespace testing_rt;
namespace tw = kits::tween;

namespace {

class TweenTest : public RuntimeTest {
protected:
    // The base set-up runs first because creating objects needs the runtime. The fixed seed makes
    // the shakes repeat from run to run.
    void SetUp() override {
        RuntimeTest::SetUp();
        rt::Random::Seed(7);
        go = rt::GameObject::Create("Target");
        t = go->transform();
    }
    rt::GameObject* go = nullptr;
    rt::Transform* t = nullptr;
};

TEST_F(TweenTest, MoveReachesItsEndExactlyAtItsDuration) {
    int completed = 0;
    const tw::Tween tween = tw::LocalMove(t, {3.0f, -1.0f, 0.5f}, 0.5f).SetEase(tw::Ease::Linear).OnComplete([&] { ++completed; });
    EXPECT_TRUE(tween.IsPlaying());
    // 15 of 30 frames at linear ease is half the way, 3 * 0.5 = 1.5.
    Frames(15);
    EXPECT_NEAR(t->localPosition().x, 1.5f, 1e-4f);
    Frames(14);
    EXPECT_LT(t->localPosition().x, 3.0f);
    EXPECT_EQ(completed, 0);
    Frames(1); // 30 frames of 1/60 s
    // The end is compared exactly: the last step must give the target itself and not a value
    // carrying rounding from the frame times.
    EXPECT_EQ(t->localPosition(), glm::vec3(3.0f, -1.0f, 0.5f));
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(tween.IsActive());
    EXPECT_FALSE(tween.IsPlaying());
    // Extra frames show that the callback does not run again after completion.
    Frames(5);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, WorldMoveAndSnapping) {
    rt::GameObject* parent = rt::GameObject::Create("Parent");
    // With the parent at x = 10, world and local positions differ: reaching world (0, 4, 0) takes
    // a local position of (-10, 4, 0). A tween that wrote local values would end in the wrong
    // place.
    parent->transform()->SetPosition({10.0f, 0.0f, 0.0f});
    t->SetParent(parent->transform(), false);
    tw::Move(t, {0.0f, 4.0f, 0.0f}, 0.5f, true).SetEase(tw::Ease::Linear);
    // A third of the way y would be 4 * 10 / 30 = 1.33, which snapping turns into 1.
    Frames(10);
    const glm::vec3 p = t->position();
    EXPECT_EQ(p, glm::round(p)) << "snapped to whole units";
    Frames(20);
    EXPECT_EQ(t->position(), glm::vec3(0.0f, 4.0f, 0.0f));
}

TEST_F(TweenTest, DelayPostponesTheStartAndTheStartValueIsReadAfterIt) {
    const tw::Tween tween = tw::Scale(t, 2.0f, 0.5f).SetEase(tw::Ease::Linear).SetDelay(0.25f);
    // The 0.25 s delay lasts 15 frames, so after 10 the scale must be untouched.
    Frames(10);
    EXPECT_EQ(t->localScale(), glm::vec3(1.0f));
    EXPECT_TRUE(tween.IsPlaying()) << "waiting for its delay still counts as playing";
    t->SetLocalScale(glm::vec3(1.5f)); // changed during the delay: the tween starts from here
    // Five frames use up the delay and 15 play half the tween: 1.5 + (2 - 1.5) * 0.5 = 1.75. A
    // start value read at creation would give 1 + 0.5 = 1.5 instead.
    Frames(5 + 15);
    EXPECT_NEAR(t->localScale().x, 1.75f, 1e-4f);
    Frames(15);
    EXPECT_EQ(t->localScale(), glm::vec3(2.0f));
    EXPECT_FALSE(tween.IsActive());
}

TEST_F(TweenTest, UnscaledTweensPlayWhileTimeStandsStill) {
    rt::GameObject* other = rt::GameObject::Create("Other");
    const tw::Tween unscaled = tw::Scale(t, 0.0f, 0.5f).SetUnscaledTime();
    const tw::Tween scaled = tw::Scale(other->transform(), 0.0f, 0.5f);
    rt::Time::SetTimeScale(0.0f);
    Frames(30);
    EXPECT_EQ(t->localScale(), glm::vec3(0.0f));
    EXPECT_FALSE(unscaled.IsActive());
    EXPECT_EQ(other->transform()->localScale(), glm::vec3(1.0f));
    EXPECT_TRUE(scaled.IsPlaying());
    // At double speed 15 frames are 15 * 2 / 60 = 0.5 s of game time, the whole duration; the
    // frames spent at scale zero added nothing.
    rt::Time::SetTimeScale(2.0f);
    Frames(15);
    EXPECT_EQ(other->transform()->localScale(), glm::vec3(0.0f));
}

TEST_F(TweenTest, KillWithOrWithoutCompleting) {
    for (bool complete : {true, false}) {
        // The completing pass leaves x at 4, so the second pass needs the position put back.
        t->SetLocalPosition(glm::vec3(0.0f));
        int completed = 0;
        const tw::Tween tween = tw::LocalMove(t, {4.0f, 0.0f, 0.0f}, 1.0f).SetEase(tw::Ease::Linear).OnComplete([&] { ++completed; });
        Frames(15);
        tween.Kill(complete);
        EXPECT_FALSE(tween.IsActive());
        EXPECT_EQ(completed, complete ? 1 : 0);
        if (complete) {
            EXPECT_EQ(t->localPosition().x, 4.0f);
        } else {
            // 15 of 60 frames are a quarter of the move, 4 * 0.25 = 1, and a plain kill leaves the
            // target there.
            EXPECT_NEAR(t->localPosition().x, 1.0f, 1e-4f);
        }
        const glm::vec3 after = t->localPosition();
        Frames(60);
        EXPECT_EQ(t->localPosition(), after) << "a killed tween writes nothing more";
        EXPECT_EQ(completed, complete ? 1 : 0);
        tween.Kill(true); // harmless on a dead handle
        EXPECT_EQ(completed, complete ? 1 : 0);
    }
}

TEST_F(TweenTest, KillTweensOfATarget) {
    rt::GameObject* other = rt::GameObject::Create("Other");
    // The handles of these two are dropped at once; that does not stop the tweens, as the kill
    // count of 2 shows.
    tw::Scale(t, 0.0f, 1.0f);
    tw::LocalMove(t, glm::vec3(1.0f), 1.0f);
    const tw::Tween keep = tw::Scale(other->transform(), 0.0f, 1.0f);
    EXPECT_EQ(tw::Tweens::KillTweensOf(t, false), 2);
    EXPECT_EQ(tw::Tweens::ActiveCount(), 1u);
    EXPECT_TRUE(keep.IsActive());
}

TEST_F(TweenTest, DestroyedTargetStopsQuietly) {
    int completed = 0;
    int writes = 0;
    float value = 0.0f;
    const tw::Tween scale = tw::Scale(t, 3.0f, 1.0f).OnComplete([&] { ++completed; });
    // The getter and setter touch only locals; passing go as the target is what ties this tween to
    // the object's life. The scale tween above is bound to the transform instead, so both kinds of
    // target are covered.
    const tw::Tween generic = tw::To<float>(
        go, [&] { return value; }, [&](const float& v) {
            ++writes;
            value = v;
        },
        1.0f, 1.0f);
    Frames(20);
    const int writesBefore = writes;
    rt::Destroy(go); // marked now, freed at the end of the frame
    // With 20 frames already played, 60 more would run past the one-second duration, so a tween
    // that was still alive would have completed by now.
    Frames(60);
    EXPECT_EQ(writes, writesBefore) << "no writes once the target is marked for destruction";
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(scale.IsActive());
    EXPECT_FALSE(generic.IsActive());
    EXPECT_EQ(tw::Tweens::ActiveCount(), 0u);
    scale.Kill(true); // the handle stays safe to use
}

TEST_F(TweenTest, ShakesComeBackExactlyToTheStart) {
    // Neither start value is the default, so a shake that reset to scale 1 or to no rotation would
    // fail the final comparison.
    t->SetLocalScale(glm::vec3(1.0f, 2.0f, 1.0f));
    t->SetLocalEulerAngles({0.0f, 30.0f, 0.0f});
    const glm::vec3 startScale = t->localScale();
    const glm::quat startRotation = t->localRotation();
    int completed = 0;
    tw::ShakeScale(t, 0.2f, 0.3f, 10, 90.0f, true).OnComplete([&] { ++completed; });
    tw::ShakeRotation(t, 0.5f, 20.0f).OnComplete([&] { ++completed; });
    float largestScaleOffset = 0.0f;
    bool rotated = false;
    // The offsets have to be sampled after each frame, since both shakes are back at the start by
    // the end. The 0.2 s shake lasts 12 frames and the 0.5 s one 30.
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        const glm::vec3 d = glm::abs(t->localScale() - startScale);
        largestScaleOffset = std::max({largestScaleOffset, d.x, d.y, d.z});
        rotated = rotated || t->localRotation() != startRotation;
    }
    EXPECT_GT(largestScaleOffset, 0.01f);
    // The strength of 0.3 limits the offset on each axis; the small addition allows for float
    // rounding.
    EXPECT_LE(largestScaleOffset, 0.3f + 1e-4f);
    EXPECT_TRUE(rotated);
    EXPECT_EQ(completed, 2);
    EXPECT_EQ(t->localScale(), startScale);
    EXPECT_EQ(t->localRotation(), startRotation);
}

TEST_F(TweenTest, ShakeKilledWithCompletionReturnsToStart) {
    tw::Tween shake = tw::ShakePosition(t, 1.0f, 0.5f);
    Frames(7);
    EXPECT_NE(t->localPosition(), glm::vec3(0.0f));
    // For a shake the completed value is where it began, so killing with completion must undo the
    // offset present at that moment.
    shake.Kill(true);
    EXPECT_EQ(t->localPosition(), glm::vec3(0.0f));
}

TEST_F(TweenTest, LoopsRestartOrYoyo) {
    struct Case {
        tw::LoopType type;
        int loops;
        float atLoopEnd; // just after the first loop
        float atEnd;
    };
    // Yoyo turns back at each loop end, so two loops go 0, 1, 0 and three end on 1. Restart jumps
    // to 0 as soon as the first loop is over, yet its last loop still ends on 1.
    for (const Case& c : {Case{tw::LoopType::Yoyo, 2, 1.0f, 0.0f}, Case{tw::LoopType::Restart, 2, 0.0f, 1.0f},
                          Case{tw::LoopType::Yoyo, 3, 1.0f, 1.0f}}) {
        float value = -1.0f;
        // A null target means no object's life limits the tween. The setter writes to this pass's
        // local, so the pass runs until the tween is inactive.
        const tw::Tween tween = tw::FromTo<float>(nullptr, [&](const float& v) { value = v; }, 0.0f, 1.0f, 0.5f)
                                    .SetEase(tw::Ease::Linear)
                                    .SetLoops(c.loops, c.type);
        Frames(15);
        EXPECT_NEAR(value, 0.5f, 1e-4f);
        Frames(15);
        EXPECT_NEAR(value, c.atLoopEnd, 1e-4f);
        Frames(15);
        EXPECT_NEAR(value, 0.5f, 1e-4f);
        // 45 frames have been played: two loops need 15 more and three need 15 + 30 = 45, for
        // totals of 60 and 90.
        Frames(15 + 30 * (c.loops - 2));
        EXPECT_EQ(value, c.atEnd);
        EXPECT_FALSE(tween.IsActive());
    }
}

TEST_F(TweenTest, PauseHoldsTheTweenAndPlayResumesIt) {
    float value = 0.0f;
    const tw::Tween tween = tw::FromTo<float>(nullptr, [&](const float& v) { value = v; }, 0.0f, 1.0f, 0.5f).SetEase(tw::Ease::Linear);
    Frames(15);
    tween.Pause();
    EXPECT_TRUE(tween.IsActive());
    EXPECT_FALSE(tween.IsPlaying());
    // Only 15 frames of play were left, so 30 would have finished the tween if the pause did not
    // hold.
    Frames(30);
    EXPECT_NEAR(value, 0.5f, 1e-4f);
    tween.Play();
    Frames(15);
    EXPECT_EQ(value, 1.0f);
}

TEST_F(TweenTest, ATweenMadeInACompletionStartsNextFrameAndOldHandlesStayDead) {
    float value = 0.0f;
    // Declared outside the callback so that the handle assigned there can be examined afterwards.
    tw::Tween second;
    const tw::Tween first = tw::FromTo<float>(nullptr, [&](const float& v) { value = v; }, 0.0f, 1.0f, 0.1f)
                                .SetEase(tw::Ease::Linear)
                                .OnComplete([&] {
                                    second = tw::FromTo<float>(nullptr, [&](const float& v) { value = v; }, 1.0f, 2.0f, 0.1f)
                                                 .SetEase(tw::Ease::Linear);
                                });
    // 0.1 s is six frames, so the first tween completes on the last of these and creates the
    // second. The second begins at 1, and it needs six full frames of its own to reach 2.
    Frames(6);
    EXPECT_EQ(value, 1.0f);
    EXPECT_TRUE(second.IsActive());
    EXPECT_FALSE(first.IsActive()) << "a new tween in the old slot does not revive the old handle";
    EXPECT_NE(first, second);
    Frames(6);
    EXPECT_EQ(value, 2.0f);
}

TEST_F(TweenTest, FadeChangesOnlyAlphaAndShutdownKillsEverything) {
    glm::vec4 colour{0.2f, 0.4f, 0.6f, 1.0f};
    // The fade has to take red, green and blue from the getter on each step and replace only
    // alpha; a colour stored at the start would overwrite the later change to red.
    tw::FadeTo(go, [&] { return colour; }, [&](const glm::vec4& c) { colour = c; }, 0.0f, 0.5f);
    Frames(10);
    colour.r = 0.9f; // someone else changes the tint meanwhile: kept
    Frames(20);
    EXPECT_EQ(colour, glm::vec4(0.9f, 0.4f, 0.6f, 0.0f));

    // Five seconds is long enough that the tween is still running at shutdown. The count of 1 also
    // shows that the finished fade is gone.
    tw::ColorTo(go, [&] { return colour; }, [&](const glm::vec4& c) { colour = c; }, glm::vec4(1.0f), 5.0f);
    EXPECT_EQ(tw::Tweens::ActiveCount(), 1u);
    rt::App::Shutdown();
    EXPECT_EQ(tw::Tweens::ActiveCount(), 0u);
}

} // namespace
