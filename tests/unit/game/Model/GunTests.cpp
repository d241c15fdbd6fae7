#include "GameFixture.h"

#include "game/Manager/SoundManager.h"
#include "game/Model/Gun.h"
#include "rt/audio/Audio.h"
#include "rt/audio/NullAudioDevice.h"
#include "rt/core/Template.h"

using namespace testing_game;
using Quarr::Model::Gun;
using Quarr::Model::Weapon;

namespace {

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
        WriteResource(std::string(Quarr::Manager::SoundManager::EffectPaths[0]) + ".wav", click);
        WriteResource("Prefabs/Test/SPAS12.json", R"({"name": "SPAS12", "components": [{"type": "Quarr.Model.Gun", "fields": {"fireDuration": 0.5}}]})");
        UseDatabase({{"Shed", "M1", "Prefabs/Test/Model"}},
                    {{"Pistol", "GUN0001", "Prefabs/Test/Gun", "C", 0, 20, 10}, {"Spas", "SP", "Prefabs/Test/SPAS12", "R", 0, 20, 8}});
        CacheTables();
        LoadUser();
    }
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
    Frames(5);
    gun->Fire();
    EXPECT_EQ(gun->BulletCount(), 6);
    gun->SetRetryAddBullet();
    EXPECT_EQ(gun->BulletMaxCount(), 8) << "a retry grants one magazine of reserve";
}

TEST_F(GunTest, AShellByShellReloadPlaysOneEffectPerShellThenArrivesAtOnce) {
    Gun* gun = Equip("SP");
    Frames(1);
    for (int i = 0; i < 4; ++i) {
        gun->Fire();
        Frames(40);
    }
    ASSERT_EQ(gun->BulletCount(), 4);
    rt::Audio::Recorder()->ClearRecords();
    gun->Reload();
    EXPECT_TRUE(gun->IsReload());
    gun->Fire();
    EXPECT_EQ(gun->BulletCount(), 4) << "no shot while reloading";
    Frames(60); // 1 s: four shells 0.3 s apart, then the clip
    Frames(20);
    EXPECT_FALSE(gun->IsReload());
    EXPECT_EQ(gun->BulletCount(), 8);
    EXPECT_EQ(gun->BulletMaxCount(), 16);
    const auto& plays = rt::Audio::Recorder()->Plays();
    ASSERT_GE(plays.size(), 4u) << "effect 0 once per shell";
    for (size_t i = 1; i < 4; ++i) EXPECT_NEAR(plays[i].time - plays[i - 1].time, 0.3, 0.02);
}

} // namespace
