/*
 * Builds the GLSL source of the programs as text and makes no GL calls itself. The string
 * constants are shader pieces; ProgramSources joins them into named vertex and fragment pairs,
 * switching features on with #define lines instead of run-time branches. The name functions give
 * each variant its key, and a caller that wants a variant can rebuild the same key from the same
 * arguments. The joining order matters: header, then defines, then the shared light functions,
 * then the body that calls them. Varyings are matched between stages by name, so a define that
 * changes them must reach both stages.
 */
#include "rt/render/GlShaders.h"

namespace rt::render::gl {

// GLSL wants #version ahead of everything but blanks and comments, so this has to stay the first
// piece of each source. The closing newline keeps the #define that follows on a line of its own.
const char* const kShaderHeader = "#version 330 core\n";
// GLSL ES gives fragment shaders no default precision for float, and gives sampler2DShadow none in
// either stage, so without these lines the sources would not compile there. The highp sampler2D
// matters for uInstances, whose texels are matrix columns: the default for that type is lowp.
// sampler2DArray has no default either, which is why uSurfaces states its own precision where it
// is declared.
const char* const kEsShaderHeader =
    "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\nprecision highp sampler2DShadow;\n";

// Per-instance data lives in a float texture, 6 texels an instance (4 matrix columns, the colour,
// then the surface layer in x), 256 instances a row. An instanced draw reads instance
// uFirstInstance + gl_InstanceID; a merged draw carries each vertex's piece index in aPiece (0 for
// ordinary meshes) and, baked, its surface layer in aSurface.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in float aPiece;
layout(location = 5) in float aSurface;

uniform mat4 uViewProj;
uniform sampler2D uInstances;
uniform int uFirstInstance;
uniform vec4 uUvTransform;
uniform mat4 uShadowLookup;
uniform float uSurfaceRepeats[16]; // by array layer; layer 0 is plain white

#if defined(VERTEX_LIT)
uniform vec4 uColor;
uniform vec3 uEmission;
uniform vec3 uCameraPos;
uniform float uSpecular;
// The vertex's light, faded towards the horizon: the pixel is texture × (vShade + vSunShade × sun)
// + vGlare + vSunGlare × sun, sun the shadow map's visibility (UNSHADOWED: 1, folded in here).
out vec4 vShade; // alpha: the colour's
out vec3 vGlare;
#if !defined(UNSHADOWED)
out vec3 vSunShade;
out vec3 vSunGlare;
#endif
#else
out vec3 vWorldPos;
out vec3 vNormal;
out vec4 vColor;
#endif
out vec2 vUv;
out vec3 vShadowPos;
flat out float vLayer;

void main() {
    int index = uFirstInstance + gl_InstanceID + int(aPiece + 0.5);
    ivec2 base = ivec2((index % 256) * 6, index / 256);
#if defined(BAKED)
    // Merged geometry already in world space with its tints applied.
    mat4 model = mat4(1.0);
    vec4 tint = vec4(1.0);
    float surface = aSurface;
#else
    mat4 model = mat4(texelFetch(uInstances, base, 0),
                      texelFetch(uInstances, base + ivec2(1, 0), 0),
                      texelFetch(uInstances, base + ivec2(2, 0), 0),
                      texelFetch(uInstances, base + ivec2(3, 0), 0));
    vec4 tint = texelFetch(uInstances, base + ivec2(4, 0), 0);
    float surface = texelFetch(uInstances, base + ivec2(5, 0), 0).x;
#endif
    vec4 world = model * vec4(aPosition, 1.0);
    vec3 normal = transpose(inverse(mat3(model))) * aNormal;
#if defined(SURFACES)
    // Layer 0 is white: surface -1 (none) shows the plain colour.
    int layer = int(surface + 1.5);
    vLayer = float(layer);
    vUv = aUv * uSurfaceRepeats[layer];
#else
    vLayer = 0.0;
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
#endif
#if defined(VERTEX_LIT)
    vec4 color = uColor * aColor * tint;
    vec3 fromEye = world.xyz - uCameraPos;
    float distance = length(fromEye);
    LightParts light = SceneLightParts(normalize(normal), -fromEye / distance, uSpecular);
    float fade = HorizonFade(distance);
    float kept = 1.0 - fade;
    vGlare = uEmission * kept + uHorizon * fade;
#if defined(UNSHADOWED)
    vShade = vec4(color.rgb * (light.ambient + light.direct) * kept, color.a);
    vGlare += light.highlight * kept;
#else
    vShade = vec4(color.rgb * light.ambient * kept, color.a);
    vSunShade = color.rgb * light.direct * kept;
    vSunGlare = light.highlight * kept;
#endif
#else
    vWorldPos = world.xyz;
    vNormal = normal;
    vColor = aColor * tint;
#endif
#if defined(UNSHADOWED)
    vShadowPos = vec3(0.0);
#else
    vShadowPos = (uShadowLookup * world).xyz;
#endif
    gl_Position = uViewProj * world;
}
)";

// The scene's light, shared by every lit program: a directional light whose direct part the shadow
// map takes away, sky and ground ambient blended by the face's height, and the horizon fade.
const char* const kLighting = R"(
uniform vec3 uLightDir;      // the direction the light travels, unit
uniform vec3 uLightColor;    // colour × intensity
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uHorizon;       // the sky's horizon colour
uniform vec2 uHorizonFade;   // start, 1 / (end - start), in metres from the eye

// The light on a face of unit normal `n` seen along `toEye`: what multiplies its colour in shade
// and, times the sun's visibility, in the sun; and the highlight the sun adds over the colour.
struct LightParts {
    vec3 ambient;
    vec3 direct;
    vec3 highlight;
};
LightParts SceneLightParts(vec3 n, vec3 toEye, float specular) {
    vec3 toLight = -uLightDir;
    float diffuse = max(dot(n, toLight), 0.0);
    // x^32 by five squarings: far cheaper than pow() on a software rasteriser.
    float h = max(dot(n, normalize(toLight + toEye)), 0.0);
    h *= h; h *= h; h *= h; h *= h; h *= h;
    LightParts light;
    light.ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    light.direct = uLightColor * diffuse;
    light.highlight = light.direct * (h * specular);
    return light;
}

// The share of the horizon colour in a surface `distance` metres from the eye, 0..1.
float HorizonFade(float distance) {
    return clamp((distance - uHorizonFade.x) * uHorizonFade.y, 0.0, 1.0);
}
)";

// The sun's visibility through the shadow map, for the fragment stages of the lit programs.
const char* const kSunVisibility = R"(
uniform float uShadowStrength;
uniform sampler2DShadow uShadowMap;

// 1 in full light, 1 - strength in shadow; one comparing tap of the map. UNSHADOWED: the part of
// a surface the map cannot reach (ShadowReach.h), always in full light, with no lookup at all.
float SunVisible(vec3 shadowPos) {
#if defined(UNSHADOWED)
    return 1.0;
#else
    if (uShadowStrength <= 0.0) return 1.0; // no map this frame: the same for every pixel, no lookup
    return 1.0 - uShadowStrength * (1.0 - texture(uShadowMap, shadowPos));
#endif
}

// The lit colour of a face of colour `base` with unit normal `n` seen along `toEye`.
vec3 SceneLight(vec3 base, vec3 n, vec3 toEye, float specular, float sun) {
    LightParts light = SceneLightParts(n, toEye, specular);
    return base * (light.ambient + light.direct * sun) + light.highlight * sun;
}

// Far surfaces fade into the horizon colour, so the ground meets the sky.
vec3 TowardsHorizon(vec3 rgb, float distance) {
    return mix(rgb, uHorizon, HorizonFade(distance));
}
)";

// Three paths share this body. VERTEX_LIT only combines what the vertices worked out: with texel
// 0.5, vShade 0.4 and vSunShade 0.6, full sun gives 0.5 × (0.4 + 0.6) = 0.5, and full shadow at
// strength 0.5 gives 0.5 × (0.4 + 0.3) = 0.35, before the glare terms. Unlit stops at the tinted
// texel, with no light, emission or horizon fade. Lit and glow work per pixel, turning the normal
// round on back faces. The inputs must stay in step with the outputs of kMeshVertex under the same
// defines.
const char* const kMeshFragment = R"(
#if defined(VERTEX_LIT)
in vec4 vShade;
in vec3 vGlare;
#if !defined(UNSHADOWED)
in vec3 vSunShade;
in vec3 vSunGlare;
#endif
#else
in vec3 vWorldPos;
in vec3 vNormal;
in vec4 vColor;
#endif
in vec2 vUv;
in vec3 vShadowPos;
flat in float vLayer;

uniform sampler2D uMainTex;
uniform mediump sampler2DArray uSurfaces;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform vec3 uCameraPos;
uniform float uSpecular;

layout(location = 0) out vec4 fragColor;

void main() {
#if defined(VERTEX_LIT)
    // The light came worked out from the vertices: only the texture and the shadow per pixel.
#if defined(SURFACES)
    vec4 texel = texture(uSurfaces, vec3(vUv, vLayer));
#elif defined(TEXTURED)
    vec4 texel = texture(uMainTex, vUv);
#else
    vec4 texel = vec4(1.0);
#endif
#if defined(UNSHADOWED)
    fragColor = vec4(texel.rgb * vShade.rgb + vGlare, texel.a * vShade.a);
#else
    float sun = SunVisible(vShadowPos);
    fragColor = vec4(texel.rgb * (vShade.rgb + vSunShade * sun) + vGlare + vSunGlare * sun, texel.a * vShade.a);
#endif
#else
#if defined(SHADE_GLOW)
    // A glowing instance's alpha is how hot it still is: 1 shows the material's colour and
    // emission over its own colour, 0 its own colour alone (the glow has faded).
    float heat = vColor.a;
    vec4 tint = vec4(vColor.rgb * mix(vec3(1.0), uColor.rgb, heat), uColor.a);
    vec3 emission = uEmission * heat;
#else
    vec4 tint = uColor * vColor;
    vec3 emission = uEmission;
#endif
#if defined(SURFACES)
    vec4 base = texture(uSurfaces, vec3(vUv, vLayer)) * tint;
#elif defined(TEXTURED)
    vec4 base = texture(uMainTex, vUv) * tint;
#else
    vec4 base = tint; // no texture: no sampling per fragment
#endif
#if defined(SHADE_UNLIT)
    fragColor = base;
#else
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 fromEye = vWorldPos - uCameraPos;
    float distance = length(fromEye);
    vec3 toEye = -fromEye / distance;
    vec3 rgb = SceneLight(base.rgb, n, toEye, uSpecular, SunVisible(vShadowPos)) + emission;
#if defined(SHADE_GLOW)
    float rim = pow(1.0 - max(dot(n, toEye), 0.0), 2.0);
    rgb += emission * rim * 1.5;
#endif
    fragColor = vec4(TowardsHorizon(rgb, distance), base.a);
#endif
#endif
}
)";

// The shadow map's pass: depth only, the same placement as kMeshVertex.
const char* const kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 4) in float aPiece;
uniform mat4 uViewProj;
uniform sampler2D uInstances;
uniform int uFirstInstance;
void main() {
#if defined(BAKED)
    gl_Position = uViewProj * vec4(aPosition, 1.0);
#else
    int index = uFirstInstance + gl_InstanceID + int(aPiece + 0.5);
    ivec2 base = ivec2((index % 256) * 6, index / 256);
    mat4 model = mat4(texelFetch(uInstances, base, 0),
                      texelFetch(uInstances, base + ivec2(1, 0), 0),
                      texelFetch(uInstances, base + ivec2(2, 0), 0),
                      texelFetch(uInstances, base + ivec2(3, 0), 0));
    gl_Position = uViewProj * model * vec4(aPosition, 1.0);
#endif
}
)";

// The rasteriser writes the depth by itself, so there is no output to set. The stage is still
// supplied because an ES 3.0 program does not link without a fragment shader.
const char* const kShadowFragment = R"(
void main() {}
)";

// Draws one triangle from the vertex number alone, with no attributes: vertices 0, 1 and 2 land on
// (-1,-1), (3,-1) and (-1,3), which covers the whole -1..1 square without a diagonal seam. The
// draw must be three vertices starting at 0. Depth is exactly the far plane, so a GL_LESS test
// against a buffer cleared to 1 would reject every pixel.
const char* const kFullscreenVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The sky: bands across the screen whose colours come from each corner's view ray and are blended
// across the band, so a pixel only takes its interpolated colour. On the far plane, drawn after the
// opaque batches: only what nothing covers is shaded.
const char* const kSkyVertex = R"(
layout(location = 0) in vec2 aPosition; // normalised device coordinates
uniform mat4 uInvViewProj;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyGround;
out vec3 vColor;
void main() {
    vec4 nearPoint = uInvViewProj * vec4(aPosition, -1.0, 1.0);
    vec4 farPoint = uInvViewProj * vec4(aPosition, 1.0, 1.0);
    float y = normalize(farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w).y;
    vColor = y >= 0.0 ? mix(uSkyHorizon, uSkyTop, smoothstep(0.0, 0.7, y))
                      : mix(uSkyHorizon, uSkyGround, smoothstep(0.0, 0.25, -y));
    gl_Position = vec4(aPosition, 1.0, 1.0);
}
)";

// The colour between band corners is a straight blend, so how closely it follows the smoothstep
// curves of kSkyVertex depends on how fine the bands are.
const char* const kSkyFragment = R"(
in vec3 vColor;
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = vec4(vColor, 1.0);
}
)";

// uSourceRect is offset then size in texture coordinates: with (0.25, 0, 0.5, 1) the left edge of
// the target reads u = 0.25 and the right edge 0.25 + 0.5 = 0.75. uMainTex multiplies the result,
// so a plain white texture must be bound to leave the picture as it is. The texture behind uSource
// must not be the one being drawn into, since GL leaves such a feedback loop undefined.
const char* const kImageFragment = R"(
in vec2 vNdc;
uniform sampler2D uSource;
uniform sampler2D uMainTex;
uniform vec4 uColor;
uniform vec4 uUvTransform;
uniform vec4 uSourceRect;
layout(location = 0) out vec4 fragColor;
void main() {
    vec2 uv = vNdc * 0.5 + 0.5;
    vec4 picture = texture(uSource, uSourceRect.xy + uv * uSourceRect.zw);
    fragColor = picture * uColor * texture(uMainTex, uv * uUvTransform.xy + uUvTransform.zw);
}
)";

// Maps uSourceRect as kImageFragment does, but without tint or second texture. One tap per pixel
// means the smoothness of the stretch comes entirely from the filter set on the source texture.
const char* const kUpscaleFragment = R"(
in vec2 vNdc;
uniform sampler2D uSource;
uniform vec4 uSourceRect;
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = texture(uSource, uSourceRect.xy + (vNdc * 0.5 + 0.5) * uSourceRect.zw);
}
)";

// The attribute slots differ from those of the meshes (1 is the uv here, the normal there), so
// quads need a vertex layout of their own. vClip is flat and so comes from a single vertex of each
// triangle: all vertices of a quad must carry the same rectangle.
const char* const kQuadVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aClip;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
flat out vec4 vClip;
void main() {
    vUv = aUv;
    vColor = aColor;
    vClip = aClip;
    gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

// vClip holds least x, least y, greatest x, greatest y in screen pixels, counted from the target's
// lower left corner as gl_FragCoord is. Dividing by uPixelScale brings a fragment into those
// units: at scale 0.5 the pixel centre 100.5 becomes 201, which a greatest x of 200 discards. The
// scale must not be 0 when CLIPPED is on.
const char* const kQuadFragment = R"(
in vec2 vUv;
in vec4 vColor;
flat in vec4 vClip;
uniform sampler2D uTex;
uniform float uPixelScale; // target pixels per screen pixel (the render scale for world quads)
layout(location = 0) out vec4 fragColor;
void main() {
#if defined(CLIPPED)
    vec2 at = gl_FragCoord.xy / uPixelScale;
    if (at.x < vClip.x || at.y < vClip.y || at.x > vClip.z || at.y > vClip.w) discard;
#endif
#if defined(TEXTURED)
    fragColor = texture(uTex, vUv) * vColor;
#else
    fragColor = vColor; // plain white texture: nothing to sample
#endif
}
)";

// `shade` must be 0 to 3 and `texture` 0 to 2, as both index the tables unchecked. For example
// (false, 3, 2, true) gives "mesh-vertexlit-surfaces-unshadowed". Not every name that can be
// formed has a program: ProgramSources makes unshadowed ones only for instanced meshes, and none
// for unlit.
std::string MeshProgramName(bool baked, int shade, int texture, bool unshadowed) {
    // Same order as shadeDefines in ProgramSources. Changing one table alone would file a program
    // under another shade's name.
    static const char* const shades[] = {"lit", "unlit", "glow", "vertexlit"};
    static const char* const textures[] = {"", "-textured", "-surfaces"};
    return std::string(baked ? "baked-" : "mesh-") + shades[shade] + textures[texture] + (unshadowed ? "-unshadowed" : "");
}

// Neither shade nor texture enters the name, because the shadow pass writes depth alone and only
// the way a vertex is placed can differ.
std::string ShadowProgramName(bool baked) { return baked ? "shadow-baked" : "shadow"; }

// The textured part comes before the clipped one, giving "quad", "quad-textured", "quad-clipped"
// and "quad-textured-clipped".
std::string QuadProgramName(bool textured, bool clipped) {
    return std::string("quad") + (textured ? "-textured" : "") + (clipped ? "-clipped" : "");
}

// `header` must be a non-null string that starts with the #version line and ends in a newline.
// With the four shades of the tables the list holds 2 × (12 + 1) mesh and shadow programs, 9
// unshadowed, 3 full-screen and 4 quad programs: 42 in all.
std::vector<ProgramSource> ProgramSources(const char* header) {
    // Indexed by shade, so it needs at least kMeshShades entries, with VERTEX_LIT at
    // kVertexLitShade. Each entry ends in a newline because the pieces are joined with nothing
    // between them. Plain lit is the path kMeshFragment takes when none of the other three is
    // defined.
    static const char* const shadeDefines[] = {"#define SHADE_LIT\n", "#define SHADE_UNLIT\n", "#define SHADE_GLOW\n",
                                               "#define VERTEX_LIT\n"};
    static const char* const textureDefines[] = {"", "#define TEXTURED\n", "#define SURFACES\n"};
    const std::string h = header;
    // The vertex stage lights only for vertexLit; the fragment stage of every shade takes the light.
    const auto vertexStage = [&](int shade, const std::string& defines) {
        // kLighting has to stand before kMeshVertex, which calls SceneLightParts and HorizonFade
        // when VERTEX_LIT is defined. The lit, unlit and glow shades share one vertex text for the
        // same defines, since they hand the same varyings to the fragment stage.
        return shade == kVertexLitShade ? h + defines + shadeDefines[shade] + kLighting + kMeshVertex : h + defines + kMeshVertex;
    };
    std::vector<ProgramSource> out;
    for (const bool baked : {false, true}) {
        for (int shade = 0; shade < kMeshShades; ++shade) {
            for (int texture = 0; texture < 3; ++texture) {
                // BAKED goes to the vertex stage only: it changes where the matrix, tint and
                // surface layer come from, not which varyings are passed on. The texture define is
                // needed by both stages, as SURFACES also decides how the vertex stage works out
                // vUv and vLayer.
                const std::string defines = std::string(baked ? "#define BAKED\n" : "") + textureDefines[texture];
                // kSunVisibility must follow kLighting, because SceneLight and TowardsHorizon use
                // LightParts, uHorizon and HorizonFade declared there.
                out.push_back({MeshProgramName(baked, shade, texture), vertexStage(shade, defines),
                               h + shadeDefines[shade] + textureDefines[texture] + kLighting + kSunVisibility + kMeshFragment});
            }
        }
        out.push_back({ShadowProgramName(baked), h + (baked ? "#define BAKED\n" : "") + kShadowVertex, h + kShadowFragment});
    }
    // Instanced lit meshes beyond the shadow map's reach (surfaces that cast no shadow).
    for (const int shade : {0, 2, 3}) {
        // Shade 1, unlit, is left out because it never looks at the shadow map, so a variant
        // without the lookup would gain nothing.
        for (int texture = 0; texture < 3; ++texture) {
            // UNSHADOWED must reach both stages: the vertex stage then folds the sun into vShade
            // and vGlare and stops writing vSunShade and vSunGlare, which a fragment stage built
            // without the define would still read. The shadow uniforms go unused here, so their
            // locations may be -1, which glUniform calls ignore.
            const std::string defines = std::string("#define UNSHADOWED\n") + textureDefines[texture];
            out.push_back({MeshProgramName(false, shade, texture, true), vertexStage(shade, defines),
                           h + defines + shadeDefines[shade] + kLighting + kSunVisibility + kMeshFragment});
        }
    }
    // Unlike the two passes after it, the sky takes vertex positions from a buffer, so it cannot
    // be drawn with the bare three-vertex call.
    out.push_back({"sky", h + kSkyVertex, h + kSkyFragment});
    out.push_back({"image", h + kFullscreenVertex, h + kImageFragment});
    out.push_back({"upscale", h + kFullscreenVertex, h + kUpscaleFragment});
    for (const bool textured : {false, true}) {
        for (const bool clipped : {false, true}) {
            // The defines go to the fragment stage alone. kQuadVertex writes vUv and vClip in
            // every variant, and outputs that the fragment stage leaves unread do not stop a
            // program from linking.
            out.push_back({QuadProgramName(textured, clipped), h + kQuadVertex,
                           h + (textured ? "#define TEXTURED\n" : "") + (clipped ? "#define CLIPPED\n" : "") + kQuadFragment});
        }
    }
    return out;
}

} // namespace rt::render::gl
