#pragma once
// The voices of a device and the mixing of them into an output buffer: interleaved 32-bit float
// frames at the output's rate and channel count (1 or 2). Clips at other rates are resampled by
// linear interpolation; mono clips feed both output channels, stereo clips are averaged for a mono
// output.
//
// The mixing rules, which keep a burst of shots and crumbles loud but never clipped:
//   - a voice plays at its volume × its clip's ClipMix volume × the master volume × kHeadroom;
//   - at most clip.mix().voices voices of one clip (counted with its re-pitched copies) and at most
//     kMaxVoices in all sound at once: a new voice beyond either limit takes the place of the
//     oldest voice of that clip (or, overall, the oldest voice), which fades out over kFadeFrames
//     instead of stopping on a click;
//   - the sum goes through a limiter: a gain that drops at once to keep every sample within
//     ±kCeiling and comes back to 1 over kReleaseSeconds, so loud moments are turned down rather
//     than flattened (no hard clipping); a quiet mix passes unchanged.
// Thread-safe: the device's audio thread calls Mix while the main thread starts and stops voices.

#include "rt/audio/AudioDevice.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace rt {

class AudioMixer {
public:
    static constexpr size_t kMaxVoices = 12;
    static constexpr float kHeadroom = 0.5f;        // -6 dB under the master volume
    static constexpr float kCeiling = 0.98f;        // the limiter's largest output sample
    static constexpr float kReleaseSeconds = 0.15f; // the limiter's return to full gain
    static constexpr size_t kFadeFrames = 96;       // a replaced voice's fade (2 ms at 48 kHz)

    AudioMixer(int outputRate, int outputChannels);

    VoiceId Play(std::shared_ptr<const AudioClip> clip, float volume, bool loop);
    void Stop(VoiceId voice);
    void StopAll();
    // False for a voice that was replaced, even while its fade is still heard.
    bool IsPlaying(VoiceId voice) const;
    void SetVolume(VoiceId voice, float volume);
    void SetMasterVolume(float volume);
    // Voices sounding, not counting the fades of replaced ones.
    size_t VoiceCount() const;
    // The limiter's gain now (1 when the mix is quiet).
    float LimiterGain() const;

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
        float volume = 1.0f;   // the play's volume × the clip's mix volume
        bool loop = false;
        bool replaced = false; // a newer voice took its place: it fades out and is dropped
        size_t fadeLeft = 0;   // frames of that fade left
    };

    // Starts the fade of the oldest playing voice that `match` accepts. Locked.
    template <class Match>
    void ReplaceOldest(Match match);

    int m_rate;
    int m_channels;
    mutable std::mutex m_mutex;
    std::vector<Voice> m_voices; // oldest first
    float m_master = 1.0f;
    float m_gain = 1.0f;         // the limiter's gain
    float m_release = 0.0f;      // the share of the way back to 1 the gain goes each frame
};

} // namespace rt
