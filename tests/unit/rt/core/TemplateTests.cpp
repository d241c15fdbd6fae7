/*
 * Checks how JSON templates become object trees, how Instantiate copies such a tree, and how
 * faulty or self-including templates are refused. Linker offers fields of many kinds through
 * Reflect, and kRig fills them, with references by id, by path and null. The first tests read the
 * loaded tree and then its clone, where a reference still pointing into the template would be a
 * failure. The error cases load one faulty text each and expect one error line and no objects left
 * over. Tests that load by path write their files into a temporary folder and unload all resources
 * whenever its content changes.
 */
#include "RuntimeFixture.h"

#include "rt/core/GameObject.h"
#include "rt/core/Log.h"
#include "rt/core/Paths.h"
#include "rt/core/Resources.h"
#include "rt/core/Reflect.h"
#include "rt/core/Template.h"
#include "rt/core/TypeRegistry.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace testing_rt;

namespace {

// Declares no list of allowed values to the loader, so a field of this type is checked only for
// being a 32-bit integer.
enum class Mode { Idle = 0, Busy = 2 };

// A plain value, not a component: each entry of "path" in the JSON is read through its Reflect,
// and a key left out keeps the initialiser, as "wait" does in the second entry of kRig.
struct Waypoint {
    glm::vec3 at{0.0f};
    float wait = 0.0f;
    void Reflect(rt::FieldVisitor& v) {
        v("at", at);
        v("wait", wait);
    }
};

// Holds references to an object, a transform and its own type, alone and in a list, so that
// loading has to match the type of each field and cloning has to remap each of them.
class Linker : public rt::Behaviour {
public:
    rt::Ref<rt::GameObject> target;
    rt::Ref<rt::Transform> hand;
    rt::Ref<Linker> partner;
    std::vector<rt::Ref<rt::GameObject>> group;
    std::vector<Waypoint> path;
    std::string label;
    int32_t count = 0;
    float speed = 1.0f;
    bool armed = false;
    Mode mode = Mode::Idle;
    glm::vec4 colour{1.0f};
    // Stays at -1 as long as Awake has not run, so a sleeping object can be told from one that
    // woke with an empty partner (0). It is left out of Reflect, so no template text can set it.
    int awakeSawPartner = -1; // what Awake saw: references are remapped before any callback
    void Awake() override { awakeSawPartner = partner ? 1 : 0; }
    // The names given here are the keys allowed under "fields" in a template; any other key is an
    // error, as the misspelt "cuont" shows below. A new field has to be added here to be loadable.
    void Reflect(rt::FieldVisitor& v) override {
        v("target", target);
        v("hand", hand);
        v("partner", partner);
        v("group", group);
        v("path", path);
        v("label", label);
        v("count", count);
        v("speed", speed);
        v("armed", armed);
        v("mode", mode);
        v("colour", colour);
    }
};
// The type can be named in two ways in a template: kRig uses "Linker" for the root and
// "Tests.Linker" for the hand, and both give this class.
RT_REGISTER_COMPONENT(Linker, "Tests.Linker");

// References take three forms: "#arm" names an id, "/Arm/Hand" a path from the root and "/" the
// root itself; null leaves an empty entry. The same path gives the object in "group" and its
// transform in "hand", depending on the field. The root refers to ids that stand further down, so
// references can only be resolved once the whole tree has been read.
const char* kRig = R"({
  "name": "Rig", "tag": "Player", "layer": "UI",
  "components": [{"type": "Linker", "id": "rootLinker",
                  "fields": {"label": "root", "count": 3, "speed": 2.5, "armed": true, "mode": 2,
                             "colour": [1, 0, 0, 1], "hand": "/Arm/Hand", "partner": "#handLinker",
                             "group": ["#arm", "/Arm/Hand", null],
                             "path": [{"at": [1, 2, 3], "wait": 0.5}, {"at": [4, 5, 6]}]}}],
  "children": [
    {"name": "Arm", "id": "arm", "transform": {"position": [0, 1, 0], "rotation": [0, 90, 0]},
     "children": [{"name": "Hand", "active": false,
                   "components": [{"type": "Tests.Linker", "id": "handLinker", "fields": {"target": "/"}}]}]}
  ]
})";

class TemplateTest : public RuntimeTest {};

TEST_F(TemplateTest, LoadsObjectsComponentsFieldsAndReferences) {
    auto prefab = rt::LoadTemplate(kRig, "rig.json");
    ASSERT_TRUE(prefab);
    rt::GameObject* root = prefab->root();
    EXPECT_TRUE(root->IsTemplate());
    EXPECT_EQ(root->tag(), "Player");
    // The object stores its layer as a number; the name "UI" in the template becomes 5.
    EXPECT_EQ(root->layer(), 5);
    auto* linker = root->GetComponent<Linker>();
    ASSERT_TRUE(linker);
    EXPECT_EQ(linker->awakeSawPartner, -1) << "templates never wake";
    EXPECT_EQ(linker->label, "root");
    EXPECT_EQ(linker->count, 3);
    EXPECT_FLOAT_EQ(linker->speed, 2.5f);
    EXPECT_TRUE(linker->armed);
    EXPECT_EQ(linker->mode, Mode::Busy);
    EXPECT_EQ(linker->colour, glm::vec4(1, 0, 0, 1));
    rt::Transform* hand = root->transform()->Find("Arm/Hand");
    ASSERT_TRUE(hand);
    EXPECT_FALSE(hand->gameObject()->activeSelf());
    EXPECT_EQ(linker->hand.Get(), hand);
    EXPECT_EQ(linker->partner.Get(), hand->gameObject()->GetComponent<Linker>());
    ASSERT_EQ(linker->group.size(), 3u);
    EXPECT_EQ(linker->group[0]->name(), "Arm");
    EXPECT_EQ(linker->group[1].Get(), hand->gameObject());
    EXPECT_FALSE(linker->group[2]);
    ASSERT_EQ(linker->path.size(), 2u);
    EXPECT_EQ(linker->path[0].at, glm::vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(linker->path[0].wait, 0.5f);
    EXPECT_FLOAT_EQ(linker->path[1].wait, 0.0f) << "missing fields keep their initialisers";
    // The field sits two levels down and says "/", so a path starts at the root of the template
    // and not at the object that holds the field.
    EXPECT_EQ(hand->gameObject()->GetComponent<Linker>()->target.Get(), root);
}

TEST_F(TemplateTest, InstantiateRemapsReferencesInsideTheCloneAndKeepsOutsideOnes) {
    auto prefab = rt::LoadTemplate(kRig, "rig.json");
    ASSERT_TRUE(prefab);
    rt::GameObject* outside = rt::GameObject::Create("Outside");
    // Adds a reference that leads out of the template, which the JSON has none of. It has to go
    // into the template before the clone is made, and it is the hand's only group entry.
    prefab->root()->transform()->Find("Arm/Hand")->gameObject()->GetComponent<Linker>()->group.emplace_back(outside);

    rt::GameObject* clone = rt::Instantiate(*prefab);
    ASSERT_TRUE(clone);
    EXPECT_FALSE(clone->IsTemplate());
    EXPECT_EQ(clone->scene(), &rt::SceneManager::ActiveScene());
    auto* linker = clone->GetComponent<Linker>();
    rt::Transform* hand = clone->transform()->Find("Arm/Hand");
    // Both are asserted before use, since the lines below go through them; a clone without its
    // subtree fails here instead of crashing.
    ASSERT_TRUE(linker && hand);
    EXPECT_EQ(linker->hand.Get(), hand) << "inside reference points into the clone";
    EXPECT_EQ(linker->partner.Get(), hand->gameObject()->GetComponent<Linker>());
    EXPECT_EQ(linker->group[0].Get(), clone->transform()->Find("Arm")->gameObject());
    EXPECT_EQ(linker->awakeSawPartner, 1) << "Awake runs after the references are remapped";
    EXPECT_EQ(linker->path.size(), 2u);
    EXPECT_EQ(linker->mode, Mode::Busy) << "enum fields are copied from the field itself";
    EXPECT_EQ(linker->colour, glm::vec4(1, 0, 0, 1));
    auto* handLinker = hand->gameObject()->GetComponent<Linker>();
    EXPECT_EQ(handLinker->target.Get(), clone);
    EXPECT_EQ(handLinker->awakeSawPartner, -1) << "inactive objects do not wake";
    EXPECT_EQ(handLinker->group.back().Get(), outside) << "outside reference is kept";
    const glm::vec3 armForward = clone->transform()->Find("Arm")->forward();
    // Arm is turned by 90 degrees about y, which takes a forward of (0, 0, 1) to (1, 0, 0). The
    // tolerance allows for rounding in the rotation.
    EXPECT_NEAR(armForward.x, 1.0f, 1e-5f);
    // The template itself is untouched.
    EXPECT_EQ(prefab->root()->GetComponent<Linker>()->hand.Get(), prefab->root()->transform()->Find("Arm/Hand"));
}

TEST_F(TemplateTest, InstantiateOfAComponentReturnsTheClonesComponent) {
    auto prefab = rt::LoadTemplate(kRig, "rig.json");
    ASSERT_TRUE(prefab);
    const Linker* source = prefab->root()->GetComponent<Linker>();
    rt::GameObject* parent = rt::GameObject::Create("Parent");
    parent->transform()->SetPosition({10, 0, 0});
    // The root has no position in kRig and so stays at local zero; under a parent at x = 10 its
    // world position is 10. Had the world position been kept instead, it would read 0.
    Linker* copy = rt::Instantiate(source, parent->transform());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, source);
    EXPECT_EQ(copy->transform()->parent(), parent->transform());
    EXPECT_EQ(copy->transform()->position(), glm::vec3(10, 0, 0)) << "local values are kept under the parent";
}

struct BadTemplate {
    const char* json;
    // Only a part of the line is compared, so most cases can name the position and the reason
    // without repeating the file name, which the test checks on its own.
    const char* expected; // fragment of the one error line
};

// Adds only the parameter interface: the fixture is already a googletest test, and TestWithParam
// would bring in that base a second time.
class TemplateErrors : public RuntimeTest, public ::testing::WithParamInterface<BadTemplate> {};

TEST_P(TemplateErrors, AreReportedOnceWithTheFileAndThePositionAndLeaveNothing) {
    // Taken before the load, so objects the fixture itself may own do not count. A fault deep in
    // the text can come to light after part of the tree was made, and that part has to be freed
    // again.
    const size_t liveBefore = rt::ObjectStore::LiveCount();
    rt::LogCapture log;
    EXPECT_FALSE(rt::LoadTemplate(GetParam().json, "broken.json"));
    // One fault must give one line, without follow-up errors. It is asserted because the messages
    // below read the first entry.
    ASSERT_EQ(log.Count(rt::LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("broken.json")) << log.Entries()[0].text;
    EXPECT_TRUE(log.Contains(GetParam().expected)) << log.Entries()[0].text;
    EXPECT_EQ(rt::ObjectStore::LiveCount(), liveBefore) << "a failed load leaves no objects behind";
}

// Positions in the messages are paths into the JSON: /children/0/nmae is the key "nmae" of the
// first child. The value 4294967298 is 2^32 + 2, so cut to 32 bits it would pass as 2, a valid
// Mode; the loader has to check the range before it narrows the number.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateErrors,
    ::testing::Values(
        BadTemplate{R"({"name": "A", "children": [)", "syntax error at byte"},
        BadTemplate{R"({"name": "A", "components": [{"type": "NoSuchThing"}]})", "/components/0/type: unknown component type 'NoSuchThing'"},
        BadTemplate{R"({"name": "A", "components": [{"type": "Linker", "fields": {"cuont": 1}}]})", "unknown field 'cuont' of Linker"},
        BadTemplate{R"({"name": "A", "components": [{"type": "Linker", "fields": {"count": "x"}}]})", "/components/0/fields/count: expected an integer"},
        // An enum that declares its values takes only those; any other takes a 32-bit integer.
        BadTemplate{R"({"name": "A", "components": [{"type": "rt.Canvas", "fields": {"renderMode": 5}}]})",
                    "/components/0/fields/renderMode: expected one of 0 to 2, not 5"},
        BadTemplate{R"({"name": "A", "components": [{"type": "rt.Canvas", "fields": {"renderMode": -1}}]})", "expected one of 0 to 2, not -1"},
        BadTemplate{R"({"name": "A", "components": [{"type": "Linker", "fields": {"mode": 4294967298}}]})",
                    "/components/0/fields/mode: expected a 32-bit integer, not 4294967298"},
        BadTemplate{R"({"name": "A", "components": [{"type": "Linker", "fields": {"partner": "#nobody"}}]})", "no object '#nobody'"},
        BadTemplate{R"({"name": "A", "children": [{"name": "B", "components": [{"type": "Linker", "fields": {"partner": "/"}}]}]})", "is not of the field's type"},
        BadTemplate{R"({"name": "A", "children": [{"nmae": "B"}]})", "/children/0/nmae: unknown key"},
        BadTemplate{R"({"name": "A", "layer": "Nope"})", "/layer: unknown layer"},
        BadTemplate{R"({"name": "A", "components": [{"type": "Linker", "fields": {"path": [{"at": [1, 2]}]}}]})", "/path/0/at: expected an array of 3 numbers"},
        BadTemplate{R"({"name": "A", "components": [{"type": "Linker", "fields": {"target": "Prefabs/Missing/Thing"}}]})", "no template at 'Prefabs/Missing/Thing'"},
        BadTemplate{R"({"name": "A", "transform": {"position": [1e999, 0, 0]}})", "not valid JSON: number overflow"},
        // Numbers whose meaning bounds them: a count that sizes a pool, a font size, a layout size.
        BadTemplate{R"({"name": "A", "components": [{"type": "rt.ParticleSystem", "fields": {"main": {"maxParticles": 2000000000}}}]})",
                    "/components/0/fields/main/maxParticles: expected a value from 0 to 100000, not 2000000000"},
        BadTemplate{R"({"name": "A", "components": [{"type": "rt.ParticleSystem", "fields": {"main": {"maxParticles": -1}}}]})",
                    "maxParticles: expected a value from 0 to 100000, not -1"},
        BadTemplate{R"({"name": "A", "rectTransform": {}, "components": [{"type": "rt.Text", "fields": {"fontSize": -20}}]})",
                    "/components/0/fields/fontSize: expected a value from 1 to 1000, not -20"},
        BadTemplate{R"({"name": "A", "rectTransform": {"sizeDelta": [100, 1e30]}})",
                    "/rectTransform/sizeDelta: expected values from -1000000 to 1000000, not 1e+30"},
        BadTemplate{R"({"name": "A", "rectTransform": {"anchoredPosition": [-1e30, 0]}})", "not -1e+30"}));

// An object with `levels` levels of "children" below and including the root.
std::string NestedTemplate(int levels) {
    // Opens all levels first, then closes them from the inside out. For 2 levels the result is
    // {"name": "L0", "children": [{"name": "L1"}]}: the single brace closes the innermost object,
    // and the second loop closes one list and its owner for each level above. levels must be at
    // least 1, as 0 would leave a lone brace.
    std::string text;
    for (int i = 0; i < levels; ++i) text += std::string(i ? ", \"children\": [" : "") + "{\"name\": \"L" + std::to_string(i) + "\"";
    text += "}";
    for (int i = 1; i < levels; ++i) text += "]}";
    return text;
}

TEST_F(TemplateTest, NestingIsLimitedToTheDocumentedDepth) {
    struct Case {
        int levels;
        bool loads;
    };
    // The limit itself must load and one level more must not. At 20000 levels a loader that
    // recursed to the bottom before checking could run out of stack.
    const Case cases[] = {{rt::kMaxTemplateDepth, true}, {rt::kMaxTemplateDepth + 1, false}, {20000, false}};
    for (const Case& c : cases) {
        // A new capture for each case, so the error of one depth is not counted again for the
        // next.
        rt::LogCapture log;
        EXPECT_EQ(rt::LoadTemplate(NestedTemplate(c.levels), "deep.json") != nullptr, c.loads) << c.levels;
        if (!c.loads) {
            EXPECT_EQ(log.Count(rt::LogLevel::Error, "deep.json"), 1) << c.levels;
            EXPECT_TRUE(log.Contains("nested more than " + std::to_string(rt::kMaxTemplateDepth) + " levels deep")) << c.levels;
        }
    }
}

// Templates in a resource folder of their own, loaded by path.
class TemplateFileTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        m_saved = rt::Paths::AssetsDir();
        m_root = std::filesystem::temp_directory_path() / ("wreckoning-templates-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_root);
        rt::Paths::SetAssetsDir(m_root);
        // Resources already loaded from the earlier folder are found by the same paths, so they
        // are dropped before a test loads from this one.
        rt::Resources::UnloadAll();
    }
    void TearDown() override {
        // Unloading comes first, so nothing read from the temporary folder is left for later tests
        // once the old folder is set again.
        rt::Resources::UnloadAll();
        rt::Paths::SetAssetsDir(m_saved);
        std::filesystem::remove_all(m_root);
        RuntimeTest::TearDown();
    }
    // Maps a resource path to its file: "T/Self" becomes Resources/T/Self.json under the root.
    // Unloading afterwards makes the next load read the new text, also when the same path was
    // loaded before.
    void Write(const std::string& resource, const std::string& text) {
        const auto file = m_root / "Resources" / (resource + ".json");
        std::filesystem::create_directories(file.parent_path());
        // The stream is a temporary and closes at the end of this statement, so the text is in the
        // file before anything loads it.
        std::ofstream(file, std::ios::binary) << text;
        rt::Resources::UnloadAll();
    }
    std::filesystem::path m_saved, m_root;
};

TEST_F(TemplateFileTest, ATemplateThatIncludesItselfIsRefusedNamingTheFile) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files; // the first one is loaded
    };
    const Case cases[] = {
        {"nests itself", {{"T/Self", R"({"name": "A", "children": [{"template": "T/Self"}]})"}}},
        {"through another",
         {{"T/First", R"({"name": "A", "children": [{"template": "T/Second"}]})"},
          {"T/Second", R"({"name": "B", "children": [{"template": "T/First"}]})"}}},
        {"names itself in a field", {{"T/Field", R"({"name": "A", "components": [{"type": "Linker", "fields": {"target": "T/Field"}}]})"}}},
    };
    for (const Case& c : cases) {
        // All files of a case are written before the load. Without T/Second in place, loading
        // T/First would fail over a missing template and not over the cycle.
        for (const auto& [resource, text] : c.files) Write(resource, text);
        rt::LogCapture log;
        EXPECT_FALSE(rt::Resources::Load<rt::Prefab>(c.files.front().first)) << c.what;
        // The file named is the one the circle comes back to: T/First includes T/Second, which
        // includes T/First again, so the message names T/First.json.
        EXPECT_TRUE(log.Contains(c.files.front().first + ".json: includes itself")) << c.what;
    }
    // A template included twice side by side is no cycle.
    Write("T/Leaf", R"({"name": "Leaf"})");
    Write("T/Twice", R"({"name": "A", "children": [{"template": "T/Leaf"}, {"template": "T/Leaf"}]})");
    // Fails if the loader refuses any template it has met before; only one whose own load is still
    // under way makes a cycle, and T/Leaf is finished before its second use.
    auto twice = rt::Resources::Load<rt::Prefab>("T/Twice");
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->root()->transform()->children().size(), 2u);
}

} // namespace
