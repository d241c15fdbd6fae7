#pragma once
// The kinds of UI item and their show/hide transitions.

#include <cstdint>

namespace M {

// Where an item lives.
enum class UI_TYPE : int32_t {
    NONE = 0,        // not placed
    UI = 1,          // a screen in the current screen container of the main UI canvas
    ABSOLUTE_UI = 2, // an item of the absolute canvas, a layer that stays above screen switches
    POPUP = 3,       // a popup on the popup canvas
};

// How an item shows and hides.
enum class TRANSITION_TYPE : int32_t {
    NONE = 0,       // at once (a show ends after the frame it started in)
    ALPHA = 1,      // fades its canvas group's alpha
    SCALE = 2,      // grows from zero, shrinks to the start vector
    MOVE = 3,       // moves between the start and end vectors
    ANIMATION = 10, // plays its clip animation forwards, and backwards to hide
};

} // namespace M
