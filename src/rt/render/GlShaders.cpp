#include "rt/render/GlShaders.h"

namespace rt::render::gl {

const char* const kShaderHeader = "#version 330 core\n";
const char* const kEsShaderHeader = "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n";

// Per-instance data lives in a float texture, 5 texels an instance (4 matrix columns, then the
// colour), 256 instances a row. An instanced draw reads instance uFirstInstance + gl_InstanceID;
// a merged draw carries each vertex's piece index in aPiece (0 for ordinary meshes).
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in float aPiece;

uniform mat4 uViewProj;
uniform sampler2D uInstances;
uniform int uFirstInstance;
uniform vec4 uUvTransform;

out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;

void main() {
    int index = uFirstInstance + gl_InstanceID + int(aPiece + 0.5);
    ivec2 base = ivec2((index % 256) * 5, index / 256);
#if defined(BAKED)
    // Merged geometry already in world space with its tints applied.
    mat4 model = mat4(1.0);
    vec4 tint = vec4(1.0);
#else
    mat4 model = mat4(texelFetch(uInstances, base, 0),
                      texelFetch(uInstances, base + ivec2(1, 0), 0),
                      texelFetch(uInstances, base + ivec2(2, 0), 0),
                      texelFetch(uInstances, base + ivec2(3, 0), 0));
    vec4 tint = texelFetch(uInstances, base + ivec2(4, 0), 0);
#endif
    vec4 world = model * vec4(aPosition, 1.0);
    vWorldPos = world.xyz;
    vNormal = transpose(inverse(mat3(model))) * aNormal;
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
    vColor = aColor * tint;
    gl_Position = uViewProj * world;
}
)";

const char* const kMeshFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;

uniform sampler2D uMainTex;
uniform vec4 uColor;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uEmission;
uniform vec3 uCameraPos;
uniform float uSpecular;

layout(location = 0) out vec4 fragColor;

void main() {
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
#if defined(TEXTURED)
    vec4 base = texture(uMainTex, vUv) * tint;
#else
    vec4 base = tint; // no texture: no sampling per fragment
#endif
#if defined(SHADE_UNLIT)
    fragColor = base;
#else
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 toLight = -uLightDir;
    vec3 toEye = normalize(uCameraPos - vWorldPos);
    float diffuse = max(dot(n, toLight), 0.0);
    // x^32 by five squarings: far cheaper than pow() on a software rasteriser.
    float h = max(dot(n, normalize(toLight + toEye)), 0.0);
    h *= h; h *= h; h *= h; h *= h; h *= h;
    float highlight = h * uSpecular * step(0.0, diffuse);
    // A little more ambient from above than from below reads as sky light.
    vec3 ambient = uAmbient * (0.75 + 0.25 * n.y);
    vec3 rgb = base.rgb * (ambient + uLightColor * diffuse) + uLightColor * highlight + emission;
#if defined(SHADE_GLOW)
    float rim = pow(1.0 - max(dot(n, toEye), 0.0), 2.0);
    rgb += emission * rim * 1.5;
#endif
    fragColor = vec4(rgb, base.a);
#endif
}
)";

const char* const kFullscreenVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The view ray per corner: on the near and far planes, unprojected points move linearly across the
// screen, so their difference interpolates exactly and each pixel only normalises it.
const char* const kSkyVertex = R"(
uniform mat4 uInvViewProj;
out vec3 vRay;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vec4 nearPoint = uInvViewProj * vec4(p, -1.0, 1.0);
    vec4 farPoint = uInvViewProj * vec4(p, 1.0, 1.0);
    vRay = farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kSkyFragment = R"(
in vec3 vRay;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyGround;
layout(location = 0) out vec4 fragColor;
void main() {
    vec3 dir = normalize(vRay);
    vec3 rgb = dir.y >= 0.0 ? mix(uSkyHorizon, uSkyTop, smoothstep(0.0, 0.7, dir.y))
                            : mix(uSkyHorizon, uSkyGround, smoothstep(0.0, 0.25, -dir.y));
    fragColor = vec4(rgb, 1.0);
}
)";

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

const char* const kUpscaleFragment = R"(
in vec2 vNdc;
uniform sampler2D uSource;
uniform vec4 uSourceRect;
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = texture(uSource, uSourceRect.xy + (vNdc * 0.5 + 0.5) * uSourceRect.zw);
}
)";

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

std::string MeshProgramName(bool baked, int shade, bool textured) {
    static const char* const shades[] = {"lit", "unlit", "glow"};
    return std::string(baked ? "baked-" : "mesh-") + shades[shade] + (textured ? "-textured" : "");
}

std::string QuadProgramName(bool textured, bool clipped) {
    return std::string("quad") + (textured ? "-textured" : "") + (clipped ? "-clipped" : "");
}

std::vector<ProgramSource> ProgramSources(const char* header) {
    static const char* const shadeDefines[] = {"#define SHADE_LIT\n", "#define SHADE_UNLIT\n", "#define SHADE_GLOW\n"};
    const std::string h = header;
    std::vector<ProgramSource> out;
    for (const bool baked : {false, true}) {
        for (int shade = 0; shade < 3; ++shade) {
            for (const bool textured : {false, true}) {
                out.push_back({MeshProgramName(baked, shade, textured), h + (baked ? "#define BAKED\n" : "") + kMeshVertex,
                               h + shadeDefines[shade] + (textured ? "#define TEXTURED\n" : "") + kMeshFragment});
            }
        }
    }
    out.push_back({"sky", h + kSkyVertex, h + kSkyFragment});
    out.push_back({"image", h + kFullscreenVertex, h + kImageFragment});
    out.push_back({"upscale", h + kFullscreenVertex, h + kUpscaleFragment});
    for (const bool textured : {false, true}) {
        for (const bool clipped : {false, true}) {
            out.push_back({QuadProgramName(textured, clipped), h + kQuadVertex,
                           h + (textured ? "#define TEXTURED\n" : "") + (clipped ? "#define CLIPPED\n" : "") + kQuadFragment});
        }
    }
    return out;
}

} // namespace rt::render::gl
