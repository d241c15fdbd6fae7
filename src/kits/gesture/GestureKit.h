#pragma once
// GestureKit: routes the frame's pointer events (rt::Input) to the UI and to the full-screen input
// layers, from its own hook in the frame's input phase (rt::FrameKey::Gestures, after the UI event
// system; installed when the first layer is enabled or the kit is first configured).
//
// Routing is decided per pointer when it goes down; its moves and its release follow the owner:
//   - the UI, when the press is over UI: by the installed hit tester, or without one by the
//     runtime's UI event system (rt::ui::EventSystem::IsPointerOverUI). Such a pointer never
//     reaches a layer. While the UI input module is enabled (the default), the kit also hands the
//     pointer's events to the installed UI pointer sink; when it is switched off the UI gets its
//     input only through the runtime's own UI event system, and the pointer is still kept from
//     the layers, so the gestures keep working around the UI.
//   - otherwise the first enabled layer that covers the press (see FullscreenInputLayer.h);
//   - otherwise nobody: the pointer is ignored until it goes down again.
// A move or release of a pointer that is not down is ignored.
//
// The tester and sink are called from the input hook; they must not block. App::Shutdown forgets
// them, forgets every pointer and switches the UI input module back on. Main thread only.

#include "rt/app/Input.h"

#include <glm/glm.hpp>

#include <functional>

namespace kits::gesture {

class FullscreenInputLayer;

// True when the UI takes a press at `screenPosition` (pixels, origin bottom-left).
using UiHitTester = std::function<bool(const glm::vec2& screenPosition)>;
// Receives the events of the pointers the kit gave to the UI, in the order they happened.
using UiPointerSink = std::function<void(const rt::PointerEvent& event)>;

class GestureKit {
public:
    // Replaces the runtime's UI query; an empty tester goes back to it.
    static void SetUiHitTester(UiHitTester tester);
    // Receives the UI's pointers while the UI input module is on. The runtime's UI event system
    // reads rt::Input itself, so a sink that forwards to it (EventSystem::HandlePointerEvent)
    // would hand it every UI pointer twice; install one only for a UI that reads no input of its own.
    static void SetUiPointerSink(UiPointerSink sink);

    // Switches the kit's own delivery of UI pointers to the sink. A pointer keeps the delivery it
    // had when it went down until its release, so the UI never sees half a press.
    static void SetUiInputModuleEnabled(bool enabled);
    static bool IsUiInputModuleEnabled();

    // Who owns a pointer that is down: the UI, a layer, or nobody (also when it is not down).
    static bool IsPointerOnUi(int pointerId);
    static FullscreenInputLayer* LayerOf(int pointerId);

    // Routes one event now; the input hook calls this for each of the frame's events. Tests and
    // tools that do not run frames may call it directly.
    static void Route(const rt::PointerEvent& event);

    // Forgets every pointer (cancelling them on their layers), the tester and the sink, and
    // switches the UI input module back on.
    static void Reset();

private:
    friend class FullscreenInputLayer;
    static void AddLayer(FullscreenInputLayer* layer);
    static void RemoveLayer(FullscreenInputLayer* layer);
};

} // namespace kits::gesture
