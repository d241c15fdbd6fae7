#pragma once
// Timing helpers for benchmarks that time single iterations themselves and report percentiles
// as counters (microseconds).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

// Microseconds since `start`.
inline double Since(Clock::time_point start) { return std::chrono::duration<double, std::micro>(Clock::now() - start).count(); }

// The value at quantile `q` (0 … 1) of an ascending, non-empty list (nearest rank).
inline double Percentile(const std::vector<double>& sorted, double q) {
    const auto rank = static_cast<size_t>(q * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(rank, sorted.size() - 1)];
}

// Sorts the samples and sets the counters p50_us, p95_us, p99_us and max_us.
inline void ReportPercentiles(benchmark::State& state, std::vector<double>& us) {
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    state.counters["p50_us"] = Percentile(us, 0.50);
    state.counters["p95_us"] = Percentile(us, 0.95);
    state.counters["p99_us"] = Percentile(us, 0.99);
    state.counters["max_us"] = us.back();
}

} // namespace bench
