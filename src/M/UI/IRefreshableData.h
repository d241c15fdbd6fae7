#pragma once
// IRefreshableData: a view that can be filled from JSON data, wholly or field by field.

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <string>

namespace M {

class IRefreshableData {
public:
    using DataDic = std::map<std::string, std::string>;

    virtual ~IRefreshableData() = default;
    // All of the view's data.
    virtual void SetData(const nlohmann::json& jsonData) = 0;
    // One field's data.
    virtual void SetFieldData(const std::string& field, const nlohmann::json& jsonData) = 0;
    // One entry (`fieldKey`) of a list field.
    virtual void SetListData(const std::string& fieldName, const std::string& fieldKey, const DataDic& dataDic) = 0;
    // A dictionary field.
    virtual void SetDictionaryData(const std::string& fieldName, const DataDic& dataDic) = 0;
};

} // namespace M
