#pragma once
// The typed reads and writes of the save container (StashHelperControl::Save and Load), for the
// few files that store records. Kept apart from StashHelperControl.h so that the JSON library and
// the container reach only the files that use them.

#include "game/Control/StashHelperControl.h"
#include "kits/stash/Container.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <optional>
#include <string>

namespace Quarr::Control {

template <class T>
void StashHelperControl::Save(const std::string& key, const T& value, const std::string& filePath) {
    kits::stash::Container& c = Open(filePath);
    c.Set(key, value);
    Write(c);
}

template <class T>
T StashHelperControl::Load(const std::string& key, T defalut, const std::string& filePath) {
    kits::stash::Container& c = Open(filePath);
    std::optional<nlohmann::json> stored = c.GetJson(key);
    if (!stored) return defalut;
    try {
        return stored->get<T>();
    } catch (const std::exception& e) {
        throw SaveUnreadable(std::string("the save ") + c.Name() + " holds a broken value under one of its keys: " +
                             PlainReason(e.what()));
    }
}

} // namespace Quarr::Control
