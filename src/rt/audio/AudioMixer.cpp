/*
 * Mixes the playing voices into the caller's float buffer. Play appends a voice to a list, Mix
 * moves every voice on and sums it, then drops finished voices and runs the sum through the
 * limiter, whose gain carries over from one buffer to the next. Voices are appended at the end and
 * erased without reordering, so the list stays in starting order, which ReplaceOldest relies on.
 * One mutex guards the list and both gains.
 */
#include "rt/audio/AudioMixer.h"

#include "rt/audio/AudioClip.h"
#include "rt/core/Assert.h"

#include <algorithm>
#include <cmath>

namespace rt {
namespace {

// Negative and non-finite gains become 0; an infinite one would turn a zero sample into NaN in the
// mix.
float SafeGain(float v) { return std::isfinite(v) ? std::max(0.0f, v) : 0.0f; }

} // namespace

// After n frames the gain's distance from 1 has shrunk to exp(-n / (rate × kReleaseSeconds)): at
// 48000 Hz, 7200 frames leave about 37% of it.
AudioMixer::AudioMixer(int outputRate, int outputChannels)
    : m_rate(outputRate),
      m_channels(outputChannels),
      m_release(1.0f - std::exp(-1.0f / (static_cast<float>(outputRate) * kReleaseSeconds))) {
    WRK_ASSERT(outputRate > 0 && (outputChannels == 1 || outputChannels == 2), "The mixer writes mono or stereo.");
}

template <class Match>
void AudioMixer::ReplaceOldest(Match match) {
    for (Voice& v : m_voices) {
        // Voices already fading are passed over, so a second replacement picks the next oldest
        // instead of restarting a fade.
        if (!v.replaced && match(v)) {
            v.replaced = true;
            v.fadeLeft = kFadeFrames;
            return;
        }
    }
}

VoiceId AudioMixer::Play(std::shared_ptr<const AudioClip> clip, float volume, bool loop) {
    WRK_ASSERT(clip, "Play needs a clip.");
    std::lock_guard lock(m_mutex);
    const void* family = clip->family();
    size_t same = 0, playing = 0;
    for (const Voice& v : m_voices) {
        if (v.replaced) continue;
        ++playing;
        if (v.clip->family() == family) ++same;
    }
    // The clip's own limit is tested first, and one replacement serves both: with 12 voices
    // playing and the clip at its limit, its own oldest gives way and the total stays 12.
    if (same >= static_cast<size_t>(clip->mix().voices)) {
        ReplaceOldest([&](const Voice& v) { return v.clip->family() == family; });
    } else if (playing >= kMaxVoices) {
        ReplaceOldest([](const Voice&) { return true; });
    }
    Voice v;
    v.id = NextVoiceId();
    // A 44100 Hz clip on a 48000 Hz output advances 0.91875 clip frames per output frame.
    v.step = static_cast<double>(clip->frequency()) / static_cast<double>(m_rate);
    v.volume = SafeGain(volume) * clip->mix().volume;
    // The move empties `clip`, so everything read from it has to come before this line.
    v.clip = std::move(clip);
    v.loop = loop;
    m_voices.push_back(std::move(v));
    return m_voices.back().id;
}

void AudioMixer::Stop(VoiceId voice) {
    std::lock_guard lock(m_mutex);
    // Cuts the voice at once, without the fade a replaced voice gets.
    m_voices.erase(std::remove_if(m_voices.begin(), m_voices.end(), [&](const Voice& v) { return v.id == voice; }),
                   m_voices.end());
}

void AudioMixer::StopAll() {
    std::lock_guard lock(m_mutex);
    m_voices.clear();
}

bool AudioMixer::IsPlaying(VoiceId voice) const {
    std::lock_guard lock(m_mutex);
    return std::any_of(m_voices.begin(), m_voices.end(), [&](const Voice& v) { return v.id == voice && !v.replaced; });
}

void AudioMixer::SetVolume(VoiceId voice, float volume) {
    std::lock_guard lock(m_mutex);
    for (Voice& v : m_voices) {
        // `volume` holds the product of both gains, so the clip's share has to be multiplied in
        // again.
        if (v.id == voice) v.volume = SafeGain(volume) * v.clip->mix().volume;
    }
}

void AudioMixer::SetMasterVolume(float volume) {
    std::lock_guard lock(m_mutex);
    m_master = std::min(1.0f, SafeGain(volume));
}

size_t AudioMixer::VoiceCount() const {
    std::lock_guard lock(m_mutex);
    return static_cast<size_t>(std::count_if(m_voices.begin(), m_voices.end(), [](const Voice& v) { return !v.replaced; }));
}

float AudioMixer::LimiterGain() const {
    std::lock_guard lock(m_mutex);
    return m_gain;
}

void AudioMixer::Mix(float* out, size_t frames) {
    std::fill(out, out + frames * static_cast<size_t>(m_channels), 0.0f);
    std::lock_guard lock(m_mutex);
    constexpr float kScale = 1.0f / 32768.0f;
    for (Voice& v : m_voices) {
        const AudioClip& clip = *v.clip;
        const auto& s = clip.samples();
        const size_t clipFrames = clip.frames();
        const int inChannels = clip.channels();
        const float gain = v.volume * m_master * kHeadroom * kScale;
        for (size_t f = 0; f < frames; ++f) {
            if (v.position >= static_cast<double>(clipFrames)) {
                if (!v.loop || clipFrames == 0) break;
                // The remainder keeps the fraction, so the loop stays in time: position 1000.4 in
                // a clip of 1000 frames becomes 0.4.
                v.position = std::fmod(v.position, static_cast<double>(clipFrames));
            }
            float fade = 1.0f;
            if (v.replaced) {
                if (v.fadeLeft == 0) break;
                // Runs from 96/96 on the first faded frame down to 1/96 on the last, across
                // buffers if need be.
                fade = static_cast<float>(v.fadeLeft) / static_cast<float>(kFadeFrames);
                --v.fadeLeft;
            }
            const size_t i0 = static_cast<size_t>(v.position);
            size_t i1 = i0 + 1;
            // The last frame blends towards the first in a loop, which joins the seam; otherwise
            // it blends with itself, so no read passes the end.
            if (i1 >= clipFrames) i1 = v.loop ? 0 : i0;
            const float t = static_cast<float>(v.position - static_cast<double>(i0));
            float left, right;
            if (inChannels == 1) {
                left = right = static_cast<float>(s[i0]) + (static_cast<float>(s[i1]) - static_cast<float>(s[i0])) * t;
            } else {
                const float l0 = s[2 * i0], l1 = s[2 * i1], r0 = s[2 * i0 + 1], r1 = s[2 * i1 + 1];
                left = l0 + (l1 - l0) * t;
                right = r0 + (r1 - r0) * t;
            }
            const float g = gain * fade;
            if (m_channels == 1) {
                out[f] += (left + right) * 0.5f * g;
            } else {
                out[2 * f] += left * g;
                out[2 * f + 1] += right * g;
            }
            v.position += v.step;
        }
    }
    // Erasing waits until the loop over the voices is done; a looping voice leaves only when
    // stopped or replaced.
    m_voices.erase(std::remove_if(m_voices.begin(), m_voices.end(),
                                  [](const Voice& v) {
                                      const bool ended = !v.loop && v.position >= static_cast<double>(v.clip->frames());
                                      return ended || (v.replaced && v.fadeLeft == 0);
                                  }),
                   m_voices.end());
    // The limiter: the gain comes back towards 1 each frame and drops at once where a sample would
    // pass the ceiling, so no sample does.
    const size_t channels = static_cast<size_t>(m_channels);
    for (size_t f = 0; f < frames; ++f) {
        float* frame = out + f * channels;
        float peak = 0.0f;
        for (size_t c = 0; c < channels; ++c) peak = std::max(peak, std::abs(frame[c]));
        // The recovery comes before the ceiling test, so the raised gain is the one checked.
        m_gain += (1.0f - m_gain) * m_release;
        // A peak of 1.4 at gain 1 gives 0.98 / 1.4 = 0.7. A peak of 0 never gets here, so the
        // division is sound, and one gain for both channels keeps the stereo balance.
        if (peak * m_gain > kCeiling) m_gain = kCeiling / peak;
        for (size_t c = 0; c < channels; ++c) frame[c] *= m_gain;
    }
}

} // namespace rt
