/*
 * Turns controller JSON into the parameter, layer, state and binding lists an animator runs on,
 * resolving names to indices on the way. Parameters are read first because conditions look them
 * up; within a layer, the states come before the default, the "next" links and the transitions,
 * which refer to them by name. A step that finds a fault records it and returns false, and its
 * callers pass that straight up, so AnimatorController::Parse returns either a fully checked
 * controller or null. A loader registered during static initialisation sends files ending in
 * .controller.json through the same Parse.
 */
#include "rt/anim/AnimatorController.h"

#include "rt/core/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <optional>

namespace rt {

using Json = nlohmann::json;

// Linear, case-sensitive search that returns -1 for an unknown name. The parser refuses duplicate
// state names in a layer, so the first match is the only one.
int AnimatorLayer::FindState(std::string_view stateName) const {
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == stateName) return static_cast<int>(i);
    }
    return -1;
}

// Also used in mid-parse, when m_parameters holds just the entries read so far; the duplicate
// check depends on that.
int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < m_parameters.size(); ++i) {
        if (m_parameters[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// Walks the document with explicit type checks (no exceptions); the first fault stops the parse.
class AnimatorControllerParser {
public:
    // Results go straight into out, which must outlive the parser. After a failed Parse it may be
    // partly filled and has to be thrown away.
    explicit AnimatorControllerParser(AnimatorController& out) : m_out(out) {}

    // Returns false in every case so that callers can write "return Fail(...)". The first fault
    // recorded stands; pointer says where it is, as in "/layers/0/states/2/name".
    bool Fail(std::string pointer, std::string what) {
        if (m_error.empty()) m_error = pointer + ": " + what;
        return false;
    }
    const std::string& error() const { return m_error; }

    bool Parse(const Json& root) {
        if (!root.is_object()) return Fail("/", "the controller must be a JSON object");
        // Parameters may be left out, since transitions can run on exit times alone, but at least
        // one layer is required below.
        if (auto it = root.find("parameters"); it != root.end()) {
            if (!it->is_array()) return Fail("/parameters", "must be an array");
            for (size_t i = 0; i < it->size(); ++i) {
                if (!ParseParameter((*it)[i], "/parameters/" + std::to_string(i))) return false;
            }
        }
        auto layers = root.find("layers");
        if (layers == root.end() || !layers->is_array() || layers->empty()) {
            return Fail("/layers", "a controller needs an array of at least one layer");
        }
        // Needs the finished parameter list: a condition stores the index of its parameter, not
        // the name.
        for (size_t i = 0; i < layers->size(); ++i) {
            if (!ParseLayer((*layers)[i], "/layers/" + std::to_string(i))) return false;
        }
        return true;
    }

private:
    // Accepts integer and floating-point JSON numbers alike. It reports no fault itself, because
    // only the caller knows the position to name.
    static std::optional<float> Number(const Json& v) {
        if (!v.is_number()) return std::nullopt;
        const double d = v.get<double>();
        if (!std::isfinite(d)) return std::nullopt;
        return static_cast<float>(d);
    }

    // A missing optional key leaves out untouched and counts as success, so the caller's initial
    // value serves as the default. A key that is present with the wrong type is a fault even when
    // optional.
    bool ReadString(const Json& obj, const char* key, const std::string& at, std::string& out, bool required) {
        auto it = obj.find(key);
        if (it == obj.end()) return required ? Fail(at, std::string("needs \"") + key + "\"") : true;
        if (!it->is_string()) return Fail(at + "/" + key, "must be a string");
        out = it->get<std::string>();
        return true;
    }

    // As with ReadString, a missing key keeps what out already holds. ParseState uses this by
    // storing a computed duration first and letting the document override it.
    bool ReadNumber(const Json& obj, const char* key, const std::string& at, float& out) {
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        auto n = Number(*it);
        if (!n) return Fail(at + "/" + key, "must be a finite number");
        out = *n;
        return true;
    }

    bool ReadBool(const Json& obj, const char* key, const std::string& at, bool& out) {
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        if (!it->is_boolean()) return Fail(at + "/" + key, "must be true or false");
        out = it->get<bool>();
        return true;
    }

    bool ParseParameter(const Json& p, const std::string& at) {
        if (!p.is_object()) return Fail(at, "must be an object");
        AnimatorParameter param;
        std::string type;
        if (!ReadString(p, "name", at, param.name, true) || !ReadString(p, "type", at, type, true)) return false;
        if (param.name.empty()) return Fail(at + "/name", "must not be empty");
        // Works because the earlier parameters are already in m_out, while this one is added only
        // at the end.
        if (m_out.FindParameter(param.name) >= 0) return Fail(at + "/name", "parameter \"" + param.name + "\" is listed twice");
        if (type == "trigger") {
            // A "default" on a trigger is not read: triggers start unset in ResetRuntime.
            param.type = AnimatorParameterType::Trigger;
        } else if (type == "bool") {
            param.type = AnimatorParameterType::Bool;
            bool b = false;
            if (!ReadBool(p, "default", at, b)) return false;
            // Bools are kept as 0 or 1 in the same float storage as the other types, which is what
            // the If and IfNot conditions compare against.
            param.defaultValue = b ? 1.0f : 0.0f;
        } else if (type == "float" || type == "int") {
            param.type = type == "float" ? AnimatorParameterType::Float : AnimatorParameterType::Int;
            if (!ReadNumber(p, "default", at, param.defaultValue)) return false;
            // Keeps integer parameters whole, so Equals can compare them exactly. Halves round
            // away from zero: 2.5 becomes 3 and -2.5 becomes -3.
            if (param.type == AnimatorParameterType::Int) param.defaultValue = std::round(param.defaultValue);
        } else {
            return Fail(at + "/type", "must be \"trigger\", \"bool\", \"float\" or \"int\"");
        }
        m_out.m_parameters.push_back(std::move(param));
        return true;
    }

    // Two bindings are the same when path, property, component and field all match. Tracks in
    // different states or layers that write one target therefore share an index, which gives the
    // animator one rest value and one write for it.
    int BindingIndex(const ClipBinding& binding) {
        auto& list = m_out.m_bindings;
        auto it = std::find(list.begin(), list.end(), binding);
        if (it != list.end()) return static_cast<int>(it - list.begin());
        list.push_back(binding);
        return static_cast<int>(list.size() - 1);
    }

    bool ParseTrack(const Json& t, const std::string& at, AnimationClip& clip) {
        if (!t.is_object()) return Fail(at, "must be an object");
        ClipBinding binding;
        if (!ReadString(t, "path", at, binding.path, false)) return false;
        std::string property;
        if (!ReadString(t, "property", at, property, false)) return false;
        if (!ReadString(t, "component", at, binding.component, false) || !ReadString(t, "field", at, binding.field, false)) {
            return false;
        }
        // Either key marks a float track, and then both are required. "property" may be omitted or
        // say "float" here; "float" without these two keys ends in the error of the last branch.
        if (!binding.component.empty() || !binding.field.empty()) {
            if (binding.component.empty() || binding.field.empty()) return Fail(at, "a float track needs \"component\" and \"field\"");
            if (!property.empty() && property != "float") return Fail(at + "/property", "a float track has no transform property");
            binding.property = TrackProperty::Float;
        } else if (property == "position") {
            binding.property = TrackProperty::Position;
        } else if (property == "rotation") {
            binding.property = TrackProperty::Rotation;
        } else if (property == "scale") {
            binding.property = TrackProperty::Scale;
        } else {
            return Fail(at + "/property", "must be \"position\", \"rotation\" or \"scale\" (or give component and field)");
        }
        auto keys = t.find("keys");
        if (keys == t.end() || !keys->is_array() || keys->empty()) return Fail(at + "/keys", "a track needs an array of keys");
        ClipTrack track;
        const bool isFloat = binding.property == TrackProperty::Float;
        // A float key is [time, value], a vector key [time, x, y, z]; the size must match exactly.
        const size_t width = isFloat ? 2 : 4;
        float previous = 0.0f;
        for (size_t i = 0; i < keys->size(); ++i) {
            const Json& k = (*keys)[i];
            const std::string kat = at + "/keys/" + std::to_string(i);
            if (!k.is_array() || k.size() != width) {
                return Fail(kat, isFloat ? "a key is [time, value]" : "a key is [time, x, y, z]");
            }
            float values[4] = {};
            for (size_t j = 0; j < width; ++j) {
                auto n = Number(k[j]);
                if (!n) return Fail(kat + "/" + std::to_string(j), "must be a finite number");
                values[j] = *n;
            }
            // Sample searches the keys by bisection, so they must be sorted. Equal times are
            // allowed and make a jump: [0, 1], [1, 1], [1, 5] holds 1 until just before time 1 and
            // gives 5 from there on.
            if (values[0] < 0.0f || (i > 0 && values[0] < previous)) {
                return Fail(kat + "/0", "key times must be zero or more and in ascending order");
            }
            previous = values[0];
            if (isFloat) {
                track.floatKeys.push_back({values[0], values[1]});
            } else {
                track.vectorKeys.push_back({values[0], glm::vec3(values[1], values[2], values[3])});
            }
        }
        track.binding = BindingIndex(binding);
        // Keys ascend, so previous is now this track's last key time. Tracks ending at 0.5 and 1.2
        // give a clip length of 1.2.
        clip.length = std::max(clip.length, previous);
        clip.tracks.push_back(std::move(track));
        return true;
    }

    bool ParseState(const Json& s, const std::string& at, AnimatorState& state) {
        if (!s.is_object()) return Fail(at, "must be an object");
        if (!ReadString(s, "name", at, state.name, true)) return false;
        // "any" is reserved because a transition's "from" uses it to mean every state.
        if (state.name.empty() || state.name == "any") return Fail(at + "/name", "must not be empty or \"any\"");
        if (auto tracks = s.find("tracks"); tracks != s.end()) {
            if (!tracks->is_array()) return Fail(at + "/tracks", "must be an array");
            for (size_t i = 0; i < tracks->size(); ++i) {
                if (!ParseTrack((*tracks)[i], at + "/tracks/" + std::to_string(i), state.clip)) return false;
            }
        }
        // Without an explicit "duration" the state lasts as long as its clip. A clip of length 0,
        // from no tracks or only keys at time 0, gets 1 second, since the animator divides by the
        // duration.
        state.duration = state.clip.length > 0.0f ? state.clip.length : 1.0f;
        if (!ReadNumber(s, "duration", at, state.duration) || !ReadNumber(s, "speed", at, state.speed) ||
            !ReadBool(s, "loop", at, state.loop)) {
            return false;
        }
        // Checked after the override, so this only rejects an explicit "duration"; the computed
        // one is above zero already.
        if (state.duration <= 0.0f) return Fail(at + "/duration", "must be above zero seconds");
        return true;
    }

    bool ParseCondition(const Json& c, const std::string& at, AnimatorCondition& out) {
        if (!c.is_object()) return Fail(at, "must be an object");
        std::string name;
        if (!ReadString(c, "param", at, name, true)) return false;
        out.parameter = m_out.FindParameter(name);
        if (out.parameter < 0) return Fail(at + "/param", "no parameter \"" + name + "\"");
        const AnimatorParameter& p = m_out.m_parameters[static_cast<size_t>(out.parameter)];
        switch (p.type) {
        case AnimatorParameterType::Trigger:
            // A trigger condition takes no further keys; it holds while the trigger is set.
            out.mode = ConditionMode::If;
            return true;
        case AnimatorParameterType::Bool: {
            // Defaults to true, so naming the bool alone tests that it is set, and "is": false
            // tests that it is clear.
            bool is = true;
            if (!ReadBool(c, "is", at, is)) return false;
            out.mode = is ? ConditionMode::If : ConditionMode::IfNot;
            return true;
        }
        case AnimatorParameterType::Float:
        case AnimatorParameterType::Int: {
            static const std::pair<const char*, ConditionMode> kModes[] = {{"greater", ConditionMode::Greater},
                                                                            {"less", ConditionMode::Less},
                                                                            {"equals", ConditionMode::Equals},
                                                                            {"notEquals", ConditionMode::NotEquals}};
            int found = 0;
            for (const auto& [key, mode] : kModes) {
                if (!c.contains(key)) continue;
                ++found;
                out.mode = mode;
                if (!ReadNumber(c, key, at, out.threshold)) return false;
            }
            // Exactly one comparison is allowed, so "greater" and "less" together give found = 2
            // and fail. A range is written as two conditions on the same parameter, since all
            // conditions of a transition must hold.
            if (found != 1) return Fail(at, "a number condition has one of \"greater\", \"less\", \"equals\", \"notEquals\"");
            return true;
        }
        }
        return true;
    }

    bool ParseTransition(const Json& t, const std::string& at, AnimatorLayer& layer, AnimatorTransition& out) {
        if (!t.is_object()) return Fail(at, "must be an object");
        std::string from, to;
        if (!ReadString(t, "from", at, from, true) || !ReadString(t, "to", at, to, true)) return false;
        out.from = from == "any" ? -1 : layer.FindState(from);
        // FindState also returns -1 for an unknown name, the value that stands for "any", so the
        // name has to be tested again to tell them apart.
        if (from != "any" && out.from < 0) return Fail(at + "/from", "no state \"" + from + "\" in this layer");
        out.to = layer.FindState(to);
        if (out.to < 0) return Fail(at + "/to", "no state \"" + to + "\" in this layer");
        if (auto conditions = t.find("conditions"); conditions != t.end()) {
            if (!conditions->is_array()) return Fail(at + "/conditions", "must be an array");
            for (size_t i = 0; i < conditions->size(); ++i) {
                AnimatorCondition c;
                if (!ParseCondition((*conditions)[i], at + "/conditions/" + std::to_string(i), c)) return false;
                out.conditions.push_back(c);
            }
        }
        // Presence alone switches the exit time on. It is measured in runs of the state: 0 is met
        // at once, 1 after one full duration, and larger values after several loops.
        if (t.contains("exitTime")) {
            out.hasExitTime = true;
            if (!ReadNumber(t, "exitTime", at, out.exitTime)) return false;
            if (out.exitTime < 0.0f) return Fail(at + "/exitTime", "must be zero or more");
        }
        if (!ReadBool(t, "canTransitionToSelf", at, out.canTransitionToSelf)) return false;
        // An empty condition list always holds, so without an exit time the transition would be
        // taken at the first step in its source state.
        if (out.conditions.empty() && !out.hasExitTime) return Fail(at, "a transition needs conditions or an exit time");
        return true;
    }

    bool ParseLayer(const Json& l, const std::string& at) {
        if (!l.is_object()) return Fail(at, "must be an object");
        AnimatorLayer layer;
        if (!ReadString(l, "name", at, layer.name, false)) return false;
        auto states = l.find("states");
        if (states == l.end() || !states->is_array() || states->empty()) {
            return Fail(at + "/states", "a layer needs an array of at least one state");
        }
        for (size_t i = 0; i < states->size(); ++i) {
            AnimatorState state;
            if (!ParseState((*states)[i], at + "/states/" + std::to_string(i), state)) return false;
            // The new state is not in the layer yet, so it cannot match itself.
            if (layer.FindState(state.name) >= 0) {
                return Fail(at + "/states/" + std::to_string(i) + "/name", "state \"" + state.name + "\" is listed twice");
            }
            layer.states.push_back(std::move(state));
        }
        std::string defaultName;
        if (!ReadString(l, "default", at, defaultName, false)) return false;
        // Without a name, defaultState keeps its initial value. It must be settled before the
        // "next" loop below, which copies it.
        if (!defaultName.empty()) {
            layer.defaultState = layer.FindState(defaultName);
            if (layer.defaultState < 0) return Fail(at + "/default", "no state \"" + defaultName + "\" in this layer");
        }
        // "next" names other states, so it is read once all of them are known.
        for (size_t i = 0; i < states->size(); ++i) {
            const Json& s = (*states)[i];
            // The loop above added one state per JSON entry in order, so index i means the same
            // state in both.
            AnimatorState& state = layer.states[i];
            auto next = s.find("next");
            if (next == s.end()) {
                // An omitted "next" returns to the default state, while null stays and holds the
                // end pose. A non-looping default state without "next" therefore points to itself
                // and starts over each time it ends.
                state.next = layer.defaultState;
            } else if (next->is_null()) {
                state.next = -1;
            } else if (next->is_string()) {
                state.next = layer.FindState(next->get<std::string>());
                if (state.next < 0) return Fail(at + "/states/" + std::to_string(i) + "/next", "no such state in this layer");
            } else {
                return Fail(at + "/states/" + std::to_string(i) + "/next", "must be a state name or null");
            }
        }
        if (auto transitions = l.find("transitions"); transitions != l.end()) {
            if (!transitions->is_array()) return Fail(at + "/transitions", "must be an array");
            // Advance takes the first transition that fits, so placing the "any" ones in front
            // gives them priority. File order is kept within each group: own A, any B, own C
            // becomes B, A, C.
            std::vector<AnimatorTransition> any, own;
            for (size_t i = 0; i < transitions->size(); ++i) {
                AnimatorTransition t;
                if (!ParseTransition((*transitions)[i], at + "/transitions/" + std::to_string(i), layer, t)) return false;
                (t.from < 0 ? any : own).push_back(std::move(t));
            }
            layer.transitions = std::move(any);
            layer.transitions.insert(layer.transitions.end(), own.begin(), own.end());
        }
        // Added only once the whole layer has passed its checks.
        m_out.m_layers.push_back(std::move(layer));
        return true;
    }

    AnimatorController& m_out;
    std::string m_error;
};

std::shared_ptr<AnimatorController> AnimatorController::Parse(std::string_view json, std::string_view sourceName) {
    // The last argument turns exceptions off, so malformed text gives a discarded value, which the
    // next check catches.
    const Json root = Json::parse(json.begin(), json.end(), nullptr, false);
    if (root.is_discarded()) {
        Log::Error("[Animator] " + std::string(sourceName) + ": not valid JSON");
        return nullptr;
    }
    auto controller = std::make_shared<AnimatorController>();
    AnimatorControllerParser parser(*controller);
    if (!parser.Parse(root)) {
        Log::Error("[Animator] " + std::string(sourceName) + ": " + parser.error());
        // Returning null releases the partly filled controller along with its shared pointer.
        return nullptr;
    }
    return controller;
}

namespace {
// The bool exists so that its initialiser runs during static initialisation, registering the
// loader without a call from elsewhere.
const bool s_controllerLoaderRegistered = [] {
    Resources::RegisterLoader<AnimatorController>(
        {".controller.json"}, [](const std::filesystem::path& file, std::string_view) -> std::shared_ptr<Asset> {
            std::string text;
            if (!ReadFileText(file, text)) {
                Log::Error("[Animator] cannot read " + file.string());
                return nullptr;
            }
            // Passes the file path as the source name, so logged faults show both the file and the
            // position inside it.
            return AnimatorController::Parse(text, file.string());
        });
    return true;
}();
} // namespace

} // namespace rt
