/*
 * Converts between PNG data and RGBA pixels in memory. Reading loads the whole file and hands its
 * bytes to DecodePng, which checks length, signature and picture size before it decodes. Writing
 * encodes into a memory buffer and passes that to WriteOutputFile. Failures come back as false
 * with a sentence in `fault`.
 */
#include "rt/render/Image.h"

#include "rt/core/OutputFile.h"
#include "rt/core/Resources.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

namespace rt {

namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

} // namespace

bool DecodePng(std::span<const uint8_t> bytes, Image& out, std::string& fault) {
    // stb_image takes the length as an int, so a larger size would not survive the casts below.
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        fault = "the file is too large";
        return false;
    }
    // The image library reads many formats, some without any signature (a few bytes of text pass
    // for a huge picture): only PNG files get that far, and only once their size is known to fit.
    if (bytes.size() < sizeof kPngSignature || std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) != 0) {
        fault = "not a PNG file";
        return false;
    }
    int w = 0, h = 0, channels = 0;
    // Reads only the header, so the side limit is applied before memory for the pixels is
    // allocated: 8192 passes, 8193 is refused.
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels)) {
        const char* reason = stbi_failure_reason();
        fault = std::string("not a readable image (") + (reason ? reason : "unknown fault") + ")";
        return false;
    }
    if (w > kMaxImageSide || h > kMaxImageSide) {
        fault = "the image is " + std::to_string(w) + " x " + std::to_string(h) + " pixels, more than " +
                std::to_string(kMaxImageSide) + " on a side";
        return false;
    }
    stbi_set_flip_vertically_on_load(0);
    // The final 4 makes stb_image expand every picture to RGBA; `channels` still receives the
    // file's own count and is not used.
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!pixels) {
        const char* reason = stbi_failure_reason();
        fault = std::string("not a readable image (") + (reason ? reason : "unknown fault") + ")";
        return false;
    }
    // `out` is first touched here, so each failure above leaves the caller's image as it was.
    out.width = w;
    out.height = h;
    out.rgba.assign(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(pixels);
    return true;
}

bool ReadPng(const std::filesystem::path& file, Image& out, std::string& fault) {
    std::string bytes;
    if (!ReadFileText(file, bytes)) {
        fault = "cannot read the file";
        return false;
    }
    return DecodePng({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, out, fault);
}

bool WritePng(const std::filesystem::path& file, const Image& image, std::string& fault) {
    // The encoder reads width * height * 4 bytes without knowing the vector's size, so a 2 x 3
    // image must hold exactly 24.
    if (image.empty() || image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
        fault = "there is no image to write";
        return false;
    }
    // Encode to memory first so a failed encoding leaves no file behind.
    std::vector<uint8_t> png;
    // Appends rather than assigns, so the output stays whole if the encoder delivers it in several
    // chunks.
    const auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<uint8_t>*>(context);
        const auto* bytes = static_cast<const uint8_t*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    if (stbi_write_png_to_func(append, &png, image.width, image.height, 4, image.rgba.data(), image.width * 4) == 0 ||
        png.empty()) {
        fault = "the image could not be encoded";
        return false;
    }
    return WriteOutputFile(file, png, fault);
}

} // namespace rt
