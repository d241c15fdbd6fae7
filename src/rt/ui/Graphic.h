#pragma once
// Graphic: the base of everything a canvas draws and hit-tests (images, texts, invisible hit
// targets). A graphic lives on an object with a RectTransform under a canvas and is drawn in the
// canvas's sibling order: it draws over what comes before it in a depth-first walk of the canvas's
// tree. The nearest canvas above it (its own object included) draws it, as long as that canvas and
// every canvas above it are enabled.
//
// Geometry is produced on demand in the graphic's local space (canvas units, y up, the pivot at the
// origin), so layout and hit-testing never need a renderer. The colour drawn is
// color × tint × the alpha of the canvas groups above it; `tint` belongs to the selectables
// (pressed, disabled) and is not serialised.
// Template fields: "color" (r, g, b, a in 0..1), "raycastTarget".

#include "rt/core/Component.h"
#include "rt/core/MathUtil.h"
#include "rt/render/Texture.h"

#include <glm/glm.hpp>

#include <array>
#include <memory>
#include <vector>

namespace rt {
class RectTransform;
}

namespace rt::ui {

class Canvas;

// One quad of a graphic's geometry in its local space. Corners in the order bottom-left, top-left,
// top-right, bottom-right; a triangle repeats its last corner. uv gives each corner's texture point.
struct UiQuad {
    std::array<glm::vec2, 4> position{};
    std::array<glm::vec2, 4> uv{};
    glm::vec4 color{1.0f};
};

// What a graphic draws: quads over one texture (null: plain colour).
struct UiMesh {
    std::shared_ptr<const Texture> texture;
    std::vector<UiQuad> quads;
    void Clear() {
        texture.reset();
        quads.clear();
    }
    // An axis-aligned rectangle with texture coordinates uvMin..uvMax over it.
    void AddRect(const Rect& rect, const glm::vec4& color, const glm::vec2& uvMin = glm::vec2(0.0f),
                 const glm::vec2& uvMax = glm::vec2(1.0f));
};

class Graphic : public Behaviour {
public:
    ~Graphic() override;

    const glm::vec4& color() const { return m_color; }
    void SetColor(const glm::vec4& color) { m_color = color; }
    // Whether pointer rays stop at this graphic. A graphic that is no ray target never blocks them.
    bool raycastTarget() const { return m_raycastTarget; }
    void SetRaycastTarget(bool target) { m_raycastTarget = target; }
    const glm::vec4& tint() const { return m_tint; }
    void SetTint(const glm::vec4& tint) { m_tint = tint; }

    // Null when the object has a plain Transform (a graphic then draws nothing and is never hit).
    RectTransform* rectTransform() const;
    // The nearest canvas above it (its own object included), or nullptr.
    Canvas* canvas() const;

    // Fills `out` with what the graphic draws now (before tint and group alpha). The base draws its
    // rectangle in its colour.
    virtual void Populate(UiMesh& out) const;
    // Whether a point inside the rectangle (local space) counts as a hit; true for the base.
    virtual bool IsRaycastLocationValid(const glm::vec2& /*local*/) const { return true; }

    void Reflect(FieldVisitor& v) override;

protected:
    glm::vec4 m_color{1.0f};
    bool m_raycastTarget = true;
    glm::vec4 m_tint{1.0f};
};

} // namespace rt::ui
