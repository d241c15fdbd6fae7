/*
 * Maps each key of the frame table to its name as fixed text, so the returned view stays valid for
 * the whole run.
 */
#include "rt/core/FrameOrder.h"

namespace rt {

std::string_view FrameKeyName(FrameKey key) {
    // Without a default label, a compiler with switch warnings on can point out a key that is in
    // the enum but not here.
    switch (key) {
    case FrameKey::FocusChanges: return "FocusChanges";
    case FrameKey::InputEvents: return "InputEvents";
    case FrameKey::UiEvents: return "UiEvents";
    case FrameKey::Gestures: return "Gestures";
    case FrameKey::FixedUpdate: return "FixedUpdate";
    case FrameKey::Physics: return "Physics";
    case FrameKey::Fracture: return "Fracture";
    case FrameKey::Update: return "Update";
    case FrameKey::Tasks: return "Tasks";
    case FrameKey::Ads: return "Ads";
    case FrameKey::Routines: return "Routines";
    case FrameKey::Animators: return "Animators";
    case FrameKey::Animations: return "Animations";
    case FrameKey::Tweens: return "Tweens";
    case FrameKey::Streams: return "Streams";
    case FrameKey::LateUpdate: return "LateUpdate";
    case FrameKey::LateStreams: return "LateStreams";
    case FrameKey::Particles: return "Particles";
    case FrameKey::Render: return "Render";
    case FrameKey::EndOfFrameRoutines: return "EndOfFrameRoutines";
    case FrameKey::Notifications: return "Notifications";
    case FrameKey::StreamOwners: return "StreamOwners";
    case FrameKey::Destroy: return "Destroy";
    case FrameKey::SceneSwitch: return "SceneSwitch";
    }
    // Reached by a number cast to FrameKey that matches no enumerator, such as 135, which PhaseOf
    // would still place in phase 1.
    return "?";
}

} // namespace rt
