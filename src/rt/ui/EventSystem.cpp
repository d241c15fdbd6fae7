/*
 * Turns raw pointer events and typed text into calls on the UI's handler interfaces. Process runs
 * as a frame hook and passes pointer events to HandlePointerEvent, which refreshes the pointer's
 * record and raycast and then runs the press, drag or release step. Typed text follows, sent to
 * the selected object. The records, the selection and the settings live in one static state that
 * handlers can change by calling back in, so targets are held as Refs and read again after
 * handlers have run.
 */
#include "rt/ui/EventSystem.h"

#include "rt/core/App.h"
#include "rt/core/Time.h"
#include "rt/ui/CanvasDrawing.h"
#include "rt/ui/EventHandlers.h"
#include "rt/ui/GraphicRaycaster.h"
#include "rt/ui/TextInput.h"

#include <map>

namespace rt::ui {
namespace {

constexpr double kDoubleClickSeconds = 0.3;

// One per pointer id, kept after the release so that the next event's delta can be taken from the
// last position.
struct PointerRecord {
    PointerEventData data;
    bool down = false;
};

struct SystemState {
    bool installed = false;
    bool enabled = true;
    float dragThreshold = 10.0f;
    std::map<int, PointerRecord> pointers;
    Ref<GameObject> selected;
};

SystemState& State() {
    static SystemState state;
    return state;
}

bool ShouldStartDrag(const PointerEventData& d, float threshold) {
    if (!d.useDragThreshold) return true;
    const glm::vec2 moved = d.position - d.pressPosition;
    // Compares squares to avoid a root: with a threshold of 10, a move of (6, 8) gives 36 + 64 =
    // 100 and starts the drag.
    return glm::dot(moved, moved) >= threshold * threshold;
}

void SendPointerUp(GameObject* go, PointerEventData& d) {
    ExecuteEvents::Execute<IPointerUpHandler>(go, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
}

void ProcessPress(PointerRecord& r) {
    PointerEventData& d = r.data;
    r.down = true;
    d.eligibleForClick = true;
    d.delta = glm::vec2(0.0f);
    d.dragging = false;
    d.useDragThreshold = true;
    d.pressPosition = d.position;
    d.pointerPressRaycast = d.pointerCurrentRaycast;
    d.pressEventCamera = d.pointerCurrentRaycast.camera;
    GameObject* hit = d.pointerCurrentRaycast.gameObject.Get();

    // A press outside the selection's selectable drops the selection.
    if (State().selected && ExecuteEvents::GetEventHandler<ISelectHandler>(hit) != State().selected.Get()) {
        EventSystem::SetSelectedGameObject(nullptr);
    }

    d.used = false;
    GameObject* pressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(hit, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
    // An object that handles only clicks must still be remembered as pressed, or the release would
    // find nothing to click.
    if (!pressed) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);

    const double now = Time::unscaledTime();
    if (pressed && pressed == d.pointerPress.Get() && now - d.clickTime < kDoubleClickSeconds) {
        ++d.clickCount;
    } else {
        d.clickCount = 1;
    }
    d.clickTime = now;
    d.pointerPress = pressed;
    d.rawPointerPress = hit;

    // The drag target is settled at the press and stays the same for the gesture, even when the
    // pointer leaves it.
    d.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(hit);
    if (GameObject* drag = d.pointerDrag.Get()) {
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(d); });
    }
}

void ProcessDrag(PointerRecord& r) {
    PointerEventData& d = r.data;
    if (!r.down || !d.IsPointerMoving()) return;
    GameObject* drag = d.pointerDrag.Get();
    if (!drag) return;
    // The event that crosses the threshold sends both the begin and the first drag. During
    // OnBeginDrag, dragging is still false.
    if (!d.dragging && ShouldStartDrag(d, State().dragThreshold)) {
        d.used = false;
        ExecuteEvents::Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
        d.dragging = true;
    }
    if (!d.dragging) return;
    // A drag taken by another object cancels the press.
    if (GameObject* pressed = d.pointerPress.Get(); pressed && pressed != drag) {
        SendPointerUp(pressed, d);
        d.eligibleForClick = false;
        d.pointerPress.Reset();
        d.rawPointerPress.Reset();
    }
    d.used = false;
    ExecuteEvents::Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(d); });
}

// The order is pointer-up, click, drop, end of drag. The gesture's fields are cleared only
// afterwards, because the handlers are given the same data and may read them.
void ProcessRelease(PointerRecord& r) {
    PointerEventData& d = r.data;
    GameObject* hit = d.pointerCurrentRaycast.gameObject.Get();
    d.used = false;
    if (GameObject* pressed = d.pointerPress.Get()) {
        SendPointerUp(pressed, d);
        // Searched from what is under the pointer now, so sliding off a button before letting go
        // gives no click.
        GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
        // The press may have been destroyed by its own pointer-up handler: look again.
        pressed = d.pointerPress.Get();
        if (pressed && pressed == clickHandler && d.eligibleForClick) {
            d.used = false;
            ExecuteEvents::Execute<IPointerClickHandler>(pressed, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
        }
    }
    if (d.dragging) {
        if (GameObject* drag = d.pointerDrag.Get()) {
            d.used = false;
            // The drop goes to the object under the pointer or the nearest one above it with a
            // handler, while the end of the drag goes to the dragged object, whether or not
            // anything took the drop.
            ExecuteEvents::ExecuteHierarchy<IDropHandler>(hit, [&](IDropHandler& h) { h.OnDrop(d); });
            d.used = false;
            ExecuteEvents::Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(d); });
        }
    }
    d.eligibleForClick = false;
    d.pointerPress.Reset();
    d.rawPointerPress.Reset();
    d.pointerDrag.Reset();
    d.dragging = false;
    r.down = false;
}

// Sends the pointer-up and end-drag a gesture still owes, without clicking.
void Cancel(PointerRecord& r) {
    if (!r.down) return;
    PointerEventData& d = r.data;
    d.used = false;
    if (GameObject* pressed = d.pointerPress.Get()) SendPointerUp(pressed, d);
    if (d.dragging) {
        if (GameObject* drag = d.pointerDrag.Get()) {
            ExecuteEvents::Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(d); });
        }
    }
    d.eligibleForClick = false;
    d.pointerPress.Reset();
    d.rawPointerPress.Reset();
    d.pointerDrag.Reset();
    d.dragging = false;
    r.down = false;
}

void CancelAll() {
    // Walk a copy of the ids: handlers may not add pointers, but be safe against re-entry.
    std::vector<int> ids;
    for (const auto& [id, record] : State().pointers) ids.push_back(id);
    for (int id : ids) {
        // Looked up again for each id, since a handler called by an earlier Cancel may have
        // changed the map.
        auto it = State().pointers.find(id);
        if (it != State().pointers.end()) Cancel(it->second);
    }
}

} // namespace

void EventSystem::Ensure() {
    SystemState& s = State();
    if (s.installed) return;
    s.installed = true;
    App::AddHook(FrameKey::UiEvents, [] { EventSystem::Process(); });
    App::AddShutdownCall([] { EventSystem::Reset(); });
    detail::EnsureCanvasDrawing();
}

void EventSystem::SetEnabled(bool enabled) {
    Ensure();
    // Gestures are ended before the flag changes; otherwise their handlers would wait for a
    // release that HandlePointerEvent discards while disabled.
    if (!enabled && State().enabled) CancelAll();
    State().enabled = enabled;
}

bool EventSystem::IsEnabled() { return State().enabled; }

float EventSystem::dragThreshold() { return State().dragThreshold; }
// Negative values become 0, with which any movement starts a drag.
void EventSystem::SetDragThreshold(float pixels) { State().dragThreshold = pixels < 0.0f ? 0.0f : pixels; }

bool EventSystem::IsPointerOverUI(const glm::vec2& screen) { return GraphicRaycaster::RaycastTop(screen).isValid(); }

bool EventSystem::IsPointerOverUI(int pointerId) {
    const auto& pointers = State().pointers;
    // Uses the last position this pointer reported, pressed or not. Pointer 0 falls back to the
    // input's current position when it has no record yet.
    if (auto it = pointers.find(pointerId); it != pointers.end()) return IsPointerOverUI(it->second.data.position);
    if (pointerId == 0) return IsPointerOverUI(Input::Pointer().position);
    return false;
}

GameObject* EventSystem::currentSelectedGameObject() { return State().selected.Get(); }

void EventSystem::SetSelectedGameObject(GameObject* go) {
    SystemState& s = State();
    if (s.selected.Get() == go) return;
    GameObject* old = s.selected.Get();
    // Stored before any handler runs, so OnDeselect already sees the new selection and may replace
    // it through a nested call.
    s.selected = go;
    if (old) ExecuteEvents::Execute<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
    // A deselect handler may have moved the selection on; only the newest selection is told.
    if (go && s.selected.Get() == go) ExecuteEvents::Execute<ISelectHandler>(go, [](ISelectHandler& h) { h.OnSelect(); });
}

const PointerEventData* EventSystem::PointerData(int pointerId) {
    const auto& pointers = State().pointers;
    auto it = pointers.find(pointerId);
    // Points into the stored record: null unless the pointer is down, and dangling once Reset
    // clears the map.
    return it != pointers.end() && it->second.down ? &it->second.data : nullptr;
}

void EventSystem::HandlePointerEvent(const PointerEvent& event) {
    Ensure();
    if (!State().enabled) return;
    // Creates the record on a pointer's first event. The reference survives handlers that add
    // other pointers, because std::map does not move its elements on insertion.
    PointerRecord& r = State().pointers[event.pointerId];
    PointerEventData& d = r.data;
    d.pointerId = event.pointerId;
    d.delta = event.position - d.position;
    d.position = event.position;
    d.pointerCurrentRaycast = GraphicRaycaster::RaycastTop(event.position);
    switch (event.phase) {
    case PointerPhase::Down:
        if (r.down) ProcessRelease(r); // a lost release: end the old gesture first
        ProcessPress(r);
        break;
    case PointerPhase::Move:
        ProcessDrag(r);
        break;
    case PointerPhase::Up:
        // A release without a press, such as one that follows a Cancel, is ignored.
        if (!r.down) break;
        // The release may carry movement of its own, which has to reach the drag handlers before
        // the drag ends.
        ProcessDrag(r);
        ProcessRelease(r);
        break;
    }
}

void EventSystem::Process() {
    if (!State().enabled) {
        // Text typed while disabled is taken and dropped, so that it does not arrive after
        // enabling.
        TextInput::Take();
        return;
    }
    // Copy: a handler may queue input for the next frame while we walk this one's.
    const std::vector<PointerEvent> events(Input::PointerEvents().begin(), Input::PointerEvents().end());
    for (const PointerEvent& e : events) HandlePointerEvent(e);

    // Taken after the pointer events, so a field selected by this frame's press receives this
    // frame's text. With nothing selected the text is discarded.
    const std::vector<TextEntry> typed = TextInput::Take();
    if (GameObject* selected = State().selected.Get()) {
        for (const TextEntry& entry : typed) {
            // The selection is read anew for each entry, because the handler of the previous one
            // may have destroyed or deselected the object.
            ExecuteEvents::Execute<ITextEntryHandler>(State().selected.Get(), [&](ITextEntryHandler& h) { h.OnTextEntry(entry); });
            if (State().selected.Get() != selected) break; // a submit moved the selection: the rest is not for it
        }
    }
}

void EventSystem::Reset() {
    SystemState& s = State();
    // Gestures are forgotten without a pointer-up or end-drag, and the selection without a
    // deselect, unlike SetEnabled(false), which cancels gestures through their handlers.
    s.pointers.clear();
    s.selected.Reset();
    s.enabled = true;
    s.dragThreshold = 10.0f;
    TextInput::Reset();
}

} // namespace rt::ui
