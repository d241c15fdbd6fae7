#pragma once
// The run's state as one JSON object, for scripted play and bots. Each subsystem registers the
// part it owns ("user", "model", "player", ...); a part nobody provides reads as null, so the
// shape of the state line is fixed from the first frame. Main thread only.

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <string>
#include <string_view>

namespace rt {

class StateReport {
public:
    using Provider = std::function<nlohmann::ordered_json()>;

    // Installs (or replaces) the provider of one part of the state.
    static void Register(std::string part, Provider provider);
    static void Unregister(std::string_view part);

    // frame, time, timeScale, then every fixed part in its order, then any other parts.
    static nlohmann::ordered_json Build();
};

} // namespace rt
