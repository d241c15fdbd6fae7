#pragma once
// Texture: an 8-bit RGBA image for drawing, kept in memory and uploaded by the GPU back end.
//
// Pixel (x, y) counts from the bottom-left corner, so texture coordinate (0, 0) is the
// bottom-left of the picture and (1, 1) its top-right. Changes made with SetPixel/SetPixels reach
// the GPU after Apply() (which raises Version()). Loaded from PNG files through rt::Resources
// (".png"): rt::Resources::Load<rt::Texture>("Textures/Checker"), or from a ".rendertexture"
// description as an rt::RenderTexture. Main thread only.

#include "rt/core/EnumValues.h"
#include "rt/core/Resources.h"
#include "rt/render/Image.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace rt {

enum class FilterMode : int32_t { Point = 0, Bilinear = 1 };
enum class WrapMode : int32_t { Repeat = 0, Clamp = 1 };

class Texture : public Asset {
public:
    Texture(int width, int height, const glm::u8vec4& fill = glm::u8vec4(255));
    ~Texture() override;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    static std::shared_ptr<Texture> Create(int width, int height, const glm::u8vec4& fill = glm::u8vec4(255));
    // From an image in file order (top row first).
    static std::shared_ptr<Texture> FromImage(const Image& image);
    // Reads a PNG file; on a fault logs "[Texture] <file>: <fault>" and returns nullptr.
    static std::shared_ptr<Texture> LoadPng(const std::filesystem::path& file);
    // One opaque white pixel: what untextured drawing samples.
    static const std::shared_ptr<Texture>& White();

    int width() const { return m_width; }
    int height() const { return m_height; }
    glm::u8vec4 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const glm::u8vec4& color);
    // Every pixel at once: width * height * 4 bytes, bottom row first.
    void SetPixels(std::span<const uint8_t> rgba);
    std::span<const uint8_t> Pixels() const { return m_pixels; }
    // Makes the pixel changes visible to drawing.
    void Apply() { ++m_version; }

    FilterMode filterMode = FilterMode::Bilinear;
    WrapMode wrapMode = WrapMode::Repeat;
    // Whether the GPU copy gets mipmaps (smoother when drawn small). Read at upload.
    bool mipmaps = false;

    uint64_t Id() const { return m_id; }
    uint32_t Version() const { return m_version; }
    // A render texture (rt::RenderTexture): cameras draw into it and its picture lives on the GPU.
    bool isRenderTarget() const { return m_renderTarget; }

protected:
    bool m_renderTarget = false;

private:
    uint64_t m_id;
    uint32_t m_version = 1;
    int m_width;
    int m_height;
    std::vector<uint8_t> m_pixels; // bottom row first
};

} // namespace rt

// The values content may hold (rt/core/EnumValues.h).
template <>
inline constexpr int64_t rt::kEnumValueCount<rt::FilterMode> = 2;
template <>
inline constexpr int64_t rt::kEnumValueCount<rt::WrapMode> = 2;
