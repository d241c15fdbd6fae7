#include "rt/app/ProcessMemory.h"

#include <fstream>
#include <sstream>
#include <string>

namespace rt {

std::optional<MemoryUsage> ReadMemoryUsage() {
    std::ifstream status("/proc/self/status");
    if (!status) return std::nullopt;
    MemoryUsage usage;
    bool peak = false, resident = false;
    for (std::string line; std::getline(status, line);) {
        std::istringstream fields(line);
        std::string key;
        long kb = 0;
        if (!(fields >> key >> kb)) continue;
        if (key == "VmHWM:") peak = (usage.peakResidentKb = kb, true);
        if (key == "VmRSS:") resident = (usage.residentKb = kb, true);
    }
    if (!peak || !resident) return std::nullopt;
    return usage;
}

} // namespace rt
