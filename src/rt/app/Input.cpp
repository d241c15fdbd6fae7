/*
 * Collects pointer events and key presses between frames and turns them into one stable view per
 * frame. The Queue functions write only to the pending side; BeginFrame moves that to the frame
 * side and folds pointer 0's events into the pointer state, which the getters read.
 */
#include "rt/app/Input.h"

#include "rt/core/App.h"

#include <vector>

namespace rt {
namespace {

struct InputState {
    std::vector<PointerEvent> queue;
    std::vector<PointerEvent> frame;
    PointerState pointer;
    uint32_t keyQueue = 0; // bit per Key
    uint32_t keysThisFrame = 0;
};

InputState& State() {
    static InputState state;
    return state;
}

[[maybe_unused]] const bool g_inputInstalled = [] {
    App::AddHook(FrameKey::InputEvents, [] { Input::BeginFrame(); });
    App::AddShutdownCall([] { Input::Reset(); });
    return true;
}();

} // namespace

void Input::QueuePointerEvent(const PointerEvent& event) { State().queue.push_back(event); }

size_t Input::PendingCount() { return State().queue.size(); }

std::span<const PointerEvent> Input::PointerEvents() { return State().frame; }

const PointerState& Input::Pointer() { return State().pointer; }

void Input::QueueKeyDown(Key key) { State().keyQueue |= 1u << static_cast<uint32_t>(key); }

bool Input::GetKeyDown(Key key) { return (State().keysThisFrame >> static_cast<uint32_t>(key)) & 1u; }

void Input::BeginFrame() {
    InputState& s = State();
    s.keysThisFrame = s.keyQueue;
    s.keyQueue = 0;
    s.frame.clear();
    // Swapping leaves the queue empty, so events queued later in the frame wait for the next one,
    // and both buffers keep their capacity.
    s.frame.swap(s.queue);
    PointerState& p = s.pointer;
    p.pressedThisFrame = false;
    p.releasedThisFrame = false;
    p.delta = glm::vec2(0.0f);
    for (const PointerEvent& e : s.frame) {
        if (e.pointerId != 0) continue;
        switch (e.phase) {
        case PointerPhase::Down:
            p.isDown = true;
            p.pressedThisFrame = true;
            p.pressPosition = e.position;
            p.position = e.position;
            break;
        case PointerPhase::Move:
            // Steps add up: from (10, 10) by (15, 10) to (12, 14) gives a delta of (2, 4). Down
            // adds nothing, so a new touch landing elsewhere does not count as movement.
            p.delta += e.position - p.position;
            p.position = e.position;
            break;
        case PointerPhase::Up:
            p.delta += e.position - p.position;
            p.position = e.position;
            p.isDown = false;
            p.releasedThisFrame = true;
            break;
        }
    }
}

void Input::Reset() {
    InputState& s = State();
    s.queue.clear();
    s.frame.clear();
    s.pointer = {};
    s.keyQueue = s.keysThisFrame = 0;
}

} // namespace rt
