/*
 * Plays a small animated rig and checks state changes, clip values and the return to the rest
 * pose. The rig is built from a JSON template, while its controller is loaded from the test data
 * directory, so the expected numbers depend on the clips stored there. Parameters set by a test
 * take effect on the next Step, whereas Play and re-enabling act at once. A last test feeds broken
 * controller text to the parser and checks the logged message.
 */
#include "RuntimeFixture.h"

#include "rt/anim/Animator.h"
#include "rt/core/MathUtil.h"
#include "rt/core/Paths.h"
#include "rt/core/Reflect.h"
#include "rt/core/Template.h"
#include "rt/core/TypeRegistry.h"

#include <glm/gtc/quaternion.hpp>

using namespace testing_rt;

namespace {

// A component with a float field for float tracks.
struct Glow : rt::Behaviour {
    // 0.25 is the rest value that must come back when no state animates the field.
    float alpha = 0.25f;
    // The name given to the visitor is how a float track or a template finds the field.
    void Reflect(rt::FieldVisitor& v) override { v("alpha", alpha); }
};
// This registered name must match the "type" of the component in kRig, or the template could not
// create it.
RT_REGISTER_COMPONENT(Glow, "Tests.Anim.Glow");

constexpr float kStep = 1.0f / 16.0f; // exact in binary: four steps make the 0.25 s "fire"

constexpr const char* kRig = R"({
  "name": "Arms",
  "components": [{"type": "Animator", "fields": {"controller": "Animators/Arms"}}],
  "children": [{"name": "Gun", "transform": {"position": [0, 1, 0]},
                "children": [{"name": "Flash", "components": [{"type": "Tests.Anim.Glow"}]}]}]
})";

class AnimatorTest : public RuntimeTest {
protected:
    // The assets directory is set before the rig is built because the controller path in its
    // fields is looked up there. The fatal checks end the set-up before a null template, animator
    // or controller could be used.
    void SetUp() override {
        RuntimeTest::SetUp();
        rt::Paths::SetAssetsDir(WRECKONING_TEST_DATA "/anim");
        m_template = rt::LoadTemplate(kRig, "Arms rig");
        ASSERT_TRUE(m_template);
        arms = rt::Instantiate(*m_template);
        animator = arms->GetComponent<rt::Animator>();
        ASSERT_TRUE(animator && animator->controller()) << "the controller comes from the template's field";
        gun = arms->transform()->Find("Gun");
        glow = gun->Find("Flash")->gameObject()->GetComponent<Glow>();
    }
    void Step(int frames) { Frames(frames, kStep); }

    std::shared_ptr<rt::Prefab> m_template;
    rt::GameObject* arms = nullptr;
    rt::Animator* animator = nullptr;
    rt::Transform* gun = nullptr;
    Glow* glow = nullptr;
};

TEST_F(AnimatorTest, TriggerPlaysFireOnceThenReturnsToIdle) {
    Step(1);
    EXPECT_EQ(animator->GetCurrentStateName(), "Idle");
    animator->SetTrigger("fire");
    // This frame consumes the trigger and enters the state at time 0; the clip begins to advance
    // on the following one.
    Step(1);
    EXPECT_TRUE(animator->IsInState("fire"));
    EXPECT_FLOAT_EQ(animator->GetNormalizedTime(), 0.0f);
    // One step is 0.0625 / 0.25 = 0.25 of the clip.
    Step(1);
    EXPECT_FLOAT_EQ(animator->GetNormalizedTime(), 0.25f);
    EXPECT_FLOAT_EQ(gun->localPosition().z, -0.25f) << "the clip moves the child";
    Step(2);
    EXPECT_EQ(animator->GetCurrentStateName(), "fire");
    // The fourth step after entry brings the normalized time to 1, which ends the state.
    Step(1);
    EXPECT_EQ(animator->GetCurrentStateName(), "Idle") << "a non-looping state ends in the default state";
    EXPECT_EQ(gun->localPosition(), glm::vec3(0, 1, 0)) << "targets the state does not animate return to rest";
    Step(8);
    EXPECT_EQ(animator->GetCurrentStateName(), "Idle") << "the trigger was consumed";
}

TEST_F(AnimatorTest, AnyTransitionRestartsItsStateOnANewTrigger) {
    animator->SetTrigger("fire");
    // The first step enters the state and two more bring it to 0.5, so a time of 0 after the
    // second trigger can only come from a restart.
    Step(3);
    animator->SetTrigger("fire");
    Step(1);
    EXPECT_TRUE(animator->IsInState("fire"));
    EXPECT_FLOAT_EQ(animator->GetNormalizedTime(), 0.0f);
}

TEST_F(AnimatorTest, BoolHoldsALoopingStateWhileTrue) {
    animator->SetBool("reload", true);
    Step(1);
    EXPECT_EQ(animator->GetCurrentStateName(), "reload");
    // 20 steps are 1.25 s, which is 2.5 passes of a 0.5 s clip. That is half way through the third
    // pass, where the rotation and alpha below are read.
    Step(20);
    EXPECT_EQ(animator->GetCurrentStateName(), "reload");
    EXPECT_FLOAT_EQ(animator->GetNormalizedTime(), 2.5f) << "normalized time counts the loops";
    EXPECT_NEAR(rt::QuatToEuler(gun->localRotation()).x, 20.0f, 1e-3f) << "half way through the loop";
    EXPECT_FLOAT_EQ(glow->alpha, 0.5f) << "float tracks write the component's field";
    animator->SetBool("reload", false);
    Step(1);
    EXPECT_EQ(animator->GetCurrentStateName(), "Idle");
    EXPECT_FLOAT_EQ(glow->alpha, 0.25f);
    EXPECT_NEAR(glm::angle(gun->localRotation()), 0.0f, 1e-4f);
}

TEST_F(AnimatorTest, ExitTimeAndConditionsMustBothHold) {
    animator->SetFloat("glow", 1.0f);
    // The float condition holds from the start, so the exit time alone keeps the animator in Idle.
    // 32 steps are 2 s, and 8 more bring the normalized time to 2.5.
    Step(16 * 2);
    EXPECT_EQ(animator->GetCurrentStateName(), "Idle") << "normalized time 2 has not reached the exit time 2.5";
    Step(8);
    EXPECT_EQ(animator->GetCurrentStateName(), "inspect");
    Step(40);
    EXPECT_EQ(animator->GetCurrentStateName(), "inspect") << "a state with no next state holds";
}

TEST_F(AnimatorTest, PlayEntersAStateAtOnce) {
    animator->Play("reload", 0, 0.5f);
    // No Step comes between, so Play must change the state itself; its last argument is the
    // normalized time to start from.
    EXPECT_EQ(animator->GetCurrentStateName(), "reload");
    EXPECT_FLOAT_EQ(animator->GetNormalizedTime(), 0.5f);
    rt::LogCapture log;
    animator->Play("Reload");
    EXPECT_EQ(animator->GetCurrentStateName(), "reload") << "state names are case-sensitive";
    EXPECT_EQ(log.Count(rt::LogLevel::Warning, "[Animator]"), 1);
}

TEST_F(AnimatorTest, UnknownParametersWarnOnceAndChangeNothing) {
    rt::LogCapture log;
    // Names are case-sensitive, so "Fire" does not match the trigger "fire". Three calls must give
    // a single warning.
    for (int i = 0; i < 3; ++i) animator->SetTrigger("Fire");
    // The name exists but belongs to a trigger; the call must not set it off, which the Idle check
    // after the next step shows.
    animator->SetBool("fire", true);
    Step(1);
    EXPECT_EQ(animator->GetCurrentStateName(), "Idle");
    EXPECT_EQ(log.Count(rt::LogLevel::Warning, "no parameter 'Fire'"), 1);
    EXPECT_EQ(log.Count(rt::LogLevel::Warning, "'fire' is of another type"), 1);
}

TEST_F(AnimatorTest, DisablingStartsItOverUnlessAskedToKeepItsState) {
    animator->SetBool("reload", true);
    Step(3);
    arms->SetActive(false);
    Step(5);
    arms->SetActive(true);
    // Read without a Step, so the state and the parameters must already be reset when the object
    // is active again.
    EXPECT_EQ(animator->GetCurrentStateName(), "Idle");
    EXPECT_FALSE(animator->GetBool("reload"));
    EXPECT_NEAR(glm::angle(gun->localRotation()), 0.0f, 1e-4f) << "disabling put the rest pose back";
}

TEST_F(AnimatorTest, TimeScaleSlowsItUnlessItRunsOnUnscaledTime) {
    rt::Time::SetTimeScale(0.5f);
    animator->Play("fire");
    // At half speed two steps are 2 * 0.0625 * 0.5 = 0.0625 s, a quarter of the clip. On unscaled
    // time a single step adds another quarter.
    Step(2);
    EXPECT_FLOAT_EQ(animator->GetNormalizedTime(), 0.25f);
    animator->SetUnscaledTime(true);
    Step(1);
    EXPECT_FLOAT_EQ(animator->GetNormalizedTime(), 0.5f);
}

TEST(AnimatorControllerParse, FaultsNameTheFileAndThePlace) {
    struct Case {
        const char* json;
        const char* fragment;
    };
    // The fragments that start with a slash are paths into the JSON with indexes from zero. A
    // duplicate name is blamed on the second state, and a key time that goes back from 1 to 0.5 on
    // the second key, hence keys/1/0.
    const Case cases[] = {
        {"{", "not valid JSON"},
        {R"({"layers": [{"states": [{"name": "A", "duration": 1e999}]}]})", "not valid JSON"}, // beyond a double
        {R"({"layers": []})", "/layers"},
        {R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "exitTime": 1}]}]})",
         "/layers/0/transitions/0/to"},
        {R"({"layers": [{"states": [{"name": "A"}, {"name": "A"}]}]})", "/layers/0/states/1/name"},
        {R"({"layers": [{"states": [{"name": "A", "tracks": [{"property": "position", "keys": [[1, 0, 0, 0], [0.5, 0, 0, 0]]}]}]}]})",
         "/layers/0/states/0/tracks/0/keys/1/0"},
        {R"({"layers": [{"states": [{"name": "A", "duration": 0}]}]})", "/layers/0/states/0/duration"},
        {R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"from": "any", "to": "A", "conditions": [{"param": "x"}]}]}]})",
         "no parameter \"x\""},
        {R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"from": "any", "to": "A"}]}]})", "needs conditions or an exit time"},
        {R"({"parameters": [{"name": "n", "type": "float"}], "layers": [{"states": [{"name": 3}]}]})", "/layers/0/states/0/name"},
    };
    for (const Case& c : cases) {
        // A new capture for each case starts the count at zero, so exactly one error per broken
        // file can be required.
        rt::LogCapture log;
        EXPECT_EQ(rt::AnimatorController::Parse(c.json, "Broken.controller.json"), nullptr) << c.json;
        // Fatal because the message further down reads the first log entry, which has to exist.
        ASSERT_EQ(log.Count(rt::LogLevel::Error), 1) << c.json;
        EXPECT_TRUE(log.Contains("Broken.controller.json")) << c.json;
        EXPECT_TRUE(log.Contains(c.fragment)) << c.json << " logged " << log.Entries()[0].text;
    }
}

} // namespace
