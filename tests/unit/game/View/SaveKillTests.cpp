// A payment and a purchase stopped after each of their writes, as a crash would stop them: what a
// restarted game reads is the whole change or none of it, never a part (the level raised without
// its coins, the coins taken without the weapon). The write gate of the save kit stands in for the
// crash: it lets N writes through and stops every later one.
#include "LevelScreenFixture.h"

#include "game/Control/StashHelperControl.h"
#include "game/Control/UserControl.h"
#include "game/Manager/AdsManager.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/UIManager.h"
#include "game/View/GameResultUI.h"
#include "game/View/StoreUI.h"
#include "game/View/StoreUIWeaponItem.h"
#include "kits/ads/Ads.h"
#include "kits/ads/LocalAdProvider.h"
#include "kits/stash/WriteGate.h"
#include "rt/device/LocalStorage.h"
#include "rt/ui/Button.h"

#include <functional>
#include <vector>

namespace {

using namespace Quarr::View;
using Quarr::Control::StashHelperControl;
using Quarr::Control::UserControl;
using Quarr::Manager::UIManager;
using UITYPE = Quarr::Manager::UIManager::UITYPE;

// What a restarted game reads of the player's progress.
struct Progress {
    int coin = 0;
    int level = 0;
    std::vector<std::string> weapons;
    bool firstGuide = false;
    bool operator==(const Progress&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Progress& p) {
    out << "{coin " << p.coin << ", level " << p.level << ", weapons";
    for (const std::string& w : p.weapons) out << ' ' << w;
    return out << ", firstGuide " << p.firstGuide << '}';
}

class SaveKillTest : public testing_game::LevelScreenTest {
protected:
    void SetUp() override {
        LevelScreenTest::SetUp();
        const std::filesystem::path shipped = std::filesystem::path(WRECKONING_ASSET_DIR) / "Resources";
        for (const char* folder : {"Animators", "RenderTextures", "Sounds"}) {
            std::filesystem::copy(shipped / folder, m_root / "assets/Resources" / folder,
                                  std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        }
        ForgetResources();
        kits::ads::Ads::Install(nullptr);
        kits::ads::Ads::Local()->SetScripted(true); // every video is watched to the end
        Quarr::Manager::AdsManager::instance();
        UseDatabase({{"Shed", "M1", "Prefabs/Test/Model", 100}, {"Tower", "M2", "Prefabs/Test/Model", 200}},
                    {{"Pistol", "GUN0001", "Prefabs/Test/Gun", "C", 0}, {"Cheap", "W100", "Prefabs/Test/Gun", "C", 100}});
        CacheTables();
        LoadUser();
    }
    void TearDown() override {
        kits::stash::SetWriteGate({});
        LevelScreenTest::TearDown();
    }

    // Forgets everything in memory and reads the save as a new process would.
    Progress Stored() {
        Restart();
        LoadUser();
        Progress p;
        p.coin = UserControl::MyData().coin;
        p.level = UserControl::MyData().level;
        for (const auto& [id, value] : UserControl::MyData().weaponDic) p.weapons.push_back(id);
        p.firstGuide = UserControl::GetFirstGuide();
        return p;
    }

    // `act` opens its screen, makes the change and closes the screen again. Runs it once whole to
    // learn its writes, then once per N from 0 to that count with the save stopped after N writes.
    void KillAfterEveryWrite(const std::function<void()>& act) {
        const Progress before = Stored();
        const std::optional<std::string> stored = StoredSave();
        ASSERT_TRUE(stored) << "a save is stored before the change";

        const size_t start = StashHelperControl::WriteCount();
        act();
        const size_t writes = StashHelperControl::WriteCount() - start;
        const Progress after = Stored();
        ASSERT_NE(after, before) << "the change changes the save";
        ASSERT_GE(writes, 1u);

        for (size_t n = 0; n <= writes; ++n) {
            SCOPED_TRACE("stopped after write " + std::to_string(n) + " of " + std::to_string(writes));
            ASSERT_TRUE(rt::LocalStorage::Default().Set(StashHelperControl::ContainerName, *stored));
            ASSERT_EQ(Stored(), before);
            size_t left = n;
            kits::stash::SetWriteGate([&left](std::string_view) {
                if (left == 0) return false;
                --left;
                return true;
            });
            act();
            kits::stash::SetWriteGate({});
            const Progress found = Stored();
            EXPECT_TRUE(found == before || found == after) << "found " << found << ", before " << before << ", after " << after;
            if (n == writes) {
                EXPECT_EQ(found, after) << "every write went through";
            }
        }
    }

    void Click(const rt::Ref<rt::ui::Button>& b) {
        ASSERT_TRUE(b);
        b->Click();
        Frames(3);
    }
    template <class T>
    T* Open(UITYPE ui) {
        if (!UIManager::instance()->Top()) UIManager::instance()->ShowUI(UITYPE::MainUI, UIManager::Current::Hide);
        T* screen = dynamic_cast<T*>(UIManager::instance()->ShowUI(ui, UIManager::Current::Hide));
        Frames(2);
        return screen;
    }
};

TEST_F(SaveKillTest, APaymentStoppedAfterAnyWriteLeavesTheWholeChangeOrNone) {
    ASSERT_TRUE(UserControl::SetCoin(5)); // a stored save with a few coins
    Quarr::Manager::GameManager::instance(); // the run: level 0, cleared for the first time
    KillAfterEveryWrite([this] {
        GameResultUI* result = Open<GameResultUI>(UITYPE::GameResultUI);
        ASSERT_TRUE(result);
        result->SetReward(800); // x3
        Seconds(GameResultUI::CountUpSeconds);
        Click(result->m_adsCoinBtn); // the video watched: the level, the coins and the guide flag
        UIManager::instance()->CloseUI(result, UIManager::Below::Show);
        Frames(30);
    });
}

TEST_F(SaveKillTest, APurchaseStoppedAfterAnyWriteLeavesTheWholeChangeOrNone) {
    ASSERT_TRUE(UserControl::SetCoin(150));
    KillAfterEveryWrite([this] {
        StoreUI* store = Open<StoreUI>(UITYPE::StoreUI);
        ASSERT_TRUE(store);
        StoreUIWeaponItem* cheap = nullptr;
        for (const auto& ref : store->Tiles()) {
            if (StoreUIWeaponItem* t = ref.Get(); t && t->WeaponData()->id == "W100") cheap = t;
        }
        ASSERT_TRUE(cheap);
        Click(cheap->m_clickBtn); // 100 of the 150 coins for the weapon
        UIManager::instance()->CloseUI(store, UIManager::Below::Show);
        Frames(30);
    });
}

} // namespace
