#pragma once
// AudioClip: a sound loaded into memory as 16-bit PCM, interleaved, mono or stereo, at the rate of
// its file. Loaded by rt::Resources from "<resource path>.wav" (RIFF WAVE, PCM 8 or 16 bit, one or
// two channels, any rate from 1000 to 384000 Hz; WAVE_FORMAT_EXTENSIBLE files holding such PCM
// are accepted too). A file that is not such a WAVE — another encoding, a chunk that runs past the
// end of the file, no samples — is rejected with one error naming the file and the fault; loaded
// through Resources such a file becomes a silent clip (damaged(), no frames), so the fault is
// reported once however often the sound is asked for and whatever names it still loads.
//
// How a clip is mixed (ClipMix: its volume and how many of its voices may sound at once) comes
// from the mixing table, Resources/Sounds/Mixing.json, read when the clip loads:
//   {"clips": {"Sounds/Gun/pistol_fire": {"volume": 0.8, "voices": 3}, ...}}
// A clip the table does not name, or one made in code, mixes at ClipMix's defaults. A table that
// cannot be read is reported once (naming the file and the fault) and the defaults hold.
// Immutable once made, so a playing voice may share it with the audio thread.

#include "rt/core/Resources.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// How the mixer plays a clip.
struct ClipMix {
    static constexpr int kDefaultVoices = 4;
    float volume = 1.0f;            // gain on top of the play's volume, 0 to 1
    int voices = kDefaultVoices;    // voices of this clip (and its re-pitched copies) at once, >= 1
};

class AudioClip : public Asset, public std::enable_shared_from_this<AudioClip> {
public:
    // `samples` interleaved, `channels` (1 or 2) per frame, `frequency` frames per second.
    AudioClip(std::string name, int frequency, int channels, std::vector<int16_t> samples, ClipMix mix = {});
    // The same samples played at `frequency` (another pitch), with `source`'s mix; the mixer counts
    // its voices with `source`'s.
    static std::shared_ptr<AudioClip> Repitched(const AudioClip& source, std::string name, int frequency);
    // The stand-in for a file that could not be read: no frames, plays nothing.
    static std::shared_ptr<AudioClip> Damaged(std::string name);
    // The resource path of the mixing table.
    static constexpr const char* kMixingTable = "Sounds/Mixing";

    // Parses a WAVE file's bytes; on a fault logs "[AudioClip] <sourceName>: <fault>" and returns
    // nullptr. The clip's name is `sourceName`'s file stem; it mixes with `mix`.
    static std::shared_ptr<AudioClip> FromWav(std::span<const uint8_t> bytes, std::string_view sourceName, ClipMix mix = {});
    static std::shared_ptr<AudioClip> FromWav(std::string_view bytes, std::string_view sourceName, ClipMix mix = {});
    // The clip at resource `path` ("Sounds/Gun/shell_reload"); null with one logged error naming
    // the path when there is no such sound (an unreadable one is reported by its loader).
    static std::shared_ptr<AudioClip> Load(std::string_view path);

    // The resource path when loaded through Resources, else the name it was made with.
    const std::string& name() const { return ResourcePath().empty() ? m_name : ResourcePath(); }
    int frequency() const { return m_frequency; }
    int channels() const { return m_channels; }
    size_t frames() const { return m_samples->size() / static_cast<size_t>(m_channels); }
    // Seconds.
    float length() const { return static_cast<float>(frames()) / static_cast<float>(m_frequency); }
    const std::vector<int16_t>& samples() const { return *m_samples; }
    const ClipMix& mix() const { return m_mix; }
    bool damaged() const { return m_damaged; }
    // Clips that share their samples (a clip and its re-pitched copies) share this key.
    const void* family() const { return m_samples.get(); }

private:
    AudioClip(std::string name, int frequency, int channels, std::shared_ptr<const std::vector<int16_t>> samples, ClipMix mix);

    std::string m_name;
    int m_frequency;
    int m_channels;
    std::shared_ptr<const std::vector<int16_t>> m_samples;
    ClipMix m_mix;
    bool m_damaged = false;
};

} // namespace rt
