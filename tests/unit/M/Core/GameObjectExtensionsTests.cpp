/*
 * Checks the scene helpers that clear children, look up components by C++ interface and compute
 * the box around a model. Small behaviours defined here implement two sample interfaces or report
 * a fixed box, and each test builds its own little object tree from them. The lookup tests depend
 * on the order in which components are added and on inactive objects being skipped. The bounds
 * tests rely on the origin always being part of the result, first with fixed boxes and then with
 * real mesh renderers. Only the clearing test has to run a frame, because destruction is deferred
 * until then.
 */
#include "RuntimeFixture.h"

#include "M/Core/GameObjectExtensions.h"
#include "rt/core/GameObject.h"
#include "rt/core/Transform.h"
#include "rt/render/MeshFilter.h"
#include "rt/render/MeshPrimitives.h"
#include "rt/render/MeshRenderer.h"

#include <vector>

using namespace testing_rt;
namespace ext = Vantle::GameObjectExtensions;

namespace {

class IDamageable {
public:
    virtual ~IDamageable() = default;
    virtual int Armour() const = 0;
};
class IUsable {
public:
    virtual ~IUsable() = default;
    virtual void Use() = 0;
};

class Crate : public rt::Behaviour, public IDamageable {
public:
    int Armour() const override { return 1; }
};
// Implements both interfaces, so it turns up in damageable lookups next to Crate and is the only
// holder of IUsable.
class Door : public rt::Behaviour, public IUsable, public IDamageable {
public:
    int Armour() const override { return 2; }
    void Use() override {}
};
class Plain : public rt::Behaviour {};
// Not a behaviour: never reported as an interface holder.
class Marker : public rt::Component, public IDamageable {
public:
    int Armour() const override { return 9; }
};

// Stands in for a renderer: a fixed world box, or nothing.
class Box : public rt::Behaviour, public Vantle::IBoundsProvider {
public:
    glm::vec3 lo{0.0f}, hi{0.0f};
    // When false, GetWorldBounds leaves its outputs untouched and lo and hi must not count.
    bool has = true;
    bool GetWorldBounds(glm::vec3& min, glm::vec3& max) const override {
        if (!has) return false;
        min = lo;
        max = hi;
        return true;
    }
};

class GameObjectExtensionsTest : public RuntimeTest {};

TEST_F(GameObjectExtensionsTest, ClearChildrenDestroysDirectChildrenAtTheEndOfTheFrame) {
    rt::GameObject* parent = rt::GameObject::Create("Parent");
    // Refs are kept instead of raw pointers because they turn false once their object is gone, so
    // they can still be tested after the frame.
    std::vector<rt::Ref<rt::GameObject>> children;
    for (int i = 0; i < 3; ++i) children.emplace_back(rt::GameObject::Create("Child", parent->transform()));
    rt::Ref<rt::GameObject> grandchild = rt::GameObject::Create("Grandchild", children[0]->transform());

    ext::ClearChildren(parent->transform());
    // The request is visible at once on each child, while the objects themselves stay alive and
    // attached until the frame ends.
    for (const auto& c : children) EXPECT_TRUE(c->IsDestroyRequested());
    EXPECT_EQ(parent->transform()->childCount(), 3) << "destruction is deferred";

    Frames(1);
    for (const auto& c : children) EXPECT_FALSE(c);
    // The grandchild was never a direct child of the cleared transform; it goes because its own
    // parent is destroyed.
    EXPECT_FALSE(grandchild);
    EXPECT_EQ(parent->transform()->childCount(), 0);
    EXPECT_FALSE(parent->IsDestroyRequested());
}

TEST_F(GameObjectExtensionsTest, GetInterfacesKeepsBehavioursImplementingTheInterfaceInOrder) {
    rt::GameObject* go = rt::GameObject::Create("Thing");
    auto* crate = go->AddComponent<Crate>();
    go->AddComponent<Plain>();
    go->AddComponent<Marker>();
    auto* door = go->AddComponent<Door>();

    // Components were added as Crate, Plain, Marker, Door. Plain lacks the interface and Marker
    // has it without being a behaviour, so crate and door remain, in the order they were added.
    EXPECT_EQ(ext::GetInterfaces<IDamageable>(go), (std::vector<IDamageable*>{crate, door}));
    // The cast yields the address of the interface part inside the component, which can differ
    // from the address of the component itself.
    EXPECT_EQ(ext::GetInterface<IDamageable>(go), static_cast<IDamageable*>(crate));
    EXPECT_EQ(ext::GetInterface<IUsable>(go), static_cast<IUsable*>(door));
    EXPECT_EQ(ext::GetInterface<IUsable>(rt::GameObject::Create("Empty")), nullptr);
    EXPECT_TRUE(ext::GetInterfaces<IUsable>(rt::GameObject::Create("Empty")).empty());
}

TEST_F(GameObjectExtensionsTest, InChildrenVariantsSkipInactiveDescendants) {
    rt::GameObject* root = rt::GameObject::Create("Root");
    auto* rootCrate = root->AddComponent<Crate>();
    rt::GameObject* child = rt::GameObject::Create("Child", root->transform());
    auto* childDoor = child->AddComponent<Door>();
    rt::GameObject* hidden = rt::GameObject::Create("Hidden", root->transform());
    hidden->AddComponent<Crate>();
    // Hidden's Crate would be a third match in the search from the root; switching its object off
    // is what keeps it out of the list below.
    hidden->SetActive(false);

    // The root's own components count too and come before those of its children.
    EXPECT_EQ(ext::GetInterfacesInChildren<IDamageable>(root), (std::vector<IDamageable*>{rootCrate, childDoor}));
    EXPECT_EQ(ext::GetInterfaceInChildren<IUsable>(root), static_cast<IUsable*>(childDoor));
    EXPECT_EQ(ext::GetInterfaceInChildren<IUsable>(hidden), nullptr);
}

TEST_F(GameObjectExtensionsTest, GlobalBoundsEncloseProvidersAndTheOrigin) {
    struct Case {
        const char* name;
        glm::vec3 lo, hi;
        glm::vec3 wantMin, wantMax;
    };
    // The expected box is the given one stretched to contain the point (0, 0, 0). For (2, 2, 2) to
    // (3, 4, 5) the minimum drops to zero and the maximum stays; for the box below the origin it
    // is the maximum that moves, from -4 up to 0.
    const Case cases[] = {
        {"far from the origin", {2, 2, 2}, {3, 4, 5}, {0, 0, 0}, {3, 4, 5}},
        {"around the origin", {-1, -2, -3}, {1, 2, 3}, {-1, -2, -3}, {1, 2, 3}},
        {"below the origin", {-5, -5, -5}, {-4, -4, -4}, {-5, -5, -5}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rt::GameObject* root = rt::GameObject::Create("Model");
        auto* box = root->AddComponent<Box>();
        box->lo = c.lo;
        box->hi = c.hi;
        const Vantle::Bounds b = ext::GetGlobalBounds(root);
        EXPECT_EQ(b.min, c.wantMin);
        EXPECT_EQ(b.max, c.wantMax);
    }

    rt::GameObject* root = rt::GameObject::Create("Model");
    EXPECT_EQ(ext::GetGlobalBounds(root).size(), glm::vec3(0.0f)) << "nothing drawn: the empty box at the origin";
    auto* near = rt::GameObject::Create("Near", root->transform())->AddComponent<Box>();
    near->lo = {1, 1, 1};
    near->hi = {2, 2, 2};
    auto* empty = rt::GameObject::Create("Empty", root->transform())->AddComponent<Box>();
    empty->has = false;
    // A deliberately distant corner: if the false result were ignored, the minimum would fall to
    // -100 and the check below would fail.
    empty->lo = {-100, -100, -100};
    rt::GameObject* hidden = rt::GameObject::Create("Hidden", root->transform());
    auto* far = hidden->AddComponent<Box>();
    // Would push the maximum to 50 if inactive objects were included.
    far->hi = {50, 50, 50};
    hidden->SetActive(false);
    const Vantle::Bounds b = ext::GetGlobalBounds(root);
    // Only Near counts, with corners at 1 and 2. Adding the origin gives 0 to 2, hence a centre of
    // 1.
    EXPECT_EQ(b.min, glm::vec3(0.0f));
    EXPECT_EQ(b.max, glm::vec3(2.0f));
    EXPECT_EQ(b.center(), glm::vec3(1.0f));
}

TEST_F(GameObjectExtensionsTest, GlobalBoundsEncloseMeshRenderersThatDrawSomething) {
    rt::GameObject* root = rt::GameObject::Create("Model");
    rt::GameObject* cube = rt::GameObject::Create("Cube", root->transform());
    // Scaled by 2, the unit cube reaches 1 to each side of its centre, so it spans (3, 0, 1) to
    // (5, 2, 3). The origin then pulls the minimum to zero on x and z.
    cube->transform()->SetPosition({4, 1, 2});
    cube->transform()->SetLocalScale({2, 2, 2});
    cube->AddComponent<rt::MeshFilter>()->SetMesh(rt::Primitives::MakeCube());
    cube->AddComponent<rt::MeshRenderer>();
    // A renderer without a mesh and a disabled one enclose nothing.
    rt::GameObject* bare = rt::GameObject::Create("Bare", root->transform());
    // Placed on the negative side so that counting even its bare position would lower the minimum
    // below zero.
    bare->transform()->SetPosition({-9, -9, -9});
    bare->AddComponent<rt::MeshRenderer>();
    rt::GameObject* off = rt::GameObject::Create("Off", root->transform());
    // High enough that including the disabled renderer would raise the maximum y from 2 to above
    // 30.
    off->transform()->SetPosition({0, 30, 0});
    off->AddComponent<rt::MeshFilter>()->SetMesh(rt::Primitives::MakeCube());
    off->AddComponent<rt::MeshRenderer>()->SetEnabled(false);

    const Vantle::Bounds b = ext::GetGlobalBounds(root);
    EXPECT_EQ(b.min, glm::vec3(0, 0, 0));
    EXPECT_EQ(b.max, glm::vec3(5, 2, 3)) << "the unit cube scaled by 2 around (4, 1, 2)";
}

} // namespace
