#pragma once
// Scenes and scene loading.
//
// A scene is a named list of root objects. Exactly one scene is active at a time; a second, always
// loaded scene holds the objects marked DontDestroyOnLoad. LoadSceneAsync replaces the active scene
// at the end of the frame: the old scene's objects are destroyed (OnDisable/OnDestroy run), then
// the new scene's objects are placed and wake. A scene is registered by name either as a scene
// file (template JSON under assets/Resources whose root's children are the scene's root objects,
// with every reference between them set in the file) or with a builder that makes its objects in
// code (tools and demos).

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class GameObject;
class Component;

class Scene {
public:
    explicit Scene(std::string name) : m_name(std::move(name)) {}
    const std::string& name() const { return m_name; }
    const std::vector<GameObject*>& roots() const { return m_roots; }

    void AddRoot(GameObject* go) { m_roots.push_back(go); }
    void RemoveRoot(GameObject* go);
    int RootIndex(const GameObject* go) const;
    void SetRootIndex(GameObject* go, int index);

private:
    std::string m_name;
    std::vector<GameObject*> m_roots;
};

// Progress of a scene load started with LoadSceneAsync.
struct SceneLoad {
    std::string sceneName;
    bool isDone = false;
    bool failed = false; // no scene of that name was registered, or its scene file cannot be read
};

class SceneManager {
public:
    using Builder = std::function<void()>;

    // Registers (or replaces) the builder that creates a scene's objects in the active scene.
    static void RegisterScene(std::string name, Builder builder);
    // Registers (or replaces) a scene made from the scene file at `resourcePath` ("Scenes/GameScene").
    // The file is read when the scene loads; a missing or broken file fails that load with one
    // error naming the scene and the file, and the current scene stays.
    static void RegisterSceneFile(std::string name, std::string resourcePath);
    static bool HasScene(std::string_view name);

    // Replaces the active scene at the end of this frame. A later request in the same frame wins.
    static std::shared_ptr<const SceneLoad> LoadSceneAsync(std::string name);

    static Scene& ActiveScene();
    static Scene& PersistentScene();
    // The scenes searched by object look-ups: the active one, then the persistent one.
    static std::vector<Scene*> LoadedScenes();

    // Keeps a root object (and its subtree) alive across scene loads.
    static void DontDestroyOnLoad(GameObject* go);

    // Every component of type T on an active object in the loaded scenes (depth first, roots in order).
    template <class T>
    static std::vector<T*> FindObjectsOfType(bool includeInactive = false);
    template <class T>
    static T* FindObjectOfType(bool includeInactive = false);
    // Walks every component of active objects in the loaded scenes; stops when f returns false.
    static void ForEachComponent(const std::function<bool(Component*)>& f, bool includeInactive = false);

    // End of frame: performs a requested scene switch.
    static void ProcessPendingLoad();
    // Destroys every object of every scene immediately (shutdown and tests).
    static void UnloadAll();

    // Internal: moves a subtree's objects into `scene` (reparenting across scenes).
    static void MoveToScene(GameObject* go, Scene* scene);
};

template <class T>
std::vector<T*> SceneManager::FindObjectsOfType(bool includeInactive) {
    std::vector<T*> found;
    ForEachComponent([&](Component* c) {
        if (auto* t = dynamic_cast<T*>(c)) found.push_back(t);
        return true;
    }, includeInactive);
    return found;
}

template <class T>
T* SceneManager::FindObjectOfType(bool includeInactive) {
    T* found = nullptr;
    ForEachComponent([&](Component* c) {
        found = dynamic_cast<T*>(c);
        return found == nullptr;
    }, includeInactive);
    return found;
}

} // namespace rt
