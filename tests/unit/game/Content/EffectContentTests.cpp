// Every weapon template flashes at the muzzle and raises dust where its shots hit; a shot plays
// the flash.
#include "ShippedAssetsFixture.h"

#include "game/Model/Gun.h"
#include "kits/fracture/Gun.h"
#include "rt/core/Paths.h"
#include "rt/core/Resources.h"
#include "rt/core/Template.h"
#include "rt/render/ParticleSystem.h"

#include <filesystem>

namespace {

using EffectContentTest = testing_game::ShippedAssetsTest;

TEST_F(EffectContentTest, EveryWeaponHasAMuzzleFlashAndAnImpactEffect) {
    int weapons = 0;
    // Walks the folder instead of a list, so a new weapon template is checked without a change
    // here. The stem drops the extension: Glock17.json is loaded as Prefabs/Gun/Glock17.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(WRECKONING_ASSET_DIR) / "Resources/Prefabs/Gun")) {
        const std::string path = "Prefabs/Gun/" + entry.path().stem().string();
        auto prefab = rt::Resources::Load<rt::Prefab>(path);
        ASSERT_TRUE(prefab) << path;
        const auto* gun = prefab->root()->GetComponent<Quarr::Model::Gun>();
        if (!gun) continue; // the shell
        ++weapons;
        const rt::render::ParticleSystem* flash = gun->muzleParticle();
        ASSERT_TRUE(flash) << path;
        EXPECT_FALSE(flash->main.playOnAwake) << path << ": the flash waits for a shot";
        EXPECT_TRUE(flash->material()) << path;
        const auto* kit = prefab->root()->GetComponentInChildren<kits::fracture::Gun>();
        ASSERT_TRUE(kit) << path;
        const rt::GameObject* impact = kit->impactParticle.Get();
        ASSERT_TRUE(impact) << path;
        // The particle system must sit on the root of the impact object; one on a child would not
        // be found.
        const auto* dust = impact->GetComponent<rt::render::ParticleSystem>();
        ASSERT_TRUE(dust) << path;
        EXPECT_TRUE(dust->main.playOnAwake) << path << ": the impact plays where it is spawned";
        // Takes the longest lifetime a particle can draw, and an equal value already fails.
        EXPECT_LT(dust->main.startLifetime.max, kit->impactLifetime) << path << ": the dust settles before the effect is removed";
    }
    // Keeps the test from passing when the loop finds no weapons.
    EXPECT_GE(weapons, 8);
}

TEST_F(EffectContentTest, AShotPlaysTheMuzzleFlash) {
    auto prefab = rt::Resources::Load<rt::Prefab>("Prefabs/Gun/Glock17");
    ASSERT_TRUE(prefab);
    auto* gun = rt::Instantiate(*prefab)->GetComponent<Quarr::Model::Gun>();
    rt::render::ParticleSystem* flash = gun->muzleParticle();
    ASSERT_TRUE(flash);
    // A frame without a shot first, to show that the flash does not start by itself.
    Frames(1);
    EXPECT_EQ(flash->particleCountWithChildren(), 0);
    gun->Fire();
    EXPECT_TRUE(flash->isEmitting());
    Frames(1);
    EXPECT_GT(flash->particleCount(), 0);
    // The total includes the system's own particles, so it is larger only if a child has emitted
    // too.
    EXPECT_GT(flash->particleCountWithChildren(), flash->particleCount()) << "the sparks are a child system";
    // Half a second at 60 frames a second.
    Frames(30);
    EXPECT_FALSE(flash->IsAlive()) << "a flash is over in half a second";
}

} // namespace
