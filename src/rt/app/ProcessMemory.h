#pragma once
// The process's own memory use, as the operating system counts it: the peak and the current
// resident set, in kB. Empty where the system does not say (no /proc/self/status).

#include <optional>

namespace rt {

struct MemoryUsage {
    long peakResidentKb = 0; // the high-water mark of the resident set since the process started
    long residentKb = 0;     // resident now
};

std::optional<MemoryUsage> ReadMemoryUsage();

} // namespace rt
