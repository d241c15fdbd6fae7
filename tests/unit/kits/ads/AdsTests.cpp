/*
 * Drives the static Ads interface through whole requests: a test installs a provider, asks for an
 * ad, runs some frames and then reads the collected outcomes. The frames are needed because an
 * answer is handed over after the request has returned. Ads is tested first against a fake
 * provider that misbehaves on demand, then together with the local provider, by scripted outcomes
 * or real overlays. Ads, the data directory and the default storage are shared by the whole
 * process, so the fixture points them at a private directory and puts them back afterwards.
 */
#include "RuntimeFixture.h"

#include "kits/ads/AdOverlay.h"
#include "kits/ads/Ads.h"
#include "kits/ads/LocalAdProvider.h"
#include "rt/app/StateReport.h"
#include "rt/core/Paths.h"
#include "rt/device/LocalStorage.h"
#include "rt/core/GameObject.h"
#include "rt/render/Screen.h"
#include "rt/ui/Canvas.h"
#include "rt/ui/EventHandlers.h"
#include "rt/ui/GraphicRaycaster.h"
#include "rt/core/RectTransform.h"
#include "rt/ui/SortingLayers.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <stdexcept>
#include <thread>
#include <unistd.h>

using namespace testing_rt;
using kits::ads::AdOutcome;
using kits::ads::AdProvider;
using kits::ads::Ads;
using kits::ads::LocalAdProvider;
using kits::ads::ScriptedOutcome;

namespace {

// A provider whose answers the test decides.
class FakeProvider : public AdProvider {
public:
    enum class Mode { Once, Twice, FromThread, Throw, Never };
    explicit FakeProvider(Mode mode) : m_mode(mode) {}
    bool HasConsent() override { return true; }
    void SetConsent(bool) override {}
    void Initialise() override {}
    // Throws in every mode, so a banner request can show that Ads catches the exception.
    void ShowBanner() override { throw std::runtime_error("no banner today"); }
    void HideBanner() override {}
    bool IsBannerShown() const override { return false; }
    void ShowInterstitial(Completion done) override { Answer(std::move(done)); }
    void ShowRewarded(Completion done) override { Answer(std::move(done)); }
    Completion kept; // Never: the answer the provider sits on

private:
    void Answer(Completion done) {
        // Both flags are true here, while the second answer of Twice has one false. A test that
        // expects both true would notice if the later answer replaced the first.
        const AdOutcome watched{true, true, "Fake"};
        switch (m_mode) {
        case Mode::Once: done(watched); break;
        case Mode::Twice: done(watched); done(AdOutcome{true, false, "Fake"}); break;
        // Joining at once means the answer has arrived from the other thread before the request
        // returns, so the test needs no waiting of its own.
        case Mode::FromThread: std::thread([done, watched] { done(watched); }).join(); break;
        // Leaves without calling done, so the outcome the caller receives has to come from Ads.
        case Mode::Throw: throw std::runtime_error("network down");
        case Mode::Never: kept = std::move(done); break;
        }
    }
    Mode m_mode;
};

class AdsTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        // The process id keeps test processes that run at the same time out of each other's files;
        // remove_all then clears what an earlier process with the same id left behind.
        m_dir = std::filesystem::temp_directory_path() / ("wreckoning-ads-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_dir);
        m_saved = rt::Paths::DataDir();
        rt::Paths::SetDataDir(m_dir);
        // Must follow SetDataDir, so that no storage opened on the previous directory stays in
        // use.
        rt::LocalStorage::ResetDefault();
    }
    void TearDown() override {
        // The timeout is static and would carry over from the test that shortens it to 2 s.
        Ads::SetAnswerTimeout(Ads::kDefaultAnswerTimeout);
        RuntimeTest::TearDown();
        // The storage is dropped while its directory still exists and is still the current one;
        // the path is restored and the files deleted after that.
        rt::LocalStorage::ResetDefault();
        rt::Paths::SetDataDir(m_saved);
        std::filesystem::remove_all(m_dir);
    }
    // A fresh local provider, initialised, scripted or with overlays.
    LocalAdProvider* Local(bool scripted) {
        // Installing null selects the built-in local provider, which Local() then returns.
        Ads::Install(nullptr);
        LocalAdProvider* local = Ads::Local();
        local->SetScripted(scripted);
        local->Initialise();
        return local;
    }
    struct Record {
        std::vector<AdOutcome> outcomes;
        // The completion holds a pointer to this Record, so the Record has to outlive every
        // request it was passed to.
        AdProvider::Completion Sink() {
            return [this](const AdOutcome& o) { outcomes.push_back(o); };
        }
    };
    std::filesystem::path m_dir, m_saved;
};

TEST_F(AdsTest, EveryRequestIsAnsweredOnceOnTheMainThreadInALaterFrame) {
    struct Case {
        const char* name;
        FakeProvider::Mode mode;
        // Serves as the expected value of both shown and watched.
        bool shown;
        const char* warning;
    };
    const Case cases[] = {
        {"answers once", FakeProvider::Mode::Once, true, nullptr},
        {"answers twice", FakeProvider::Mode::Twice, true, nullptr},
        {"answers from another thread", FakeProvider::Mode::FromThread, true, nullptr},
        {"fails", FakeProvider::Mode::Throw, false, "[Ads] the ad provider failed to show a rewarded video: network down"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ads::Install(std::make_unique<FakeProvider>(c.mode));
        rt::LogCapture log;
        Record r;
        const std::thread::id main = std::this_thread::get_id();
        std::thread::id ranOn;
        Ads::ShowRewarded([&](const AdOutcome& o) {
            r.outcomes.push_back(o);
            ranOn = std::this_thread::get_id();
        });
        // Once, Twice and FromThread have already called done by now, so an empty list proves that
        // Ads holds the answer back.
        EXPECT_TRUE(r.outcomes.empty()) << "never inside the request";
        Frames(3);
        ASSERT_EQ(r.outcomes.size(), 1u);
        EXPECT_EQ(r.outcomes[0].shown, c.shown);
        EXPECT_EQ(r.outcomes[0].watched, c.shown);
        EXPECT_EQ(ranOn, main);
        EXPECT_EQ(Ads::PendingCount(), 0);
        if (c.warning) {
            EXPECT_EQ(log.Count(rt::LogLevel::Warning, c.warning), 1);
        }
    }
    // The count runs on across the installs: one each for Once, Twice and FromThread. The second
    // answer of Twice and the failed request add nothing.
    EXPECT_EQ(Ads::RewardedShown(), 3);
}

TEST_F(AdsTest, AProviderThatNeverAnswersIsGivenUpAfterTheTimeoutAndItsLateAnswerDropped) {
    auto owned = std::make_unique<FakeProvider>(FakeProvider::Mode::Never);
    // Ads takes the ownership; the plain pointer is kept to send the late answer below.
    FakeProvider* provider = owned.get();
    Ads::Install(std::move(owned));
    Ads::SetAnswerTimeout(2.0);
    rt::LogCapture log;
    Record r;
    Ads::ShowInterstitial(r.Sink());
    // At 60 frames a second this is 1 s of the 2 s allowed; the next 70 frames bring it to about
    // 2.17 s, past the limit.
    Frames(60);
    EXPECT_TRUE(r.outcomes.empty());
    Frames(70);
    ASSERT_EQ(r.outcomes.size(), 1u);
    EXPECT_FALSE(r.outcomes[0].shown);
    EXPECT_EQ(log.Count(rt::LogLevel::Warning, "did not answer an interstitial request within 2 s"), 1);
    provider->kept(AdOutcome{true, true, "Fake"});
    Frames(2);
    EXPECT_EQ(r.outcomes.size(), 1u);
    EXPECT_EQ(Ads::InterstitialsShown(), 0);
    Ads::ShowBanner();
    EXPECT_EQ(log.Count(rt::LogLevel::Warning, "failed to show the banner: no banner today"), 1) << "logged, nothing else";
}

TEST_F(AdsTest, ScriptedOutcomesAreUsedInOrderAndThenEveryAdIsWatched) {
    LocalAdProvider* local = Local(true);
    local->ScriptOutcomes(ScriptedOutcome::Closed, 1);
    local->ScriptOutcomes(ScriptedOutcome::Unavailable, 2);
    Record r;
    for (int i = 0; i < 4; ++i) Ads::ShowRewarded(r.Sink());
    Ads::ShowInterstitial(r.Sink());
    Frames(2);
    ASSERT_EQ(r.outcomes.size(), 5u);
    // By request: Closed gives shown but not watched, the two Unavailable give neither, and with
    // the script used up the fourth video and the interstitial give both.
    const bool shown[] = {true, false, false, true, true};
    const bool watched[] = {false, false, false, true, true};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(r.outcomes[i].shown, shown[i]) << i;
        EXPECT_EQ(r.outcomes[i].watched, watched[i]) << i;
    }
    // Counts videos shown, not watched: the closed first one and the fourth.
    EXPECT_EQ(Ads::RewardedShown(), 2);
    EXPECT_EQ(Ads::InterstitialsShown(), 1);
    const auto state = rt::StateReport::Build()["ads"];
    EXPECT_EQ(state["rewarded"], 2);
    EXPECT_EQ(state["interstitials"], 1);
    EXPECT_EQ(state["banner"], false);

    local->ScriptOutcomes(ScriptedOutcome::Closed, std::nullopt);
    Ads::ShowInterstitial(r.Sink());
    Ads::ShowRewarded(r.Sink());
    Frames(2);
    // Closed means something different by kind: an interstitial still reports watched, a rewarded
    // video does not.
    EXPECT_TRUE(r.outcomes[5].shown && r.outcomes[5].watched) << "a closed interstitial was still seen";
    EXPECT_FALSE(r.outcomes[6].watched);
}

TEST_F(AdsTest, BeforeInitialiseNothingIsShown) {
    Ads::Install(nullptr);
    Ads::Local()->SetScripted(true);
    Record r;
    // The request is still answered, with shown false, so a caller is not left waiting.
    Ads::ShowRewarded(r.Sink());
    Ads::ShowBanner();
    Frames(2);
    ASSERT_EQ(r.outcomes.size(), 1u);
    EXPECT_FALSE(r.outcomes[0].shown);
    EXPECT_FALSE(Ads::IsBannerShown());
}

TEST_F(AdsTest, TheConsentDecisionIsKeptInLocalStorage) {
    Ads::Install(nullptr);
    EXPECT_FALSE(Ads::HasConsent());
    Ads::SetConsent(true);
    rt::LocalStorage::ResetDefault(); // a later start
    // With both the storage and the provider renewed, the consent can come from the saved data
    // alone.
    Ads::Install(nullptr);
    EXPECT_TRUE(Ads::HasConsent());
    EXPECT_EQ(rt::LocalStorage::Default().Get(LocalAdProvider::kConsentKey), std::optional<std::string>("granted"));
}

TEST_F(AdsTest, TheBannerIsAStripAlongTheBottomAboveEveryCanvas) {
    LocalAdProvider* local = Local(false);
    Ads::ShowBanner();
    ASSERT_TRUE(Ads::IsBannerShown());
    rt::GameObject* banner = local->Banner();
    const auto* canvas = banner->GetComponent<rt::ui::Canvas>();
    EXPECT_EQ(canvas->sortingLayerOrder(), rt::ui::SortingLayers::Count() - 1) << "the top band";
    EXPECT_EQ(canvas->sortingOrder(), LocalAdProvider::kBannerSortingOrder);
    // Drawn above everything but not in the way of a finger; a full-screen ad takes every touch.
    rt::Screen::SetSize(720, 1280);
    rt::ui::Canvas::UpdateAllPlacements();
    const rt::ui::RaycastResult underBanner = rt::ui::GraphicRaycaster::RaycastTop({360, 50});
    // The hit may be a child object, so its root is compared; hitting nothing at all is fine too.
    EXPECT_FALSE(underBanner.isValid() && underBanner.gameObject->transform()->root()->gameObject() == banner);
    // A null completion is accepted when the caller does not need the outcome.
    Ads::ShowInterstitial(nullptr);
    rt::ui::Canvas::UpdateAllPlacements();
    const rt::ui::RaycastResult onAd = rt::ui::GraphicRaycaster::RaycastTop({360, 50});
    ASSERT_TRUE(onAd.isValid());
    EXPECT_EQ(onAd.gameObject->name(), "Page");
    Ads::ShowBanner();
    EXPECT_EQ(local->Banner(), banner) << "one banner";
    Ads::HideBanner();
    Frames(1);
    EXPECT_FALSE(Ads::IsBannerShown());
}

TEST_F(AdsTest, AVideoClosedBeforeItsCountdownEndsIsNotWatchedAfterItIs) {
    // One value on either side of the 5 s countdown: 120 frames end before it, 306 frames after
    // it.
    for (const float watchFor : {2.0f, 5.1f}) {
        SCOPED_TRACE(watchFor);
        LocalAdProvider* local = Local(false);
        Record r;
        Ads::ShowRewarded(r.Sink());
        kits::ads::AdOverlay* overlay = local->CurrentOverlay();
        ASSERT_NE(overlay, nullptr);
        const auto* canvas = overlay->gameObject()->GetComponent<rt::ui::Canvas>();
        EXPECT_EQ(canvas->sortingLayerName(), LocalAdProvider::kSortingLayer);
        EXPECT_EQ(canvas->sortingOrder(), LocalAdProvider::kOverlaySortingOrder);
        EXPECT_TRUE(overlay->closeButton()->gameObject()->activeInHierarchy()) << "a video may be closed at any time";
        // A finger on the close button reaches it: nothing is above the ad.
        rt::Screen::SetSize(720, 1280);
        rt::ui::Canvas::UpdateAllPlacements();
        const rt::RectTransform* rect = overlay->closeButton()->gameObject()->rectTransform();
        // Goes from the centre in the button's own space to world space and then to the screen
        // point a finger would touch.
        const std::optional<glm::vec2> centre = canvas->WorldToScreenPoint(rect->TransformPoint(glm::vec3(rect->rect().center(), 0.0f)));
        ASSERT_TRUE(centre);
        const rt::ui::RaycastResult hit = rt::ui::GraphicRaycaster::RaycastTop(*centre);
        // The ray may hit a child of the button, so the object that handles the click is looked up
        // from the hit.
        EXPECT_EQ(rt::ui::ExecuteEvents::GetEventHandler<rt::ui::IPointerClickHandler>(hit.gameObject.Get()),
                  overlay->closeButton()->gameObject());
        Frames(static_cast<int>(watchFor * 60.0f));
        // The end of the countdown does not answer by itself: even after 5.1 s the outcome waits
        // for Close.
        EXPECT_TRUE(r.outcomes.empty());
        overlay->Close();
        Frames(2);
        ASSERT_EQ(r.outcomes.size(), 1u);
        EXPECT_TRUE(r.outcomes[0].shown);
        EXPECT_EQ(r.outcomes[0].watched, watchFor > 5.0f);
        EXPECT_EQ(local->CurrentOverlay(), nullptr);
    }
}

TEST_F(AdsTest, AnInterstitialOffersItsCloseButtonOnlyAfterItsCountdown) {
    LocalAdProvider* local = Local(false);
    Record r;
    Ads::ShowInterstitial(r.Sink());
    kits::ads::AdOverlay* overlay = local->CurrentOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->closeButton()->gameObject()->activeInHierarchy());
    // Has no effect this early: 60 frames later there is still no outcome.
    overlay->Close();
    Frames(60);
    EXPECT_TRUE(r.outcomes.empty()) << "not closable during the countdown";
    // 185 frames in all, about 3.1 s, by which time the countdown is over and the same Close call
    // works.
    Frames(125);
    EXPECT_TRUE(overlay->closeButton()->gameObject()->activeInHierarchy());
    overlay->Close();
    Frames(2);
    ASSERT_EQ(r.outcomes.size(), 1u);
    EXPECT_TRUE(r.outcomes[0].shown);
}

} // namespace
