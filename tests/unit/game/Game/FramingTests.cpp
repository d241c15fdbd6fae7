// The opening view's geometry: the play area read from a HUD layout, and the camera placement
// that fits a model into it.
#include "RuntimeFixture.h"

#include "game/Game/Framing.h"
#include "game/View/PlayArea.h"
#include "rt/core/GameObject.h"
#include "rt/core/RectTransform.h"
#include "rt/render/Camera.h"
#include "rt/render/Screen.h"


#include <algorithm>
#include <vector>

namespace {

using testing_rt::RuntimeTest;

rt::GameObject* Element(const char* name, rt::Transform* parent, glm::vec2 anchor, glm::vec2 size, glm::vec2 position) {
    rt::GameObject* go = rt::GameObject::CreateUI(name, parent);
    rt::RectTransform* r = go->rectTransform();
    r->SetAnchorMin(anchor);
    r->SetAnchorMax(anchor);
    r->SetSizeDelta(size);
    r->SetAnchoredPosition(position);
    return go;
}

rt::GameObject* Stretched(const char* name, rt::Transform* parent) {
    rt::GameObject* go = rt::GameObject::CreateUI(name, parent);
    rt::RectTransform* r = go->rectTransform();
    r->SetAnchorMin({0, 0});
    r->SetAnchorMax({1, 1});
    r->SetSizeDelta({0, 0});
    return go;
}

class FramingTest : public RuntimeTest {
protected:
    void TearDown() override {
        rt::Screen::SetSize(720, 1280);
        RuntimeTest::TearDown();
    }
};

TEST_F(FramingTest, ThePlayAreaLiesBetweenTheTopBarAndTheButtonsOfTheLayout) {
    // A HUD like the game's: a title and a bar hanging from the top, a pause button in a
    // full-screen group at the top right, and two buttons in that group at the bottom.
    rt::GameObject* root = Stretched("HUD", nullptr);
    Element("Title", root->transform(), {0.5f, 1.0f}, {400, 60}, {0, -70});             // bottom 1180 below a 1280 top
    rt::GameObject* bar = Element("Bar", root->transform(), {0.5f, 1.0f}, {570, 80}, {0, -150}); // bottom 1090
    rt::GameObject* group = Stretched("Controls", root->transform());
    Element("Pause", group->transform(), {1.0f, 1.0f}, {110, 110}, {-80, -80});            // bottom 1145
    Element("Fire", group->transform(), {1.0f, 0.0f}, {220, 220}, {-150, 270});             // top 380
    rt::GameObject* ammo = Element("Ammo", group->transform(), {1.0f, 0.0f}, {250, 80}, {-150, 450}); // top 490

    struct Case {
        const char* what;
        glm::vec2 screen;
        float scale;
        bool barShown, ammoShown;
        bool found;
        float bottom, top; // pixels
    };
    const Case cases[] = {
        {"reference screen", {720, 1280}, 1.0f, true, true, true, 490.0f, 1090.0f},
        {"tall screen, scaled by width", {1080, 2400}, 1.5f, true, true, true, 490.0f * 1.5f, 2400.0f - 190.0f * 1.5f},
        {"a hidden element does not count", {720, 1280}, 1.0f, false, false, true, 380.0f, 1145.0f},
    };
    for (const Case& c : cases) {
        bar->SetActive(c.barShown);
        ammo->SetActive(c.ammoShown);
        const std::optional<rt::Rect> area = Quarr::View::PlayAreaOfLayout(*root, c.screen, c.scale);
        ASSERT_EQ(area.has_value(), c.found) << c.what;
        EXPECT_NEAR(area->yMin(), c.bottom, 1e-3f) << c.what;
        EXPECT_NEAR(area->yMax(), c.top, 1e-3f) << c.what;
        EXPECT_EQ(area->xMin(), 0.0f) << c.what;
        EXPECT_EQ(area->width, c.screen.x) << c.what;
    }
    // Nothing below the middle: no play area to speak of.
    rt::Destroy(group);
    Frames(1);
    EXPECT_FALSE(Quarr::View::PlayAreaOfLayout(*root, {720, 1280}, 1.0f).has_value());
}

TEST_F(FramingTest, TheCameraStandsWhereTheModelJustFitsTheAreaAroundTheCrosshair) {
    struct Case {
        const char* what;
        glm::ivec2 screen;
        rt::Rect area;
        glm::vec3 size; // of the box framed, metres
    };
    const Case cases[] = {
        {"wide wall, 9:16", {720, 1280}, {16, 580, 688, 494}, {5.2f, 3.25f, 0.6f}},
        {"tall tower, 9:16", {720, 1280}, {16, 580, 688, 494}, {3.0f, 6.0f, 3.0f}},
        {"wide wall, 9:20", {1080, 2400}, {24, 870, 1032, 1221}, {5.2f, 3.25f, 0.6f}},
        {"tall tower, 9:20", {1080, 2400}, {24, 870, 1032, 1221}, {3.0f, 6.0f, 3.0f}},
    };
    for (const Case& c : cases) {
        rt::Screen::SetSize(c.screen.x, c.screen.y);
        const glm::vec3 centre(0.0f, c.size.y * 0.5f, 7.0f);
        std::vector<glm::vec3> corners;
        for (int i = 0; i < 8; ++i) {
            corners.push_back(centre + c.size * 0.5f * glm::vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1));
        }
        Quarr::Game::FramingLens lens;
        lens.screen = glm::vec2(c.screen);
        lens.area = c.area;
        const glm::vec3 forward(0.0f, 0.0f, 1.0f);
        const Quarr::Game::Framing framing = Quarr::Game::FrameFromBehind(corners, centre, forward, lens);

        rt::GameObject* go = rt::GameObject::Create("Camera");
        go->transform()->SetPosition(centre - forward * framing.distance);
        auto* camera = go->AddComponent<rt::Camera>();
        camera->SetFieldOfView(60.0f);
        camera->SetLensShift(framing.lensShift);
        const glm::vec2 crosshair = camera->ViewCentre();
        EXPECT_NEAR(crosshair.x, c.area.center().x, 1e-2f) << c.what;
        EXPECT_NEAR(crosshair.y, c.area.center().y, 1e-2f) << c.what << ": the crosshair sits in the middle of the area";
        float slack = 1e9f; // the least room left to an edge: none when the fit is tight
        for (const glm::vec3& p : corners) {
            const glm::vec3 s = camera->WorldToScreenPoint(p);
            EXPECT_GT(s.z, 0.0f) << c.what;
            EXPECT_GE(s.x, c.area.xMin() - 0.01f) << c.what;
            EXPECT_LE(s.x, c.area.xMax() + 0.01f) << c.what;
            EXPECT_GE(s.y, c.area.yMin() - 0.01f) << c.what;
            EXPECT_LE(s.y, c.area.yMax() + 0.01f) << c.what;
            slack = std::min({slack, s.x - c.area.xMin(), c.area.xMax() - s.x, s.y - c.area.yMin(), c.area.yMax() - s.y});
        }
        EXPECT_LT(slack, 0.5f) << c.what << ": no nearer camera would fit";
        rt::Destroy(go);
        Frames(1);
    }
}

TEST_F(FramingTest, AModelWithAHoleAtItsCentreIsLookedAtWhereItIsSolidNearest) {
    // Columns either side of the centre and a beam above it: the look points move across the view
    // onto each piece, nearest first, and never along the view.
    const glm::vec3 centre(0.0f, 2.0f, 7.0f);
    const std::vector<glm::vec3> pieces = {{-2.7f, 2.0f, 7.4f}, {0.0f, 3.7f, 7.0f}, {0.9f, 2.0f, 6.6f}};
    const std::vector<glm::vec3> points = Quarr::Game::LookPoints(pieces, centre, {0.0f, 0.0f, 1.0f}, 2);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0], glm::vec3(0.9f, 2.0f, 7.0f));
    EXPECT_EQ(points[1], glm::vec3(0.0f, 3.7f, 7.0f));
}

} // namespace
