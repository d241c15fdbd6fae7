/*
 * Turns WAVE bytes into 16-bit sample buffers and attaches to each clip the mix that a JSON table
 * gives for its path. A loader registered with Resources during static initialisation drives this:
 * it asks Mixing for the current table, looks up the clip's row, reads the file and passes the
 * bytes to FromWav. FromWav walks the chunks, has ReadFormat check the format and converts the
 * samples. Faults are logged where they are found, and the loader then substitutes a silent clip.
 * The parsed table is kept between loads and rebuilt when its text changes.
 */
#include "rt/audio/AudioClip.h"

#include "rt/core/Assert.h"
#include "rt/core/Log.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>

namespace rt {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 384000;

// Builds the little-endian value byte by byte, so neither the host's byte order nor the pointer's
// alignment matters: the bytes 44 AC (hex) give 0xAC44, which is 44100.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or more
// would be shifted into the sign bit.
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
// Needs four readable bytes at `p`; callers check the remaining size first.
bool Tag(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// For error messages: bytes outside printable ASCII show as '?', so a corrupt tag cannot put
// control characters into the log.
std::string TagText(const uint8_t* p) {
    std::string s;
    for (int i = 0; i < 4; ++i) s += (p[i] >= 0x20 && p[i] < 0x7f) ? static_cast<char>(p[i]) : '?';
    return s;
}

struct Format {
    int channels = 0;
    int rate = 0;
    int bits = 0;
    int blockAlign = 0;
};

// Reads a "fmt " chunk; returns the fault, or nothing when the format is one we play.
std::optional<std::string> ReadFormat(const uint8_t* p, uint32_t size, Format& out) {
    // The fields read below end at byte 16 (`bits` at offset 14, two bytes long), so a shorter
    // chunk would be read past its end.
    if (size < 16) return "the fmt chunk is too short";
    uint16_t format = U16(p);
    out.channels = U16(p + 2);
    const uint32_t rate = U32(p + 4);
    out.blockAlign = U16(p + 12);
    out.bits = U16(p + 14);
    // The extension follows the 16 basic bytes: 2 + 2 + 4 more put the GUID at offset 24, and its
    // 16 bytes end at 40, hence the size test.
    if (format == kFormatExtensible) {
        // cbSize(2) validBits(2) channelMask(4) then the sub-format GUID, whose first two bytes are the format.
        if (size < 40) return "the extensible fmt chunk is too short";
        format = U16(p + 24);
    }
    if (format != kFormatPcm) return "unsupported encoding " + std::to_string(format) + " (only PCM is played)";
    if (out.bits != 8 && out.bits != 16) return "unsupported sample size of " + std::to_string(out.bits) + " bits (8 or 16)";
    if (out.channels < 1 || out.channels > 2) return "unsupported channel count " + std::to_string(out.channels) + " (1 or 2)";
    // Compared while still unsigned: a rate above the int range would turn negative if it were
    // narrowed first.
    if (rate < static_cast<uint32_t>(kMinRate) || rate > static_cast<uint32_t>(kMaxRate)) {
        return "unsupported sample rate " + std::to_string(rate);
    }
    out.rate = static_cast<int>(rate);
    // For 16-bit stereo this must be 2 * 16 / 8 = 4. Since channels and bits have passed their
    // checks, it also guarantees a block size of at least 1, which FromWav divides by.
    if (out.blockAlign != out.channels * out.bits / 8) return "the block size does not match the channels and sample size";
    return std::nullopt;
}

} // namespace

// Moves the samples into a shared immutable buffer and delegates, so that Repitched can later
// share that buffer without copying it.
AudioClip::AudioClip(std::string name, int frequency, int channels, std::vector<int16_t> samples, ClipMix mix)
    : AudioClip(std::move(name), frequency, channels, std::make_shared<const std::vector<int16_t>>(std::move(samples)), mix) {}

AudioClip::AudioClip(std::string name, int frequency, int channels, std::shared_ptr<const std::vector<int16_t>> samples, ClipMix mix)
    : m_name(std::move(name)), m_frequency(frequency), m_channels(channels), m_samples(std::move(samples)), m_mix(mix) {
    WRK_ASSERT(frequency > 0 && (channels == 1 || channels == 2),
               "An audio clip is mono or stereo at a positive rate.");
    // Tests the member because the parameter has been moved from. An empty buffer passes, which
    // Damaged relies on.
    WRK_ASSERT(m_samples->size() % static_cast<size_t>(channels) == 0, "Samples hold whole frames.");
    WRK_ASSERT(mix.voices >= 1 && std::isfinite(mix.volume) && mix.volume >= 0.0f, "A clip's mix plays at least one voice at a gain of 0 or more.");
}

std::shared_ptr<AudioClip> AudioClip::Repitched(const AudioClip& source, std::string name, int frequency) {
    // Uses `new` because the constructor taking shared samples is private, out of reach of
    // std::make_shared. Sharing the pointer is also what gives both clips the same family().
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), frequency, source.m_channels, source.m_samples, source.m_mix));
}

std::shared_ptr<AudioClip> AudioClip::Damaged(std::string name) {
    // The rate and channel count only have to satisfy the constructor and keep length() from
    // dividing by zero; with no frames the length is 0.
    auto clip = std::make_shared<AudioClip>(std::move(name), 44100, 1, std::vector<int16_t>{});
    clip->m_damaged = true;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromWav(std::string_view bytes, std::string_view sourceName, ClipMix mix) {
    return FromWav(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), sourceName, mix);
}

std::shared_ptr<AudioClip> AudioClip::FromWav(std::span<const uint8_t> bytes, std::string_view sourceName, ClipMix mix) {
    auto fail = [&](const std::string& fault) -> std::shared_ptr<AudioClip> {
        Log::Error("[AudioClip] " + std::string(sourceName) + ": " + fault);
        return nullptr;
    };
    const uint8_t* data = bytes.data();
    const size_t size = bytes.size();
    // The size test comes first so that both tags can be read. The length stored in the RIFF
    // header at offset 4 is not consulted; the walk below is bounded by the real byte count.
    if (size < 12 || !Tag(data, "RIFF") || !Tag(data + 8, "WAVE")) return fail("not a RIFF WAVE file");

    // Stays empty until a valid fmt chunk has been read, which lets the code below detect a data
    // chunk that comes too early and choose the final error message.
    std::optional<Format> format;
    size_t offset = 12;
    while (offset < size) {
        if (size - offset < 8) return fail("truncated: a chunk header runs past the end of the file");
        const uint8_t* header = data + offset;
        const uint32_t chunkSize = U32(header + 4);
        const size_t body = offset + 8;
        // The header check above ensures `body` is at most `size`, so the subtraction cannot wrap,
        // and comparing this way avoids adding an untrusted size to an offset.
        if (chunkSize > size - body) {
            return fail("truncated: chunk '" + TagText(header) + "' needs " + std::to_string(chunkSize) + " bytes, " +
                        std::to_string(size - body) + " remain");
        }
        if (Tag(header, "fmt ")) {
            Format f;
            if (auto fault = ReadFormat(data + body, chunkSize, f)) return fail(*fault);
            format = f;
        } else if (Tag(header, "data")) {
            if (!format) return fail("the data chunk comes before the fmt chunk");
            // Rounds down, dropping an incomplete last frame: 10 bytes of 16-bit stereo (4 per
            // frame) give 2 frames, so 4 samples are read and 2 bytes ignored.
            const size_t frames = chunkSize / static_cast<size_t>(format->blockAlign);
            if (frames == 0) return fail("no samples");
            const size_t count = frames * static_cast<size_t>(format->channels);
            std::vector<int16_t> samples(count);
            const uint8_t* in = data + body;
            if (format->bits == 8) {
                // 8-bit WAVE samples are unsigned with silence at 128; shifting and scaling maps 0
                // to -32768, 128 to 0 and 255 to 32512.
                for (size_t i = 0; i < count; ++i) samples[i] = static_cast<int16_t>((static_cast<int>(in[i]) - 128) * 256);
            } else {
                // The cast reinterprets the 16 bits as signed, so 0xFFFF becomes -1.
                for (size_t i = 0; i < count; ++i) samples[i] = static_cast<int16_t>(U16(in + 2 * i));
            }
            const std::string name = std::filesystem::path(std::string(sourceName)).stem().string();
            // The first data chunk ends the parse; whatever follows it is not examined.
            return std::make_shared<AudioClip>(name, format->rate, format->channels, std::move(samples), mix);
        }
        // Chunks are padded to an even size; a missing final pad byte is tolerated.
        offset = body + chunkSize + (chunkSize & 1u);
    }
    return fail(format ? "no data chunk" : "no fmt chunk");
}

std::shared_ptr<AudioClip> AudioClip::Load(std::string_view path) {
    std::shared_ptr<AudioClip> clip = Resources::Load<AudioClip>(path);
    if (!clip && Resources::FindFile(typeid(AudioClip), path).empty()) Log::Error("[AudioClip] no sound file at " + std::string(path) + ".wav in the resources");
    return clip;
}

namespace {

// The mixing table's rows, parsed once per loaded table text (Resources caches the text, so a
// table that cannot be read is reported once, not once a clip).
struct MixingTable {
    // Weak, so the table does not keep the text alive. Once the text is gone, lock() gives null,
    // which never equals a freshly loaded text, and the table is parsed again.
    std::weak_ptr<const TextAsset> text;
    bool missing = true; // no table was found the last time one was looked for
    // The transparent comparator lets the loader search with a string_view without building a
    // string.
    std::map<std::string, ClipMix, std::less<>> rows;
};

// Reads one row; the fault, or nothing when the row is a clip mix.
std::optional<std::string> ReadMixRow(const nlohmann::json& row, ClipMix& mix) {
    if (!row.is_object()) return "is not an object";
    // Fields the row leaves out keep the values `mix` came with: {"volume": 0.5} still has 4
    // voices. The fault texts are worded to follow "clip '<name>' " in the message Mixing logs.
    for (auto it = row.begin(); it != row.end(); ++it) {
        if (it.key() == "volume") {
            // The type is tested first because get<double>() throws on a value that is not a
            // number.
            if (!it->is_number() || it->get<double>() < 0.0 || it->get<double>() > 1.0) return "volume " + it->dump() + " is not a number from 0 to 1";
            mix.volume = it->get<float>();
        } else if (it.key() == "voices") {
            if (!it->is_number_integer() || it->get<long long>() < 1 || it->get<long long>() > 64) return "voices " + it->dump() + " is not a whole number from 1 to 64";
            mix.voices = it->get<int>();
        } else {
            return "has an unknown field '" + it.key() + "'";
        }
    }
    return std::nullopt;
}

// Returns the one shared table, which a later call may rebuild, so callers should copy what they
// need from a row. The loader calls this for each clip it loads.
const MixingTable& Mixing() {
    static auto* table = new MixingTable();
    const std::filesystem::path file = Resources::FindFile(typeid(TextAsset), AudioClip::kMixingTable);
    if (file.empty()) {
        // Forgets the old rows, so clips loaded after the table has disappeared get the defaults;
        // `missing` forces a parse when it comes back.
        table->rows.clear();
        table->text.reset();
        table->missing = true;
        return *table;
    }
    std::shared_ptr<const TextAsset> text = Resources::Load<TextAsset>(AudioClip::kMixingTable);
    // The same text as last time means the rows are current, including the empty rows left by a
    // bad table, so its fault is not logged again. If the text cannot be loaded, the earlier rows
    // stay in use.
    if (!text || (!table->missing && table->text.lock() == text)) return *table;
    table->missing = false;
    // The text is remembered and the rows are cleared before parsing, so each early return below
    // leaves an empty table already marked as handled.
    table->text = text;
    table->rows.clear();
    // With exceptions turned off, a syntax error gives a discarded value, which is tested below.
    const nlohmann::json j = nlohmann::json::parse(text->Text(), nullptr, false);
    const std::string where = "[AudioClip] " + file.string() + ": ";
    if (j.is_discarded() || !j.is_object() || !j.contains("clips") || !j["clips"].is_object()) {
        Log::Error(where + "not a mixing table (a JSON object whose \"clips\" object maps clip paths to mixes); every clip mixes at the defaults");
        return *table;
    }
    // Rows are collected separately and installed only when all of them are valid: one bad row
    // among ten leaves none in force, not nine.
    std::map<std::string, ClipMix, std::less<>> rows;
    for (auto it = j["clips"].begin(); it != j["clips"].end(); ++it) {
        ClipMix mix;
        if (auto fault = ReadMixRow(*it, mix)) {
            Log::Error(where + "clip '" + it.key() + "' " + *fault + "; every clip mixes at the defaults");
            return *table;
        }
        rows.emplace(it.key(), mix);
    }
    table->rows = std::move(rows);
    return *table;
}

const bool s_wavLoaderRegistered = [] {
    Resources::RegisterLoader<AudioClip>({".wav"}, [](const std::filesystem::path& file, std::string_view path) -> std::shared_ptr<Asset> {
        const MixingTable& table = Mixing();
        const auto row = table.rows.find(path);
        // Copied by value, so the clip does not depend on the table afterwards. A path without a
        // row gets volume 1 and 4 voices.
        const ClipMix mix = row != table.rows.end() ? row->second : ClipMix{};
        std::string bytes;
        std::shared_ptr<AudioClip> clip;
        if (!ReadFileText(file, bytes)) {
            // Only the read failure is logged here; FromWav logs its own faults, so either way a
            // null clip has been reported once.
            Log::Error("[AudioClip] cannot read " + file.string());
        } else {
            clip = AudioClip::FromWav(std::string_view(bytes), file.string(), mix);
        }
        // A damaged sound is silent, not missing: whatever names it still loads, and the file is
        // not read (nor reported) again.
        if (!clip) return AudioClip::Damaged(std::filesystem::path(file).stem().string());
        return clip;
    });
    return true;
}();

} // namespace

} // namespace rt
