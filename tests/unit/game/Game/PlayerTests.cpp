// The player rig on a small stage: a camera looking down +z at a block 5 units ahead, a gun without
// a model, and the pointer driven through the input queue as a finger would.
#include "StageFixture.h"

#include "game/Control/PlayerControl.h"
#include "game/Control/UserControl.h"
#include "game/Game/Player.h"
#include "game/Game/VisualGroup.h"
#include "game/Manager/GameManager.h"
#include "game/Model/Weapon.h"
#include "M/Pool/MObjectPool.h"
#include "rt/app/Input.h"
#include "rt/core/GameObject.h"
#include "rt/core/Template.h"
#include "rt/physics/BoxCollider.h"

#include <cmath>

using namespace testing_game;
using Quarr::Manager::GameManager;
using Quarr::Manager::GameStatus;

namespace {

// An angle in degrees as -180 … 180.
float SignedDegrees(float degrees) { return std::remainder(degrees, 360.0f); }

class PlayerTest : public OnStage<GameTest> {
protected:
    void SetUp() override {
        OnStage::SetUp();
        rt::Input::Reset();
        WriteResource("Prefabs/Test/Rig.json", kRigTemplate);
        WriteResource("Prefabs/Test/FastGun.json", R"({"name": "FastGun", "components": [{"type": "Quarr.Model.Gun", "fields": {"fireDuration": 0.2}}]})");
        WriteResource("Prefabs/Test/Smg.json", R"({"name": "Smg", "components": [{"type": "Quarr.Model.Gun", "fields": {"fireDuration": 0.21}}]})");
        WriteResource("Prefabs/Test/Rifle.json", R"({"name": "Rifle", "components": [{"type": "Quarr.Model.Gun", "fields": {"fireDuration": 0.2}}]})");
        UseDatabase({{"Shed", "M1", "Prefabs/Test/Model"}},
                    {{"Pistol", "GUN0001", "Prefabs/Test/FastGun", "C", 0, 3, 2}, {"Rifle", "RIFLE", "Prefabs/Test/Rifle", "C", 0, 0, 2},
                     {"Smg", "SMG", "Prefabs/Test/Smg", "C", 0, 0, 30}});
        CacheTables();
        LoadUser();
        manager = GameManager::instance();
        manager->GameResume(); // the level plays

    }

    // A rig holding weapon `id`, initialised as a level start does.
    Player* MakeRig(const std::string& id) {
        auto prefab = rt::Resources::Load<rt::Prefab>("Prefabs/Test/Rig");
        Player* player = MObjectPool::Spawn(prefab->root()->GetComponent<Player>(), nullptr);
        player->EquipWeapon(Quarr::Control::TabulaControl::GetWeaponData(id));
        player->Init();
        Frames(1);
        return player;
    }
    // A static block `ahead` units ahead of the camera, tagged as `tag`.
    rt::GameObject* Block(const char* tag, float ahead = 5.0f) {
        rt::GameObject* block = rt::GameObject::Create("Block");
        block->transform()->SetPosition({0, 0, ahead});
        block->AddComponent<rt::physics::BoxCollider>()->SetSize({4, 4, 1});
        block->SetTag(tag);
        return block;
    }
    // Finger down, a small move that starts the drag, then held for `seconds`.
    void HoldFor(float seconds) {
        rt::Input::QueuePress({360, 640});
        Frames(1);
        rt::Input::QueueMove({366, 640});
        Frames(static_cast<int>(seconds * 60.0f));
    }
    void Lift() {
        rt::Input::QueueRelease({366, 640});
        Frames(1);
    }

    GameManager* manager = nullptr;
};

TEST_F(PlayerTest, AHeldDragFiresAtModelPiecesOnlyAtTheWeaponsRate) {
    struct Case {
        const char* what;
        const char* tag;      // of the block in view; null: nothing in view
        const char* looseTag; // of a piece in front of it, between it and the camera; null: none
        int shotsAfter1_2s, shotsInNext65Frames;
    };
    // Fire starts once the hold passes 1 s; then the rig tries every frame and a shot leaves
    // whenever more than the 0.21 s cooldown has passed: every 13 frames at 60 Hz. A loose piece
    // never blocks the aim: the ray passes through it to what is behind.
    const Case cases[] = {{"model piece", GameManager::Tag_DemolitionModel, nullptr, 1, 5},
                          {"loose piece", GameManager::Tag_UnDemolitionModel, nullptr, 0, 0},
                          {"empty space", nullptr, nullptr, 0, 0},
                          {"model piece behind a loose one", GameManager::Tag_DemolitionModel, GameManager::Tag_UnDemolitionModel, 1, 5},
                          {"model piece behind something else", GameManager::Tag_DemolitionModel, "Untagged", 0, 0}};
    for (const Case& c : cases) {
        const char* what = c.what;
        rt::GameObject* block = c.tag ? Block(c.tag) : nullptr;
        rt::GameObject* loose = c.looseTag ? Block(c.looseTag, 3.0f) : nullptr;
        Player* player = MakeRig("SMG");
        HoldFor(1.2f);
        EXPECT_EQ(30 - player->Weapon()->BulletCount(), c.shotsAfter1_2s) << what;
        EXPECT_GE(player->AimAlpha(), 1.0f) << "the hold is complete";
        Frames(65);
        EXPECT_EQ(30 - player->Weapon()->BulletCount(), c.shotsAfter1_2s + c.shotsInNext65Frames) << what;
        Lift();
        EXPECT_FLOAT_EQ(player->AimAlpha(), 0.3f);
        if (block) rt::Destroy(block);
        if (loose) rt::Destroy(loose);
        player->Release();
        Frames(1);
    }
    EXPECT_EQ(manager->GameOverCount(), 0);
}

TEST_F(PlayerTest, AStillPressHoldsAsADragDoes) {
    // A finger that never moves: a short press does not fire, one held past the interval does,
    // and lifting it ends the hold.
    Block(GameManager::Tag_DemolitionModel);
    Player* player = MakeRig("SMG");
    rt::Input::QueuePress({360, 640});
    Frames(30);
    EXPECT_TRUE(player->IsDragOn());
    rt::Input::QueueRelease({360, 640});
    Frames(1);
    EXPECT_FALSE(player->IsDragOn());
    EXPECT_FLOAT_EQ(player->AimAlpha(), 0.3f);
    EXPECT_EQ(player->Weapon()->BulletCount(), 30) << "half a second is too short";

    rt::Input::QueuePress({360, 640});
    Frames(72);
    EXPECT_EQ(player->Weapon()->BulletCount(), 29) << "a still finger fires after the interval";
    EXPECT_GE(player->AimAlpha(), 1.0f);
    rt::Input::QueueRelease({360, 640});
    Frames(30);
    EXPECT_EQ(player->Weapon()->BulletCount(), 29) << "lifted: no more fire";
    EXPECT_FLOAT_EQ(player->AimAlpha(), 0.3f);
    EXPECT_EQ(player->Yaw(), 0.0f);
}

TEST_F(PlayerTest, AHoldOfExactlyTheIntervalFires) {
    Block(GameManager::Tag_DemolitionModel);
    Player* player = MakeRig("SMG");
    const float dt = 1.0f / 64.0f; // 64 frames add up to exactly 1 s
    rt::Input::QueuePress({360, 640});
    Frames(1, dt);
    rt::Input::QueueMove({366, 640});
    Frames(60, dt);
    EXPECT_EQ(player->Weapon()->BulletCount(), 30) << "not yet a whole second";
    Frames(10, dt);
    EXPECT_EQ(player->Weapon()->BulletCount(), 29) << "a hold of the full interval fires";
    EXPECT_GE(player->AimAlpha(), 1.0f);
    Lift();
}

TEST_F(PlayerTest, AViewRayThatHitsNothingAimsTenUnitsStraightAheadOfTheCamera) {
    Player* player = MakeRig("SMG");
    player->transform()->SetPosition({3, 1, -2}); // the camera is not at the rig's root
    rt::Transform* camera = player->transform()->Find("Camera");
    camera->SetLocalPosition({0, 1.5f, 0});
    // Turn the view right and up, into the sky.
    rt::Input::QueuePress({360, 640});
    Frames(1);
    rt::Input::QueueMove({366, 640});
    Frames(1);
    rt::Input::QueueMove({566, 840});
    Frames(2);
    rt::Input::QueueRelease({566, 840});
    Frames(1);
    ASSERT_NEAR(player->Yaw(), 20.6f, 1e-3f);
    const glm::vec3 expected = camera->position() + camera->forward() * 10.0f;
    const glm::vec3 aim = player->transform()->Find("AimPoint")->position();
    EXPECT_NEAR(glm::distance(aim, expected), 0.0f, 1e-3f) << aim.x << " " << aim.y << " " << aim.z;
    EXPECT_GT(aim.y, camera->position().y + 1.0f) << "a shot at the sky goes up";
}

TEST_F(PlayerTest, AReloadEndsAlsoWhenTheArmsLackTheIdleState) {
    WriteResource("Animators/Test/ArmsNoIdle.controller.json", R"({
      "parameters": [{"name": "fire", "type": "trigger"}, {"name": "reload", "type": "bool"}],
      "layers": [{"name": "Base", "default": "Ready", "states": [{"name": "Ready", "loop": true}, {"name": "Reloading", "loop": true}],
                  "transitions": [{"from": "Ready", "to": "Reloading", "conditions": [{"param": "reload"}]},
                                  {"from": "Reloading", "to": "Ready", "conditions": [{"param": "reload", "is": false}]}]}]})");
    std::string rig = kRigTemplate;
    const std::string player = R"({"type": "Player", "fields": {)";
    rig.replace(rig.find(player), player.size(), R"({"type": "rt.Animator", "id": "arms", "fields": {"controller": "Animators/Test/ArmsNoIdle"}},
        {"type": "Player", "fields": {"m_anim": "#arms", )");
    WriteResource("Prefabs/Test/Rig.json", rig);
    Block(GameManager::Tag_DemolitionModel);
    rt::LogCapture log;
    Player* rigPlayer = MakeRig("GUN0001"); // magazine 2, reserve 3
    for (int reload = 0; reload < 2; ++reload) {
        rigPlayer->Fire();
        Frames(15);
        rigPlayer->Fire(); // the last bullet starts the reload
        Frames(5);
        EXPECT_FALSE(rigPlayer->IsReload()) << "reload " << reload << " ended";
        EXPECT_EQ(rigPlayer->Weapon()->BulletCount(), reload == 0 ? 2 : 1);
        Frames(15);
    }
    EXPECT_EQ(log.Count(rt::LogLevel::Warning, "[Player] 'Rig'"), 1) << "one warning naming the template";
    EXPECT_TRUE(log.Contains("\"Idle\""));
}

TEST_F(PlayerTest, TheLastBulletReloadsAtOnceWithReserveAndLosesTheLevelWithout) {
    Block(GameManager::Tag_DemolitionModel);
    Player* player = MakeRig("GUN0001"); // magazine 2, reserve 3
    Quarr::Model::Weapon* gun = player->Weapon();
    player->Fire();
    Frames(15);
    player->Fire();
    // The last bullet of the magazine starts the reload in the same call; without animators to
    // wait for, it has already moved two bullets from the reserve.
    EXPECT_EQ(gun->BulletCount(), 2);
    EXPECT_EQ(gun->BulletMaxCount(), 1);
    EXPECT_EQ(manager->GameOverCount(), 0);
    player->Release();
    Frames(1);

    // The same pooled rig again, put away while its reload was finishing: it must fire again.
    player = MakeRig("RIFLE"); // magazine 2, no reserve
    player->Fire();
    Frames(15);
    EXPECT_EQ(manager->GameOverCount(), 0);
    player->Fire();
    EXPECT_EQ(player->Weapon()->BulletCount(), 0);
    EXPECT_FALSE(player->IsReload());
    EXPECT_EQ(manager->GameOverCount(), 1) << "the last bullet with nothing in reserve ends the level as lost";
    EXPECT_EQ(manager->Status(), GameStatus::GAMEOVER);
}

TEST_F(PlayerTest, AnEmptyMagazineWithReserveReloadsInsteadOfFiring) {
    Player* player = MakeRig("GUN0001");
    Quarr::Model::Weapon* gun = player->Weapon();
    // Empty the magazine on the weapon itself: the rig's reload never started.
    gun->Fire();
    Frames(15);
    gun->Fire();
    Frames(15);
    ASSERT_EQ(gun->BulletCount(), 0);
    ASSERT_FALSE(player->IsReload());
    // Without animators the reload runs through at once: the magazine is full again and nothing fired.
    player->Fire();
    EXPECT_EQ(gun->BulletCount(), 2);
    EXPECT_EQ(gun->BulletMaxCount(), 1);
    EXPECT_TRUE(gun->IsReady()) << "no shot left the weapon";
    EXPECT_EQ(manager->GameOverCount(), 0);
}

TEST_F(PlayerTest, WhileNotPlayingTheViewAndFireFreezeButLiftingStillResetsTheCrosshair) {
    Block(GameManager::Tag_DemolitionModel);
    Player* player = MakeRig("GUN0001");
    rt::Input::QueuePress({360, 640});
    Frames(1);
    rt::Input::QueueMove({380, 640});
    Frames(30);
    EXPECT_FLOAT_EQ(player->Yaw(), 2.0f);
    manager->GameExit(); // READY once the (absent) level rig and model are released, a frame later
    Frames(1);
    ASSERT_EQ(manager->Status(), GameStatus::READY);
    const float halfway = player->AimAlpha();
    EXPECT_GT(halfway, 0.4f);

    rt::Input::QueueMove({480, 600});
    Frames(90);
    EXPECT_FLOAT_EQ(player->Yaw(), 2.0f) << "no aiming while paused";
    EXPECT_FLOAT_EQ(player->AimAlpha(), halfway) << "the hold does not count on while paused";
    EXPECT_EQ(player->Weapon()->BulletCount(), 2) << "no automatic fire while paused";
    rt::Input::QueueRelease({480, 600});
    Frames(1);
    EXPECT_FLOAT_EQ(player->AimAlpha(), 0.3f) << "the end of a drag is handled even while paused";
    EXPECT_FALSE(player->IsDragOn());
}

TEST_F(PlayerTest, PlayerControlRotatesThePivotAndATrialWeaponIsNotSaved) {
    kits::task::Task<> init = manager->InitializeAsync();
    Frames(3);
    ASSERT_TRUE(init.IsCompleted());
    manager->GameResume();
    kits::task::Task<> start = Quarr::Control::PlayerControl::Init();
    Frames(3);
    ASSERT_TRUE(start.IsCompleted());
    Player* player = Quarr::Control::PlayerControl::GetPlyare();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->Weapon()->Data()->id, "GUN0001");

    rt::Transform* pivot = manager->GetVisualGroup()->PlayerPivot.Get();
    Quarr::Control::PlayerControl::RotatePivot(30.0f);
    EXPECT_NEAR(SignedDegrees(pivot->localEulerAngles().y), -30.0f, 1e-3f);

    Quarr::Control::PlayerControl::TryEquipWeapon(Quarr::Control::TabulaControl::GetWeaponData("RIFLE"));
    EXPECT_EQ(player->Weapon()->Data()->id, "RIFLE");
    EXPECT_EQ(Quarr::Control::UserControl::MyData().equipWeapon, "GUN0001") << "a trial leaves the saved weapon alone";

    kits::task::Task<> release = Quarr::Control::PlayerControl::Release();
    Frames(2);
    ASSERT_TRUE(release.IsCompleted());
    start = Quarr::Control::PlayerControl::Init();
    Frames(3);
    ASSERT_TRUE(start.IsCompleted());
    EXPECT_EQ(Quarr::Control::PlayerControl::GetPlyare()->Weapon()->Data()->id, "GUN0001") << "the next level arms the saved weapon";
    EXPECT_NEAR(SignedDegrees(pivot->localEulerAngles().y), 0.0f, 1e-3f) << "a level start faces the pivot forward again";
    release = Quarr::Control::PlayerControl::Release();
    Frames(2);
}

TEST_F(PlayerTest, ALevelStartWithAnEquippedIdNoRecordHasFailsNamingIt) {
    kits::task::Task<> init = manager->InitializeAsync();
    Frames(3);
    Quarr::Control::UserControl::MyData().equipWeapon = "GONE";
    kits::task::Task<> start = Quarr::Control::PlayerControl::Init();
    Frames(3);
    ASSERT_TRUE(start.IsFaulted());
    EXPECT_NE(start.FailureText().find("'GONE'"), std::string::npos) << start.FailureText();
}

} // namespace
