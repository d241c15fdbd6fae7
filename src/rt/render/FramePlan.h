#pragma once
// The frame plan: everything one frame draws, worked out once without any GPU, then carried out
// by a back end. Because the batching happens here, the null back end reports exactly the draw
// calls, instances and triangles the GL back end issues.
//
// Batching, per camera and per material:
//   - renderers whose mesh is used by two or more renderers: one instanced draw per mesh, each
//     instance with its own model matrix and colour (frustum-culled per instance);
//   - renderers whose mesh is used by one renderer only (the pieces of a model): merged into one
//     draw; the GL back end keeps the merged geometry in world space until the set of pieces
//     changes, and bakes again only the pieces whose matrix or colour changed (no culling: the set
//     stays stable); it leaves out the faces between touching pieces (HiddenFaces.h), found again
//     when the set changes or a piece that touched another moves (the triangle counts here are
//     those of the whole pieces). A set cut from another keeps that one's buffers and the faces
//     left out away from the cut; the faces next to pieces that left are drawn from that frame;
//   - a material with a single such renderer draws it as an instanced draw of one.
// Opaque batches draw first, by their material's order, then near to far (the depth test then
// spares the pixels they hide; an instanced batch's instances near to far too, merged pieces are
// put near to far by the back end), transparent ones after, far to near.
// A texture camera draws again only when its picture would change (CameraPass::unchanged), so a
// still preview costs nothing a frame.
// Particles: every live particle seen by a camera is a camera-facing quad; the particle systems of
// one material make one batch (one draw call), systems far to near within it, batches far to near,
// drawn after the transparent meshes with the material's texture, colour and blend mode.
// Pointers in a plan are valid during the frame that built it only.

#include "rt/render/Camera.h"
#include "rt/render/DrawList2D.h"
#include "rt/render/Material.h"
#include "rt/render/Mesh.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace rt::render {

namespace detail {
struct PlanScratch;
}

// What one frame issued.
struct FrameStats {
    uint32_t drawCalls = 0; // GPU draw calls: sky, mesh batches, particle batches, 2D batches, image passes
    uint32_t instances = 0; // mesh renderers drawn, summed over cameras
    uint32_t triangles = 0; // triangles submitted, summed over cameras (2 per 2D quad or particle, 1 per full-screen pass)
    uint32_t cameras = 0;   // cameras that rendered
    uint32_t quads = 0;     // 2D quads drawn, screen and world
    uint32_t particles = 0; // particle quads drawn, summed over cameras (2 triangles each)
    friend bool operator==(const FrameStats&, const FrameStats&) = default;
};

struct InstanceData {
    glm::mat4 model{1.0f};
    glm::vec4 color{1.0f};
    float surface = -1.0f; // layer of the frame's surface set, or -1
};

struct MeshBatch {
    const Material* material = nullptr; // never null
    const Mesh* mesh = nullptr;         // instanced batch; null for a merged one
    std::vector<const Mesh*> pieces;    // merged batch: instance i of the batch draws pieces[i]
    uint32_t firstInstance = 0;         // into CameraPass::instances
    uint32_t instanceCount = 0;
    uint64_t mergeKey = 0;              // merged batch: identity of its pieces (ids and versions in order)
    uint32_t triangles = 0;             // for the whole batch
    float farthest = 0.0f;              // largest view depth of its instances (transparent order)
    float nearest = 0.0f;               // smallest view depth of its instances (opaque order)
    bool surfaced = false;              // some instance shows a surface layer (the frame has a set)
    bool castsShadow = false;           // opaque lit or glow with castShadows: drawn into the shadow map
    bool merged() const { return mesh == nullptr; }
};

// Quads [firstQuad, firstQuad + quadCount) of a vertex list (4 vertices a quad) with one texture.
struct QuadBatch {
    const Texture* texture = nullptr;
    uint32_t firstQuad = 0;
    uint32_t quadCount = 0;
    bool clipped = false; // some quad of it has a clip rectangle (the others are drawn alike)
};

// Particles [firstQuad, firstQuad + quadCount) of CameraPass::particleVertices (4 vertices a
// particle, corners as Quad2D's, colours already × the material colour, texture coordinates already
// moved by the material's scale and offset), drawn with one material.
struct ParticleBatch {
    const Material* material = nullptr; // never null
    uint32_t firstQuad = 0;
    uint32_t quadCount = 0;
    uint32_t systems = 0;  // particle systems in the batch
    float farthest = 0.0f; // largest view depth of its systems
};

struct CameraPass {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::mat4 viewProjection{1.0f};
    glm::vec3 position{0.0f};
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    glm::vec4 backgroundColor{0.0f};
    glm::ivec4 viewport{0}; // x, y, width, height in pixels of what it draws into
    const Texture* target = nullptr; // a render texture it draws into; null: the screen
    std::vector<InstanceData> instances;
    std::vector<MeshBatch> opaque;
    std::vector<MeshBatch> transparent;
    std::vector<Vertex2D> particleVertices;
    std::vector<ParticleBatch> particleBatches; // in draw order
    std::vector<Vertex2D> worldQuadVertices;
    std::vector<QuadBatch> worldQuadBatches;
    std::vector<const Material*> imagePasses; // in order
    // A texture camera whose picture would be the one its texture already holds (same camera,
    // things seen, materials, light and size as the frame that last drew it): nothing is drawn,
    // the texture keeps its picture, and the pass counts in no stats.
    bool unchanged = false;
};

// The light's shadow map for this frame: an orthographic view along the light fitted to what casts
// shadows (bounds rounded out to whole metres, so it stays put while pieces settle).
struct ShadowPlan {
    bool enabled = false;       // a light with shadows and something to cast them
    int resolution = 1024;      // texels along a side
    float strength = 0.0f;      // 0..1
    glm::mat4 lightViewProjection{1.0f}; // world to the map's clip space (-1..1 in x, y, z)
    glm::mat4 lookup{1.0f};     // world to map texture space (0..1) with the bias applied
    int casterPass = -1;        // the camera pass whose casting batches fill the map
    Bounds casters;             // world box of what casts (whole metres, a metre of margin)
    int movingInterval = 1;     // frames between redraws while casters move
};

// The surface textures of the frame: the scene's SurfaceSet's layers, when it has any.
struct SurfacePlan {
    int layers = 0;
    int size = 0;                         // texels along a side of a layer
    const std::vector<uint8_t>* pixels = nullptr;
    const std::vector<float>* repeats = nullptr; // per layer, repeats per metre
    uint64_t id = 0;                      // identity of the set and its version
};

struct FramePlan {
    glm::ivec2 screen{0};
    float renderScale = 1.0f; // cameras draw at screen × this (whole pixels), the overlay at full size
    bool gpuTiming = false;   // the back end should time this frame's GPU work
    bool timed = false;       // the frame's time is used: the back end hands it over as it ends
    bool hasLight = false;
    glm::vec3 lightDirection{0.0f, -1.0f, 0.0f}; // world direction the light travels, unit
    glm::vec3 lightColor{0.0f};                  // colour × intensity
    glm::vec3 ambient{0.0f};       // flat ambient (RenderSettings), added to both below
    glm::vec3 skyAmbient{0.0f};    // on faces turned up
    glm::vec3 groundAmbient{0.0f}; // on faces turned down
    glm::vec2 horizonFade{0.0f};   // m from the eye where lit surfaces start and finish fading into the horizon colour
    ShadowPlan shadow;
    SurfacePlan surfaces;
    glm::vec3 skyTop{0.0f};
    glm::vec3 skyHorizon{0.0f};
    glm::vec3 skyGround{0.0f};
    std::vector<CameraPass> cameras;             // in render order: texture cameras first, then screen cameras
    std::vector<Vertex2D> overlayVertices;
    std::vector<QuadBatch> overlayBatches;
    FrameStats stats;
    // BuildFramePlan's working lists (the frame's renderers, their groups), kept from frame to
    // frame with their capacity so a steady frame does not allocate them again.
    std::shared_ptr<detail::PlanScratch> scratch;
};

// Builds this frame's plan from the enabled cameras, renderers, particle systems and light and the
// 2D list.
void BuildFramePlan(const DrawList2D& list2D, FramePlan& plan);

} // namespace rt::render
