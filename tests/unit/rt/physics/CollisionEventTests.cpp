/*
 * Checks collision-enter events end to end: boxes fall onto a static floor, listeners on the
 * objects record what they are told, and the assertions run once all frames are done. The
 * listeners write to locals of the test through raw pointers, so each pointer has to be set before
 * the first frame and its target has to outlive the stepping.
 */
#include "PhysicsFixture.h"

#include "rt/physics/Collision.h"

using namespace testing_physics;

namespace {

// Filled in at the moment of the call: by the time the test looks, the box has settled and the
// step is long over.
struct ContactRecord {
    std::string self;
    std::string other;
    bool duringStep;
    float selfHeight; // this object's y when told
    ph::Collision collision;
};

class ContactProbe : public rt::Behaviour, public ph::CollisionListener {
public:
    std::vector<ContactRecord>* log = nullptr;
    void OnCollisionEnter(const ph::Collision& c) override {
        log->push_back({gameObject()->name(), c.gameObject ? c.gameObject->name() : "", ph::PhysicsWorld::Get().IsStepping(),
                        transform()->position().y, c});
    }
};

TEST_F(PhysicsTest, CollisionStartIsToldOnceToBothObjectsAfterTheStep) {
    std::vector<ContactRecord> log;
    rt::GameObject* ground = Ground();
    rt::GameObject* box = Box("Box", {0.0f, 2.0f, 0.0f});
    ground->AddComponent<ContactProbe>()->log = &log;
    box->AddComponent<ContactProbe>()->log = &log;

    Frames(240); // falls, bounces a little, settles, sleeps
    ASSERT_EQ(log.size(), 2u);
    // The order in which the two objects are told is left open, so the records are picked by name.
    const ContactRecord& forBox = log[0].self == "Box" ? log[0] : log[1];
    const ContactRecord& forGround = log[0].self == "Box" ? log[1] : log[0];
    EXPECT_EQ(forBox.other, "Ground");
    EXPECT_EQ(forGround.other, "Box");
    for (const ContactRecord& r : log) EXPECT_FALSE(r.duringStep);
    // The box's object already shows where the step left it: at the ground.
    EXPECT_NEAR(forBox.selfHeight, 0.5f, 0.1f);

    // Falling 1.5 m: about 5.4 m/s downwards just before impact.
    EXPECT_NEAR(forBox.collision.relativeVelocity.y, 5.4f, 0.3f);
    // Relative velocity is the other's minus one's own: 0 - (-5.4) = 5.4 for the box, -5.4 for the
    // ground. The normal flips in the same way and points towards the object being told.
    EXPECT_NEAR(forGround.collision.relativeVelocity.y, -5.4f, 0.3f);
    EXPECT_NEAR(forBox.collision.normal.y, 1.0f, 1e-3f);
    EXPECT_NEAR(forGround.collision.normal.y, -1.0f, 1e-3f);
    EXPECT_NEAR(forBox.collision.point.y, 0.0f, 0.05f);
    EXPECT_GT(forBox.collision.impulse, 0.0f);
    EXPECT_TRUE(forBox.collision.collider);
    EXPECT_FALSE(forBox.collision.rigidbody);
    EXPECT_EQ(forGround.collision.rigidbody.Get(), box->GetComponent<ph::Rigidbody>());
    EXPECT_EQ(forBox.collision.thisCollider.Get(), box->GetComponent<ph::BoxCollider>());
}

class DestroyOnContact : public rt::Behaviour, public ph::CollisionListener {
public:
    int* calls = nullptr;
    void OnCollisionEnter(const ph::Collision&) override {
        ++*calls;
        rt::Destroy(gameObject());
    }
};

TEST_F(PhysicsTest, ListenersMayDestroyWhatTheyHit) {
    int calls = 0;
    Ground();
    for (int i = 0; i < 3; ++i) {
        rt::GameObject* shell = Box("Shell", {static_cast<float>(i) * 2.0f, 1.0f, 0.0f}, glm::vec3(0.2f));
        shell->AddComponent<DestroyOnContact>()->calls = &calls;
    }
    Frames(120);
    // One call per shell, although each destroys its own object from inside the callback. The one
    // body left is the ground's.
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(World().BodyCount(), 1u);
    EXPECT_EQ(World().DynamicBodyCount(), 0u);
}

} // namespace
