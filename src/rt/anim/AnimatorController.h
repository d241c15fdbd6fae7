#pragma once
// An animator's state machine, shared by every animator that uses it. Loaded from
// "<resource path>.controller.json" (rt::Resources::Load<rt::AnimatorController>("Animators/Arms")):
//
//   { "parameters": [ {"name": "fire", "type": "trigger"},
//                     {"name": "reload", "type": "bool", "default": false},
//                     {"name": "aim", "type": "float", "default": 0}, {"name": "n", "type": "int"} ],
//     "layers": [ {
//       "name": "Base", "default": "Idle",              (default: the first state)
//       "states": [
//         {"name": "Idle", "duration": 1, "loop": true},
//         {"name": "fire", "duration": 0.25, "speed": 1, "next": "Idle",
//          "tracks": [ {"path": "Gun", "property": "position", "keys": [[0, 0,0,0], [0.05, 0,0,-0.1]]},
//                      {"path": "Flash", "component": "CanvasGroup", "field": "alpha",
//                       "keys": [[0, 1], [0.2, 0]]} ] } ],
//       "transitions": [
//         {"from": "any", "to": "fire", "conditions": [{"param": "fire"}]},
//         {"from": "Idle", "to": "reload", "conditions": [{"param": "reload", "is": true}]},
//         {"from": "aiming", "to": "Idle", "exitTime": 0.9,
//          "conditions": [{"param": "aim", "less": 0.5}]} ] } ] }
//
// States: "duration" in seconds (default: the length of its tracks, or 1 without tracks), "loop"
// (default false), "speed" (default 1), "next": the state a non-looping state goes to when it
// ends without another transition (default: the layer's default state; null: it holds its last
// pose). Track "property": "position", "rotation" (Euler degrees) or "scale" with [t, x, y, z] keys,
// or "component" + "field" with [t, value] keys for a float field.
// Transitions: "from" a state or "any"; "conditions" all hold (trigger: set; bool: "is", default
// true; float/int: "greater", "less", "equals" or "notEquals" a number); "exitTime": the state's
// normalized time (1 = one run through its duration; loops count on) must have reached it.
// A transition needs conditions or an exit time. "canTransitionToSelf" (default true) lets an
// "any" transition restart the state it leads to.
// A fault names the file and the JSON pointer of the offending value; the asset is then not made.

#include "rt/anim/AnimationClip.h"
#include "rt/core/Resources.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

enum class AnimatorParameterType : uint8_t { Trigger, Bool, Float, Int };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Trigger;
    float defaultValue = 0.0f; // bools: 0 or 1
};

enum class ConditionMode : uint8_t { If, IfNot, Greater, Less, Equals, NotEquals };

struct AnimatorCondition {
    int parameter = 0;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0.0f;
};

struct AnimatorTransition {
    int from = -1; // -1: any state
    int to = 0;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 0.0f;
    bool canTransitionToSelf = true;
};

struct AnimatorState {
    std::string name;
    float duration = 1.0f; // seconds, > 0
    float speed = 1.0f;
    bool loop = false;
    int next = -1; // -1: holds at its end
    AnimationClip clip;
};

struct AnimatorLayer {
    std::string name;
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions; // "any" transitions first, then in file order

    int FindState(std::string_view stateName) const;
};

class AnimatorController : public Asset {
public:
    // Parses controller JSON; on a fault logs one error naming `sourceName` and returns nullptr.
    static std::shared_ptr<AnimatorController> Parse(std::string_view json, std::string_view sourceName);

    const std::vector<AnimatorParameter>& parameters() const { return m_parameters; }
    const std::vector<AnimatorLayer>& layers() const { return m_layers; }
    // Every distinct target of every track, in first-use order.
    const std::vector<ClipBinding>& bindings() const { return m_bindings; }
    // -1 when there is no parameter of that name.
    int FindParameter(std::string_view name) const;

private:
    friend class AnimatorControllerParser;
    std::vector<AnimatorParameter> m_parameters;
    std::vector<AnimatorLayer> m_layers;
    std::vector<ClipBinding> m_bindings;
};

} // namespace rt
