// The mixing rules: resampling and gains, the voice limits per clip and overall, and the limiter
// that keeps the fullest mix within range without flattening it.
#include "rt/audio/AudioClip.h"
#include "rt/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using rt::AudioMixer;

// `seconds` of a full-scale sine at `hz`, mono at 48 kHz.
std::shared_ptr<rt::AudioClip> Sine(const std::string& name, float hz, float seconds, rt::ClipMix mix = {}) {
    std::vector<int16_t> samples(static_cast<size_t>(48000 * seconds));
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<int16_t>(32767.0 * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / 48000.0));
    }
    return std::make_shared<rt::AudioClip>(name, 48000, 1, std::move(samples), mix);
}

TEST(AudioMixerTest, ResamplesAndScalesByVolumeClipMixAndHeadroom) {
    auto ramp = std::make_shared<rt::AudioClip>("ramp", 8000, 1, std::vector<int16_t>{0, 16384, 32767, 16384});
    auto quieter = std::make_shared<rt::AudioClip>("ramp", 8000, 1, std::vector<int16_t>{0, 16384, 32767, 16384}, rt::ClipMix{0.5f, 4});
    struct Case {
        const char* what;
        std::shared_ptr<rt::AudioClip> clip;
        float volume;
        float gain; // expected of the clip's full scale
    };
    const Case cases[] = {
        {"the play's volume", ramp, 0.5f, 0.5f * AudioMixer::kHeadroom},
        {"and the clip's mix volume", quieter, 0.5f, 0.25f * AudioMixer::kHeadroom},
    };
    for (const Case& c : cases) {
        AudioMixer mixer(16000, 2);
        mixer.Play(c.clip, c.volume, false);
        std::vector<float> out(2 * 10, -9.0f);
        mixer.Mix(out.data(), 10);
        // Twice the rate: every clip frame and the midpoints between them, on both channels.
        const float expected[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.5f, 0.0f, 0.0f};
        for (size_t f = 0; f < 10; ++f) {
            EXPECT_NEAR(out[2 * f], expected[f] * c.gain, 1e-3f) << c.what << ", frame " << f;
            EXPECT_EQ(out[2 * f], out[2 * f + 1]);
        }
        EXPECT_EQ(mixer.VoiceCount(), 0u) << "a voice that ran out is dropped";
        EXPECT_FLOAT_EQ(mixer.LimiterGain(), 1.0f) << c.what << ": a quiet mix is not limited";
    }
}

// Each case plays clips in order (by index into its clips) and names which plays still sound.
TEST(AudioMixerTest, VoicesBeyondAClipsLimitOrTheOverallLimitReplaceTheOldest) {
    auto two = Sine("two", 200, 1.0f, {1.0f, 2});
    auto twoHigher = rt::AudioClip::Repitched(*two, "two pitched up", 60000);
    std::vector<std::shared_ptr<rt::AudioClip>> many;
    for (size_t i = 0; i < AudioMixer::kMaxVoices + 2; ++i) many.push_back(Sine("many " + std::to_string(i), 200, 1.0f, {1.0f, 64}));
    struct Case {
        const char* what;
        std::vector<std::shared_ptr<rt::AudioClip>> plays;
        std::vector<size_t> gone; // indices into plays
    };
    std::vector<std::shared_ptr<rt::AudioClip>> allMany(many.begin(), many.end());
    const Case cases[] = {
        {"within the clip's limit", {two, two}, {}},
        {"a third of a two-voice clip", {two, two, two}, {0}},
        {"re-pitched copies count with their clip", {two, twoHigher, two}, {0}},
        {"other clips do not count", {two, many[0], two, many[1]}, {}},
        {"overall", allMany, {0, 1}},
    };
    for (const Case& c : cases) {
        AudioMixer mixer(48000, 2);
        std::vector<rt::VoiceId> ids;
        for (const auto& clip : c.plays) ids.push_back(mixer.Play(clip, 1.0f, false));
        for (size_t i = 0; i < ids.size(); ++i) {
            const bool gone = std::find(c.gone.begin(), c.gone.end(), i) != c.gone.end();
            EXPECT_EQ(mixer.IsPlaying(ids[i]), !gone) << c.what << ": play " << i;
        }
        EXPECT_EQ(mixer.VoiceCount(), c.plays.size() - c.gone.size()) << c.what;
        // A replaced voice fades out rather than stopping on a click, then it is dropped.
        std::vector<float> out(2 * AudioMixer::kFadeFrames);
        mixer.Mix(out.data(), AudioMixer::kFadeFrames);
        EXPECT_EQ(mixer.VoiceCount(), c.plays.size() - c.gone.size()) << c.what;
    }
}

// The fullest mix the limits allow — every voice a full-scale sine at full volume, in phase — stays
// within range, and is turned down rather than flattened: a sine spends 16 % of its time above 97 %
// of its peak, the hard clip of this mix (six times full scale) 78 %.
TEST(AudioMixerTest, TheFullestMixStaysInRangeWithoutFlatTops) {
    AudioMixer mixer(48000, 2);
    for (size_t i = 0; i < AudioMixer::kMaxVoices; ++i) mixer.Play(Sine("tone " + std::to_string(i), 100, 1.0f), 1.0f, false);
    std::vector<float> out(2 * 24000);
    mixer.Mix(out.data(), 24000);
    float peak = 0.0f;
    for (float s : out) peak = std::max(peak, std::abs(s));
    EXPECT_LE(peak, AudioMixer::kCeiling + 1e-6f);
    EXPECT_GT(peak, 0.9f * AudioMixer::kCeiling) << "loud stays loud";
    const auto nearPeak = std::count_if(out.begin(), out.end(), [&](float s) { return std::abs(s) > 0.97f * peak; });
    EXPECT_LT(static_cast<double>(nearPeak) / static_cast<double>(out.size()), 0.35) << "the tops of the waves are not flattened";
    EXPECT_LT(mixer.LimiterGain(), 0.5f);
    // Once the voices end the gain comes back.
    mixer.StopAll();
    std::vector<float> quiet(2 * 48000);
    mixer.Mix(quiet.data(), 48000);
    EXPECT_GT(mixer.LimiterGain(), 0.99f);
}

} // namespace
