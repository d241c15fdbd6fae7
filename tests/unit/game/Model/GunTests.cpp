/*
 * Checks the reload arithmetic by itself, then guns created from small templates written for the
 * purpose. A gun is equipped by looking up its weapon record, cloning the record's prefab and
 * handing the record to Init; frames are then run to let cooldowns and reloads pass. One gun
 * reloads shell by shell, others through an animator whose states may be incomplete, and the last
 * test follows ejected shells through the object pool. Times are counted in frames of 1/60 s.
 */
#include "GameFixture.h"

#include "M/Pool/MObjectPool.h"
#include "game/Manager/SoundManager.h"
#include "game/Model/Gun.h"
#include "rt/audio/Audio.h"
#include "rt/audio/NullAudioDevice.h"
#include "rt/core/Log.h"
#include "rt/core/Template.h"
#include "rt/physics/Rigidbody.h"

using namespace testing_game;
using Quarr::Model::Gun;
using Quarr::Model::Weapon;

namespace {

// The rows fix the rule: add is the smaller of the free room in the magazine and the reserve, and
// rest is the reserve less add. With capacity 10, 3 loaded and 5 in reserve there is room for 7,
// so 5 move and 0 remain.
TEST(WeaponReload, MovesBulletsFromTheReserveIntoTheMagazine) {
    struct Case {
        int capacity, inMagazine, reserve, add, rest;
    };
    const Case cases[] = {
        {10, 3, 20, 7, 13}, // plenty in reserve
        {10, 3, 5, 5, 0},   // not enough for a full magazine
        {10, 3, 7, 7, 0},   // exactly enough
        {10, 10, 9, 0, 9},  // full magazine: nothing moves
        {10, 0, 0, 0, 0},   // nothing left at all
    };
    for (const Case& c : cases) {
        const Weapon::ReloadAmounts r = Weapon::ComputeReload(c.capacity, c.inMagazine, c.reserve);
        EXPECT_EQ(r.add, c.add) << c.capacity << "/" << c.inMagazine << "/" << c.reserve;
        EXPECT_EQ(r.rest, c.rest) << c.capacity << "/" << c.inMagazine << "/" << c.reserve;
    }
}

class GunTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        rt::Audio::UseNullDevice();
        // The cartridge effect the sound manager holds as effect 0.
        std::string click;
        ASSERT_TRUE(rt::ReadFileText(std::filesystem::path(WRECKONING_TEST_DATA) / "audio/Resources/Sounds/Click.wav", click));
        // The effect path has no extension, so it is added to make the file name.
        WriteResource(std::string(Quarr::Manager::SoundManager::EffectPaths[0]) + ".wav", click);
        WriteResource("Prefabs/Test/SPAS12.json", R"({"name": "SPAS12", "components": [{"type": "Quarr.Model.Gun", "fields": {"fireDuration": 0.5}}]})");
        // The last two numbers of a weapon row are the reserve and the magazine size: the SP gun
        // starts with 8 loaded and 20 in reserve.
        UseDatabase({{"Shed", "M1", "Prefabs/Test/Model"}},
                    {{"Pistol", "GUN0001", "Prefabs/Test/Gun", "C", 0, 20, 10}, {"Spas", "SP", "Prefabs/Test/SPAS12", "R", 0, 20, 8}});
        CacheTables();
        LoadUser();
    }
    // Needs the tables cached and an id that is in them, as the record is used without a check.
    // The clone is a separate object, so firing it leaves the template alone.
    Gun* Equip(const std::string& id) {
        auto record = Quarr::Control::TabulaControl::GetWeaponData(id);
        Gun* gun = rt::Instantiate(static_cast<const Gun*>(record->prefab.Get()));
        gun->Init(record);
        return gun;
    }
};

TEST_F(GunTest, AShotNeedsTheCooldownToPassAndReloadingBlocksShots) {
    Gun* gun = Equip("SP");
    Frames(1);
    gun->Fire();
    EXPECT_EQ(gun->BulletCount(), 7);
    gun->Fire(); // cooling down
    EXPECT_EQ(gun->BulletCount(), 7);
    Frames(27); // 0.45 s: not yet more than fireDuration (0.5 s)
    gun->Fire();
    EXPECT_EQ(gun->BulletCount(), 7);
    // 27 + 5 = 32 frames are about 0.53 s since the first shot, now past the 0.5 s cooldown.
    Frames(5);
    gun->Fire();
    EXPECT_EQ(gun->BulletCount(), 6);
    // The reserve is set, not added to: it goes from 20 to 8, where adding a magazine would give
    // 28.
    gun->SetRetryAddBullet();
    EXPECT_EQ(gun->BulletMaxCount(), 8) << "a retry grants one magazine of reserve";
}

TEST_F(GunTest, AShellByShellReloadPlaysOneEffectPerShellThenArrivesAtOnce) {
    Gun* gun = Equip("SP");
    Frames(1);
    for (int i = 0; i < 4; ++i) {
        gun->Fire();
        // 40 frames are about 0.67 s, longer than the cooldown, so each of the four shots counts
        // and 8 bullets become 4.
        Frames(40);
    }
    ASSERT_EQ(gun->BulletCount(), 4);
    // Forgets the sounds made while shooting, so that the plays examined below start with the
    // reload.
    rt::Audio::Recorder()->ClearRecords();
    gun->Reload();
    EXPECT_TRUE(gun->IsReload());
    gun->Fire();
    EXPECT_EQ(gun->BulletCount(), 4) << "no shot while reloading";
    Frames(60); // 1 s: four shells 0.3 s apart, then the clip
    Frames(20);
    EXPECT_FALSE(gun->IsReload());
    EXPECT_EQ(gun->BulletCount(), 8);
    // The four bullets that filled the magazine came out of the reserve: 20 - 4 = 16.
    EXPECT_EQ(gun->BulletMaxCount(), 16);
    const auto& plays = rt::Audio::Recorder()->Plays();
    ASSERT_GE(plays.size(), 4u) << "effect 0 once per shell";
    // The tolerance of 0.02 s leaves room for one frame (about 0.017 s), since a shell can only be
    // played on a frame. Only the first four plays are compared; others may follow them.
    for (size_t i = 1; i < 4; ++i) EXPECT_NEAR(plays[i].time - plays[i - 1].time, 0.3, 0.02);
}

TEST_F(GunTest, AMagazineReloadAlwaysEndsWithOneWarningNamingTheTemplate) {
    // One animator layout. The reload must end and fill the magazine in each of them, whether or
    // not the animator can play it.
    struct Case {
        const char* name;
        const char* states;      // the layer's states
        const char* transitions; // the layer's transitions
        int frames;              // by when the reload has ended
        const char* warning;     // fragment of the one warning; null: none
    };
    const Case cases[] = {
        {"NoReloadState", R"([{"name": "idle", "loop": true}])", "[]", 2, "no \"reload\" state"},
        {"NoIdleState", R"([{"name": "Idle", "loop": true}, {"name": "reload", "duration": 0.5, "next": "Idle"}])",
         R"([{"from": "any", "to": "reload", "conditions": [{"param": "reload"}]}])", 2, "no \"idle\" state"},
        // Both states, but nothing leads to "reload": given up after the clip and a margin.
        {"NeverReloads", R"([{"name": "idle", "loop": true}, {"name": "reload", "duration": 0.5}])", "[]", 95, "did not reach its \"reload\" state"},
        // The template's animator plays the clip and returns: no warning.
        {"Plays", R"([{"name": "idle", "loop": true}, {"name": "reload", "duration": 0.5, "next": "idle"}])",
         R"([{"from": "any", "to": "reload", "conditions": [{"param": "reload"}]}])", 35, nullptr},
    };
    int row = 0;
    for (const Case& c : cases) {
        WriteResource(std::string("Animators/Test/") + c.name + ".controller.json",
                      std::string(R"({"parameters": [{"name": "fire", "type": "trigger"}, {"name": "reload", "type": "trigger"}],
                                      "layers": [{"name": "Base", "states": )") + c.states + R"(, "transitions": )" + c.transitions + "}]}");
        WriteResource(std::string("Prefabs/Test/") + c.name + ".json",
                      std::string(R"({"name": ")") + c.name + R"(", "components": [
                        {"type": "rt.Animator", "id": "anim", "fields": {"controller": "Animators/Test/)" + c.name + R"("}},
                        {"type": "Quarr.Model.Gun", "fields": {"fireDuration": 0.1, "m_anim": "#anim"}}]})");
        // The same weapon id points at a new template in each row, so the tables must be cached
        // again before Equip looks it up.
        UseDatabase({{"Shed", "M1", "Prefabs/Test/Model"}}, {{"Pistol", "GUN0001", std::string("Prefabs/Test/") + c.name, "C", 0, 20, 10}});
        CacheTables();
        rt::LogCapture log;
        Gun* gun = Equip("GUN0001");
        Frames(1);
        // Two reloads with one gun: the single warning counted afterwards shows that the second
        // reload does not repeat it.
        for (int reload = 0; reload < 2; ++reload) {
            gun->Fire();
            // 10 frames are about 0.17 s, longer than this gun's 0.1 s cooldown. The shot leaves 9
            // of 10 bullets, so the reload has one to add.
            Frames(10);
            gun->Reload();
            Frames(c.frames);
            EXPECT_FALSE(gun->IsReload()) << c.name << " reload " << reload;
            EXPECT_EQ(gun->BulletCount(), 10) << c.name;
        }
        // The gun's name is the row's name, so only warnings about this template are counted.
        const int warnings = log.Count(rt::LogLevel::Warning, std::string("[Gun] '") + c.name + "'");
        EXPECT_EQ(warnings, c.warning ? 1 : 0) << c.name;
        if (c.warning) {
            EXPECT_TRUE(log.Contains(c.warning)) << c.name;
        }
        // Removes the gun and runs a frame, so that it is gone before the next row's log capture
        // opens.
        rt::Destroy(gun->gameObject());
        Frames(1);
        ++row;
    }
    EXPECT_EQ(row, 4);
}

TEST_F(GunTest, EveryShellThrownOutFliesAlsoWhenReusedFromThePool) {
    WriteResource("Prefabs/Test/Shell.json", R"({"name": "Shell", "components": [
        {"type": "rt.Rigidbody", "fields": {"mass": 0.4}}, {"type": "rt.BoxCollider"},
        {"type": "GunCartridge", "fields": {"x_str": 0.5, "y_str": 0.0, "z_str": 0.0}}]})");
    auto shell = rt::Resources::Load<rt::Prefab>("Prefabs/Test/Shell");
    ASSERT_TRUE(shell);
    rt::GameObject* first = nullptr;
    // The first round gets a new shell, the other two get it back from the pool, so a throw made
    // only on creation would fail in round two.
    for (int spawn = 0; spawn < 3; ++spawn) {
        rt::GameObject* copy = MObjectPool::Spawn(shell->root());
        if (!first) first = copy;
        EXPECT_EQ(copy, first) << "the pool hands out the same shell again";
        // Starts high above the origin to keep the shell in free flight. Only z and x are checked,
        // because gravity changes y.
        copy->transform()->SetPosition({0, 10, 0});
        Frames(2);
        const auto* body = copy->GetComponent<rt::physics::Rigidbody>();
        ASSERT_TRUE(body);
        // forward (0, 0, 1) plus (0.5, 0, 0) on 0.4 kg: 2.5 m/s ahead and 1.25 m/s to the right
        EXPECT_NEAR(body->velocity().z, 2.5f, 0.05f) << "spawn " << spawn;
        EXPECT_NEAR(body->velocity().x, 1.25f, 0.05f) << "spawn " << spawn;
        // It lands and comes to rest before the pool takes it back.
        copy->GetComponent<rt::physics::Rigidbody>()->SetVelocity({0, 0, 0});
        // The velocity was set to zero first, so speed seen in the next round must come from a new
        // throw and not from the last one.
        MObjectPool::Recycle(copy);
        Frames(1);
    }
}

} // namespace
