#include "rt/audio/SdlAudioDevice.h"

#include <SDL.h>

namespace rt {
namespace {

// The drivers SDL tries: the one SDL_AUDIODRIVER names, else every driver it was built with.
std::string DriverNames() {
    if (const char* asked = SDL_getenv("SDL_AUDIODRIVER"); asked && *asked) return std::string("SDL_AUDIODRIVER=") + asked;
    std::string names = "tried";
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) names += std::string(i ? ", " : " ") + SDL_GetAudioDriver(i);
    return names;
}

} // namespace

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = "no audio driver starts (" + DriverNames() + "): " + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlAudioDevice> device(new SdlAudioDevice());
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = device.get();
    SDL_AudioSpec have{};
    // The mixer is made from the audio format SDL grants, before the callback can run (the device starts paused).
    // The rate may differ (the mixer resamples); format and channels are converted by SDL if needed.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (id == 0) {
        const char* driver = SDL_GetCurrentAudioDriver();
        error = std::string("the default output of the '") + (driver ? driver : "?") + "' audio driver does not open: " + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    device->m_device = id;
    device->m_mixer = std::make_unique<AudioMixer>(have.freq, 2);
    device->m_name = std::string("SDL ") + (SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "audio") + " " +
                     std::to_string(have.freq) + " Hz";
    SDL_PauseAudioDevice(id, 0);
    return device;
}

SdlAudioDevice::~SdlAudioDevice() {
    if (m_device != 0) {
        // Closing waits for a running callback, so the mixer outlives every call into it.
        SDL_CloseAudioDevice(m_device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlAudioDevice::Callback(void* self, uint8_t* stream, int length) {
    auto* device = static_cast<SdlAudioDevice*>(self);
    const size_t floats = static_cast<size_t>(length) / sizeof(float);
    device->m_mixer->Mix(reinterpret_cast<float*>(stream), floats / static_cast<size_t>(device->m_mixer->outputChannels()));
}

} // namespace rt
