/*
 * Splits a piece budget over the solids by volume, then throws random points into one solid until
 * it holds its share of seeds. The counts must be known first, because the scatter takes one of
 * them for each solid. The only state carried from one scatter to the next is the caller's
 * generator, so the solids have to be visited in the same order to get the same seeds.
 */
#include "kits/fracture/Seeding.h"

#include <algorithm>
#include "rt/core/Assert.h"
#include <cmath>
#include <numeric>

namespace kits::fracture {

double Rng::Uniform() {
    // The 27 bits are shifted up by 26 and joined with the 26 low ones into a 53-bit integer,
    // which is then scaled by 2^-53. The largest result is 1 - 2^-53, so 1 is never returned.
    const uint64_t high = m_engine() >> 5; // 27 bits
    const uint64_t low = m_engine() >> 6;  // 26 bits
    return static_cast<double>((high << 26) | low) * (1.0 / 9007199254740992.0);
}

std::vector<int> AllocateSeedCounts(const std::vector<Solid>& solids, int target) {
    std::vector<double> volumes;
    double total = 0.0; // volume of the solids sharing `target`
    std::vector<int> counts(solids.size(), 1);
    std::vector<uint8_t> shares(solids.size(), 0);
    for (size_t i = 0; i < solids.size(); ++i) {
        volumes.push_back(solids[i].shape.ComputeMass().volume);
        if (solids[i].pieces > 0) {
            counts[i] = solids[i].pieces;
        } else if (solids[i].seedDensity > 0.0) {
            counts[i] = static_cast<int>(std::clamp(std::round(volumes[i] * solids[i].seedDensity), 1.0, 1e9));
        } else {
            shares[i] = 1;
            total += volumes.back();
        }
    }
    std::vector<double> remainder(solids.size(), 0.0);
    int used = 0;
    for (size_t i = 0; i < solids.size(); ++i) {
        if (!shares[i]) continue;
        // With volumes 5, 3 and 2 and a target of 7 the shares are 3.5, 2.1 and 1.4. They floor to
        // 3, 2 and 1, and the one seed left goes to the first solid, whose remainder 0.5 is
        // largest.
        const double share = volumes[i] / total * target;
        counts[i] = std::max(1, static_cast<int>(std::floor(share)));
        remainder[i] = share - std::floor(share);
        used += counts[i];
    }
    std::vector<size_t> order;
    for (size_t i = 0; i < solids.size(); ++i) {
        if (shares[i]) order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(), [&remainder](size_t a, size_t b) { return remainder[a] > remainder[b]; });
    // The minimum of one each can already push `used` past `target`, say five tiny solids sharing
    // 3; nothing is handed out then and the sum stays above the target.
    for (size_t k = 0; k < order.size() && used < target; ++k, ++used) ++counts[order[k]];
    return counts;
}

std::vector<glm::dvec3> ScatterSeeds(const ConvexPolyhedron& shape, int count, Rng& rng) {
    WRK_ASSERT(count >= 1, "a solid needs at least one seed");
    const kits::fracture::MassProperties mass = shape.ComputeMass();
    if (count == 1) return {mass.centroid};
    glm::dvec3 lo;
    glm::dvec3 hi;
    shape.Bounds(lo, hi);
    // Spacing a little under what random packing reaches, so darts mostly land.
    double spacing = 0.75 * std::cbrt(mass.volume / count);
    const double inradius = shape.InsideDistance(mass.centroid);
    std::vector<glm::dvec3> seeds;
    int misses = 0;
    while (static_cast<int>(seeds.size()) < count) {
        const glm::dvec3 p(rng.Uniform(lo.x, hi.x), rng.Uniform(lo.y, hi.y), rng.Uniform(lo.z, hi.z));
        // Worked out again for each dart because `spacing` shrinks. Capping it at half the
        // centroid's own face distance leaves room around the centroid even in a thin plate, where
        // 0.3 of the spacing could rule out every point.
        const double margin = std::min(0.3 * spacing, 0.5 * inradius);
        bool ok = shape.InsideDistance(p) > margin;
        for (size_t i = 0; ok && i < seeds.size(); ++i) ok = glm::length(seeds[i] - p) >= spacing;
        if (ok) {
            seeds.push_back(p);
            misses = 0;
        } else if (++misses > 300) {
            // Seeds already placed stay; only later darts use the smaller distance. Without this
            // the loop could run forever once the solid is full.
            spacing *= 0.92;
            misses = 0;
        }
    }
    return seeds;
}

} // namespace kits::fracture
