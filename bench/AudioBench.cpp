// The mixer's budget: one SDL callback (1,024 frames at 48 kHz, 21.3 ms of sound) with every voice
// the limits allow sounding, resampled from the game's 44.1 kHz clips, through the limiter. It runs
// on the audio thread, so it must take a small share of the 21.3 ms (goal: under 0.5 ms).
#include "rt/audio/AudioClip.h"
#include "rt/audio/AudioMixer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

void BM_AudioMixFullCallback(benchmark::State& state) {
    rt::AudioMixer mixer(48000, 2);
    std::vector<std::shared_ptr<rt::AudioClip>> clips;
    for (size_t i = 0; i < rt::AudioMixer::kMaxVoices; ++i) {
        std::vector<int16_t> samples(44100);
        for (size_t s = 0; s < samples.size(); ++s) samples[s] = static_cast<int16_t>(20000.0 * std::sin(0.01 * static_cast<double>(s * (i + 1))));
        clips.push_back(std::make_shared<rt::AudioClip>("voice " + std::to_string(i), 44100, 1, std::move(samples), rt::ClipMix{1.0f, 64}));
        mixer.Play(clips.back(), 1.0f, true);
    }
    std::vector<float> out(2 * 1024);
    for (auto _ : state) {
        mixer.Mix(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["voices"] = static_cast<double>(mixer.VoiceCount());
}
BENCHMARK(BM_AudioMixFullCallback)->Unit(benchmark::kMicrosecond);

} // namespace
