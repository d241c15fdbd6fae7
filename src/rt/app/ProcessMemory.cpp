/*
 * Reports the process's memory use from Linux's /proc and, in address sanitizer builds, from
 * allocator hooks that count live heap bytes. The heap hooks are installed by the first heap call,
 * so the heap peak covers only the time since then or since the last restart. Other builds report
 * no heap figures. PeakWindows folds successive readings into running maxima.
 */
#include "rt/app/ProcessMemory.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define WRK_HEAP_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Kept as a nested test because a preprocessor without __has_feature could not parse the call in a
// joined condition.
#define WRK_HEAP_HOOKS 1
#endif
#endif
#ifdef WRK_HEAP_HOOKS
// The sanitizer runtime's allocator interface (its header is not installed with every compiler).
extern "C" {
size_t __sanitizer_get_current_allocated_bytes();
size_t __sanitizer_get_heap_size();
size_t __sanitizer_get_allocated_size(const volatile void* p);
int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t), void (*freeHook)(const volatile void*));
}
#endif

namespace rt {

std::optional<MemoryUsage> ParseMemoryUsage(std::istream& status) {
    MemoryUsage usage;
    bool peak = false, resident = false;
    for (std::string line; std::getline(status, line);) {
        std::istringstream fields(line);
        std::string key;
        long kb = 0;
        // Skips lines whose second field is not a number; "VmRSS: 2048 kB" yields the key with its
        // colon and 2048.
        if (!(fields >> key >> kb)) continue;
        if (key == "VmHWM:") peak = (usage.peakResidentKb = kb, true);
        if (key == "VmRSS:") resident = (usage.residentKb = kb, true);
    }
    if (!peak || !resident) return std::nullopt;
    return usage;
}

std::optional<MemoryUsage> ReadMemoryUsage() {
    std::ifstream status("/proc/self/status");
    if (!status) return std::nullopt;
    return ParseMemoryUsage(status);
}

bool RestartPeakResident() {
    std::ofstream refs("/proc/self/clear_refs");
    if (!refs) return false;
    refs << "5";
    // Forces the buffered write out now, so a refusal by the kernel shows in the stream state
    // returned below.
    refs.flush();
    return static_cast<bool>(refs);
}

#ifdef WRK_HEAP_HOOKS
namespace {

// Bytes live and their peak, kept by the allocator's hooks (any thread may allocate).
std::atomic<long long> s_live{0};
std::atomic<long long> s_peak{0};
std::atomic<bool> s_hooked{false};

void OnAllocate(const volatile void*, size_t size) {
    const long long live = s_live.fetch_add(static_cast<long long>(size), std::memory_order_relaxed) + static_cast<long long>(size);
    long long peak = s_peak.load(std::memory_order_relaxed);
    // A failed exchange reloads peak. With live 300 and peak 200, if another thread stores 350
    // first, the loop sees 350 and stops, so the peak is never lowered here.
    while (live > peak && !s_peak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
}

// Called before the block is released, so its size can still be asked.
void OnFree(const volatile void* ptr) {
    s_live.fetch_sub(static_cast<long long>(__sanitizer_get_allocated_size(ptr)), std::memory_order_relaxed);
}

void Hook() {
    if (s_hooked.exchange(true)) return;
    // Starts from what is already allocated; otherwise freeing blocks older than the hooks would
    // drive the count below zero.
    s_live = static_cast<long long>(__sanitizer_get_current_allocated_bytes());
    s_peak = s_live.load();
    __sanitizer_install_malloc_and_free_hooks(OnAllocate, OnFree);
}

} // namespace

std::optional<HeapUsage> ReadHeapUsage() {
    Hook();
    HeapUsage usage;
    usage.inUseKb = static_cast<long>(s_live.load() / 1024);
    usage.peakInUseKb = static_cast<long>(s_peak.load() / 1024);
    usage.allocatorKb = static_cast<long>(__sanitizer_get_heap_size() / 1024);
    return usage;
}

void RestartHeapPeak() {
    Hook();
    s_peak = s_live.load();
}
#else
std::optional<HeapUsage> ReadHeapUsage() { return std::nullopt; }
void RestartHeapPeak() {}
#endif

void PeakWindows::EndLevel(const MemoryUsage& reading) {
    m_resident = reading.residentKb;
    m_run = std::max(m_run, reading.peakResidentKb);
    m_level = reading.peakResidentKb;
    // Must follow the assignment to m_level, or the window would take in the previous level's peak
    // instead of this one.
    m_window = std::max(m_window, m_level);
}

} // namespace rt
