/*
 * Checks the rules the user record keeps: which changes to coins, level, weapons and switches are
 * accepted, capped or refused, and what reaches the stored save. Each test starts from the
 * fixture's fresh game, changes the record through UserControl's static setters and reads it back
 * through MyData. Refusals are checked twice, by the unchanged record and by a stored text or
 * write count that stays the same. Tests of persistence call Restart and then LoadUser, so the
 * values they compare come from the save and not from memory.
 */
#include "GameFixture.h"

#include "game/Control/KeyBundle.h"
#include "kits/stash/Base64.h"

using namespace testing_game;
using Quarr::Control::UserControl;
using Quarr::Control::UserData;

namespace {

class UserControlTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        UseGame();
    }
};

TEST_F(UserControlTest, AFirstStartOwnsOnlyTheStartingWeaponWithDefaultSettings) {
    const UserData& d = UserControl::MyData();
    EXPECT_EQ(d.weaponDic.size(), 1u);
    EXPECT_TRUE(UserControl::ConfirmWeapon("GUN0001"));
    EXPECT_TRUE(UserControl::ConfirmEquip("GUN0001"));
    EXPECT_EQ(d.coin, 0);
    EXPECT_EQ(d.level, 0);
    EXPECT_TRUE(d.sound);
    EXPECT_TRUE(d.haptic);
    EXPECT_FALSE(d.trysignal);
    EXPECT_FALSE(d.lockAds);
    EXPECT_FALSE(UserControl::GetFirstGuide());
    EXPECT_FALSE(StoredSave()) << "loading writes nothing";
}

TEST_F(UserControlTest, CoinChangesThatWouldGoNegativeAreRefused) {
    ASSERT_TRUE(UserControl::SetCoin(99));
    // 99 - 100 would give -1, so the whole change is refused; the count isn't cut to 0.
    EXPECT_FALSE(UserControl::SetCoin(-100));
    EXPECT_EQ(UserControl::MyData().coin, 99);
    // Spending exactly what is held is allowed, as the result 0 isn't negative.
    EXPECT_TRUE(UserControl::SetCoin(-99));
    EXPECT_EQ(UserControl::MyData().coin, 0);
}

TEST_F(UserControlTest, CoinGainsStopAtTheLargestCountInsteadOfWrapping) {
    ASSERT_TRUE(UserControl::SetCoin(INT32_MAX - 1));
    // The true sum, 2147483646 + 2147483647, doesn't fit in 32 bits. The count stops at INT32_MAX
    // and the call still reports success.
    EXPECT_TRUE(UserControl::SetCoin(INT32_MAX));
    EXPECT_EQ(UserControl::MyData().coin, INT32_MAX);
    Restart();
    LoadUser();
    EXPECT_EQ(UserControl::MyData().coin, INT32_MAX) << "the saturated total is what was saved";
    EXPECT_TRUE(UserControl::SetCoin(-INT32_MAX));
    EXPECT_EQ(UserControl::MyData().coin, 0);
}

TEST_F(UserControlTest, LevelIsCappedAtTheNumberOfModelsAndNegativeModelsCountAsCleared) {
    // Going past the end isn't an error: 10 is accepted and stored as 3, the number of models in
    // the fixture's content.
    EXPECT_TRUE(UserControl::SetLevel(10));
    EXPECT_EQ(UserControl::MyData().level, 3);
    EXPECT_TRUE(UserControl::ConfirmModel(-1));
    // With the level at 3, models 0 to 2 count as cleared. Model 3 doesn't, since the index must
    // be below the level.
    EXPECT_TRUE(UserControl::ConfirmModel(2));
    EXPECT_FALSE(UserControl::ConfirmModel(3));
}

TEST_F(UserControlTest, ANegativeLevelIsRefusedAndNothingIsSaved) {
    ASSERT_TRUE(UserControl::SetLevel(2));
    const std::optional<std::string> before = StoredSave();
    // INT32_MIN is included because it has no positive counterpart in 32 bits, so a check that
    // negated the level would go wrong on it.
    for (int level : {-1, -2, INT32_MIN}) {
        EXPECT_FALSE(UserControl::SetLevel(level)) << level;
        EXPECT_EQ(UserControl::MyData().level, 2);
        EXPECT_EQ(StoredSave(), before) << "a refused level writes nothing";
    }
    // Zero is the lowest level accepted, and a level may go down: the record drops from 2 to 0.
    EXPECT_TRUE(UserControl::SetLevel(0));
    EXPECT_EQ(UserControl::MyData().level, 0);
}

TEST_F(UserControlTest, WeaponsAreEquippedOnlyWhenOwnedAndAddedOnlyOnce) {
    // Must come before AddWeapon, while R1 isn't owned yet; afterwards the same call succeeds.
    EXPECT_FALSE(UserControl::EquipWeapon("R1"));
    EXPECT_TRUE(UserControl::AddWeapon("R1"));
    const std::optional<std::string> before = StoredSave();
    // Without a save here, the comparison below could pass on two empty optionals and prove
    // nothing.
    ASSERT_TRUE(before);
    EXPECT_FALSE(UserControl::AddWeapon("R1"));
    EXPECT_EQ(StoredSave(), before) << "a refused change writes nothing";
    EXPECT_TRUE(UserControl::EquipWeapon("R1"));
    EXPECT_TRUE(UserControl::ConfirmEquip("R1"));
}

TEST_F(UserControlTest, TheTwoFlagsNeverGoBackFromTrue) {
    UserControl::SetFirstGuide(true);
    // The false has to be ignored after the true, so the order of each pair is what is being
    // tested.
    UserControl::SetFirstGuide(false);
    UserControl::SetFirstFailedStage(true);
    UserControl::SetFirstFailedStage(false);
    EXPECT_TRUE(UserControl::GetFirstGuide());
    EXPECT_TRUE(UserControl::GetFirstFailedStage());
}

TEST_F(UserControlTest, ASwitchSetToTheValueItHasWritesNothing) {
    const UserData& d = UserControl::MyData();
    // A baseline rather than an expected zero, so writes made before this point don't matter.
    const size_t writes = Quarr::Control::StashHelperControl::WriteCount();
    UserControl::SetSound(d.sound);
    UserControl::SetHaptic(d.haptic);
    UserControl::SetTrySignal(d.trysignal);
    UserControl::SetLockAds(d.lockAds);
    EXPECT_EQ(Quarr::Control::StashHelperControl::WriteCount(), writes);
    // Inverting the current value guarantees a real change, which must cost exactly one write.
    UserControl::SetTrySignal(!d.trysignal);
    EXPECT_EQ(Quarr::Control::StashHelperControl::WriteCount(), writes + 1) << "a change is written";
}

TEST_F(UserControlTest, EveryFieldAndBothFlagsReadBackAfterARestart) {
    // Every value set here differs from its first-start default, so a field left out of the save
    // would read back as the default and fail below.
    EXPECT_TRUE(UserControl::SetCoin(1234));
    EXPECT_TRUE(UserControl::SetLevel(2));
    EXPECT_TRUE(UserControl::AddWeapon("S1"));
    // Works only after AddWeapon, because a weapon that isn't owned can't be equipped.
    EXPECT_TRUE(UserControl::EquipWeapon("S1"));
    UserControl::SetSound(false);
    UserControl::SetHaptic(false);
    UserControl::SetTrySignal(true);
    UserControl::SetLockAds(true);
    UserControl::SetFirstGuide(true);
    UserControl::SetFirstFailedStage(true);
    Frames(1);
    Restart();
    LoadUser();
    const UserData& d = UserControl::MyData();
    EXPECT_EQ(d.coin, 1234);
    EXPECT_EQ(d.level, 2);
    // The whole map is compared, so the starting weapon must survive beside S1 and no other entry
    // may appear.
    EXPECT_EQ(d.weaponDic, (std::map<std::string, int32_t>{{"GUN0001", 0}, {"S1", 0}}));
    EXPECT_EQ(d.equipWeapon, "S1");
    EXPECT_FALSE(d.sound);
    EXPECT_FALSE(d.haptic);
    EXPECT_TRUE(d.trysignal);
    EXPECT_TRUE(d.lockAds);
    EXPECT_TRUE(UserControl::GetFirstGuide());
    EXPECT_TRUE(UserControl::GetFirstFailedStage());
}

TEST_F(UserControlTest, TheSaveNeverHoldsTheKeyTextsInTheClear) {
    // Loading alone writes nothing, so a change is needed before there is a save to inspect.
    EXPECT_TRUE(UserControl::SetCoin(5));
    const std::optional<std::string> stored = StoredSave();
    ASSERT_TRUE(stored);
    // The stored text is Base64, which never shows plain words: look at the bytes it holds.
    const std::optional<std::vector<std::uint8_t>> bytes = kits::stash::Base64Decode(*stored);
    ASSERT_TRUE(bytes) << "the save is stored as Base64";
    // Built from the full byte range, so a zero byte in the data doesn't end the search early.
    const std::string held(bytes->begin(), bytes->end());
    for (const char* word : {"test-password", "GameInfo", "GUN0001", "coin"}) {
        EXPECT_EQ(held.find(word), std::string::npos) << word;
        EXPECT_EQ(stored->find(word), std::string::npos) << word;
    }
}

} // namespace
