#pragma once
// SurfaceSet: the scene's surface textures (brick, stone, wood, ...), one layer each of a texture
// array every lit and glow renderer may pick from by index. A renderer with a surface
// (MeshRenderer::SetSurface) shows that layer, repeated every `tile` metres of its mesh's texture
// coordinates (box-projected metres for fractured pieces), times its colour; the rest keep their
// material's look. The first enabled and active set is the scene's; a set is content, placed by a
// template:
//   {"type": "rt.SurfaceSet", "fields": {"matchDistance": 0.12, "surfaces": [
//       {"name": "brick", "texture": "Textures/Materials/Brick", "tile": 1.2,
//        "colors": [[0.71, 0.33, 0.24, 1]]}, ...]}}
// "name" and "texture" must be set, "tile" lies in 0.05..100 m and "matchDistance" in 0..2; the
// loader refuses anything else with one error naming the template and the field. At most
// kMaxLayers surfaces take a layer; any further one is left out with a warning.
// A surface is chosen for a colour (SurfaceFor) when one of its colours, made a little lighter or
// darker (× kShadeRange) to suit, lies within matchDistance of it (RGB distance), the nearest
// winning: content colours its pieces and the set decides what they are made of. A texture that cannot be loaded is left out with one warning, and the pieces
// of its colours keep their plain colour. Layers are the size of the first texture loaded; others
// are resampled to it. Main thread only.

#include "rt/core/Component.h"
#include "rt/core/Reflect.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace rt {

struct SurfaceKind {
    std::string name;
    std::string texture;            // resource path of a PNG
    float tile = 1.0f;              // m one repeat of the texture covers
    std::vector<glm::vec4> colors;  // colours that take this surface

    void Reflect(FieldVisitor& v) {
        v("name", name, kRequired);
        v("texture", texture, kRequired);
        v("tile", tile, 0.05f, 100.0f);
        v("colors", colors);
    }
};

class SurfaceSet : public Behaviour {
public:
    static constexpr int32_t kMaxLayers = 15;
    static constexpr glm::vec2 kShadeRange{0.85f, 1.1f};

    ~SurfaceSet() override;

    // The scene's set: the first enabled and active one, or nullptr.
    static SurfaceSet* Main();

    void SetSurfaces(std::vector<SurfaceKind> surfaces, float matchDistance = 0.12f);
    // The layer for a colour (alpha ignored), or -1 when no loaded surface matches it.
    int32_t SurfaceFor(const glm::vec4& color);
    // The layer of the surface named `name`, or -1.
    int32_t SurfaceNamed(std::string_view name);

    // Loaded layers (textures that could not be loaded take none), for the renderer.
    int32_t LayerCount();
    int32_t LayerSize(); // texels along a side of every layer
    // LayerCount() square layers of LayerSize() texels, RGBA, bottom row first, layer after layer.
    const std::vector<uint8_t>& LayerPixels();
    // 1 / tile of each layer, texture repeats per metre.
    const std::vector<float>& LayerRepeats();
    // Unique among the process's sets and raised whenever the layers change (0: never loaded).
    uint32_t Version() const { return m_version; }

    void OnEnable() override;
    void OnDisable() override;
    void Reflect(FieldVisitor& v) override;

private:
    void Load();

    std::vector<SurfaceKind> m_surfaces;
    float m_matchDistance = 0.12f;
    bool m_loaded = false;
    std::vector<int32_t> m_layerOf; // by surface: its layer or -1
    std::vector<uint8_t> m_pixels;
    std::vector<float> m_repeats;
    int32_t m_layerSize = 0;
    uint32_t m_version = 0;
};

} // namespace rt
