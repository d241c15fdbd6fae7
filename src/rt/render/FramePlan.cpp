// The frame plan: what one frame draws, worked out without the GPU. Sections, in order:
//   frame data: drawables, batches in the making, the lists a frame reuses
//   collecting: the view frustum, the frame's renderers
//   2D quads: draw-list items sorted and batched into quads
//   particles: the systems in view as camera-facing quads, batched by material, farthest first
//   planning a camera: culling, batching, sorting, image passes
//   counts and reuse: the frame's draw counts, passes emptied for the next frame
//   the frame: the light and sky, every camera (texture cameras first), the overlay

#include "rt/render/FramePlan.h"

#include "rt/core/GameObject.h"
#include "rt/core/Transform.h"
#include "rt/render/ImagePass.h"
#include "rt/render/Light.h"
#include "rt/render/MeshFilter.h"
#include "rt/render/MeshRenderer.h"
#include "rt/render/ParticleSystem.h"
#include "rt/render/RenderRegistry.h"
#include "rt/render/RenderSettings.h"
#include "rt/render/Screen.h"
#include "rt/render/SurfaceSet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <numeric>
#include <unordered_map>

namespace rt::render {
// --- frame data -------------------------------------------------------------------------------

namespace {

// One renderer's frame data, shared by every camera.
struct Drawable {
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    glm::mat4 model{1.0f};
    glm::vec4 color{1.0f};
    Bounds bounds;
    int layer = 0;
    float surface = -1.0f;
    bool castsShadow = false; // opaque lit or glow whose material casts shadows
    bool shared = false; // its mesh is used by two or more renderers of its material
};

// A camera's batch in the making: key (material, mesh) for instanced batches, (material, null)
// for the merged one.
struct Group {
    const Material* material = nullptr;
    const Mesh* mesh = nullptr;
    std::vector<const Drawable*> members;
};

struct GroupKey {
    const Material* material;
    const Mesh* mesh;
    bool operator==(const GroupKey&) const = default;
};

struct GroupKeyHash {
    // The mesh hash is multiplied before the XOR so that the two pointers play different parts:
    // swapping them, or two equal hashes, does not simply cancel out.
    size_t operator()(const GroupKey& k) const {
        return std::hash<const void*>()(k.material) ^ (std::hash<const void*>()(k.mesh) * 0x9E3779B97F4A7C15ull);
    }
};

} // namespace

// The lists one frame fills, emptied and filled again by the next: a model of a few thousand
// pieces makes the renderers' list alone some hundred kB, which a steady frame then reuses.
struct detail::PlanScratch {
    std::vector<Drawable> drawables;
    std::vector<uint32_t> byMesh; // drawables by (material, mesh), to find the shared meshes
    std::vector<Group> groups;    // the first groupCount belong to the camera being planned
    size_t groupCount = 0;
    std::unordered_map<GroupKey, size_t, GroupKeyHash> groupIndex;
    // Merged batches' piece lists of the last frame, emptied, for this frame's merged batches (a
    // model's list of pieces is a few kB each frame otherwise).
    std::vector<std::vector<const Mesh*>> spareLists;
    // By render texture id: the key of the picture it holds (PictureKey), for the textures a
    // camera drew into last frame.
    std::unordered_map<uint64_t, uint64_t> pictureKeys, nextPictureKeys;
};

// --- collecting -------------------------------------------------------------------------------

namespace {

struct Frustum {
    std::array<glm::vec4, 6> planes{};
    // Reads the rows of the matrix (glm indexes column first) and combines them into planes. A
    // point is inside when -w <= x <= w in clip space, so row 3 + row 0 gives w + x >= 0, the left
    // plane; the others follow alike. The planes are not normalised, which is fine as long as only
    // the sign of a distance is used.
    explicit Frustum(const glm::mat4& m) {
        const glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
        const glm::vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
        const glm::vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
        const glm::vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
        planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    }
    // Tests the box corner that lies farthest along each plane's normal. With the plane x >= -5
    // and extents of 2, a centre at x = -6 gives -6 + 5 + 2 = 1 and stays, one at -8 gives -1 and
    // is dropped. A box near a frustum corner may pass although it is outside, but a visible one
    // is not lost.
    bool Overlaps(const Bounds& b) const {
        for (const glm::vec4& p : planes) {
            const glm::vec3 n(p);
            const float reach = glm::dot(b.extents, glm::abs(n));
            if (glm::dot(n, b.center) + p.w + reach < 0.0f) return false;
        }
        return true;
    }
};

// Depends on the order in which values are folded in, so callers must feed them in a fixed order
// to get the same key again.
uint64_t MixHash(uint64_t h, uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

// View-space z, which the sorts here take as growing with distance from the camera.
float ViewDepth(const glm::mat4& view, const glm::vec3& p) { return (view * glm::vec4(p, 1.0f)).z; }

void CollectDrawables(detail::PlanScratch& scratch) {
    std::vector<Drawable>& out = scratch.drawables;
    out.clear();
    const auto& renderers = detail::Registry().renderers;
    out.reserve(renderers.size());
    for (MeshRenderer* r : renderers) {
        const MeshFilter* f = r->filter();
        const Mesh* mesh = f ? f->meshPtr() : nullptr;
        if (!mesh || mesh->triangleCount() == 0) continue;
        Drawable d;
        d.mesh = mesh;
        d.material = r->material() ? r->material() : Material::Default().get();
        d.model = r->transform()->localToWorldMatrix();
        d.color = r->color();
        d.bounds = mesh->bounds().Transformed(d.model);
        d.layer = r->gameObject()->layer();
        d.surface = static_cast<float>(r->surface());
        d.castsShadow = d.material->castShadows && !d.material->IsTransparent() &&
                        (d.material->shader == MaterialShader::Lit || d.material->shader == MaterialShader::Glow ||
                         d.material->shader == MaterialShader::VertexLit);
        out.push_back(d);
    }
    // A mesh counts as shared when two or more renderers of one material use it, over the whole
    // frame (not per camera), so culling never moves a renderer between instanced and merged.
    // Drawables of one (material, mesh) sit next to each other once sorted by it.
    std::vector<uint32_t>& order = scratch.byMesh;
    order.resize(out.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        const Drawable &da = out[a], &db = out[b];
        if (da.material != db.material) return std::less<const Material*>()(da.material, db.material);
        return std::less<const Mesh*>()(da.mesh, db.mesh);
    });
    for (size_t first = 0; first < order.size();) {
        size_t last = first + 1;
        while (last < order.size() && out[order[last]].material == out[order[first]].material && out[order[last]].mesh == out[order[first]].mesh) {
            ++last;
        }
        const bool shared = last - first >= 2;
        for (size_t i = first; i < last; ++i) out[order[i]].shared = shared;
        first = last;
    }
}

// --- 2D quads ---------------------------------------------------------------------------------

void AddQuadBatches(const std::vector<const DrawList2D::Item*>& items, std::vector<Vertex2D>& vertices, std::vector<QuadBatch>& batches) {
    for (const DrawList2D::Item* item : items) {
        const uint32_t quad = static_cast<uint32_t>(vertices.size() / 4);
        vertices.insert(vertices.end(), item->vertices.begin(), item->vertices.end());
        if (batches.empty() || batches.back().texture != item->texture.get()) batches.push_back({item->texture.get(), quad, 0, false});
        ++batches.back().quadCount;
        constexpr float kClipped = -1.0e8f; // an unclipped quad's clip reaches -1e9
        if (item->vertices[0].clip.x > kClipped || item->vertices[0].clip.y > kClipped) batches.back().clipped = true;
    }
}

// Picks the items of one space and sorts them by sortOrder; equal orders keep the order in which
// they were listed. A null camera skips the layer test, as the screen overlay needs. The result
// points into the list, which must stay unchanged while it is used.
std::vector<const DrawList2D::Item*> SortedItems(const DrawList2D& list, Space2D space, const Camera* camera) {
    std::vector<const DrawList2D::Item*> items;
    for (const DrawList2D::Item& item : list.Items()) {
        if (item.space != space) continue;
        if (camera && !camera->RendersLayer(item.layer)) continue;
        items.push_back(&item);
    }
    std::stable_sort(items.begin(), items.end(), [](const auto* a, const auto* b) { return a->sortOrder < b->sortOrder; });
    return items;
}

// --- particles --------------------------------------------------------------------------------

// A material for systems without one: plain white, alpha-blended, unlit.
const Material* DefaultParticleMaterial() {
    // Built on the first call and kept until the program ends, so the raw pointer handed out stays
    // valid in a plan.
    static const std::shared_ptr<Material> material = [] {
        auto m = Material::Create(MaterialShader::Unlit);
        m->blend = BlendMode::Transparent;
        return m;
    }();
    return material.get();
}

// Needs pass.view to be set already, for the depths and the quad axes. Culling is per system, by
// its bounds; the particles inside a system keep their stored order.
void PlanParticles(const Camera& camera, const Frustum& frustum, CameraPass& pass) {
    struct Visible {
        const ParticleSystem* system;
        const Material* material;
        float depth;
    };
    std::vector<Visible> visible;
    for (const ParticleSystem* ps : detail::Registry().particleSystems) {
        if (ps->particleCount() == 0 || !camera.RendersLayer(ps->gameObject()->layer())) continue;
        const Bounds b = ps->bounds();
        if (!frustum.Overlaps(b)) continue;
        visible.push_back({ps, ps->material() ? ps->material() : DefaultParticleMaterial(), ViewDepth(pass.view, b.center)});
    }
    if (visible.empty()) return;
    // By material (first seen first), then far to near.
    std::unordered_map<const Material*, size_t> firstSeen;
    // The argument size() is taken before the insertion, so materials are numbered 0, 1, 2 as they
    // first appear, and a repeated one keeps its number.
    for (const Visible& v : visible) firstSeen.try_emplace(v.material, firstSeen.size());
    // Brings the systems of one material together, so the loop below, which opens a batch at each
    // change of material, makes exactly one batch per material.
    std::stable_sort(visible.begin(), visible.end(), [&](const Visible& a, const Visible& b) {
        if (a.material != b.material) return firstSeen[a.material] < firstSeen[b.material];
        return a.depth > b.depth;
    });

    size_t total = 0;
    for (const Visible& v : visible) total += static_cast<size_t>(v.system->particleCount());
    pass.particleVertices.reserve(total * 4);

    // The rows of the view matrix's rotation are the camera's right and up axes in world space;
    // quads spanned by them face the camera.
    const glm::vec3 right(pass.view[0][0], pass.view[1][0], pass.view[2][0]);
    const glm::vec3 up(pass.view[0][1], pass.view[1][1], pass.view[2][1]);
    constexpr float kNoClip = 1.0e9f;
    const glm::vec4 noClip(-kNoClip, -kNoClip, kNoClip, kNoClip);
    for (const Visible& v : visible) {
        const Material& m = *v.material;
        if (pass.particleBatches.empty() || pass.particleBatches.back().material != &m) {
            ParticleBatch batch;
            batch.material = &m;
            batch.firstQuad = static_cast<uint32_t>(pass.particleVertices.size() / 4);
            batch.farthest = v.depth;
            pass.particleBatches.push_back(batch);
        }
        ParticleBatch& batch = pass.particleBatches.back();
        const ParticleSystem& ps = *v.system;
        const bool world = ps.simulatesInWorld();
        const glm::mat4 toWorld = world ? glm::mat4(1.0f) : ps.transform()->localToWorldMatrix();
        const glm::vec2 uv0 = m.textureOffset, uv1 = m.textureOffset + m.textureScale;
        const Particle* particles = ps.particles();
        const size_t count = static_cast<size_t>(ps.particleCount());
        const size_t first = pass.particleVertices.size();
        // The list is grown once per system and then written through a raw pointer, which holds
        // because nothing resizes it inside the loop.
        pass.particleVertices.resize(first + count * 4);
        Vertex2D* out = pass.particleVertices.data() + first;
        const glm::mat3 turn(toWorld);
        const glm::vec3 move(toWorld[3]);
        for (size_t i = 0; i < count; ++i, out += 4) {
            const Particle& p = particles[i];
            // Matrix times point, written out by columns. Only the centre goes through the
            // system's matrix; the quad's half size is not scaled by it.
            const glm::vec3 c = world ? p.position : turn[0] * p.position.x + turn[1] * p.position.y + turn[2] * p.position.z + move;
            const float half = ps.SizeOf(p) * 0.5f;
            const glm::vec3 r = right * half, u = up * half;
            const glm::vec4 color = ps.ColorOf(p) * m.color;
            // Corners go bottom-left, top-left, top-right, bottom-right, the order the back end's
            // quad indices expect.
            out[0] = {c - r - u, {uv0.x, uv0.y}, color, noClip};
            out[1] = {c - r + u, {uv0.x, uv1.y}, color, noClip};
            out[2] = {c + r + u, {uv1.x, uv1.y}, color, noClip};
            out[3] = {c + r - u, {uv1.x, uv0.y}, color, noClip};
        }
        batch.quadCount += static_cast<uint32_t>(ps.particleCount());
        ++batch.systems;
        batch.farthest = std::max(batch.farthest, v.depth);
    }
    // Batches of different materials cannot interleave; the farthest draws first.
    std::stable_sort(pass.particleBatches.begin(), pass.particleBatches.end(),
                     [](const ParticleBatch& a, const ParticleBatch& b) { return a.farthest > b.farthest; });
}

// --- planning a camera ------------------------------------------------------------------------

void PlanCamera(const Camera& camera, detail::PlanScratch& scratch, const DrawList2D& list2D, int surfaceLayers, CameraPass& pass) {
    const Rect px = camera.pixelRect();
    pass.viewport = {static_cast<int>(std::lround(px.x)), static_cast<int>(std::lround(px.y)), static_cast<int>(std::lround(px.width)),
                     static_cast<int>(std::lround(px.height))};
    pass.view = camera.worldToCameraMatrix();
    pass.projection = camera.projectionMatrix();
    pass.viewProjection = pass.projection * pass.view;
    pass.position = camera.transform()->position();
    pass.clearFlags = camera.clearFlags();
    pass.backgroundColor = camera.backgroundColor();
    pass.target = camera.targetTexture();
    const Frustum frustum(pass.viewProjection);

    // Groups in the order their first member comes; the scratch's groups keep their member lists'
    // capacity from the last camera and frame.
    std::vector<Group>& groups = scratch.groups;
    scratch.groupCount = 0;
    scratch.groupIndex.clear();
    for (const Drawable& d : scratch.drawables) {
        if (!camera.RendersLayer(d.layer)) continue;
        if (d.shared && !frustum.Overlaps(d.bounds)) continue;
        const Mesh* key = d.shared ? d.mesh : nullptr;
        auto [it, added] = scratch.groupIndex.try_emplace(GroupKey{d.material, key}, scratch.groupCount);
        if (added) {
            if (scratch.groupCount == groups.size()) groups.emplace_back();
            Group& g = groups[scratch.groupCount++];
            g.material = d.material;
            g.mesh = key;
            g.members.clear();
        }
        groups[it->second].members.push_back(&d);
    }

    for (size_t gi = 0; gi < scratch.groupCount; ++gi) {
        Group& g = groups[gi];
        MeshBatch batch;
        batch.material = g.material;
        batch.firstInstance = static_cast<uint32_t>(pass.instances.size());
        if (!g.mesh) {
            // Pieces in a stable order (mesh ids are unique here), so the merged geometry survives frames.
            std::sort(g.members.begin(), g.members.end(), [](const Drawable* a, const Drawable* b) { return a->mesh->Id() < b->mesh->Id(); });
            if (g.members.size() == 1) {
                batch.mesh = g.members[0]->mesh;
            } else {
                uint64_t key = 0xCBF29CE484222325ull;
                if (!scratch.spareLists.empty()) {
                    batch.pieces = std::move(scratch.spareLists.back());
                    scratch.spareLists.pop_back();
                }
                batch.pieces.reserve(g.members.size());
                for (const Drawable* d : g.members) {
                    batch.pieces.push_back(d->mesh);
                    key = MixHash(MixHash(key, d->mesh->Id()), d->mesh->Version());
                }
                batch.mergeKey = key;
            }
        } else {
            batch.mesh = g.mesh;
        }
        if (batch.mesh && g.members.size() > 1) {
            // Transparent instances far to near (blending), opaque ones near to far (depth test).
            const bool farFirst = g.material->IsTransparent();
            std::stable_sort(g.members.begin(), g.members.end(), [&](const Drawable* a, const Drawable* b) {
                const float da = ViewDepth(pass.view, a->bounds.center), db = ViewDepth(pass.view, b->bounds.center);
                return farFirst ? da > db : da < db;
            });
        }
        float farthest = -1e30f, nearest = 1e30f;
        batch.castsShadow = g.members.front()->castsShadow; // a property of the material
        for (const Drawable* d : g.members) {
            pass.instances.push_back({d->model, d->color, surfaceLayers > 0 ? d->surface : -1.0f});
            batch.surfaced = batch.surfaced || (surfaceLayers > 0 && d->surface >= 0.0f);
            batch.triangles += static_cast<uint32_t>(d->mesh->triangleCount());
            const float depth = ViewDepth(pass.view, d->bounds.center);
            farthest = std::max(farthest, depth);
            nearest = std::min(nearest, depth);
        }
        batch.instanceCount = static_cast<uint32_t>(g.members.size());
        batch.farthest = farthest;
        batch.nearest = nearest;
        (g.material->IsTransparent() ? pass.transparent : pass.opaque).push_back(std::move(batch));
    }
    std::stable_sort(pass.opaque.begin(), pass.opaque.end(), [](const MeshBatch& a, const MeshBatch& b) {
        if (a.material->order != b.material->order) return a.material->order < b.material->order;
        if (a.nearest != b.nearest) return a.nearest < b.nearest;
        if (a.material->Id() != b.material->Id()) return a.material->Id() < b.material->Id();
        const uint64_t am = a.mesh ? a.mesh->Id() : 0, bm = b.mesh ? b.mesh->Id() : 0;
        return am < bm;
    });
    std::stable_sort(pass.transparent.begin(), pass.transparent.end(),
                     [](const MeshBatch& a, const MeshBatch& b) { return a.farthest > b.farthest; });

    PlanParticles(camera, frustum, pass);
    AddQuadBatches(SortedItems(list2D, Space2D::World, &camera), pass.worldQuadVertices, pass.worldQuadBatches);

    if (pass.target) return; // image passes filter the screen only
    std::vector<ImageEffect*> effects;
    camera.gameObject()->GetComponents(effects);
    for (const ImageEffect* e : effects) {
        if (e->isActiveAndEnabled() && e->EffectMaterial()) pass.imagePasses.push_back(e->EffectMaterial());
    }
}

// --- pictures kept ---------------------------------------------------------------------------

// Folds bytes into a 64-bit FNV-1a hash.
struct KeyHasher {
    uint64_t h = 0xCBF29CE484222325ull;
    void Bytes(const void* data, size_t size) {
        const auto* b = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) h = (h ^ b[i]) * 0x100000001B3ull;
    }
    template <class T>
    void Value(const T& v) {
        Bytes(&v, sizeof v);
    }
    template <class T>
    void List(const std::vector<T>& v) {
        Value(v.size());
        if (!v.empty()) Bytes(v.data(), v.size() * sizeof(T));
    }
    void Texture(const rt::Texture* t) {
        Value(t ? t->Id() : 0);
        Value(t ? t->Version() : 0);
    }
    void Material(const rt::Material& m) {
        Value(m.Id());
        Value(m.shader);
        Value(m.color);
        Texture(m.texture.get());
        Value(m.textureScale);
        Value(m.textureOffset);
        Value(m.emission);
        Value(m.blend);
        Value(m.cull);
        Value(m.specular);
    }
};

// Everything a texture camera's picture is made of: equal keys, equal pictures.
uint64_t PictureKey(const FramePlan& plan, const CameraPass& pass) {
    KeyHasher k;
    k.Value(pass.viewProjection);
    k.Value(pass.position);
    k.Value(pass.clearFlags);
    k.Value(pass.backgroundColor);
    k.Value(pass.viewport);
    k.Value(pass.target->width());
    k.Value(pass.target->height());
    k.Value(plan.lightDirection);
    k.Value(plan.lightColor);
    k.Value(plan.ambient);
    if (pass.clearFlags == CameraClearFlags::Skybox) {
        k.Value(plan.skyTop);
        k.Value(plan.skyHorizon);
        k.Value(plan.skyGround);
    }
    k.List(pass.instances);
    for (const auto* list : {&pass.opaque, &pass.transparent}) {
        k.Value(list->size());
        for (const MeshBatch& b : *list) {
            k.Material(*b.material);
            k.Value(b.mesh ? b.mesh->Id() : 0);
            k.Value(b.mesh ? b.mesh->Version() : 0);
            k.Value(b.mergeKey);
            k.Value(b.firstInstance);
            k.Value(b.instanceCount);
        }
    }
    k.List(pass.particleVertices);
    for (const ParticleBatch& b : pass.particleBatches) {
        k.Material(*b.material);
        k.Value(b.firstQuad);
        k.Value(b.quadCount);
    }
    k.List(pass.worldQuadVertices);
    for (const QuadBatch& b : pass.worldQuadBatches) {
        k.Texture(b.texture);
        k.Value(b.firstQuad);
        k.Value(b.quadCount);
        k.Value(b.clipped);
    }
    return k.h;
}

// --- the shadow map's view ----------------------------------------------------------------------

// An orthographic view along the light around every shadow caster the camera could see cast.
void FitShadow(const detail::PlanScratch& scratch, const Camera& camera, const glm::vec3& direction, float bias, ShadowPlan& shadow) {
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (const Drawable& d : scratch.drawables) {
        if (!d.castsShadow || !camera.RendersLayer(d.layer)) continue;
        lo = glm::min(lo, d.bounds.center - d.bounds.extents);
        hi = glm::max(hi, d.bounds.center + d.bounds.extents);
    }
    if (lo.x > hi.x) {
        shadow.casterPass = -1;
        return;
    }
    // Whole metres, a metre of margin: the view only moves when the casters' box grows or
    // shrinks past a metre, and surfaces just outside the casters still sample inside the map.
    lo = glm::floor(lo) - 1.0f;
    hi = glm::ceil(hi) + 1.0f;
    shadow.casters = Bounds::FromMinMax(lo, hi);
    const glm::vec3 forward = glm::normalize(direction);
    const glm::vec3 up0 = std::abs(forward.y) < 0.99f ? glm::vec3(0.0f, 1.0f, 0.0f) : glm::vec3(1.0f, 0.0f, 0.0f);
    const glm::vec3 right = glm::normalize(glm::cross(up0, forward)); // left-handed: +X right of +Z under +Y
    const glm::vec3 up = glm::cross(forward, right);
    glm::vec3 minL(1e30f), maxL(-1e30f);
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 corner((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
        const glm::vec3 l(glm::dot(corner, right), glm::dot(corner, up), glm::dot(corner, forward));
        minL = glm::min(minL, l);
        maxL = glm::max(maxL, l);
    }
    const glm::vec3 size = glm::max(maxL - minL, glm::vec3(0.01f));
    // Rows of the matrix: clip = 2 (l - min) / size - 1 per axis.
    glm::mat4 m(0.0f);
    const glm::vec3 axes[3] = {right, up, forward};
    for (int r = 0; r < 3; ++r) {
        const float k = 2.0f / size[r];
        for (int c = 0; c < 3; ++c) m[c][r] = axes[r][c] * k;
        m[3][r] = -minL[r] * k - 1.0f;
    }
    m[3][3] = 1.0f;
    shadow.lightViewProjection = m;
    // Texture space is clip × 0.5 + 0.5; a surface is moved `bias` metres towards the light.
    glm::mat4 toTexture(0.5f);
    toTexture[3] = glm::vec4(0.5f, 0.5f, 0.5f - bias / size.z, 1.0f);
    shadow.lookup = toTexture * m;
    shadow.enabled = true;
}

// --- counts and reuse -------------------------------------------------------------------------

void CountStats(FramePlan& plan) {
    FrameStats& s = plan.stats;
    s = {};
    for (const CameraPass& pass : plan.cameras) {
        if (pass.unchanged) continue;
        ++s.cameras;
        if (pass.clearFlags == CameraClearFlags::Skybox) {
            ++s.drawCalls;
            ++s.triangles;
        }
        for (const auto* list : {&pass.opaque, &pass.transparent}) {
            for (const MeshBatch& b : *list) {
                ++s.drawCalls;
                s.instances += b.instanceCount;
                s.triangles += b.triangles;
            }
        }
        for (const ParticleBatch& p : pass.particleBatches) {
            ++s.drawCalls;
            s.particles += p.quadCount;
            s.triangles += p.quadCount * 2;
        }
        for (const QuadBatch& q : pass.worldQuadBatches) {
            ++s.drawCalls;
            s.quads += q.quadCount;
            s.triangles += q.quadCount * 2;
        }
        s.drawCalls += static_cast<uint32_t>(pass.imagePasses.size());
        s.triangles += static_cast<uint32_t>(pass.imagePasses.size());
    }
    for (const QuadBatch& q : plan.overlayBatches) {
        ++s.drawCalls;
        s.quads += q.quadCount;
        s.triangles += q.quadCount * 2;
    }
}

// Empties a pass for reuse; its lists keep their capacity (merged batches' piece lists go to the
// scratch's spares), so a steady frame allocates little. PlanCamera sets every other member.
void ResetPass(CameraPass& pass, detail::PlanScratch& scratch) {
    for (auto* list : {&pass.opaque, &pass.transparent}) {
        for (MeshBatch& batch : *list) {
            if (batch.pieces.capacity() == 0) continue;
            batch.pieces.clear();
            scratch.spareLists.push_back(std::move(batch.pieces));
        }
    }
    pass.instances.clear();
    pass.opaque.clear();
    pass.transparent.clear();
    pass.particleVertices.clear();
    pass.particleBatches.clear();
    pass.worldQuadVertices.clear();
    pass.worldQuadBatches.clear();
    pass.imagePasses.clear();
    pass.unchanged = false;
}

} // namespace

// --- the frame --------------------------------------------------------------------------------

void BuildFramePlan(const DrawList2D& list2D, FramePlan& plan) {
    plan.screen = Screen::size();
    plan.overlayVertices.clear();
    plan.overlayBatches.clear();

    const Light* light = Light::Main();
    plan.hasLight = light != nullptr;
    plan.lightDirection = light ? glm::normalize(light->direction()) : glm::vec3(0.0f, -1.0f, 0.0f);
    plan.lightColor = light ? glm::vec3(light->color()) * light->intensity() : glm::vec3(0.0f);
    plan.ambient = glm::vec3(RenderSettings::ambientLight);
    plan.skyAmbient = plan.ambient + (light ? glm::vec3(light->skyAmbient()) : glm::vec3(0.0f));
    plan.groundAmbient = plan.ambient * 0.6f + (light ? glm::vec3(light->groundAmbient()) : glm::vec3(0.0f));
    plan.horizonFade = RenderSettings::horizonFade;
    plan.shadow = {};
    if (light && light->shadows().enabled) {
        plan.shadow.resolution = light->shadows().resolution;
        plan.shadow.strength = light->shadows().strength;
        plan.shadow.movingInterval = light->shadows().movingInterval;
    }
    plan.surfaces = {};
    if (SurfaceSet* set = SurfaceSet::Main(); set && set->LayerCount() > 0) {
        plan.surfaces.layers = set->LayerCount();
        plan.surfaces.size = set->LayerSize();
        plan.surfaces.pixels = &set->LayerPixels();
        plan.surfaces.repeats = &set->LayerRepeats();
        plan.surfaces.id = set->Version();
    }
    const Camera* shadowCamera = nullptr;
    plan.skyTop = glm::vec3(RenderSettings::skyTopColor);
    plan.skyHorizon = glm::vec3(RenderSettings::skyHorizonColor);
    plan.skyGround = glm::vec3(RenderSettings::skyGroundColor);

    if (!plan.scratch) plan.scratch = std::make_shared<detail::PlanScratch>();
    detail::PlanScratch& scratch = *plan.scratch;
    CollectDrawables(scratch);
    size_t passes = 0;
    const std::vector<Camera*> cameras = Camera::allCameras();
    // Texture cameras first, so every screen camera and the 2D overlay see this frame's pictures.
    for (const bool toTexture : {true, false}) {
        for (const Camera* camera : cameras) {
            if ((camera->targetTexture() != nullptr) != toTexture) continue;
            const Rect px = camera->pixelRect();
            if (px.width < 1.0f || px.height < 1.0f) continue;
            if (passes == plan.cameras.size()) {
                plan.cameras.emplace_back();
            } else {
                ResetPass(plan.cameras[passes], scratch);
            }
            CameraPass& pass = plan.cameras[passes];
            PlanCamera(*camera, scratch, list2D, plan.surfaces.layers, pass);
            if (pass.target) {
                const uint64_t key = PictureKey(plan, pass);
                const auto last = scratch.pictureKeys.find(pass.target->Id());
                pass.unchanged = last != scratch.pictureKeys.end() && last->second == key;
                scratch.nextPictureKeys[pass.target->Id()] = key;
            }
            if (!toTexture && plan.shadow.casterPass < 0) {
                const bool casts = std::any_of(pass.opaque.begin(), pass.opaque.end(), [](const MeshBatch& b) { return b.castsShadow; });
                if (casts) {
                    plan.shadow.casterPass = static_cast<int>(passes);
                    shadowCamera = camera;
                }
            }
            ++passes;
        }
    }
    // Only textures drawn into this frame keep their key: one no camera drew into is drawn anew.
    std::swap(scratch.pictureKeys, scratch.nextPictureKeys);
    scratch.nextPictureKeys.clear();
    plan.cameras.resize(passes);
    if (light && light->shadows().enabled && shadowCamera) {
        FitShadow(scratch, *shadowCamera, plan.lightDirection, light->shadows().bias, plan.shadow);
    } else {
        plan.shadow.casterPass = -1;
    }
    AddQuadBatches(SortedItems(list2D, Space2D::Screen, nullptr), plan.overlayVertices, plan.overlayBatches);
    CountStats(plan);
}

} // namespace rt::render
