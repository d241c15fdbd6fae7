#pragma once
// RefreshEventData: what changed in a data set that a view shows (all of it, or one entry added,
// changed or removed), for views that refresh themselves from data (IRefreshableData).

#include <cstdint>
#include <string>

namespace M {

enum class REFRESH_TYPE : int32_t { ALL = 0, ADD = 1, CHANGE = 2, REMOVE = 3 };

struct RefreshEventData {
    REFRESH_TYPE type = REFRESH_TYPE::ALL;
    std::string field; // the data field that changed
    std::string key;   // the entry of that field, for list and dictionary fields

    RefreshEventData() = default;
    RefreshEventData(REFRESH_TYPE refreshType, std::string refreshField, std::string refreshKey)
        : type(refreshType), field(std::move(refreshField)), key(std::move(refreshKey)) {}
};

} // namespace M
