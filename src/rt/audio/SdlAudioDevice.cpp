#include "rt/audio/SdlAudioDevice.h"

#include <SDL.h>

#include <fstream>
#include <string>
#include <vector>

namespace rt {
namespace {

bool HasAlsaCard() {
    std::ifstream cards("/proc/asound/cards");
    std::string first;
    return cards && std::getline(cards, first) && first.find("no soundcards") == std::string::npos;
}

// The drivers to try, in SDL's order: the one SDL_AUDIODRIVER names, else every output SDL was built
// with but the recorders (disk, dummy) and, on a machine without a sound card, ALSA and sndio
// (which play through ALSA there, and could only print their libraries' complaints). `skipped`
// says what was left out.
std::vector<std::string> Candidates(std::string& skipped) {
    if (const char* asked = SDL_getenv("SDL_AUDIODRIVER"); asked && *asked) return {asked};
    std::vector<std::string> names;
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
        const std::string name = SDL_GetAudioDriver(i);
        if (name == "disk" || name == "dummy") continue;
        if ((name == "alsa" || name == "sndio") && !HasAlsaCard()) {
            skipped = "; alsa and sndio skipped: no sound card";
            continue;
        }
        names.push_back(name);
    }
    return names;
}

} // namespace

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(std::string& error) {
    std::string skipped;
    const std::vector<std::string> drivers = Candidates(skipped);
    std::string faults;
    // SDL starts the first driver whose library loads and stops there, so each is tried on its own
    // until one opens its default output.
    for (const std::string& driver : drivers) {
        SDL_SetHint(SDL_HINT_AUDIODRIVER, driver.c_str());
        std::string fault;
        if (std::unique_ptr<SdlAudioDevice> device = OpenWith(fault)) return device;
        faults += (faults.empty() ? "" : ", ") + driver + ": " + fault;
    }
    error = "no audio output opens (" + (faults.empty() ? std::string("no driver to try") : faults) + skipped + ")";
    return nullptr;
}

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::OpenWith(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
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
        error = SDL_GetError();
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
