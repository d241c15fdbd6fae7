#pragma once
// 2D drawing for the UI: textured or coloured quads and text, submitted every frame.
//
// Whoever draws 2D (the UI's canvases) registers a source with Draw2D::AddSource; every frame,
// during the render phase, the renderer calls each source in the order they were added with an
// empty DrawList2D, then draws what they put in:
//   - Space2D::Screen quads: corners in screen pixels (rt::Screen, origin bottom-left), drawn over
//     everything after all cameras, without depth;
//   - Space2D::World quads: corners in world units, drawn by every camera whose culling mask holds
//     the quad's layer, after that camera's meshes, depth-tested against them but not writing depth.
// Within each space quads draw in ascending sortOrder; equal orders keep submission order (later on
// top). A clip rectangle (screen pixels) cuts a quad to it; no clip draws it whole. Quads with the
// same texture that follow each other in draw order share one draw call, whatever their clips.
// Colours are 0..1 and multiply the texture (alpha-blended). Sources may be removed at any time
// outside their own call.

#include "rt/core/MathUtil.h"
#include "rt/render/Texture.h"
#include "rt/render/TextLayout.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace rt::render {

enum class Space2D : uint8_t { Screen, World };

struct Quad2D {
    std::array<glm::vec3, 4> corners{}; // bottom-left, top-left, top-right, bottom-right
    glm::vec2 uvMin{0.0f};              // texture coordinates at bottom-left and top-right
    glm::vec2 uvMax{1.0f};
    // When set, the texture coordinates of the four corners in corner order (instead of uvMin/uvMax):
    // for shapes cut out of a picture, such as a radially filled UI image.
    std::optional<std::array<glm::vec2, 4>> cornerUvs;
    glm::vec4 color{1.0f};
    std::shared_ptr<const Texture> texture; // null: plain colour
    int sortOrder = 0;
    std::optional<Rect> clip;            // screen pixels
    Space2D space = Space2D::Screen;
    int layer = 5;                       // world quads: the layer cameras must render ("UI")
};

// One quad's vertices as the back ends draw them.
struct Vertex2D {
    glm::vec3 position;
    glm::vec2 uv;
    glm::vec4 color;
    glm::vec4 clip; // xMin, yMin, xMax, yMax in screen pixels
};

class DrawList2D {
public:
    void AddQuad(const Quad2D& quad);
    // An axis-aligned screen rectangle.
    void AddRect(const Rect& rect, const glm::vec4& color, int sortOrder = 0, const std::optional<Rect>& clip = std::nullopt,
                 std::shared_ptr<const Texture> texture = nullptr, const glm::vec2& uvMin = glm::vec2(0.0f),
                 const glm::vec2& uvMax = glm::vec2(1.0f));
    // The glyphs of a layout, moved by `toSpace` (layout units to screen pixels or world units),
    // tinted by the layout's colour.
    void AddText(const TextLayout& text, const glm::mat4& toSpace, int sortOrder = 0, const std::optional<Rect>& clip = std::nullopt,
                 Space2D space = Space2D::Screen, int layer = 5);
    // Shorthand: lays out `text` in a screen rectangle and adds it.
    void AddText(const std::shared_ptr<Font>& font, std::string_view text, const Rect& box, const TextSettings& settings,
                 int sortOrder = 0, const std::optional<Rect>& clip = std::nullopt);

    size_t QuadCount() const { return m_items.size(); }
    void Clear();

    // For the renderers.
    struct Item {
        std::array<Vertex2D, 4> vertices;
        std::shared_ptr<const Texture> texture; // never null (white for plain colour)
        int sortOrder = 0;
        uint32_t sequence = 0;
        Space2D space = Space2D::Screen;
        int layer = 0;
    };
    const std::vector<Item>& Items() const { return m_items; }

private:
    std::vector<Item> m_items;
};

using Draw2DSourceId = uint64_t;

class Draw2D {
public:
    static Draw2DSourceId AddSource(std::function<void(DrawList2D&)> source);
    static void RemoveSource(Draw2DSourceId id);
    // Clears `list` and fills it from every source (renderers call this once a frame).
    static void Collect(DrawList2D& list);
    static size_t SourceCount();
};

} // namespace rt::render
