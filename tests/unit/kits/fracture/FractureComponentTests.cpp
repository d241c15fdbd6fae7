// The fracture kit's components on a real scene: a model's pieces built from its asset, shots
// breaking pieces loose with the game told in the documented order, loose clusters falling,
// splitting in their own frame and coming to rest, and the manager clearing fragments.
#include "FractureSceneFixture.h"

#include "kits/fracture/FractureAssetCache.h"
#include "kits/fracture/FractureShard.h"
#include "kits/fracture/LatticeAsset.h"
#include "kits/fracture/VoronoiFracture.h"

#include "rt/core/Log.h"
#include "rt/core/MathUtil.h"
#include "rt/core/Template.h"
#include "rt/physics/ConvexHullCollider.h"
#include "rt/physics/Rigidbody.h"
#include "rt/render/MeshFilter.h"
#include "rt/render/MeshRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace kits::fracture::testing {
namespace {

using rt::physics::BodyType;

// A null transform gives "(none)", so a check on a missing object fails with a readable name and
// does not crash.
std::string Name(const rt::Transform* t) { return t ? t->gameObject()->name() : "(none)"; }

void ExpectNear(const glm::vec3& a, const glm::vec3& b, float tolerance, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

TEST_F(FractureSceneTest, TemplateModelBuildsOneStaticPiecePerShard) {
    const auto prefab = rt::LoadTemplate(R"({"name": "Model01", "components": [
        {"type": "kits.fracture.RigidRoot", "fields": {"asset": "Models/Model01"}},
        {"type": "kits.fracture.Connectivity", "fields": {"asset": "Models/Model01", "impactBreakImpulse": 1000, "bondStrength": 1000}}]})",
                                         "Model01 test template");
    ASSERT_TRUE(prefab);
    rt::GameObject* model = rt::Instantiate(*prefab);
    auto* root = model->GetComponent<RigidRoot>();
    ASSERT_TRUE(root && root->Initialise());
    EXPECT_TRUE(root->Initialise()) << "a second call is harmless";
    const FractureAsset& asset = *root->asset();
    ASSERT_EQ(asset.pieces.size(), 60u);
    ASSERT_EQ(model->transform()->childCount(), 60) << "one child per piece, made once";

    // The first, a middle and the last of the 60 pieces. Child index and piece number are the
    // same, which the shard's piece() confirms at the end of the loop.
    for (uint32_t p : {0u, 31u, 59u}) {
        char name[16];
        std::snprintf(name, sizeof name, "Piece_%03u", p);
        rt::Transform* piece = model->transform()->GetChild(static_cast<int>(p));
        EXPECT_EQ(Name(piece), name);
        ExpectNear(piece->localPosition(), asset.pieces[p].centroid, 1e-6f, name);
        const auto* filter = piece->gameObject()->GetComponent<rt::MeshFilter>();
        ASSERT_TRUE(filter && filter->meshPtr()) << name;
        EXPECT_EQ(filter->meshPtr()->triangleCount(), asset.pieces[p].triangleCount) << name;
        const auto* renderer = piece->gameObject()->GetComponent<rt::MeshRenderer>();
        ASSERT_TRUE(renderer && renderer->material()) << name;
        EXPECT_NEAR(renderer->color().a, static_cast<float>(asset.pieces[p].color & 0xFFu) / 255.0f, 1e-6f) << name;
        const auto* collider = piece->gameObject()->GetComponent<rt::physics::ConvexHullCollider>();
        ASSERT_TRUE(collider) << name;
        EXPECT_EQ(collider->points().size(), asset.pieces[p].vertexCount) << name;
        // A collider without a rigidbody makes a static body: after the loop 60 bodies are
        // counted, none of them dynamic.
        EXPECT_EQ(collider->attachedRigidbody(), nullptr) << name << " is static";
        EXPECT_EQ(piece->gameObject()->GetComponent<rt::physics::Rigidbody>(), nullptr) << name;
        EXPECT_EQ(piece->gameObject()->GetComponent<FractureShard>()->piece(), p) << name;
    }
    EXPECT_EQ(World().BodyCount(), 60u);
    EXPECT_EQ(World().DynamicBodyCount(), 0u);

    auto* connectivity = model->GetComponent<Connectivity>();
    EXPECT_FLOAT_EQ(connectivity->Integrity(), 100.0f);
    const std::vector<rt::Transform*> pieces = connectivity->ClusterPieces();
    ASSERT_EQ(pieces.size(), 60u);
    EXPECT_EQ(pieces.front(), root->Piece(0));
    EXPECT_EQ(pieces.back(), root->Piece(59));

    // A second copy of the model draws the same meshes.
    rt::GameObject* copy = rt::Instantiate(*prefab);
    ASSERT_TRUE(copy->GetComponent<RigidRoot>()->Initialise());
    // Pointers are compared, not contents: copies of a model share each piece's mesh, so changing
    // one in place would show in the others too.
    EXPECT_EQ(copy->transform()->GetChild(7)->gameObject()->GetComponent<rt::MeshFilter>()->meshPtr(),
              model->transform()->GetChild(7)->gameObject()->GetComponent<rt::MeshFilter>()->meshPtr());
}

// A box cut in two at x = 0: each piece draws the cut (two triangles) in the darker inner shade
// and the rest of its surface in its own colour.
TEST_F(FractureSceneTest, PieceMeshesShadeTheCutDarkerThanTheSurface) {
    std::vector<FractureSolid> solids(1);
    solids[0].shape = ConvexPolyhedron::Box({-1, 0, 0}, {1, 1, 1});
    // The cut lies halfway between the two seeds, which puts it on the plane x = 0.
    solids[0].seeds = {{-0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}};
    solids[0].color = 0xC08040FFu;
    std::string fault;
    const auto asset = BuildFractureAsset("Halves", solids, FractureBuildSettings{}, fault);
    ASSERT_TRUE(asset) << fault;
    rt::GameObject* model = MakeModel(asset)->gameObject();
    ASSERT_TRUE(model->GetComponent<RigidRoot>()->Initialise());
    // Vertex colours hold just the shade, dark on the cut and white elsewhere. The piece's own
    // colour sits on the renderer, where 0xC08040FF is expected as 192, 128, 64 and 255, each over
    // 255.
    const glm::vec4 dark(FractureAssetCache::kInnerShade, FractureAssetCache::kInnerShade, FractureAssetCache::kInnerShade, 1.0f);
    EXPECT_GE(FractureAssetCache::kInnerShade, 0.6f);
    EXPECT_LE(FractureAssetCache::kInnerShade, 0.7f);
    for (int p = 0; p < 2; ++p) {
        rt::GameObject* piece = model->transform()->GetChild(p)->gameObject();
        const rt::Mesh& mesh = *piece->GetComponent<rt::MeshFilter>()->meshPtr();
        EXPECT_EQ(piece->GetComponent<rt::MeshRenderer>()->color(), glm::vec4(0xC0, 0x80, 0x40, 0xFF) / 255.0f);
        // Triangles do not share vertices, which lets one on the cut and its neighbour on the
        // surface have different shades. It also makes each run of three vertices one triangle for
        // the loop below.
        ASSERT_EQ(mesh.vertexCount(), 3 * mesh.triangleCount());
        int cut = 0;
        for (size_t v = 0; v < mesh.vertexCount(); v += 3) {
            // Mesh positions are relative to the piece's centroid, so it is added back first. The
            // test for the cut then needs both halves: the outer faces at x = -1 and x = 1 also
            // have normals along x, and the side faces also have corners at x = 0.
            const glm::vec3 world = mesh.positions()[v] + asset->pieces[p].centroid;
            const bool onCut = std::abs(mesh.normals()[v].x) > 0.999f && std::abs(world.x) < 1e-5f;
            cut += onCut ? 1 : 0;
            for (size_t k = v; k < v + 3; ++k) {
                EXPECT_EQ(mesh.colors()[k], onCut ? dark : glm::vec4(1.0f)) << "piece " << p << " vertex " << k;
            }
        }
        EXPECT_EQ(cut, 2) << "piece " << p;
    }
}

// A column of five boxes on one anchor; shooting the middle one breaks it loose and lets the two
// above it fall as one cluster.
TEST_F(FractureSceneTest, ShotBreaksPiecesLooseAndTellsTheGameInOrder) {
    Connectivity* model = MakeModel(MakeLatticeAsset({1, 5, 1}));
    rt::Transform* modelRoot = model->transform();
    testing_rt::Recorder record;
    FractureCallbacks own;
    own.onPieceBrokeLoose = [&](rt::Transform* piece) {
        EXPECT_EQ(piece->parent(), modelRoot) << "still in place when the game hears of it";
        record.Add("piece " + Name(piece));
    };
    model->SetCallbacks(own);
    // The model sets onPieceBrokeLoose itself and leaves onClusterCreated to the global set. The
    // expected list has clusters but no "global piece": a model's own callback replaces the global
    // one, and a slot it leaves empty falls back to it.
    FractureCallbacks::Global().onPieceBrokeLoose = [&](rt::Transform*) { record.Add("global piece"); };
    FractureCallbacks::Global().onClusterCreated = [&](LooseCluster& cluster) {
        rt::physics::Rigidbody* body = cluster.body();
        ASSERT_TRUE(body);
        EXPECT_TRUE(body->HasBody());
        EXPECT_EQ(body->bodyType(), BodyType::Dynamic);
        EXPECT_FLOAT_EQ(body->mass(), cluster.mass());
        std::string text = "cluster " + std::to_string(cluster.id());
        for (rt::Transform* piece : cluster.Pieces()) {
            EXPECT_EQ(piece->parent(), cluster.transform());
            text += " " + Name(piece);
        }
        record.Add(text);
    };

    // The boxes are 0.5 m high and numbered upwards, so y = 1.25 is the middle of piece 2, which
    // spans 1.0 to 1.5. A radius of 0.1 stays 0.15 m short of both its neighbours.
    Gun* gun = MakeGun({-5.0f, 1.25f, 0.0f}, {0.0f, 1.25f, 0.0f});
    gun->radius = 0.1f;
    const ShotResult shot = gun->Shoot(1);
    ASSERT_TRUE(shot.hit);
    EXPECT_EQ(shot.shotId, 1);
    EXPECT_EQ(shot.model, model);
    EXPECT_EQ(shot.pieceIndex, 2u);
    EXPECT_EQ(shot.piecesBroken, 1u);
    EXPECT_NEAR(shot.point.x, -0.25f, 1e-3f);
    EXPECT_TRUE(record.events.empty()) << "pieces leave at the kit's next step";

    Frames(1);
    // Pieces are reported from the top down, and all of them before the first cluster. Cluster 1
    // is the piece that was hit; 3 and 4 lost their only way to the anchor and fall together as
    // cluster 2.
    EXPECT_EQ(record.events, (std::vector<std::string>{"piece Piece_004", "piece Piece_003", "piece Piece_002",
                                                        "cluster 1 Piece_002", "cluster 2 Piece_003 Piece_004"}));
    // Two of the five equal boxes still hang on the anchor: 2 / 5 is 40 %.
    EXPECT_FLOAT_EQ(model->Integrity(), 40.0f);
    ASSERT_EQ(model->ClusterPieces().size(), 2u);
    const std::vector<LooseCluster*> clusters = model->LooseClusters();
    ASSERT_EQ(clusters.size(), 2u);
    EXPECT_EQ(clusters[0]->transform()->parent(), FractureManager::Instance().transform());
    EXPECT_EQ(clusters[0]->gameObject()->name(), "Cluster_1");
    EXPECT_GT(clusters[0]->body()->velocity().x, 1.0f) << "the broken piece took the shot's impulse";
    EXPECT_LT(std::abs(clusters[1]->body()->velocity().x), 0.1f) << "what fell with it did not";
    EXPECT_EQ(World().DynamicBodyCount(), 2u);
}

TEST_F(FractureSceneTest, AShotPassesWhatItsRayFilterSkipsOnTheWayToThePieceBehind) {
    Connectivity* model = MakeModel(MakeLatticeAsset({1, 5, 1}));
    rt::GameObject* screen = rt::GameObject::Create("Screen"); // between the gun and the model
    screen->transform()->SetPosition({-2.0f, 1.25f, 0.0f});
    screen->AddComponent<rt::physics::BoxCollider>()->SetSize({0.2f, 3.0f, 3.0f});
    Gun* gun = MakeGun({-5.0f, 1.25f, 0.0f}, {0.0f, 1.25f, 0.0f});
    gun->radius = 0.1f;
    const ShotResult blocked = gun->Shoot(1);
    EXPECT_EQ(Name(blocked.object ? blocked.object->transform() : nullptr), "Screen");
    EXPECT_EQ(blocked.model, nullptr);

    // True from the filter keeps a hit, false lets the ray go on past it. The blocked shot reached
    // no piece, so this second one meets an intact column.
    gun->SetRayFilter([](const rt::physics::RaycastHit& hit) { return hit.gameObject->name() != "Screen"; });
    const ShotResult passed = gun->Shoot(2);
    EXPECT_EQ(passed.model, model);
    EXPECT_EQ(passed.pieceIndex, 2u);
    EXPECT_EQ(passed.piecesBroken, 1u);
}

TEST_F(FractureSceneTest, ShotAtALooseClusterSplitsItInItsOwnFrame) {
    Connectivity* model = MakeModel(MakeLatticeAsset({1, 6, 1}));
    // y = 0.75 is the middle of piece 1. It leaves as cluster 1, and the four boxes above it, 2 to
    // 5, as cluster 2, the id used from here on; piece 0 stays on the anchor.
    Gun* gun = MakeGun({-5.0f, 0.75f, 0.0f}, {0.0f, 0.75f, 0.0f});
    gun->radius = 0.1f;
    gun->impulse = 0.0f;
    ASSERT_EQ(gun->Shoot(1).piecesBroken, 1u);
    Frames(1);
    LooseCluster* column = model->FindCluster(2);
    ASSERT_TRUE(column);
    ASSERT_EQ(column->PieceCount(), 4u);

    // Turn the falling column on its side somewhere else; its pieces keep their cut frame.
    column->transform()->SetPosition({2.0f, 3.0f, 1.0f});
    column->transform()->SetRotation(rt::EulerToQuat({0.0f, 30.0f, 90.0f}));
    Frames(1);
    const auto centroids = model->Graph()->Bonds().Centroids();
    for (uint32_t p = 2; p < 6; ++p) {
        // ToRestFrame undoes the cluster's move and turn: a piece's world position comes back as
        // its place in the uncut model, here within 1 mm.
        ExpectNear(model->ToRestFrame(2, model->PieceTransform(p)->position()), centroids[p], 1e-3f, "piece " + std::to_string(p));
    }

    testing_rt::Recorder record;
    std::vector<glm::vec3> before(6);
    FractureCallbacks callbacks;
    callbacks.onPieceBrokeLoose = [&](rt::Transform* piece) {
        record.Add("piece " + Name(piece));
        // Taken while the piece still has its old parent. The cluster callback compares against it
        // after the change of parent, to show that the piece does not jump in the world.
        before[piece->gameObject()->GetComponent<FractureShard>()->piece()] = piece->position();
    };
    callbacks.onClusterCreated = [&](LooseCluster& cluster) {
        std::string text = "cluster " + std::to_string(cluster.id());
        for (rt::Transform* piece : cluster.Pieces()) {
            text += " " + Name(piece);
            ExpectNear(piece->position(), before[piece->gameObject()->GetComponent<FractureShard>()->piece()], 1e-4f,
                       Name(piece) + " stays where it was");
        }
        record.Add(text);
    };
    model->SetCallbacks(callbacks);

    const glm::vec3 at = model->PieceTransform(3)->position();
    Aim(*gun, at + glm::vec3(0.0f, 0.0f, -4.0f), at);
    const ShotResult shot = gun->Shoot(2);
    EXPECT_EQ(shot.pieceIndex, 3u);
    EXPECT_EQ(shot.cluster, 2u);
    EXPECT_EQ(shot.piecesBroken, 1u) << "only the piece hit: the damage radius is in the cluster's own frame";
    Frames(1);
    // Losing piece 3 splits {2, 3, 4, 5} into {2}, {3} and {4, 5}. The largest part keeps the
    // cluster with its id and body; the other two get the next ids, 3 and 4.
    EXPECT_EQ(record.events, (std::vector<std::string>{"piece Piece_003", "piece Piece_002", "cluster 3 Piece_002",
                                                        "cluster 4 Piece_003"}));
    const std::vector<rt::Transform*> rest = column->Pieces();
    ASSERT_EQ(rest.size(), 2u) << "the larger part stays in the cluster";
    EXPECT_EQ(Name(rest[0]), "Piece_004");
    EXPECT_EQ(Name(rest[1]), "Piece_005");
    // The body that stays has to shed the mass of what left it, down to two equal boxes.
    EXPECT_FLOAT_EQ(column->body()->mass(), 2.0f * model->PieceMass(4));
}

TEST_F(FractureSceneTest, LooseDebrisFallsComesToRestOnTheGroundAndFreezes) {
    MakeGround();
    Connectivity* model = MakeModel(LevelAsset("Model01"));
    FractureManager::Instance().budget.maxLifetime = 0.0f; // only coming to rest freezes here
    Gun* gun = MakeGun({0.0f, 1.0f, -10.0f}, {0.0f, 1.0f, 0.0f});
    gun->radius = 0.6f;
    float integrity = model->Integrity();
    for (const glm::vec3& at : {glm::vec3(-1.0f, 1.0f, 0.0f), glm::vec3(0.5f, 2.0f, 0.0f), glm::vec3(1.5f, 0.6f, 0.0f)}) {
        Aim(*gun, {at.x, at.y, -10.0f}, at);
        ASSERT_TRUE(gun->Shoot(1).piece) << "the wall is hit at " << at.x << ", " << at.y;
        // Broken pieces leave the model during this frame, so integrity can only be compared after
        // it.
        Frames(1);
        EXPECT_LT(model->Integrity(), integrity);
        integrity = model->Integrity();
    }
    // The list is taken before the debris falls and read after it froze: freezing makes a
    // cluster's body static but leaves the cluster in place.
    const std::vector<LooseCluster*> clusters = model->LooseClusters();
    ASSERT_FALSE(clusters.empty());

    Frames(600); // 10 s
    for (LooseCluster* cluster : clusters) {
        EXPECT_TRUE(cluster->IsFrozen()) << cluster->gameObject()->name();
        EXPECT_EQ(cluster->body()->bodyType(), BodyType::Static) << cluster->gameObject()->name();
        // A piece's origin is its centroid, so this catches debris that sank into or fell through
        // the ground.
        for (rt::Transform* piece : cluster->Pieces()) EXPECT_GT(piece->position().y, -0.05f) << Name(piece) << " lies on the ground";
    }
    EXPECT_EQ(World().DynamicBodyCount(), 0u);
    EXPECT_EQ(FractureManager::Instance().MovingClusterCount(), 0u);
    EXPECT_FLOAT_EQ(model->Integrity(), integrity) << "debris at rest leaves the model alone";
}

// A column of eight boxes leaning 10° is cut above its foot: the slab above stands on the foot
// just past its balance point, so it starts to tip slowly, as slowly as debris at rest. It must
// be left to topple as one body, not frozen upright after its first still steps. Beside it a
// column of two is cut the same way: the one box left on its foot is a chip at rest, and freezes
// as soon as it has been still for the rest steps.
TEST_F(FractureSceneTest, ASlabCutLooseLeaningPastItsBalanceTopplesBeforeItMayFreeze) {
    MakeGround();
    Connectivity* tall = MakeModel(MakeLatticeAsset({1, 8, 1}));
    // The seven boxes above the foot are 3.5 m tall with their centre of mass 1.75 m up. At 10
    // degrees its plumb line meets the base 1.75 * tan(10°) = 0.31 m from the axis, past the half
    // width of 0.25 m. With a lean of 5 degrees it would be 0.15 m and the slab would stand.
    tall->transform()->SetEulerAngles({0.0f, 0.0f, 10.0f});
    Connectivity* stub = MakeModel(MakeLatticeAsset({1, 2, 1}), {5.0f, 0.0f, 0.0f});
    const DebrisBudget& budget = FractureManager::Instance().budget;
    // These guard the test against a changed budget. restSteps + 10 frames must end before
    // minRestAge, or the slab could rightly be frozen when it is first checked; seven pieces must
    // be enough for the age rule to apply, and a single one too few.
    ASSERT_GT(budget.minRestAge, static_cast<float>(budget.restSteps + 10) / 60.0f);
    ASSERT_LE(budget.minRestAgePieces, 7);
    ASSERT_GT(budget.minRestAgePieces, 1);
    for (Connectivity* model : {tall, stub}) {
        // Breaking each bond of piece 0, the foot, frees all the boxes above it as one cluster
        // without a shot, so no impulse helps the slab over.
        for (const BondLink& link : model->Graph()->Bonds().Links(0)) model->Graph()->BreakBond(link.bond);
    }
    Frames(1);
    ASSERT_EQ(tall->LooseClusters().size(), 1u);
    ASSERT_EQ(stub->LooseClusters().size(), 1u);
    LooseCluster* slab = tall->LooseClusters()[0];
    LooseCluster* chip = stub->LooseClusters()[0];
    ASSERT_EQ(slab->PieceCount(), 7u);
    // The clamp keeps acos defined: rounding can bring up.y just above 1, which would give NaN.
    const auto tilt = [slab] {
        const glm::vec3 up = slab->transform()->rotation() * glm::vec3(0.0f, 1.0f, 0.0f);
        return glm::degrees(std::acos(std::clamp(up.y, -1.0f, 1.0f)));
    };

    Frames(budget.restSteps + 10);
    EXPECT_FALSE(slab->IsFrozen()) << "frozen at " << tilt() << " degrees after " << slab->age() << " s";
    EXPECT_TRUE(chip->IsFrozen()) << "a chip at rest need not wait";
    while (slab->age() < budget.minRestAge && !slab->IsFrozen()) Frames(1);
    // By now the slab is old enough to freeze, so it has to be moving too fast to count as
    // resting. One more second must take it past 45 degrees; the ten seconds after that let it
    // land and settle.
    Frames(60);
    EXPECT_GT(tilt(), 45.0f) << "the slab tips over its foot";
    Frames(600);
    EXPECT_TRUE(slab->IsFrozen()) << "once down it comes to rest and freezes";
    for (rt::Transform* piece : slab->Pieces()) EXPECT_GT(piece->position().y, -0.05f) << Name(piece) << " lies on the ground";
}

// A row of five boxes on the ground; three single pieces shot off one step after another.
TEST_F(FractureSceneTest, DebrisCapFreezesTheOldestClustersFirst) {
    MakeGround();
    Connectivity* model = MakeModel(MakeLatticeAsset({5, 1, 1}));
    DebrisBudget& budget = FractureManager::Instance().budget;
    budget.maxDynamicBodies = 2;
    // A lifetime of 0 and a rest count out of reach switch off freezing by age and by rest, so
    // what freezes here is down to the cap of two moving bodies.
    budget.maxLifetime = 0.0f;
    budget.restSteps = 1 << 30;
    Gun* gun = MakeGun({}, {});
    gun->radius = 0.1f;
    gun->impulse = 0.0f;
    std::vector<LooseCluster*> made;
    FractureCallbacks::Global().onClusterCreated = [&](LooseCluster& c) { made.push_back(&c); };
    // x = -1, 0 and 1 are pieces 0, 2 and 4, no two of them neighbours, so each shot frees one
    // box. The frame after each shot gives the clusters different ages, and the third makes three
    // bodies for a cap of two.
    for (float x : {-1.0f, 0.0f, 1.0f}) {
        Aim(*gun, {x, 0.25f, -5.0f}, {x, 0.25f, 0.0f});
        ASSERT_EQ(gun->Shoot(1).piecesBroken, 1u);
        Frames(1);
    }
    ASSERT_EQ(made.size(), 3u);
    EXPECT_TRUE(made[0]->IsFrozen()) << "the oldest goes first";
    EXPECT_FALSE(made[1]->IsFrozen());
    EXPECT_FALSE(made[2]->IsFrozen());
    EXPECT_EQ(made[0]->body()->bodyType(), BodyType::Static);
    EXPECT_EQ(World().DynamicBodyCount(), 2u);
    EXPECT_EQ(model->LooseClusters().size(), 3u) << "frozen clusters stay in the model";
}

// A 4 × 4 wall comes loose in single pieces, packed together: when the world's contact pairs run
// over the budget's limit, the share of moving clusters that matches the excess freezes, the
// slowest first, young or not; a fast piece flying off keeps moving.
TEST_F(FractureSceneTest, PackedDebrisOverTheContactPairLimitFreezesItsSlowestShare) {
    MakeGround();
    Connectivity* model = MakeModel(MakeLatticeAsset({4, 4, 1}));
    DebrisBudget& budget = FractureManager::Instance().budget;
    // A value of -1 lifts a limit. With these three off, all 16 pieces become bodies in one step
    // and stay moving until their contact pairs have been counted.
    budget.maxNewBodiesPerStep = -1;
    budget.maxDynamicBodies = -1;
    budget.maxContactPairs = -1;
    for (uint32_t p = 0; p < model->PieceCount(); ++p) model->Graph()->BreakPiece(p);
    Frames(1);
    std::vector<LooseCluster*> clusters = model->LooseClusters();
    ASSERT_EQ(clusters.size(), 16u);
    LooseCluster* flying = clusters.back(); // the top corner
    flying->body()->SetVelocity({0.0f, 6.0f, -3.0f});

    const float dt = 1.0f / 60.0f;
    // World and manager are stepped by hand, not through Frames, so that the pairs and speeds read
    // in between are the ones the manager then decides on.
    World().Step(dt);
    const size_t pairs = World().ContactPairCount();
    ASSERT_GT(pairs, 8u) << "the packed pieces touch";
    budget.maxContactPairs = static_cast<int32_t>(pairs / 4);
    std::vector<float> speeds;
    for (LooseCluster* c : clusters) speeds.push_back(glm::length(c->body()->velocity()));
    FractureManager::Step(dt);

    // With 24 pairs the limit is 6 and the excess 18, so 18 / 24 * 16 = 12 clusters freeze and 4
    // keep moving. Rounding up means that even a small excess freezes one.
    const size_t share = static_cast<size_t>(std::ceil(static_cast<double>(pairs - pairs / 4) / static_cast<double>(pairs) * 16.0));
    EXPECT_EQ(16u - FractureManager::Instance().MovingClusterCount(), share);
    EXPECT_FALSE(flying->IsFrozen()) << "the fastest is the last to go";
    float fastestFrozen = 0.0f, slowestMoving = 1e9f;
    for (size_t i = 0; i < clusters.size(); ++i) {
        EXPECT_LT(clusters[i]->age(), budget.minRestAge) << "young clusters are frozen too";
        if (clusters[i]->IsFrozen()) {
            fastestFrozen = std::max(fastestFrozen, speeds[i]);
        } else {
            slowestMoving = std::min(slowestMoving, speeds[i]);
        }
    }
    // Equality is allowed because of two clusters with the same speed either one may be frozen.
    EXPECT_LE(fastestFrozen, slowestMoving);
}

TEST_F(FractureSceneTest, AWholeModelComingLooseAtOnceBuildsItsBodiesOverSeveralSteps) {
    MakeGround();
    // The move and turn make the model's frame differ from the world's, so the checks on a waiting
    // piece are not met just because both frames are the same.
    Connectivity* model = MakeModel(MakeLatticeAsset({5, 2, 1}), {2.0f, 0.0f, 1.0f});
    model->transform()->SetEulerAngles({0.0f, 30.0f, 0.0f});
    FractureManager::Instance().budget.maxNewBodiesPerStep = 4;
    std::vector<uint32_t> made; // cluster ids in the order their bodies were built
    FractureCallbacks::Global().onClusterCreated = [&](LooseCluster& c) {
        EXPECT_NE(c.body(), nullptr);
        made.push_back(c.id());
    };
    const uint32_t last = model->PieceCount() - 1;
    const glm::vec3 lastPose = model->PieceTransform(last)->position();
    for (uint32_t p = 0; p < model->PieceCount(); ++p) model->Graph()->BreakPiece(p);

    Frames(1);
    EXPECT_EQ(model->Integrity(), 0.0f) << "the model counts every piece gone at once";
    // Ten pieces at four bodies a step take three frames, 4, 4 and 2, while the graph and the
    // integrity already count them all as gone after the first.
    ASSERT_EQ(made.size(), 4u);
    const auto centroids = model->Graph()->Bonds().Centroids();
    for (uint32_t id : made) {
        // The top row has five boxes, enough to fill the first step's four places by itself, so
        // none from the lower row may be among them.
        EXPECT_EQ(centroids[model->Graph()->ClusterPieces(id)[0]].y, centroids[last].y) << "the top row goes first: cluster " << id;
    }
    EXPECT_EQ(model->WaitingClusterCount(), 6u);
    // A waiting piece has not moved, and a shot at it is taken in the model's frame.
    EXPECT_NEAR(glm::distance(model->PieceTransform(last)->position(), lastPose), 0.0f, 1e-5f);
    // A waiting cluster has an id in the graph but no LooseCluster yet: FindCluster gives null,
    // which callers must allow for, and RestFrame gives the main cluster's frame.
    const ClusterId waiting = model->Graph()->ClusterOf(last);
    EXPECT_EQ(model->FindCluster(waiting), nullptr);
    EXPECT_EQ(model->RestFrame(waiting), model->RestFrame(kMainCluster));

    Frames(1);
    EXPECT_EQ(made.size(), 8u);
    Frames(1);
    EXPECT_EQ(made.size(), 10u);
    EXPECT_EQ(model->WaitingClusterCount(), 0u);
    EXPECT_EQ(model->LooseClusters().size(), 10u);
    // Sorted, the ids must read 1 to 10; a cluster built twice or left out would break the row.
    std::sort(made.begin(), made.end());
    for (size_t i = 0; i < made.size(); ++i) EXPECT_EQ(made[i], i + 1) << "every cluster once";
}

TEST_F(FractureSceneTest, ManagerDestroysFragmentsEffectsAndTheModel) {
    Connectivity* model = MakeModel(MakeLatticeAsset({3, 3, 1}));
    const auto spark = rt::LoadTemplate(R"({"name": "Spark"})", "spark template");
    ASSERT_TRUE(spark);
    Gun* gun = MakeGun({0.0f, 1.25f, -5.0f}, {0.0f, 1.25f, 0.0f});
    gun->impactParticle = spark->root();
    // With a lifetime of 0 the effect does not expire by itself, so it is still there after the
    // frame and makes up the + 1 in the child count.
    gun->impactLifetime = 0.0f;
    ASSERT_GT(gun->Shoot(1).piecesBroken, 0u);
    Frames(1);
    FractureManager& manager = FractureManager::Instance();
    const size_t clusters = model->LooseClusters().size();
    ASSERT_GT(clusters, 0u);
    EXPECT_EQ(static_cast<size_t>(manager.transform()->childCount()), clusters + 1) << "clusters and the spark";
    EXPECT_GT(World().DynamicBodyCount(), 0u);

    manager.DestroyFragments();
    // The counts are read a frame later, once the destruction has taken effect.
    Frames(1);
    EXPECT_EQ(manager.transform()->childCount(), 0);
    EXPECT_TRUE(model->LooseClusters().empty());
    EXPECT_EQ(World().DynamicBodyCount(), 0u);

    // An effect with a lifetime goes by itself.
    gun->impactLifetime = 0.05f;
    // Without damage no piece comes loose, so the manager's one child is the new spark. The five
    // frames then last 5 / 60 = 0.083 s, longer than its lifetime.
    gun->damage = 0.0f;
    Aim(*gun, {0.0f, 0.25f, -5.0f}, {0.0f, 0.25f, 0.0f});
    gun->Shoot(1);
    EXPECT_EQ(manager.transform()->childCount(), 1);
    Frames(5);
    EXPECT_EQ(manager.transform()->childCount(), 0) << "the spark outlived its 0.05 s";

    // A Ref reads as empty once its object is gone, while a raw pointer could not be tested. The
    // body count of 0 at the end takes in the static pieces too.
    const rt::Ref<rt::GameObject> modelObject = model->gameObject();
    manager.DestroyObject(modelObject.Get());
    Frames(1);
    EXPECT_FALSE(modelObject);
    EXPECT_EQ(World().BodyCount(), 0u);
}

// A scene's manager is the one (with the budget it was given), and its fragments go under it; a
// second one changes nothing but says so.
TEST_F(FractureSceneTest, AManagerPlacedInTheSceneIsTheOneWithItsBudget) {
    const char* manager = R"({"name": "%s", "components": [
        {"type": "kits.fracture.FractureManager", "fields": {"budget": {"maxLifetime": 3.5, "maxNewBodiesPerStep": 7}}}]})";
    auto placed = [manager](const char* name) {
        char text[512];
        std::snprintf(text, sizeof text, manager, name);
        return rt::LoadTemplate(text, "manager test template");
    };
    const auto debris = placed("Debris"), debris2 = placed("Debris 2");
    ASSERT_TRUE(debris && debris2);
    rt::GameObject* first = rt::Instantiate(*debris);
    Frames(1);
    ASSERT_EQ(FractureManager::Find(), first->GetComponent<FractureManager>());
    EXPECT_EQ(&FractureManager::Instance(), FractureManager::Find()) << "no manager is made while one is placed";
    EXPECT_FLOAT_EQ(FractureManager::Instance().budget.maxLifetime, 3.5f);
    EXPECT_EQ(FractureManager::Instance().budget.maxNewBodiesPerStep, 7);
    EXPECT_EQ(FractureManager::Instance().budget.maxDynamicBodies, 150) << "fields left out keep their defaults";

    // The capture starts after the first manager is up, so the one warning counted comes from the
    // second.
    rt::LogCapture log;
    rt::GameObject* second = rt::Instantiate(*debris2);
    Frames(1);
    EXPECT_EQ(FractureManager::Find(), first->GetComponent<FractureManager>());
    EXPECT_EQ(log.Count(rt::LogLevel::Warning, "'Debris 2' is a second manager and does nothing: 'Debris' stays the manager"), 1);

    Connectivity* model = MakeModel(MakeLatticeAsset({3, 3, 1}));
    Gun* gun = MakeGun({0.0f, 1.25f, -5.0f}, {0.0f, 1.25f, 0.0f});
    ASSERT_GT(gun->Shoot(1).piecesBroken, 0u);
    Frames(1);
    ASSERT_FALSE(model->LooseClusters().empty());
    EXPECT_EQ(model->LooseClusters().front()->transform()->parent(), first->transform());
    EXPECT_EQ(second->transform()->childCount(), 0);
}

TEST_F(FractureSceneTest, ShotsThatMeetNoPieceBreakNothing) {
    MakeGround();
    Connectivity* model = MakeModel(MakeLatticeAsset({3, 3, 1}));
    Gun* gun = MakeGun({}, {});
    // The gun is 4.75 m from the wall's near face at z = -0.25, so a range of 4 m falls short. The
    // last ray drops one metre for each metre forward and meets the ground at z = -4, before the
    // wall: that is a hit without a piece.
    struct Case {
        const char* what;
        glm::vec3 from, at;
        float maxDistance;
        bool hit;
    } cases[] = {
        {"the target sits on the gun", {0.0f, 1.0f, -5.0f}, {0.0f, 1.0f, -5.0f}, 200.0f, false},
        {"the model is out of range", {0.0f, 1.0f, -5.0f}, {0.0f, 1.0f, 0.0f}, 4.0f, false},
        {"the ray looks away", {0.0f, 1.0f, -5.0f}, {0.0f, 5.0f, -10.0f}, 200.0f, false},
        {"the ground is hit", {0.0f, 1.0f, -5.0f}, {0.0f, 0.0f, -4.0f}, 200.0f, true},
    };
    for (const Case& c : cases) {
        gun->maxDistance = c.maxDistance;
        Aim(*gun, c.from, c.at);
        const ShotResult shot = gun->Shoot(7);
        EXPECT_EQ(shot.hit, c.hit) << c.what;
        EXPECT_EQ(shot.piece, nullptr) << c.what;
        EXPECT_EQ(shot.piecesDamaged, 0u) << c.what;
    }
    EXPECT_EQ(gun->Shoot(7, nullptr).hit, false) << "no target";
    Frames(1);
    EXPECT_FLOAT_EQ(model->Integrity(), 100.0f);
    EXPECT_TRUE(model->LooseClusters().empty());
}

TEST_F(FractureSceneTest, ModelsWithoutPiecesReportOnceAndHaveNoIntegrity) {
    rt::LogCapture log;
    rt::GameObject* bare = rt::GameObject::Create("Bare");
    auto* alone = bare->AddComponent<Connectivity>();
    // Integrity is asked for twice, with ClusterPieces in between, yet one error is allowed: a
    // model without pieces reports at its first use and stays quiet after that. Its integrity is
    // 0, not the 100 of an undamaged model.
    EXPECT_FLOAT_EQ(alone->Integrity(), 0.0f);
    EXPECT_TRUE(alone->ClusterPieces().empty());
    EXPECT_FLOAT_EQ(alone->Integrity(), 0.0f);
    EXPECT_EQ(log.Count(rt::LogLevel::Error, "[Connectivity] 'Bare' has no RigidRoot"), 1);

    rt::GameObject* empty = rt::GameObject::Create("Empty");
    // Initialise returns false and makes no children, so a failed model is not left half built.
    EXPECT_FALSE(empty->AddComponent<RigidRoot>()->Initialise());
    EXPECT_EQ(empty->transform()->childCount(), 0);
    EXPECT_EQ(log.Count(rt::LogLevel::Error, "[RigidRoot] 'Empty' has no fractured model"), 1);
}

} // namespace
} // namespace kits::fracture::testing
