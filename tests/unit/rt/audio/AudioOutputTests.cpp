// The desktop's output and its faults: no output opens, or the open one goes away mid-run. Each
// is one warning naming the driver, then the game plays on silently with nothing more logged.
#include "RuntimeFixture.h"

#include "rt/app/Window.h"
#include "rt/audio/Audio.h"
#include "rt/audio/AudioClip.h"
#include "rt/audio/NullAudioDevice.h"
#include "rt/audio/SdlAudioDevice.h"

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace testing_rt;

namespace {

class AudioOutputTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        if (const char* driver = std::getenv("SDL_AUDIODRIVER")) m_savedDriver = driver;
    }
    void TearDown() override {
        rt::Audio::UseNullDevice();
        if (m_savedDriver.empty()) {
            ::unsetenv("SDL_AUDIODRIVER");
        } else {
            ::setenv("SDL_AUDIODRIVER", m_savedDriver.c_str(), 1);
        }
        RuntimeTest::TearDown();
    }
    // Plays a short clip `count` times, as frames of a game would.
    void PlayMany(int count) {
        auto clip = std::make_shared<rt::AudioClip>("tick", 8000, 1, std::vector<int16_t>(80, 1000));
        for (int i = 0; i < count; ++i) {
            rt::Audio::Play(clip, 1.0f);
            Frames(1);
        }
    }

private:
    std::string m_savedDriver;
};

TEST_F(AudioOutputTest, NoOutputIsOneWarningNamingTheDriverThenSilence) {
    ::setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    rt::LogCapture log;
    EXPECT_FALSE(rt::Audio::OpenDevice());
    EXPECT_FALSE(rt::Audio::OpenDevice()) << "a second try fails the same way";
    PlayMany(30);
    ASSERT_GE(log.Entries().size(), 1u);
    EXPECT_EQ(log.Count(rt::LogLevel::Warning, "[Audio] no sound: "), 2) << "once per try, never once a play";
    EXPECT_TRUE(log.Contains("no_such_driver")) << log.Entries()[0].text;
    EXPECT_TRUE(log.Contains("the game plays on silently"));
    EXPECT_EQ(log.Entries().size(), 2u);
    ASSERT_NE(rt::Audio::Recorder(), nullptr) << "the null device plays on";
    EXPECT_EQ(rt::Audio::PlayedCount(), 30u);
}

// SDL tells the window's event loop that an output went away (unplugged, its server gone): the
// default output is opened again when there is one, else the game plays on silently.
TEST_F(AudioOutputTest, AnOutputThatGoesAwayIsOneWarningThenTheNextOutputOrSilence) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    rt::WindowSettings settings;
    settings.offscreen = true;
    std::string fault;
    std::unique_ptr<rt::Window> window = rt::Window::Open(settings, fault);
    if (!window) GTEST_SKIP() << "no offscreen window here: " << fault;
    struct Case {
        const char* driverAfter; // what SDL_AUDIODRIVER names when the output goes away
        const char* warning;
        bool silent;
    };
    const Case cases[] = {
        {"dummy", "went away; sound plays on through SDL dummy", false},
        {"no_such_driver", "went away; the game plays on silently (no audio output opens (no_such_driver: ", true},
    };
    for (const Case& c : cases) {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_TRUE(rt::Audio::OpenDevice()) << "SDL's dummy driver always opens";
        auto* output = dynamic_cast<rt::SdlAudioDevice*>(&rt::Audio::Device());
        ASSERT_NE(output, nullptr);
        auto removed = [&](uint32_t which, bool capture) {
            SDL_Event e{};
            e.type = SDL_AUDIODEVICEREMOVED;
            e.adevice.which = which;
            e.adevice.iscapture = capture ? 1 : 0;
            SDL_PushEvent(&e);
            window->PollEvents();
        };
        rt::LogCapture log;
        rt::App::Shutdown();
        PlayMany(5);
        removed(output->id() + 1, false);
        removed(output->id(), true);
        EXPECT_EQ(&rt::Audio::Device(), output) << "another device, or a microphone, going away changes nothing";
        ::setenv("SDL_AUDIODRIVER", c.driverAfter, 1);
        removed(output->id(), false);
        PlayMany(30);
        ASSERT_EQ(log.Entries().size(), 1u) << c.driverAfter;
        EXPECT_EQ(log.Count(rt::LogLevel::Warning, "[Audio] the sound output (SDL dummy"), 1) << log.Entries()[0].text;
        EXPECT_TRUE(log.Contains(c.warning)) << log.Entries()[0].text;
        EXPECT_EQ(rt::Audio::Recorder() != nullptr, c.silent) << c.driverAfter;
        EXPECT_EQ(rt::Audio::PlayedCount(), 35u) << "the game plays on";
        rt::Audio::UseNullDevice();
    }
    window.reset();
}

} // namespace
