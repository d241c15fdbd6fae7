/*
 * Keeps the playing voices in start order and turns them into clipped float samples. Play appends
 * a voice holding its clip, its gain and its step through the clip, and each Mix call advances
 * every voice by the frames it writes and drops those that reached their end. Voices, ids and
 * master gain are shared between threads, so each method that touches them takes m_mutex for its
 * whole body or, in Mix, from the first voice on.
 */
#include "rt/audio/AudioMixer.h"

#include "rt/audio/AudioClip.h"
#include "rt/core/Assert.h"

#include <algorithm>
#include <cmath>

namespace rt {
namespace {

// NaN and infinity become silence rather than full volume, and negative gains become 0; there is
// no upper limit here, so 2.5 stays 2.5.
float SafeGain(float v) { return std::isfinite(v) ? std::max(0.0f, v) : 0.0f; }

} // namespace

AudioMixer::AudioMixer(int outputRate, int outputChannels) : m_rate(outputRate), m_channels(outputChannels) {
    WRK_ASSERT(outputRate > 0 && (outputChannels == 1 || outputChannels == 2), "The mixer writes mono or stereo.");
}

VoiceId AudioMixer::Play(std::shared_ptr<const AudioClip> clip, float volume, bool loop) {
    WRK_ASSERT(clip, "Play needs a clip.");
    std::lock_guard lock(m_mutex);
    // The front is the oldest voice, looping or not. Its id then reads as not playing, just as if
    // it had been stopped.
    if (m_voices.size() >= kMaxVoices) m_voices.erase(m_voices.begin());
    Voice v;
    v.id = m_nextId++;
    // Must be read before the clip is moved away below. A 24000 Hz clip on a 48000 Hz output gets
    // step 0.5, so each clip frame spans two output frames.
    v.step = static_cast<double>(clip->frequency()) / static_cast<double>(m_rate);
    v.clip = std::move(clip);
    v.volume = SafeGain(volume);
    v.loop = loop;
    m_voices.push_back(std::move(v));
    return m_voices.back().id;
}

void AudioMixer::Stop(VoiceId voice) {
    std::lock_guard lock(m_mutex);
    m_voices.erase(std::remove_if(m_voices.begin(), m_voices.end(), [&](const Voice& v) { return v.id == voice; }),
                   m_voices.end());
}

void AudioMixer::StopAll() {
    std::lock_guard lock(m_mutex);
    m_voices.clear();
}

bool AudioMixer::IsPlaying(VoiceId voice) const {
    std::lock_guard lock(m_mutex);
    return std::any_of(m_voices.begin(), m_voices.end(), [&](const Voice& v) { return v.id == voice; });
}

void AudioMixer::SetVolume(VoiceId voice, float volume) {
    std::lock_guard lock(m_mutex);
    for (Voice& v : m_voices) {
        if (v.id == voice) v.volume = SafeGain(volume);
    }
}

void AudioMixer::SetMasterVolume(float volume) {
    std::lock_guard lock(m_mutex);
    m_master = std::min(1.0f, SafeGain(volume));
}

size_t AudioMixer::VoiceCount() const {
    std::lock_guard lock(m_mutex);
    return m_voices.size();
}

void AudioMixer::Mix(float* out, size_t frames) {
    // Voices are added onto the buffer, so it has to start at zero.
    std::fill(out, out + frames * static_cast<size_t>(m_channels), 0.0f);
    std::lock_guard lock(m_mutex);
    constexpr float kScale = 1.0f / 32768.0f;
    for (Voice& v : m_voices) {
        const AudioClip& clip = *v.clip;
        const auto& s = clip.samples();
        const size_t clipFrames = clip.frames();
        const int inChannels = clip.channels();
        const float gain = v.volume * m_master * kScale;
        for (size_t f = 0; f < frames; ++f) {
            // Wrapping keeps the fraction: in a 100-frame loop, position 100.25 becomes 0.25, so
            // the loop doesn't drift. A voice that doesn't loop leaves the rest of the buffer to
            // the others.
            if (v.position >= static_cast<double>(clipFrames)) {
                if (!v.loop) break;
                v.position = std::fmod(v.position, static_cast<double>(clipFrames));
            }
            const size_t i0 = static_cast<size_t>(v.position);
            size_t i1 = i0 + 1;
            // The last frame has no successor: a loop blends towards frame 0, other voices hold
            // the last sample. This keeps i1 inside the clip.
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
            if (m_channels == 1) {
                out[f] += (left + right) * 0.5f * gain;
            } else {
                out[2 * f] += left * gain;
                out[2 * f + 1] += right * gain;
            }
            // Advances at gain 0 too, so a silenced voice keeps its place in time.
            v.position += v.step;
        }
    }
    m_voices.erase(std::remove_if(m_voices.begin(), m_voices.end(),
                                  [](const Voice& v) { return !v.loop && v.position >= static_cast<double>(v.clip->frames()); }),
                   m_voices.end());
    // Clipped once after the whole sum, so loud voices of opposite sign can still cancel out
    // first.
    for (size_t i = 0; i < frames * static_cast<size_t>(m_channels); ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

} // namespace rt
