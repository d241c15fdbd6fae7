#pragma once
// AudioClip: a sound loaded into memory as 16-bit PCM, interleaved, mono or stereo, at the rate of
// its file. Loaded by rt::Resources from "<resource path>.wav" (RIFF WAVE, PCM 8 or 16 bit, one or
// two channels, any rate from 1000 to 384000 Hz; WAVE_FORMAT_EXTENSIBLE files holding such PCM
// are accepted too). A file that is not such a WAVE — another encoding, a chunk that runs past the
// end of the file, no samples — is rejected with one error naming the file and the fault.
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

class AudioClip : public Asset, public std::enable_shared_from_this<AudioClip> {
public:
    // `samples` interleaved, `channels` (1 or 2) per frame, `frequency` frames per second.
    AudioClip(std::string name, int frequency, int channels, std::vector<int16_t> samples);

    // Parses a WAVE file's bytes; on a fault logs "[AudioClip] <sourceName>: <fault>" and returns
    // nullptr. The clip's name is `sourceName`'s file stem.
    static std::shared_ptr<AudioClip> FromWav(std::span<const uint8_t> bytes, std::string_view sourceName);
    static std::shared_ptr<AudioClip> FromWav(std::string_view bytes, std::string_view sourceName);
    // The clip at resource `path` ("Sounds/Gun/shell_reload"); null with one logged error naming
    // the path when there is no such sound (an unreadable one is reported by its loader).
    static std::shared_ptr<AudioClip> Load(std::string_view path);

    // The resource path when loaded through Resources, else the name it was made with.
    const std::string& name() const { return ResourcePath().empty() ? m_name : ResourcePath(); }
    int frequency() const { return m_frequency; }
    int channels() const { return m_channels; }
    size_t frames() const { return m_samples.size() / static_cast<size_t>(m_channels); }
    // Seconds.
    float length() const { return static_cast<float>(frames()) / static_cast<float>(m_frequency); }
    const std::vector<int16_t>& samples() const { return m_samples; }

private:
    std::string m_name;
    int m_frequency;
    int m_channels;
    std::vector<int16_t> m_samples;
};

} // namespace rt
