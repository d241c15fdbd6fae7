/*
 * Gathers each frame's 2D quads into a flat list for the back ends. Rectangles and text both
 * become quads and pass through AddQuad, which fills in the defaults, so a stored item has a
 * texture and four vertices that carry their own clip rectangle. Drawing callbacks sit in one
 * process-wide registry, and Collect empties the list and runs them in the order they were added.
 * Nothing is sorted here: items stay in submission order, with the keys needed to sort them.
 */
#include "rt/render/DrawList2D.h"

#include <algorithm>
#include <limits>

namespace rt::render {
namespace {

// Stands in for "no clip": a rectangle this large cuts nothing on a screen, so unclipped quads
// need no separate case in the vertex data.
constexpr float kNoClip = 1.0e9f;

glm::vec4 ClipOf(const std::optional<Rect>& clip) {
    if (!clip) return {-kNoClip, -kNoClip, kNoClip, kNoClip};
    return {clip->xMin(), clip->yMin(), clip->xMax(), clip->yMax()};
}

struct Source {
    Draw2DSourceId id;
    std::function<void(DrawList2D&)> call;
};

struct SourceState {
    std::vector<Source> sources;
    Draw2DSourceId next = 1;
};

// Built on the first call, so a source can be registered even while other files' static objects
// are still being initialised.
SourceState& Sources() {
    static SourceState state;
    return state;
}

} // namespace

void DrawList2D::AddQuad(const Quad2D& quad) {
    Item item;
    item.texture = quad.texture ? quad.texture : Texture::White();
    item.sortOrder = quad.sortOrder;
    // The index since the last Clear, which breaks ties between equal sort orders.
    item.sequence = static_cast<uint32_t>(m_items.size());
    item.space = quad.space;
    item.layer = quad.layer;
    const glm::vec4 clip = ClipOf(quad.clip);
    // Follows the corner order of bottom-left, top-left, top-right, bottom-right: uvMin (0, 0) and
    // uvMax (1, 1) give (0, 0), (0, 1), (1, 1), (1, 0).
    const std::array<glm::vec2, 4> uvs =
        quad.cornerUvs ? *quad.cornerUvs
                       : std::array<glm::vec2, 4>{glm::vec2(quad.uvMin.x, quad.uvMin.y), glm::vec2(quad.uvMin.x, quad.uvMax.y),
                                                  glm::vec2(quad.uvMax.x, quad.uvMax.y), glm::vec2(quad.uvMax.x, quad.uvMin.y)};
    for (size_t i = 0; i < 4; ++i) {
        glm::vec3 p = quad.corners[i];
        if (quad.space == Space2D::Screen) p.z = 0.0f;
        item.vertices[i] = {p, uvs[i], quad.color, clip};
    }
    m_items.push_back(std::move(item));
}

void DrawList2D::AddRect(const Rect& rect, const glm::vec4& color, int sortOrder, const std::optional<Rect>& clip,
                         std::shared_ptr<const Texture> texture, const glm::vec2& uvMin, const glm::vec2& uvMax) {
    Quad2D q;
    q.corners = {glm::vec3(rect.xMin(), rect.yMin(), 0.0f), glm::vec3(rect.xMin(), rect.yMax(), 0.0f),
                 glm::vec3(rect.xMax(), rect.yMax(), 0.0f), glm::vec3(rect.xMax(), rect.yMin(), 0.0f)};
    q.uvMin = uvMin;
    q.uvMax = uvMax;
    q.color = color;
    q.texture = std::move(texture);
    q.sortOrder = sortOrder;
    q.clip = clip;
    AddQuad(q);
}

void DrawList2D::AddText(const TextLayout& text, const glm::mat4& toSpace, int sortOrder, const std::optional<Rect>& clip,
                         Space2D space, int layer) {
    if (!text.font) return;
    // One quad serves all glyphs; only its corners and texture coordinates change in the loop. The
    // clip is not moved by toSpace.
    Quad2D q;
    q.texture = text.font->atlas();
    q.color = text.color;
    q.sortOrder = sortOrder;
    q.clip = clip;
    q.space = space;
    q.layer = layer;
    for (const TextGlyph& g : text.glyphs) {
        const Rect& r = g.rect;
        // The w of 1 lets the matrix's translation apply. The resulting w is dropped without a
        // divide, so toSpace must be affine.
        q.corners = {glm::vec3(toSpace * glm::vec4(r.xMin(), r.yMin(), 0.0f, 1.0f)),
                     glm::vec3(toSpace * glm::vec4(r.xMin(), r.yMax(), 0.0f, 1.0f)),
                     glm::vec3(toSpace * glm::vec4(r.xMax(), r.yMax(), 0.0f, 1.0f)),
                     glm::vec3(toSpace * glm::vec4(r.xMax(), r.yMin(), 0.0f, 1.0f))};
        q.uvMin = g.uvMin;
        q.uvMax = g.uvMax;
        AddQuad(q);
    }
}

void DrawList2D::AddText(const std::shared_ptr<Font>& font, std::string_view text, const Rect& box, const TextSettings& settings,
                         int sortOrder, const std::optional<Rect>& clip) {
    AddText(LayoutText(font, text, box, settings), glm::mat4(1.0f), sortOrder, clip);
}

void DrawList2D::Clear() { m_items.clear(); }

Draw2DSourceId Draw2D::AddSource(std::function<void(DrawList2D&)> source) {
    SourceState& s = Sources();
    // Ids count up and are not handed out again, so a stale id cannot remove a newer source.
    const Draw2DSourceId id = s.next++;
    s.sources.push_back({id, std::move(source)});
    return id;
}

void Draw2D::RemoveSource(Draw2DSourceId id) {
    auto& list = Sources().sources;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Source& s) { return s.id == id; }), list.end());
}

void Draw2D::Collect(DrawList2D& list) {
    list.Clear();
    // Walk a snapshot of the ids: a source may add or remove sources; removed ones are not called.
    std::vector<Draw2DSourceId> ids;
    for (const Source& s : Sources().sources) ids.push_back(s.id);
    for (Draw2DSourceId id : ids) {
        // Looked up afresh each round, since the previous call may have changed the vector. A
        // source added during the walk is first called at the next Collect.
        const auto& now = Sources().sources;
        auto it = std::find_if(now.begin(), now.end(), [&](const Source& s) { return s.id == id; });
        if (it == now.end()) continue;
        const auto call = it->call; // the source may remove itself
        call(list);
    }
}

size_t Draw2D::SourceCount() { return Sources().sources.size(); }

} // namespace rt::render
