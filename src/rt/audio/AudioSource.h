#pragma once
// AudioSource: plays clips from its object.
//   Play()                 plays `clip` from its start (a playing one restarts); loops with `loop`
//   PlayOneShot(c, scale)  plays `c` once at volume × scale, overlapping everything else it plays;
//                          Stop ends these too
//   isPlaying()            the clip or any one-shot is still sounding
// Volume is a gain from 0 to 1; `mute` plays silently. Disabling the source (or its object) stops
// what it plays; with `playOnAwake` (default false) enabling it starts `clip`.
// Calls without a clip, or on a source that is not active and enabled, log a warning and play
// nothing (a disabled source could not stop what it started).

#include "rt/audio/AudioClip.h"
#include "rt/audio/AudioDevice.h"
#include "rt/core/Component.h"
#include "rt/core/Reflect.h"

#include <memory>
#include <vector>

namespace rt {

class AudioSource : public Behaviour {
public:
    ~AudioSource() override;

    AudioClip* clip() const { return m_clip.Get(); }
    void SetClip(std::shared_ptr<AudioClip> clip) { m_clip = AssetRef<AudioClip>(std::move(clip)); }
    float volume() const { return m_volume; }
    // Clamped to [0, 1]; changes the volume of the playing clip too.
    void SetVolume(float volume);
    bool loop() const { return m_loop; }
    void SetLoop(bool loop) { m_loop = loop; }
    bool mute() const { return m_mute; }
    void SetMute(bool mute);
    bool playOnAwake() const { return m_playOnAwake; }
    void SetPlayOnAwake(bool play) { m_playOnAwake = play; }

    void Play();
    void Stop();
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1.0f);
    // A clip not owned by a shared pointer (not made by Resources or make_shared) plays nothing.
    void PlayOneShot(const AudioClip* clip, float volumeScale = 1.0f);
    bool isPlaying() const;

    void Reflect(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    float Gain(float scale) const;
    bool CanPlay(const char* what) const;
    void Prune();

    AssetRef<AudioClip> m_clip;
    float m_volume = 1.0f;
    bool m_loop = false;
    bool m_mute = false;
    bool m_playOnAwake = false;

    VoiceId m_voice = 0;
    std::vector<VoiceId> m_oneShots;
};

} // namespace rt
