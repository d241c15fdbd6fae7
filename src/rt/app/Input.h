#pragma once
// Pointer input: the mouse acts as one finger, touches are fingers. Positions are screen pixels
// (rt::Screen), origin bottom-left, y upwards.
//
// Producers (the window, scripted play, tests) queue events at any time with QueuePointerEvent.
// At the start of each frame's input phase (rt::FrameKey::InputEvents, before the UI and gestures)
// the queue becomes the frame's events: PointerEvents() lists them in arrival order until the
// next frame's input phase, and Pointer() gives the primary pointer's state after them. The UI
// event system and the gesture kit read both from their own input hooks; they never consume or
// change them, so every reader sees the same events. Main thread only.

#include <glm/glm.hpp>

#include <cstdint>
#include <span>

namespace rt {

enum class PointerPhase : uint8_t { Down, Move, Up };

// The keys the game answers on a desktop (the window queues them; scripted play too).
enum class Key : uint8_t { Escape = 0, R = 1, Space = 2 };

struct PointerEvent {
    PointerPhase phase = PointerPhase::Down;
    int pointerId = 0;       // 0 the mouse or the first finger; further fingers 1, 2, ...
    glm::vec2 position{0.0f};
};

// The primary pointer (id 0) as of this frame's input phase.
struct PointerState {
    bool isDown = false;
    bool pressedThisFrame = false;  // went down during this frame's events
    bool releasedThisFrame = false; // went up during this frame's events
    glm::vec2 position{0.0f};       // last known position (kept after release)
    glm::vec2 delta{0.0f};          // movement during this frame's events
    glm::vec2 pressPosition{0.0f};  // where it last went down
};

class Input {
public:
    // Adds an event for the next frame.
    static void QueuePointerEvent(const PointerEvent& event);
    // Shorthands for the primary pointer.
    static void QueuePress(const glm::vec2& position) { QueuePointerEvent({PointerPhase::Down, 0, position}); }
    static void QueueMove(const glm::vec2& position) { QueuePointerEvent({PointerPhase::Move, 0, position}); }
    static void QueueRelease(const glm::vec2& position) { QueuePointerEvent({PointerPhase::Up, 0, position}); }
    static size_t PendingCount();

    // This frame's events, in arrival order.
    static std::span<const PointerEvent> PointerEvents();
    static const PointerState& Pointer();
    static bool GetPointerDown() { return Pointer().pressedThisFrame; }
    static bool GetPointerUp() { return Pointer().releasedThisFrame; }
    static bool GetPointer() { return Pointer().isDown; }

    // A key pressed (not a repeat of a held key), for the next frame; read with GetKeyDown during
    // that frame, like the pointer events.
    static void QueueKeyDown(Key key);
    static bool GetKeyDown(Key key);

    // Turns the queue into this frame's events. The runtime installs the frame's first input hook
    // to call it; nobody else does.
    static void BeginFrame();
    // Forgets every event and state (shutdown, tests).
    static void Reset();
};

} // namespace rt
