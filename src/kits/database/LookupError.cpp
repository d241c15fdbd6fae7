/*
 * Logs before throwing, so the fault is recorded even when a caller catches the exception.
 */
#include "kits/database/LookupError.h"

#include "rt/core/Log.h"

namespace kits::database {

void RaiseLookupError(const std::string& message) {
    rt::Log::Error("[Database] " + message);
    throw LookupError(message);
}

} // namespace kits::database
