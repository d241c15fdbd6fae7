#pragma once
// The UI's event interfaces and how events reach them.
//
// A component receives an event by implementing its interface (a component may implement
// several). The event system sends pointer events to the object under the pointer and the
// objects above it (see EventSystem.h for the order); ExecuteEvents is how it, and any component
// that forwards events (a scroll view handing a drag to its parent), finds and calls handlers.
// Only components that are alive, not being destroyed, on an active object and — for behaviours —
// enabled receive events.

#include "rt/core/Component.h"
#include "rt/core/GameObject.h"
#include "rt/core/Transform.h"
#include "rt/ui/PointerEventData.h"

#include <string>
#include <utility>
#include <vector>

namespace rt::ui {

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
// A press and a release over the same handler object, without a drag taken by another object.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
// Sent at the press to the object that would take a drag (before any movement).
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& data) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& data) = 0;
};
// Sent to the object under the pointer when a drag ends there.
class IDropHandler {
public:
    virtual ~IDropHandler() = default;
    virtual void OnDrop(PointerEventData& data) = 0;
};
// The selected object changed (EventSystem::SetSelectedGameObject).
class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
};
class IDeselectHandler {
public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect() = 0;
};

// Typed text for the selected object (see TextInput.h).
struct TextEntry {
    enum class Kind : uint8_t { Text, Backspace, Submit, Cancel } kind = Kind::Text;
    std::string text; // UTF-8, for Kind::Text
};
class ITextEntryHandler {
public:
    virtual ~ITextEntryHandler() = default;
    virtual void OnTextEntry(const TextEntry& entry) = 0;
};

namespace ExecuteEvents {

inline bool CanReceive(const Component* c) {
    if (!c || c->IsDestroyRequested() || !c->gameObject()->activeInHierarchy()) return false;
    if (const auto* b = dynamic_cast<const Behaviour*>(c)) return b->isActiveAndEnabled();
    return true;
}

// The handlers of H on `go` that may receive events now, in component order.
template <class H>
void GetHandlers(const GameObject* go, std::vector<std::pair<Ref<Component>, H*>>& out) {
    if (!go) return;
    for (const auto& c : go->Components()) {
        if (H* h = dynamic_cast<H*>(c.get()); h && CanReceive(c.get())) out.emplace_back(Ref<Component>(c.get()), h);
    }
}

template <class H>
bool CanHandle(const GameObject* go) {
    std::vector<std::pair<Ref<Component>, H*>> handlers;
    GetHandlers<H>(go, handlers);
    return !handlers.empty();
}

// Calls `call(H&)` on every handler of H on `go`; a handler that a previous one disabled or
// destroyed is skipped. Returns whether `go` had a handler.
template <class H, class F>
bool Execute(GameObject* go, F&& call) {
    std::vector<std::pair<Ref<Component>, H*>> handlers;
    GetHandlers<H>(go, handlers);
    for (auto& [ref, handler] : handlers) {
        if (CanReceive(ref.Get())) call(*handler);
    }
    return !handlers.empty();
}

// The first object from `go` upwards (itself included) with a handler of H, or nullptr.
template <class H>
GameObject* GetEventHandler(GameObject* go) {
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
        if (CanHandle<H>(t->gameObject())) return t->gameObject();
    }
    return nullptr;
}

// Executes on the first object from `go` upwards that has a handler of H; returns it, or nullptr.
template <class H, class F>
GameObject* ExecuteHierarchy(GameObject* go, F&& call) {
    GameObject* target = GetEventHandler<H>(go);
    if (target) Execute<H>(target, std::forward<F>(call));
    return target;
}

} // namespace ExecuteEvents

} // namespace rt::ui
