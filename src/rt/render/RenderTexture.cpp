/*
 * Creates blank textures flagged as render targets, either from a given size or from a JSON
 * description whose faults are logged and answered with nullptr.
 */
#include "rt/render/RenderTexture.h"

#include "rt/core/Log.h"

#include <nlohmann/json.hpp>

namespace rt {

RenderTexture::RenderTexture(int width, int height) : Texture(width, height, glm::u8vec4(0)) {
    m_renderTarget = true;
    filterMode = FilterMode::Bilinear;
    wrapMode = WrapMode::Clamp;
}

std::shared_ptr<RenderTexture> RenderTexture::Create(int width, int height) { return std::make_shared<RenderTexture>(width, height); }

std::shared_ptr<RenderTexture> RenderTexture::LoadDescription(const std::filesystem::path& file) {
    std::string text;
    if (!ReadFileText(file, text)) {
        Log::Error("[RenderTexture] " + file.string() + ": cannot read the file");
        return nullptr;
    }
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // check handles together with valid JSON that is not an object.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Log::Error("[RenderTexture] " + file.string() + ": not a JSON object");
        return nullptr;
    }
    int size[2] = {0, 0};
    const char* names[2] = {"width", "height"};
    for (int i = 0; i < 2; ++i) {
        const auto it = j.find(names[i]);
        // The type is tested before the value is read, and the range while it is still 64-bit, so
        // 4294967297 is refused instead of narrowing to 1.
        if (it == j.end() || !it->is_number_integer() || it->get<int64_t>() < 1 || it->get<int64_t>() > kMaxSize) {
            Log::Error("[RenderTexture] " + file.string() + ": \"" + names[i] + "\" must be a whole number from 1 to " +
                       std::to_string(kMaxSize));
            return nullptr;
        }
        size[i] = static_cast<int>(it->get<int64_t>());
    }
    return Create(size[0], size[1]);
}

} // namespace rt
