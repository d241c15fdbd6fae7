#pragma once
// One comparison clause parsed from text: a sign ("=", ">", "<") and a value. A value that reads as
// a number compares numerically ("> 10" holds for 11); any other value only supports "=", an exact
// text match. The fields `sign` and `value` may be changed after construction; every IsQualify
// parses them again. Main thread only.

#include <cstdint>
#include <string>
#include <string_view>

namespace M {

class MCondition {
public:
    enum class EXPRESSION : std::int32_t { NONE = 0, EQUAL = 1, MORE = 2, LESS = 3 };
    enum class VALUE_TYPE : std::int32_t { STRING = 0, NUMBER = 1 };

    // An empty condition: sign NONE, so it never qualifies.
    MCondition() = default;
    // Parses both texts at once (see ParseSign, ParseValue).
    MCondition(std::string sign, std::string value);

    // "=" -> EQUAL, ">" -> MORE, "<" -> LESS, anything else -> NONE. The text must be exactly the sign.
    static EXPRESSION ParseSign(std::string_view sign);
    // NUMBER (and the number kept for comparing) when `value` reads as a 32-bit float, else STRING.
    VALUE_TYPE ParseValue(std::string_view value);

    // Whether "compare sign value" holds. For a NUMBER condition a text that is not a number
    // throws std::invalid_argument. For a STRING condition only EQUAL can hold, and a float
    // compares by its shortest round-trip text.
    bool IsQualify(std::string_view compare);
    bool IsQualify(const char* compare) { return IsQualify(std::string_view(compare)); }
    bool IsQualify(float compare);

    EXPRESSION Sign() const { return _SIGN; }
    VALUE_TYPE ValueType() const { return _VALUE_TYPE; }
    float NumberValue() const { return _numberValue; }

    std::string sign;
    std::string value;

private:
    void Reparse();
    bool Compare(float compare) const;

    EXPRESSION _SIGN = EXPRESSION::NONE;
    VALUE_TYPE _VALUE_TYPE = VALUE_TYPE::STRING;
    float _numberValue = 0.0f;
};

} // namespace M
