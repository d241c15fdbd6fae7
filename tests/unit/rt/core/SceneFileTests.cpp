/*
 * Checks how scene files on disk turn into live scenes, and what stays loaded when a file can't be
 * used. The fixture points the assets directory at a temporary folder; tests write JSON there,
 * register it under a scene name, request the load and run one frame to complete it. Results are
 * read back from the loaded scenes and from a probe component that notes, as it wakes, whether its
 * reference was already set. The assets directory is shared by the whole process, so the fixture
 * saves it and puts it back.
 */
#include "RuntimeFixture.h"

#include "rt/core/GameObject.h"
#include "rt/core/Paths.h"
#include "rt/core/Reflect.h"
#include "rt/core/Resources.h"
#include "rt/core/Scene.h"
#include "rt/core/Template.h"
#include "rt/core/TypeRegistry.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace testing_rt;

namespace {

// Wakes once; says whether its partner (another root of the scene) was set by then, and can keep
// its object across scene loads.
class ScenePart : public rt::Behaviour {
public:
    rt::Ref<ScenePart> partner;
    bool persist = false;
    int awakes = 0;
    // Keeps three outcomes apart: -1 means Awake has not run, 0 that it ran with no partner set, 1
    // that the partner was already there.
    int awakeSawPartner = -1;
    void Awake() override {
        ++awakes;
        awakeSawPartner = partner ? 1 : 0;
        if (persist) rt::SceneManager::DontDestroyOnLoad(gameObject());
    }
    void Reflect(rt::FieldVisitor& v) override {
        // The names given here are the keys under "fields" in the scene file. The two awake
        // counters are not visited, so a file has no key for them.
        v("partner", partner);
        v("persist", persist);
    }
};
RT_REGISTER_COMPONENT(ScenePart, "Tests.ScenePart");

class SceneFileTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        // The process id keeps test processes that run side by side out of each other's folder.
        m_root = std::filesystem::temp_directory_path() / ("wreckoning-scenes-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_root / "Resources/Scenes");
        m_saved = rt::Paths::AssetsDir();
        rt::Paths::SetAssetsDir(m_root);
        // Resources loaded from the previous directory must not answer for the same paths in the
        // new one.
        rt::Resources::UnloadAll();
    }
    void TearDown() override {
        RuntimeTest::TearDown();
        rt::Resources::UnloadAll();
        rt::Paths::SetAssetsDir(m_saved);
        std::filesystem::remove_all(m_root);
    }
    // The stream is a temporary, so it is closed and flushed at the end of the statement, before a
    // load can read the file.
    void Write(const std::string& name, const std::string& text) { std::ofstream(m_root / "Resources/Scenes" / (name + ".json")) << text; }
    // Requesting a load does not finish it: the frame run here does, and callers then expect
    // isDone to be set.
    std::shared_ptr<const rt::SceneLoad> Load(const std::string& name) {
        auto load = rt::SceneManager::LoadSceneAsync(name);
        Frames(1);
        return load;
    }
    // Compares names of roots only, so "Child" would give null. The first match wins, which
    // matters once a kept Keeper and a freshly loaded one exist together.
    static rt::GameObject* Root(const char* name) {
        for (rt::Scene* scene : rt::SceneManager::LoadedScenes()) {
            for (rt::GameObject* go : scene->roots()) {
                if (go->name() == name) return go;
            }
        }
        return nullptr;
    }
    std::filesystem::path m_root, m_saved;
};

// The two parts name each other by id, so whichever is built first refers to one that does not
// exist yet. Both references can only be set if the objects are all made before references are
// resolved.
const char* kLevel = R"({"name": "Level", "children": [
    {"name": "Keeper", "components": [{"type": "Tests.ScenePart", "id": "keeper", "fields": {"partner": "#controller", "persist": true}}]},
    {"name": "Controller", "components": [{"type": "Tests.ScenePart", "id": "controller", "fields": {"partner": "#keeper"}}],
     "children": [{"name": "Child"}]}
]})";

TEST_F(SceneFileTest, EachChildOfTheFileBecomesARootWithReferencesBetweenThemSetBeforeAnyWakes) {
    Write("Level", kLevel);
    rt::SceneManager::RegisterSceneFile("Level", "Scenes/Level");
    EXPECT_TRUE(rt::SceneManager::HasScene("Level"));
    auto load = Load("Level");
    ASSERT_TRUE(load->isDone);
    EXPECT_FALSE(load->failed);
    EXPECT_EQ(rt::SceneManager::ActiveScene().name(), "Level");
    rt::GameObject* keeper = Root("Keeper");
    rt::GameObject* controller = Root("Controller");
    ASSERT_TRUE(keeper && controller);
    EXPECT_EQ(Root("Level"), nullptr) << "the file's root only names the scene";
    EXPECT_FALSE(keeper->IsTemplate());
    auto* k = keeper->GetComponent<ScenePart>();
    auto* c = controller->GetComponent<ScenePart>();
    EXPECT_EQ(k->partner.Get(), c) << "remapped to the placed object, not the file's";
    EXPECT_EQ(c->partner.Get(), k);
    EXPECT_EQ(k->awakeSawPartner, 1);
    EXPECT_EQ(c->awakeSawPartner, 1);
    EXPECT_EQ(keeper->scene(), &rt::SceneManager::PersistentScene()) << "a root may keep itself across loads";
    EXPECT_EQ(controller->scene(), &rt::SceneManager::ActiveScene());

    // Loading it again replaces the scene; the kept object stays, a fresh copy comes with the file.
    const rt::Ref<rt::GameObject> oldController(controller);
    Load("Level");
    EXPECT_FALSE(oldController);
    // `k` is the part kept from the first load; a count of 1 shows that the second load did not
    // wake it again.
    EXPECT_EQ(k->awakes, 1);
    EXPECT_NE(Root("Controller"), nullptr);
}

TEST_F(SceneFileTest, AMissingOrBrokenFileFailsTheLoadWithOneErrorAndKeepsTheCurrentScene) {
    rt::SceneManager::RegisterScene("Current", [] { rt::GameObject::Create("Stays"); });
    Load("Current");
    struct Case {
        const char* scene;
        const char* text; // null: no file
        const char* fragment;
    };
    const Case cases[] = {
        {"Missing", nullptr, "scene 'Missing': no scene file at Scenes/Missing"},
        {"Broken", "{\"name\": \"Broken\", \"children\": [", "scene 'Broken': the scene file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        if (c.text) Write(c.scene, c.text);
        rt::SceneManager::RegisterSceneFile(c.scene, std::string("Scenes/") + c.scene);
        // Created anew for each case, after the file is written and registered, so that the count
        // of one error covers this load alone.
        rt::LogCapture log;
        auto load = Load(c.scene);
        EXPECT_TRUE(load->isDone);
        EXPECT_TRUE(load->failed);
        EXPECT_EQ(log.Count(rt::LogLevel::Error, "[SceneManager]"), 1);
        EXPECT_TRUE(log.Contains(c.fragment));
        EXPECT_EQ(rt::SceneManager::ActiveScene().name(), "Current");
        EXPECT_NE(Root("Stays"), nullptr);
    }
}

} // namespace
