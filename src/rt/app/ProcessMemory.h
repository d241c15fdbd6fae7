#pragma once
// The process's own memory use, as the operating system counts it: the peak and the current
// resident set, in kB. Empty where the system does not say (no /proc/self/status).
//
// The peak can be restarted (Linux: "5" written to /proc/self/clear_refs sets the high-water mark
// to the resident set of that moment), so the peak of a stretch of the run can be read on its own.
// PeakWindows keeps the peaks of a level, of a window of levels and of the whole run across such
// restarts.

#include <iosfwd>
#include <optional>

namespace rt {

struct MemoryUsage {
    long peakResidentKb = 0; // the high-water mark of the resident set since the process started (or the last restart)
    long residentKb = 0;     // resident now
};

std::optional<MemoryUsage> ReadMemoryUsage();
// The figures of a /proc/<pid>/status text ("VmHWM:" and "VmRSS:" lines, in kB); empty when
// either line is missing or has no number.
std::optional<MemoryUsage> ParseMemoryUsage(std::istream& status);
// Restarts the high-water mark at the resident set of now: false where the system cannot.
bool RestartPeakResident();

// In the AddressSanitizer build: the live heap as the program asked for it (bytes requested,
// without the sanitizer's red zones, quarantine and shadow), its peak since the last restart, and
// what the sanitizer's allocator holds from the system. Tells a peak of the program's own
// allocations from one of the allocator's. Empty in other builds.
struct HeapUsage {
    long inUseKb = 0;
    long peakInUseKb = 0;
    long allocatorKb = 0;
};
std::optional<HeapUsage> ReadHeapUsage();
void RestartHeapPeak();

// The peaks of a run read in stretches. Each EndLevel takes a reading whose peak covers the
// stretch since the last restart; the caller restarts the mark after each one when `restartable`.
// Without restarts every reading's peak is the whole run's so far, and so are the level's and the
// window's: only the run's peak then means what it says.
class PeakWindows {
public:
    explicit PeakWindows(bool restartable) : m_restartable(restartable) {}

    // Folds a reading taken at the end of a level: its peak is that level's.
    void EndLevel(const MemoryUsage& reading);
    // Ends the window of levels folded since the last EndWindow; the next level opens a new one.
    void EndWindow() { m_window = 0; }

    bool restartable() const { return m_restartable; }
    long levelPeakKb() const { return m_level; }   // of the last level folded
    long windowPeakKb() const { return m_window; } // of the levels of the window being filled
    long runPeakKb() const { return m_run; }       // of the whole run
    long residentKb() const { return m_resident; } // at the last reading

private:
    bool m_restartable;
    long m_level = 0, m_window = 0, m_run = 0, m_resident = 0;
};

} // namespace rt
