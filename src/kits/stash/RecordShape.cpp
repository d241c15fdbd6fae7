/*
 * Walks a JSON text as a stream of parser events, building no values, and reports the first breach
 * of the depth or key rule. ShapeCheck keeps one key set per open level; a handler returning false
 * ends the parse, and its fault text is the answer.
 */
#include "kits/stash/RecordShape.h"

#include <nlohmann/json.hpp>

#include <set>
#include <vector>

namespace kits::stash {
namespace {

// Stops the parse at the first fault. Objects keep their keys so far on a stack (arrays push an
// empty set), so memory stays proportional to the depth, itself bounded.
struct ShapeCheck : nlohmann::json_sax<nlohmann::json> {
    std::vector<std::set<std::string>> open;
    std::optional<std::string> fault;

    bool Enter(const char* what) {
        open.emplace_back();
        // The new level is already counted, so the 64th passes and the 65th is refused.
        if (open.size() <= static_cast<std::size_t>(MaxRecordDepth)) return true;
        fault = std::string(what) + " nested deeper than " + std::to_string(MaxRecordDepth) + " levels";
        return false;
    }
    bool Leave() {
        open.pop_back();
        return true;
    }

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return Enter("an object"); }
    bool end_object() override { return Leave(); }
    bool start_array(std::size_t) override { return Enter("an array"); }
    bool end_array() override { return Leave(); }
    bool key(string_t& name) override {
        // Compares only within the innermost open object: {"a":{"a":1}} passes, {"a":1,"a":2} does
        // not.
        if (open.back().insert(name).second) return true;
        fault = "the key \"" + name + "\" appears twice in one object";
        return false;
    }
    // Stops without setting a fault, so malformed text yields none.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};

} // namespace

std::optional<std::string> RecordShapeFault(std::span<const std::uint8_t> text) {
    ShapeCheck check;
    // The final false turns strict mode off: the walk ends after the first value. The returned
    // bool is not needed, since the fault alone tells a breach from a syntax error.
    nlohmann::json::sax_parse(text.begin(), text.end(), &check, nlohmann::json::input_format_t::json, false);
    return check.fault;
}

} // namespace kits::stash
