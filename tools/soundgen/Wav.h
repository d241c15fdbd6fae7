#pragma once
// A canonical 44-byte-header RIFF WAVE file: PCM, 16-bit, mono.

#include <cstdint>
#include <span>
#include <string>

namespace soundgen {

std::string EncodeWav(std::span<const int16_t> samples, int rate);

} // namespace soundgen
