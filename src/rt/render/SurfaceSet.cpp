/*
 * Turns a list of surface descriptions into equally sized RGBA layers packed in one buffer, and
 * maps colours or names to layer indices. Enabled sets queue in a shared list whose front is the
 * scene's set. Changing the descriptions only marks the layers stale; the next lookup or layer
 * query rebuilds them through Load. Version does not load, so it shows a change only after one of
 * those calls.
 */
#include "rt/render/SurfaceSet.h"

#include "rt/core/GameObject.h"
#include "rt/core/Log.h"
#include "rt/core/Resources.h"
#include "rt/core/TypeRegistry.h"
#include "rt/render/Texture.h"

#include <algorithm>
#include <limits>

namespace rt {

RT_REGISTER_COMPONENT(rt::SurfaceSet, "rt.SurfaceSet");

namespace {
std::vector<SurfaceSet*>& Sets() {
    static std::vector<SurfaceSet*> sets;
    return sets;
}
// Removing a set that is not listed does nothing, so disabling and then destroying one is fine.
void Leave(SurfaceSet* set) {
    auto& sets = Sets();
    sets.erase(std::remove(sets.begin(), sets.end(), set), sets.end());
}
} // namespace

SurfaceSet::~SurfaceSet() { Leave(this); }

SurfaceSet* SurfaceSet::Main() { return Sets().empty() ? nullptr : Sets().front(); }

// A set enabled again joins at the back, so another enabled set becomes or stays the main one.
void SurfaceSet::OnEnable() {
    auto& sets = Sets();
    if (std::find(sets.begin(), sets.end(), this) == sets.end()) sets.push_back(this);
}

void SurfaceSet::OnDisable() { Leave(this); }

void SurfaceSet::SetSurfaces(std::vector<SurfaceKind> surfaces, float matchDistance) {
    m_surfaces = std::move(surfaces);
    m_matchDistance = matchDistance;
    m_loaded = false;
}

void SurfaceSet::Load() {
    if (m_loaded) return;
    // Set before the work, so a texture that fails is not tried again, nor its warning repeated,
    // until the descriptions change.
    m_loaded = true;
    // One counter serves all sets, so two sets never share a version; the first load gets 2.
    static uint32_t s_versions = 1;
    m_version = ++s_versions;
    m_layerOf.assign(m_surfaces.size(), -1);
    m_pixels.clear();
    m_repeats.clear();
    m_layerSize = 0;
    for (size_t i = 0; i < m_surfaces.size(); ++i) {
        const SurfaceKind& s = m_surfaces[i];
        // Counts layers taken, not surfaces seen: a surface whose texture failed does not use up a
        // place.
        if (m_repeats.size() == static_cast<size_t>(kMaxLayers)) {
            Log::Warning("[SurfaceSet] '" + gameObject()->name() + "': more than " + std::to_string(kMaxLayers) +
                         " surfaces; '" + s.name + "' is left out");
            continue;
        }
        const std::shared_ptr<Texture> texture = Resources::Load<Texture>(s.texture);
        if (!texture || texture->width() < 1 || texture->height() < 1) {
            Log::Warning("[SurfaceSet] '" + gameObject()->name() + "': no texture at '" + s.texture + "' for the surface '" + s.name +
                         "'; what is made of it keeps its plain colour");
            continue;
        }
        // The first usable texture's width sets the side of the square layers, whatever its
        // height.
        if (m_layerSize == 0) m_layerSize = texture->width();
        // Nearest texel of the layer's size; the generated textures all share one size.
        const size_t n = static_cast<size_t>(m_layerSize);
        const size_t first = m_pixels.size();
        m_pixels.resize(first + n * n * 4);
        for (size_t y = 0; y < n; ++y) {
            for (size_t x = 0; x < n; ++x) {
                // Scales in integers, rounding down, so the index stays below the texture's width:
                // going from 4 texels to 2, x = 0 and 1 read texels 0 and 2.
                const int tx = static_cast<int>(x * static_cast<size_t>(texture->width()) / n);
                const int ty = static_cast<int>(y * static_cast<size_t>(texture->height()) / n);
                const glm::u8vec4 c = texture->GetPixel(tx, ty);
                uint8_t* out = &m_pixels[first + (y * n + x) * 4];
                out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
            }
        }
        // Taken before the push below, so the index matches both the repeat entry and the pixel
        // block just added.
        m_layerOf[i] = static_cast<int32_t>(m_repeats.size());
        m_repeats.push_back(1.0f / s.tile);
    }
}

int32_t SurfaceSet::SurfaceFor(const glm::vec4& color) {
    Load();
    int32_t best = -1;
    float bestDistance = std::numeric_limits<float>::max();
    for (size_t i = 0; i < m_surfaces.size(); ++i) {
        if (m_layerOf[i] < 0) continue;
        for (const glm::vec4& c : m_surfaces[i].colors) {
            // The surface's colour made as light or dark as `color` (within kShadeRange) first.
            const glm::vec3 want(c), have(color);
            // The best brightness factor is the projection of `have` on `want`, then clamped. For
            // (0.71, 0.33, 0.24), a colour 1.05 times as bright matches at distance 0; one half as
            // bright is held at 0.85 and stays about 0.29 away, beyond a matchDistance of 0.12.
            // Black has no direction to project on and keeps factor 1.
            const float k = glm::dot(want, want) > 0.0f ? glm::clamp(glm::dot(have, want) / glm::dot(want, want), kShadeRange.x, kShadeRange.y) : 1.0f;
            const float d = glm::distance(want * k, have);
            // The strict comparison lets the earlier surface win a tie.
            if (d <= m_matchDistance && d < bestDistance) {
                bestDistance = d;
                best = m_layerOf[i];
            }
        }
    }
    return best;
}

int32_t SurfaceSet::SurfaceNamed(std::string_view name) {
    Load();
    for (size_t i = 0; i < m_surfaces.size(); ++i) {
        // The first surface of that name decides, even when it has no layer and the result is -1.
        if (m_surfaces[i].name == name) return m_layerOf[i];
    }
    return -1;
}

int32_t SurfaceSet::LayerCount() {
    Load();
    return static_cast<int32_t>(m_repeats.size());
}

int32_t SurfaceSet::LayerSize() {
    Load();
    return m_layerSize;
}

// The reference is to the set's own buffer, which the next rebuild clears and refills.
const std::vector<uint8_t>& SurfaceSet::LayerPixels() {
    Load();
    return m_pixels;
}

const std::vector<float>& SurfaceSet::LayerRepeats() {
    Load();
    return m_repeats;
}

void SurfaceSet::Reflect(FieldVisitor& v) {
    v("surfaces", m_surfaces);
    v("matchDistance", m_matchDistance, 0.0f, 2.0f);
    // Every visit marks the layers stale, whether or not it changed a field.
    m_loaded = false;
}

} // namespace rt
