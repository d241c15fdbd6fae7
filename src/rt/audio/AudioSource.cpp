/*
 * Turns a component's settings into device voices and remembers their ids so that it can stop
 * them. Play keeps one id in m_voice and replaces it on a restart, while PlayOneShot collects ids
 * in m_oneShots. Neither is told when a voice ends by itself; since ids are never reused, an old
 * id just reads as not playing until it is replaced or pruned.
 */
#include "rt/audio/AudioSource.h"

#include "rt/audio/Audio.h"
#include "rt/core/GameObject.h"
#include "rt/core/Log.h"
#include "rt/core/TypeRegistry.h"

#include <algorithm>
#include <cmath>

RT_REGISTER_COMPONENT(rt::AudioSource, "rt.AudioSource");

namespace rt {
namespace {

float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

} // namespace

// Covers a source destroyed while it still has voices; after an earlier Stop there are no ids left
// and nothing happens.
AudioSource::~AudioSource() { Stop(); }

void AudioSource::Reflect(FieldVisitor& v) {
    v("clip", m_clip);
    v("volume", m_volume);
    v("loop", m_loop);
    v("mute", m_mute);
    v("playOnAwake", m_playOnAwake);
}

void AudioSource::OnEnable() {
    if (m_playOnAwake && m_clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

// m_volume is clamped again because Reflect hands out the field itself, past SetVolume. The scale
// has no upper limit: volume 0.5 with scale 3 gives 1.5.
float AudioSource::Gain(float scale) const {
    if (m_mute) return 0.0f;
    return Clamp01(m_volume) * (std::isfinite(scale) ? std::max(0.0f, scale) : 0.0f);
}

// One-shots already sounding keep the gain they were started with.
void AudioSource::SetVolume(float volume) {
    m_volume = Clamp01(volume);
    if (m_voice) Audio::Device().SetVolume(m_voice, Gain(1.0f));
}

void AudioSource::SetMute(bool mute) {
    m_mute = mute;
    if (m_voice) Audio::Device().SetVolume(m_voice, Gain(1.0f));
}

bool AudioSource::CanPlay(const char* what) const {
    if (isActiveAndEnabled()) return true;
    Log::Warning(std::string("[AudioSource] ") + what + " on the disabled audio source of '" + gameObject()->name() + "'");
    return false;
}

// The loop flag is passed on only here, so a later SetLoop counts from the next Play.
void AudioSource::Play() {
    if (!CanPlay("Play")) return;
    if (!m_clip) {
        Log::Warning("[AudioSource] Play without a clip on '" + gameObject()->name() + "'");
        return;
    }
    if (m_voice) Audio::Device().Stop(m_voice);
    m_voice = Audio::Play(m_clip.Shared(), Gain(1.0f), m_loop);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) {
    if (!CanPlay("PlayOneShot")) return;
    if (!clip) {
        Log::Warning("[AudioSource] PlayOneShot without a clip on '" + gameObject()->name() + "'");
        return;
    }
    // Drops ended ids before adding one, so the list doesn't grow with every shot ever played.
    Prune();
    m_oneShots.push_back(Audio::Play(clip, Gain(volumeScale), false));
}

void AudioSource::PlayOneShot(const AudioClip* clip, float volumeScale) {
    // lock() gives null for a clip no shared pointer owns, which ends in the other overload's
    // warning.
    PlayOneShot(clip ? std::const_pointer_cast<AudioClip>(clip->weak_from_this().lock()) : std::shared_ptr<AudioClip>(),
                volumeScale);
}

void AudioSource::Stop() {
    AudioDevice& device = Audio::Device();
    if (m_voice) device.Stop(m_voice);
    m_voice = 0;
    for (VoiceId v : m_oneShots) device.Stop(v);
    m_oneShots.clear();
}

void AudioSource::Prune() {
    AudioDevice& device = Audio::Device();
    m_oneShots.erase(std::remove_if(m_oneShots.begin(), m_oneShots.end(), [&](VoiceId v) { return !device.IsPlaying(v); }),
                     m_oneShots.end());
}

bool AudioSource::isPlaying() const {
    const AudioDevice& device = Audio::Device();
    if (m_voice && device.IsPlaying(m_voice)) return true;
    return std::any_of(m_oneShots.begin(), m_oneShots.end(), [&](VoiceId v) { return device.IsPlaying(v); });
}

} // namespace rt
