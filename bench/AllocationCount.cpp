#include "AllocationCount.h"

#include <cstdlib>
#include <new>

namespace {
thread_local bool t_countAllocations = false;
thread_local uint64_t t_allocations = 0;
} // namespace

namespace bench {
uint64_t CountedAllocations() { return t_allocations; }
void SetCountingAllocations(bool on) { t_countAllocations = on; }
} // namespace bench

void* operator new(std::size_t size) {
    if (t_countAllocations) ++t_allocations;
    if (void* p = std::malloc(size != 0 ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
// Not inlined: g++ would then see free() meet a block from operator new and warn about the pair.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
