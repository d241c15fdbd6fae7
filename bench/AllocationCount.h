#pragma once
// Heap allocations counted on this thread while a benchmark asks for it; everything else allocates
// as usual. AllocationCount.cpp replaces the program's global operator new and delete for this.
//
//   uint64_t allocations = 0;
//   { const bench::CountAllocations count(allocations); /* measured work */ }

#include <cstdint>

namespace bench {

// This thread's allocations so far while counting was on.
uint64_t CountedAllocations();
void SetCountingAllocations(bool on);

// Counts this thread's heap allocations from construction to destruction into `total`.
class CountAllocations {
public:
    explicit CountAllocations(uint64_t& total) : m_total(total), m_start(CountedAllocations()) { SetCountingAllocations(true); }
    ~CountAllocations() {
        SetCountingAllocations(false);
        m_total += CountedAllocations() - m_start;
    }
    CountAllocations(const CountAllocations&) = delete;
    CountAllocations& operator=(const CountAllocations&) = delete;

private:
    uint64_t& m_total;
    uint64_t m_start;
};

} // namespace bench
