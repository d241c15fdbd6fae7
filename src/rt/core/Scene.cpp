/*
 * Keeps the ordered root objects of two scenes, an active one that loads replace and a persistent
 * one that survives them. LoadSceneAsync only records a request; ProcessPendingLoad later resolves
 * the name to a scene file or a builder, destroys the old roots and fills a new active scene. The
 * shared SceneLoad handle carries the outcome back to the requester.
 */
#include "rt/core/Scene.h"

#include "rt/core/GameObject.h"
#include "rt/core/Lifecycle.h"
#include "rt/core/Log.h"
#include "rt/core/Template.h"

#include <algorithm>
#include <map>

namespace rt {

void Scene::RemoveRoot(GameObject* go) { m_roots.erase(std::remove(m_roots.begin(), m_roots.end(), go), m_roots.end()); }

// An object that is not a root gives the number of roots, not -1.
int Scene::RootIndex(const GameObject* go) const {
    return static_cast<int>(std::find(m_roots.begin(), m_roots.end(), go) - m_roots.begin());
}

void Scene::SetRootIndex(GameObject* go, int index) {
    RemoveRoot(go);
    // The index counts positions after the removal: moving A to 2 in [A, B, C] first leaves [B,
    // C], then gives [B, C, A]. Larger values clamp to the end and negative ones to the front.
    const int clamped = std::clamp(index, 0, static_cast<int>(m_roots.size()));
    m_roots.insert(m_roots.begin() + clamped, go);
}

namespace {

struct SceneState {
    // std::less<> lets HasScene search by string_view without building a string.
    std::map<std::string, SceneManager::Builder, std::less<>> builders;
    std::map<std::string, std::string, std::less<>> files; // scene name -> scene file resource path
    std::unique_ptr<Scene> active = std::make_unique<Scene>("Untitled");
    Scene persistent{"DontDestroyOnLoad"};
    std::shared_ptr<SceneLoad> pending;
};

SceneState& State() {
    static auto* state = new SceneState();
    return *state;
}

// Takes the write as a function pointer, so the access to m_scene is made inside
// SceneManager::MoveToScene and not in this free function.
void SetSceneRecursive(GameObject* go, Scene* scene, void (*assign)(GameObject*, Scene*)) {
    assign(go, scene);
    for (Transform* child : go->transform()->children()) SetSceneRecursive(child->gameObject(), scene, assign);
}

void DestroyRoots(Scene& scene) {
    // Copy: destroying removes roots from the scene's list.
    const std::vector<GameObject*> roots = scene.roots();
    for (GameObject* go : roots) Lifecycle::DestroyImmediate(go);
}

// False means only that f asked to stop, and it ends the walk at every level. A skipped object
// returns true, which drops its whole subtree but lets its siblings go on.
bool WalkTree(GameObject* go, bool includeInactive, const std::function<bool(Component*)>& f) {
    if (!includeInactive && !go->activeInHierarchy()) return true;
    if (go->IsDestroyRequested()) return true;
    for (const auto& c : go->Components()) {
        if (!c->IsDestroyRequested() && !f(c.get())) return false;
    }
    for (Transform* child : go->transform()->children()) {
        if (!WalkTree(child->gameObject(), includeInactive, f)) return false;
    }
    return true;
}

} // namespace

void SceneManager::RegisterScene(std::string name, Builder builder) {
    // A name has one source, and the last registration wins. ProcessPendingLoad looks at files
    // first, so an entry left here would hide the new builder.
    State().files.erase(name);
    State().builders[std::move(name)] = std::move(builder);
}

void SceneManager::RegisterSceneFile(std::string name, std::string resourcePath) {
    State().builders.erase(name);
    State().files[std::move(name)] = std::move(resourcePath);
}

bool SceneManager::HasScene(std::string_view name) {
    return State().builders.find(name) != State().builders.end() || State().files.find(name) != State().files.end();
}

std::shared_ptr<const SceneLoad> SceneManager::LoadSceneAsync(std::string name) {
    SceneState& s = State();
    // With A and then B requested before the next ProcessPendingLoad, A's handle reports failure
    // and only B is loaded. Names are not checked here; an unknown one fails when it is processed.
    if (s.pending) s.pending->failed = true, s.pending->isDone = true; // superseded
    s.pending = std::make_shared<SceneLoad>();
    s.pending->sceneName = std::move(name);
    return s.pending;
}

Scene& SceneManager::ActiveScene() { return *State().active; }
Scene& SceneManager::PersistentScene() { return State().persistent; }

std::vector<Scene*> SceneManager::LoadedScenes() { return {State().active.get(), &State().persistent}; }

void SceneManager::DontDestroyOnLoad(GameObject* go) {
    // Works on the root, so passing a child keeps its whole tree.
    GameObject* root = go->transform()->root()->gameObject();
    if (root->IsTemplate() || root->scene() == &State().persistent) return;
    MoveToScene(root, &State().persistent);
}

void SceneManager::MoveToScene(GameObject* go, Scene* scene) {
    // Only parentless objects are in a root list. The list change must come before the recursive
    // write, which overwrites the m_scene that names the old list.
    if (!go->transform()->parent()) {
        if (go->m_scene) go->m_scene->RemoveRoot(go);
        if (scene) scene->AddRoot(go);
    }
    SetSceneRecursive(go, scene, [](GameObject* g, Scene* s) { g->m_scene = s; });
}

void SceneManager::ForEachComponent(const std::function<bool(Component*)>& f, bool includeInactive) {
    for (Scene* scene : LoadedScenes()) {
        // A copy, so f may add or remove roots without invalidating this loop.
        const std::vector<GameObject*> roots = scene->roots();
        for (GameObject* go : roots) {
            if (!WalkTree(go, includeInactive, f)) return;
        }
    }
}

void SceneManager::ProcessPendingLoad() {
    SceneState& s = State();
    if (!s.pending) return;
    // Empties the slot before any work, so a load requested while this scene is being built waits
    // for the next call instead of superseding this one.
    std::shared_ptr<SceneLoad> load = std::move(s.pending);
    if (auto file = s.files.find(load->sceneName); file != s.files.end()) {
        // Read before the current scene goes, so a broken file leaves it standing.
        const std::shared_ptr<Prefab> scene = Resources::Load<Prefab>(file->second);
        if (!scene || !scene->root()) {
            // The lookup is repeated only to tell a missing file from one that was found but gave
            // no usable root.
            const std::filesystem::path found = Resources::FindFile(typeid(Prefab), file->second);
            Log::Error("[SceneManager] scene '" + load->sceneName + "': " +
                       (found.empty() ? "no scene file at " + file->second : "the scene file " + found.string() + " cannot be used"));
            load->failed = true;
            load->isDone = true;
            return;
        }
        // The old scene must outlive its roots, which leave its list as they are destroyed. The
        // new one is active before its objects are made, so ActiveScene() already returns it to
        // code they run.
        DestroyRoots(*s.active);
        s.active = std::make_unique<Scene>(load->sceneName);
        InstantiateSceneObjects(*scene);
        load->isDone = true;
        return;
    }
    auto builder = s.builders.find(load->sceneName);
    // An unknown name is caught before anything is destroyed, so the current scene stays.
    if (builder == s.builders.end()) {
        Log::Error("[SceneManager] no scene named '" + load->sceneName + "'");
        load->failed = true;
        load->isDone = true;
        return;
    }
    DestroyRoots(*s.active);
    s.active = std::make_unique<Scene>(load->sceneName);
    const Builder build = builder->second; // the builder may register scenes
    build();
    load->isDone = true;
}

void SceneManager::UnloadAll() {
    SceneState& s = State();
    DestroyRoots(*s.active);
    DestroyRoots(s.persistent);
    Lifecycle::FlushDestroyed();
    // Comes last so that a load requested during the teardown is dropped too. Scene registrations
    // are kept.
    s.pending.reset();
}

} // namespace rt
