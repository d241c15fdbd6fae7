/*
 * Keeps one output device, a play counter and a master volume in a single shared state that the
 * static methods work on. The state starts on a null device; OpenDevice, UseNullDevice and
 * OutputRemoved swap the device, passing the stored volume on to its successor. Play cleans up its
 * arguments, counts the request and hands it to whichever device is current.
 */
#include "rt/audio/Audio.h"

#include "rt/core/App.h"
#include "rt/app/StateReport.h"
#include "rt/audio/AudioClip.h"
#include "rt/audio/NullAudioDevice.h"
#include "rt/audio/SdlAudioDevice.h"
#include "rt/core/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace rt {
namespace {

struct AudioState {
    std::unique_ptr<AudioDevice> device = std::make_unique<NullAudioDevice>();
    size_t played = 0;
    float master = 1.0f;
    bool registered = false;
};

void Register();

// The flag is set before Register runs, so a State call made during registration cannot register
// twice. The object is never deleted, so it stays usable while other statics are being destroyed.
AudioState& State() {
    static auto* state = new AudioState();
    if (!state->registered) {
        state->registered = true;
        Register();
    }
    return *state;
}

void Register() {
    StateReport::Register("sound", [] { return nlohmann::ordered_json{{"played", State().played}}; });
    // Resets only the voices, the count and the records: the open device and the master volume
    // carry over.
    App::AddShutdownCall([] {
        AudioState& s = State();
        s.device->StopAll();
        s.played = 0;
        if (auto* recorder = dynamic_cast<NullAudioDevice*>(s.device.get())) recorder->ClearRecords();
    });
}

// The state line has its "sound" part from the first frame, also when nothing plays.
const bool s_registered = [] {
    State();
    return true;
}();

} // namespace

bool Audio::OpenDevice() {
    AudioState& s = State();
    if (!dynamic_cast<NullAudioDevice*>(s.device.get())) return true;
    std::string error;
    std::unique_ptr<SdlAudioDevice> device = SdlAudioDevice::Open(error);
    if (!device) {
        Log::Warning("[Audio] no sound: " + error + "; the game plays on silently");
        return false;
    }
    Log::Debug("[Audio] sound plays through " + std::string(device->Name()));
    device->SetMasterVolume(s.master);
    s.device = std::move(device);
    return true;
}

NullAudioDevice& Audio::UseNullDevice() {
    AudioState& s = State();
    auto device = std::make_unique<NullAudioDevice>();
    // Taken before the move; the reference holds only until the device is next replaced.
    NullAudioDevice& ref = *device;
    ref.SetMasterVolume(s.master);
    s.device = std::move(device);
    return ref;
}

void Audio::OutputRemoved(uint32_t sdlDeviceId) {
    AudioState& s = State();
    auto* output = dynamic_cast<SdlAudioDevice*>(s.device.get());
    if (!output || output->id() != sdlDeviceId) return;
    // The name is copied now because UseNullDevice destroys the device that `output` points to.
    const std::string gone = "[Audio] the sound output (" + std::string(output->Name()) + ") went away; ";
    // Its voices are lost with it; what plays next goes to the default output if there is one now
    // (headphones pulled out: the speakers), else nowhere.
    UseNullDevice();
    std::string error;
    std::unique_ptr<SdlAudioDevice> device = SdlAudioDevice::Open(error);
    if (!device) {
        Log::Warning(gone + "the game plays on silently (" + error + ")");
        return;
    }
    Log::Warning(gone + "sound plays on through " + std::string(device->Name()));
    device->SetMasterVolume(s.master);
    s.device = std::move(device);
}

AudioDevice& Audio::Device() { return *State().device; }

NullAudioDevice* Audio::Recorder() { return dynamic_cast<NullAudioDevice*>(State().device.get()); }

VoiceId Audio::Play(std::shared_ptr<const AudioClip> clip, float volume, bool loop) {
    if (!clip) return 0;
    AudioState& s = State();
    ++s.played;
    // Negative and non-finite volumes become 0, but there is no upper limit here: -0.5 plays at 0,
    // 1.5 is passed on as 1.5.
    return s.device->Play(std::move(clip), std::isfinite(volume) ? std::max(0.0f, volume) : 0.0f, loop);
}

size_t Audio::PlayedCount() { return State().played; }

void Audio::SetMasterVolume(float volume) {
    AudioState& s = State();
    // The finite test comes first because std::clamp would let NaN through; infinity therefore
    // gives 0, not 1.
    s.master = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    s.device->SetMasterVolume(s.master);
}

float Audio::MasterVolume() { return State().master; }

} // namespace rt
