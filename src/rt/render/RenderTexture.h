#pragma once
// RenderTexture: a texture a camera draws into instead of the screen.
//
// A camera whose targetTexture is a render texture renders its layers into it every frame, before
// the cameras that draw on the screen, in its own viewport (the camera's rect × the texture's
// size) and at the texture's aspect; whatever then samples the texture (a RawImage, a material)
// sees this frame's picture. The GL back end keeps the picture on the GPU only: Pixels() stays as
// created (transparent black), and the null back end plans the camera's pass without drawing it.
// Loaded through rt::Resources from a ".rendertexture" file, JSON {"width": W, "height": H}
// (1..4096 each), so a template's camera and the image that shows its picture can name the same
// resource path and share one texture. Main thread only.

#include "rt/render/Texture.h"

#include <filesystem>
#include <memory>

namespace rt {

class RenderTexture final : public Texture {
public:
    static constexpr int kMaxSize = 4096;

    RenderTexture(int width, int height);
    static std::shared_ptr<RenderTexture> Create(int width, int height);
    // Reads a description file; on a fault logs "[RenderTexture] <file>: <fault>" and returns nullptr.
    static std::shared_ptr<RenderTexture> LoadDescription(const std::filesystem::path& file);
};

} // namespace rt
