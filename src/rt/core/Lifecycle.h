#pragma once
// The runtime's life-cycle bookkeeping: which behaviours wake, start, update and are freed.
// Internal to rt; the frame (rt::App::Step) drives it in its documented order.

#include <cstddef>

namespace rt {

class Behaviour;
class Component;
class GameObject;

class Lifecycle {
public:
    // A component was attached; wakes it now unless wake-up is deferred (template building,
    // Instantiate) or its object is inactive or a template.
    static void OnComponentAdded(Component* component);
    // Recomputes activeInHierarchy for `go` and its subtree and sends Awake/OnEnable/OnDisable.
    static void RefreshActive(GameObject* go);
    static void SetBehaviourEnabled(Behaviour* behaviour, bool enabled);

    // While deferred (nestable), new components do not wake; WakeTree wakes a finished tree.
    static void BeginDeferWake();
    static void EndDeferWake();
    static void WakeTree(GameObject* root);

    static void RequestDestroy(GameObject* go);
    static void RequestDestroy(Component* component);
    // Frees at once, with OnDisable/OnDestroy (scene unload, shutdown, template unloading).
    static void DestroyImmediate(GameObject* go);

    // The frame's phases.
    static void RunPendingStarts();
    static void RunFixedUpdate();
    static void RunUpdate();
    static void RunLateUpdate();
    static void SendApplicationFocus(bool hasFocus);
    static void FlushDestroyed();

    static size_t ListedBehaviourCount();
};

} // namespace rt
