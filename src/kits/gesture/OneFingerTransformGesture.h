#pragma once
// OneFingerTransformGesture: a one-finger drag on its object's FullscreenInputLayer.
//
// States: Idle → Possible (a pointer went down on the layer; further pointers are ignored until
// it is released) → Began (the pointer moved more than `movementThreshold` pixels away from where
// it went down) → Changed (each further movement) → Ended (released) or Cancelled (the layer or
// the gesture was disabled, or the pointer was lost) → Idle.
//
// Events, each with the pointer's screen position (pixels, origin bottom-left):
//   started      once, on the movement that crosses the threshold; `position` is the press
//                position, where the drag begins. The same movement then fires `transformed`, so
//                the deltas of a drag add up to its whole movement from the press.
//   transformed  on every movement of the pointer while Began or Changed (a release at a new
//                position moves it first); `position` is the new position, `delta` the movement
//                since the previous event of the drag.
//   completed    exactly once after every `started`: on release (`cancelled` false, `position`
//                the release position) or on cancellation (`cancelled` true, `position` the last
//                known position).
// A press released without moving beyond the threshold is a tap: it fires none of the three.
// A press and release at distant positions with no move between (a swipe within one frame) fires
// started, transformed, completed.
//
// Every followed press, a drag or not, is also reported whole, for holds that need no movement:
//   pressed      once, when the pointer goes down on the layer; `position` the press position.
//   lifted       exactly once after every `pressed`, when the press ends: after `completed` for a
//                drag, on release for a tap (`cancelled` false), or on cancellation (`cancelled`
//                true); `position` the last known position.
// Template fields: movementThreshold (pixels, default 5; 0 begins on the first movement).

#include "kits/gesture/Gesture.h"
#include "rt/core/Listeners.h"

#include <glm/glm.hpp>

#include <cstdint>

namespace kits::gesture {

using ListenerId = rt::ListenerId;

enum class GestureState : uint8_t { Idle, Possible, Began, Changed, Ended, Cancelled };

struct TransformEventArgs {
    glm::vec2 position{0.0f};         // pixels; see the events above
    glm::vec2 previousPosition{0.0f}; // position of the drag's previous event (started: the press)
    glm::vec2 delta{0.0f};            // position - previousPosition
    glm::vec2 pressPosition{0.0f};    // where the pointer went down
    int pointerId = 0;
    bool cancelled = false; // completed and lifted only
};

class OneFingerTransformGesture : public Gesture {
public:
    rt::Listeners<const TransformEventArgs&> started;
    rt::Listeners<const TransformEventArgs&> transformed;
    rt::Listeners<const TransformEventArgs&> completed;
    rt::Listeners<const TransformEventArgs&> pressed;
    rt::Listeners<const TransformEventArgs&> lifted;

    // Ended and Cancelled are seen only from inside `completed`; afterwards the state is Idle.
    GestureState state() const { return m_state; }
    // Began or Changed: a drag is in progress.
    bool isTransforming() const { return m_state == GestureState::Began || m_state == GestureState::Changed; }
    // The tracked pointer's last known position (pixels), already the new one inside `started`
    // and `transformed`; kept after release.
    glm::vec2 screenPosition() const { return m_position; }

    float movementThreshold() const { return m_movementThreshold; }
    void SetMovementThreshold(float pixels);

    void OnDisable() override;
    void Reflect(rt::FieldVisitor& v) override;

protected:
    void OnPointerDown(const rt::PointerEvent& event) override;
    void OnPointerMove(const rt::PointerEvent& event) override;
    void OnPointerUp(const rt::PointerEvent& event) override;
    void OnPointerCancel(int pointerId) override;

private:
    // Possible, Began or Changed: a pointer is being followed.
    bool Tracking() const { return m_state == GestureState::Possible || isTransforming(); }
    bool Tracks(int pointerId) const { return Tracking() && m_pointerId == pointerId; }
    // Applies a movement to `position`; false when a listener ended the drag meanwhile.
    bool MoveTo(const glm::vec2& position);
    void Finish(bool cancelled);
    // Ends the press (state Idle) and fires `lifted`.
    void Lift(bool cancelled);
    void Cancel();

    float m_movementThreshold = 5.0f;
    GestureState m_state = GestureState::Idle;
    int m_pointerId = 0;
    uint32_t m_drag = 0; // counts presses, to notice a drag that a listener ended or replaced
    glm::vec2 m_pressPosition{0.0f};
    glm::vec2 m_position{0.0f};
};

} // namespace kits::gesture
