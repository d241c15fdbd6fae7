#pragma once
// The device of headless runs and tests: plays nothing and records the plays. A voice counts as
// playing for the clip's length of unscaled time from the moment it started (looping voices until
// stopped), so isPlaying behaves as it would with sound.

#include "rt/audio/AudioDevice.h"

#include <string>
#include <vector>

namespace rt {

struct PlayRecord {
    std::string clip; // the clip's resource path, or its name
    float volume = 0.0f;
    bool loop = false;
    long long frame = 0;  // rt::Time::frameCount() when it started
    double time = 0.0;    // rt::Time::unscaledTime() when it started
};

class NullAudioDevice final : public AudioDevice {
public:
    std::string_view Name() const override { return "null"; }
    VoiceId Play(std::shared_ptr<const AudioClip> clip, float volume, bool loop) override;
    void Stop(VoiceId voice) override;
    void StopAll() override { m_voices.clear(); }
    bool IsPlaying(VoiceId voice) const override;
    void SetVolume(VoiceId voice, float volume) override;
    void SetMasterVolume(float volume) override { m_master = volume; }

    // The plays since the last ClearRecords, in order. A long run keeps only the latest: when
    // kMaxRecords are held, the older half is dropped, so the record never grows with the run.
    static constexpr size_t kMaxRecords = 1024;
    const std::vector<PlayRecord>& Plays() const { return m_plays; }
    // Every play since the last ClearRecords, also those no longer held.
    size_t PlayCount() const { return m_playCount; }
    // Voices playing now.
    size_t ActiveVoices() const;
    float masterVolume() const { return m_master; }
    void ClearRecords() {
        m_plays.clear();
        m_playCount = 0;
    }

private:
    struct Voice {
        VoiceId id = 0;
        double endTime = 0.0; // unscaled seconds; ignored for looping voices
        bool loop = false;
        float volume = 0.0f;
    };
    std::vector<PlayRecord> m_plays; // at most kMaxRecords
    size_t m_playCount = 0;
    std::vector<Voice> m_voices;
    float m_master = 1.0f;
};

} // namespace rt
