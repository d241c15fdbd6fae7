// Filled images: how much of the rectangle each fill method covers, and where.
#include "UiFixture.h"

#include <algorithm>

namespace {

using rt::ui::FillMethod;
using rt::ui::UiQuad;

// Area of a quad (two triangles 0-1-2 and 0-2-3), negative when clockwise.
float SignedArea(const UiQuad& q) {
    // Half the cross product of two edges, positive when a, b, c run counter-clockwise with y up.
    // The unit square taken as (0,0), (0,1), (1,1), (1,0) gives -0.5 for each triangle, -1 in all.
    const auto tri = [](glm::vec2 a, glm::vec2 b, glm::vec2 c) { return 0.5f * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)); };
    return tri(q.position[0], q.position[1], q.position[2]) + tri(q.position[0], q.position[2], q.position[3]);
}

// Totals over all the quads of one fill. The bounds start inside out so that the first corner
// replaces them, and the flags start true and are cleared by the first quad that breaks the rule.
// Without quads the bounds stay inside out and mean nothing; only the area can be used then.
struct Shape {
    float area = 0.0f;
    glm::vec2 lo{1e9f}, hi{-1e9f};
    bool clockwise = true;
    bool uvFollowsPosition = true;
};

// Calls the static FillShape directly, so no image, canvas or runtime is needed. The shape comes
// back in the unit square, where an area is also a fraction of the rectangle.
Shape Measure(FillMethod method, int origin, bool clockwise, float amount) {
    std::vector<UiQuad> quads;
    rt::ui::Image::FillShape(method, origin, clockwise, amount, quads);
    Shape s;
    for (const UiQuad& q : quads) {
        const float a = SignedArea(q);
        // The absolute value keeps a piece wound the wrong way from cancelling a good one; the
        // winding is reported by its own flag. Overlapping pieces count twice and so show up as
        // too much area.
        s.area += std::abs(a);
        // The small tolerance lets a piece of zero area pass, as it has no winding.
        s.clockwise = s.clockwise && a <= 1e-6f;
        for (size_t i = 0; i < 4; ++i) {
            s.lo = glm::min(s.lo, q.position[i]);
            s.hi = glm::max(s.hi, q.position[i]);
            s.uvFollowsPosition = s.uvFollowsPosition && q.uv[i] == q.position[i];
        }
    }
    return s;
}

TEST(ImageFill, CoversTheFilledPartOfTheRectangle) {
    // In each row the area equals the amount. For the radial rows this holds because their sweeps
    // end on an edge or a corner of a quadrant; the test after this one covers an angle in
    // between.
    struct Case {
        FillMethod method;
        int origin;
        bool clockwise;
        float amount;
        float area;
        glm::vec2 lo, hi; // bounds of what is filled
    };
    // Area and bounds are both needed. Radial360 with 0.125 sweeps 45 degrees, a triangle of 0.5 ×
    // 0.5 / 2 = 0.125, yet its bounds are already the whole quadrant. Radial90 with 0.5 likewise
    // touches all four sides with half the area.
    const Case cases[] = {
        {FillMethod::Horizontal, 0, true, 0.3f, 0.3f, {0, 0}, {0.3f, 1}},
        {FillMethod::Horizontal, 1, true, 0.3f, 0.3f, {0.7f, 0}, {1, 1}},
        {FillMethod::Vertical, 0, true, 0.75f, 0.75f, {0, 0}, {1, 0.75f}},
        {FillMethod::Vertical, 1, true, 0.25f, 0.25f, {0, 0.75f}, {1, 1}},
        // From the bottom, clockwise on the screen: the first quarter is the bottom-left quadrant.
        {FillMethod::Radial360, 0, true, 0.25f, 0.25f, {0, 0}, {0.5f, 0.5f}},
        {FillMethod::Radial360, 0, false, 0.25f, 0.25f, {0.5f, 0}, {1, 0.5f}},
        {FillMethod::Radial360, 0, true, 0.125f, 0.125f, {0, 0}, {0.5f, 0.5f}}, // to the corner
        {FillMethod::Radial360, 2, true, 0.5f, 0.5f, {0.5f, 0}, {1, 1}},        // from the top: the right half
        {FillMethod::Radial360, 1, true, 0.75f, 0.75f, {0, 0}, {1, 1}},
        {FillMethod::Radial360, 3, true, 1.0f, 1.0f, {0, 0}, {1, 1}},
        {FillMethod::Radial180, 0, true, 0.5f, 0.5f, {0, 0}, {0.5f, 1}},
        {FillMethod::Radial180, 0, true, 1.0f, 1.0f, {0, 0}, {1, 1}},
        {FillMethod::Radial90, 0, true, 0.5f, 0.5f, {0, 0}, {1, 1}},
    };
    for (const Case& c : cases) {
        // All rows fail on the same lines, so the trace names the row. The checks are EXPECTs, so
        // one bad row does not hide the others.
        SCOPED_TRACE(testing::Message() << "method " << static_cast<int>(c.method) << " origin " << c.origin << " cw " << c.clockwise
                                        << " amount " << c.amount);
        const Shape s = Measure(c.method, c.origin, c.clockwise, c.amount);
        EXPECT_NEAR(s.area, c.area, 1e-4f);
        EXPECT_NEAR(s.lo.x, c.lo.x, 1e-4f);
        EXPECT_NEAR(s.lo.y, c.lo.y, 1e-4f);
        EXPECT_NEAR(s.hi.x, c.hi.x, 1e-4f);
        EXPECT_NEAR(s.hi.y, c.hi.y, 1e-4f);
        EXPECT_TRUE(s.clockwise) << "every piece winds like a quad";
        EXPECT_TRUE(s.uvFollowsPosition) << "the picture is cut, not squeezed";
    }
    // An empty fill is checked by its area alone, since it has no corners to set the bounds.
    EXPECT_EQ(Measure(FillMethod::Radial360, 0, true, 0.0f).area, 0.0f);
}

TEST(ImageFill, RadialAreaGrowsWithTheAngleNotLinearly) {
    // Between the quadrant's edge and its corner the swept area follows tan(angle).
    const float amount = 1.0f / 16.0f; // 22.5 degrees from the bottom
    // This is about 0.0518, while a fill growing evenly with the amount would give 1/16 = 0.0625,
    // far outside the tolerance.
    const float expected = 0.125f * std::tan(glm::radians(22.5f)); // triangle: 0.5 × 0.5 × tan / 2
    EXPECT_NEAR(Measure(FillMethod::Radial360, 0, true, amount).area, expected, 1e-4f);
}

// A fixture of its own because googletest does not let one suite mix TEST and TEST_F, and the
// ImageFill tests above use plain TEST.
class FilledImageTest : public testing_ui::UiTest {};

TEST_F(FilledImageTest, AFilledImageIsDrawnInItsRectangleAndHitOverAllOfIt) {
    rt::ui::Canvas* canvas = MakeCanvas();
    rt::ui::Image* bar = MakeImage(canvas->transform(), {100, 100, 400, 50}, "Bar");
    bar->SetType(rt::ui::ImageType::Filled);
    bar->SetFillMethod(FillMethod::Horizontal);
    // Amounts above 1 are clamped when set, so the getter already returns 1.
    bar->SetFillAmount(1.5f);
    EXPECT_EQ(bar->fillAmount(), 1.0f);
    bar->SetFillAmount(0.25f);
    rt::ui::UiMesh mesh;
    bar->Populate(mesh);
    // An ASSERT, because the lines below index the first quad.
    ASSERT_EQ(mesh.quads.size(), 1u);
    const rt::Rect r = bar->rectTransform()->rect();
    EXPECT_EQ(mesh.quads[0].position[0], r.min());
    // A quarter of the width of 400 is 100. Corner 2 is the top right of the filled part, so its
    // texture coordinate stops at 0.25 too.
    EXPECT_NEAR(mesh.quads[0].position[2].x - r.xMin(), 100.0f, 1e-3f);
    EXPECT_EQ(mesh.quads[0].uv[2], glm::vec2(0.25f, 1.0f));
    // The filled part ends at x = 200 on the screen; 450 lies in the empty part but inside the
    // rectangle, which runs to 500.
    EXPECT_EQ(HitName({450, 120}), "Bar");
}

} // namespace
