#include "rt/ui/Image.h"

#include "rt/core/GameObject.h"
#include "rt/core/RectTransform.h"
#include "rt/core/TypeRegistry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rt::ui {

RT_REGISTER_COMPONENT(rt::ui::Image, "rt.Image");

namespace {

// A radial sweep in "sweep space": the centre at (0,0) and the swept area the box `lo`..`hi`,
// whose extents from the centre are 1 (or 0 on the side the centre lies on), so angles are even in
// the image's own proportions. A point p of sweep space is centre + p * halfExtent in the unit square.
struct Sweep {
    glm::vec2 lo, hi;
    glm::vec2 centre;
    glm::vec2 halfExtent;
    float start = 0.0f; // degrees, counter-clockwise from +x
    float total = 0.0f; // 90, 180 or 360
};

Sweep MakeSweep(FillMethod method, int origin, bool clockwise) {
    origin = std::clamp(origin, 0, 3);
    Sweep s;
    if (method == FillMethod::Radial360) {
        s.lo = {-1.0f, -1.0f};
        s.hi = {1.0f, 1.0f};
        static constexpr float starts[4] = {-90.0f, 0.0f, 90.0f, 180.0f}; // bottom, right, top, left
        s.start = starts[origin];
        s.total = 360.0f;
    } else if (method == FillMethod::Radial180) {
        // The half the centre faces: bottom edge faces up, left faces right, and so on.
        static constexpr glm::vec2 los[4] = {{-1, 0}, {0, -1}, {-1, -1}, {-1, -1}};
        static constexpr glm::vec2 his[4] = {{1, 1}, {1, 1}, {1, 0}, {0, 1}};
        static constexpr float inward[4] = {90.0f, 0.0f, -90.0f, 180.0f};
        s.lo = los[origin];
        s.hi = his[origin];
        s.start = inward[origin] + (clockwise ? 90.0f : -90.0f);
        s.total = 180.0f;
    } else {
        // Corners: bottom-left, top-left, top-right, bottom-right; the diagonal points inwards.
        static constexpr glm::vec2 los[4] = {{0, 0}, {0, -1}, {-1, -1}, {-1, 0}};
        static constexpr glm::vec2 his[4] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}};
        static constexpr float inward[4] = {45.0f, -45.0f, -135.0f, 135.0f};
        s.lo = los[origin];
        s.hi = his[origin];
        s.start = inward[origin] + (clockwise ? 45.0f : -45.0f);
        s.total = 90.0f;
    }
    for (int axis = 0; axis < 2; ++axis) {
        const bool both = s.lo[axis] < 0.0f && s.hi[axis] > 0.0f;
        s.halfExtent[axis] = both ? 0.5f : 1.0f;
        s.centre[axis] = both ? 0.5f : (s.lo[axis] < 0.0f ? 1.0f : 0.0f);
    }
    return s;
}

// Where a ray from the centre at `degrees` leaves the box.
glm::vec2 BoxExit(const Sweep& s, float degrees) {
    const float a = glm::radians(degrees);
    const glm::vec2 dir(std::cos(a), std::sin(a));
    float t = std::numeric_limits<float>::max();
    for (int axis = 0; axis < 2; ++axis) {
        if (dir[axis] > 1e-7f) t = std::min(t, s.hi[axis] / dir[axis]);
        if (dir[axis] < -1e-7f) t = std::min(t, s.lo[axis] / dir[axis]);
    }
    return dir * t;
}

float Wrap360(float degrees) {
    float r = std::fmod(degrees, 360.0f);
    if (r < 0.0f) r += 360.0f;
    return r;
}

void AddTriangle(const glm::vec2& a, glm::vec2 b, glm::vec2 c, std::vector<UiQuad>& out) {
    // Clockwise like the quads (bottom-left, top-left, top-right): negative signed area.
    const glm::vec2 ab = b - a, ac = c - a;
    if (ab.x * ac.y - ab.y * ac.x > 0.0f) std::swap(b, c);
    UiQuad q;
    q.position = {a, b, c, c};
    q.uv = q.position;
    out.push_back(q);
}

void AddUnitRect(const glm::vec2& lo, const glm::vec2& hi, std::vector<UiQuad>& out) {
    UiQuad q;
    q.position = {lo, glm::vec2(lo.x, hi.y), hi, glm::vec2(hi.x, lo.y)};
    q.uv = q.position;
    out.push_back(q);
}

} // namespace

void Image::FillShape(FillMethod method, int origin, bool clockwise, float amount, std::vector<UiQuad>& out) {
    out.clear();
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (amount <= 0.0f) return;
    if (method == FillMethod::Horizontal || method == FillMethod::Vertical) {
        const int axis = method == FillMethod::Horizontal ? 0 : 1;
        glm::vec2 lo(0.0f), hi(1.0f);
        if (origin == 1) {
            lo[axis] = 1.0f - amount;
        } else {
            hi[axis] = amount;
        }
        AddUnitRect(lo, hi, out);
        return;
    }
    const Sweep s = MakeSweep(method, origin, clockwise);
    const float sweep = s.total * amount * (clockwise ? -1.0f : 1.0f);
    const float end = s.start + sweep;

    // The outline of the swept part: the exit at the start, the box's corners passed on the way,
    // the exit at the end.
    std::vector<std::pair<float, glm::vec2>> outline; // (progress in degrees, point)
    outline.push_back({0.0f, BoxExit(s, s.start)});
    for (const glm::vec2 corner : {s.lo, glm::vec2(s.lo.x, s.hi.y), s.hi, glm::vec2(s.hi.x, s.lo.y)}) {
        if (glm::dot(corner, corner) < 1e-12f) continue; // the centre itself
        const float angle = glm::degrees(std::atan2(corner.y, corner.x));
        const float progress = Wrap360(clockwise ? s.start - angle : angle - s.start);
        if (progress > 1e-4f && progress < std::abs(sweep) - 1e-4f) outline.push_back({progress, corner});
    }
    std::sort(outline.begin() + 1, outline.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    outline.push_back({std::abs(sweep), BoxExit(s, end)});

    const auto toUnit = [&](const glm::vec2& p) { return s.centre + p * s.halfExtent; };
    const glm::vec2 centre = toUnit(glm::vec2(0.0f));
    for (size_t i = 0; i + 1 < outline.size(); ++i) AddTriangle(centre, toUnit(outline[i].second), toUnit(outline[i + 1].second), out);
}

void Image::SetFillAmount(float amount) { m_fillAmount = std::clamp(amount, 0.0f, 1.0f); }

void Image::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!rt || !m_sprite) return;
    rt->SetSizeDelta({static_cast<float>(m_sprite->width()), static_cast<float>(m_sprite->height())});
}

void Image::Populate(UiMesh& out) const {
    out.Clear();
    const RectTransform* rt = rectTransform();
    if (!rt) return;
    out.texture = m_sprite.Shared();
    Rect r = rt->rect();
    if (m_preserveAspect && m_sprite && m_sprite->width() > 0 && m_sprite->height() > 0 && r.width > 0.0f && r.height > 0.0f) {
        const float aspect = static_cast<float>(m_sprite->width()) / static_cast<float>(m_sprite->height());
        const glm::vec2 size = r.width / r.height > aspect ? glm::vec2(r.height * aspect, r.height) : glm::vec2(r.width, r.width / aspect);
        const glm::vec2 centre = r.center();
        r = {centre.x - size.x * 0.5f, centre.y - size.y * 0.5f, size.x, size.y};
    }
    if (m_type != ImageType::Filled) {
        out.AddRect(r, m_color);
        return;
    }
    FillShape(m_fillMethod, m_fillOrigin, m_fillClockwise, m_fillAmount, out.quads);
    for (UiQuad& q : out.quads) {
        for (glm::vec2& p : q.position) p = r.min() + p * r.size();
        q.color = m_color;
    }
}

void Image::Reflect(FieldVisitor& v) {
    v("sprite", m_sprite);
    v("color", m_color);
    v("type", m_type);
    v("fillAmount", m_fillAmount);
    v("fillMethod", m_fillMethod);
    v("fillOrigin", m_fillOrigin);
    v("fillClockwise", m_fillClockwise);
    v("preserveAspect", m_preserveAspect);
    v("raycastTarget", m_raycastTarget);
}

} // namespace rt::ui
