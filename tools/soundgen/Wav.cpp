/*
 * Packs 16-bit mono samples into a WAVE file held in a string, header first and then the data.
 * Numbers are written byte by byte, lowest first, so the host's byte order does not matter.
 */
#include "Wav.h"

namespace soundgen {
namespace {

void U16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFFu);
    out += static_cast<char>((v >> 8) & 0xFFu);
}

void U32(std::string& out, uint32_t v) {
    U16(out, v & 0xFFFFu);
    U16(out, v >> 16);
}

} // namespace

std::string EncodeWav(std::span<const int16_t> samples, int rate) {
    constexpr uint32_t kChannels = 1;
    constexpr uint32_t kBits = 16;
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * sizeof(int16_t));
    std::string out;
    out.reserve(44 + dataBytes + 1);
    out += "RIFF";
    // Counts what follows this field: 4410 samples make 8820 data bytes, so 8856 here and 8864 for
    // the whole file.
    U32(out, 36 + dataBytes + (dataBytes & 1u));
    out += "WAVE";
    out += "fmt ";
    U32(out, 16);
    U16(out, 1); // PCM
    U16(out, kChannels);
    U32(out, static_cast<uint32_t>(rate));
    U32(out, static_cast<uint32_t>(rate) * kChannels * kBits / 8);
    U16(out, kChannels * kBits / 8);
    U16(out, kBits);
    out += "data";
    U32(out, dataBytes);
    for (int16_t s : samples) U16(out, static_cast<uint16_t>(s));
    if (dataBytes & 1u) out += '\0';
    return out;
}

} // namespace soundgen
