// The pre-fractured model and its file. Sections, in order:
//   CRC-32: the checksum's table
//   writing: the little-endian writer
//   reading: the bounds-checked reader, the payload's sections
//   fault texts: finite checks, hex numbers, faults naming a piece or a bond
//   finalizing: the checksum; every range and value checked, the neighbour tables built
//   look-ups: a piece's vertices, triangles, neighbours and anchor
//   the file form: serializing, parsing
//   files and resources: reading and writing files, the loader of ".frac.bytes" resources

#include "kits/fracture/FractureAsset.h"

#include "rt/core/Assert.h"
#include "rt/core/Log.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <system_error>

namespace kits::fracture {
namespace {

// Turns a pre-fractured model into bytes and back, and checks it before the look-ups will serve
// it. Parse goes through header, size, checksum and payload, then hands the raw arrays to
// Finalize, which checks them and builds the normal, anchor and neighbour tables; the look-ups and
// Serialize assert that this has succeeded. Writer and Reader share one byte layout, and the snap
// helpers move vertices and bonds onto grids that fit its compact integer forms. The version 3
// reader repeats the writer's choices (grid, fans, flags) to check them, so both sides have to
// change together.
static_assert(std::numeric_limits<float>::is_iec559, "the asset stores IEEE-754 floats");

constexpr std::array<char, 4> kMagic = {'F', 'R', 'A', 'C'};
// The size constants count bytes in the file, not the sizeof of a struct. Readers pass them to
// Reader::Has with a stored count before sizing an array, so a damaged count fails the read
// instead of asking for gigabytes.
constexpr size_t kCountsSize = 6 * 4;
// Vertex count, triangle count, centroid, volume, mass, six inertia entries and colour: 56 bytes.
// This must match what ReadBodyV1V2 and ReadMassAndColour consume per piece, because the section's
// length is tested once, up front.
constexpr size_t kPieceSize = 4 + 4 + 12 + 4 + 4 + 24 + 4;
constexpr size_t kPieceSizeV3 = 4 + 4 + 1 + 12 + 4 + 4 + 24 + 4; // the face count and the vertex grid
constexpr size_t kGridVertexSize = 6;
constexpr size_t kMinFaceSize = 4; // a header byte and three one-byte corners
// The corner count shares a header byte with the inner flag in bit 7, which leaves seven bits.
// FansOf splits a longer fan into several faces.
constexpr uint32_t kMaxFaceCorners = 127;
// 256 vertices have indices 0 to 255, so the last one still fits a byte. Reader and writer both
// derive the corner width from the vertex count through this limit; the file holds no flag for it.
constexpr uint32_t kByteCornerLimit = 256; // pieces with at most this many vertices store corners in a byte
constexpr size_t kVertexSize = 12;
constexpr size_t kTriangleSize = 6;
constexpr size_t kInnerFlagSize = 1;
constexpr size_t kBondSize = 4 + 4 + 4 + 12 + 12;
constexpr size_t kAnchorSize = 4;
constexpr uint32_t kMaxPieceVertices = 65535;

// --- CRC-32 -----------------------------------------------------------------------------------

constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    // Entry i is the effect of shifting byte i through the CRC bit by bit, lowest bit first, which
    // is why the polynomial is in its bit-reversed form. Crc32 then needs one look-up per byte
    // instead of eight steps.
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

// --- writing ----------------------------------------------------------------------------------

class Writer {
public:
    void U8(uint8_t v) { m_bytes.push_back(static_cast<std::byte>(v)); }
    void U16(uint16_t v) {
        m_bytes.push_back(static_cast<std::byte>(v & 0xFFu));
        m_bytes.push_back(static_cast<std::byte>(v >> 8));
    }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) m_bytes.push_back(static_cast<std::byte>((v >> (8 * i)) & 0xFFu));
    }
    void F32(float v) { U32(std::bit_cast<uint32_t>(v)); }
    void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
    void Varint(uint32_t v) {
        // Seven bits per byte, lowest group first, with bit 7 set when another byte follows. 300
        // gives 0xAC (44 with the top bit set) and then 0x02. The loop stops once the rest is
        // below 128, so no padding byte is written, which is the shortest form Reader::Varint
        // insists on.
        while (v >= 0x80u) {
            U8(static_cast<uint8_t>((v & 0x7Fu) | 0x80u));
            v >>= 7;
        }
        U8(static_cast<uint8_t>(v));
    }
    void Vec3(const glm::vec3& v) {
        F32(v.x);
        F32(v.y);
        F32(v.z);
    }
    void Bytes(std::span<const std::byte> bytes) { m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end()); }
    std::vector<std::byte>& Data() { return m_bytes; }

private:
    std::vector<std::byte> m_bytes;
};

// --- reading ----------------------------------------------------------------------------------

// Bounds-checked little-endian reader. The first failure sticks and names the section it was in.
class Reader {
public:
    explicit Reader(std::span<const std::byte> bytes) : m_bytes(bytes) {}

    // Keeps the pointer, not a copy, so pass a literal. Set it before a section's first read:
    // Parse uses it to say where the data ended.
    void Section(const char* name) { m_section = name; }
    const char* SectionName() const { return m_section; }
    bool Failed() const { return m_failed; }
    size_t Remaining() const { return m_bytes.size() - m_pos; }

    // True when `count` items of `size` bytes are still there; otherwise marks the failure.
    bool Has(uint64_t count, uint64_t size) {
        if (m_failed) return false;
        // Divides instead of multiplying, so a huge count cannot overflow: with 10 bytes left and
        // size 4, 10 / 4 is 2 and a count of 3 fails. Once m_failed is set, later reads return
        // zeros and do not advance, so callers may read several fields and test Failed once.
        if (size != 0 && count > Remaining() / size) m_failed = true;
        return !m_failed;
    }
    uint8_t U8() {
        if (!Has(1, 1)) return 0;
        const uint8_t v = static_cast<uint8_t>(Byte(0));
        m_pos += 1;
        return v;
    }
    uint16_t U16() {
        if (!Has(1, 2)) return 0;
        const uint16_t v = static_cast<uint16_t>(Byte(0) | (Byte(1) << 8));
        m_pos += 2;
        return v;
    }
    uint32_t U32() {
        if (!Has(1, 4)) return 0;
        const uint32_t v = Byte(0) | (Byte(1) << 8) | (Byte(2) << 16) | (Byte(3) << 24);
        m_pos += 4;
        return v;
    }
    float F32() { return std::bit_cast<float>(U32()); }
    int16_t I16() { return static_cast<int16_t>(U16()); }
    // LEB128, at most five bytes, in its shortest form; anything else fails the read.
    uint32_t Varint() {
        uint64_t v = 0;
        for (int i = 0; i < 5; ++i) {
            if (!Has(1, 1)) return 0;
            const uint32_t byte = Byte(0);
            m_pos += 1;
            // Collected in 64 bits because the fifth byte contributes bits 28 to 34; a 32-bit
            // value would lose the excess unnoticed.
            v |= static_cast<uint64_t>(byte & 0x7Fu) << (7 * i);
            if ((byte & 0x80u) == 0) {
                // A zero last byte after the first adds nothing, so 0x80 0x00 is a padded zero and
                // is refused, as is a value above 32 bits. Both leave the loop for the malformed
                // case below, where a fifth byte that still announces another one ends up too.
                if ((i > 0 && byte == 0) || v > 0xFFFFFFFFull) break;
                return static_cast<uint32_t>(v);
            }
        }
        m_failed = true;
        m_malformed = true;
        return 0;
    }
    bool Malformed() const { return m_malformed; }
    glm::vec3 Vec3() {
        const float x = F32();
        const float y = F32();
        const float z = F32();
        return {x, y, z};
    }
    std::string Text(uint32_t length) {
        if (!Has(length, 1)) return {};
        std::string s(reinterpret_cast<const char*>(m_bytes.data() + m_pos), length);
        m_pos += length;
        return s;
    }

private:
    // Does no bounds check of its own: callers must get past Has for the bytes they touch.
    uint32_t Byte(size_t i) const { return std::to_integer<uint32_t>(m_bytes[m_pos + i]); }

    std::span<const std::byte> m_bytes;
    size_t m_pos = 0;
    const char* m_section = "counts";
    bool m_failed = false;
    bool m_malformed = false; // a number not in the writer's form, rather than running out
};

std::string PieceFault(size_t piece, const std::string& what);

} // namespace

// Finds the smallest e for which 32767 steps of 2^e reach maxAbs. For 1.0 that is -14: 32767 ×
// 2^-15 is just under 1, so 1.0 becomes 16384 steps of 2^-14. Because e is the smallest, the
// largest coordinate takes more than 16383.5 steps, a bound ReadBodyV3 relies on. Zero, negative,
// NaN and infinite input gives the largest int, which the callers here treat as having no grid.
int VertexGridExponent(double maxAbs) {
    if (!(maxAbs > 0.0) || !std::isfinite(maxAbs)) return std::numeric_limits<int>::max();
    int e = 0;
    // The estimate can be one too high: for 32767 the quotient is exactly 1, which frexp reports
    // as 0.5 × 2^1. The two loops settle it by testing the bound itself, in this case bringing e
    // from 1 to 0.
    std::frexp(maxAbs / 32767.0, &e); // maxAbs / 32767 <= 2^e
    while (std::ldexp(32767.0, e - 1) >= maxAbs) --e;
    while (std::ldexp(32767.0, e) < maxAbs) ++e;
    return e;
}

// Moves a piece's vertices onto the grid GridOf will later find, so that Serialize can store them
// as int16. Rounding keeps the largest coordinate between 16384 and 32767 steps, so the snapped
// vertices yield the same exponent again. Returns false with the vertices unchanged when there is
// no usable exponent, for instance when the span is empty or holds just zeros.
bool SnapToVertexGrid(std::span<glm::vec3> local) {
    double maxAbs = 0.0;
    for (const glm::vec3& v : local) {
        for (int k = 0; k < 3; ++k) maxAbs = std::max(maxAbs, std::abs(static_cast<double>(v[k])));
    }
    const int e = VertexGridExponent(maxAbs);
    // These limits must equal kMinGridExponent and kMaxGridExponent below, since GridOf falls back
    // to floats outside them. Inside them a step count of 15 bits times the step is exact in a
    // float.
    if (e < -120 || e > 100) return false;
    for (glm::vec3& v : local) {
        for (int k = 0; k < 3; ++k) {
            const double q = std::clamp(std::round(std::ldexp(static_cast<double>(v[k]), -e)), -32767.0, 32767.0);
            v[k] = static_cast<float>(std::ldexp(q, e));
        }
    }
    return true;
}

// Puts a bond on the grids that CentroidOnGrid and NormalOnGrid test for, so both vectors are
// written as int16. The centroid step is 1/1024 m: 0.3 becomes 307 steps, about 0.2998 m.
// Coordinates past 32767 steps, just under 32 m, are clamped to that. The 10 used here has to
// match kBondCentroidExponent.
void SnapBondToGrid(FractureBond& bond) {
    for (int k = 0; k < 3; ++k) {
        const double q = std::clamp(std::round(std::ldexp(static_cast<double>(bond.centroid[k]), 10)), -32767.0, 32767.0);
        bond.centroid[k] = static_cast<float>(std::ldexp(q, -10));
        // Divides in double and casts just as NormalFromGrid does, so NormalOnGrid finds an exact
        // match. A component moves by about 1.5e-5 at most, well inside the 1e-3 Finalize allows
        // for the length.
        bond.normal[k] = static_cast<float>(std::round(static_cast<double>(bond.normal[k]) * 32767.0) / 32767.0);
    }
}

namespace {

// --- the vertex grid and the faces ------------------------------------------------------------

// Grid byte of a piece whose vertices are stored as floats; any other value g means int16
// coordinates in steps of 2^(g - 128) m.
constexpr uint8_t kFloatVertices = 0;
// With these limits the grid byte runs from 8 to 228, which fits a byte and stays clear of
// kFloatVertices.
constexpr int kMinGridExponent = -120;
constexpr int kMaxGridExponent = 100;

// The grid byte that stores `local` without loss: the finest power-of-two step that holds the
// largest coordinate in 32767 steps, when every coordinate lies on it; else kFloatVertices.
uint8_t GridOf(std::span<const glm::vec3> local) {
    double maxAbs = 0.0;
    for (const glm::vec3& v : local) {
        for (int k = 0; k < 3; ++k) maxAbs = std::max(maxAbs, std::abs(static_cast<double>(v[k])));
    }
    const int e = VertexGridExponent(maxAbs);
    if (e < kMinGridExponent || e > kMaxGridExponent) return kFloatVertices;
    for (const glm::vec3& v : local) {
        for (int k = 0; k < 3; ++k) {
            const double q = std::ldexp(static_cast<double>(v[k]), -e);
            // One coordinate off the grid sends the whole piece to floats, since a piece has a
            // single grid byte. The test is for exact equality because the writer casts the step
            // count to int16 without rounding.
            if (q != std::round(q) || std::abs(q) > 32767.0) return kFloatVertices;
        }
    }
    return static_cast<uint8_t>(e + 128);
}

// One face of a piece as stored: a fan of triangles sharing its first corner.
struct StoredFace {
    std::vector<uint32_t> corners; // 3..127
    uint8_t inner = 0;
};

// The faces a piece's triangles are written as: consecutive triangles (c0, a, b), (c0, b, d), ...
// with one inner flag join into one fan; fanning the corners gives back the same triangles.
std::vector<StoredFace> FansOf(std::span<const FractureTriangle> triangles, std::span<const uint8_t> inner) {
    std::vector<StoredFace> faces;
    for (size_t k = 0; k < triangles.size();) {
        StoredFace face;
        // (0,1,2), (0,2,3), (0,4,5) gives the faces 0 1 2 3 and 0 4 5: the second triangle shares
        // the fan's first corner and continues from its last, the third does not. Triangle order
        // is kept, and a face of c corners stands for c - 2 triangles.
        face.corners = {triangles[k][0], triangles[k][1], triangles[k][2]};
        face.inner = inner[k];
        // A fan ends at 127 corners even if the next triangle would fit; that triangle then opens
        // a new face with the same first corner. ReadBodyV3 makes the matching exception.
        for (++k; k < triangles.size() && face.corners.size() < kMaxFaceCorners && inner[k] == face.inner &&
                  triangles[k][0] == face.corners.front() && triangles[k][1] == face.corners.back();
             ++k) {
            face.corners.push_back(triangles[k][2]);
        }
        faces.push_back(std::move(face));
    }
    return faces;
}

// Bonds: the centre of the contact in steps of 2^-10 m (about a millimetre, up to 32 m out) and
// the normal's components in steps of 1/32767, when they lie on those grids; else floats.
constexpr uint8_t kBondCentroidOnGrid = 1;
constexpr uint8_t kBondNormalOnGrid = 2;
constexpr int kBondCentroidExponent = -10;
// Two one-byte varints, the flags, the area and both vectors as int16: 19 bytes, the least a bond
// can take. This bounds the count before the array is sized; the reads themselves still check
// their bytes.
constexpr size_t kMinBondSizeV3 = 1 + 1 + 1 + 4 + 6 + 6;

float NormalFromGrid(int q) { return static_cast<float>(static_cast<double>(q) / 32767.0); }

bool CentroidOnGrid(const glm::vec3& c) {
    for (int k = 0; k < 3; ++k) {
        const double q = std::ldexp(static_cast<double>(c[k]), -kBondCentroidExponent);
        // NaN fails the first test and infinity the second, so such a centroid counts as off the
        // grid and is left for Finalize to report.
        if (q != std::round(q) || std::abs(q) > 32767.0) return false;
    }
    return true;
}

bool NormalOnGrid(const glm::vec3& n) {
    for (int k = 0; k < 3; ++k) {
        // Written with a negation so that NaN is refused as well. It also keeps the rounded step
        // count within ±32767.
        if (!(std::abs(n[k]) <= 1.0f)) return false;
        const int q = static_cast<int>(std::lround(static_cast<double>(n[k]) * 32767.0));
        // Compares the float the reader would rebuild. q / 32767 is rarely exact in binary, so
        // being close to a step is not enough to show that the round trip loses nothing.
        if (NormalFromGrid(q) != n[k]) return false;
    }
    return true;
}

std::string BondFault(size_t bond, const std::string& what);

// How long the name is and how many items each section holds, as a payload's counts section says.
struct PayloadCounts {
    uint32_t nameLength = 0;
    uint32_t pieces = 0;
    uint32_t vertices = 0;
    uint32_t triangles = 0;
    uint32_t bonds = 0;
    uint32_t anchors = 0;
};

// The counts and the name, laid out alike in every version. False when either runs out.
bool ReadCountsAndName(Reader& reader, PayloadCounts& counts, FractureAsset& asset) {
    reader.Section("counts");
    if (!reader.Has(1, kCountsSize)) return false;
    counts.nameLength = reader.U32();
    counts.pieces = reader.U32();
    counts.vertices = reader.U32();
    counts.triangles = reader.U32();
    counts.bonds = reader.U32();
    counts.anchors = reader.U32();
    if (reader.Failed()) return false;

    reader.Section("name");
    asset.name = reader.Text(counts.nameLength);
    return !reader.Failed();
}

// The end of a piece's record in every version: centroid, volume, mass, the inertia's six
// distinct entries (xx yy zz xy xz yz) and the colour.
void ReadMassAndColour(Reader& reader, FracturePiece& piece) {
    piece.centroid = reader.Vec3();
    piece.volume = reader.F32();
    piece.mass = reader.F32();
    const float xx = reader.F32();
    const float yy = reader.F32();
    const float zz = reader.F32();
    const float xy = reader.F32();
    const float xz = reader.F32();
    const float yz = reader.F32();
    // glm takes columns, but the matrix is symmetric, so rows would read the same. Serialize
    // writes one entry of each mirrored pair, and the other is filled in here.
    piece.inertia = glm::mat3(xx, xy, xz, xy, yy, yz, xz, yz, zz);
    piece.color = reader.U32();
}

// The anchors, the last section in every version.
bool ReadAnchors(Reader& reader, uint32_t count, FractureAsset& asset) {
    reader.Section("anchors");
    // Piece numbers are not compared with the piece count here; Finalize checks that and their
    // order.
    if (!reader.Has(count, kAnchorSize)) return false;
    asset.anchors.resize(count);
    for (uint32_t& a : asset.anchors) a = reader.U32();
    return !reader.Failed();
}

// The sections between the name and the anchors, which differ by version.
// Version 3, from the pieces to the bonds: pieces carry a face count and a vertex grid, vertices
// are int16 on the grid (or floats), triangles are stored as fans, bonds in varints and grids.
// Rejects anything the writer would not have written, so a file that loads writes back to the
// same bytes.
bool ReadBodyV3(Reader& reader, const PayloadCounts& counts, FractureAsset& asset, std::string& fault) {
    reader.Section("pieces");
    if (!reader.Has(counts.pieces, kPieceSizeV3)) return false;
    asset.pieces.resize(counts.pieces);
    std::vector<uint32_t> faceCounts(counts.pieces);
    std::vector<uint8_t> grids(counts.pieces);
    uint64_t vertexSum = 0;
    for (uint32_t i = 0; i < counts.pieces; ++i) {
        FracturePiece& piece = asset.pieces[i];
        piece.vertexCount = reader.U32();
        faceCounts[i] = reader.U32();
        grids[i] = reader.U8();
        ReadMassAndColour(reader, piece);
        // Summed in 64 bits so that large counts cannot wrap round to a matching total.
        vertexSum += piece.vertexCount;
        if (grids[i] != kFloatVertices &&
            (grids[i] - 128 < kMinGridExponent || grids[i] - 128 > kMaxGridExponent)) {
            fault = PieceFault(i, "vertex grid " + std::to_string(grids[i]) + " is out of range");
            return false;
        }
    }
    if (reader.Failed()) return false;
    // Must hold before the vertices are read: the loop below cuts one span per piece out of
    // asset.vertices by these counts, with no further bounds check.
    if (vertexSum != counts.vertices) {
        fault = "the pieces hold " + std::to_string(vertexSum) + " vertices, the counts say " + std::to_string(counts.vertices);
        return false;
    }

    reader.Section("vertices");
    // Tests the smaller of the two forms, 6 bytes a vertex, to bound the allocation. A piece
    // stored as floats needs 12 and is tested again below.
    if (!reader.Has(counts.vertices, kGridVertexSize)) return false;
    asset.vertices.resize(counts.vertices);
    size_t at = 0;
    for (uint32_t i = 0; i < counts.pieces; ++i) {
        const uint32_t n = asset.pieces[i].vertexCount;
        const std::span<glm::vec3> local(asset.vertices.data() + at, n);
        if (grids[i] == kFloatVertices) {
            if (!reader.Has(n, kVertexSize)) return false;
            for (glm::vec3& v : local) v = reader.Vec3();
            // Serialize decides by GridOf too, so a float piece that GridOf would have put on a
            // grid is not in the writer's form.
            if (n > 0 && GridOf(local) != kFloatVertices) {
                fault = PieceFault(i, "vertices are stored as floats though they lie on a grid");
                return false;
            }
        } else {
            if (!reader.Has(n, kGridVertexSize)) return false;
            const int e = grids[i] - 128;
            int largest = 0;
            for (glm::vec3& v : local) {
                for (int k = 0; k < 3; ++k) {
                    const int q = reader.I16();
                    largest = std::max(largest, std::abs(q));
                    v[k] = static_cast<float>(std::ldexp(static_cast<double>(q), e));
                }
            }
            if (reader.Failed()) return false;
            // If the largest step count is 16383 or less, a step of half the size would still hold
            // the piece (2 × 16383 is 32766), and the writer would have picked that one. The upper
            // test catches the int16 value -32768, which the writer does not produce.
            if (largest > 32767 || (n > 0 && largest < 16384)) {
                fault = PieceFault(i, "vertex grid is not the finest that holds the piece");
                return false;
            }
        }
        at += n;
    }

    reader.Section("faces");
    asset.triangles.clear();
    asset.innerTriangles.clear();
    // A face takes more bytes than it yields triangles (at least 4 for one triangle, 5 for the two
    // of a quad). The bytes left therefore bound the true number, and a damaged count cannot
    // reserve more than that.
    asset.triangles.reserve(std::min<uint64_t>(counts.triangles, reader.Remaining()));
    asset.innerTriangles.reserve(asset.triangles.capacity());
    for (uint32_t i = 0; i < counts.pieces; ++i) {
        FracturePiece& piece = asset.pieces[i];
        const bool wide = piece.vertexCount > kByteCornerLimit;
        if (!reader.Has(faceCounts[i], kMinFaceSize)) return false;
        uint32_t triangles = 0;
        StoredFace previous;
        for (uint32_t f = 0; f < faceCounts[i]; ++f) {
            const uint8_t head = reader.U8();
            StoredFace face;
            face.inner = head >> 7;
            const uint32_t corners = head & 0x7Fu;
            // U8 returns 0 after a failed read, which would look like a face without corners. The
            // Failed test leaves that case to the Has below, so that running out of bytes is not
            // reported as a bad face.
            if (!reader.Failed() && corners < 3) {
                fault = PieceFault(i, "face " + std::to_string(f) + " has " + std::to_string(corners) + " corners");
                return false;
            }
            if (!reader.Has(corners, wide ? 2 : 1)) return false;
            face.corners.resize(corners);
            // Corner numbers are taken as they come; Finalize compares them with the piece's
            // vertex count.
            for (uint32_t& c : face.corners) c = wide ? reader.U16() : reader.U8();
            // The condition under which FansOf would have joined the two faces: 0 1 2 followed by
            // 0 2 3 is written as 0 1 2 3. A full face of 127 corners is exempt, because FansOf
            // has to break there.
            if (f > 0 && previous.corners.size() < kMaxFaceCorners && previous.inner == face.inner &&
                previous.corners.front() == face.corners[0] && previous.corners.back() == face.corners[1]) {
                fault = PieceFault(i, "face " + std::to_string(f) + " continues the face before it");
                return false;
            }
            // Tested before the triangles are added, so the arrays do not grow past the stated
            // count.
            if (triangles + corners - 2 > counts.triangles || asset.triangles.size() + corners - 2 > counts.triangles) {
                fault = "the faces hold more triangles than the counts say (" + std::to_string(counts.triangles) + ")";
                return false;
            }
            // Corners 0 1 2 3 give back (0,1,2) and (0,2,3), in the order FansOf took them.
            for (uint32_t k = 1; k + 1 < corners; ++k) {
                asset.triangles.push_back({static_cast<uint16_t>(face.corners[0]), static_cast<uint16_t>(face.corners[k]),
                                           static_cast<uint16_t>(face.corners[k + 1])});
                asset.innerTriangles.push_back(face.inner);
            }
            triangles += corners - 2;
            previous = std::move(face);
        }
        // Version 3 stores a face count per piece and no triangle count, so the number Finalize
        // builds its ranges from is derived here.
        piece.triangleCount = triangles;
    }
    if (reader.Failed()) return false;
    if (asset.triangles.size() != counts.triangles) {
        fault = "the faces hold " + std::to_string(asset.triangles.size()) + " triangles, the counts say " +
                std::to_string(counts.triangles);
        return false;
    }

    reader.Section("bonds");
    if (!reader.Has(counts.bonds, kMinBondSizeV3)) return false;
    asset.bonds.resize(counts.bonds);
    uint32_t previousA = 0;
    for (uint32_t i = 0; i < counts.bonds; ++i) {
        FractureBond& bond = asset.bonds[i];
        // Both numbers are differences: a from the previous bond's a, b from a + 1. The pairs
        // (0,1), (0,3), (2,5) are stored as 0 0, 0 2, 2 2. A b at or below a cannot be expressed,
        // but a repeated pair can, and Finalize catches it. The sums are 64-bit so that a piece
        // number past 32 bits shows up below instead of wrapping.
        const uint64_t a = static_cast<uint64_t>(previousA) + reader.Varint();
        const uint64_t b = a + 1 + reader.Varint();
        const uint8_t bondGrids = reader.U8();
        bond.area = reader.F32();
        if (bondGrids & kBondCentroidOnGrid) {
            for (int k = 0; k < 3; ++k) bond.centroid[k] = static_cast<float>(std::ldexp(reader.I16(), kBondCentroidExponent));
        } else {
            bond.centroid = reader.Vec3();
        }
        if (bondGrids & kBondNormalOnGrid) {
            for (int k = 0; k < 3; ++k) bond.normal[k] = NormalFromGrid(reader.I16());
        } else {
            bond.normal = reader.Vec3();
        }
        // Comes before a and b are used, since a failed read yields zeros. A malformed number sets
        // fault; when the bytes ran out fault stays empty, and Parse words the message from the
        // section name.
        if (reader.Failed()) {
            if (reader.Malformed()) fault = BondFault(i, "holds a number not in its shortest form");
            return false;
        }
        if (a > 0xFFFFFFFFull || b > 0xFFFFFFFFull) {
            fault = BondFault(i, "names a piece past 4294967295");
            return false;
        }
        bond.a = static_cast<uint32_t>(a);
        bond.b = static_cast<uint32_t>(b);
        previousA = bond.a;
        // Repeats the writer's choice: unknown flag bits are refused, and so are floats that would
        // have fitted their grid.
        if (bondGrids > (kBondCentroidOnGrid | kBondNormalOnGrid) ||
            ((bondGrids & kBondCentroidOnGrid) == 0 && CentroidOnGrid(bond.centroid)) ||
            ((bondGrids & kBondNormalOnGrid) == 0 && NormalOnGrid(bond.normal))) {
            fault = BondFault(i, "is not stored in the form the writer uses (grid flags " + std::to_string(bondGrids) + ")");
            return false;
        }
    }
    return true;
}

// Versions 1 and 2, from the pieces to the bonds: fixed-size records, float vertices, u16
// triangles and, in version 2, an inner flag per triangle.
bool ReadBodyV1V2(Reader& reader, uint32_t version, const PayloadCounts& counts, FractureAsset& asset) {
    reader.Section("pieces");
    // Records in these versions have fixed sizes, so one test per section covers the reads in its
    // loop.
    if (!reader.Has(counts.pieces, kPieceSize)) return false;
    asset.pieces.resize(counts.pieces);
    for (FracturePiece& piece : asset.pieces) {
        piece.vertexCount = reader.U32();
        piece.triangleCount = reader.U32();
        ReadMassAndColour(reader, piece);
    }

    reader.Section("vertices");
    if (!reader.Has(counts.vertices, kVertexSize)) return false;
    asset.vertices.resize(counts.vertices);
    for (glm::vec3& v : asset.vertices) v = reader.Vec3();

    reader.Section("triangles");
    if (!reader.Has(counts.triangles, kTriangleSize)) return false;
    asset.triangles.resize(counts.triangles);
    for (FractureTriangle& t : asset.triangles) {
        t[0] = reader.U16();
        t[1] = reader.U16();
        t[2] = reader.U16();
    }

    // Version 1 has no inner flags: Finalize marks every triangle as surface.
    if (version >= 2) {
        reader.Section("inner");
        if (!reader.Has(counts.triangles, kInnerFlagSize)) return false;
        asset.innerTriangles.resize(counts.triangles);
        for (uint8_t& flag : asset.innerTriangles) flag = reader.U8();
    }

    reader.Section("bonds");
    if (!reader.Has(counts.bonds, kBondSize)) return false;
    asset.bonds.resize(counts.bonds);
    for (FractureBond& bond : asset.bonds) {
        bond.a = reader.U32();
        bond.b = reader.U32();
        bond.area = reader.F32();
        bond.centroid = reader.Vec3();
        bond.normal = reader.Vec3();
    }
    return true;
}

// Reads the payload sections of a file of `version` into `asset`; false when the reader ran out
// (see reader.SectionName()) or, with `fault` set, when the content cannot be what a writer wrote.
bool ReadPayload(Reader& reader, uint32_t version, FractureAsset& asset, std::string& fault) {
    PayloadCounts counts;
    if (!ReadCountsAndName(reader, counts, asset)) return false;
    const bool body = version >= 3 ? ReadBodyV3(reader, counts, asset, fault) : ReadBodyV1V2(reader, version, counts, asset);
    return body && ReadAnchors(reader, counts.anchors, asset);
}

// --- fault texts ------------------------------------------------------------------------------

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const glm::mat3& m) { return Finite(m[0]) && Finite(m[1]) && Finite(m[2]); }

std::string Hex(uint32_t v) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08X", v);
    return buffer;
}

std::string PieceFault(size_t piece, const std::string& what) { return "piece " + std::to_string(piece) + ": " + what; }
std::string BondFault(size_t bond, const std::string& what) { return "bond " + std::to_string(bond) + ": " + what; }

} // namespace

// --- finalizing -------------------------------------------------------------------------------

uint32_t Crc32(std::span<const std::byte> bytes) {
    // The common CRC-32 of zip and PNG: start from all ones, fold in a byte at a time, invert at
    // the end. The start value makes leading zero bytes count; an empty span gives 0.
    uint32_t c = 0xFFFFFFFFu;
    for (std::byte b : bytes) c = kCrcTable[(c ^ std::to_integer<uint32_t>(b)) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Turns raw arrays into a usable asset, or returns a sentence naming the first fault; an empty
// string means success. The piece ranges are settled first, because the later passes index by
// them. Derived data (ranges, bounds, normals, anchor flags, adjacency) is rebuilt on a successful
// call, so an edited asset can be finalized again.
std::string FractureAsset::Finalize() {
    // Cleared first, so that after a failed call the look-ups and Serialize assert instead of
    // serving tables from an earlier success.
    m_finalized = false;
    if (name.size() > kMaxNameLength) return "name is " + std::to_string(name.size()) + " bytes, more than 255";
    for (char ch : name) {
        if (ch < 0x20 || ch > 0x7E) return "name holds a byte that is not printable ASCII";
    }
    if (pieces.empty()) return "model has no pieces";
    if (pieces.size() > std::numeric_limits<uint32_t>::max() / 2) return "too many pieces";

    // Piece ranges.
    uint64_t vertexSum = 0;
    uint64_t triangleSum = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        FracturePiece& p = pieces[i];
        // Four is a tetrahedron, the smallest closed solid, which also has four triangles. The
        // upper limit keeps local indices within the u16 of a triangle corner.
        if (p.vertexCount < 4 || p.vertexCount > kMaxPieceVertices) {
            return PieceFault(i, "vertex count " + std::to_string(p.vertexCount) + " is outside 4..65535");
        }
        if (p.triangleCount < 4) return PieceFault(i, "triangle count " + std::to_string(p.triangleCount) + " is below 4");
        // Pieces own consecutive ranges in piece order: with 8 and 6 vertices they start at 0 and
        // 8. The ranges are computed, not stored in the file.
        p.firstVertex = static_cast<uint32_t>(vertexSum);
        p.firstTriangle = static_cast<uint32_t>(triangleSum);
        vertexSum += p.vertexCount;
        triangleSum += p.triangleCount;
        if (vertexSum > vertices.size()) return PieceFault(i, "vertex range runs past the " + std::to_string(vertices.size()) + " vertices");
        if (triangleSum > triangles.size()) return PieceFault(i, "triangle range runs past the " + std::to_string(triangles.size()) + " triangles");
    }
    // Together with the tests in the loop, this makes the ranges cover the arrays exactly, with no
    // element left over.
    if (vertexSum != vertices.size()) return std::to_string(vertices.size() - vertexSum) + " vertices belong to no piece";
    if (triangleSum != triangles.size()) return std::to_string(triangles.size() - triangleSum) + " triangles belong to no piece";
    // Version 1 files, and assets built without flags, arrive here with none.
    if (innerTriangles.empty()) innerTriangles.assign(triangles.size(), 0);
    if (innerTriangles.size() != triangles.size()) {
        return std::to_string(innerTriangles.size()) + " inner flags for " + std::to_string(triangles.size()) + " triangles";
    }

    // Pieces: numbers, indices, orientation, bounds.
    m_triangleNormals.assign(triangles.size(), glm::vec3(0.0f));
    m_boundsMin = glm::vec3(std::numeric_limits<float>::max());
    m_boundsMax = glm::vec3(-std::numeric_limits<float>::max());
    double totalMass = 0.0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        FracturePiece& p = pieces[i];
        if (!Finite(p.centroid) || !std::isfinite(p.volume) || !std::isfinite(p.mass) || !Finite(p.inertia)) {
            return PieceFault(i, "holds a number that is not finite");
        }
        if (!(p.volume > 0.0f)) return PieceFault(i, "volume is not positive");
        if (!(p.mass > 0.0f)) return PieceFault(i, "mass is not positive");
        if (p.inertia[0][0] < 0.0f || p.inertia[1][1] < 0.0f || p.inertia[2][2] < 0.0f) {
            return PieceFault(i, "has a negative moment of inertia");
        }
        const std::span<const glm::vec3> local(vertices.data() + p.firstVertex, p.vertexCount);
        glm::vec3 lo = local[0];
        glm::vec3 hi = local[0];
        for (const glm::vec3& v : local) {
            if (!Finite(v)) return PieceFault(i, "a vertex is not finite");
            lo = glm::min(lo, v);
            hi = glm::max(hi, v);
        }
        p.boundsMin = lo;
        p.boundsMax = hi;
        // Vertices are relative to the piece's centroid, so the model's bounds need it added back.
        // Two finite floats can still overflow to infinity in the sum, hence the test that
        // follows.
        const glm::vec3 worldLo = p.centroid + lo;
        const glm::vec3 worldHi = p.centroid + hi;
        if (!Finite(worldLo) || !Finite(worldHi)) return PieceFault(i, "bounds are not finite");
        m_boundsMin = glm::min(m_boundsMin, worldLo);
        m_boundsMax = glm::max(m_boundsMax, worldHi);
        const float extent = glm::length(hi - lo);
        for (uint32_t t = 0; t < p.triangleCount; ++t) {
            const FractureTriangle& tri = triangles[p.firstTriangle + t];
            for (uint16_t index : tri) {
                if (index >= p.vertexCount) {
                    return PieceFault(i, "triangle " + std::to_string(t) + " uses vertex " + std::to_string(index) +
                                             " of " + std::to_string(p.vertexCount));
                }
            }
            const glm::vec3 cross = glm::cross(local[tri[1]] - local[tri[0]], local[tri[2]] - local[tri[0]]);
            const float length = glm::length(cross);
            // The length of the cross product is twice the triangle's area. Comparing it with the
            // square of the piece's diagonal makes the limit scale with the piece: 1e-12 m² for a
            // diagonal of 1 m. It also keeps the division below away from zero.
            if (!std::isfinite(length) || !(length > 1e-12f * extent * extent)) {
                return PieceFault(i, "triangle " + std::to_string(t) + " is degenerate");
            }
            const glm::vec3 normal = cross / length;
            const glm::vec3 middle = (local[tri[0]] + local[tri[1]] + local[tri[2]]) / 3.0f;
            // The origin is the piece's centroid, which lies inside a convex piece, so an outward
            // normal points away from it. The allowance is 1e-4 of the diagonal, 0.1 mm at 1 m,
            // and lets triangles pass whose plane runs almost through the origin.
            if (glm::dot(normal, middle) < -1e-4f * extent) {
                return PieceFault(i, "triangle " + std::to_string(t) + " faces inwards");
            }
            m_triangleNormals[p.firstTriangle + t] = normal;
            const uint8_t inner = innerTriangles[p.firstTriangle + t];
            if (inner > 1) {
                return PieceFault(i, "triangle " + std::to_string(t) + " has inner flag " + std::to_string(inner) +
                                         " (0 or 1 expected)");
            }
        }
        // Added up in double, so that small pieces are not lost against a large running total.
        totalMass += p.mass;
    }

    // Bonds.
    for (size_t i = 0; i < bonds.size(); ++i) {
        const FractureBond& b = bonds[i];
        if (b.a >= pieces.size() || b.b >= pieces.size()) {
            return BondFault(i, "joins pieces " + std::to_string(b.a) + " and " + std::to_string(b.b) + " of " +
                                    std::to_string(pieces.size()));
        }
        if (b.a >= b.b) return BondFault(i, "pieces are not in increasing order");
        if (i > 0) {
            const FractureBond& prev = bonds[i - 1];
            // Strict order on (a, b) rules out duplicates, gives the adjacency its order, and lets
            // Serialize store differences that do not go below zero.
            if (prev.a > b.a || (prev.a == b.a && prev.b >= b.b)) return BondFault(i, "bonds are not sorted or repeat a pair");
        }
        if (!std::isfinite(b.area) || !Finite(b.centroid) || !Finite(b.normal)) return BondFault(i, "holds a number that is not finite");
        if (!(b.area > 0.0f)) return BondFault(i, "area is not positive");
        if (std::abs(glm::length(b.normal) - 1.0f) > 1e-3f) return BondFault(i, "normal is not unit length");
    }

    // Anchors.
    m_anchored.assign(pieces.size(), 0);
    for (size_t i = 0; i < anchors.size(); ++i) {
        if (anchors[i] >= pieces.size()) {
            return "anchor " + std::to_string(i) + " names piece " + std::to_string(anchors[i]) + " of " +
                   std::to_string(pieces.size());
        }
        if (i > 0 && anchors[i] <= anchors[i - 1]) return "anchors are not strictly increasing at anchor " + std::to_string(i);
        m_anchored[anchors[i]] = 1;
    }

    // Adjacency: bonds are sorted by (a, b), so each piece's neighbours come out increasing.
    m_adjacencyOffsets.assign(pieces.size() + 1, 0);
    // Counts go one slot to the right, so the running sum turns them into start offsets, with the
    // end of piece p at p + 1. For the bonds (0,1), (0,2), (1,2) the counts 0 2 2 2 become 0 2 4
    // 6.
    for (const FractureBond& b : bonds) {
        ++m_adjacencyOffsets[b.a + 1];
        ++m_adjacencyOffsets[b.b + 1];
    }
    for (size_t i = 1; i < m_adjacencyOffsets.size(); ++i) m_adjacencyOffsets[i] += m_adjacencyOffsets[i - 1];
    m_adjacentPieces.assign(bonds.size() * 2, 0);
    m_adjacentBonds.assign(bonds.size() * 2, 0);
    // One write cursor per piece, starting at its offset. In the same example the neighbours come
    // out as 1 2, 0 2, 0 1 and the bond numbers as 0 1, 0 2, 1 2, so equal positions in the two
    // arrays belong together. For a given piece, bonds to smaller partners sort ahead of those
    // where it is a, which is why its run increases.
    std::vector<uint32_t> fill(m_adjacencyOffsets.begin(), m_adjacencyOffsets.end() - 1);
    for (uint32_t i = 0; i < bonds.size(); ++i) {
        const FractureBond& b = bonds[i];
        m_adjacentPieces[fill[b.a]] = b.b;
        m_adjacentBonds[fill[b.a]++] = i;
        m_adjacentPieces[fill[b.b]] = b.a;
        m_adjacentBonds[fill[b.b]++] = i;
    }

    m_totalMass = static_cast<float>(totalMass);
    m_finalized = true;
    return {};
}

// --- look-ups ---------------------------------------------------------------------------------

std::span<const glm::vec3> FractureAsset::PieceVertices(uint32_t piece) const {
    WRK_ASSERT(m_finalized && piece < pieces.size(), "ask a finalized asset about one of its pieces");
    return {vertices.data() + pieces[piece].firstVertex, pieces[piece].vertexCount};
}

std::span<const FractureTriangle> FractureAsset::PieceTriangles(uint32_t piece) const {
    WRK_ASSERT(m_finalized && piece < pieces.size(), "ask a finalized asset about one of its pieces");
    return {triangles.data() + pieces[piece].firstTriangle, pieces[piece].triangleCount};
}

// Entry k belongs to triangle k of PieceTriangles: a unit normal that Finalize took from the
// triangle's winding.
std::span<const glm::vec3> FractureAsset::PieceTriangleNormals(uint32_t piece) const {
    WRK_ASSERT(m_finalized && piece < pieces.size(), "ask a finalized asset about one of its pieces");
    return {m_triangleNormals.data() + pieces[piece].firstTriangle, pieces[piece].triangleCount};
}

std::span<const uint8_t> FractureAsset::PieceInnerTriangles(uint32_t piece) const {
    WRK_ASSERT(m_finalized && piece < pieces.size(), "ask a finalized asset about one of its pieces");
    return {innerTriangles.data() + pieces[piece].firstTriangle, pieces[piece].triangleCount};
}

std::span<const uint32_t> FractureAsset::Neighbours(uint32_t piece) const {
    WRK_ASSERT(m_finalized && piece < pieces.size(), "ask a finalized asset about one of its pieces");
    const uint32_t begin = m_adjacencyOffsets[piece];
    return {m_adjacentPieces.data() + begin, m_adjacencyOffsets[piece + 1] - begin};
}

// Entry k is the index in bonds of the joint to entry k of Neighbours, so the two spans can be
// walked together.
std::span<const uint32_t> FractureAsset::NeighbourBonds(uint32_t piece) const {
    WRK_ASSERT(m_finalized && piece < pieces.size(), "ask a finalized asset about one of its pieces");
    const uint32_t begin = m_adjacencyOffsets[piece];
    return {m_adjacentBonds.data() + begin, m_adjacencyOffsets[piece + 1] - begin};
}

bool FractureAsset::IsAnchored(uint32_t piece) const {
    WRK_ASSERT(m_finalized && piece < pieces.size(), "ask a finalized asset about one of its pieces");
    return m_anchored[piece] != 0;
}

// --- the file form ----------------------------------------------------------------------------

std::vector<std::byte> FractureAsset::Serialize() const {
    WRK_ASSERT(m_finalized, "only a finalized asset can be written");
    Writer payload;
    payload.U32(static_cast<uint32_t>(name.size()));
    payload.U32(static_cast<uint32_t>(pieces.size()));
    payload.U32(static_cast<uint32_t>(vertices.size()));
    payload.U32(static_cast<uint32_t>(triangles.size()));
    payload.U32(static_cast<uint32_t>(bonds.size()));
    payload.U32(static_cast<uint32_t>(anchors.size()));
    payload.Bytes(std::as_bytes(std::span(name.data(), name.size())));
    // Worked out before the pieces are written, because a piece's record holds its grid byte and
    // face count while its vertices and faces follow in later sections.
    std::vector<uint8_t> grids(pieces.size());
    std::vector<std::vector<StoredFace>> faces(pieces.size());
    for (uint32_t i = 0; i < pieces.size(); ++i) {
        grids[i] = GridOf(PieceVertices(i));
        faces[i] = FansOf(PieceTriangles(i), PieceInnerTriangles(i));
    }
    for (uint32_t i = 0; i < pieces.size(); ++i) {
        const FracturePiece& p = pieces[i];
        payload.U32(p.vertexCount);
        payload.U32(static_cast<uint32_t>(faces[i].size()));
        payload.U8(grids[i]);
        payload.Vec3(p.centroid);
        payload.F32(p.volume);
        payload.F32(p.mass);
        payload.F32(p.inertia[0][0]);
        payload.F32(p.inertia[1][1]);
        payload.F32(p.inertia[2][2]);
        // glm indexes the column first, so these three are xy, xz and yz, the order
        // ReadMassAndColour expects.
        payload.F32(p.inertia[1][0]);
        payload.F32(p.inertia[2][0]);
        payload.F32(p.inertia[2][1]);
        payload.U32(p.color);
    }
    for (uint32_t i = 0; i < pieces.size(); ++i) {
        if (grids[i] == kFloatVertices) {
            for (const glm::vec3& v : PieceVertices(i)) payload.Vec3(v);
            continue;
        }
        const int e = grids[i] - 128;
        for (const glm::vec3& v : PieceVertices(i)) {
            // Scaling by a power of two is exact here, and GridOf has confirmed that the result is
            // whole and within ±32767, so the cast drops nothing.
            for (int k = 0; k < 3; ++k) payload.I16(static_cast<int16_t>(std::ldexp(static_cast<double>(v[k]), -e)));
        }
    }
    for (uint32_t i = 0; i < pieces.size(); ++i) {
        const bool wide = pieces[i].vertexCount > kByteCornerLimit;
        for (const StoredFace& face : faces[i]) {
            // Bit 7 holds the inner flag and the rest the corner count: an inner quad is 0x84.
            payload.U8(static_cast<uint8_t>((face.inner << 7) | face.corners.size()));
            for (uint32_t c : face.corners) {
                if (wide) {
                    payload.U16(static_cast<uint16_t>(c));
                } else {
                    payload.U8(static_cast<uint8_t>(c));
                }
            }
        }
    }
    uint32_t previousA = 0;
    for (const FractureBond& b : bonds) {
        // These unsigned subtractions cannot wrap, because bonds are sorted by a and b is greater
        // than a.
        payload.Varint(b.a - previousA);
        payload.Varint(b.b - b.a - 1);
        previousA = b.a;
        const bool centroidOnGrid = CentroidOnGrid(b.centroid);
        const bool normalOnGrid = NormalOnGrid(b.normal);
        payload.U8(static_cast<uint8_t>((centroidOnGrid ? kBondCentroidOnGrid : 0) | (normalOnGrid ? kBondNormalOnGrid : 0)));
        payload.F32(b.area);
        if (centroidOnGrid) {
            for (int k = 0; k < 3; ++k) payload.I16(static_cast<int16_t>(std::ldexp(static_cast<double>(b.centroid[k]), -kBondCentroidExponent)));
        } else {
            payload.Vec3(b.centroid);
        }
        if (normalOnGrid) {
            // Rounded, unlike the centroid's plain cast: the float is just the nearest one to q /
            // 32767, so the product can land a hair below q, and a cast would then give a step too
            // few.
            for (int k = 0; k < 3; ++k) payload.I16(static_cast<int16_t>(std::lround(static_cast<double>(b.normal[k]) * 32767.0)));
        } else {
            payload.Vec3(b.normal);
        }
    }
    for (uint32_t a : anchors) payload.U32(a);

    const std::vector<std::byte>& body = payload.Data();
    // The header is magic, version, payload size and checksum. The checksum covers the payload
    // alone.
    Writer file;
    file.Bytes(std::as_bytes(std::span(kMagic)));
    file.U32(kVersion);
    file.U32(static_cast<uint32_t>(body.size()));
    file.U32(Crc32(body));
    file.Bytes(body);
    return std::move(file.Data());
}

// Tests run from cheap to thorough: magic, version, size, checksum, sections and at last Finalize.
// A cut file would normally fail the checksum too, so its size is looked at first to give the more
// useful text. Returns null with fault set, or a finalized asset with fault empty.
std::shared_ptr<FractureAsset> FractureAsset::Parse(std::span<const std::byte> bytes, std::string& fault) {
    fault.clear();
    if (bytes.size() < kHeaderSize) {
        fault = "truncated in the header (" + std::to_string(bytes.size()) + " of 16 bytes)";
        return nullptr;
    }
    if (!std::equal(kMagic.begin(), kMagic.end(), bytes.begin(),
                    [](char c, std::byte b) { return static_cast<std::byte>(c) == b; })) {
        fault = "bad magic (not a fracture model)";
        return nullptr;
    }
    Reader header(bytes.subspan(4, kHeaderSize - 4));
    const uint32_t version = header.U32();
    const uint32_t payloadSize = header.U32();
    const uint32_t storedCrc = header.U32();
    if (version < kOldestVersion || version > kVersion) {
        fault = "unknown version " + std::to_string(version) + " (this build reads versions " +
                std::to_string(kOldestVersion) + " to " + std::to_string(kVersion) + ")";
        return nullptr;
    }
    const std::span<const std::byte> available = bytes.subspan(kHeaderSize);
    if (available.size() < payloadSize) {
        // Find the section the cut falls in, reading only what is there.
        auto scratch = std::make_shared<FractureAsset>();
        Reader probe(available);
        std::string ignored;
        // The section in which the probe stops goes into the message; faults in the content are
        // dropped, as the file is refused either way. When the sections fit in the bytes present,
        // there is no section to name and the sizes are reported alone.
        const bool complete = ReadPayload(probe, version, *scratch, ignored);
        const std::string sizes = "(file is " + std::to_string(bytes.size()) + " bytes, header says " +
                                  std::to_string(kHeaderSize + static_cast<uint64_t>(payloadSize)) + ")";
        fault = complete ? "truncated " + sizes
                         : "truncated in the " + std::string(probe.SectionName()) + " section " + sizes;
        return nullptr;
    }
    if (available.size() > payloadSize) {
        fault = std::to_string(available.size() - payloadSize) + " unexpected bytes after the payload";
        return nullptr;
    }
    const uint32_t crc = Crc32(available);
    if (crc != storedCrc) {
        fault = "checksum mismatch (stored " + Hex(storedCrc) + ", computed " + Hex(crc) + ")";
        return nullptr;
    }
    auto asset = std::make_shared<FractureAsset>();
    Reader reader(available);
    if (!ReadPayload(reader, version, *asset, fault)) {
        // ReadPayload sets fault for bad content and leaves it empty when the bytes ran out, so
        // the empty case gets its text here.
        if (!fault.empty()) return nullptr;
        fault = "the " + std::string(reader.SectionName()) + " section runs past the end of the payload";
        return nullptr;
    }
    // The counts can describe less than the payload holds even when size and checksum agree, so
    // leftovers are refused separately.
    if (reader.Remaining() != 0) {
        fault = std::to_string(reader.Remaining()) + " unused bytes at the end of the payload";
        return nullptr;
    }
    fault = asset->Finalize();
    if (!fault.empty()) return nullptr;
    return asset;
}

// --- files and resources ----------------------------------------------------------------------

std::shared_ptr<FractureAsset> FractureAsset::LoadFile(const std::filesystem::path& file) {
    std::string text;
    if (!rt::ReadFileText(file, text)) {
        rt::Log::Error("[FractureAsset] " + file.string() + ": cannot read the file");
        return nullptr;
    }
    std::string fault;
    // The string is just a byte buffer here. Parse copies what it takes, so the asset does not
    // depend on it afterwards.
    auto asset = Parse(std::as_bytes(std::span(text.data(), text.size())), fault);
    if (!asset) rt::Log::Error("[FractureAsset] " + file.string() + ": " + fault);
    return asset;
}

bool FractureAsset::WriteFile(const std::filesystem::path& file) const {
    const std::vector<std::byte> bytes = Serialize();
    std::filesystem::path temp = file;
    // Written beside the target under its name plus .tmp, then renamed over it. Until the rename
    // the old file keeps its content, and sharing a directory spares the rename from crossing
    // volumes.
    temp += ".tmp";
    {
        // The stream closes at the end of this block, before the rename; Windows normally refuses
        // to rename a file that is still open.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (out) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            rt::Log::Error("[FractureAsset] " + file.string() + ": cannot write the file");
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        rt::Log::Error("[FractureAsset] " + file.string() + ": cannot replace the file (" + ec.message() + ")");
        // Comes after the message has been logged, because it overwrites ec.
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

void FractureAsset::RegisterResourceLoader() {
    rt::Resources::RegisterLoader<FractureAsset>(
        {".frac.bytes"}, [](const std::filesystem::path& file, std::string_view) -> std::shared_ptr<rt::Asset> {
            return LoadFile(file);
        });
}

namespace {
struct LoaderRegistration {
    // Runs during static initialization, so no start-up code has to make the call. Whatever
    // RegisterLoader touches must already be usable at that point.
    LoaderRegistration() { FractureAsset::RegisterResourceLoader(); }
} loaderRegistration;
} // namespace

} // namespace kits::fracture
