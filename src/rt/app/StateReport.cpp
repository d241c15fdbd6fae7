/*
 * Holds one process-wide list of named providers and, on request, runs them to assemble a JSON
 * object. Registration only edits the list; no provider runs until Build, which lays down the
 * clock values and null placeholders first so that provider results land on top.
 */
#include "rt/app/StateReport.h"

#include "rt/core/Time.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <vector>

namespace rt {
namespace {

// The parts every state line carries, in this order.
constexpr std::string_view kFixedParts[] = {"status", "stack",  "popups", "user",  "flags",      "model",
                                            "player", "ads",    "sound",  "vibrations", "notifications", "opened"};

struct Part {
    std::string name;
    StateReport::Provider provider;
};

std::vector<Part>& Parts() {
    // Never freed, so the list stays usable while other statics are being destroyed.
    static auto* parts = new std::vector<Part>();
    return *parts;
}

} // namespace

void StateReport::Register(std::string part, Provider provider) {
    auto& parts = Parts();
    auto it = std::find_if(parts.begin(), parts.end(), [&](const Part& p) { return p.name == part; });
    if (it != parts.end()) {
        it->provider = std::move(provider);
    } else {
        parts.push_back({std::move(part), std::move(provider)});
    }
}

void StateReport::Unregister(std::string_view part) {
    auto& parts = Parts();
    parts.erase(std::remove_if(parts.begin(), parts.end(), [&](const Part& p) { return p.name == part; }), parts.end());
}

nlohmann::ordered_json StateReport::Build() {
    nlohmann::ordered_json state;
    state["frame"] = Time::frameCount();
    state["time"] = Time::time();
    state["unscaledTime"] = Time::unscaledTime();
    state["timeScale"] = Time::timeScale();
    for (std::string_view fixed : kFixedParts) state[std::string(fixed)] = nullptr;
    // Assigning to an existing key keeps its place: a "player" provider registered last still
    // fills the slot after "model". New names append in registration order.
    for (const Part& part : Parts()) state[part.name] = part.provider();
    return state;
}

} // namespace rt
