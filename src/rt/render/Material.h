#pragma once
// Material: how a surface is shaded. Shared by every renderer that uses it (changing one changes
// them all); Clone() makes a private copy.
//
// Shaders:
//   lit     colour × texture × vertex colour, lit by the scene's directional light and ambient
//   unlit   colour × texture × vertex colour, no lighting
//   glow    lit, plus `emission` added and a rim that brightens the silhouette (marks pieces);
//           a renderer's colour alpha is the glow's strength, 0..1: at 1 the piece shows its own
//           colour × `color` with the emission, at 0 its own colour alone (lit, opaque)
//   image   for full-screen image passes: the camera's picture × colour × texture
//   vertexLit  lit, but the light, highlight and horizon fade are worked out at the vertices and
//           only the texture and the shadow are looked up per pixel: for a large floor on a fine
//           mesh (the "ground" primitive), seen from its front
// Materials load from JSON files with the extension ".mat" through rt::Resources
// (rt::Resources::Load<rt::Material>("Materials/Ground")); every key is optional:
//   { "shader": "lit" | "unlit" | "glow" | "image" | "vertexLit",
//     "color": [r, g, b, a], "texture": "Textures/Checker", "textureScale": [1, 1],
//     "textureOffset": [0, 0], "emission": [r, g, b], "blend": "opaque" | "transparent" | "additive",
//     "cull": "back" | "off", "specular": 0.2, "castShadows": true, "order": 0 }
// Colours are 0..1 (emission may exceed 1). Main thread only.

#include "rt/core/Resources.h"
#include "rt/render/Texture.h"

#include <glm/glm.hpp>

#include <memory>
#include <string_view>

namespace rt {

enum class MaterialShader : int32_t { Lit = 0, Unlit = 1, Glow = 2, Image = 3, VertexLit = 4 };
enum class BlendMode : int32_t { Opaque = 0, Transparent = 1, Additive = 2 };
enum class CullMode : int32_t { Back = 0, Off = 1 };

class Material : public Asset {
public:
    Material();
    ~Material() override;

    static std::shared_ptr<Material> Create(MaterialShader shader = MaterialShader::Lit, const glm::vec4& color = glm::vec4(1.0f));
    // Parses the JSON form; on a fault logs "[Material] <sourceName>: <fault>" and returns nullptr.
    static std::shared_ptr<Material> FromJson(std::string_view json, std::string_view sourceName);
    // Lit light grey: what a renderer without a material draws with.
    static const std::shared_ptr<Material>& Default();
    std::shared_ptr<Material> Clone() const;

    MaterialShader shader = MaterialShader::Lit;
    glm::vec4 color{1.0f};
    std::shared_ptr<Texture> texture; // null: white
    glm::vec2 textureScale{1.0f};
    glm::vec2 textureOffset{0.0f};
    glm::vec3 emission{0.0f};
    BlendMode blend = BlendMode::Opaque;
    CullMode cull = CullMode::Back;
    float specular = 0.2f; // strength of the light's highlight, 0..1 (lit, glow and vertexLit)
    // Opaque lit, glow and vertexLit surfaces cast shadows into the light's shadow map unless this is off
    // (a ground that only receives them).
    bool castShadows = true;
    // Opaque batches draw by order, lowest first, then near to far (0..10). A ground at 1 draws
    // after what stands on it, so the depth test spares the pixels of it that they hide.
    int order = 0;

    // Engine-style access by property name; "_MainTex" (or "") is the only texture this material has.
    // False for any other name.
    bool SetTextureOffset(std::string_view name, const glm::vec2& offset);
    bool SetTextureScale(std::string_view name, const glm::vec2& scale);

    bool IsTransparent() const { return blend != BlendMode::Opaque; }
    // Process-unique; batches group by it.
    uint64_t Id() const { return m_id; }

private:
    uint64_t m_id;
};

} // namespace rt
