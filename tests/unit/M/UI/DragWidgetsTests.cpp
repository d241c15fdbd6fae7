// The info panel's placement beside its target (sides, switches, clamps, margins) and the anchor
// button's drag threshold and corner glide, on an overlay canvas one unit per pixel.
#include "RuntimeFixture.h"

#include "M/UI/MDragAnchorItem.h"
#include "M/UI/MDragItemInfo.h"
#include "rt/core/GameObject.h"
#include "rt/core/Template.h"
#include "rt/render/Screen.h"
#include "rt/ui/Canvas.h"
#include "rt/ui/CanvasScaler.h"

#include <glm/gtc/epsilon.hpp>

#include <string>

using namespace testing_rt;
using M::MDragAnchorItem;
using M::MDragItemInfo;
using Side = MDragItemInfo::WINDOW_SIDE;

namespace {

// Places an info panel beside a target and drags an anchor button over a 720 x 1280 canvas,
// comparing world positions with numbers worked out by hand. The panel is built from template
// text, and SetTarget() places it at once, so the placement table needs no frames; following,
// growing and shrinking do. The anchor test hands pointer events straight to the button's handlers
// and then runs frames for the glide. Comparisons allow 0.001 on each axis.
bool Near(const glm::vec3& a, const glm::vec3& b) { return glm::all(glm::epsilonEqual(a, b, 1e-3f)); }

class DragWidgetsTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        // The screen size comes before the canvas, and the placements are updated last, so the
        // tests start from a canvas already laid out for this size.
        rt::Screen::SetSize(720, 1280);
        rt::GameObject* root = rt::GameObject::CreateUI("Canvas");
        root->AddComponent<rt::ui::Canvas>();
        root->AddComponent<rt::ui::CanvasScaler>()->SetUiScaleMode(rt::ui::ScaleMode::ConstantPixelSize);
        canvas = root->transform();
        target = rt::GameObject::CreateUI("Target", canvas)->transform();
        rt::ui::Canvas::UpdateAllPlacements();
    }
    // A 200 × 100 panel with these template fields, 10 pixels from its target.
    MDragItemInfo* Panel(const std::string& fields, int width = 200) {
        // Extra fields are spliced in after sideOffset, with a comma only when there are some, to
        // keep the JSON valid. For example, "zOffset": -5 gives {"sideOffset": 10, "zOffset": -5}.
        const std::string json = R"({"name": "Info", "rectTransform": {"sizeDelta": [)" + std::to_string(width) + R"(, 100]},
            "components": [{"type": "M.MDragItemInfo", "fields": {"sideOffset": 10)" + (fields.empty() ? "" : ", " + fields) + "}}]}";
        // The fixture holds the prefab beyond this call, until the next Panel() replaces it.
        m_prefab = rt::LoadTemplate(json, "info panel");
        return rt::Instantiate(*m_prefab, canvas)->GetComponent<MDragItemInfo>();
    }
    // The target is moved before SetTarget(), because the panel's position is read straight
    // afterwards without a frame in between.
    glm::vec3 PlacedAt(MDragItemInfo* panel, glm::vec2 targetAt) {
        target->SetPosition({targetAt, 0});
        panel->SetTarget(target);
        return panel->transform()->position();
    }
    // The press position stays fixed during a gesture while the current one moves; the drag
    // threshold is measured between the two.
    static rt::ui::PointerEventData Pointer(glm::vec2 press, glm::vec2 now) {
        rt::ui::PointerEventData d;
        d.pressPosition = press;
        d.position = now;
        return d;
    }

    rt::Transform* canvas = nullptr;
    rt::Transform* target = nullptr;
    std::shared_ptr<rt::Prefab> m_prefab;
};

TEST_F(DragWidgetsTest, TheInfoPanelTakesItsSideSwitchesOncePerAxisAndClamps) {
    // Without margins the panel's centre may lie in x 100..620, y 50..1230.
    struct Case {
        const char* what;
        std::string fields;
        glm::vec2 target;
        glm::vec2 expected;
    };
    // Sides are 0 above, 1 below, 2 left and 3 right. Half the panel plus the offset gives 100 +
    // 10 = 110 sideways and 50 + 10 = 60 up or down, so a target at (300, 600) puts the panel at x
    // 410 on its right. In the corner case each switch changes only its own axis: 650 - 110 = 540
    // and 1200 - 60 = 1140. With a top margin of 100 the upper edge is 1180, so a panel centred at
    // 1160 reaches 1210 and goes below.
    const Case cases[] = {
        {"right of the target", R"("defaultWindowSide": 3)", {300, 600}, {410, 600}},
        {"above, leaving the top: below instead", R"("defaultWindowSide": 0, "topOverSide": 1)", {300, 1200}, {300, 1140}},
        {"above, a top side that names itself does not switch", R"("defaultWindowSide": 0)", {300, 1200}, {300, 1260}},
        {"above, no switch but clamped to the top", R"("defaultWindowSide": 0, "isLimitedMoveTop": true)", {300, 1200}, {300, 1230}},
        {"right, leaving the right: left instead", R"("defaultWindowSide": 3, "rightOverSide": 2)", {600, 600}, {490, 600}},
        {"right, not changeable", R"("defaultWindowSide": 3, "rightOverSide": 2, "isSideChangeable": false)", {600, 600}, {710, 600}},
        {"not changeable, clamped right", R"("defaultWindowSide": 3, "isSideChangeable": false, "isLimitedMoveRight": true)", {600, 600}, {620, 600}},
        {"left, leaving the left: right instead", R"("defaultWindowSide": 2, "leftOverSide": 3)", {50, 600}, {160, 600}},
        {"below, leaving the bottom: above instead", R"("defaultWindowSide": 1, "buttomOverSide": 0)", {300, 40}, {300, 100}},
        {"in a corner both axes switch, the second from where the first put it",
         R"("defaultWindowSide": 0, "rightOverSide": 2, "topOverSide": 1)", {650, 1200}, {540, 1140}},
        {"the top margin lowers the area's upper edge", R"("defaultWindowSide": 0, "topOverSide": 1, "rectOffset": {"top": 100})",
         {300, 1100}, {300, 1040}},
        {"the bottom margin raises its lower edge", R"("defaultWindowSide": 1, "buttomOverSide": 0, "rectOffset": {"bottom": 100})",
         {300, 180}, {300, 240}},
        {"the depth offset", R"("defaultWindowSide": 3, "zOffset": -5)", {300, 600}, {410, 600}},
    };
    for (const Case& c : cases) {
        MDragItemInfo* panel = Panel(c.fields);
        const glm::vec3 at = PlacedAt(panel, c.target);
        // Depth is flattened to zero here, so the table checks x and y only; the depth offset has
        // its own check at the end.
        EXPECT_TRUE(Near({at.x, at.y, 0}, {c.expected, 0})) << c.what << ": at " << at.x << " " << at.y;
        rt::Destroy(panel->gameObject());
    }
    // A panel too wide for either side switches once and stays there: x 300..420 is its area.
    MDragItemInfo* wide = Panel(R"("defaultWindowSide": 3, "rightOverSide": 2, "leftOverSide": 3)", 600);
    // On the right the centre would be 360 + 300 + 10 = 670, past the limit, so the panel goes
    // left to 360 - 310 = 50. It leaves the area there as well, but a second switch would only
    // send it back and forth.
    EXPECT_TRUE(Near(PlacedAt(wide, {360, 600}), {50, 600, 0}));

    MDragItemInfo* deep = Panel(R"("zOffset": -5)");
    EXPECT_FLOAT_EQ(PlacedAt(deep, {300, 600}).z, -5.0f);
}

TEST_F(DragWidgetsTest, TheInfoPanelFollowsItsTargetGrowsInAndShrinksWithoutGoing) {
    MDragItemInfo* panel = Panel(R"("defaultWindowSide": 3)");
    // The panel starts at scale zero and grows only once it has a target.
    EXPECT_EQ(panel->transform()->localScale(), glm::vec3(0.0f));
    PlacedAt(panel, {300, 600});
    // The target moves after the panel was placed, so reaching 200 + 110 = 310 proves that the
    // panel follows it.
    target->SetPosition({200, 500, 0});
    Frames(18); // 0.3 s
    EXPECT_TRUE(Near(panel->transform()->position(), {310, 500, 0})) << "placed after every frame";
    EXPECT_TRUE(Near(panel->transform()->localScale(), glm::vec3(1.0f)));
    panel->Hide();
    Frames(18);
    EXPECT_TRUE(Near(panel->transform()->localScale(), glm::vec3(0.0f)));
    // Hide() only shrinks the panel; the object stays active.
    EXPECT_TRUE(panel->gameObject()->activeSelf());
    panel->SetTarget(nullptr);
    target->SetPosition({100, 100, 0});
    Frames(1);
    EXPECT_TRUE(Near(panel->transform()->position(), {310, 500, 0})) << "without a target it stays";
}

TEST_F(DragWidgetsTest, TheAnchorButtonDragsPastItsThresholdAndGlidesToTheNearestCorner) {
    rt::GameObject* button = rt::GameObject::CreateUI("Anchor", canvas);
    auto* anchor = button->AddComponent<MDragAnchorItem>();
    anchor->interactiveArea = rt::GameObject::CreateUI("Area", canvas);
    // The area starts inactive, so finding it active later can only be the drag's doing.
    anchor->interactiveArea->SetActive(false);
    int clicks = 0;
    anchor->onClick.Add([&] { ++clicks; });

    struct Case {
        glm::vec2 release;
        glm::vec3 corner;
    };
    // Resting places lie 50 in from the edges: x 50 or 670, y 50 or 1230. The release at (360,
    // 641) is level between left and right, where left wins, and one pixel above the middle height
    // of 640, so it goes to the top.
    for (const Case& c : {Case{{500, 900}, {670, 1230, 0}}, Case{{100, 100}, {50, 50, 0}}, Case{{360, 641}, {50, 1230, 0}}}) {
        auto press = Pointer({200, 200}, {200, 200});
        anchor->OnPointerDown(press);
        // Seven pixels on both axes is almost ten in a straight line, yet no drag starts, so the
        // threshold applies to each axis and not to the distance.
        auto small = Pointer({200, 200}, {207, 193});
        anchor->OnDrag(small);
        EXPECT_EQ(anchor->state, MDragAnchorItem::STATE::PRESS) << "7 pixels start nothing";
        auto far = Pointer({200, 200}, {200, 208});
        anchor->OnDrag(far);
        ASSERT_EQ(anchor->state, MDragAnchorItem::STATE::DRAG) << "8 pixels on one axis start the drag";
        EXPECT_TRUE(anchor->interactiveArea->activeSelf());
        auto move = Pointer({200, 200}, c.release);
        anchor->OnDrag(move);
        // While dragged, the button sits at the pointer itself, without keeping the offset from
        // the press.
        EXPECT_TRUE(Near(button->transform()->position(), {c.release, 0}));
        anchor->OnPointerUp(move);
        EXPECT_EQ(anchor->state, MDragAnchorItem::STATE::NONE);
        EXPECT_FALSE(anchor->interactiveArea->activeSelf());
        // At 60 frames a second 0.5 s is 30 frames; one more lets the glide finish.
        Frames(31); // 0.5 s
        EXPECT_TRUE(Near(button->transform()->position(), c.corner)) << "released at " << c.release.x << " " << c.release.y;
    }
    // The counter runs through all three drags, so none of them may have fired the click.
    EXPECT_EQ(clicks, 0) << "a drag is no tap";

    auto press = Pointer({300, 300}, {300, 300});
    anchor->OnPointerDown(press);
    anchor->OnPointerUp(press);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(anchor->state, MDragAnchorItem::STATE::PRESS) << "until the next press";
}

} // namespace
