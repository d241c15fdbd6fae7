#pragma once
// The audio output behind rt::Audio: the SDL device in a window, the null device headless and in
// tests. A voice is one playing clip; ids are never reused within a run, not even by the next
// device when one replaces another (so a source holding an old id never stops a new voice), and 0
// is never a voice.
// Called on the main thread only (a device mixes on its own thread behind this interface).

#include <cstdint>
#include <memory>
#include <string_view>

namespace rt {

class AudioClip;

using VoiceId = uint64_t;

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual std::string_view Name() const = 0;
    // Starts `clip` at `volume` (a gain, 0 is silent, 1 is the clip as recorded); a looping voice
    // plays until stopped. The device keeps the clip alive while the voice plays.
    virtual VoiceId Play(std::shared_ptr<const AudioClip> clip, float volume, bool loop) = 0;
    virtual void Stop(VoiceId voice) = 0;
    virtual void StopAll() = 0;
    // False for voices that ended, were stopped, or never existed.
    virtual bool IsPlaying(VoiceId voice) const = 0;
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    // Gain applied to everything (the listener's volume), 0 to 1.
    virtual void SetMasterVolume(float volume) = 0;
};

// The id of the next voice any device starts (one count for the run). Any thread.
VoiceId NextVoiceId();

} // namespace rt
