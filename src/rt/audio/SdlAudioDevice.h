#pragma once
// The desktop's audio output through SDL2: one device opened with SDL_OpenAudioDevice (float
// stereo at 48 kHz asked for; SDL converts the format and channels to the hardware's, the mixer
// resamples to whatever rate the device grants), the voices mixed in SDL's audio callback by an
// AudioMixer.

#include "rt/audio/AudioDevice.h"
#include "rt/audio/AudioMixer.h"

#include <memory>
#include <string>

namespace rt {

class SdlAudioDevice final : public AudioDevice {
public:
    // Opens the default output of the first audio driver that has one (SDL_AUDIODRIVER names the
    // only one to try); on failure returns nullptr with each driver's fault in `error`.
    static std::unique_ptr<SdlAudioDevice> Open(std::string& error);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    std::string_view Name() const override { return m_name; }
    // SDL's id of the open device (an SDL_AudioDeviceID), as its device events name it.
    uint32_t id() const { return m_device; }
    VoiceId Play(std::shared_ptr<const AudioClip> clip, float volume, bool loop) override {
        return m_mixer->Play(std::move(clip), volume, loop);
    }
    void Stop(VoiceId voice) override { m_mixer->Stop(voice); }
    void StopAll() override { m_mixer->StopAll(); }
    bool IsPlaying(VoiceId voice) const override { return m_mixer->IsPlaying(voice); }
    void SetVolume(VoiceId voice, float volume) override { m_mixer->SetVolume(voice, volume); }
    void SetMasterVolume(float volume) override { m_mixer->SetMasterVolume(volume); }

private:
    SdlAudioDevice() = default;
    // Opens the default output of the driver SDL's driver hint names.
    static std::unique_ptr<SdlAudioDevice> OpenWith(std::string& error);
    static void Callback(void* self, uint8_t* stream, int length);

    uint32_t m_device = 0; // SDL_AudioDeviceID
    std::unique_ptr<AudioMixer> m_mixer;
    std::string m_name;
};

} // namespace rt
