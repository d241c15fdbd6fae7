/*
 * Tests a string or a float against a sign and a value that are both held as text. Each IsQualify
 * first runs Reparse, which refreshes the value type, the number and the sign, then compares
 * numerically through Compare or, for a value that is no number, as exact text under "=". That
 * refresh is why IsQualify is not const.
 */
#include "M/Core/MCondition.h"

#include "M/Core/MUtils.h"

#include <stdexcept>
#include <utility>

namespace M {

MCondition::MCondition(std::string sign_, std::string value_) : sign(std::move(sign_)), value(std::move(value_)) {
    Reparse();
}

MCondition::EXPRESSION MCondition::ParseSign(std::string_view sign_) {
    if (sign_ == "=") return EXPRESSION::EQUAL;
    if (sign_ == ">") return EXPRESSION::MORE;
    if (sign_ == "<") return EXPRESSION::LESS;
    return EXPRESSION::NONE;
}

MCondition::VALUE_TYPE MCondition::ParseValue(std::string_view value_) {
    float number = 0.0f;
    // On STRING the number of an earlier parse stays in _numberValue, so it has meaning only while
    // the type is NUMBER.
    if (!MUtils::TryParseFloat(value_, number)) return VALUE_TYPE::STRING;
    _numberValue = number;
    return VALUE_TYPE::NUMBER;
}

void MCondition::Reparse() {
    _VALUE_TYPE = ParseValue(value);
    _SIGN = ParseSign(sign);
}

bool MCondition::Compare(float compare) const {
    switch (_SIGN) {
    // A NaN on either side fails all three comparisons.
    case EXPRESSION::EQUAL: return compare == _numberValue;
    case EXPRESSION::MORE: return compare > _numberValue;
    case EXPRESSION::LESS: return compare < _numberValue;
    case EXPRESSION::NONE: break;
    }
    return false;
}

bool MCondition::IsQualify(std::string_view compare) {
    Reparse();
    if (_VALUE_TYPE == VALUE_TYPE::NUMBER) {
        float number = 0.0f;
        if (!MUtils::TryParseFloat(compare, number)) {
            throw std::invalid_argument("[MCondition] IsQualify() compare is not a number : " + std::string(compare));
        }
        return Compare(number);
    }
    return _SIGN == EXPRESSION::EQUAL && compare == value;
}

bool MCondition::IsQualify(float compare) {
    Reparse();
    if (_VALUE_TYPE == VALUE_TYPE::NUMBER) return Compare(compare);
    return _SIGN == EXPRESSION::EQUAL && MUtils::FormatFloat(compare) == value;
}

} // namespace M
