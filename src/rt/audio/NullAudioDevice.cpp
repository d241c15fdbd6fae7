/*
 * Imitates playback by the clock alone: Play logs a record and lists a voice with its end time,
 * and the queries compare that time with the unscaled clock. Ended voices stay listed until the
 * next Play, so the queries test the time themselves.
 */
#include "rt/audio/NullAudioDevice.h"

#include "rt/audio/AudioClip.h"
#include "rt/core/Time.h"

#include <algorithm>

namespace rt {

VoiceId NullAudioDevice::Play(std::shared_ptr<const AudioClip> clip, float volume, bool loop) {
    const double now = Time::unscaledTime();
    // At 1024 records the oldest 512 go and the new one makes 513, so the shift is paid once in
    // 512 plays.
    if (m_plays.size() >= kMaxRecords) m_plays.erase(m_plays.begin(), m_plays.begin() + kMaxRecords / 2);
    m_plays.push_back({clip ? clip->name() : std::string(), volume, loop, Time::frameCount(), now});
    ++m_playCount;
    // Ended voices are dropped here so the list stays as long as what plays.
    m_voices.erase(std::remove_if(m_voices.begin(), m_voices.end(), [&](const Voice& v) { return !v.loop && v.endTime <= now; }),
                   m_voices.end());
    const VoiceId id = NextVoiceId();
    // Without a clip the voice ends the moment it starts, so it counts as playing only if it
    // loops.
    m_voices.push_back({id, now + (clip ? clip->length() : 0.0f), loop, volume});
    return id;
}

void NullAudioDevice::Stop(VoiceId voice) {
    m_voices.erase(std::remove_if(m_voices.begin(), m_voices.end(), [&](const Voice& v) { return v.id == voice; }),
                   m_voices.end());
}

bool NullAudioDevice::IsPlaying(VoiceId voice) const {
    const double now = Time::unscaledTime();
    return std::any_of(m_voices.begin(), m_voices.end(),
                       [&](const Voice& v) { return v.id == voice && (v.loop || now < v.endTime); });
}

void NullAudioDevice::SetVolume(VoiceId voice, float volume) {
    for (Voice& v : m_voices) {
        // Changes the voice only; its play record keeps the starting volume.
        if (v.id == voice) v.volume = volume;
    }
}

size_t NullAudioDevice::ActiveVoices() const {
    const double now = Time::unscaledTime();
    return static_cast<size_t>(
        std::count_if(m_voices.begin(), m_voices.end(), [&](const Voice& v) { return v.loop || now < v.endTime; }));
}

} // namespace rt
