// The UI framework's small components: destroyer, texture scroller, hit target, image blending,
// HSV colours and the placeholder components, placed from templates where they are components.
#include "RuntimeFixture.h"
#include "rt/ui/UiFixture.h"

#include "M/Routine/MCoroutineManager.h"
#include "M/UI/IRefreshableData.h"
#include "M/UI/MDestroyer.h"
#include "M/UI/MHsvColor.h"
#include "M/UI/MLayer.h"
#include "M/UI/MPanel.h"
#include "M/UI/MRaycastTarget.h"
#include "M/UI/MScrollingTexture.h"
#include "M/UI/MUtilImage.h"
#include "M/UI/RefreshEventData.h"
#include "rt/core/GameObject.h"
#include "rt/core/Log.h"
#include "rt/core/Scene.h"
#include "rt/core/Template.h"
#include "rt/render/Material.h"
#include "rt/render/MeshRenderer.h"
#include "rt/render/Texture.h"

#include <memory>
#include <stdexcept>
#include <string>

using namespace testing_rt;

namespace {

// Checks small UI components by building each object from a JSON template or in code, stepping a
// fixed 1/60 s clock, then comparing state with worked-out values. Timing is counted in whole
// frames, so 0.1 s means six steps. Scroller tests add a renderer and material to the same base
// fixture, while hit tests use a canvas fixture. Blending and colour tests need no runtime and run
// from tables of inputs and expected results. Component tests need the base set-up first, because
// it resets the scenes, clock and coroutines they share.
class SmallComponentsTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        // The coroutine manager is static, and a later check expects its total to be exactly zero,
        // so no coroutine may carry over from another test.
        M::MCoroutineManager::Clear();
    }
    // One object from a template holding one component with `fields` (JSON object text).
    rt::GameObject* Place(const std::string& type, const std::string& fields) {
        // Both strings are spliced in unescaped: `type` must hold no quotes, and `fields` must be
        // a whole JSON object, "{}" when there is nothing to set.
        const std::string json =
            R"({"name": "Placed", "components": [{"type": ")" + type + R"(", "fields": )" + fields + "}]}";
        // The member keeps the template alive after the return, until the next call replaces it. A
        // template that fails to load gives null, which callers have to check before using the
        // object.
        prefab = rt::LoadTemplate(json, "small-components.json");
        return prefab ? rt::Instantiate(*prefab) : nullptr;
    }
    std::shared_ptr<rt::Prefab> prefab;
};

// ---- destroyer ----

TEST_F(SmallComponentsTest, DestroyerTimesOutOrKeepsItsObject) {
    struct Case {
        const char* fields;
        bool requestedInCreation;
        int framesUntilFreed; // -1: never
        bool persistent;
    };
    // At 1/60 s a frame, 0.1 s takes 6 frames. With value 0 the request is already made when Place
    // returns, yet the object lives until the next frame. Type 0 ignores the value and moves its
    // object to the persistent scene.
    const Case cases[] = {
        {R"({"type": 1, "value": 0})", true, 1, false}, // the timer finishes inside its start
        {R"({"type": 1, "value": 0.1})", false, 6, false},
        {R"({"type": 0, "value": 0.1})", false, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        rt::GameObject* go = Place("M.MDestroyer", c.fields);
        ASSERT_NE(go, nullptr);
        EXPECT_EQ(go->IsDestroyRequested(), c.requestedInCreation);
        EXPECT_EQ(go->scene() == &rt::SceneManager::PersistentScene(), c.persistent);
        // The loop has to notice the object being freed. This reference then tests false, where
        // the raw pointer would dangle.
        const rt::Ref<rt::GameObject> ref = go;
        int frames = 0;
        // The cap of 30 ends the loop for the object that is never freed, and leaves the 6-frame
        // timer ample room to show up late.
        while (ref && frames < 30) {
            Frames(1);
            ++frames;
        }
        EXPECT_EQ(ref ? -1 : frames, c.framesUntilFreed);
        // The persistent object outlives the loop, so it is destroyed by hand; the frame after it
        // carries the request out before the next row.
        if (ref) rt::Destroy(ref.Get());
        Frames(1);
    }
}

TEST_F(SmallComponentsTest, DestroyerWhoseObjectWentEarlierDropsItsTimer) {
    rt::GameObject* go = Place("M.MDestroyer", R"({"type": 1, "value": 1})");
    auto* destroyer = go->GetComponent<M::MDestroyer>();
    // Sharing ownership of the timer keeps its state readable once the component that started it
    // is gone.
    const std::shared_ptr<M::IMCoroutine> timer = destroyer->timer();
    ASSERT_NE(timer, nullptr);
    rt::Destroy(go);
    // Two frames are far short of the 60 that a 1 s timer needs, so the stop checked below comes
    // from the object's destruction and not from the timer running out.
    Frames(2);
    EXPECT_EQ(timer->state(), M::COROUTINE_STATE::STOP);
    EXPECT_EQ(M::MCoroutineManager::TotalCount(), 0u);
}

// ---- texture scroller ----

class ScrollingTextureTest : public SmallComponentsTest {
protected:
    void SetUp() override {
        SmallComponentsTest::SetUp();
        // A material of its own keeps the scrolling off the default one, whose offset a test below
        // expects to stay zero.
        material = rt::Material::Create(rt::MaterialShader::Unlit);
        rt::GameObject* go = rt::GameObject::Create("Belt");
        renderer = go->AddComponent<rt::MeshRenderer>();
        renderer->SetMaterial(material);
        scroller = go->AddComponent<M::MScrollingTexture>();
        // Per frame this adds 0.6 / 60 = 0.01 to x and -0.3 / 60 = -0.005 to y; the expected
        // offsets below are multiples of these.
        scroller->uvAnimationRate = {0.6f, -0.3f};
    }

public:
    // Public because the lambdas in a test body reach these through a ScrollingTextureTest
    // reference, and a derived test class may not use protected members that way.
    std::shared_ptr<rt::Material> material;
    rt::MeshRenderer* renderer = nullptr;
    M::MScrollingTexture* scroller = nullptr;
};

// Thirty frames make half a second: 0.6 * 0.5 = 0.3 and -0.3 * 0.5 = -0.15. The material must hold
// exactly the scroller's offset, hence the comparison without tolerance.
TEST_F(ScrollingTextureTest, TheSharedMaterialScrollsByRateTimesTime) {
    Frames(30);
    EXPECT_NEAR(scroller->uvOffset.x, 0.3f, 1e-5f);
    EXPECT_NEAR(scroller->uvOffset.y, -0.15f, 1e-5f);
    EXPECT_EQ(material->textureOffset, scroller->uvOffset);
}

// The material stops at 0.1 after 10 frames while the scroller counts on to 0.3. The first enabled
// frame writes 0.31, not 0.11, so the time spent disabled is not lost.
TEST_F(ScrollingTextureTest, ADisabledRendererKeepsCountingAndJumpsWhenEnabledAgain) {
    Frames(10);
    const glm::vec2 atDisable = material->textureOffset;
    renderer->SetEnabled(false);
    Frames(20);
    EXPECT_EQ(material->textureOffset, atDisable);
    EXPECT_NEAR(scroller->uvOffset.x, 0.3f, 1e-5f);
    renderer->SetEnabled(true);
    Frames(1);
    EXPECT_NEAR(material->textureOffset.x, 0.31f, 1e-5f);
}

TEST_F(ScrollingTextureTest, MissingPiecesAreReportedOnceAndTheOffsetStillAdvances) {
    struct Case {
        const char* name;
        std::function<void(ScrollingTextureTest&)> breakIt;
        const char* fault;
    };
    const Case cases[] = {
        {"no material slot 1", [](ScrollingTextureTest& t) { t.scroller->materialIndex = 1; }, "no material at index 1"},
        {"unknown texture", [](ScrollingTextureTest& t) { t.scroller->textureName = "_BumpMap"; }, "no texture \"_BumpMap\""},
        {"no material", [](ScrollingTextureTest& t) { t.renderer->SetMaterial(nullptr); }, "no material at index 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilds the fixture for each row, since the previous one left its scroller or renderer
        // broken. The break must come after SetUp, which replaces both pointers.
        TearDown();
        SetUp();
        c.breakIt(*this);
        rt::LogCapture log;
        Frames(5);
        // Five frames meet the same fault but may log it once only, while the offset still reaches
        // 5 * 0.01 = 0.05.
        EXPECT_EQ(log.Count(rt::LogLevel::Warning, c.fault), 1);
        EXPECT_TRUE(log.Contains("[MScrollingTexture] Belt: "));
        EXPECT_NEAR(scroller->uvOffset.x, 0.05f, 1e-5f);
        // A missing material must not make the scroller fall back on the shared default, which
        // would move the texture of everything drawn with it.
        EXPECT_EQ(rt::Material::Default()->textureOffset, glm::vec2(0.0f));
    }
}

TEST_F(SmallComponentsTest, ScrollingTextureFieldsComeFromTheTemplate) {
    rt::GameObject* go = Place("M.MScrollingTexture",
                               R"({"uvAnimationRate": [0, 2], "materialIndex": 0, "textureName": "_MainTex", "playInEditor": false})");
    auto* scroller = go->GetComponent<M::MScrollingTexture>();
    ASSERT_NE(scroller, nullptr);
    EXPECT_EQ(scroller->uvAnimationRate, glm::vec2(0.0f, 2.0f));
    EXPECT_FALSE(scroller->playInEditor);
}

// ---- hit target ----

class RaycastTargetTest : public testing_ui::UiTest {};

TEST_F(RaycastTargetTest, DrawsNothingButTakesHitsOverItsRectangle) {
    rt::ui::Canvas* canvas = MakeCanvas();
    MakeImage(canvas->transform(), {0, 0, 720, 1280}, "Background");
    auto* target = MakeRect(canvas->transform(), {100, 100, 200, 200}, "Blocker")->AddComponent<M::MRaycastTarget>();
    Frames(1);
    rt::ui::UiMesh mesh;
    // No quads come out, so the hits below can only rest on the rectangle. (150, 150) lies in both
    // rectangles and goes to the later sibling; with its flag off the hit falls through to the
    // background.
    target->Populate(mesh);
    EXPECT_TRUE(mesh.quads.empty());
    EXPECT_EQ(HitName({150, 150}), "Blocker");
    EXPECT_EQ(HitName({50, 50}), "Background");
    target->SetRaycastTarget(false);
    EXPECT_EQ(HitName({150, 150}), "Background");
}

// ---- image blending ----

std::shared_ptr<rt::Texture> Filled(int w, int h, glm::u8vec4 colour) { return rt::Texture::Create(w, h, colour); }

TEST(MUtilImageTest, AlphaBlendOfTransparentOpaqueAndHalfTops) {
    struct Case {
        const char* name;
        glm::u8vec4 bottom, top, expected;
    };
    // Half over half: alpha is 0.502 + 0.502 * 0.498 = 0.752, or 192, and red is 255 * 0.502 /
    // 0.752 = 170. Dividing by the resulting alpha keeps colours unpremultiplied, and a bottom
    // with alpha 0 adds none of its colour.
    const Case cases[] = {
        {"transparent top: the bottom unchanged", {10, 200, 30, 77}, {255, 0, 0, 0}, {10, 200, 30, 77}},
        {"opaque top: the top with alpha 1", {10, 200, 30, 77}, {1, 2, 3, 255}, {1, 2, 3, 255}},
        {"half over opaque", {0, 0, 255, 255}, {255, 0, 0, 128}, {128, 0, 127, 255}},
        {"half over half", {0, 0, 255, 128}, {255, 255, 255, 128}, {170, 170, 255, 192}},
        {"over nothing", {9, 9, 9, 0}, {100, 50, 25, 51}, {100, 50, 25, 51}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bottom = Filled(3, 2, c.bottom);
        auto top = Filled(3, 2, c.top);
        auto blended = M::MUtilImage::AlphaBlend(*bottom, *top);
        ASSERT_EQ(blended->width(), 3);
        ASSERT_EQ(blended->height(), 2);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                const glm::u8vec4 p = blended->GetPixel(x, y);
                // One level of tolerance allows for rounding back to 8 bits.
                for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(p[ch], c.expected[ch], 1) << "pixel " << x << "," << y << " channel " << ch;
            }
        }
        EXPECT_NE(blended.get(), bottom.get());
        EXPECT_NE(blended.get(), top.get());
    }
}

TEST(MUtilImageTest, AlphaBlendPerPixelAndSizeMismatch) {
    auto bottom = Filled(2, 1, {0, 0, 0, 255});
    auto top = Filled(2, 1, {0, 0, 0, 0});
    top->SetPixel(1, 0, {255, 255, 255, 255});
    auto blended = M::MUtilImage::AlphaBlend(*bottom, *top);
    EXPECT_EQ(blended->GetPixel(0, 0), glm::u8vec4(0, 0, 0, 255));
    EXPECT_EQ(blended->GetPixel(1, 0), glm::u8vec4(255, 255, 255, 255));

    // One size differs only in width and the other only in height, so a check of a single
    // dimension would not pass.
    for (glm::ivec2 size : {glm::ivec2(3, 1), glm::ivec2(2, 2)}) {
        auto other = Filled(size.x, size.y, {0, 0, 0, 0});
        try {
            M::MUtilImage::AlphaBlend(*bottom, *other);
            ADD_FAILURE() << "no error for " << size.x << "x" << size.y;
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "AlphaBlend only works with two equal sized images");
        }
    }
}

// ---- HSV ----

TEST(MHsvColorTest, KnownColoursAndRoundTrips) {
    struct Case {
        glm::dvec3 rgb;
        M::MHsvColor hsv;
    };
    // For (1, 0.5, 0.25) the spread is 0.75, so S = 0.75 / 1 and H = 60 * (0.5 - 0.25) / 0.75 =
    // 20. The last row would give -0.6 and wraps to 359.4. Greys have no spread and take hue 0.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 1}},       {{0, 1, 0}, {120, 1, 1}},       {{0, 0, 1}, {240, 1, 1}},
        {{1, 1, 0}, {60, 1, 1}},      {{1, 0, 1}, {300, 1, 1}},       {{0, 0.5, 0.5}, {180, 1, 0.5}},
        {{0, 0, 0}, {0, 0, 0}},       {{1, 1, 1}, {0, 0, 1}},         {{0.25, 0.25, 0.25}, {0, 0, 0.25}},
        {{1, 0.5, 0.25}, {20, 0.75, 1}}, {{0.2, 0.4, 0.8}, {220, 0.75, 0.8}}, {{1, 0, 0.01}, {359.4, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rgb.r << "," << c.rgb.g << "," << c.rgb.b);
        const M::MHsvColor hsv = M::MHsvColor::FromRGB(c.rgb);
        EXPECT_NEAR(hsv.H, c.hsv.H, 1e-9);
        EXPECT_NEAR(hsv.S, c.hsv.S, 1e-9);
        EXPECT_NEAR(hsv.V, c.hsv.V, 1e-9);
        const glm::dvec3 back = hsv.ToRGB();
        for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(back[ch], c.rgb[ch], 1e-9);
        // Converting the table's own HSV tests ToRGB alone; in the round trip, matching errors in
        // both directions could cancel out.
        const glm::dvec3 fromTable = c.hsv.ToRGB();
        for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(fromTable[ch], c.rgb[ch], 1e-9);
    }
    // Hue wraps around the circle.
    const glm::dvec3 wrapped = M::MHsvColor(480, 1, 1).ToRGB();
    // 480 - 360 = 120, which is pure green.
    EXPECT_NEAR(wrapped.g, 1.0, 1e-12);
    EXPECT_NEAR(wrapped.r, 0.0, 1e-12);
}

TEST(MHsvColorTest, TextForm) {
    EXPECT_EQ(M::MHsvColor(120, 0.5, 1).ToString(), "{120,0.5,1}");
    // Values print as stored, in H, S, V order, without clamping: a V of 359.25 stays as it is.
    EXPECT_EQ(M::MHsvColor(0.1, 0, 359.25).ToString(), "{0.1,0,359.25}");
}

// ---- records and placeholders ----

TEST_F(SmallComponentsTest, PanelsAndLayersArePlacedFromTemplates) {
    rt::GameObject* go = Place("M.MPanel", R"({"depth": 7})");
    auto* panel = go->GetComponent<M::MPanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->depth, 7);
    rt::GameObject* layerGo = Place("M.MLayer", "{}");
    auto* layer = layerGo->GetComponent<M::MLayer>();
    ASSERT_NE(layer, nullptr);
    layer->Show();
    layer->Hide();
    // Hide came last, so an active object shows that neither call switches it on or off.
    EXPECT_TRUE(layerGo->activeSelf());
    ASSERT_NE(Place("M.MRaycastTarget", R"({"raycastTarget": false})"), nullptr);

    const M::RefreshEventData data(M::REFRESH_TYPE::CHANGE, "weapons", "GUN0002");
    EXPECT_EQ(data.type, M::REFRESH_TYPE::CHANGE);
    EXPECT_EQ(data.field, "weapons");
    EXPECT_EQ(data.key, "GUN0002");
}

} // namespace
