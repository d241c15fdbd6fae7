#pragma once
// GLSL sources of the GL back end. Written for OpenGL 3.3 core in the common subset of GLSL ES
// 3.00: explicit float literals and conversions, no features beyond ES 3.0, samplers bound by
// glUniform1i. Porting to GLES 3.0 means changing kShaderHeader only (see GlShaders.cpp).

namespace rt::render::gl {

extern const char* const kShaderHeader;
// Meshes; the fragment stage is compiled with one of the defines SHADE_LIT, SHADE_UNLIT, SHADE_GLOW.
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
// Full-screen triangle (no vertex buffer; gl_VertexID 0..2) used by the sky and the image passes.
extern const char* const kFullscreenVertex;
extern const char* const kSkyFragment;
extern const char* const kImageFragment;
// 2D quads.
extern const char* const kQuadVertex;
extern const char* const kQuadFragment;

} // namespace rt::render::gl
