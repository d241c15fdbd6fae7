#pragma once
// The error a database lookup raises when the content lacks what the code asks for (a table,
// column or row id, a row index) or a column is read as the wrong kind. It is raised rather than
// returned because the game's typed accessors have no "missing" value to give; it travels to
// whoever awaits the task that read the database.

#include <stdexcept>
#include <string>

namespace kits::database {

class LookupError : public std::runtime_error {
public:
    explicit LookupError(const std::string& message) : std::runtime_error(message) {}
};

// Logs `message` with "[Database]" and throws it as a LookupError.
[[noreturn]] void RaiseLookupError(const std::string& message);

} // namespace kits::database
