#pragma once
// Reads and validates the text of a database file (format in Repository.h) into tables.

#include "kits/database/Table.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kits::database {

// Fills `tables` with the tables of `text`, not yet attached to a repository. False, with `error`
// set to the fault (without the file name) and `tables` untouched, when the text is not a sound
// database.
[[nodiscard]] bool ParseDatabase(std::string_view text, std::vector<std::shared_ptr<Table>>& tables, std::string& error);

} // namespace kits::database
