/*
 * Drives the callbacks of behaviours from first wake to destruction. Adding a component, changing
 * the active state or enabling a behaviour leads to Wake, TurnOn or TurnOff, which keep a shared
 * list of running behaviours and a queue of pending starts. The frame's Run calls then work from
 * those two. Destruction is requested at one moment and carried out in FlushDestroyed. Callbacks
 * may call back into this code, so flags are changed before a callback runs and lists are walked
 * in ways that survive changes.
 */
#include "rt/core/Lifecycle.h"

#include "rt/core/Assert.h"
#include "rt/core/Component.h"
#include "rt/core/GameObject.h"
#include "rt/core/Log.h"
#include "rt/core/Scene.h"
#include "rt/core/Transform.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

namespace rt {
namespace {

struct LifecycleState {
    // Every behaviour that is enabled and active, in the order it became so. Removal leaves a
    // hole (nullptr) so a walk in progress is never disturbed; holes are compacted after walks.
    std::vector<Behaviour*> behaviours;
    // Set by Unlist, so that Compact can return at once when there is nothing to close.
    bool hasHoles = false;
    // A count rather than a flag, because a callback may start another walk; holes stay until the
    // outermost walk ends.
    int walking = 0;
    // Holds Refs, not pointers, so a behaviour freed before its Start simply no longer resolves.
    std::vector<Ref<Behaviour>> startQueue;
    std::vector<Ref<GameObject>> destroyObjects;
    std::vector<Ref<Component>> destroyComponents;
    // The number of open BeginDeferWake calls. While it is above zero, added components and
    // activated objects are not woken.
    int deferWake = 0;
};

LifecycleState& State() {
    static auto* state = new LifecycleState();
    return *state;
}

// Runs one callback; an exception escaping game code is logged and the frame goes on.
template <class F>
void Guarded(Component* c, const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error(std::string("[Runtime] ") + what + " of " + std::string(c->TypeName()) + " on '" +
                   c->gameObject()->name() + "' failed: " + e.what());
    }
}


bool IsLive(const GameObject* go) { return go->activeInHierarchy() && !go->IsTemplate(); }

} // namespace

// Friend access helpers live in the class so the private flags stay private elsewhere.
struct LifecycleAccess {
    static void List(Behaviour* b) {
        LifecycleState& s = State();
        b->m_updateIndex = static_cast<int32_t>(s.behaviours.size());
        s.behaviours.push_back(b);
    }
    static void Unlist(Behaviour* b) {
        // An index of -1 means not listed, which makes a second call harmless.
        if (b->m_updateIndex < 0) return;
        LifecycleState& s = State();
        s.behaviours[static_cast<size_t>(b->m_updateIndex)] = nullptr;
        b->m_updateIndex = -1;
        s.hasHoles = true;
    }
    // Closes the holes, keeping every behaviour's slot index right.
    static void Compact() {
        LifecycleState& s = State();
        if (!s.hasHoles || s.walking > 0) return;
        size_t out = 0;
        for (Behaviour* b : s.behaviours) {
            if (!b) continue;
            b->m_updateIndex = static_cast<int32_t>(out);
            // Moves entries down in place; out never passes the slot being read. For [A, null, C],
            // C goes to slot 1, gets index 1, and the list shrinks to two.
            s.behaviours[out++] = b;
        }
        s.behaviours.resize(out);
        s.hasHoles = false;
    }
};

namespace {
void Compact() { LifecycleAccess::Compact(); }
} // namespace

class LifecycleImpl {
public:
    static void Wake(Component* c) {
        if (c->m_awoken || c->IsDestroyRequested()) return;
        // Set before Awake, so a callback that leads back here cannot run it a second time.
        // Components that are not behaviours just get the flag.
        c->m_awoken = true;
        if (auto* b = dynamic_cast<Behaviour*>(c)) {
            Guarded(b, "Awake", [&] { b->Awake(); });
            // Tested after Awake, which may itself have disabled the behaviour, deactivated its
            // object or requested its destruction.
            if (b->m_enabled && IsLive(b->gameObject()) && !b->IsDestroyRequested()) TurnOn(b);
        }
    }
    static void TurnOn(Behaviour* b) {
        if (b->m_activeAndEnabled) return;
        b->m_activeAndEnabled = true;
        LifecycleAccess::List(b);
        // Turning a behaviour on, off and on again before its Start leaves one entry in the queue,
        // not two.
        if (!b->m_started && !b->m_startQueued) {
            b->m_startQueued = true;
            State().startQueue.emplace_back(b);
        }
        // Comes last: if OnEnable disables the behaviour again, TurnOff finds it listed and takes
        // it out properly.
        Guarded(b, "OnEnable", [&] { b->OnEnable(); });
    }
    static void TurnOff(Behaviour* b) {
        if (!b->m_activeAndEnabled) return;
        b->m_activeAndEnabled = false;
        LifecycleAccess::Unlist(b);
        Guarded(b, "OnDisable", [&] { b->OnDisable(); });
    }
    static void Start(Behaviour* b) {
        // Cleared even when Start is skipped. A behaviour that is off at this moment can then be
        // queued again by its next TurnOn.
        b->m_startQueued = false;
        if (b->m_started || !b->m_activeAndEnabled) return;
        b->m_started = true;
        Guarded(b, "Start", [&] { b->Start(); });
    }
    static bool Started(const Behaviour* b) { return b->m_started; }
    static bool Awoken(const Component* c) { return c->m_awoken; }
    static bool Enabled(const Behaviour* b) { return b->m_enabled; }
    static void SetEnabledFlag(Behaviour* b, bool e) { b->m_enabled = e; }
    static void MarkDestroy(Object* o) { o->m_destroyRequested = true; }
    static void SetActiveInHierarchy(GameObject* go, bool a) { go->m_activeInHierarchy = a; }
};

namespace {

void MarkTree(GameObject* go) {
    LifecycleImpl::MarkDestroy(go);
    for (const auto& c : go->Components()) LifecycleImpl::MarkDestroy(c.get());
    for (Transform* child : go->transform()->children()) MarkTree(child->gameObject());
}

void DisableTree(GameObject* go) {
    for (const auto& c : go->Components()) {
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) LifecycleImpl::TurnOff(b);
    }
    // Works on a copy, since OnDisable may reparent or add children and so change the original
    // list.
    const std::vector<Transform*> children = go->transform()->children();
    for (Transform* child : children) DisableTree(child->gameObject());
}

void DestroyCallbacks(GameObject* go) {
    for (const auto& c : go->Components()) {
        if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && LifecycleImpl::Awoken(b)) {
            Guarded(b, "OnDestroy", [&] { b->OnDestroy(); });
        }
    }
    const std::vector<Transform*> children = go->transform()->children();
    for (Transform* child : children) DestroyCallbacks(child->gameObject());
}

void FreeTree(GameObject* go) {
    // Children first; each release hands the object back from the store and deletes it.
    const std::vector<Transform*> children = go->transform()->children();
    for (Transform* child : children) FreeTree(child->gameObject());
    std::unique_ptr<GameObject> owned = ObjectStore::Release(go);
    owned.reset();
}

// The whole tree gets OnDisable first, then the whole tree gets OnDestroy, and freeing starts
// after both. Callbacks can therefore still reach the other objects of the tree. The root is
// unlinked from parent and scene before it is freed, so neither keeps a pointer to it.
void DestroyNow(GameObject* go) {
    MarkTree(go);
    DisableTree(go);
    DestroyCallbacks(go);
    go->transform()->SetParent(nullptr, false); // leaves its parent's child list
    if (Scene* scene = go->scene()) scene->RemoveRoot(go);
    FreeTree(go);
}

} // namespace

void Lifecycle::OnComponentAdded(Component* component) {
    // The component stays unawoken; a later RefreshActive on its object, for example through
    // WakeTree, finds and wakes it.
    if (State().deferWake > 0) return;
    if (IsLive(component->gameObject())) LifecycleImpl::Wake(component);
}

// Recomputes the state of an object in the hierarchy and brings its components and descendants in
// line. The parent's state must be right already, which is why the recursion goes from the top
// down.
void Lifecycle::RefreshActive(GameObject* go) {
    const Transform* parent = go->transform()->parent();
    const bool active = go->activeSelf() && (!parent || parent->gameObject()->activeInHierarchy());
    const bool was = go->activeInHierarchy();
    LifecycleImpl::SetActiveInHierarchy(go, active);
    const bool live = active && !go->IsTemplate() && State().deferWake == 0;
    // A live object is gone through even when its state did not change, because it may hold
    // components added while waking was deferred. Wake and TurnOn do nothing for those already
    // handled.
    if (active != was || live) {
        if (live) {
            // Indexed, with the size read anew each time, because Awake or OnEnable may add
            // components and make the vector reallocate.
            for (size_t i = 0; i < go->Components().size(); ++i) {
                Component* c = go->Components()[i].get();
                if (!LifecycleImpl::Awoken(c)) {
                    LifecycleImpl::Wake(c);
                } else if (auto* b = dynamic_cast<Behaviour*>(c); b && LifecycleImpl::Enabled(b) && !b->IsDestroyRequested()) {
                    LifecycleImpl::TurnOn(b);
                }
            }
        } else if (!active) {
            for (size_t i = 0; i < go->Components().size(); ++i) {
                if (auto* b = dynamic_cast<Behaviour*>(go->Components()[i].get())) LifecycleImpl::TurnOff(b);
            }
        }
    }
    const std::vector<Transform*> children = go->transform()->children();
    for (Transform* child : children) {
        GameObject* c = child->gameObject();
        const bool childActive = c->activeSelf() && active;
        // Subtrees that stay inactive are skipped. If a parent is switched off, a child whose own
        // flag was already false has false on both sides, so nothing below it is visited.
        if (childActive != c->activeInHierarchy() || (childActive && live)) RefreshActive(c);
    }
}

void Lifecycle::SetBehaviourEnabled(Behaviour* b, bool enabled) {
    if (LifecycleImpl::Enabled(b) == enabled) return;
    LifecycleImpl::SetEnabledFlag(b, enabled);
    // Before Awake the flag is merely stored; Wake reads it later. A behaviour marked for
    // destruction gets its OnDisable from the flush instead.
    if (!LifecycleImpl::Awoken(b) || b->IsDestroyRequested()) return;
    if (enabled && IsLive(b->gameObject())) LifecycleImpl::TurnOn(b);
    if (!enabled) LifecycleImpl::TurnOff(b);
}

void Lifecycle::BeginDeferWake() { ++State().deferWake; }
void Lifecycle::EndDeferWake() {
    WRK_ASSERT(State().deferWake > 0, "EndDeferWake without BeginDeferWake.");
    --State().deferWake;
}

void Lifecycle::WakeTree(GameObject* root) {
    // Inside nested deferrals this does nothing, so the call has to follow the EndDeferWake that
    // brings the count to zero.
    if (State().deferWake > 0 || root->IsTemplate()) return;
    RefreshActive(root);
}

void Lifecycle::RequestDestroy(GameObject* go) {
    if (!go || go->IsDestroyRequested()) return;
    // Marks the descendants too, so a later request for one of them returns early and the tree is
    // queued once, by its root.
    MarkTree(go);
    State().destroyObjects.emplace_back(go);
}

void Lifecycle::RequestDestroy(Component* component) {
    if (!component || component->IsDestroyRequested()) return;
    // An object cannot exist without its transform, so the request is widened to the object.
    if (dynamic_cast<Transform*>(component)) {
        RequestDestroy(component->gameObject());
        return;
    }
    LifecycleImpl::MarkDestroy(component);
    State().destroyComponents.emplace_back(component);
}

void Lifecycle::DestroyImmediate(GameObject* go) {
    // Callbacks run and memory is freed before this returns, so the caller's pointer is dead
    // afterwards. Refs still queued for the tree no longer resolve.
    if (go) DestroyNow(go);
}

void Lifecycle::RunPendingStarts() {
    std::vector<Ref<Behaviour>> queue;
    // The swap fixes the batch: behaviours enabled by a Start go into the fresh queue and wait for
    // the next call.
    queue.swap(State().startQueue);
    for (const Ref<Behaviour>& ref : queue) {
        if (Behaviour* b = ref.Get()) LifecycleImpl::Start(b);
    }
}

template <class F>
static void WalkBehaviours(F&& call) {
    LifecycleState& s = State();
    ++s.walking;
    // Behaviours enabled during the walk are appended beyond count and wait for the next walk.
    // Slots do not shift meanwhile, as walking blocks Compact, and indexing survives a
    // reallocation of the vector.
    const size_t count = s.behaviours.size();
    for (size_t i = 0; i < count; ++i) {
        Behaviour* b = s.behaviours[i];
        // A behaviour enabled after this frame's start phase is listed but not started, so it gets
        // no update before its Start.
        if (b && LifecycleImpl::Started(b) && !b->IsDestroyRequested()) call(b);
    }
    --s.walking;
    Compact();
}

void Lifecycle::RunFixedUpdate() {
    WalkBehaviours([](Behaviour* b) { Guarded(b, "FixedUpdate", [&] { b->FixedUpdate(); }); });
}

void Lifecycle::RunUpdate() {
    WalkBehaviours([](Behaviour* b) { Guarded(b, "Update", [&] { b->Update(); }); });
}

void Lifecycle::RunLateUpdate() {
    WalkBehaviours([](Behaviour* b) { Guarded(b, "LateUpdate", [&] { b->LateUpdate(); }); });
}

void Lifecycle::SendApplicationFocus(bool hasFocus) {
    LifecycleState& s = State();
    ++s.walking;
    const size_t count = s.behaviours.size();
    for (size_t i = 0; i < count; ++i) {
        // Unlike WalkBehaviours, this does not ask for Started, so a behaviour can hear of a focus
        // change before its Start.
        if (Behaviour* b = s.behaviours[i]) Guarded(b, "OnApplicationFocus", [&] { b->OnApplicationFocus(hasFocus); });
    }
    --s.walking;
    Compact();
}

void Lifecycle::FlushDestroyed() {
    LifecycleState& s = State();
    // Callbacks may destroy more; keep flushing until nothing is left (bounded against loops).
    for (int pass = 0; pass < 64 && (!s.destroyObjects.empty() || !s.destroyComponents.empty()); ++pass) {
        std::vector<Ref<Component>> components;
        // Swapped out first, so requests made by the callbacks land in an empty list and are taken
        // up by the next pass.
        components.swap(s.destroyComponents);
        for (const Ref<Component>& ref : components) {
            Component* c = ref.Get();
            if (!c || c->gameObject()->IsDestroyRequested()) continue; // goes with its object
            if (auto* b = dynamic_cast<Behaviour*>(c)) {
                // Keeps the order OnDisable, then OnDestroy, then freeing, the same as for a whole
                // object.
                LifecycleImpl::TurnOff(b);
                if (LifecycleImpl::Awoken(b)) Guarded(b, "OnDestroy", [&] { b->OnDestroy(); });
            }
            GameObject::DetachComponent(c);
        }
        std::vector<Ref<GameObject>> objects;
        objects.swap(s.destroyObjects);
        for (const Ref<GameObject>& ref : objects) {
            // Null when the object was already freed, for example as part of a tree destroyed
            // earlier in this batch.
            if (GameObject* go = ref.Get()) DestroyNow(go);
        }
    }
    Compact();
}

size_t Lifecycle::ListedBehaviourCount() {
    Compact();
    size_t n = 0;
    // Compact does nothing during a walk, so holes may remain and are not counted.
    for (Behaviour* b : State().behaviours) n += b != nullptr;
    return n;
}

} // namespace rt
