/*
 * Checks when AdsManager lets an ad through and when it runs the caller's callback. Requests go
 * through the static Ads interface to the local provider, which plays scripted outcomes, or to
 * SilentProvider, which leaves the ending to the timeout or to the test itself. Ad endings arrive
 * while frames run, so a test makes a request, steps frames and then looks at what its callback
 * recorded. SetUp puts the local provider back and TearDown the answer timeout, since both outlive
 * a test.
 */
#include "GameFixture.h"

#include "game/Manager/AdsManager.h"
#include "kits/ads/Ads.h"
#include "kits/ads/LocalAdProvider.h"
#include "rt/core/Time.h"

using namespace testing_game;
using kits::ads::Ads;
using kits::ads::ScriptedOutcome;
using Quarr::Manager::AdsManager;

namespace {

// A provider that never answers.
class SilentProvider : public kits::ads::AdProvider {
public:
    bool HasConsent() override { return true; }
    void SetConsent(bool) override {}
    void Initialise() override {}
    void ShowBanner() override {}
    void HideBanner() override {}
    bool IsBannerShown() const override { return false; }
    // The completion is destroyed uncalled, so no answer can come from this provider.
    void ShowInterstitial(Completion) override {}
    void ShowRewarded(Completion) override {}
};

class AdsManagerTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Null brings back the local provider in place of one that an earlier test installed.
        Ads::Install(nullptr);
        Ads::Local()->SetScripted(true);
        ads = AdsManager::instance();
        Frames(1); // Start: consent, initialise
    }
    void TearDown() override {
        Ads::SetAnswerTimeout(Ads::kDefaultAnswerTimeout);
        GameTest::TearDown();
    }
    void Seconds(double s) {
        // Unscaled time keeps the wait right under a changed time scale. The small tolerance below
        // stops rounding from adding a frame, and Seconds(0) runs none.
        const double until = rt::Time::unscaledTime() + s;
        while (rt::Time::unscaledTime() < until - 1e-9) Frames(1);
    }
    AdsManager* ads = nullptr;
};

TEST_F(AdsManagerTest, StartingRecordsConsentWhenNoneWasStoredAndInitialises) {
    EXPECT_TRUE(Ads::HasConsent());
    EXPECT_TRUE(Ads::Local()->IsInitialised());
    ads->ShowBanner();
    EXPECT_TRUE(Ads::IsBannerShown());
    ads->HideBanner();
    Frames(1);
    EXPECT_FALSE(Ads::IsBannerShown());
}

TEST_F(AdsManagerTest, InterstitialsAreThirtySecondsApartFromTheRequest) {
    struct Step {
        double after; // seconds after the previous request
        bool interval;
        int shown;
    };
    // 10 s after the first: "Interval time"; 31 s after the first: shown again; the refused
    // request did not extend the gap.
    const Step steps[] = {{0, false, 1}, {10, true, 1}, {21, false, 2}, {29.5, true, 2}, {1, false, 3}};
    // Counted from the first request, the five come at about 0, 10, 31, 60.5 and 61.5 s. The
    // fourth is 29.5 s after the ad at 31 and is refused; the fifth is 30.5 s after it and is
    // shown, which would fail if the refusal had restarted the gap.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.after);
        Seconds(s.after);
        std::vector<std::string> messages;
        ads->ShowInterstitial([&](std::string m) { messages.push_back(std::move(m)); });
        if (s.interval) {
            ASSERT_EQ(messages, std::vector<std::string>{"Interval time"}) << "at once, nothing shown";
        } else {
            EXPECT_TRUE(messages.empty()) << "the ad's end comes later";
        }
        Frames(1);
        EXPECT_EQ(messages.size(), 1u);
        EXPECT_EQ(Ads::InterstitialsShown(), s.shown);
    }
}

TEST_F(AdsManagerTest, TheGapCountsUnscaledTime) {
    ads->ShowInterstitial(nullptr);
    rt::Time::SetTimeScale(0.1f);
    Seconds(31);
    // True would mean that the gap is still running. The 31 unscaled seconds are only 3.1 s of
    // scaled time, so a gap counted in scaled time would not be over.
    EXPECT_FALSE(ads->IsReadyInterval());
    rt::Time::SetTimeScale(1.0f);
}

TEST_F(AdsManagerTest, OnlyAVideoWatchedToItsEndRewardsAndOnlyOnce) {
    struct Case {
        const char* name;
        ScriptedOutcome outcome;
        int rewards;
    };
    const Case cases[] = {{"watched", ScriptedOutcome::Watched, 1}, {"closed early", ScriptedOutcome::Closed, 0}, {"unavailable", ScriptedOutcome::Unavailable, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ads::Local()->ScriptOutcomes(c.outcome, 1);
        int rewards = 0;
        ads->ShowReward([&] { ++rewards; });
        EXPECT_TRUE(ads->HasPendingReward());
        Frames(1);
        EXPECT_EQ(rewards, c.rewards);
        EXPECT_FALSE(ads->HasPendingReward()) << "no action is left pending";
        // No action is pending any more, so even a success report adds nothing: 1 stays 1 and 0
        // stays 0.
        ads->CompleteReward(true, "late"); // the same video reported again
        EXPECT_EQ(rewards, c.rewards);
    }
}

TEST_F(AdsManagerTest, ANewerVideoRequestReplacesThePendingReward) {
    auto owned = std::make_unique<SilentProvider>();
    Ads::Install(std::move(owned));
    int first = 0, second = 0;
    // Neither request gets an answer, so the single report below has to pay the newer one only.
    ads->ShowReward([&] { ++first; });
    ads->ShowReward([&] { ++second; });
    ads->CompleteReward(true, "x");
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(AdsManagerTest, AProviderThatNeverAnswersLeavesTheScreensUsable) {
    Ads::Install(std::make_unique<SilentProvider>());
    Ads::SetAnswerTimeout(3.0);
    std::vector<std::string> messages;
    int rewards = 0;
    ads->ShowInterstitial([&](std::string m) { messages.push_back(std::move(m)); });
    ads->ShowReward([&] { ++rewards; });
    Seconds(3.1);
    EXPECT_EQ(messages.size(), 1u) << "the screen's continuation runs";
    EXPECT_EQ(rewards, 0);
    EXPECT_FALSE(ads->HasPendingReward()) << "the player may ask again";
    Ads::Install(nullptr);
    Ads::Local()->SetScripted(true);
    // The manager's start has already run, so the test itself prepares the provider it puts back.
    Ads::Local()->Initialise();
    ads->ShowReward([&] { ++rewards; });
    Frames(1);
    EXPECT_EQ(rewards, 1);
}

} // namespace
