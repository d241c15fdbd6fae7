#pragma once
// GLSL sources of the GL back end. Written for OpenGL 3.3 core in the common subset of GLSL ES
// 3.00: explicit float literals and conversions, no features beyond ES 3.0, samplers bound by
// glUniform1i. Porting to GLES 3.0 means taking kEsShaderHeader instead of kShaderHeader; the
// test suite validates every program the back end builds as GLSL ES 3.00 (tests/CMakeLists.txt).

#include <string>
#include <vector>

namespace rt::render::gl {

extern const char* const kShaderHeader;   // #version 330 core
extern const char* const kEsShaderHeader; // #version 300 es with precisions
// Meshes; the fragment stage is compiled with one of the defines SHADE_LIT, SHADE_UNLIT, SHADE_GLOW,
// VERTEX_LIT (both stages: the vertex stage lights, the fragment stage only samples and multiplies),
// and TEXTURED when the material has a texture or SURFACES when the draw shows surface layers
// (both stages). The lit stages take their light from kLighting's functions, the lit fragment
// stages the shadow map's from kSunVisibility's.
extern const char* const kMeshVertex;
extern const char* const kLighting;
extern const char* const kSunVisibility;
extern const char* const kMeshFragment;
// Mesh shades, as the program names and arrays count them: lit, unlit, glow, vertex-lit.
inline constexpr int kMeshShades = 4;
inline constexpr int kVertexLitShade = 3;
// The shadow map's depth-only pass (BAKED for merged geometry).
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
// Full-screen triangle (no vertex buffer; gl_VertexID 0..2) used by the image passes.
extern const char* const kFullscreenVertex;
extern const char* const kSkyVertex; // the sky's bands across the screen, coloured per vertex
extern const char* const kSkyFragment;
extern const char* const kImageFragment;
// The scaled scene stretched over the whole screen, filtered.
extern const char* const kUpscaleFragment;
// 2D quads and particles; the fragment stage with TEXTURED unless the texture is plain white, and
// CLIPPED when a quad of the draw has a clip rectangle.
extern const char* const kQuadVertex;
extern const char* const kQuadFragment;

// One program the back end builds: its name and both stages, complete with `header`.
struct ProgramSource {
    std::string name;
    std::string vertex;
    std::string fragment;
};

// Mesh program names: "mesh-<lit|unlit|glow|vertexlit>[-textured|-surfaces]" and "baked-…" (merged
// geometry in world space), "mesh-<lit|glow|vertexlit>[-textured|-surfaces]-unshadowed" (UNSHADOWED:
// no shadow map lookup), "shadow" and "shadow-baked"; then "sky", "image" and "quad[-textured][-clipped]".
std::string MeshProgramName(bool baked, int shade /* 0 lit, 1 unlit, 2 glow, 3 vertex-lit */, int texture /* 0 none, 1 material, 2 surfaces */,
                            bool unshadowed = false);
std::string ShadowProgramName(bool baked);
std::string QuadProgramName(bool textured, bool clipped);
// Every program of the back end, in a fixed order.
std::vector<ProgramSource> ProgramSources(const char* header);

} // namespace rt::render::gl
