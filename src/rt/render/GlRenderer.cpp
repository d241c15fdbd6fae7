// The OpenGL back end: it executes a frame plan and reads back the picture. Sections, in order:
//   GL helpers: shaders, programs, render targets, uploading vertices, blend modes
//   the renderer's state: programs and buffers, start-up and release
//   GPU caches: retired resources, meshes, merged pieces, textures, the instance texture
//   drawing a frame: sky, the shadow map, surface layers, meshes, 2D quads, particles, image
//                    passes, cameras, presenting, GPU time
//   the back end and capture: creation, executing a plan, reading back the picture

#include "rt/render/GlRenderer.h"

#include "rt/core/AsideWork.h"
#include "rt/core/Assert.h"
#include "rt/core/Log.h"
#include "rt/render/DriverLeakGuard.h"
#include "rt/render/GlShaders.h"
#include "rt/render/HiddenFaces.h"
#include "rt/render/MipLevels.h"
#include "rt/render/OverlayLayer.h"
#include "rt/render/GpuResource.h"
#include "rt/render/Screen.h"
#include "rt/render/ShadowReach.h"

#include "rt/render/GlApi.h"
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <future>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace rt::render {
namespace {

constexpr int kInstancesPerRow = 256;
constexpr int kTexelsPerInstance = 6;
constexpr int kInstanceTextureWidth = kInstancesPerRow * kTexelsPerInstance; // 1536 texels
constexpr int kFloatsPerVertex = 14; // position 3, normal 3, uv 2, colour 4, piece 1, surface 1
// Frames a merged model's geometry outlives its last draw. Every shot that frees pieces makes a new
// set to merge (several megabytes for a big model) and the old set is never drawn again, so it goes
// at once: the frame that still draws it and the next, the two that may be in flight.
constexpr uint64_t kMergedKeepFrames = 2;
constexpr GLint kMainTextureUnit = 0;
constexpr GLint kInstanceTextureUnit = 1;
constexpr GLint kShadowTextureUnit = 3;
constexpr GLint kSurfaceTextureUnit = 4;
constexpr int kSurfaceRepeatSlots = 16; // uSurfaceRepeats: white, then the set's layers

// --- GL helpers -------------------------------------------------------------------------------

GLuint CompileShader(GLenum type, const std::string& source, std::string& fault) {
    // Returns 0 and fills `fault` with the driver's log on failure; the failed shader is deleted
    // here, so the caller has nothing to free.
    const GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // A driver may report a log length of 0; at least one byte keeps the buffer usable.
        std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        fault = "a shader did not compile: " + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

class Program {
public:
    bool Build(const std::string& vertex, const std::string& fragment, std::string& fault) {
        const GLuint vs = CompileShader(GL_VERTEX_SHADER, vertex, fault);
        if (!vs) return false;
        const GLuint fs = CompileShader(GL_FRAGMENT_SHADER, fragment, fault);
        if (!fs) {
            glDeleteShader(vs);
            return false;
        }
        m_id = glCreateProgram();
        glAttachShader(m_id, vs);
        glAttachShader(m_id, fs);
        glLinkProgram(m_id);
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = GL_FALSE;
        glGetProgramiv(m_id, GL_LINK_STATUS, &ok);
        if (ok != GL_TRUE) {
            GLint length = 0;
            glGetProgramiv(m_id, GL_INFO_LOG_LENGTH, &length);
            std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
            glGetProgramInfoLog(m_id, length, nullptr, log.data());
            fault = "a shader program did not link: " + log;
            return false;
        }
        // Every sampler has a unit of its own from the start: one left at unit 0 beside another
        // sampler type there makes every draw of the program fail on GLES 3.0 (WebGL 2), even
        // where the shader never reads it.
        glUseProgram(m_id);
        for (const auto& [sampler, unit] : {std::pair{"uMainTex", kMainTextureUnit}, std::pair{"uInstances", kInstanceTextureUnit},
                                            std::pair{"uShadowMap", kShadowTextureUnit}, std::pair{"uSurfaces", kSurfaceTextureUnit}}) {
            if (const GLint at = glGetUniformLocation(m_id, sampler); at >= 0) glUniform1i(at, unit);
        }
        glUseProgram(0);
        return true;
    }
    void Release() {
        if (m_id) glDeleteProgram(m_id);
        m_id = 0;
    }
    void Use() const { glUseProgram(m_id); }
    GLint U(const char* name) {
        auto it = m_uniforms.find(name);
        if (it == m_uniforms.end()) it = m_uniforms.emplace(name, glGetUniformLocation(m_id, name)).first;
        return it->second;
    }
    void Set(const char* name, int v) { glUniform1i(U(name), v); }
    void Set(const char* name, float v) { glUniform1f(U(name), v); }
    void Set(const char* name, const glm::vec2& v) { glUniform2fv(U(name), 1, glm::value_ptr(v)); }
    void Set(const char* name, const glm::vec3& v) { glUniform3fv(U(name), 1, glm::value_ptr(v)); }
    void Set(const char* name, const glm::vec4& v) { glUniform4fv(U(name), 1, glm::value_ptr(v)); }
    void Set(const char* name, const glm::mat4& v) { glUniformMatrix4fv(U(name), 1, GL_FALSE, glm::value_ptr(v)); }

private:
    GLuint m_id = 0;
    std::unordered_map<std::string, GLint> m_uniforms;
};

// A picture to draw into: colour texture plus depth (and stencil) buffer.
struct Target {
    GLuint fbo = 0, color = 0, depth = 0;
    glm::ivec2 size{0};

    // `withDepth` false: a colour picture only (depth stays 0).
    bool Ensure(const glm::ivec2& wanted, bool withDepth = true) {
        if (fbo && size == wanted && (depth != 0) == withDepth) return true;
        Release();
        size = wanted;
        glActiveTexture(GL_TEXTURE0);
        glGenTextures(1, &color);
        glBindTexture(GL_TEXTURE_2D, color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (withDepth) {
            glGenRenderbuffers(1, &depth);
            glBindRenderbuffer(GL_RENDERBUFFER, depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size.x, size.y);
        }
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
        if (withDepth) glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(withDepth ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT);
        return complete;
    }
    void Release() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (color) glDeleteTextures(1, &color);
        if (depth) glDeleteRenderbuffers(1, &depth);
        fbo = color = depth = 0;
        size = {0, 0};
    }
};

// A finished search for a merged set's hidden faces: per triangle searched whether it is hidden,
// the pairs (piece owning a hidden triangle, piece against it), and the generation of the set it
// was made for. Each triangle searched has its place in the set in `triangles` and its piece in
// `pieces`. A whole search looks at every piece at rest (`searched`, per piece of the set) and
// answers for all of them; a search of some pieces (`asked`, per piece of the set) looks at theirs
// and their neighbours' triangles, and answers for the asked ones only.
struct HiddenAnswer {
    std::vector<bool> hidden;
    std::vector<std::pair<uint32_t, uint32_t>> covers;
    std::vector<uint32_t> triangles, pieces;
    std::vector<uint8_t> asked; // empty: a whole search
    std::vector<uint8_t> searched;
    uint64_t generation = 0;
};

struct GlMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    uint32_t version = 0;
    GLsizei indexCount = 0;
    GLsizei indexCountAll = 0; // merged geometry: the indices of every face, hidden ones too
    uint32_t indexVersion = 0; // counts every change of the index buffer (faces left out, order)
    uint64_t lastUsed = 0;
    // Merged geometry only. The vertex buffer holds a slot for every piece it held since it was
    // made (by mesh id), with room after them for pieces that join later (vertexCapacity): when
    // pieces leave or come back, the buffer stays and the set is only indexed anew; a piece that
    // moved is baked again into its own slot.
    struct Slot {
        uint32_t firstVertex = 0, vertexCount = 0, version = 0;
        int32_t setIndex = -1; // in the set drawn now; -1: not in it
        uint64_t stamp = 0;    // equal to the set's last stamp: in it, where it stood before
    };
    std::unordered_map<uint64_t, Slot> slots;
    uint32_t vertexEnd = 0, vertexCapacity = 0, indexCapacity = 0; // vertices; indices
    std::vector<glm::vec3> bakedPositions; // per vertex of the buffer, world space: what searches read
    // Per piece of the set, in order: where its vertices start, its mesh id, and the matrix and
    // colour it was last baked with (its vertices are stored in world space, tinted).
    std::vector<uint32_t> pieceFirstVertex, pieceTriangles;
    std::vector<uint64_t> pieceId;
    std::vector<InstanceData> bakedWith;
    // Per triangle, pieces in order: it lies against another piece's face and is not drawn (empty:
    // every face drawn). Per piece: it owns or covers such a face (when it moves, its neighbours'
    // faces open). Per piece, the ids of the pieces against its hidden faces ([coverFirst[i],
    // coverFirst[i + 1]) of coverIds): while all of them stay, its hidden faces stay hidden.
    std::vector<bool> hidden, involved;
    std::vector<uint32_t> coverFirst;
    std::vector<uint64_t> coverIds;
    // Per piece: a neighbour against its hidden faces left or moved, so they are all drawn until a
    // search of it and its remaining neighbours (its coverIds) finds which are still hidden.
    std::vector<uint8_t> pending;
    // Per piece: its faces were not looked at where it stands (it moved or joined since, or it was
    // moving when the set was searched). It hides nothing and nothing is hidden against it; once
    // it has rested (AtRest) it and the pieces around it are searched, once. Moving pieces take
    // part in no search: a piece still tumbling would hide nothing for long.
    std::vector<uint8_t> unsearched;
    uint64_t restCheckAt = 0; // the frame from which an unsearched piece may have come to rest
    bool wholeSearchDue = true; // nothing is known of the set: the next search looks at all of it
    // The exact answer is found on a thread of its own (`search`), for the set of `generation`,
    // from the pieces marked in `inSearch` (per piece): only their moves make its answer wrong.
    std::future<HiddenAnswer> search;
    std::vector<uint8_t> inSearch;
    uint64_t generation = 0;
    bool searchStale = false; // a piece of the search moved while it ran: its answer is dropped
    // The triangles are ordered near to far from this point (a camera's position).
    glm::vec3 orderedFrom{0.0f};

    void Release() {
        if (vao) glDeleteVertexArrays(1, &vao);
        if (vbo) glDeleteBuffers(1, &vbo);
        if (ibo) glDeleteBuffers(1, &ibo);
        vao = vbo = ibo = 0;
    }
};

// GPU copy of a texture's pixels, with the version they were taken from.
struct GlTexture {
    GLuint id = 0;
    uint32_t version = 0;
};

void AppendVertices(const Mesh& mesh, float piece, std::vector<float>& out) {
    const auto& p = mesh.positions();
    const auto& n = mesh.normals();
    const auto& uv = mesh.uvs();
    const auto& c = mesh.colors();
    for (size_t i = 0; i < p.size(); ++i) {
        out.insert(out.end(), {p[i].x, p[i].y, p[i].z, n[i].x, n[i].y, n[i].z, uv[i].x, uv[i].y, c[i].r, c[i].g, c[i].b, c[i].a, piece, -1.0f});
    }
}

// A piece's vertices moved into world space by `instance` and tinted with its colour.
void AppendBakedVertices(const Mesh& mesh, const InstanceData& instance, std::vector<float>& out) {
    const auto& p = mesh.positions();
    const auto& n = mesh.normals();
    const auto& uv = mesh.uvs();
    const auto& c = mesh.colors();
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(instance.model)));
    for (size_t i = 0; i < p.size(); ++i) {
        const glm::vec3 wp = glm::vec3(instance.model * glm::vec4(p[i], 1.0f));
        const glm::vec3 wn = normalMatrix * n[i];
        const glm::vec4 color = c[i] * instance.color;
        out.insert(out.end(),
                   {wp.x, wp.y, wp.z, wn.x, wn.y, wn.z, uv[i].x, uv[i].y, color.r, color.g, color.b, color.a, 0.0f, instance.surface});
    }
}

bool SameInstance(const InstanceData& a, const InstanceData& b) { return a.model == b.model && a.color == b.color && a.surface == b.surface; }

void Upload(GlMesh& gm, const std::vector<float>& vertices, const std::vector<uint32_t>& indices) {
    if (!gm.vao) {
        glGenVertexArrays(1, &gm.vao);
        glGenBuffers(1, &gm.vbo);
        glGenBuffers(1, &gm.ibo);
        glBindVertexArray(gm.vao);
        glBindBuffer(GL_ARRAY_BUFFER, gm.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gm.ibo);
        const GLsizei stride = kFloatsPerVertex * sizeof(float);
        const std::pair<GLint, size_t> attributes[] = {{3, 0}, {3, 3}, {2, 6}, {4, 8}, {1, 12}, {1, 13}};
        for (GLuint i = 0; i < 6; ++i) {
            glEnableVertexAttribArray(i);
            glVertexAttribPointer(i, attributes[i].first, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(attributes[i].second * sizeof(float)));
        }
    } else {
        glBindVertexArray(gm.vao);
        glBindBuffer(GL_ARRAY_BUFFER, gm.vbo);
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(), GL_STATIC_DRAW);
    gm.indexCount = static_cast<GLsizei>(indices.size());
    ++gm.indexVersion;
}

// A picture of premultiplied colour (the overlay layer) over what the frame holds.
void SetLayerBlend() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// Uploads the levels after level 0 (bound, width × height) down to 1 × 1, made on the CPU.
void UploadMipLevels(const uint8_t* pixels, int width, int height) {
    std::vector<uint8_t> level, next;
    level.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (GLint i = 1; width > 1 || height > 1; ++i) {
        NextMipLevel(level.data(), width, height, next);
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
        glTexImage2D(GL_TEXTURE_2D, i, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, next.data());
        level.swap(next);
    }
}

// Colour and alpha blend separately. In Transparent mode a source alpha of 0.5 over a target alpha
// of 1 gives 0.5 + 1 × 0.5 = 1, so an opaque picture stays opaque; Additive leaves the target's
// alpha as it is.
void SetBlend(BlendMode mode) {
    switch (mode) {
    case BlendMode::Opaque:
        glDisable(GL_BLEND);
        break;
    case BlendMode::Transparent:
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case BlendMode::Additive:
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        break;
    }
}

// Packs the scale into x and y and the offset into z and w.
glm::vec4 UvTransform(const Material& m) { return {m.textureScale.x, m.textureScale.y, m.textureOffset.x, m.textureOffset.y}; }

} // namespace

// Decides whether a frame can skip the separate screen picture. The surface needs a framebuffer
// with enough depth bits and exactly the screen's size, no image pass may need a copy of the
// screen, and the picture must either survive presenting or not be wanted for capture. A 1920 ×
// 1080 drawable with a 1280 × 720 screen therefore goes through the copy, which also scales it.
bool DrawsStraight(const FrameTargetQuery& q) {
    const DefaultFramebuffer& fb = q.framebuffer;
    return fb.exists && fb.depthBits >= 24 && q.drawable == q.screen && !q.readsScreen && (fb.keepsPicture || !q.framesCapturable);
}

// --- the renderer's state ---------------------------------------------------------------------

struct GlRenderer::Impl {
    explicit Impl(GlSurface& s) : surface(s) {}

    GlSurface& surface;
    std::string description;
    // Mesh programs by [baked][shade: lit, unlit, glow, vertex-lit][texture: none, material, surfaces];
    // baked: merged geometry stored in world space. Shadow programs by [baked].
    Program meshPrograms[2][gl::kMeshShades][3];
    // Instanced lit, glow and vertex-lit meshes without the shadow lookup, by [shade][texture]
    // (shade 1 unused): the part of a surface that casts no shadow and lies beyond the map's reach.
    Program unshadowedPrograms[gl::kMeshShades][3];
    Program shadowPrograms[2];
    Program sky, image, upscale;
    // The sky's bands (BuildSkyBands).
    GLuint skyVao = 0, skyVbo = 0, skyIbo = 0;
    GLsizei skyIndexCount = 0;
    // A 1 × 1 depth texture of depth 1 bound when the frame has no shadow map; the maps' size and
    // what the still map was last drawn from, to skip drawing it again.
    GLuint noShadow = 0;
    int shadowSize = 0;
    uint64_t shadowDrawnFrom = 0;
    // The surface layers as a texture array (layer 0 white) and the set they came from.
    GLuint surfaceArray = 0;
    uint64_t surfaceArrayOf = 0;
    float surfaceRepeats[kSurfaceRepeatSlots] = {};
    const std::vector<InstanceData>* uploadedInstances = nullptr; // this frame's instance texture content
    Program quadPrograms[2][2]; // by [textured][clipped]
    GLuint emptyVao = 0;
    std::unordered_map<uint64_t, GlMesh> meshes;
    std::unordered_map<uint64_t, GlMesh> merged;
    std::unordered_map<uint64_t, GlTexture> textures;
    GLuint instanceTexture = 0;
    int instanceRows = 0;
    GLuint quadVao = 0, quadVbo = 0, quadIbo = 0;
    size_t quadIboQuads = 0;
    // screen: the screen's picture when the surface cannot hold it (a window, a letterbox, image
    // passes); scene: where cameras draw when the render scale is below 1, at the scaled size.
    Target screen, scene, postA, postB;
    std::unordered_map<uint64_t, Target> renderTargets; // by render texture id
    DefaultFramebuffer framebuffer;
    bool framesCapturable = true;
    bool lastInSurface = false;   // the last frame's picture is in the surface's default framebuffer
    glm::ivec2 lastScreen{0};     // the screen's size at the last frame
    GLuint timeQueries[2] = {0, 0};
    bool timeQueryPending[2] = {false, false};
    // The fence at the end of the last timed frame; null when no timed frame is in flight.
    GLsync frameFence = nullptr;
    uint64_t frame = 0;
    // Shared by the screen picture and the render textures, so an incomplete framebuffer is logged
    // once and not in each frame.
    bool reportedTarget = false;
    // Working memory for vertices and instance data. Whoever uses it clears or assigns it first,
    // and its content is gone after the next user.
    std::vector<float> scratch;
    std::vector<uint32_t> scratchIndices;

    bool Init(std::string& fault) {
        if (!gl::ContextSupported(fault)) return false;
        description = std::string(reinterpret_cast<const char*>(glGetString(GL_VERSION))) + " | " +
                      reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        for (const gl::ProgramSource& source : gl::ProgramSources(gl::ContextShaderHeader())) {
            if (!ProgramNamed(source.name).Build(source.vertex, source.fragment, fault)) return false;
        }
        glGenVertexArrays(1, &emptyVao);
        BuildSkyBands();
        // A depth texture of one texel at depth 1: every lookup of it reads "lit".
        glGenTextures(1, &noShadow);
        glActiveTexture(GL_TEXTURE0 + kShadowTextureUnit);
        glBindTexture(GL_TEXTURE_2D, noShadow);
        const GLuint farDepth = 0xFFFFFFFFu; // 24-bit depth from an unsigned int, as GLES 3.0 allows
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1, 1, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, &farDepth);
        SetShadowSampling();
        glActiveTexture(GL_TEXTURE0);
        timerQueries = gl::HasTimerQueries();
        if (timerQueries) glGenQueries(2, timeQueries);

        glGenTextures(1, &instanceTexture);
        glBindTexture(GL_TEXTURE_2D, instanceTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

        glGenVertexArrays(1, &quadVao);
        glGenBuffers(1, &quadVbo);
        glGenBuffers(1, &quadIbo);
        glBindVertexArray(quadVao);
        glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
        const GLsizei stride = sizeof(Vertex2D);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex2D, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex2D, uv)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex2D, color)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex2D, clip)));
        glBindVertexArray(0);

        ReadDefaultFramebuffer();
        glFrontFace(GL_CW); // meshes wind clockwise seen from outside
        glCullFace(GL_BACK);
        glDepthFunc(GL_LEQUAL);
        if (glGetError() != GL_NO_ERROR) {
            fault = "setting up the GL state failed";
            return false;
        }
        return true;
    }

    // Bands across the whole screen, each a quad from the left to the right edge: the colour is
    // worked out at their corners, a full-screen triangle's worth of pixels filled by 2 × kSkyBands
    // triangles that need no clipping.
    static constexpr int kSkyBands = 32;
    void BuildSkyBands() {
        std::vector<float> corners;
        for (int row = 0; row <= kSkyBands; ++row) {
            const float y = -1.0f + 2.0f * static_cast<float>(row) / kSkyBands;
            corners.insert(corners.end(), {-1.0f, y, 1.0f, y});
        }
        std::vector<uint32_t> indices;
        for (uint32_t row = 0; row < kSkyBands; ++row) {
            const uint32_t a = row * 2, b = a + 1, c = a + 2, d = a + 3; // a, b bottom; c, d top
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
        glGenVertexArrays(1, &skyVao);
        glGenBuffers(1, &skyVbo);
        glGenBuffers(1, &skyIbo);
        glBindVertexArray(skyVao);
        glBindBuffer(GL_ARRAY_BUFFER, skyVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners.size() * sizeof(float)), corners.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, skyIbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
        glBindVertexArray(0);
        skyIndexCount = static_cast<GLsizei>(indices.size());
    }

    // Filtered comparison of the bound depth texture: 1 where the reference lies nearer the light.
    static void SetShadowSampling() {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }

    // Finds out what the surface's own framebuffer offers. A context without one reports
    // framebuffer 0 as incomplete, and then frames go into the screen picture.
    void ReadDefaultFramebuffer() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        framebuffer.exists = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        framebuffer.depthBits = 0;
        if (framebuffer.exists) {
            GLint type = GL_NONE;
            // The attachment type is asked first, because asking for the depth size when there is
            // no depth attachment is a GL error. depthBits then stays 0.
            glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
            if (type != GL_NONE) glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &framebuffer.depthBits);
        }
        framebuffer.keepsPicture = surface.KeepsPictureAfterPresent();
        Log::Debug(std::string("[Render] the surface's framebuffer: ") + (framebuffer.exists ? "present" : "none") + ", depth " +
                   std::to_string(framebuffer.depthBits) + " bits, " + (framebuffer.keepsPicture ? "kept" : "not kept") + " after it is shown");
    }

    void Release() {
        for (auto& [id, gm] : meshes) gm.Release();
        for (auto& [id, gm] : merged) gm.Release();
        for (auto& [id, t] : textures) glDeleteTextures(1, &t.id);
        meshes.clear();
        merged.clear();
        textures.clear();
        for (auto& baked : meshPrograms) {
            for (auto& shade : baked) {
                for (Program& p : shade) p.Release();
            }
        }
        for (auto& shade : unshadowedPrograms) {
            for (Program& p : shade) p.Release();
        }
        for (Program& p : shadowPrograms) p.Release();
        if (skyVao) glDeleteVertexArrays(1, &skyVao);
        if (skyVbo) glDeleteBuffers(1, &skyVbo);
        if (skyIbo) glDeleteBuffers(1, &skyIbo);
        skyVao = skyVbo = skyIbo = 0;
        for (DepthMap& map : shadowMaps) map.Release();
        for (GLuint* t : {&noShadow, &surfaceArray}) {
            if (*t) glDeleteTextures(1, t);
            *t = 0;
        }
        shadowSize = 0;
        for (Program* p : {&sky, &image, &upscale, &quadPrograms[0][0], &quadPrograms[0][1], &quadPrograms[1][0], &quadPrograms[1][1]}) p->Release();
        if (timeQueries[0]) glDeleteQueries(2, timeQueries);
        timeQueries[0] = timeQueries[1] = 0;
        DropFrameFences();
        warmTarget.Release();
        warmSource.Release();
        warmMesh.Release();
        if (warmTexture) glDeleteTextures(1, &warmTexture);
        warmTexture = 0;
        if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
        if (instanceTexture) glDeleteTextures(1, &instanceTexture);
        if (quadVao) glDeleteVertexArrays(1, &quadVao);
        if (quadVbo) glDeleteBuffers(1, &quadVbo);
        if (quadIbo) glDeleteBuffers(1, &quadIbo);
        emptyVao = instanceTexture = quadVao = quadVbo = quadIbo = 0;
        screen.Release();
        scene.Release();
        postA.Release();
        postB.Release();
        for (auto& [id, t] : renderTargets) t.Release();
        renderTargets.clear();
        overlayLayer.Release();
        overlayKeeper.Forget();
    }

    Program& ProgramNamed(const std::string& name) {
        for (int baked = 0; baked < 2; ++baked) {
            for (int shade = 0; shade < gl::kMeshShades; ++shade) {
                for (int texture = 0; texture < 3; ++texture) {
                    if (name == gl::MeshProgramName(baked != 0, shade, texture)) return meshPrograms[baked][shade][texture];
                    if (!baked && name == gl::MeshProgramName(false, shade, texture, true)) return unshadowedPrograms[shade][texture];
                }
            }
            if (name == gl::ShadowProgramName(baked != 0)) return shadowPrograms[baked];
        }
        if (name == "sky") return sky;
        if (name == "image") return image;
        if (name == "upscale") return upscale;
        for (int textured = 0; textured < 2; ++textured) {
            for (int clipped = 0; clipped < 2; ++clipped) {
                if (name == gl::QuadProgramName(textured != 0, clipped != 0)) return quadPrograms[textured][clipped];
            }
        }
        WRK_ASSERT(false, "every program source has a program");
        return image;
    }

    // --- warming the programs ---------------------------------------------------------------
    //
    // A software rasteriser compiles a program's code again for each pipeline state it meets
    // (blending, depth test and writes, the picture's format, the textures' sampling), the first
    // time a draw uses it: several milliseconds each, tens in one frame when a level first shows.
    // So from the second frame on (the loading screen; the first already holds the game's start-up
    // and the loading screen's own first draws) every program is drawn once in each state the
    // frames use, into one pixel of the surface and of a picture, before the frame's own clear: a
    // few each frame, at most kWarmBudgetMs of a frame, until all are done.
    // LayerPicture makes the overlay layer's picture at the screen's size (several milliseconds on a
    // software rasteriser), so the frame that first keeps a popup does not pay for it.
    enum class WarmDraw : uint8_t { Mesh, Sky, Quad, Upscale, Image, Layer, LayerPicture };
    struct WarmStep {
        WarmDraw draw;
        int merged = 0, shade = 0, textured = 0, clipped = 0; // Mesh with merged 2: unshadowed, instanced
        BlendMode blend = BlendMode::Opaque;
        bool depthTest = false, depthWrite = false;
        bool intoSurface = false;
    };
    static constexpr double kWarmBudgetMs = 8.0;
    std::vector<WarmStep> warmSteps;
    size_t warmNext = 0;
    Target warmTarget, warmSource;
    GlMesh warmMesh;
    GLuint warmTexture = 0;

    // The states the frames use: meshes opaque (transparent ones are particles and quads), the
    // sky, the 2D quads blended, particles blended or added, the upscale, image passes; into the
    // kind of picture the frames are drawn into (the surface itself or a picture of their own).
    void PlanWarmUp(bool intoSurface) {
        warmSteps.clear();
        const auto add = [&](WarmStep step) {
            step.intoSurface = intoSurface;
            warmSteps.push_back(step);
        };
        for (int baked = 0; baked < 2; ++baked) {
            for (int shade = 0; shade < gl::kMeshShades; ++shade) {
                for (int textured = 0; textured < 2; ++textured) add({WarmDraw::Mesh, baked, shade, textured, 0, BlendMode::Opaque, true, true});
            }
        }
        for (const int shade : {0, 2, gl::kVertexLitShade}) {
            for (int textured = 0; textured < 2; ++textured) add({WarmDraw::Mesh, 2, shade, textured, 0, BlendMode::Opaque, true, true});
        }
        add({WarmDraw::Sky, 0, 0, 0, 0, BlendMode::Opaque, true, false});
        for (int textured = 0; textured < 2; ++textured) {
            for (int clipped = 0; clipped < 2; ++clipped) add({WarmDraw::Quad, 0, 0, textured, clipped, BlendMode::Transparent, false, false});
            add({WarmDraw::Quad, 0, 0, textured, 0, BlendMode::Transparent, true, false}); // particles
            add({WarmDraw::Quad, 0, 0, textured, 0, BlendMode::Additive, true, false});
        }
        add({WarmDraw::Upscale, 0, 0, 0, 0, BlendMode::Opaque, false, false});
        add({WarmDraw::Layer, 0, 0, 0, 0, BlendMode::Opaque, false, false});
        add({WarmDraw::LayerPicture, 0, 0, 0, 0, BlendMode::Opaque, false, false});
        add({WarmDraw::Image, 0, 0, 0, 0, BlendMode::Opaque, false, false});
        warmNext = 0;
        warmPlanned = true;
    }
    bool warmPlanned = false;

    bool warmedUp() const { return warmPlanned && warmNext >= warmSteps.size(); }

    glm::ivec2 warmScreen{0};
    void WarmSome(bool intoSurface, const glm::ivec2& screenSize) {
        warmScreen = screenSize;
        if (!warmPlanned) PlanWarmUp(intoSurface && framebuffer.exists);
        if (warmedUp()) return;
        if ((!warmTarget.fbo && !warmTarget.Ensure({4, 4})) || (!warmSource.fbo && !warmSource.Ensure({4, 4}))) {
            warmNext = warmSteps.size(); // nothing to draw into: the frames compile as they go
            return;
        }
        if (!warmMesh.vao) {
            // One small triangle in the vertex layout every mesh has, and a texture sampled the way
            // a mipmapped material texture is.
            std::vector<float> v(3 * kFloatsPerVertex, 0.0f);
            const float corners[3][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {-1.0f, 1.0f}};
            for (int i = 0; i < 3; ++i) {
                float* at = &v[static_cast<size_t>(i) * kFloatsPerVertex];
                at[0] = corners[i][0];
                at[1] = corners[i][1];
                at[5] = -1.0f;             // normal
                at[8] = at[9] = at[10] = at[11] = 1.0f; // colour
            }
            Upload(warmMesh, v, {0, 1, 2});
            glGenTextures(1, &warmTexture);
            glBindTexture(GL_TEXTURE_2D, warmTexture);
            const uint8_t texels[4 * 4 * 4] = {};
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
            UploadMipLevels(texels, 4, 4);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        }
        const auto start = std::chrono::steady_clock::now();
        while (!warmedUp() &&
               std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() < kWarmBudgetMs) {
            WarmOne(warmSteps[warmNext++]);
            glFinish(); // the compile happens at the draw; waiting here keeps it inside the budget
        }
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        SetBlend(BlendMode::Opaque);
        glBindVertexArray(0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    void WarmOne(const WarmStep& step) {
        glBindFramebuffer(GL_FRAMEBUFFER, step.intoSurface ? 0 : warmTarget.fbo);
        glViewport(0, 0, 4, 4);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 1, 1);
        if (step.depthTest) {
            glEnable(GL_DEPTH_TEST);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        glDepthMask(step.depthWrite ? GL_TRUE : GL_FALSE);
        SetBlend(step.blend);
        const glm::mat4 identity(1.0f);
        switch (step.draw) {
        case WarmDraw::LayerPicture:
            glDisable(GL_SCISSOR_TEST); // its first clear touches the whole picture
            if (warmScreen.x > 0 && warmScreen.y > 0 && !EnsureOverlayLayer(warmScreen)) overlayLayer.Release();
            break;
        case WarmDraw::Mesh: {
            Program& p = step.merged == 2 ? unshadowedPrograms[step.shade][step.textured] : meshPrograms[step.merged][step.shade][step.textured];
            p.Use();
            p.Set("uViewProj", identity);
            p.Set("uInstances", kInstanceTextureUnit);
            p.Set("uFirstInstance", 0);
            p.Set("uMainTex", kMainTextureUnit);
            glActiveTexture(GL_TEXTURE0 + kInstanceTextureUnit);
            glBindTexture(GL_TEXTURE_2D, instanceTexture);
            if (step.textured) {
                glActiveTexture(GL_TEXTURE0 + kMainTextureUnit);
                glBindTexture(GL_TEXTURE_2D, warmTexture);
            } else {
                BindTexture(kMainTextureUnit, nullptr);
            }
            glEnable(GL_CULL_FACE);
            glBindVertexArray(warmMesh.vao);
            if (step.merged == 1) {
                glDrawElements(GL_TRIANGLES, warmMesh.indexCount, GL_UNSIGNED_INT, nullptr);
            } else {
                glDrawElementsInstanced(GL_TRIANGLES, warmMesh.indexCount, GL_UNSIGNED_INT, nullptr, 1);
            }
            glDisable(GL_CULL_FACE);
            break;
        }
        case WarmDraw::Sky:
            sky.Use();
            sky.Set("uInvViewProj", identity);
            glBindVertexArray(emptyVao);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            break;
        case WarmDraw::Quad: {
            const std::vector<Vertex2D> quad(4);
            UploadQuads(quad);
            Program& p = quadPrograms[step.textured][step.clipped];
            p.Use();
            p.Set("uMatrix", identity);
            p.Set("uPixelScale", 1.0f);
            p.Set("uTex", kMainTextureUnit);
            if (step.textured) {
                glActiveTexture(GL_TEXTURE0 + kMainTextureUnit);
                glBindTexture(GL_TEXTURE_2D, warmTexture);
            } else {
                BindTexture(kMainTextureUnit, nullptr);
            }
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
            break;
        }
        case WarmDraw::Upscale:
        case WarmDraw::Layer:
        case WarmDraw::Image: {
            const bool stretch = step.draw != WarmDraw::Image;
            if (step.draw == WarmDraw::Layer) SetLayerBlend();
            Program& p = stretch ? upscale : image;
            p.Use();
            p.Set("uSource", stretch ? kMainTextureUnit : 2);
            p.Set("uMainTex", kMainTextureUnit);
            p.Set("uSourceRect", glm::vec4(0.0f, 0.0f, 1.0f, 1.0f));
            BindTexture(kMainTextureUnit, nullptr);
            // Sampled like the scene picture, from a picture of its own (never the one drawn into).
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(stretch ? kMainTextureUnit : 2));
            glBindTexture(GL_TEXTURE_2D, warmSource.color);
            glBindVertexArray(emptyVao);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            glBindTexture(GL_TEXTURE_2D, 0);
            glActiveTexture(GL_TEXTURE0);
            break;
        }
        }
    }

    // --- GPU caches ---------------------------------------------------------------------------

    void FreeRetired() {
        for (uint64_t id : detail::TakeRetiredResources()) {
            pieceMovedAt.erase(id);
            if (auto it = meshes.find(id); it != meshes.end()) {
                it->second.Release();
                meshes.erase(it);
            }
            if (auto it = textures.find(id); it != textures.end()) {
                glDeleteTextures(1, &it->second.id);
                textures.erase(it);
            }
            if (auto it = renderTargets.find(id); it != renderTargets.end()) {
                it->second.Release();
                renderTargets.erase(it);
            }
        }
        std::erase_if(abandonedSearches, [](std::future<HiddenAnswer>& search) {
            return !search.valid() || search.wait_for(std::chrono::seconds(0)) != std::future_status::timeout;
        });
        for (auto it = merged.begin(); it != merged.end();) {
            if (it->second.lastUsed + kMergedKeepFrames < frame) {
                it->second.Release();
                if (it->second.search.valid()) abandonedSearches.push_back(std::move(it->second.search));
                it = merged.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Returns the uploaded mesh and refreshes it when its version changed. A new entry starts at
    // version 0, which stands for nothing uploaded. The vertex array is not bound when no upload
    // was needed, so the caller binds it.
    GlMesh& MeshFor(const Mesh& mesh) {
        GlMesh& gm = meshes[mesh.Id()];
        if (gm.version != mesh.Version()) {
            scratch.clear();
            AppendVertices(mesh, 0.0f, scratch);
            Upload(gm, scratch, mesh.indices());
            gm.version = mesh.Version();
        }
        return gm;
    }

    // The merged geometry of a batch, baked in world space. Built when the set of pieces is new;
    // afterwards only the pieces whose matrix or colour changed are baked and uploaded again, so an
    // intact model costs nothing per frame and the vertex shader fetches no instance data.
    // The pieces' triangles near to far from `eye`, into scratchIndices: drawn in that order, the
    // depth test spares the shading of what nearer pieces hide.
    std::vector<std::pair<float, uint32_t>> pieceOrder;
    void OrderedIndices(const GlMesh& gm, const MeshBatch& batch, const glm::vec3& eye) {
        pieceOrder.clear();
        std::vector<uint32_t>& firstTriangle = scratchFirstTriangle;
        firstTriangle.clear();
        uint32_t triangles = 0;
        for (uint32_t i = 0; i < batch.pieces.size(); ++i) {
            const glm::vec3 d = glm::vec3(gm.bakedWith[i].model[3]) - eye;
            pieceOrder.emplace_back(glm::dot(d, d), i);
            firstTriangle.push_back(triangles);
            triangles += static_cast<uint32_t>(batch.pieces[i]->indices().size() / 3);
        }
        std::sort(pieceOrder.begin(), pieceOrder.end());
        scratchIndices.clear();
        for (const auto& [distance, i] : pieceOrder) {
            const std::vector<uint32_t>& indices = batch.pieces[i]->indices();
            for (size_t t = 0; t + 2 < indices.size(); t += 3) {
                if (!gm.hidden.empty() && gm.hidden[firstTriangle[i] + t / 3]) continue;
                for (size_t k = 0; k < 3; ++k) scratchIndices.push_back(gm.pieceFirstVertex[i] + indices[t + k]);
            }
        }
    }
    std::vector<uint32_t> scratchFirstTriangle;

    // scratchIndices into the merged geometry's index buffer, in place when they fit.
    void UploadMergedIndices(GlMesh& gm) {
        glBindVertexArray(gm.vao); // the index buffer binding belongs to the vertex array
        const GLsizeiptr bytes = static_cast<GLsizeiptr>(scratchIndices.size() * sizeof(uint32_t));
        if (scratchIndices.size() <= gm.indexCapacity) {
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, bytes, scratchIndices.data());
        } else {
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, bytes, scratchIndices.data(), GL_STATIC_DRAW);
            gm.indexCapacity = static_cast<uint32_t>(scratchIndices.size());
        }
        gm.indexCount = static_cast<GLsizei>(scratchIndices.size());
        ++gm.indexVersion;
    }

    // Bakes piece `mesh` with `instance` into the merged vertex buffer from `firstVertex` on (the
    // buffer bound to GL_ARRAY_BUFFER), and its positions into the search's copy.
    void BakeIntoSlot(GlMesh& gm, uint32_t firstVertex, const Mesh& mesh, const InstanceData& instance) {
        scratch.clear();
        AppendBakedVertices(mesh, instance, scratch);
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(firstVertex) * kFloatsPerVertex * sizeof(float),
                        static_cast<GLsizeiptr>(scratch.size() * sizeof(float)), scratch.data());
        for (size_t v = 0, i = firstVertex; v + kFloatsPerVertex <= scratch.size(); v += kFloatsPerVertex, ++i) {
            gm.bakedPositions[i] = {scratch[v], scratch[v + 1], scratch[v + 2]};
        }
    }

    // Room a new merged vertex buffer keeps after its pieces for pieces that join the set later
    // (loose pieces that settle back), in parts of what it holds.
    static constexpr uint32_t kJoinRoomParts = 8;

    // Makes the merged geometry of a batch from nothing: every piece baked, every face drawn until
    // the search finds the hidden ones.
    void BuildMerged(GlMesh& gm, const MeshBatch& batch, const InstanceData* pieceInstances, const glm::vec3& eye) {
        const size_t n = batch.pieces.size();
        scratch.clear();
        gm.slots.clear();
        gm.pieceFirstVertex.clear();
        gm.pieceTriangles.clear();
        gm.pieceId.clear();
        gm.bakedWith.assign(pieceInstances, pieceInstances + n);
        for (size_t i = 0; i < n; ++i) {
            const uint32_t first = static_cast<uint32_t>(scratch.size() / kFloatsPerVertex);
            gm.pieceFirstVertex.push_back(first);
            gm.pieceId.push_back(batch.pieces[i]->Id());
            gm.pieceTriangles.push_back(static_cast<uint32_t>(batch.pieces[i]->indices().size() / 3));
            AppendBakedVertices(*batch.pieces[i], pieceInstances[i], scratch);
            const uint32_t count = static_cast<uint32_t>(scratch.size() / kFloatsPerVertex) - first;
            gm.slots[batch.pieces[i]->Id()] = {first, count, batch.pieces[i]->Version(), static_cast<int32_t>(i), 0};
        }
        gm.vertexEnd = static_cast<uint32_t>(scratch.size() / kFloatsPerVertex);
        gm.vertexCapacity = gm.vertexEnd + gm.vertexEnd / kJoinRoomParts;
        gm.bakedPositions.resize(gm.vertexCapacity);
        for (size_t v = 0, i = 0; v + kFloatsPerVertex <= scratch.size(); v += kFloatsPerVertex, ++i) {
            gm.bakedPositions[i] = {scratch[v], scratch[v + 1], scratch[v + 2]};
        }
        scratch.resize(static_cast<size_t>(gm.vertexCapacity) * kFloatsPerVertex, 0.0f);
        gm.hidden.clear();
        gm.involved.assign(n, false);
        gm.coverFirst.assign(n + 1, 0);
        gm.coverIds.clear();
        gm.pending.assign(n, 0);
        gm.unsearched.assign(n, 0);
        gm.restCheckAt = 0;
        gm.wholeSearchDue = true;
        OrderedIndices(gm, batch, eye);
        gm.orderedFrom = eye;
        Upload(gm, scratch, scratchIndices);
        gm.indexCapacity = static_cast<uint32_t>(gm.indexCount);
        gm.indexCountAll = gm.indexCount;
        ++gm.generation;
        if (gm.search.valid()) {
            gm.searchStale = true; // the running search answers for another set; searched again after it
        } else {
            StartHiddenSearch(gm, batch);
        }
    }

    // Makes the merged geometry of a batch from `old`'s (another set of mostly the same pieces, or
    // this set's own before some of its pieces moved), keeping its buffers: pieces in their slots,
    // new ones appended, the moved ones baked again. A piece keeps the hidden faces it had while
    // every piece against them stays where it stood; the faces of a piece whose neighbour left or
    // moved are drawn again from this frame on, until the search finds the exact answer. Moved and
    // joining pieces are unsearched: they are looked at, with their neighbours, once they rest.
    // `sameSet`: `old` is this set itself before some pieces moved; a search under way for it
    // stays good unless one of its pieces moved (the caller says so).
    // False, with `old` untouched, when the new pieces do not fit in its vertex buffer.
    std::vector<int32_t> rebaseFrom;
    std::vector<uint8_t> rebaseStill;
    uint64_t rebaseStamp = 0;
    bool RebaseMerged(GlMesh& gm, GlMesh& old, const MeshBatch& batch, const InstanceData* pieceInstances, const glm::vec3& eye,
                      bool sameSet) {
        const size_t n = batch.pieces.size();
        // Where each piece was in the old set, and whether the new pieces fit.
        rebaseFrom.assign(n, -1);
        uint32_t appended = 0;
        for (size_t i = 0; i < n; ++i) {
            const Mesh& mesh = *batch.pieces[i];
            const auto it = old.slots.find(mesh.Id());
            if (it != old.slots.end() && it->second.version == mesh.Version() && it->second.vertexCount == mesh.positions().size()) {
                rebaseFrom[i] = it->second.setIndex;
            } else {
                appended += static_cast<uint32_t>(mesh.positions().size());
            }
        }
        if (old.vertexEnd + appended > old.vertexCapacity) return false;
        // The buffers change hands; the old set's pieces leave it.
        gm.vao = old.vao;
        gm.vbo = old.vbo;
        gm.ibo = old.ibo;
        old.vao = old.vbo = old.ibo = 0;
        gm.slots = std::move(old.slots);
        gm.bakedPositions = std::move(old.bakedPositions);
        gm.vertexEnd = old.vertexEnd;
        gm.vertexCapacity = old.vertexCapacity;
        gm.indexCapacity = old.indexCapacity;
        gm.indexVersion = old.indexVersion; // a shadow fill under way knows the buffer by its version
        for (uint64_t id : old.pieceId) gm.slots[id].setIndex = -1;
        const uint64_t stamp = ++rebaseStamp;
        rebaseStill.assign(n, 0);
        gm.pieceFirstVertex.resize(n);
        gm.pieceId.resize(n);
        gm.bakedWith.resize(n);
        glBindBuffer(GL_ARRAY_BUFFER, gm.vbo);
        for (size_t i = 0; i < n; ++i) {
            const Mesh& mesh = *batch.pieces[i];
            GlMesh::Slot* slot = nullptr;
            if (auto it = gm.slots.find(mesh.Id()); it != gm.slots.end() && it->second.version == mesh.Version() &&
                                                       it->second.vertexCount == mesh.positions().size()) {
                slot = &it->second;
            } else {
                slot = &gm.slots[mesh.Id()];
                *slot = {gm.vertexEnd, static_cast<uint32_t>(mesh.positions().size()), mesh.Version(), -1, 0};
                gm.vertexEnd += slot->vertexCount;
            }
            slot->setIndex = static_cast<int32_t>(i);
            gm.pieceFirstVertex[i] = slot->firstVertex;
            gm.pieceId[i] = mesh.Id();
            const int32_t from = rebaseFrom[i];
            if (from >= 0 && old.bakedWith[static_cast<size_t>(from)].model == pieceInstances[i].model) {
                rebaseStill[i] = 1;
                slot->stamp = stamp;
                gm.bakedWith[i] = old.bakedWith[static_cast<size_t>(from)]; // a new colour is baked by the caller
            } else {
                if (from >= 0) NotePieceMoved(mesh);
                gm.bakedWith[i] = pieceInstances[i];
                BakeIntoSlot(gm, slot->firstVertex, mesh, pieceInstances[i]);
            }
        }
        // The hidden faces that stay: those of a piece standing still whose every neighbour against
        // them stands still in the set too.
        gm.hidden.clear();
        gm.coverFirst.assign(1, 0);
        gm.coverIds.clear();
        gm.involved.assign(n, false);
        gm.pending.assign(n, 0);
        gm.unsearched.assign(n, 0);
        for (size_t i = 0; i < n; ++i) {
            const int32_t from = rebaseFrom[i];
            gm.unsearched[i] = !rebaseStill[i] || from < 0 || old.unsearched[static_cast<size_t>(from)];
        }
        gm.restCheckAt = 0;
        gm.wholeSearchDue = old.hidden.empty() || old.wholeSearchDue;
        if (!old.hidden.empty()) {
            // The old set's triangles start per piece where the ones before it end.
            oldTriangleStart.assign(old.pieceId.size() + 1, 0);
            for (size_t j = 0; j < old.pieceId.size(); ++j) oldTriangleStart[j + 1] = oldTriangleStart[j] + old.pieceTriangles[j];
            uint32_t triangles = 0;
            for (size_t i = 0; i < n; ++i) triangles += static_cast<uint32_t>(batch.pieces[i]->indices().size() / 3);
            gm.hidden.assign(triangles, false);
        }
        gm.pieceTriangles.resize(n);
        uint32_t firstTriangle = 0;
        for (size_t i = 0; i < n; ++i) {
            const uint32_t count = static_cast<uint32_t>(batch.pieces[i]->indices().size() / 3);
            gm.pieceTriangles[i] = count;
            const int32_t from = rebaseFrom[i];
            if (!old.hidden.empty() && rebaseStill[i] && from >= 0) {
                // Its neighbours that stand still in the set stay its neighbours; when one of them
                // left or moved, its faces are drawn and looked at again (pending).
                const size_t j = static_cast<size_t>(from);
                bool stays = true;
                for (uint32_t c = old.coverFirst[j]; c < old.coverFirst[j + 1]; ++c) {
                    const auto it = gm.slots.find(old.coverIds[c]);
                    if (it == gm.slots.end() || it->second.stamp != stamp) {
                        stays = false;
                        continue;
                    }
                    gm.coverIds.push_back(old.coverIds[c]);
                    gm.involved[i] = true;
                    gm.involved[static_cast<size_t>(it->second.setIndex)] = true;
                }
                if (stays) {
                    for (uint32_t t = 0; t < count; ++t) gm.hidden[firstTriangle + t] = old.hidden[oldTriangleStart[j] + t];
                }
                gm.pending[i] = !stays || old.pending[j];
            }
            gm.coverFirst.push_back(static_cast<uint32_t>(gm.coverIds.size()));
            firstTriangle += count;
        }
        gm.indexCountAll = static_cast<GLsizei>(firstTriangle * 3);
        OrderedIndices(gm, batch, eye);
        gm.orderedFrom = eye;
        UploadMergedIndices(gm);
        gm.generation = sameSet ? old.generation : old.generation + 1;
        if (old.search.valid()) {
            gm.search = std::move(old.search);
            if (sameSet) {
                gm.inSearch = std::move(old.inSearch);
                gm.searchStale = old.searchStale;
            } else {
                gm.searchStale = true; // it answers for the old set: searched again once it ends
            }
        } else {
            gm.searchStale = false;
            SearchAgain(gm, batch);
        }
        return true;
    }
    std::vector<uint32_t> oldTriangleStart;
    std::vector<uint64_t> rebaseIds;

    // Starts finding which triangles of the merged pieces (their baked positions) lie against
    // another piece's face, on a thread of its own: a large model takes milliseconds, which no
    // frame pays. Until the answer comes the faces known hidden stay left out, the rest drawn.
    // Pieces that moved lately are left out of it (they stay unsearched).
    void StartHiddenSearch(GlMesh& gm, const MeshBatch& batch) {
        std::vector<glm::vec3> positions(gm.bakedPositions.begin(), gm.bakedPositions.begin() + gm.vertexEnd);
        std::vector<uint32_t> indices, pieces, triangles;
        indices.reserve(static_cast<size_t>(gm.indexCountAll));
        pieces.reserve(static_cast<size_t>(gm.indexCountAll / 3));
        triangles.reserve(static_cast<size_t>(gm.indexCountAll / 3));
        gm.inSearch.assign(batch.pieces.size(), 0);
        uint32_t firstTriangle = 0;
        for (uint32_t i = 0; i < batch.pieces.size(); ++i) {
            const std::vector<uint32_t>& local = batch.pieces[i]->indices();
            gm.inSearch[i] = AtRest(*batch.pieces[i]);
            if (gm.inSearch[i]) {
                for (size_t t = 0; t + 2 < local.size(); t += 3) {
                    for (size_t k = 0; k < 3; ++k) indices.push_back(gm.pieceFirstVertex[i] + local[t + k]);
                    pieces.push_back(i);
                    triangles.push_back(firstTriangle + static_cast<uint32_t>(t / 3));
                }
            }
            firstTriangle += static_cast<uint32_t>(local.size() / 3);
        }
        gm.searchStale = false;
        gm.search = StartAside([positions = std::move(positions), indices = std::move(indices), pieces = std::move(pieces),
                                triangles = std::move(triangles), searched = gm.inSearch, generation = gm.generation]() mutable {
            HiddenAnswer answer;
            answer.hidden = FindHiddenFaces(positions, indices, pieces, nullptr, &answer.covers);
            answer.triangles = std::move(triangles);
            answer.pieces = std::move(pieces);
            answer.searched = std::move(searched);
            answer.generation = generation;
            return answer;
        });
    }

    // The frame each merged piece (by mesh id) was last baked at a new place; pieces never seen
    // moving are at rest. Entries go with their meshes.
    std::unordered_map<uint64_t, uint64_t> pieceMovedAt;
    static constexpr uint64_t kRestFrames = 30; // frames without a move before a piece hides faces
    void NotePieceMoved(const Mesh& piece) { pieceMovedAt[piece.Id()] = frame; }
    bool AtRest(const Mesh& piece) const {
        const auto it = pieceMovedAt.find(piece.Id());
        return it == pieceMovedAt.end() || it->second + kRestFrames <= frame;
    }

    // The pieces a search of part of the set answers for (`asked`, per piece): the pending ones
    // at rest, and the unsearched ones come to rest with every piece whose bounds touch theirs (a
    // piece that settled may cover their faces). Sets when to look again for pieces still moving
    // (restCheckAt). False when there is nothing to ask.
    bool PiecesToAsk(GlMesh& gm, const MeshBatch& batch, std::vector<uint8_t>& asked) {
        const size_t n = batch.pieces.size();
        asked.assign(n, 0);
        restedBounds.clear();
        gm.restCheckAt = std::numeric_limits<uint64_t>::max();
        bool any = false;
        for (size_t i = 0; i < n; ++i) {
            if (!gm.pending[i] && !gm.unsearched[i]) continue;
            if (const auto it = pieceMovedAt.find(batch.pieces[i]->Id()); it != pieceMovedAt.end() && frame < it->second + kRestFrames) {
                gm.restCheckAt = std::min(gm.restCheckAt, it->second + kRestFrames);
                continue;
            }
            asked[i] = 1;
            any = true;
            if (gm.unsearched[i]) restedBounds.push_back(PieceBounds(gm, batch, i));
        }
        if (restedBounds.empty()) return any;
        for (size_t i = 0; i < n; ++i) {
            if (asked[i] || gm.unsearched[i]) continue; // the unsearched ones left are moving
            const auto [lo, hi] = PieceBounds(gm, batch, i);
            for (const auto& [restedLo, restedHi] : restedBounds) {
                if (glm::all(glm::lessThanEqual(lo, restedHi + kTouchMargin)) && glm::all(glm::lessThanEqual(restedLo, hi + kTouchMargin))) {
                    asked[i] = 1;
                    break;
                }
            }
        }
        return true;
    }
    static constexpr float kTouchMargin = 4.0f * kPlaneTolerance; // m between bounds that may still touch
    std::vector<std::pair<glm::vec3, glm::vec3>> restedBounds;

    // The least and greatest corner of a piece of the set where it is baked, world space.
    std::pair<glm::vec3, glm::vec3> PieceBounds(const GlMesh& gm, const MeshBatch& batch, size_t i) const {
        const uint32_t first = gm.pieceFirstVertex[i];
        const size_t count = batch.pieces[i]->positions().size();
        glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
        for (size_t v = first; v < first + count; ++v) {
            lo = glm::min(lo, gm.bakedPositions[v]);
            hi = glm::max(hi, gm.bakedPositions[v]);
        }
        return {lo, hi};
    }

    // Starts a search of the `asked` pieces (PiecesToAsk) and their neighbours only (a cut opens a
    // few pieces of a big model: the search costs a fraction of the whole one on the thread beside
    // the frame).
    void StartPendingSearch(GlMesh& gm, const MeshBatch& batch, std::vector<uint8_t> asked) {
        const size_t n = batch.pieces.size();
        std::vector<uint8_t>& included = searchIncluded;
        included.assign(asked.begin(), asked.end());
        for (size_t i = 0; i < n; ++i) {
            if (!asked[i]) continue;
            for (uint32_t c = gm.coverFirst[i]; c < gm.coverFirst[i + 1]; ++c) {
                const auto it = gm.slots.find(gm.coverIds[c]);
                if (it != gm.slots.end() && it->second.setIndex >= 0) included[static_cast<size_t>(it->second.setIndex)] = 1;
            }
        }
        std::vector<glm::vec3> positions;
        std::vector<uint32_t> indices, triangles, pieces;
        uint32_t firstTriangle = 0;
        for (uint32_t i = 0; i < n; ++i) {
            const std::vector<uint32_t>& local = batch.pieces[i]->indices();
            if (included[i]) {
                const uint32_t base = static_cast<uint32_t>(positions.size());
                const uint32_t first = gm.pieceFirstVertex[i];
                positions.insert(positions.end(), gm.bakedPositions.begin() + first, gm.bakedPositions.begin() + first + batch.pieces[i]->positions().size());
                for (size_t t = 0; t + 2 < local.size(); t += 3) {
                    for (size_t k = 0; k < 3; ++k) indices.push_back(base + local[t + k]);
                    triangles.push_back(firstTriangle + static_cast<uint32_t>(t / 3));
                    pieces.push_back(i);
                }
            }
            firstTriangle += static_cast<uint32_t>(local.size() / 3);
        }
        gm.searchStale = false;
        gm.inSearch.assign(included.begin(), included.end());
        gm.search = StartAside([positions = std::move(positions), indices = std::move(indices), triangles = std::move(triangles),
                                pieces = std::move(pieces), asked = std::move(asked), generation = gm.generation]() mutable {
            HiddenAnswer answer;
            answer.hidden = FindHiddenFaces(positions, indices, pieces, nullptr, &answer.covers);
            std::erase_if(answer.covers, [&](const std::pair<uint32_t, uint32_t>& c) { return !asked[c.first]; });
            answer.triangles = std::move(triangles);
            answer.pieces = std::move(pieces);
            answer.asked = std::move(asked);
            answer.generation = generation;
            return answer;
        });
    }

    std::vector<uint8_t> searchIncluded;

    // Starts the search the set needs: the whole one while nothing is known of it, else one of
    // its pending and rested pieces, if any.
    void SearchAgain(GlMesh& gm, const MeshBatch& batch) {
        if (gm.hidden.empty() || gm.wholeSearchDue) {
            StartHiddenSearch(gm, batch);
        } else if (std::vector<uint8_t> asked; PiecesToAsk(gm, batch, asked)) {
            StartPendingSearch(gm, batch, std::move(asked));
        }
    }

    // Takes a finished search's answer: the hidden faces leave the index buffer. An answer for
    // another set, or made while pieces moved, is dropped and the search made again.
    void TakeHiddenSearch(GlMesh& gm, const MeshBatch& batch, const glm::vec3& eye) {
        if (!AsideReady(gm.search)) return;
        HiddenAnswer answer = gm.search.get();
        if (gm.searchStale || answer.generation != gm.generation) {
            SearchAgain(gm, batch);
            return;
        }
        const size_t n = batch.pieces.size();
        if (answer.asked.empty()) {
            gm.hidden.assign(static_cast<size_t>(gm.indexCountAll / 3), false);
            for (size_t k = 0; k < answer.triangles.size(); ++k) {
                if (answer.hidden[k]) gm.hidden[answer.triangles[k]] = true;
            }
            for (size_t i = 0; i < n; ++i) gm.unsearched[i] = !answer.searched[i];
            gm.coverFirst.assign(n + 1, 0);
            gm.coverIds.clear();
            for (const auto& [owner, against] : answer.covers) {
                gm.coverFirst[owner + 1]++;
                gm.coverIds.push_back(gm.pieceId[against]); // sorted by owner: in order of the ranges
            }
            for (size_t i = 0; i < n; ++i) gm.coverFirst[i + 1] += gm.coverFirst[i];
            gm.pending.assign(n, 0);
            gm.wholeSearchDue = false;
        } else {
            for (size_t k = 0; k < answer.triangles.size(); ++k) {
                if (answer.asked[answer.pieces[k]]) gm.hidden[answer.triangles[k]] = answer.hidden[k];
            }
            // The asked pieces' neighbours anew, the others' as they were.
            std::vector<uint32_t>& first = scratchFirstTriangle;
            first.assign(1, 0);
            std::vector<uint64_t>& ids = rebaseIds;
            ids.clear();
            size_t c = 0;
            for (size_t i = 0; i < n; ++i) {
                if (answer.asked[i]) {
                    for (; c < answer.covers.size() && answer.covers[c].first < i; ++c) {
                    }
                    for (; c < answer.covers.size() && answer.covers[c].first == i; ++c) ids.push_back(gm.pieceId[answer.covers[c].second]);
                    gm.pending[i] = 0;
                    gm.unsearched[i] = 0;
                } else {
                    ids.insert(ids.end(), gm.coverIds.begin() + gm.coverFirst[i], gm.coverIds.begin() + gm.coverFirst[i + 1]);
                }
                first.push_back(static_cast<uint32_t>(ids.size()));
            }
            gm.coverFirst.assign(first.begin(), first.end());
            std::swap(gm.coverIds, ids);
        }
        gm.involved.assign(n, false);
        for (size_t i = 0; i < n; ++i) {
            for (uint32_t c = gm.coverFirst[i]; c < gm.coverFirst[i + 1]; ++c) {
                const auto it = gm.slots.find(gm.coverIds[c]);
                if (it == gm.slots.end() || it->second.setIndex < 0) continue;
                gm.involved[i] = true;
                gm.involved[static_cast<size_t>(it->second.setIndex)] = true;
            }
        }
        OrderedIndices(gm, batch, eye);
        gm.orderedFrom = eye;
        UploadMergedIndices(gm);
        SearchAgain(gm, batch); // pieces that opened or rested meanwhile
    }

    // A merged set that was drawn lately and is drawn no more, holding most of `batch`'s pieces:
    // the set a cut left this one from.
    std::unordered_map<uint64_t, GlMesh>::iterator MergedPredecessor(const MeshBatch& batch) {
        auto best = merged.end();
        size_t bestShared = batch.pieces.size() / 2;
        for (auto it = merged.begin(); it != merged.end(); ++it) {
            const GlMesh& other = it->second;
            if (it->first == batch.mergeKey || !other.vao || other.slots.empty() || other.lastUsed >= frame) continue;
            size_t shared = 0;
            for (const Mesh* piece : batch.pieces) shared += other.slots.count(piece->Id());
            if (shared > bestShared) {
                bestShared = shared;
                best = it;
            }
        }
        return best;
    }

    static constexpr float kReorderDistance = 1.0f; // m the eye moves before the triangles are ordered again

    // The merged geometry of a batch, baked in world space. Made from the set it was cut from when
    // there is one (MergedPredecessor), else from nothing; afterwards only the pieces whose matrix
    // or colour changed are baked and uploaded again, so an intact model costs nothing per frame
    // and the vertex shader fetches no instance data. The pieces' triangles are drawn near to far
    // from `eye`: the depth test then spares the shading of what nearer pieces hide.
    // `changed` (when given) is set when the geometry was built or any piece baked again.
    GlMesh& MergedFor(const MeshBatch& batch, const std::vector<InstanceData>& instances, const glm::vec3& eye, bool* changed = nullptr) {
        GlMesh& gm = merged[batch.mergeKey];
        if (changed) *changed = !gm.vao;
        const InstanceData* pieceInstances = instances.data() + batch.firstInstance;
        if (!gm.vao) {
            const auto from = MergedPredecessor(batch);
            bool rebased = false;
            if (from != merged.end()) {
                GlMesh old = std::move(from->second);
                merged.erase(from);
                rebased = RebaseMerged(gm, old, batch, pieceInstances, eye, false);
                if (!rebased) {
                    old.Release();
                    if (old.search.valid()) abandonedSearches.push_back(std::move(old.search));
                }
            }
            if (!rebased) BuildMerged(gm, batch, pieceInstances, eye);
        } else {
            TakeHiddenSearch(gm, batch, eye);
            // A piece that moved is unsearched until it rests; when it moved away from faces it
            // hid, or that hid it, it opens them again. Only the move of a piece the running search
            // looks at makes its answer wrong (a piece starting to move, once).
            bool movedInvolved = false, movedSearched = false;
            for (size_t i = 0; i < batch.pieces.size(); ++i) {
                if (gm.bakedWith[i].model == pieceInstances[i].model) continue;
                NotePieceMoved(*batch.pieces[i]);
                gm.unsearched[i] = 1;
                gm.restCheckAt = std::min(gm.restCheckAt, frame + kRestFrames);
                movedInvolved = movedInvolved || gm.involved[i];
                movedSearched = movedSearched || (gm.search.valid() && i < gm.inSearch.size() && gm.inSearch[i]);
            }
            if (movedSearched) gm.searchStale = true;
            if (movedInvolved) {
                if (changed) *changed = true;
                GlMesh old = std::move(gm);
                gm = GlMesh{};
                const bool rebased = RebaseMerged(gm, old, batch, pieceInstances, eye, true);
                WRK_ASSERT(rebased, "a set's own pieces fit its own slots");
            } else if (!gm.search.valid() && gm.restCheckAt <= frame) {
                SearchAgain(gm, batch); // pieces that came to rest
            }
            if (glm::distance(gm.orderedFrom, eye) > kReorderDistance) {
                OrderedIndices(gm, batch, eye);
                gm.orderedFrom = eye;
                UploadMergedIndices(gm);
            }
        }
        glBindBuffer(GL_ARRAY_BUFFER, gm.vbo);
        for (size_t i = 0; i < batch.pieces.size(); ++i) {
            if (SameInstance(gm.bakedWith[i], pieceInstances[i])) continue;
            if (changed) *changed = true;
            gm.bakedWith[i] = pieceInstances[i];
            BakeIntoSlot(gm, gm.pieceFirstVertex[i], *batch.pieces[i], pieceInstances[i]);
        }
        gm.lastUsed = frame;
        return gm;
    }
    // Searches whose set is gone, left to end on their own thread (a future waits when dropped).
    std::vector<std::future<HiddenAnswer>> abandonedSearches;

    void BindTexture(GLint unit, const Texture* texture) {
        if (!texture) texture = Texture::White().get();
        if (texture->isRenderTarget()) {
            // A render texture's picture lives in its target; until a camera drew it, its pixels.
            if (auto it = renderTargets.find(texture->Id()); it != renderTargets.end()) {
                glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
                glBindTexture(GL_TEXTURE_2D, it->second.color);
                return;
            }
        }
        GlTexture& t = textures[texture->Id()];
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        if (!t.id) glGenTextures(1, &t.id);
        glBindTexture(GL_TEXTURE_2D, t.id);
        if (t.version != texture->Version()) {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width(), texture->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         texture->Pixels().data());
            const bool point = texture->filterMode == FilterMode::Point;
            const GLint wrap = texture->wrapMode == WrapMode::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
            if (texture->mipmaps && !point) {
                UploadMipLevels(texture->Pixels().data(), texture->width(), texture->height());
                // The nearest level, filtered within it: blending two levels costs a software rasteriser dearly.
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
            } else {
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, point ? GL_NEAREST : GL_LINEAR);
            }
            t.version = texture->Version();
        }
    }

    void UploadInstances(const std::vector<InstanceData>& instances) {
        if (instances.empty() || uploadedInstances == &instances) return;
        uploadedInstances = &instances;
        const int rows = static_cast<int>((instances.size() + kInstancesPerRow - 1) / kInstancesPerRow);
        glActiveTexture(GL_TEXTURE0 + kInstanceTextureUnit);
        glBindTexture(GL_TEXTURE_2D, instanceTexture);
        if (rows > instanceRows) {
            instanceRows = 1;
            while (instanceRows < rows) instanceRows *= 2;
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kInstanceTextureWidth, instanceRows, 0, GL_RGBA, GL_FLOAT, nullptr);
        }
        scratch.assign(static_cast<size_t>(rows) * kInstanceTextureWidth * 4, 0.0f);
        for (size_t i = 0; i < instances.size(); ++i) {
            float* out = &scratch[i * kTexelsPerInstance * 4];
            std::memcpy(out, glm::value_ptr(instances[i].model), 16 * sizeof(float));
            std::memcpy(out + 16, glm::value_ptr(instances[i].color), 4 * sizeof(float));
            out[20] = instances[i].surface;
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kInstanceTextureWidth, rows, GL_RGBA, GL_FLOAT, scratch.data());
    }

    // --- drawing a frame ----------------------------------------------------------------------

    // The sky lies on the far plane and is drawn after the opaque batches, depth-tested against
    // them, so only the pixels nothing covers are shaded (software rasterisers pay per pixel).
    void DrawSky(const FramePlan& plan, const CameraPass& pass) {
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        SetBlend(BlendMode::Opaque);
        sky.Use();
        sky.Set("uInvViewProj", glm::inverse(pass.viewProjection));
        sky.Set("uSkyTop", plan.skyTop);
        sky.Set("uSkyHorizon", plan.skyHorizon);
        sky.Set("uSkyGround", plan.skyGround);
        glBindVertexArray(skyVao);
        glDrawElements(GL_TRIANGLES, skyIndexCount, GL_UNSIGNED_INT, nullptr);
    }

    // --- the shadow map ---------------------------------------------------------------------

    // A depth picture the shadow pass draws into.
    struct DepthMap {
        GLuint fbo = 0, depth = 0;
        void Release() {
            if (fbo) glDeleteFramebuffers(1, &fbo);
            if (depth) glDeleteTextures(1, &depth);
            fbo = depth = 0;
        }
        bool Make(int size) {
            glGenTextures(1, &depth);
            glActiveTexture(GL_TEXTURE0 + kShadowTextureUnit);
            glBindTexture(GL_TEXTURE_2D, depth);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
            SetShadowSampling();
            glActiveTexture(GL_TEXTURE0);
            glGenFramebuffers(1, &fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
            const GLenum noColour = GL_NONE; // glDrawBuffers: the one form GLES 3.0 has too
            glDrawBuffers(1, &noColour);
            glReadBuffer(GL_NONE);
            const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return complete;
        }
    };
    // Two maps: the front one is what frames sample; while what casts moves, the other is filled a
    // part each frame (ShadowFill) and becomes the front one two frames after its last part, so no
    // frame pays a whole pass. A map is never sampled while a frame that drew into it may still be
    // in flight, nor cleared while one that sampled it may: the rasteriser would first finish every
    // frame queued before (the frame thread would wait a whole frame's drawing every few frames).
    static constexpr int kShadowMaps = 2;
    static constexpr uint64_t kShadowSettleFrames = 2; // frames in flight at most
    DepthMap shadowMaps[kShadowMaps];
    int frontShadow = 0;
    int retiredShadow = 1;  // the front map before the current one
    uint64_t retiredAt = 0; // the first frame that no longer sampled it
    int fillingShadow = 1;  // the map the running fill draws into
    struct FinishedShadow {
        int map = -1; // -1: none waiting
        uint64_t frame = 0;
        glm::mat4 lookup{1.0f};
        Bounds casters;
        glm::vec3 light{0.0f, -1.0f, 0.0f};
    } finishedShadow;
    // Per map, the frame it was last drawn into and last sampled; and the fewest frames seen
    // between a fill's part and a frame sampling that map, and between a frame sampling a map and
    // a fill drawing into it (what ShadowMapGaps reports).
    uint64_t mapDrawnAt[kShadowMaps] = {}, mapSampledAt[kShadowMaps] = {};
    bool mapSampled[kShadowMaps] = {};
    uint64_t fewestDrawnToSampled = UINT64_MAX, fewestSampledToDrawn = UINT64_MAX;
    bool mapFilled[kShadowMaps] = {};
    GLuint SampleShadow() {
        const int front = frontShadow;
        if (mapFilled[front]) fewestDrawnToSampled = std::min(fewestDrawnToSampled, frame - mapDrawnAt[front]);
        mapSampled[front] = true;
        mapSampledAt[front] = frame;
        return shadowMaps[front].depth;
    }
    // The map a new fill may draw into: neither the front one nor one waiting to become it, and no
    // frame in flight samples it (the frame before `retiredAt` is done once the next one began);
    // -1 while there is none.
    int FreeShadowMap() const {
        for (int i = 0; i < kShadowMaps; ++i) {
            if (i == frontShadow || i == finishedShadow.map) continue;
            if (i != retiredShadow || frame > retiredAt) return i;
        }
        return -1;
    }
    // Shows the finished map once the frames that drew it are done.
    void ShowFinishedShadow() {
        if (finishedShadow.map < 0 || frame < finishedShadow.frame + kShadowSettleFrames) return;
        retiredShadow = frontShadow;
        retiredAt = frame;
        frontShadow = finishedShadow.map;
        frontLookup = finishedShadow.lookup;
        frontCasters = finishedShadow.casters;
        frontLight = finishedShadow.light;
        finishedShadow.map = -1;
    }
    glm::mat4 frontLookup{0.0f}; // world to the front map's texture space, bias applied
    Bounds frontCasters;         // what the front map was fitted to
    glm::vec3 frontLight{0.0f, -1.0f, 0.0f}; // the direction the light travelled for it

    bool EnsureShadowTarget(int size) {
        if (std::all_of(std::begin(shadowMaps), std::end(shadowMaps), [](const DepthMap& map) { return map.fbo != 0; }) && shadowSize == size) return true;
        for (DepthMap& map : shadowMaps) map.Release();
        shadowSize = size;
        shadowDrawnFrom = 0;
        shadowNeverDrawn = true;
        shadowFill.active = false;
        finishedShadow.map = -1;
        frontShadow = 0;
        retiredShadow = 1;
        retiredAt = 0;
        for (int i = 0; i < kShadowMaps; ++i) mapSampled[i] = mapFilled[i] = false;
        if (!std::all_of(std::begin(shadowMaps), std::end(shadowMaps), [size](DepthMap& map) { return map.Make(size); })) {
            Log::Error("[Render] the shadow map's framebuffer is incomplete; the scene is drawn without shadows");
            for (DepthMap& map : shadowMaps) map.Release();
            return false;
        }
        return true;
    }

    // A map filled over ShadowPlan::movingInterval frames, part `part` of `parts` this frame: each
    // merged caster's triangles in even slices of its index buffer as it was when the fill began
    // (one made, its faces left out or put in another order since is drawn whole, once); instanced
    // casters whole in the last part. Fitted once, at the start, so every part lands where the
    // others did.
    struct ShadowFill {
        bool active = false;
        int part = 0, parts = 1;
        glm::mat4 lightViewProjection{1.0f}, lookup{1.0f};
        Bounds casters;
        glm::vec3 light{0.0f, -1.0f, 0.0f};
        uint64_t from = 0;                             // the still casters' hash at the start; 0: something moved
        std::unordered_map<uint64_t, uint32_t> sliced; // merge key → its index buffer's version at the start
        std::vector<uint64_t> whole;                   // merge keys drawn whole in this fill
    };
    ShadowFill shadowFill;

    void DrawShadowCasters(const CameraPass& pass, const glm::mat4& lightViewProjection, const std::vector<const MeshBatch*>& batches,
                           ShadowFill* fill = nullptr) {
        for (const MeshBatch* b : batches) {
            if (fill && !b->merged() && fill->part + 1 < fill->parts) continue;
            GLsizei first = 0, count = 0;
            const GlMesh* gm = nullptr;
            if (b->merged()) {
                gm = &MergedFor(*b, pass.instances, pass.position);
                count = gm->indexCount;
                if (fill) {
                    const auto it = fill->sliced.find(b->mergeKey);
                    if (it != fill->sliced.end() && it->second == gm->indexVersion) {
                        const GLsizei triangles = gm->indexCount / 3;
                        const GLsizei from = triangles * fill->part / fill->parts, to = triangles * (fill->part + 1) / fill->parts;
                        first = from * 3;
                        count = (to - from) * 3;
                    } else if (std::find(fill->whole.begin(), fill->whole.end(), b->mergeKey) != fill->whole.end()) {
                        continue;
                    } else {
                        fill->whole.push_back(b->mergeKey);
                    }
                }
                if (count == 0) continue;
            } else {
                gm = &MeshFor(*b->mesh);
            }
            Program& p = shadowPrograms[b->merged() ? 1 : 0];
            p.Use();
            p.Set("uViewProj", lightViewProjection);
            p.Set("uInstances", kInstanceTextureUnit);
            p.Set("uFirstInstance", static_cast<int>(b->firstInstance));
            glBindVertexArray(gm->vao);
            if (b->merged()) {
                glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, reinterpret_cast<const void*>(static_cast<size_t>(first) * sizeof(uint32_t)));
            } else {
                glDrawElementsInstanced(GL_TRIANGLES, gm->indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(b->instanceCount));
            }
        }
    }

    // Brings the shadow map up to date from the casting batches of the plan's caster pass and
    // returns the depth texture to sample (0: no map this frame). A batch moved when its merged
    // pieces were baked again this frame (instanced batches count as moving when their placements
    // differ from the last frame's). The first map is drawn whole at once. After that, while
    // something moves, the next map is filled a part a frame over ShadowPlan::movingInterval frames
    // and then shown; with nothing moving one more fill follows whenever the set of batches or the
    // light's view changed, so a model standing still costs no shadow pass at all.
    GLuint DrawShadowMap(const FramePlan& plan) {
        const ShadowPlan& sp = plan.shadow;
        if (!sp.enabled || sp.casterPass < 0 || shadowFailed) return 0;
        if (!EnsureShadowTarget(sp.resolution)) {
            shadowFailed = true;
            return 0;
        }
        const CameraPass& pass = plan.cameras[static_cast<size_t>(sp.casterPass)];
        UploadInstances(pass.instances);
        uint64_t from = 0xCBF29CE484222325ull;
        const auto mix = [&from](uint64_t v) { from ^= v + 0x9E3779B97F4A7C15ull + (from << 6) + (from >> 2); };
        const float* lightView = glm::value_ptr(sp.lightViewProjection);
        for (int i = 0; i < 16; ++i) {
            uint32_t bits = 0;
            std::memcpy(&bits, lightView + i, sizeof bits);
            mix(bits);
        }
        stillCasters.clear();
        movingCasters.clear();
        if (instancedPlacements.size() > 256) instancedPlacements.clear(); // batches long gone
        for (const MeshBatch& b : pass.opaque) {
            if (!b.castsShadow) continue;
            if (!b.merged()) {
                // Moving when its instances' placements differ from the last frame's.
                uint64_t placed = 0xCBF29CE484222325ull;
                const InstanceData* first = pass.instances.data() + b.firstInstance;
                for (uint32_t i = 0; i < b.instanceCount; ++i) {
                    const float* f = glm::value_ptr(first[i].model);
                    for (int k = 0; k < 16; ++k) {
                        uint32_t bits = 0;
                        std::memcpy(&bits, f + k, sizeof bits);
                        placed ^= bits + 0x9E3779B97F4A7C15ull + (placed << 6) + (placed >> 2);
                    }
                }
                const uint64_t key = b.mesh->Id() * 0x9E3779B97F4A7C15ull ^ b.material->Id();
                const auto [it, added] = instancedPlacements.try_emplace(key, placed);
                const bool moved = !added && it->second != placed;
                it->second = placed;
                (moved ? movingCasters : stillCasters).push_back(&b);
                if (!moved) {
                    mix(key);
                    mix(placed);
                }
                continue;
            }
            const auto known = merged.find(b.mergeKey);
            const bool built = known != merged.end() && known->second.vao;
            bool baked = false;
            MergedFor(b, pass.instances, pass.position, &baked);
            if (built && baked) {
                movingCasters.push_back(&b);
            } else {
                // Its faces count too: the faces found hidden leave it, and their shadow with them.
                stillCasters.push_back(&b);
                mix(b.mergeKey);
                mix(static_cast<uint64_t>(known != merged.end() ? known->second.indexCount : 0));
            }
        }
        ShowFinishedShadow();
        const bool moving = !movingCasters.empty();
        const bool fillDue = !shadowFill.active && (moving || from != shadowDrawnFrom) && FreeShadowMap() >= 0;
        if (!shadowNeverDrawn && !shadowFill.active && !fillDue) return SampleShadow();
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, shadowSize, shadowSize);
        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
        SetBlend(BlendMode::Opaque);
        // The faces turned away from the light: a lit face never shades itself, so no acne.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        if (shadowNeverDrawn) {
            shadowNeverDrawn = false;
            shadowDrawnFrom = moving ? 0 : from;
            glBindFramebuffer(GL_FRAMEBUFFER, shadowMaps[frontShadow].fbo);
            glClear(GL_DEPTH_BUFFER_BIT);
            DrawShadowCasters(pass, sp.lightViewProjection, stillCasters);
            DrawShadowCasters(pass, sp.lightViewProjection, movingCasters);
            frontLookup = sp.lookup;
            frontCasters = sp.casters;
            frontLight = plan.lightDirection;
            ++shadowPasses;
        } else {
            ShadowFill& fill = shadowFill;
            if (fillDue) {
                fillingShadow = FreeShadowMap();
                fill.active = true;
                fill.part = 0;
                fill.parts = std::max(sp.movingInterval, 1);
                fill.lightViewProjection = sp.lightViewProjection;
                fill.lookup = sp.lookup;
                fill.casters = sp.casters;
                fill.light = plan.lightDirection;
                fill.from = from;
                fill.sliced.clear();
                fill.whole.clear();
                for (const auto* list : {&stillCasters, &movingCasters}) {
                    for (const MeshBatch* b : *list) {
                        if (b->merged()) fill.sliced[b->mergeKey] = merged[b->mergeKey].indexVersion;
                    }
                }
            }
            if (moving) fill.from = 0;
            glBindFramebuffer(GL_FRAMEBUFFER, shadowMaps[fillingShadow].fbo);
            if (fill.part == 0) glClear(GL_DEPTH_BUFFER_BIT);
            if (mapSampled[fillingShadow]) fewestSampledToDrawn = std::min(fewestSampledToDrawn, frame - mapSampledAt[fillingShadow]);
            mapFilled[fillingShadow] = true;
            mapDrawnAt[fillingShadow] = frame;
            DrawShadowCasters(pass, fill.lightViewProjection, stillCasters, &fill);
            DrawShadowCasters(pass, fill.lightViewProjection, movingCasters, &fill);
            ++shadowParts;
            if (++fill.part == fill.parts) {
                fill.active = false;
                finishedShadow = {fillingShadow, frame, fill.lookup, fill.casters, fill.light};
                shadowDrawnFrom = fill.from;
                ++shadowPasses;
            }
        }
        glCullFace(GL_BACK);
        return SampleShadow();
    }
    std::vector<const MeshBatch*> stillCasters, movingCasters;
    bool shadowNeverDrawn = true; // the map holds nothing yet (made, or made again at a new size)
    std::unordered_map<uint64_t, uint64_t> instancedPlacements; // instanced casting batch → its placements' hash
    bool shadowFailed = false;
    uint64_t shadowPasses = 0; // shadow maps completed since start
    uint64_t shadowParts = 0;  // parts of fills drawn since start

    // The surface set's layers as a texture array behind a white layer 0, uploaded when the set changes.
    void EnsureSurfaceArray(const SurfacePlan& surfaces) {
        if (surfaces.layers == 0 || surfaceArrayOf == surfaces.id) return;
        surfaceArrayOf = surfaces.id;
        if (!surfaceArray) glGenTextures(1, &surfaceArray);
        glActiveTexture(GL_TEXTURE0 + kSurfaceTextureUnit);
        glBindTexture(GL_TEXTURE_2D_ARRAY, surfaceArray);
        const int n = surfaces.size;
        std::vector<uint8_t> pixels(static_cast<size_t>(n) * static_cast<size_t>(n) * 4, 255);
        pixels.insert(pixels.end(), surfaces.pixels->begin(), surfaces.pixels->end());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, n, n, surfaces.layers + 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // One level, filtered: without mipmaps a software rasteriser works out no level per pixel,
        // and the models stand close enough that their textures are hardly minified.
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glActiveTexture(GL_TEXTURE0);
        surfaceRepeats[0] = 1.0f;
        for (int i = 0; i + 1 < kSurfaceRepeatSlots; ++i) surfaceRepeats[i + 1] = i < surfaces.layers ? (*surfaces.repeats)[static_cast<size_t>(i)] : 1.0f;
    }

    void SetMeshUniforms(Program& p, const FramePlan& plan, const CameraPass& pass, const MeshBatch& batch, int texture) {
        const Material& mat = *batch.material;
        p.Use();
        p.Set("uViewProj", pass.viewProjection);
        p.Set("uInstances", kInstanceTextureUnit);
        p.Set("uFirstInstance", static_cast<int>(batch.firstInstance));
        p.Set("uUvTransform", UvTransform(mat));
        p.Set("uMainTex", kMainTextureUnit);
        p.Set("uColor", mat.color);
        p.Set("uLightDir", plan.lightDirection);
        p.Set("uLightColor", plan.lightColor);
        p.Set("uSkyAmbient", plan.skyAmbient);
        p.Set("uGroundAmbient", plan.groundAmbient);
        p.Set("uHorizon", plan.skyHorizon);
        const float fadeLength = std::max(plan.horizonFade.y - plan.horizonFade.x, 0.001f);
        p.Set("uHorizonFade", glm::vec2(plan.horizonFade.x, 1.0f / fadeLength));
        p.Set("uShadowMap", kShadowTextureUnit);
        p.Set("uShadowLookup", shadowThisFrame ? frontLookup : glm::mat4(0.0f));
        p.Set("uShadowStrength", shadowThisFrame ? plan.shadow.strength : 0.0f);
        p.Set("uEmission", mat.emission);
        p.Set("uCameraPos", pass.position);
        p.Set("uSpecular", mat.specular);
        if (texture == 2) {
            p.Set("uSurfaces", kSurfaceTextureUnit);
            glUniform1fv(p.U("uSurfaceRepeats"), kSurfaceRepeatSlots, surfaceRepeats);
        }
    }

    // Where this frame's shadow map can darken an instanced batch that casts no shadow (a ground):
    // beyond that rectangle it is drawn without the lookup. Unbounded: drawn with it everywhere.
    ShadowReach ReachOf(const CameraPass& pass, const MeshBatch& batch, int shade) const {
        if (!shadowThisFrame || !shadowReachUsed || batch.castsShadow || batch.merged() || shade == 1 || batch.material->IsTransparent() ||
            batch.instanceCount == 0) {
            return {};
        }
        const InstanceData* first = pass.instances.data() + batch.firstInstance;
        Bounds box = batch.mesh->bounds().Transformed(first[0].model);
        for (uint32_t i = 1; i < batch.instanceCount; ++i) {
            const Bounds b = batch.mesh->bounds().Transformed(first[i].model);
            box = Bounds::FromMinMax(glm::min(box.min(), b.min()), glm::max(box.max(), b.max()));
        }
        const glm::ivec4 vp = passViewport;
        ShadowReach reach = FindShadowReach(frontCasters, frontLight, box, pass.viewProjection, {vp.z, vp.w});
        reach.rect.x += vp.x;
        reach.rect.y += vp.y;
        return reach;
    }

    void DrawMeshBatch(const FramePlan& plan, const CameraPass& pass, const MeshBatch& batch) {
        const Material& mat = *batch.material;
        const int shade = mat.shader == MaterialShader::Lit         ? 0
                          : mat.shader == MaterialShader::Glow      ? 2
                          : mat.shader == MaterialShader::VertexLit ? gl::kVertexLitShade
                                                                    : 1;
        const int texture = batch.surfaced && shade != 1 ? 2 : mat.texture ? 1 : 0;
        Program& p = meshPrograms[batch.merged() ? 1 : 0][shade][texture];
        BindTexture(kMainTextureUnit, mat.texture.get());
        if (mat.cull == CullMode::Back) {
            glEnable(GL_CULL_FACE);
        } else {
            glDisable(GL_CULL_FACE);
        }
        SetBlend(mat.blend);
        if (batch.merged()) {
            SetMeshUniforms(p, plan, pass, batch, texture);
            const GlMesh& gm = MergedFor(batch, pass.instances, pass.position);
            glBindVertexArray(gm.vao);
            glDrawElements(GL_TRIANGLES, gm.indexCount, GL_UNSIGNED_INT, nullptr);
            return;
        }
        const GlMesh& gm = MeshFor(*batch.mesh);
        glBindVertexArray(gm.vao);
        const auto draw = [&] {
            glDrawElementsInstanced(GL_TRIANGLES, gm.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(batch.instanceCount));
        };
        const ShadowReach reach = ReachOf(pass, batch, shade);
        const glm::ivec4 vp = passViewport, r = reach.rect;
        if (!reach.bounded || r == vp) {
            SetMeshUniforms(p, plan, pass, batch, texture);
            draw();
            return;
        }
        // The map's reach with the lookup, the bands around it (below, above, left, right) without.
        if (r.z > 0) {
            SetMeshUniforms(p, plan, pass, batch, texture);
            glScissor(r.x, r.y, r.z, r.w);
            draw();
        }
        SetMeshUniforms(unshadowedPrograms[shade][texture], plan, pass, batch, texture);
        const std::array<glm::ivec4, 4> bands = r.z > 0 ? std::array<glm::ivec4, 4>{glm::ivec4{vp.x, vp.y, vp.z, r.y - vp.y},
                                                                      glm::ivec4{vp.x, r.y + r.w, vp.z, vp.y + vp.w - r.y - r.w},
                                                                      glm::ivec4{vp.x, r.y, r.x - vp.x, r.w},
                                                                      glm::ivec4{r.x + r.z, r.y, vp.x + vp.z - r.x - r.z, r.w}}
                                            : std::array<glm::ivec4, 4>{vp, glm::ivec4{0}, glm::ivec4{0}, glm::ivec4{0}};
        for (const glm::ivec4& band : bands) {
            if (band.z <= 0 || band.w <= 0) continue;
            glScissor(band.x, band.y, band.z, band.w);
            draw();
            ++unshadowedBands;
        }
        glScissor(vp.x, vp.y, vp.z, vp.w);
    }
    glm::ivec4 passViewport{0};   // the viewport of the camera being drawn (its scissor too)
    bool shadowReachUsed = true;  // false: surfaces that cast no shadow look the map up everywhere
    uint64_t unshadowedBands = 0; // draws of a surface's part beyond the map's reach since start

    // Puts quads (4 vertices each) into the quad buffer, growing the shared index buffer as needed.
    void UploadQuads(const std::vector<Vertex2D>& vertices) {
        // The one quad buffer serves particles, world quads and overlay in turn, and each upload
        // replaces the last. A caller must therefore draw its quads before the next upload. Leaves
        // quadVao bound for that draw.
        const size_t quads = vertices.size() / 4;
        glBindVertexArray(quadVao);
        glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex2D)), vertices.data(), GL_STREAM_DRAW);
        if (quads > quadIboQuads) {
            // At least doubles: from 100, a need of 101 gives 200, and a need of 500 gives 500.
            quadIboQuads = std::max<size_t>(quads, quadIboQuads * 2);
            scratchIndices.clear();
            for (uint32_t q = 0; q < quadIboQuads; ++q) {
                const uint32_t b = q * 4; // bottom-left, top-left, top-right, bottom-right
                // Two triangles that share the diagonal; quad 1 becomes 4, 5, 6 and 4, 6, 7.
                scratchIndices.insert(scratchIndices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
            }
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratchIndices.size() * sizeof(uint32_t)),
                         scratchIndices.data(), GL_STATIC_DRAW);
        }
    }

    // Quads of the plain white texture need no sampling; only clipped ones test the clip per pixel.
    Program& QuadProgram(const Texture* texture, bool clipped) {
        // Null and the white texture come to the same thing, as BindTexture replaces null with
        // white.
        const bool textured = texture && texture != Texture::White().get();
        return quadPrograms[textured ? 1 : 0][clipped ? 1 : 0];
    }

    // Draws 2D batches in list order. The depth test is left as the caller set it: on for world
    // quads, which meshes can hide, and off for the overlay.
    void DrawQuads(const std::vector<Vertex2D>& vertices, const std::vector<QuadBatch>& batches, const glm::mat4& matrix,
                   float pixelScale) {
        if (batches.empty()) return;
        UploadQuads(vertices);
        glDisable(GL_CULL_FACE);
        SetBlend(BlendMode::Transparent);
        for (const QuadBatch& b : batches) {
            Program& quad = QuadProgram(b.texture, b.clipped);
            quad.Use();
            quad.Set("uMatrix", matrix);
            quad.Set("uPixelScale", pixelScale);
            quad.Set("uTex", kMainTextureUnit);
            BindTexture(kMainTextureUnit, b.texture);
            // The last argument is a byte offset into the index buffer: six indices of 4 bytes per
            // quad, so firstQuad 10 starts at byte 240.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quadCount * 6), GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(static_cast<size_t>(b.firstQuad) * 6 * sizeof(uint32_t)));
        }
    }

    // Particles: depth-tested against the meshes, not writing depth, blended as their material says.
    void DrawParticles(const CameraPass& pass) {
        if (pass.particleBatches.empty()) return;
        // One upload holds the particles of all batches; firstQuad then picks each batch's part.
        UploadQuads(pass.particleVertices);
        glDisable(GL_CULL_FACE);
        for (const ParticleBatch& b : pass.particleBatches) {
            Program& quad = QuadProgram(b.material->texture.get(), false); // particles are never clipped
            quad.Use();
            quad.Set("uMatrix", pass.viewProjection);
            quad.Set("uPixelScale", 1.0f);
            quad.Set("uTex", kMainTextureUnit);
            SetBlend(b.material->blend);
            BindTexture(kMainTextureUnit, b.material->texture.get());
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quadCount * 6), GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(static_cast<size_t>(b.firstQuad) * 6 * sizeof(uint32_t)));
        }
    }

    // Filters `source` through a material into the target that is bound, which must not be the
    // source itself. One triangle covers the viewport, and the scissor cuts it to the camera's
    // part.
    void DrawImagePass(const Material& mat, const Target& source, const glm::ivec4& viewport) {
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        SetBlend(mat.blend);
        image.Use();
        image.Set("uSource", 2);
        image.Set("uMainTex", kMainTextureUnit);
        image.Set("uColor", mat.color);
        image.Set("uUvTransform", UvTransform(mat));
        const glm::vec2 size = source.size;
        // The viewport as a fraction of the source picture. The right half of 1280 × 720, (640, 0,
        // 640, 720), becomes (0.5, 0, 0.5, 1).
        image.Set("uSourceRect", glm::vec4(viewport.x / size.x, viewport.y / size.y, viewport.z / size.x, viewport.w / size.y));
        BindTexture(kMainTextureUnit, mat.texture.get());
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, source.color);
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        // The picture may be drawn into next; a texture that is both sampled and drawn into gives
        // undefined results.
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
    }

    // The scissor repeats the viewport because glClear ignores the viewport: without it, a camera
    // that covers part of the screen would clear all of it.
    void BindTarget(GLuint fbo, const glm::ivec4& viewport) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(viewport.x, viewport.y, viewport.z, viewport.w);
        glEnable(GL_SCISSOR_TEST);
        glScissor(viewport.x, viewport.y, viewport.z, viewport.w);
    }

    // The picture a texture camera draws into, made (or remade) at the texture's size.
    Target* TargetFor(const Texture& texture) {
        Target& t = renderTargets[texture.Id()];
        if (!t.Ensure({texture.width(), texture.height()})) {
            if (!reportedTarget) Log::Error("[Render] a render texture's framebuffer is incomplete; its camera will not draw");
            reportedTarget = true;
            return nullptr;
        }
        return &t;
    }

    // A camera's viewport in the picture it draws into, at the render scale.
    static glm::ivec4 Scaled(const glm::ivec4& vp, float scale) {
        // Scales the edges and takes the size from them, so neighbours still meet. At 0.5,
        // viewports 0 to 101 and 101 to 202 become 0 to 51 and 51 to 101, without gap or overlap.
        // The size is held at 1 or more, so a tiny viewport does not vanish.
        if (scale >= 1.0f) return vp;
        const auto at = [scale](int v) { return static_cast<int>(std::lround(static_cast<float>(v) * scale)); };
        const int x0 = at(vp.x), y0 = at(vp.y);
        return {x0, y0, std::max(1, at(vp.x + vp.z) - x0), std::max(1, at(vp.y + vp.w) - y0)};
    }

    // A screen camera that draws nothing and clears no colour (the UI's camera, whose canvases the
    // overlay draws) would only clear depth: skipped when no screen camera after it draws over the
    // depth it leaves (each clears its own), which saves a whole-screen depth clear a frame.
    static bool LeavesNoMark(const FramePlan& plan, const CameraPass& pass) {
        const bool drawsNothing = pass.opaque.empty() && pass.transparent.empty() && pass.particleBatches.empty() &&
                                  pass.worldQuadBatches.empty() && pass.imagePasses.empty();
        if (!drawsNothing || pass.target || pass.clearFlags == CameraClearFlags::SolidColor || pass.clearFlags == CameraClearFlags::Skybox) {
            return false;
        }
        bool later = false;
        for (const CameraPass& other : plan.cameras) {
            if (later && !other.target && other.clearFlags == CameraClearFlags::Nothing) return false;
            later = later || &other == &pass;
        }
        return true;
    }
    uint64_t skippedCameras = 0;

    // Draws one camera into `picture` (a framebuffer holding every camera's picture so far), or into
    // its render texture's own picture at full scale when it has one.
    void DrawCamera(const FramePlan& plan, const CameraPass& pass, GLuint screenPicture, float screenScale) {
        // A texture that already holds this picture keeps it.
        if (pass.unchanged && pass.target && renderTargets.count(pass.target->Id()) > 0) return;
        Target* textureTarget = pass.target ? TargetFor(*pass.target) : nullptr;
        if (pass.target && !textureTarget) return;
        if (textureTarget) ++targetPictures[pass.target->Id()];
        const GLuint picture = textureTarget ? textureTarget->fbo : screenPicture;
        const float scale = textureTarget ? 1.0f : screenScale;
        const bool post = !pass.imagePasses.empty() && !textureTarget;
        if (post) {
            postA.Ensure(plan.screen);
            postB.Ensure(plan.screen);
        }
        const GLuint target = post ? postA.fbo : picture;
        const glm::ivec4 vp = Scaled(pass.viewport, scale);
        if (post && (pass.clearFlags == CameraClearFlags::Depth || pass.clearFlags == CameraClearFlags::Nothing)) {
            // The camera draws over what the picture holds; give its side picture the same start.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, picture);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, postA.fbo);
            glDisable(GL_SCISSOR_TEST);
            glBlitFramebuffer(vp.x, vp.y, vp.x + vp.z, vp.y + vp.w, vp.x, vp.y, vp.x + vp.z, vp.y + vp.w, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        BindTarget(target, vp);
        passViewport = vp;
        glDepthMask(GL_TRUE);
        switch (pass.clearFlags) {
        case CameraClearFlags::Skybox:
            glClear(GL_DEPTH_BUFFER_BIT); // the sky fills the colour after the opaque batches
            break;
        case CameraClearFlags::SolidColor:
            glClearColor(pass.backgroundColor.r, pass.backgroundColor.g, pass.backgroundColor.b, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Nothing:
            break;
        }

        UploadInstances(pass.instances);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        for (const MeshBatch& b : pass.opaque) DrawMeshBatch(plan, pass, b);
        if (pass.clearFlags == CameraClearFlags::Skybox) DrawSky(plan, pass);
        glDepthMask(GL_FALSE);
        for (const MeshBatch& b : pass.transparent) DrawMeshBatch(plan, pass, b);
        DrawParticles(pass);
        DrawQuads(pass.worldQuadVertices, pass.worldQuadBatches, pass.viewProjection, scale);

        if (post) {
            Target* source = &postA;
            Target* spare = &postB;
            for (size_t i = 0; i < pass.imagePasses.size(); ++i) {
                const bool last = i + 1 == pass.imagePasses.size();
                BindTarget(last ? picture : spare->fbo, vp);
                DrawImagePass(*pass.imagePasses[i], *source, vp);
                if (!last) std::swap(source, spare);
            }
        }
        glDisable(GL_SCISSOR_TEST);
    }

    // Shows the frame; a picture kept apart from the surface is copied in, scaled to fit and
    // letterboxed in black.
    void Present(const FramePlan& plan, bool inSurface) {
        if (!inSurface && framebuffer.exists) {
            const glm::ivec2 drawable = surface.DrawableSize();
            glBindFramebuffer(GL_READ_FRAMEBUFFER, screen.fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glDisable(GL_SCISSOR_TEST);
            glViewport(0, 0, drawable.x, drawable.y);
            const Rect box = Screen::Letterbox(drawable);
            const GLint x0 = static_cast<GLint>(box.x), y0 = static_cast<GLint>(box.y);
            const GLint x1 = static_cast<GLint>(box.xMax() + 0.5f), y1 = static_cast<GLint>(box.yMax() + 0.5f);
            const bool exact = x1 - x0 == plan.screen.x && y1 - y0 == plan.screen.y;
            // Black bars only where the picture does not cover the window.
            if (x0 > 0 || y0 > 0 || x1 < drawable.x || y1 < drawable.y) {
                glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
                glClear(GL_COLOR_BUFFER_BIT);
            }
            glBlitFramebuffer(0, 0, plan.screen.x, plan.screen.y, x0, y0, x1, y1, GL_COLOR_BUFFER_BIT, exact ? GL_NEAREST : GL_LINEAR);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // Showing a single-buffered offscreen surface does nothing, so its frames queue up for the
        // rasteriser, which draws them in batches (the fastest way through a scripted run; Capture
        // waits for them). A frame whose time is used is fenced instead: at most two frames are in
        // flight, so each frame's time holds its own drawing and no queue builds up to stall later.
        const auto start = std::chrono::steady_clock::now();
        if (plan.timed && gl::FramesFenced()) {
            FenceFrame();
        } else {
            DropFrameFences();
        }
        surface.Present();
        waitedMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

    // Ends a timed frame: fences its commands, hands them to the driver, then waits for the frame
    // before it to be drawn. So at most two frames are in flight: the one the GPU draws and the
    // one the CPU builds next.
    void FenceFrame() {
        GLsync done = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        glFlush();
        if (GLsync before = frameFence) {
            // A frame that takes longer than a second is a lost device, not load: stop waiting.
            constexpr GLuint64 kGiveUpNs = 1'000'000'000;
            glClientWaitSync(before, 0, kGiveUpNs);
            glDeleteSync(before);
        }
        frameFence = done;
    }
    void DropFrameFences() {
        if (frameFence) glDeleteSync(frameFence);
        frameFence = nullptr;
    }

    // GPU time of frames, by two queries taken in turn; a result is read once it is ready, so the
    // figure is a frame or two old and the CPU never waits for it.
    double gpuMs = -1.0;
    double waitedMs = 0.0;
    int timeQuery = 0;
    bool timerQueries = false;
    // Collects finished results first, even when timing is off, so the queries become free again.
    // Then it starts a new one if one is free.
    void BeginGpuTiming(bool on) {
        if (!timerQueries) return; // gpuMs stays "not measured"
        for (int i = 0; i < 2; ++i) {
            if (!timeQueryPending[i]) continue;
            GLint ready = 0;
            glGetQueryObjectiv(timeQueries[i], GL_QUERY_RESULT_AVAILABLE, &ready);
            // Asking for a result that is not ready would make the CPU wait for the GPU.
            if (!ready) continue;
            GLuint64 ns = 0;
            glGetQueryObjectui64v(timeQueries[i], GL_QUERY_RESULT, &ns);
            // Nanoseconds to milliseconds: 4,000,000 ns give 4.0.
            gpuMs = static_cast<double>(ns) * 1e-6;
            timeQueryPending[i] = false;
        }
        if (!on) {
            gpuMs = -1.0;
            return;
        }
        // Takes query 0 if it is free, otherwise query 1.
        timeQuery = timeQueryPending[0] ? 1 : 0;
        if (timeQueryPending[timeQuery]) return; // both still in flight: skip this frame
        glBeginQuery(GL_TIME_ELAPSED, timeQueries[timeQuery]);
        timeQueryPending[timeQuery] = true;
        timing = true;
    }
    bool timing = false;
    // Closes the query only if this frame started one, since ending a query that was not begun is
    // a GL error.
    void EndGpuTiming() {
        if (!timing) return;
        glEndQuery(GL_TIME_ELAPSED);
        timing = false;
    }

    // The 2D overlay into `final` (bound, with the screen's viewport): quad by quad, or through the
    // overlay layer while it stands still (OverlayLayer.h).
    Target overlayLayer;
    OverlayKeeper overlayKeeper;
    std::unordered_map<uint64_t, uint64_t> targetPictures; // by render texture id: pictures drawn into it
    uint64_t overlayLayerDraws = 0;
    // The layer's picture at the screen's size, colour only, sampled texel for texel.
    bool EnsureOverlayLayer(const glm::ivec2& size) {
        if (overlayLayer.fbo && overlayLayer.size == size) return true;
        if (!overlayLayer.Ensure(size, false)) return false;
        glBindTexture(GL_TEXTURE_2D, overlayLayer.color);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
        return true;
    }
    void DrawOverlay(const FramePlan& plan, GLuint final, const glm::mat4& pixels) {
        const OverlayLook look = LookOfOverlay(plan.overlayVertices, plan.overlayBatches, plan.screen, [this](const Texture& t) {
            const auto it = targetPictures.find(t.Id());
            return it == targetPictures.end() ? uint64_t{0} : it->second;
        });
        OverlayDraw how = overlayKeeper.Decide(look);
        if (how == OverlayDraw::IntoLayer) {
            if (!EnsureOverlayLayer(plan.screen)) {
                overlayLayer.Release();
                overlayKeeper.Forget();
                how = OverlayDraw::Direct;
            } else {
                // Premultiplied: the quads' blend scales colour by alpha and sums coverage in alpha.
                glBindFramebuffer(GL_FRAMEBUFFER, overlayLayer.fbo);
                glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
                glClear(GL_COLOR_BUFFER_BIT);
                DrawQuads(plan.overlayVertices, plan.overlayBatches, pixels, 1.0f);
                glBindFramebuffer(GL_FRAMEBUFFER, final);
                ++overlayLayerDraws;
            }
        }
        if (how == OverlayDraw::Direct) {
            DrawQuads(plan.overlayVertices, plan.overlayBatches, pixels, 1.0f);
            return;
        }
        glDisable(GL_CULL_FACE);
        glEnable(GL_SCISSOR_TEST);
        glScissor(look.bounds.x, look.bounds.y, look.bounds.z, look.bounds.w);
        SetLayerBlend();
        upscale.Use();
        upscale.Set("uSource", kMainTextureUnit);
        upscale.Set("uSourceRect", glm::vec4(0.0f, 0.0f, 1.0f, 1.0f));
        glActiveTexture(GL_TEXTURE0 + kMainTextureUnit);
        glBindTexture(GL_TEXTURE_2D, overlayLayer.color);
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_SCISSOR_TEST);
        SetBlend(BlendMode::Opaque);
    }

    // The frame: cameras into the scene picture (the surface itself, the screen picture, or at a
    // render scale below 1 the scaled scene picture, then stretched into place: the one upscaling
    // pass), the 2D overlay at full size on top, then Present.
    bool shadowThisFrame = false;
    void Execute(const FramePlan& plan) {
        ++frame;
        waitedMs = 0.0;
        FreeRetired();
        BeginGpuTiming(plan.gpuTiming);
        const float scale = plan.renderScale;
        const bool scaled = scale < 1.0f;
        FrameTargetQuery query;
        query.framebuffer = framebuffer;
        query.drawable = surface.DrawableSize();
        query.screen = plan.screen;
        query.framesCapturable = framesCapturable;
        // A camera drawing over what the screen holds gives its image passes a copy of it; below
        // scale 1 that copy comes from the scaled scene picture instead.
        for (const CameraPass& pass : plan.cameras) {
            const bool over = pass.clearFlags == CameraClearFlags::Depth || pass.clearFlags == CameraClearFlags::Nothing;
            query.readsScreen = query.readsScreen || (!pass.imagePasses.empty() && !pass.target && over && !scaled);
        }
        const bool inSurface = DrawsStraight(query);
        if (frame > 1) WarmSome(inSurface, plan.screen);
        if (frame == 1 || inSurface != lastInSurface) {
            Log::Debug(inSurface ? "[Render] frames are drawn straight into the surface"
                                 : "[Render] frames are drawn into the screen picture and copied into the surface");
        }
        if (!inSurface && !screen.Ensure(plan.screen) && !reportedTarget) {
            reportedTarget = true;
            Log::Error("[Render] the screen picture's framebuffer is incomplete; frames will not show");
        }
        const GLuint final = inSurface ? 0 : screen.fbo;
        if (scaled) scene.Ensure(plan.screen); // drawn into its lower-left scaled part
        const GLuint picture = scaled ? scene.fbo : final;
        const glm::ivec4 full{0, 0, plan.screen.x, plan.screen.y};
        const glm::ivec4 drawn = Scaled(full, scale);

        glBindFramebuffer(GL_FRAMEBUFFER, picture);
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, drawn.z, drawn.w);
        glDepthMask(GL_TRUE);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        if (scaled) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, 0, drawn.z, drawn.w);
        }
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        uploadedInstances = nullptr; // each pass's list is uploaded once a frame (the caster pass's by the shadow pass)
        EnsureSurfaceArray(plan.surfaces);
        const GLuint shadowMap = DrawShadowMap(plan);
        shadowThisFrame = shadowMap != 0;
        glActiveTexture(GL_TEXTURE0 + kShadowTextureUnit);
        glBindTexture(GL_TEXTURE_2D, shadowThisFrame ? shadowMap : noShadow);
        glActiveTexture(GL_TEXTURE0 + kSurfaceTextureUnit);
        glBindTexture(GL_TEXTURE_2D_ARRAY, surfaceArray);
        glActiveTexture(GL_TEXTURE0);
        for (const CameraPass& pass : plan.cameras) {
            if (LeavesNoMark(plan, pass)) {
                ++skippedCameras;
            } else {
                DrawCamera(plan, pass, picture, scale);
            }
        }

        glBindFramebuffer(GL_FRAMEBUFFER, final);
        glViewport(0, 0, plan.screen.x, plan.screen.y);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        if (scaled) {
            // One full-screen triangle samples the scaled picture, filtered (it covers every pixel).
            glDisable(GL_CULL_FACE);
            SetBlend(BlendMode::Opaque);
            upscale.Use();
            upscale.Set("uSource", kMainTextureUnit);
            const glm::vec2 size = scene.size;
            upscale.Set("uSourceRect", glm::vec4(0.0f, 0.0f, static_cast<float>(drawn.z) / size.x, static_cast<float>(drawn.w) / size.y));
            glActiveTexture(GL_TEXTURE0 + kMainTextureUnit);
            glBindTexture(GL_TEXTURE_2D, scene.color);
            glBindVertexArray(emptyVao);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        const glm::mat4 pixels = glm::orthoLH_NO(0.0f, static_cast<float>(plan.screen.x), 0.0f, static_cast<float>(plan.screen.y), -1.0f, 1.0f);
        DrawOverlay(plan, final, pixels);
        glBindVertexArray(0);
        EndGpuTiming();
        lastInSurface = inSurface;
        lastScreen = plan.screen;
        Present(plan, inSurface);
    }
};

// --- the back end and capture -----------------------------------------------------------------

GlRenderer::GlRenderer(std::unique_ptr<Impl> impl) : m(std::move(impl)) { detail::AddGpuBackEnd(); }

// The GL objects go first, while the back end still counts as present; the context must still be
// current.
GlRenderer::~GlRenderer() {
    const detail::DriverLeakGuard driverLeaks;
    m->Release();
    detail::RemoveGpuBackEnd();
}

// Returns null with `fault` filled when the setup fails, after freeing what Init had made. The
// renderer itself is made only on success, so the back end is registered and removed in pairs.
std::unique_ptr<GlRenderer> GlRenderer::Create(GlSurface& surface, std::string& fault) {
    auto impl = std::make_unique<Impl>(surface);
    const detail::DriverLeakGuard driverLeaks;
    if (!impl->Init(fault)) {
        impl->Release();
        return nullptr;
    }
    return std::unique_ptr<GlRenderer>(new GlRenderer(std::move(impl)));
}

const std::string& GlRenderer::deviceDescription() const { return m->description; }

const DefaultFramebuffer& GlRenderer::defaultFramebuffer() const { return m->framebuffer; }

// Takes effect with the next frame: when on, a surface that loses its picture after presenting is
// no longer drawn into directly.
void GlRenderer::SetFramesCapturable(bool on) { m->framesCapturable = on; }

bool GlRenderer::lastFrameDrawnStraight() const { return m->lastInSurface; }

bool GlRenderer::warmedUp() const { return m->warmedUp(); }

uint64_t GlRenderer::overlayLayersDrawn() const { return m->overlayLayerDraws; }

GlRenderer::MergedFaces GlRenderer::mergedFaces() const {
    MergedFaces faces;
    faces.held = static_cast<uint32_t>(m->merged.size());
    for (const auto& [key, gm] : m->merged) {
        if (gm.lastUsed != m->frame) continue;
        faces.hiddenTriangles += static_cast<uint32_t>(std::count(gm.hidden.begin(), gm.hidden.end(), true));
        faces.searching += gm.search.valid() ? 1 : 0;
    }
    return faces;
}

uint64_t GlRenderer::shadowMapsDrawn() const { return m->shadowPasses; }

uint64_t GlRenderer::shadowMapPartsDrawn() const { return m->shadowParts; }

GlRenderer::ShadowMapGaps GlRenderer::shadowMapGaps() const { return {m->fewestDrawnToSampled, m->fewestSampledToDrawn}; }

uint64_t GlRenderer::emptyCamerasSkipped() const { return m->skippedCameras; }

void GlRenderer::SetShadowReachUsed(bool on) { m->shadowReachUsed = on; }

uint64_t GlRenderer::unshadowedBandsDrawn() const { return m->unshadowedBands; }

// The GPU time is reported even when nothing was measured; it is then -1.
void GlRenderer::Execute(const FramePlan& plan) {
    const detail::DriverLeakGuard driverLeaks;
    m->Execute(plan);
    ReportWait(m->waitedMs);
    ReportGpuTime(m->gpuMs);
}

// Copies the last frame's picture into `out`, rows top-down. On failure it returns false with a
// reason and leaves `out` unchanged, as the pixels are read into a separate buffer first.
bool GlRenderer::Capture(Image& out, std::string& reason) {
    const glm::ivec2 size = Screen::size();
    const bool inSurface = m->lastInSurface;
    if (m->frame > 0 && size != m->lastScreen) {
        reason = "the screen changed size after the last frame was drawn";
        return false;
    }
    if (inSurface && !m->framebuffer.keepsPicture) {
        reason = "the last frame was drawn straight into the window, which does not keep it once shown (frames are not kept capturable)";
        return false;
    }
    // After a frame of this size the picture exists already and Ensure keeps it. Before the first
    // frame it is made here, and the capture is black.
    if (!inSurface && !m->screen.Ensure(size)) {
        reason = "the screen picture could not be created";
        return false;
    }
    std::vector<uint8_t> rows(static_cast<size_t>(size.x) * static_cast<size_t>(size.y) * 4);
    // Wait for every queued command: without it llvmpipe now and then hands back the picture of
    // the frame before.
    {
        const detail::DriverLeakGuard driverLeaks;
        glFinish();
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, inSurface ? 0 : m->screen.fbo);
    // The surface's framebuffer is read from its back buffer; a framebuffer object has no such
    // buffer, only attachments.
    glReadBuffer(inSurface ? GL_BACK : GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    if (glGetError() != GL_NO_ERROR) {
        reason = "reading the screen picture failed";
        return false;
    }
    out.width = size.x;
    out.height = size.y;
    out.rgba.resize(rows.size());
    const size_t stride = static_cast<size_t>(size.x) * 4;
    // With 720 rows, image row 0 comes from GL row 719 and image row 719 from GL row 0.
    for (int y = 0; y < size.y; ++y) {
        // GL rows run bottom-up; images top-down.
        std::memcpy(&out.rgba[static_cast<size_t>(y) * stride], &rows[static_cast<size_t>(size.y - 1 - y) * stride], stride);
    }
    for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255; // the screen is opaque
    return true;
}

} // namespace rt::render
