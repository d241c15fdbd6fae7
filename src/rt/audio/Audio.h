#pragma once
// The run's audio output. Until OpenDevice succeeds the null device is in use (headless runs and
// tests never open one), so sounds are always recorded and counted. Every play goes through Play
// here, which counts it for the state line's "sound": {"played": N}. At rt::App::Shutdown every
// voice stops and the count and the null device's records start again from zero.
// Main thread only.

#include "rt/audio/AudioDevice.h"

#include <cstdint>
#include <memory>

namespace rt {

class AudioClip;
class NullAudioDevice;

class Audio {
public:
    // Opens the desktop's output (SDL). On failure logs one warning naming the driver and the
    // reason, keeps the null device (the game plays on silently) and returns false. Opening again
    // once open does nothing.
    static bool OpenDevice();
    // Goes back to a fresh null device (closing an open output).
    static NullAudioDevice& UseNullDevice();
    // The desktop's output `sdlDeviceId` went away (SDL_AUDIODEVICEREMOVED for an output): when it
    // is the open one, its voices end and the default output is opened again; one warning names
    // the lost output and what plays now (the new output, or silence on the null device when none
    // opens). Any other id is ignored.
    static void OutputRemoved(uint32_t sdlDeviceId);
    static AudioDevice& Device();
    // The null device when it is in use, else nullptr.
    static NullAudioDevice* Recorder();

    // Starts a voice on the current device and counts the play. A null clip plays nothing (0).
    static VoiceId Play(std::shared_ptr<const AudioClip> clip, float volume, bool loop = false);
    static size_t PlayedCount();

    // The listener's volume, 0 to 1, applied on top of every voice.
    static void SetMasterVolume(float volume);
    static float MasterVolume();
};

} // namespace rt
