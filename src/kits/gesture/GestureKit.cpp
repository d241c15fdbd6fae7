/*
 * Decides at each press who owns the pointer, the UI or one input layer, and sends that pointer's
 * later events to the same owner. Route is the entry point: a Down goes to RoutePress, which may
 * add an Owner record, while moves and releases look the record up and ignore a pointer without
 * one. The functions share one KitState, and sinks and listeners may call back into the kit during
 * a delivery. Records are therefore changed before outside code runs, and copied when still needed
 * afterwards.
 */
#include "kits/gesture/GestureKit.h"

#include "kits/gesture/FullscreenInputLayer.h"
#include "rt/core/App.h"
#include "rt/core/Assert.h"
#include "rt/core/GameObject.h"
#include "rt/core/Object.h"
#include "rt/ui/EventSystem.h"

#include <algorithm>
#include <vector>

namespace kits::gesture {

// The kit's way into a layer's delivery, which nobody else calls.
struct LayerAccess {
    static void Deliver(FullscreenInputLayer* layer, const rt::PointerEvent& event) { layer->Deliver(event); }
    static void Cancel(FullscreenInputLayer* layer, int pointerId) { layer->Cancel(pointerId); }
};

namespace {

struct LayerEntry {
    rt::Ref<FullscreenInputLayer> layer;
    uint64_t serial; // enable order, breaks ties of `order`
};

// A pointer that is down and who owns it.
struct Owner {
    int pointerId = 0;
    bool ui = false;
    bool forwardToUi = false; // the UI input module was on when it went down
    rt::Ref<FullscreenInputLayer> layer;
};

struct KitState {
    bool installed = false;
    UiHitTester uiHitTester;
    UiPointerSink uiSink;
    bool uiModuleEnabled = true;
    std::vector<LayerEntry> layers;
    uint64_t nextSerial = 1;
    // RoutePress drops a pointer's old record before it adds a new one, so FindOwner can stop at
    // the first match.
    std::vector<Owner> owners;
};

KitState& State() {
    // Allocated once and never deleted, so the state still exists for calls made during static
    // destruction.
    static auto* state = new KitState();
    return *state;
}

// The setters and AddLayer call this on each use; the flag keeps the hook from being added twice,
// which would route every event twice.
void Install() {
    KitState& s = State();
    if (s.installed) return;
    s.installed = true;
    rt::App::AddHook(rt::FrameKey::Gestures, [] {
        for (const rt::PointerEvent& event : rt::Input::PointerEvents()) GestureKit::Route(event);
    });
    rt::App::AddShutdownCall(&GestureKit::Reset);
}

// The null check comes first because callers pass the result of Ref::Get straight in. A layer or
// object with a pending destroy request counts as unusable even while the component still reports
// active.
bool Usable(const FullscreenInputLayer* layer) {
    return layer && layer->isActiveAndEnabled() && !layer->IsDestroyRequested() && !layer->gameObject()->IsDestroyRequested();
}

// The result points into the owners vector, so it holds only until a record is added or removed.
// Copy the record before calling anything that may do so.
Owner* FindOwner(int pointerId) {
    for (Owner& o : State().owners) {
        if (o.pointerId == pointerId) return &o;
    }
    return nullptr;
}

// Removes the record first, so whatever a cancelled gesture's listeners do sees the pointer gone.
void DropOwner(int pointerId, bool cancel) {
    auto& owners = State().owners;
    const auto it = std::find_if(owners.begin(), owners.end(), [&](const Owner& o) { return o.pointerId == pointerId; });
    if (it == owners.end()) return;
    const Owner owner = *it;
    owners.erase(it);
    if (!cancel) return;
    // UI owners hold no layer and a destroyed layer no longer resolves, so for both the record
    // simply disappears.
    if (FullscreenInputLayer* layer = owner.layer.Get()) LayerAccess::Cancel(layer, pointerId);
}

FullscreenInputLayer* FirstLayerCovering(const glm::vec2& position) {
    // A copy: the walk calls nothing, but layers may have been destroyed since they registered.
    std::vector<LayerEntry> layers = State().layers;
    // Lower order wins, then the earlier enabled layer: orders 5, 0, 0 with serials 1, 2, 3 are
    // tried as serials 2, 3, 1. A dead entry sorts as order 0, which keeps the comparison
    // consistent, and Usable then skips it.
    std::stable_sort(layers.begin(), layers.end(), [](const LayerEntry& a, const LayerEntry& b) {
        const FullscreenInputLayer* la = a.layer.Get();
        const FullscreenInputLayer* lb = b.layer.Get();
        const int32_t oa = la ? la->order() : 0;
        const int32_t ob = lb ? lb->order() : 0;
        return oa != ob ? oa < ob : a.serial < b.serial;
    });
    for (const LayerEntry& e : layers) {
        FullscreenInputLayer* layer = e.layer.Get();
        if (Usable(layer) && layer->Covers(position)) return layer;
    }
    return nullptr;
}

void ForwardToUi(const Owner& owner, const rt::PointerEvent& event) {
    if (!owner.forwardToUi) return;
    // A copy: the sink may replace itself.
    const UiPointerSink sink = State().uiSink;
    if (sink) sink(event);
}

void RoutePress(const rt::PointerEvent& event) {
    KitState& s = State();
    // A second press without a release: the first one is lost.
    DropOwner(event.pointerId, true);

    // Copied so that a tester which installs another one does not destroy the function that is
    // running.
    const UiHitTester tester = s.uiHitTester;
    const bool overUi = tester ? tester(event.position) : rt::ui::EventSystem::IsPointerOverUI(event.position);
    if (overUi) {
        // The sink gets its event through this local record, not the stored one, because a sink
        // that calls back into the kit may move or erase the stored one.
        Owner owner{event.pointerId, true, s.uiModuleEnabled, {}};
        s.owners.push_back(owner);
        ForwardToUi(owner, event);
        return;
    }
    FullscreenInputLayer* layer = FirstLayerCovering(event.position);
    if (!layer) return;
    // Stored before delivery, so LayerOf already answers inside the press listeners, and
    // RemoveLayer finds the pointer if a listener disables the layer.
    s.owners.push_back({event.pointerId, false, false, rt::Ref<FullscreenInputLayer>(layer)});
    LayerAccess::Deliver(layer, event);
}

} // namespace

void GestureKit::SetUiHitTester(UiHitTester tester) {
    Install();
    State().uiHitTester = std::move(tester);
}

void GestureKit::SetUiPointerSink(UiPointerSink sink) {
    Install();
    State().uiSink = std::move(sink);
}

void GestureKit::SetUiInputModuleEnabled(bool enabled) {
    Install();
    State().uiModuleEnabled = enabled;
}

bool GestureKit::IsUiInputModuleEnabled() { return State().uiModuleEnabled; }

bool GestureKit::IsPointerOnUi(int pointerId) {
    const Owner* owner = FindOwner(pointerId);
    return owner && owner->ui;
}

FullscreenInputLayer* GestureKit::LayerOf(int pointerId) {
    const Owner* owner = FindOwner(pointerId);
    return owner ? owner->layer.Get() : nullptr;
}

void GestureKit::Route(const rt::PointerEvent& event) {
    if (event.phase == rt::PointerPhase::Down) {
        RoutePress(event);
        return;
    }
    Owner* found = FindOwner(event.pointerId);
    if (!found) return;
    const Owner owner = *found; // the record may go while listeners run
    // The record goes before the release is delivered, so listeners already see the pointer as up.
    // No cancel is sent, because the release itself ends the gesture.
    if (event.phase == rt::PointerPhase::Up) DropOwner(event.pointerId, false);
    if (owner.ui) {
        ForwardToUi(owner, event);
        return;
    }
    FullscreenInputLayer* layer = owner.layer.Get();
    if (Usable(layer)) {
        LayerAccess::Deliver(layer, event);
    } else if (event.phase != rt::PointerPhase::Up) {
        // Its layer went away without telling us (destroyed this frame): the pointer is lost.
        DropOwner(event.pointerId, true);
    } else if (layer) {
        // The record was already dropped for the release, so DropOwner would find nothing; the
        // layer still resolves and is cancelled directly.
        LayerAccess::Cancel(layer, event.pointerId);
    }
}

void GestureKit::Reset() {
    // The loop takes the front record afresh each time, because a cancelled gesture's listeners
    // may change the list. Registered layers, the serial counter and the installed flag are left
    // as they are.
    KitState& s = State();
    while (!s.owners.empty()) DropOwner(s.owners.front().pointerId, true);
    s.uiHitTester = nullptr;
    s.uiSink = nullptr;
    s.uiModuleEnabled = true;
}

void GestureKit::AddLayer(FullscreenInputLayer* layer) {
    WRK_ASSERT(layer, "Only a live layer can be registered.");
    Install();
    KitState& s = State();
    s.layers.push_back({rt::Ref<FullscreenInputLayer>(layer), s.nextSerial++});
}

void GestureKit::RemoveLayer(FullscreenInputLayer* layer) {
    KitState& s = State();
    const rt::Ref<FullscreenInputLayer> ref(layer);
    // Forget dead entries too: their layers were freed.
    s.layers.erase(std::remove_if(s.layers.begin(), s.layers.end(),
                                  [&](const LayerEntry& e) { return e.layer == ref || !e.layer; }),
                   s.layers.end());
    // Ids are collected first because DropOwner erases from owners and runs listeners, either of
    // which would invalidate an iteration over the vector.
    std::vector<int> lost;
    for (const Owner& o : s.owners) {
        if (!o.ui && o.layer == ref) lost.push_back(o.pointerId);
    }
    for (int id : lost) DropOwner(id, true);
}

} // namespace kits::gesture
