// When the 2D overlay is drawn from its kept layer: what identifies its picture, what it covers,
// and the frame-by-frame choice between drawing quads and using the layer.
#include "RenderFixture.h"

#include "rt/render/DrawList2D.h"
#include "rt/render/OverlayLayer.h"
#include "rt/render/RenderTexture.h"

using namespace testing_render;
using rt::render::OverlayDraw;
using rt::render::OverlayLook;

namespace {

constexpr glm::ivec2 kScreen{360, 640};

// A popup: the screen dimmed, a panel and a tile of `tile` colour, optionally showing `picture`.
struct Popup {
    glm::vec4 tile{0.2f, 0.6f, 0.3f, 1.0f};
    std::shared_ptr<const rt::Texture> picture;
    void Draw(rt::render::DrawList2D& list) const {
        list.AddRect({0, 0, 360, 640}, {0, 0, 0, 0.5f});
        list.AddRect({20, 40, 320, 560}, {0.1f, 0.12f, 0.16f, 1.0f}, 1);
        list.AddRect({40, 300, 120, 120}, tile, 2);
        if (picture) list.AddRect({200, 300, 120, 120}, glm::vec4(1.0f), 3, std::nullopt, picture);
    }
};

class OverlayLayerTest : public RenderTest {
protected:
    // Takes a drawing through the same steps as a frame: quads into a list, the list into a plan,
    // the plan's overlay into a look. Each call starts with a new list, so two looks can only
    // agree through what was drawn.
    OverlayLook Look(const std::function<void(rt::render::DrawList2D&)>& draw) {
        rt::render::DrawList2D list;
        draw(list);
        rt::render::BuildFramePlan(list, m_plan);
        // The callback answers with `m_pictures` for whichever render texture is asked about, so
        // raising that number stands in for a camera having drawn into it.
        return rt::render::LookOfOverlay(m_plan.overlayVertices, m_plan.overlayBatches, kScreen,
                                         [this](const rt::Texture&) { return m_pictures; });
    }
    rt::render::FramePlan m_plan;
    uint64_t m_pictures = 0; // what every render texture holds
};

TEST_F(OverlayLayerTest, ThePicturesIdentityFollowsEveryQuadTextureAndPicture) {
    Popup popup;
    const OverlayLook still = Look([&](auto& l) { popup.Draw(l); });
    EXPECT_EQ(Look([&](auto& l) { popup.Draw(l); }).key, still.key) << "the same popup, the same picture";

    popup.tile.g = 0.61f;
    EXPECT_NE(Look([&](auto& l) { popup.Draw(l); }).key, still.key) << "one tile's colour";
    // Put back to the starting value, so that the looks below differ from each other only in their
    // picture.
    popup.tile.g = 0.6f;

    auto texture = rt::Texture::Create(4, 4);
    popup.picture = texture;
    const OverlayLook textured = Look([&](auto& l) { popup.Draw(l); });
    // The quads and the texture object stay the same from here to the next look, so only the new
    // pixels can change the key.
    texture->SetPixel(0, 0, {1, 2, 3, 255});
    texture->Apply();
    EXPECT_NE(Look([&](auto& l) { popup.Draw(l); }).key, textured.key) << "a texture's new pixels";

    popup.picture = rt::RenderTexture::Create(8, 8);
    const OverlayLook preview = Look([&](auto& l) { popup.Draw(l); });
    // Nothing in the popup itself is touched. Without the picture number in the key, the layer
    // would go on showing an old preview.
    ++m_pictures;
    EXPECT_NE(Look([&](auto& l) { popup.Draw(l); }).key, preview.key) << "a camera drew into the shown render texture";

    EXPECT_TRUE(Look([](auto&) {}).empty());
}

TEST_F(OverlayLayerTest, WhatTheQuadsCoverIsCutByTheirClipsAndTheScreen) {
    const OverlayLook look = Look([](rt::render::DrawList2D& l) {
        l.AddRect({-10, -10, 60, 60}, glm::vec4(1.0f));                          // 50 × 50 on the screen
        l.AddRect({100, 100, 100, 100}, glm::vec4(1.0f), 0, rt::Rect{150, 150, 100, 100}); // 50 × 50 inside its clip
        l.AddRect({300, 0, 50, 50}, glm::vec4(1.0f), 0, rt::Rect{0, 400, 10, 10});  // clipped away
    });
    // Overlaps would count twice, as this sums the area of each quad after cutting: 2500 + 2500 +
    // 0.
    EXPECT_DOUBLE_EQ(look.blended, 2.0 * 50.0 * 50.0);
    // Reaches from the first quad's corner at 0, 0 to the second's cut corner at 200, 200. The
    // clipped quad adds nothing, or the right side would lie at 350.
    EXPECT_EQ(look.bounds, glm::ivec4(0, 0, 200, 200));
}

// Frame by frame: which overlay a frame shows and how it must be drawn.
TEST(OverlayKeeper, KeepsAStillOverlayWorthItAndDropsItTheFrameItChanges) {
    // Key, bounds and blended pixels. The popups blend 2.5 × 230400 = 576000 pixels, well above
    // the 230400 of one pass over their bounds, while the HUD blends 46080, well below it.
    const OverlayLook popupA{11, {0, 0, 360, 640}, 2.5 * 360 * 640};
    const OverlayLook popupB{12, {0, 0, 360, 640}, 2.5 * 360 * 640};
    const OverlayLook hud{13, {0, 0, 360, 640}, 0.2 * 360 * 640}; // a few corners of the screen
    const OverlayLook none{};
    constexpr auto D = OverlayDraw::Direct, I = OverlayDraw::IntoLayer, F = OverlayDraw::FromLayer;
    struct Case {
        const char* what;
        std::vector<OverlayLook> frames;
        std::vector<OverlayDraw> expected;
    };
    // A look must stand for two frames running before it is put into the layer. A frame drawn
    // directly leaves the layer alone, so in A, A, B, A the last A is found there again and needs
    // no second wait.
    const Case cases[] = {
        {"a still popup goes into the layer in its second frame, then is blended from it",
         {popupA, popupA, popupA, popupA}, {D, I, F, F}},
        {"a tile changing colour is drawn again at once, kept again once it stands still",
         {popupA, popupA, popupA, popupB, popupB, popupB}, {D, I, F, D, I, F}},
        {"an overlay changing every frame is never kept", {popupA, popupB, popupA, popupB}, {D, D, D, D}},
        {"the layer still holds the popup after one frame of something else", {popupA, popupA, popupB, popupA}, {D, I, D, F}},
        {"a HUD blending fewer pixels than the layer pass is always drawn as quads", {hud, hud, hud}, {D, D, D}},
        {"no overlay", {none, none}, {D, D}},
    };
    for (const Case& c : cases) {
        // A keeper's answer depends on the frames it has seen, so each case starts with a new one.
        rt::render::OverlayKeeper keeper;
        std::vector<OverlayDraw> got;
        for (const OverlayLook& look : c.frames) got.push_back(keeper.Decide(look));
        EXPECT_EQ(got, c.expected) << c.what;
    }

    rt::render::OverlayKeeper keeper;
    keeper.Decide(popupA);
    keeper.Decide(popupA);
    keeper.Forget();
    // A third still frame would normally come from the layer, as in the first case above. After
    // Forget it is drawn into the layer again, at once and not directly first, so the keeper still
    // knows that the overlay stood still.
    EXPECT_EQ(keeper.Decide(popupA), I) << "a layer whose picture is gone is drawn again";
}

} // namespace
