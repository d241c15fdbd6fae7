#pragma once
// The voices of a device and the mixing of them into an output buffer: interleaved 32-bit float
// frames at the output's rate and channel count (1 or 2). Clips at other rates are resampled by
// linear interpolation; mono clips feed both output channels, stereo clips are averaged for a mono
// output. The sum is clipped to [-1, 1]. At most kMaxVoices play at once: a new voice beyond that
// takes the place of the oldest one.
// Thread-safe: the device's audio thread calls Mix while the main thread starts and stops voices.

#include "rt/audio/AudioDevice.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace rt {

class AudioMixer {
public:
    static constexpr size_t kMaxVoices = 32;

    AudioMixer(int outputRate, int outputChannels);

    VoiceId Play(std::shared_ptr<const AudioClip> clip, float volume, bool loop);
    void Stop(VoiceId voice);
    void StopAll();
    bool IsPlaying(VoiceId voice) const;
    void SetVolume(VoiceId voice, float volume);
    void SetMasterVolume(float volume);
    size_t VoiceCount() const;

    // Writes `frames` output frames to `out` (frames × output channels floats); silence when idle.
    void Mix(float* out, size_t frames);

    int outputRate() const { return m_rate; }
    int outputChannels() const { return m_channels; }

private:
    struct Voice {
        VoiceId id = 0;
        std::shared_ptr<const AudioClip> clip;
        double position = 0.0; // in clip frames
        double step = 1.0;     // clip frames per output frame
        float volume = 1.0f;
        bool loop = false;
    };

    int m_rate;
    int m_channels;
    mutable std::mutex m_mutex;
    std::vector<Voice> m_voices; // oldest first
    VoiceId m_nextId = 1;
    float m_master = 1.0f;
};

} // namespace rt
