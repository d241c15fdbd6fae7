/*
 * Keeps RGBA pixels in memory, bottom row first, and makes textures from PNG files, images or a
 * fill colour. A loader registered during static initialisation sends ".rendertexture" files to
 * RenderTexture and PNG files to LoadPng, which reads an Image and passes it to FromImage for the
 * row flip. The resource id is taken on construction and retired on destruction, so copying is
 * disabled to keep one owner per id.
 */
#include "rt/render/Texture.h"

#include "rt/core/Assert.h"
#include "rt/core/Log.h"
#include "rt/render/GpuResource.h"
#include "rt/render/RenderTexture.h"

#include <algorithm>
#include <cstring>

namespace rt {
namespace {

[[maybe_unused]] const bool g_pngLoaderRegistered = [] {
    Resources::RegisterLoader<Texture>({".png", ".rendertexture"}, [](const std::filesystem::path& file, std::string_view) -> std::shared_ptr<Asset> {
        if (file.extension() == ".rendertexture") return RenderTexture::LoadDescription(file);
        return Texture::LoadPng(file);
    });
    return true;
}();

} // namespace

Texture::Texture(int width, int height, const glm::u8vec4& fill)
    : m_id(render::detail::NewResourceId()), m_width(std::max(width, 1)), m_height(std::max(height, 1)) {
    WRK_ASSERT(width > 0 && height > 0, "A texture needs at least one pixel.");
    // Sized from the clamped members, not the arguments, so the buffer holds at least one pixel.
    m_pixels.resize(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4);
    for (size_t i = 0; i < m_pixels.size(); i += 4) std::memcpy(&m_pixels[i], &fill[0], 4);
}

Texture::~Texture() { render::detail::RetireResource(m_id); }

std::shared_ptr<Texture> Texture::Create(int width, int height, const glm::u8vec4& fill) {
    return std::make_shared<Texture>(width, height, fill);
}

std::shared_ptr<Texture> Texture::FromImage(const Image& image) {
    if (image.empty()) return nullptr;
    auto texture = std::make_shared<Texture>(image.width, image.height);
    const size_t row = static_cast<size_t>(image.width) * 4;
    for (int y = 0; y < image.height; ++y) {
        // Image rows run from the top and texture rows from the bottom: with height 4, image row 0
        // lands in row 3.
        std::memcpy(&texture->m_pixels[static_cast<size_t>(image.height - 1 - y) * row], image.At(0, y), row);
    }
    return texture;
}

std::shared_ptr<Texture> Texture::LoadPng(const std::filesystem::path& file) {
    Image image;
    std::string fault;
    if (!ReadPng(file, image, fault)) {
        Log::Error("[Texture] " + file.string() + ": " + fault);
        return nullptr;
    }
    auto texture = FromImage(image);
    texture->mipmaps = true;
    return texture;
}

// One shared texture made on first use; changing its pixels would affect everything that samples
// it.
const std::shared_ptr<Texture>& Texture::White() {
    static const std::shared_ptr<Texture> white = Create(1, 1);
    return white;
}

// Coordinates outside the picture read the nearest edge pixel, whereas SetPixel ignores them.
glm::u8vec4 Texture::GetPixel(int x, int y) const {
    x = std::clamp(x, 0, m_width - 1);
    y = std::clamp(y, 0, m_height - 1);
    const uint8_t* p = &m_pixels[(static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Texture::SetPixel(int x, int y, const glm::u8vec4& color) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    std::memcpy(&m_pixels[(static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)) * 4], &color[0], 4);
}

void Texture::SetPixels(std::span<const uint8_t> rgba) {
    WRK_ASSERT(rgba.size() == m_pixels.size(), "SetPixels needs width * height * 4 bytes.");
    // A span of the wrong size leaves the old pixels as they were.
    if (rgba.size() == m_pixels.size()) std::copy(rgba.begin(), rgba.end(), m_pixels.begin());
}

} // namespace rt
