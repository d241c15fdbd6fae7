// The light's and the surface set's template fields, and how a set picks a surface for a colour.
#include "RenderFixture.h"

#include "rt/core/Log.h"
#include "rt/core/Paths.h"
#include "rt/core/Template.h"
#include "rt/render/SurfaceSet.h"

#include <string>

using namespace testing_render;

namespace {

// Loads templates from JSON text and builds surface sets by hand, to check that bad light and
// surface fields are refused with one located error and that a set turns a colour into a layer
// index, or -1 when nothing matches. The fixture points the process-wide assets folder at the
// bundled assets before a test, because a surface gets a layer only if its texture loads, and puts
// the earlier folder back afterwards. Kind builds the entries handed to SetSurfaces, after which
// SurfaceFor and SurfaceNamed answer with layers. Log captures count the messages written while
// they are in scope.
class SurfaceLightTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // Read after the base set-up, so whatever folder that leaves in force is the one restored.
        m_saved = rt::Paths::AssetsDir();
        rt::Paths::SetAssetsDir(WRECKONING_ASSET_DIR); // the generated surface textures
    }
    void TearDown() override {
        // The base tears down while the bundled folder is still set; the saved folder comes back
        // last.
        RenderTest::TearDown();
        rt::Paths::SetAssetsDir(m_saved);
    }

    // Builds a surface with a single opaque sample colour. Fields not set here, such as the tile
    // size, keep their defaults.
    static rt::SurfaceKind Kind(const char* name, const char* texture, glm::vec3 color) {
        rt::SurfaceKind k;
        k.name = name;
        k.texture = texture;
        k.colors = {glm::vec4(color, 1.0f)};
        return k;
    }

private:
    std::filesystem::path m_saved;
};

constexpr glm::vec3 kBrick{0.71f, 0.325f, 0.235f};
// Stone and concrete are close: they differ by 0.09, 0.126 and 0.176 per channel, about 0.23 as a
// straight distance. That makes them the hard pair for colour matching.
constexpr glm::vec3 kStone{0.659f, 0.639f, 0.604f};
constexpr glm::vec3 kConcrete{0.749f, 0.765f, 0.78f};

// Wraps each component in a one-child template and loads it under a file name made from the case
// name. The load must return null and log a single error.
TEST_F(SurfaceLightTest, BadLightOrSurfaceSettingsGetOneErrorNamingTheTemplateAndField) {
    const struct {
        const char* name;
        const char* component; // one component of the template's only object
        const char* field;     // the JSON pointer the error names
    } cases[] = {
        {"NegativeResolution", R"({"type": "rt.Light", "fields": {"shadowResolution": -512}})", "/fields/shadowResolution"},
        {"TinyResolution", R"({"type": "rt.Light", "fields": {"shadowResolution": 16}})", "/fields/shadowResolution"},
        {"WordStrength", R"({"type": "rt.Light", "fields": {"shadowStrength": "strong"}})", "/fields/shadowStrength"},
        {"NegativeBias", R"({"type": "rt.Light", "fields": {"shadowBias": -0.1}})", "/fields/shadowBias"},
        {"NumberShadows", R"({"type": "rt.Light", "fields": {"shadows": 3}})", "/fields/shadows"},
        {"NegativeAmbient", R"({"type": "rt.Light", "fields": {"skyAmbient": [-1, 0, 0, 1]}})", "/fields/skyAmbient"},
        {"NegativeIntensity", R"({"type": "rt.Light", "fields": {"intensity": -2}})", "/fields/intensity"},
        {"ZeroInterval", R"({"type": "rt.Light", "fields": {"shadowInterval": 0}})", "/fields/shadowInterval"},
        {"NoTexture", R"({"type": "rt.SurfaceSet", "fields": {"surfaces": [{"name": "brick", "tile": 1}]}})",
         "/fields/surfaces/0/texture"},
        {"NoName", R"({"type": "rt.SurfaceSet", "fields": {"surfaces": [{"texture": "Textures/Materials/Brick"}]}})",
         "/fields/surfaces/0/name"},
        {"NumberTexture", R"({"type": "rt.SurfaceSet", "fields": {"surfaces": [{"name": "brick", "texture": 7}]}})",
         "/fields/surfaces/0/texture"},
        {"NegativeTile", R"({"type": "rt.SurfaceSet", "fields": {"surfaces": [{"name": "b", "texture": "T", "tile": -1}]}})",
         "/fields/surfaces/0/tile"},
        {"NegativeMatch", R"({"type": "rt.SurfaceSet", "fields": {"matchDistance": -0.5}})", "/fields/matchDistance"},
        {"TextColors", R"({"type": "rt.SurfaceSet", "fields": {"surfaces": [{"name": "b", "texture": "T", "colors": "red"}]}})",
         "/fields/surfaces/0/colors"},
    };
    for (const auto& c : cases) {
        const std::string file = std::string(c.name) + ".json";
        // The component text becomes the sole entry of the child's components array, so a case
        // needs to spell out just the part that is wrong.
        const std::string json = std::string(R"({"name": "Env", "children": [{"name": "Thing", "components": [)") + c.component + "]}]}";
        // A new capture for each case keeps an earlier case's error out of the counts.
        rt::LogCapture log;
        EXPECT_EQ(rt::LoadTemplate(json, file), nullptr) << c.name;
        // The three counts work together: with one error in total, and one match each for the file
        // and the field, the same message must carry both.
        EXPECT_EQ(log.Count(rt::LogLevel::Error), 1) << c.name;
        EXPECT_EQ(log.Count(rt::LogLevel::Error, file), 1) << c.name;
        // The empty check guards Entries()[0], which would be out of range when a load logs
        // nothing.
        EXPECT_EQ(log.Count(rt::LogLevel::Error, c.field), 1) << c.name << ": " << (log.Entries().empty() ? "" : log.Entries()[0].text);
    }
}

TEST_F(SurfaceLightTest, GoodSettingsLoadAsWritten) {
    auto prefab = rt::LoadTemplate(R"({"name": "Env", "children": [
        {"name": "Sun", "components": [{"type": "rt.Light", "fields": {"shadows": false, "shadowResolution": 512,
            "shadowStrength": 0.5, "shadowBias": 0.01, "skyAmbient": [0.1, 0.2, 0.3, 1], "groundAmbient": [0.3, 0.2, 0.1, 1]}}]},
        {"name": "Surfaces", "components": [{"type": "rt.SurfaceSet", "fields": {"surfaces": [
            {"name": "brick", "texture": "Textures/Materials/Brick", "tile": 0.5, "colors": [[0.71, 0.325, 0.235, 1]]}]}}]}]})",
                                   "Env.json");
    // Must stop here on failure, since the next step dereferences the prefab.
    ASSERT_TRUE(prefab);
    rt::GameObject* env = rt::Instantiate(*prefab);
    const rt::Light* light = env->GetComponentInChildren<rt::Light>();
    EXPECT_FALSE(light->shadows().enabled);
    EXPECT_EQ(light->shadows().resolution, 512);
    EXPECT_FLOAT_EQ(light->shadows().strength, 0.5f);
    EXPECT_EQ(light->skyAmbient(), glm::vec4(0.1f, 0.2f, 0.3f, 1.0f));
    rt::SurfaceSet* set = env->GetComponentInChildren<rt::SurfaceSet>();
    // Instantiating the template is enough to make its set the one Main() returns; no separate
    // registration is done here.
    ASSERT_EQ(rt::SurfaceSet::Main(), set);
    EXPECT_EQ(set->LayerCount(), 1);
    EXPECT_EQ(set->LayerSize(), 128);
    EXPECT_FLOAT_EQ(set->LayerRepeats().at(0), 2.0f); // a tile of 0.5 m repeats twice a metre
    // kBrick has the same values as the colour in the JSON, so this is an exact match on the first
    // and only layer.
    EXPECT_EQ(set->SurfaceFor(glm::vec4(kBrick, 1.0f)), 0);
}

TEST_F(SurfaceLightTest, ASurfaceIsChosenByColourLighterOrDarker) {
    rt::SurfaceSet* set = rt::GameObject::Create("Surfaces")->AddComponent<rt::SurfaceSet>();
    // Layers follow the order of this list when every texture loads: brick 0, stone 1, concrete 2.
    set->SetSurfaces({Kind("brick", "Textures/Materials/Brick", kBrick), Kind("stone", "Textures/Materials/Stone", kStone),
                      Kind("concrete", "Textures/Materials/Concrete", kConcrete)});
    // Scaling a colour keeps the ratio between its channels, so kBrick * 0.9 = (0.639, 0.2925,
    // 0.2115) is still brick. Concrete is roughly stone lightened by 1.14 to 1.29, yet must get
    // its own layer. Grey coal, blue and orange must match nothing.
    const struct {
        const char* what;
        glm::vec3 color;
        // The expected index, with -1 for a colour that no surface claims.
        int32_t layer;
    } cases[] = {
        {"brick itself", kBrick, 0},
        {"a darker brick piece", kBrick * 0.9f, 0},
        {"a lighter brick piece", kBrick * 1.06f, 0},
        {"stone", kStone, 1},
        {"a dark stone piece", kStone * 0.88f, 1},
        {"concrete, close to stone", kConcrete, 2},
        {"glass blue, like nothing", {0.435f, 0.659f, 0.839f}, -1},
        {"coal, brick far too dark", {0.17f, 0.17f, 0.17f}, -1},
        {"a carrot's orange", {0.941f, 0.541f, 0.141f}, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(set->SurfaceFor(glm::vec4(c.color, 1.0f)), c.layer) << c.what;
    EXPECT_EQ(set->SurfaceNamed("stone"), 1);
    EXPECT_EQ(set->SurfaceNamed("wood"), -1);
}

TEST_F(SurfaceLightTest, AMissingTextureLeavesItsSurfaceOutWithOneWarning) {
    rt::LogCapture log;
    rt::SurfaceSet* set = rt::GameObject::Create("Surfaces")->AddComponent<rt::SurfaceSet>();
    // Brick is first in the list but gets no layer, so stone moves up to layer 0. A position in
    // the list is therefore not always a layer index.
    set->SetSurfaces({Kind("brick", "Textures/Materials/NoSuchBrick", kBrick), Kind("stone", "Textures/Materials/Stone", kStone)});
    EXPECT_EQ(set->SurfaceFor(glm::vec4(kBrick, 1.0f)), -1) << "brick pieces keep their colour";
    EXPECT_EQ(set->SurfaceFor(glm::vec4(kBrick * 0.95f, 1.0f)), -1);
    EXPECT_EQ(set->SurfaceFor(glm::vec4(kStone, 1.0f)), 0) << "stone takes the only layer";
    EXPECT_EQ(set->LayerCount(), 1);
    // Counted after the lookups, so a warning repeated for each brick query would fail here.
    EXPECT_EQ(log.Count(rt::LogLevel::Warning, "Textures/Materials/NoSuchBrick"), 1);
    EXPECT_EQ(log.Count(rt::LogLevel::Warning, "'brick'"), 1);
    EXPECT_EQ(log.Count(rt::LogLevel::Error), 0);
}

// The shipped scene's set: every kind has its generated texture, and the model colours the
// level tool paints with find their kinds.
TEST_F(SurfaceLightTest, TheArenaMakesEveryModelKindFromItsGeneratedTexture) {
    // Opened before the load, so the final check covers warnings from loading, instantiating and
    // looking up colours alike.
    rt::LogCapture log;
    auto arena = rt::Resources::Load<rt::Prefab>("Prefabs/Environment/Arena");
    ASSERT_TRUE(arena);
    rt::GameObject* env = rt::Instantiate(*arena);
    rt::SurfaceSet* set = env->GetComponentInChildren<rt::SurfaceSet>();
    ASSERT_TRUE(set);
    // Six layers for the six names below. A kind whose texture failed to load would have no layer
    // and lower this count.
    EXPECT_EQ(set->LayerCount(), 6);
    for (const char* kind : {"brick", "stone", "concrete", "wood", "snow", "metal"}) EXPECT_GE(set->SurfaceNamed(kind), 0) << kind;
    // Compared by name rather than by index, so the order of kinds in the prefab is free. Two -1
    // results would also compare equal; the loop above rules that out by requiring each name to
    // have a layer.
    EXPECT_EQ(set->SurfaceFor(glm::vec4(kBrick, 1.0f)), set->SurfaceNamed("brick"));
    EXPECT_EQ(set->SurfaceFor(glm::vec4(0.545f, 0.353f, 0.169f, 1.0f)), set->SurfaceNamed("wood"));
    EXPECT_EQ(set->SurfaceFor(glm::vec4(0.949f, 0.957f, 0.969f, 1.0f)), set->SurfaceNamed("snow"));
    const rt::Light* light = env->GetComponentInChildren<rt::Light>();
    ASSERT_TRUE(light);
    EXPECT_TRUE(light->shadows().enabled);
    EXPECT_EQ(log.Count(rt::LogLevel::Warning), 0);
}

} // namespace
