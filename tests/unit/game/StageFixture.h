#pragma once
// A small stage for the rig and the level flow: the player rig at "Prefabs/Player/Player" (a
// camera with a 60° view and the hand under it, the aim point, and the HUD canvas with the aim
// dot and the fire hint, both ignoring taps) and the scene anchor at "Prefabs/VisualGroup" with
// its player and model pivots. Sound goes to the null device.
//
//   class PlayerTest : public OnStage<GameTest> { ... };
//   class GameFlowTest : public OnStage<ScreenTest> { ... };

#include "GameFixture.h"

#include "rt/audio/Audio.h"

namespace testing_game {

// The rig's template; tests that need a variant copy and edit it.
inline constexpr const char* kRigTemplate = R"({
  "name": "Rig",
  "components": [
    {"type": "Player", "fields": {"m_oneFingerMoveGestrue": "/", "m_camera": "/Camera", "m_aim": "/HUD/Aim",
                                  "m_aimOn": "/HUD/AimOn", "m_handTrans": "/Camera/Hand", "m_target": "/AimPoint"}},
    {"type": "kits.gesture.FullscreenInputLayer"},
    {"type": "kits.gesture.OneFingerTransformGesture", "fields": {"movementThreshold": 5}}
  ],
  "children": [
    {"name": "Camera", "components": [{"type": "rt.Camera", "fields": {"fieldOfView": 60}}], "children": [{"name": "Hand"}]},
    {"name": "AimPoint"},
    {"name": "HUD", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 1]}, "components": [{"type": "rt.Canvas"}],
     "children": [
       {"name": "Aim", "rectTransform": {"sizeDelta": [18, 18]}, "components": [{"type": "rt.Image", "fields": {"color": [1, 1, 1, 0.3], "raycastTarget": false}}]},
       {"name": "AimOn", "active": false, "rectTransform": {"sizeDelta": [34, 34]}, "components": [{"type": "rt.Image", "fields": {"raycastTarget": false}}]}
     ]}
  ]
})";

inline constexpr const char* kVisualGroupTemplate =
    R"({"name": "VisualGroup", "components": [{"type": "VisualGroup", "fields": {"PlayerPivot": "/PlayerPivot", "ModelPivot": "/ModelPivot"}}],
        "children": [{"name": "PlayerPivot"}, {"name": "ModelPivot"}]})";

// `Base` (GameTest or a fixture made from it) with the stage written before the test's own set-up.
template <class Base>
class OnStage : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        rt::Audio::UseNullDevice();
        this->WriteResource("Prefabs/Player/Player.json", kRigTemplate);
        this->WriteResource("Prefabs/VisualGroup.json", kVisualGroupTemplate);
    }
};

} // namespace testing_game
