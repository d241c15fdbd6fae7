#include "rt/physics/ConvexHullCollider.h"

#include "rt/core/AsideWork.h"
#include "rt/core/Assert.h"
#include "rt/core/Log.h"
#include "rt/core/Reflect.h"
#include "rt/core/TypeRegistry.h"
#include "rt/physics/PhysicsWorld.h"
#include "rt/physics/detail/BulletTypes.h"

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <cmath>
#include <functional>
#include <string_view>
#include <unordered_map>

RT_REGISTER_COMPONENT(rt::physics::ConvexHullCollider, "rt.ConvexHullCollider");

namespace rt::physics {
namespace {

struct HullMass {
    btScalar volume = 0; // m³, 0 for a flat or degenerate hull
    btVector3 centroid{0, 0, 0};
};

// Volume and centre of volume of a computed hull (tetrahedra fanned from its first vertex).
HullMass MassOf(const btConvexHullComputer& hull) {
    HullMass m;
    if (hull.vertices.size() == 0) return m;
    const btVector3 apex = hull.vertices[0];
    btScalar sixTimes = 0;
    btVector3 weighted(0, 0, 0);
    for (int f = 0; f < hull.faces.size(); ++f) {
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        const btVector3 a = hull.vertices[first->getSourceVertex()] - apex;
        for (const btConvexHullComputer::Edge* e = first->getNextEdgeOfFace(); e->getTargetVertex() != first->getSourceVertex();
             e = e->getNextEdgeOfFace()) {
            const btVector3 b = hull.vertices[e->getSourceVertex()] - apex;
            const btVector3 c = hull.vertices[e->getTargetVertex()] - apex;
            const btScalar v = a.dot(b.cross(c));
            sixTimes += v;
            weighted += (a + b + c) * (v / 4);
        }
    }
    if (std::abs(sixTimes) < 1e-12f) return m;
    m.volume = std::abs(sixTimes) / 6;
    m.centroid = apex + weighted / sixTimes;
    return m;
}

} // namespace

namespace detail {

// One set of points and what was computed from it, shared by the colliders with those points.
struct HullRecord {
    // The hull built for one world scale and collision margin: vertices around the scaled centre
    // of volume, ready to go into a btConvexHullShape.
    struct Variant {
        glm::vec3 scale{1.0f};
        float margin = 0.0f;
        btAlignedObjectArray<btVector3> vertices;
        btScalar shapeMargin = 0;
        float volume = 0.0f; // m³, > 0
    };

    std::vector<glm::vec3> points; // object space, never empty
    glm::vec3 centroid{0.0f};      // centre of volume (the points' average for a flat hull)
    // The hull's face planes, (outward unit normal, offset) with normal · (p - centroid) <= offset
    // for every point p of the hull, object space before scale; empty for a flat hull.
    std::vector<glm::vec4> planes;
    bool centroidReady = false;
    std::vector<std::unique_ptr<Variant>> variants; // usually one

    // The variant computed for exactly this scale and margin, else the first one for this margin
    // (which the caller rescales), else a new one.
    const Variant& VariantFor(const glm::vec3& scale, float margin);
};

} // namespace detail

namespace {

using detail::HullRecord;

// Hulls by a hash of their points. A hull no collider holds any more stays for a while: the next
// level often loads the same model again (a retry, a replay), and computing its hulls again would
// cost the level's start tens of milliseconds and churn the allocator with every hull's scratch
// memory. Up to WorldSettings::keptUnusedHulls unused hulls stay, the longest unused go first;
// the table is trimmed as it grows. Main thread only, like the rest of the physics layer.
class HullTable {
public:
    std::shared_ptr<HullRecord> Find(const std::vector<glm::vec3>& points) {
        const size_t key = std::hash<std::string_view>{}(
            std::string_view(reinterpret_cast<const char*>(points.data()), points.size() * sizeof(glm::vec3)));
        std::vector<Entry>& bucket = m_table[key];
        ++m_clock;
        for (Entry& entry : bucket) {
            if (entry.record->points == points) {
                entry.lastFound = m_clock;
                return entry.record;
            }
        }
        auto record = std::make_shared<HullRecord>();
        record->points = points;
        bucket.push_back(Entry{record, m_clock});
        if (++m_entries > m_trimAt) Trim();
        return record;
    }

    // Puts a record computed elsewhere (a warm-up's thread) in the table; a record already there
    // for the same points is kept and returned instead.
    std::shared_ptr<HullRecord> Adopt(std::shared_ptr<HullRecord> computed) {
        const std::vector<glm::vec3>& points = computed->points;
        const size_t key = std::hash<std::string_view>{}(
            std::string_view(reinterpret_cast<const char*>(points.data()), points.size() * sizeof(glm::vec3)));
        std::vector<Entry>& bucket = m_table[key];
        ++m_clock;
        for (Entry& entry : bucket) {
            if (entry.record->points == points) {
                entry.lastFound = m_clock;
                return entry.record;
            }
        }
        bucket.push_back(Entry{computed, m_clock});
        if (++m_entries > m_trimAt) Trim();
        return computed;
    }

    size_t computed() const { return m_computed.load(std::memory_order_relaxed); }
    // Any thread (a warm-up counts its computations too).
    void CountComputation() {
        m_computed.fetch_add(1, std::memory_order_relaxed);
        ++t_computedHere;
    }
    static size_t computedHere() { return t_computedHere; }

private:
    struct Entry {
        std::shared_ptr<HullRecord> record; // the table's own reference
        uint64_t lastFound = 0;             // m_clock when a collider last asked for it
    };

    // Drops the longest unused hulls past the budget.
    void Trim() {
        const size_t budget = static_cast<size_t>(std::max(0, PhysicsWorld::Settings().keptUnusedHulls));
        std::vector<uint64_t> unused;
        for (const auto& [key, bucket] : m_table) {
            for (const Entry& entry : bucket) {
                if (entry.record.use_count() == 1) unused.push_back(entry.lastFound);
            }
        }
        if (unused.size() > budget) {
            // Keep the `budget` most recently found; stamps are unique, so the cut is exact.
            std::nth_element(unused.begin(), unused.begin() + static_cast<std::ptrdiff_t>(unused.size() - budget), unused.end());
            const uint64_t keepFrom = budget > 0 ? unused[unused.size() - budget] : m_clock + 1;
            for (auto it = m_table.begin(); it != m_table.end();) {
                auto& bucket = it->second;
                std::erase_if(bucket, [keepFrom](const Entry& e) { return e.record.use_count() == 1 && e.lastFound < keepFrom; });
                it = bucket.empty() ? m_table.erase(it) : std::next(it);
            }
        }
        m_entries = 0;
        for (const auto& [key, bucket] : m_table) m_entries += bucket.size();
        m_trimAt = m_entries + std::max<size_t>(256, m_entries / 2);
    }

    std::unordered_map<size_t, std::vector<Entry>> m_table;
    size_t m_entries = 0;   // records in the table
    size_t m_trimAt = 256;  // the record count that trims next
    uint64_t m_clock = 0;   // counts look-ups
    std::atomic<size_t> m_computed{0}; // hull computations, for statistics
    static thread_local size_t t_computedHere; // of them, those on the calling thread
};

thread_local size_t HullTable::t_computedHere = 0;

HullTable& Hulls() {
    static auto* table = new HullTable(); // lives for the whole process, like the physics globals
    return *table;
}

std::vector<btScalar> Coordinates(const std::vector<glm::vec3>& points, const glm::vec3& scale, const glm::vec3& origin) {
    std::vector<btScalar> coords;
    coords.reserve(points.size() * 3);
    for (const glm::vec3& p : points) {
        const glm::vec3 q = p * scale - origin;
        coords.insert(coords.end(), {q.x, q.y, q.z});
    }
    return coords;
}

// The outward face planes of a hull with volume, relative to `centre` (a point inside it);
// coplanar faces give one plane.
std::vector<glm::vec4> FacePlanes(const btConvexHullComputer& hull, const glm::vec3& centre) {
    std::vector<glm::vec4> planes;
    for (int f = 0; f < hull.faces.size(); ++f) {
        // Newell's normal of the face polygon, robust for slightly uneven faces.
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        glm::dvec3 normal(0.0), sum(0.0);
        int corners = 0;
        const btConvexHullComputer::Edge* e = first;
        do {
            const glm::dvec3 a(detail::ToGlm(hull.vertices[e->getSourceVertex()]));
            const glm::dvec3 b(detail::ToGlm(hull.vertices[e->getTargetVertex()]));
            normal += glm::dvec3((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
            sum += a;
            ++corners;
            e = e->getNextEdgeOfFace();
        } while (e != first && corners < 1024);
        const double length = glm::length(normal);
        if (corners < 3 || length < 1e-12) continue;
        glm::dvec3 n = normal / length;
        double offset = glm::dot(n, sum / static_cast<double>(corners) - glm::dvec3(centre));
        if (offset < 0.0) { // the face's winding pointed inwards
            n = -n;
            offset = -offset;
        }
        const glm::vec4 plane(glm::vec3(n), static_cast<float>(offset));
        const bool known = std::any_of(planes.begin(), planes.end(), [&plane](const glm::vec4& q) {
            return glm::dot(glm::vec3(q), glm::vec3(plane)) > 1.0f - 1e-6f && std::abs(q.w - plane.w) < 1e-6f;
        });
        if (!known) planes.push_back(plane);
    }
    return planes;
}

void ComputeCentroid(HullRecord& record) {
    Hulls().CountComputation();
    const std::vector<btScalar> coords = Coordinates(record.points, glm::vec3(1.0f), glm::vec3(0.0f));
    btConvexHullComputer hull;
    hull.compute(coords.data(), 3 * sizeof(btScalar), static_cast<int>(record.points.size()), 0, 0);
    const HullMass mass = MassOf(hull);
    if (mass.volume > 0) {
        record.centroid = detail::ToGlm(mass.centroid);
        record.planes = FacePlanes(hull, record.centroid);
    } else { // flat: the points' average
        glm::vec3 sum(0.0f);
        for (const glm::vec3& p : record.points) sum += p;
        record.centroid = sum / static_cast<float>(record.points.size());
    }
    record.centroidReady = true;
}

// A hull with more corners than this collides through its outermost corners along the 42 support
// directions (a hull's support look-up walks every corner, many times per pair and step).
constexpr int kMaxContactVertices = 32;

// Unit directions through the corners and edge midpoints of an icosahedron: 42, evenly spread.
const std::vector<btVector3>& SupportDirections() {
    static const std::vector<btVector3> directions = [] {
        const btScalar phi = (1 + std::sqrt(btScalar(5))) / 2;
        std::vector<btVector3> corners;
        for (const btScalar a : {btScalar(-1), btScalar(1)}) {
            for (const btScalar b : {-phi, phi}) {
                corners.emplace_back(0, a, b);
                corners.emplace_back(a, b, 0);
                corners.emplace_back(b, 0, a);
            }
        }
        std::vector<btVector3> out;
        for (const btVector3& c : corners) out.push_back(c.normalized());
        for (size_t i = 0; i < corners.size(); ++i) {
            for (size_t j = i + 1; j < corners.size(); ++j) {
                if (std::abs(corners[i].distance(corners[j]) - 2) < btScalar(1e-3)) out.push_back((corners[i] + corners[j]).normalized());
            }
        }
        return out;
    }();
    return directions;
}

// The vertices farthest along each support direction, in their first order: a subset of the
// hull's vertices, so the reduced hull lies inside the full one.
void ReduceVertices(btAlignedObjectArray<btVector3>& vertices) {
    std::vector<uint8_t> keep(static_cast<size_t>(vertices.size()), 0);
    for (const btVector3& d : SupportDirections()) {
        int best = 0;
        for (int i = 1; i < vertices.size(); ++i) {
            if (vertices[i].dot(d) > vertices[best].dot(d)) best = i;
        }
        keep[static_cast<size_t>(best)] = 1;
    }
    btAlignedObjectArray<btVector3> kept;
    for (int i = 0; i < vertices.size(); ++i) {
        if (keep[static_cast<size_t>(i)]) kept.push_back(vertices[i]);
    }
    if (kept.size() >= 4) vertices = kept; // a sliver whose extremes span no volume stays whole
}

bool Rescalable(const glm::vec3& scale) { return glm::all(glm::greaterThan(glm::abs(scale), glm::vec3(1e-6f))); }

} // namespace

const HullRecord::Variant& HullRecord::VariantFor(const glm::vec3& scale, float margin) {
    for (const auto& v : variants) {
        if (v->scale == scale && v->margin == margin) return *v;
    }
    // A shrinking or growing piece asks for a new scale every step: scale what exists instead of
    // computing (and keeping) a hull per step.
    if (Rescalable(scale)) {
        for (const auto& v : variants) {
            if (v->margin == margin && Rescalable(v->scale)) return *v;
        }
    }
    Hulls().CountComputation();
    auto& v = *variants.emplace_back(std::make_unique<Variant>());
    v.scale = scale;
    v.margin = margin;
    // Points around the centre of volume (an affine map keeps centroids: scale it too).
    const std::vector<btScalar> coords = Coordinates(points, scale, centroid * scale);
    const int count = static_cast<int>(points.size());
    const int stride = 3 * sizeof(btScalar);

    btConvexHullComputer full;
    full.compute(coords.data(), stride, count, 0, 0);
    const btScalar volume = MassOf(full).volume;

    // Shrink the hull by the margin so hull plus margin matches the points; flat or tiny hulls
    // (which cannot shrink) keep their points and a small margin.
    btConvexHullComputer shrunk;
    const btScalar shrinkBy = shrunk.compute(coords.data(), stride, count, margin, 0.25f);
    if (volume > 0 && shrinkBy > 0 && shrunk.vertices.size() >= 4) {
        v.vertices = shrunk.vertices;
        if (v.vertices.size() > kMaxContactVertices) ReduceVertices(v.vertices);
        v.shapeMargin = shrinkBy;
    } else {
        const auto& source = full.vertices.size() > 0 ? full.vertices : shrunk.vertices;
        v.vertices = source;
        if (source.size() == 0) {
            for (int i = 0; i < count; ++i) v.vertices.push_back(btVector3(coords[3 * i], coords[3 * i + 1], coords[3 * i + 2]));
        }
        v.shapeMargin = std::min<btScalar>(margin, 0.005f);
    }
    if (volume > 0) {
        v.volume = static_cast<float>(volume);
    } else {
        // Flat hull: weigh it by its bounding box with a sliver of thickness.
        btVector3 lo(coords[0], coords[1], coords[2]), hi = lo;
        for (int i = 1; i < count; ++i) {
            const btVector3 p(coords[3 * i], coords[3 * i + 1], coords[3 * i + 2]);
            lo.setMin(p);
            hi.setMax(p);
        }
        const btVector3 extent = (hi - lo) + btVector3(1e-3f, 1e-3f, 1e-3f);
        v.volume = static_cast<float>(extent.x() * extent.y() * extent.z());
    }
    return v;
}

size_t ConvexHullCollider::HullComputations() { return Hulls().computed(); }
size_t ConvexHullCollider::HullComputationsOnThisThread() { return HullTable::computedHere(); }

void ConvexHullCollider::SetPoints(std::span<const glm::vec3> points) {
    m_points.assign(points.begin(), points.end());
    m_hull.reset();
    ShapeChanged();
}

HullRecord& ConvexHullCollider::Hull() const {
    WRK_ASSERT(!m_points.empty(), "A hull without points has nothing to compute.");
    if (!m_hull) {
        m_hull = Hulls().Find(m_points);
        if (!m_hull->centroidReady) ComputeCentroid(*m_hull); // new to the table
    }
    return *m_hull;
}

struct HullWarmup::Work {
    std::future<std::vector<std::shared_ptr<HullRecord>>> records;
};

HullWarmup::HullWarmup() = default;

HullWarmup::~HullWarmup() {
    if (m_work) SettleAside(m_work->records); // its records go unused
}

void HullWarmup::Start(std::vector<std::vector<glm::vec3>> pointSets, const glm::vec3& scale) {
    WRK_ASSERT(!m_started, "A warm-up starts once.");
    m_started = true;
    const float margin = PhysicsWorld::Settings().collisionMargin;
    m_work = std::make_unique<Work>();
    // The thread sees only its own records: the table is the main thread's.
    m_work->records = StartAside([pointSets = std::move(pointSets), scale, margin]() mutable {
        std::vector<std::shared_ptr<HullRecord>> records;
        records.reserve(pointSets.size());
        for (std::vector<glm::vec3>& points : pointSets) {
            WRK_ASSERT(!points.empty(), "A hull without points has nothing to compute.");
            auto record = std::make_shared<HullRecord>();
            record->points = std::move(points);
            ComputeCentroid(*record);
            record->VariantFor(scale, margin);
            records.push_back(std::move(record));
        }
        return records;
    });
}

void HullWarmup::Finish() {
    if (!m_work || !m_work->records.valid()) return;
    for (std::shared_ptr<HullRecord>& record : m_work->records.get()) m_held.push_back(Hulls().Adopt(std::move(record)));
}

glm::vec3 ConvexHullCollider::ShapeOrigin() const { return m_points.empty() ? glm::vec3(0.0f) : Hull().centroid; }

namespace {

// Puts a hull shape made from variant `v` at world scale `scale`; returns its volume (m³).
float ScaleHullShape(btConvexHullShape& shape, const HullRecord::Variant& v, const glm::vec3& scale, float margin) {
    float volume = v.volume;
    if (v.scale == scale) {
        shape.setLocalScaling(btVector3(1, 1, 1));
        shape.setMargin(v.shapeMargin);
    } else {
        // Another scale's hull, scaled by the ratio (the vertices sit around the centre of volume,
        // which scales with them). Scaling hull and margin alike keeps hull plus margin on the
        // points; the margin never grows past the configured one.
        const glm::vec3 ratio = scale / v.scale;
        const glm::vec3 size = glm::abs(ratio);
        shape.setLocalScaling(detail::ToBt(ratio));
        shape.setMargin(std::min<btScalar>(v.shapeMargin * std::min(size.x, std::min(size.y, size.z)), std::max<btScalar>(margin, 1e-5f)));
        volume = std::max(v.volume * size.x * size.y * size.z, 1e-12f);
    }
    shape.recalcLocalAabb();
    return volume;
}

} // namespace

float ConvexHullCollider::BuildShape(detail::ShapeSlot& slot, const glm::vec3& scale, float margin) const {
    const HullRecord::Variant& v = Hull().VariantFor(scale, margin);
    // All points at once: adding them one by one grows the shape's array by one point a time, an
    // allocation and a copy for each.
    auto shape = v.vertices.size() > 0 ? std::make_unique<btConvexHullShape>(&v.vertices[0][0], v.vertices.size(), int(sizeof(btVector3)))
                                       : std::make_unique<btConvexHullShape>();
    const float volume = ScaleHullShape(*shape, v, scale, margin);
    slot.shape = std::move(shape);
    slot.source = &v;
    return volume;
}

float ConvexHullCollider::RescaleShape(detail::ShapeSlot& slot, const glm::vec3& scale, float margin) const {
    if (!slot.shape || !slot.source) return -1.0f;
    // Only a shape of the variant this scale would be built from holds the right points.
    const HullRecord::Variant& v = Hull().VariantFor(scale, margin);
    if (slot.source != &v) return -1.0f;
    return ScaleHullShape(static_cast<btConvexHullShape&>(*slot.shape), v, scale, margin);
}

Collider::RayResult ConvexHullCollider::CastShapeRay(const glm::vec3& scale, const glm::vec3& from, const glm::vec3& direction,
                                                     float maxDistance, ShapeRayHit& hit) const {
    const HullRecord& hull = Hull();
    if (hull.planes.empty() || !Rescalable(scale)) return RayResult::Unsupported;
    // In the unscaled frame the planes are in: p = q / scale (q: the shape frame). The ray stays
    // a ray there, with the same parameter t.
    const glm::vec3 o = from / scale;
    const glm::vec3 d = direction / scale;
    float enter = 0.0f, exit = maxDistance;
    const glm::vec4* entered = nullptr;
    for (const glm::vec4& plane : hull.planes) {
        const glm::vec3 n(plane);
        const float towards = glm::dot(n, d);
        const float room = plane.w - glm::dot(n, o); // >= 0 on the inner side
        if (std::abs(towards) < 1e-12f) {
            if (room < 0.0f) return RayResult::Miss; // parallel and outside
            continue;
        }
        const float t = room / towards;
        if (towards < 0.0f) { // entering through this plane (ahead only when the origin is outside it)
            if (t > enter) {
                enter = t;
                entered = &plane;
            }
        } else {
            exit = std::min(exit, t);
        }
        if (enter > exit) return RayResult::Miss;
    }
    // No plane with the origin outside it: the ray starts inside, which is no hit.
    if (!entered || enter >= maxDistance) return RayResult::Miss;
    hit.distance = enter;
    hit.normal = glm::normalize(glm::vec3(*entered) / scale);
    return RayResult::Hit;
}

void ConvexHullCollider::Reflect(FieldVisitor& v) {
    Collider::Reflect(v);
    const std::vector<glm::vec3> points = m_points;
    v("points", m_points);
    if (points != m_points) {
        m_hull.reset();
        ShapeChanged();
    }
}

} // namespace rt::physics
