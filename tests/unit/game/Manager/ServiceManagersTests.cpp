/*
 * Checks the notification and sound managers by what reaches the services beneath them. The
 * notification tests swap the service's clock for a number they move by hand, then drive the
 * manager through focus changes and read the pending and delivered lists. The sound tests send
 * audio to a recording null device and compare play counts before and after each call.
 */
#include "GameFixture.h"

#include "game/Manager/NotificationManager.h"
#include "game/Manager/SoundManager.h"
#include "kits/notify/Notifications.h"
#include "rt/audio/Audio.h"
#include "rt/audio/NullAudioDevice.h"
#include "rt/core/GameObject.h"

using namespace testing_game;
using kits::notify::Notifications;

namespace {

class NotificationManagerTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Notifications::SetClock([this] { return m_nowMs; });
        Notifications::SetStorage(nullptr);
        Notifications::Reload();
        // Fetching the instance creates the manager, so it is there to hear the focus changes that
        // follow.
        Quarr::Manager::NotificationManager::instance();
        Frames(1); // Start: initialise the service
    }
    void TearDown() override {
        // The installed clock captured this fixture, so it must be dropped before the fixture is
        // destroyed.
        Notifications::SetClock({});
        GameTest::TearDown();
    }
    void Focus(bool gained) {
        rt::App::SetFocus(gained);
        Frames(1);
    }
    int64_t m_nowMs = 1'700'000'000'000;
};

TEST_F(NotificationManagerTest, LeavingSchedulesTheSeriesAndComingBackCancelsIt) {
    Focus(false);
    const auto& pending = Notifications::Pending();
    ASSERT_EQ(pending.size(), 6u);
    const double hours[] = {4, 12, 36, 72, 168, 720};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(pending[i].title, "Wreckoning!!");
        EXPECT_EQ(pending[i].text, i < 3 ? "Let's Demolish Object!" : "Let's Demolish Object");
        EXPECT_EQ(pending[i].largeIcon, "icon_0");
        EXPECT_EQ(pending[i].customData, "from notification");
        // The hours are doubles, so the product is not computed in int: 720 hours are
        // 2,592,000,000 ms, more than a 32-bit int holds.
        EXPECT_EQ(pending[i].fireAtMs - m_nowMs, static_cast<int64_t>(hours[i] * 3600 * 1000));
    }
    // Five hours away: the first reminder is shown, coming back cancels the other five.
    m_nowMs += 5 * 3600 * 1000;
    // Five hours in, only the 4-hour entry is due; the next one waits until hour 12.
    Notifications::DeliverDue();
    EXPECT_EQ(Notifications::Delivered().size(), 1u);
    Focus(true);
    EXPECT_TRUE(Notifications::Pending().empty());
    Focus(false);
    EXPECT_EQ(Notifications::Pending().size(), 6u) << "leaving again schedules a fresh series";
}

class SoundManagerTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        rt::Audio::UseNullDevice();
        UseGame();
        // 441 mono samples at 44100 Hz make a clip of 10 ms.
        m_clip = std::make_shared<rt::AudioClip>("beep", 44100, 1, std::vector<int16_t>(441, 1000));
    }
    size_t Played() { return rt::Audio::Recorder()->Plays().size(); }
    std::shared_ptr<rt::AudioClip> m_clip;
};

TEST_F(SoundManagerTest, PlaysOnlyWhileTheSoundSettingIsOn) {
    auto* sound = Quarr::Manager::SoundManager::instance();
    Quarr::Control::UserControl::SetSound(false);
    const size_t before = Played();
    sound->PlaySound(m_clip);
    sound->PlaySound(1);
    EXPECT_EQ(Played(), before);
    Quarr::Control::UserControl::SetSound(true);
    sound->PlaySound(m_clip);
    EXPECT_EQ(Played(), before + 1);
}

TEST_F(SoundManagerTest, AMissingEffectFileIsReportedOnceNamingItAndPlaysNothing) {
    // The fixture's resources hold none of the effect files.
    rt::LogCapture log;
    // The capture must already be open here: the three errors are expected as soon as the instance
    // has been fetched, before any effect is played.
    auto* sound = Quarr::Manager::SoundManager::instance();
    EXPECT_EQ(log.Count(rt::LogLevel::Error, "no sound file at"), 3);
    EXPECT_EQ(log.Count(rt::LogLevel::Error, Quarr::Manager::SoundManager::EffectPaths[0]), 1);
    const size_t before = Played();
    sound->PlaySound(0);
    sound->PlaySound(2);
    EXPECT_EQ(Played(), before);
    EXPECT_EQ(log.Count(rt::LogLevel::Error), 3) << "playing a missing effect adds no error";
}

} // namespace
