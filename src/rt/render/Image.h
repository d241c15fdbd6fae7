#pragma once
// Image: 8-bit RGBA pixels in memory, rows from the top down (the order of PNG files and of what
// a viewer shows). Reading and writing PNG files (stb_image / stb_image_write).

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace rt {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // width * height * 4 bytes, top row first

    bool empty() const { return width <= 0 || height <= 0; }
    // Pixel (x, y) counted from the top-left corner.
    const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4]; }
    uint8_t* At(int x, int y) { return &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4]; }
};

// The largest width or height DecodePng accepts (a texture's usual limit).
constexpr int kMaxImageSide = 8192;

// Decodes PNG bytes into `out`. Other formats and images wider or taller than kMaxImageSide are
// refused before decoding. On failure returns false and sets `fault` to one sentence.
[[nodiscard]] bool DecodePng(std::span<const uint8_t> bytes, Image& out, std::string& fault);
// Reads a PNG file. On failure returns false and sets `fault` (which names the problem, not the file).
[[nodiscard]] bool ReadPng(const std::filesystem::path& file, Image& out, std::string& fault);
// Writes `image` as a PNG file, creating missing parent folders; the target must be a regular file
// or new (rt/core/OutputFile.h). On failure returns false and sets `fault`.
[[nodiscard]] bool WritePng(const std::filesystem::path& file, const Image& image, std::string& fault);

} // namespace rt
