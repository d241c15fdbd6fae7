/*
 * Turns one pointer's events into press, drag and lift notifications. MoveTo decides when a press
 * becomes a drag, Finish closes a drag and passes on to Lift, which returns the state to Idle.
 * Listeners run in the middle of these steps and may end the press or start another, so MoveTo and
 * Finish compare m_drag with a copy taken beforehand.
 */
#include "kits/gesture/OneFingerTransformGesture.h"

#include "rt/core/Assert.h"
#include "rt/core/Reflect.h"
#include "rt/core/TypeRegistry.h"

#include <algorithm>

RT_REGISTER_COMPONENT(kits::gesture::OneFingerTransformGesture, "kits.gesture.OneFingerTransformGesture");

namespace kits::gesture {

void OneFingerTransformGesture::SetMovementThreshold(float pixels) {
    WRK_ASSERT(pixels >= 0.0f, "A movement threshold is a distance in pixels, never negative.");
    m_movementThreshold = pixels;
}

void OneFingerTransformGesture::OnDisable() { Cancel(); }

void OneFingerTransformGesture::Reflect(rt::FieldVisitor& v) { v("movementThreshold", m_movementThreshold); }

void OneFingerTransformGesture::OnPointerDown(const rt::PointerEvent& event) {
    if (Tracking()) return; // one finger: later fingers are ignored until this one lifts
    m_state = GestureState::Possible;
    m_pointerId = event.pointerId;
    m_pressPosition = event.position;
    m_position = event.position;
    ++m_drag;
    pressed.Invoke({m_pressPosition, m_pressPosition, glm::vec2(0.0f), m_pressPosition, m_pointerId, false});
}

void OneFingerTransformGesture::OnPointerMove(const rt::PointerEvent& event) {
    if (Tracks(event.pointerId)) MoveTo(event.position);
}

void OneFingerTransformGesture::OnPointerUp(const rt::PointerEvent& event) {
    if (!Tracks(event.pointerId)) return;
    // False means a listener already ended or replaced this press, so going on would complete it
    // twice or end the new one.
    if (!MoveTo(event.position)) return;
    if (isTransforming()) {
        Finish(false);
    } else {
        Lift(false); // a tap
    }
}

void OneFingerTransformGesture::OnPointerCancel(int pointerId) {
    if (Tracks(pointerId)) Cancel();
}

bool OneFingerTransformGesture::MoveTo(const glm::vec2& position) {
    if (position == m_position) return true;
    const uint32_t drag = m_drag;
    glm::vec2 previous = m_position;
    if (m_state == GestureState::Possible) {
        const float threshold = std::max(m_movementThreshold, 0.0f); // a template may hold anything
        // The limit is inclusive: with threshold 5, a press at (100,100) moved to (103,104) is
        // exactly 5 away and stays Possible.
        if (glm::distance(position, m_pressPosition) <= threshold) {
            m_position = position;
            return true;
        }
        m_state = GestureState::Began;
        m_position = position;
        started.Invoke({m_pressPosition, m_pressPosition, glm::vec2(0.0f), m_pressPosition, m_pointerId, false});
        if (drag != m_drag || !isTransforming()) return false;
        // Measured from the press, not the last small move: going on to (106,108) reports delta
        // (6,8), not (3,4).
        previous = m_pressPosition;
    } else {
        m_state = GestureState::Changed;
    }
    m_position = position;
    transformed.Invoke({position, previous, position - previous, m_pressPosition, m_pointerId, false});
    return drag == m_drag && isTransforming();
}

void OneFingerTransformGesture::Finish(bool cancelled) {
    const uint32_t drag = m_drag;
    // Neither state counts as tracking, so a Cancel from a completed listener does nothing, while
    // a new press is accepted and changes m_drag.
    m_state = cancelled ? GestureState::Cancelled : GestureState::Ended;
    completed.Invoke({m_position, m_position, glm::vec2(0.0f), m_pressPosition, m_pointerId, cancelled});
    if (drag == m_drag) Lift(cancelled);
}

void OneFingerTransformGesture::Lift(bool cancelled) {
    // Idle comes before the event, so a listener that disables the gesture cannot fire lifted
    // again.
    m_state = GestureState::Idle;
    lifted.Invoke({m_position, m_position, glm::vec2(0.0f), m_pressPosition, m_pointerId, cancelled});
}

void OneFingerTransformGesture::Cancel() {
    if (isTransforming()) {
        Finish(true);
    } else if (Tracking()) {
        Lift(true);
    }
}

} // namespace kits::gesture
