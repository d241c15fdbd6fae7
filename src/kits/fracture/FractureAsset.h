#pragma once
// A pre-fractured model: convex pieces, the bonds between touching pieces and the pieces that rest
// on the ground, in flat arrays an island search can walk quickly. Written by tools/prefracture,
// read at run time from "<resource path>.frac.bytes" (Resources::Load<FractureAsset>("Models/Model01")).
//
// Frames and units: metres and kilograms; the model frame is the model root's local frame
// (left-handed, +X right, +Y up, +Z forward, ground at y = 0). A piece's vertices are in the
// piece frame: the model axes with the origin moved to the piece's centroid, so a piece object
// placed at `centroid` under the model root shows the piece where it was cut. For every triangle,
// cross(v1 - v0, v2 - v0) points outward (clockwise seen from outside in the left-handed world).
//
// File layout, version 3 (little-endian; floats are IEEE-754 binary32):
//   header   "FRAC", u32 version (3), u32 payload size, u32 CRC-32 (IEEE) of the payload
//   counts   u32 name length, pieces, vertices, triangles, bonds, anchors
//   name     name length bytes of printable ASCII
//   pieces   per piece: u32 vertex count, u32 face count, u8 vertex grid, f32×3 centroid,
//            f32 volume, f32 mass, f32×6 inertia (xx yy zz xy xz yz), u32 colour 0xRRGGBBAA
//   vertices piece after piece; grid 0: f32×3 each; grid g: i16×3 each, in steps of 2^(g-128) m
//            (the finest power-of-two step that holds the piece's largest coordinate in 32767)
//   faces    piece after piece: u8 head (bit 7: the face lies on a fracture cut, hidden while its
//            pieces hold together; bits 0-6: corners, 3..127), then the corners as indices into the
//            piece's vertices, u8 each when the piece has at most 256 vertices, else u16. A face is
//            a fan: corners c0 c1 c2 c3 ... are the triangles (c0 c1 c2), (c0 c2 c3), ...
//   bonds    sorted by (a, b), a < b: varint a minus the previous bond's a, varint b - a - 1, u8
//            grids (bit 0: centroid on its grid, bit 1: normal on its grid), f32 area, centroid
//            (i16×3 in steps of 2^-10 m, or f32×3), normal (i16×3 in steps of 1/32767, or f32×3);
//            varints are LEB128 in their shortest form, at most five bytes
//   anchors  u32 piece index each, strictly increasing
// Only the form the writer makes is read (floats only where no grid holds a piece, each fan as
// long as it can be), so a file that loads writes back to the same bytes.
// Versions 1 and 2 still load. Version 2 had, instead of the face count, grid and faces: u32
// triangle count per piece, f32×3 vertices, u16×3 triangles and a u8 inner flag per triangle;
// version 1 the same without the inner flags (every triangle on the surface).
// Everything else (vertex and triangle offsets, triangle normals, piece bounds, the model bounds,
// the adjacency and the anchored flags) is derived on load by Finalize.

#include "rt/core/Resources.h"

#include <glm/glm.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kits::fracture {

struct FracturePiece {
    // Stored.
    uint32_t vertexCount = 0;   // 4..65535
    uint32_t triangleCount = 0; // at least 4
    glm::vec3 centroid{0.0f};   // model frame, m
    float volume = 0.0f;        // m³, > 0
    float mass = 0.0f;          // kg (density × volume), > 0
    glm::mat3 inertia{0.0f};    // kg m², about the centroid, model axes; symmetric
    uint32_t color = 0xFFFFFFFFu; // 0xRRGGBBAA, the colour of the solid it was cut from

    // Derived by Finalize.
    uint32_t firstVertex = 0;   // into FractureAsset::vertices
    uint32_t firstTriangle = 0; // into FractureAsset::triangles (and triangleNormals)
    glm::vec3 boundsMin{0.0f};  // piece frame
    glm::vec3 boundsMax{0.0f};
};

// Two pieces that touch over a face; they stay together until a shot breaks the bond.
struct FractureBond {
    uint32_t a = 0;            // a < b
    uint32_t b = 0;
    float area = 0.0f;         // contact area, m², > 0
    glm::vec3 centroid{0.0f};  // centre of the contact, model frame
    glm::vec3 normal{0.0f};    // unit, from piece a towards piece b
};

using FractureTriangle = std::array<uint16_t, 3>;

class FractureAsset : public rt::Asset {
public:
    static constexpr uint32_t kVersion = 3;       // the version Serialize writes
    static constexpr uint32_t kOldestVersion = 1; // the oldest version Parse reads
    static constexpr size_t kHeaderSize = 16;
    static constexpr size_t kMaxNameLength = 255;

    // --- Stored content; the tool fills these and calls Finalize. ---
    std::string name;
    std::vector<FracturePiece> pieces;
    std::vector<glm::vec3> vertices;
    std::vector<FractureTriangle> triangles;
    // One per triangle: 1 on a fracture cut, 0 on the solid's surface. Left empty, Finalize fills
    // it with zeros (a model with no inner faces).
    std::vector<uint8_t> innerTriangles;
    std::vector<FractureBond> bonds;
    std::vector<uint32_t> anchors; // indices of the pieces resting on the ground

    // Checks the stored content and derives everything else. Returns an empty string when the
    // asset is sound, else one sentence naming the fault (the asset is then unusable).
    std::string Finalize();
    bool IsFinalized() const { return m_finalized; }

    // --- Derived; valid once Finalize succeeded. ---
    std::span<const glm::vec3> TriangleNormals() const { return m_triangleNormals; } // unit, outward
    std::span<const glm::vec3> PieceVertices(uint32_t piece) const;
    std::span<const FractureTriangle> PieceTriangles(uint32_t piece) const;
    std::span<const glm::vec3> PieceTriangleNormals(uint32_t piece) const;
    std::span<const uint8_t> PieceInnerTriangles(uint32_t piece) const;
    // Compressed adjacency: the neighbours of piece i are AdjacentPieces()[AdjacencyOffsets()[i] ..
    // AdjacencyOffsets()[i + 1]), in increasing order, and AdjacentBonds() names the bond of each.
    std::span<const uint32_t> AdjacencyOffsets() const { return m_adjacencyOffsets; } // pieces + 1
    std::span<const uint32_t> AdjacentPieces() const { return m_adjacentPieces; }     // 2 × bonds
    std::span<const uint32_t> AdjacentBonds() const { return m_adjacentBonds; }
    std::span<const uint32_t> Neighbours(uint32_t piece) const;
    std::span<const uint32_t> NeighbourBonds(uint32_t piece) const;
    // 1 for anchored pieces, else 0; one entry per piece.
    std::span<const uint8_t> Anchored() const { return m_anchored; }
    bool IsAnchored(uint32_t piece) const;
    glm::vec3 BoundsMin() const { return m_boundsMin; } // model frame
    glm::vec3 BoundsMax() const { return m_boundsMax; }
    float TotalMass() const { return m_totalMass; }

    // --- File form. ---
    // The file bytes of a finalized asset; deterministic.
    std::vector<std::byte> Serialize() const;
    // Reads file bytes. nullptr with `fault` set to one sentence when the bytes are not a sound
    // asset; never reads outside `bytes`, whatever they hold.
    static std::shared_ptr<FractureAsset> Parse(std::span<const std::byte> bytes, std::string& fault);
    // Reads a file; on any fault logs one error "[FractureAsset] <file>: <fault>" and returns nullptr.
    static std::shared_ptr<FractureAsset> LoadFile(const std::filesystem::path& file);
    // Writes Serialize() to `file` (through a temporary file renamed into place); logs and
    // returns false when it cannot.
    [[nodiscard]] bool WriteFile(const std::filesystem::path& file) const;

    // Registers the ".frac.bytes" loader with rt::Resources (done once at start-up by a static
    // initialiser; calling it again is harmless).
    static void RegisterResourceLoader();

private:
    bool m_finalized = false;
    std::vector<glm::vec3> m_triangleNormals;
    std::vector<uint32_t> m_adjacencyOffsets;
    std::vector<uint32_t> m_adjacentPieces;
    std::vector<uint32_t> m_adjacentBonds;
    std::vector<uint8_t> m_anchored;
    glm::vec3 m_boundsMin{0.0f};
    glm::vec3 m_boundsMax{0.0f};
    float m_totalMass = 0.0f;
};

// The model file stores a piece's vertices as int16 multiples of a power-of-two step, the finest
// that holds the piece's largest coordinate in 32767 steps, when they lie on it (else as floats).
// VertexGridExponent gives that step's exponent for the largest coordinate `maxAbs` (m), or
// INT_MAX when there is none; SnapToVertexGrid moves piece-frame vertices onto their grid (a
// fracture tool calls it before Finalize; at most half a step, under 16 µm for a 1 m piece) and
// returns false, leaving them unchanged, when no grid holds them.
int VertexGridExponent(double maxAbs);
bool SnapToVertexGrid(std::span<glm::vec3> local);
// Moves a bond's contact centre onto the file's 2^-10 m grid and its normal's components onto
// steps of 1/32767 (the normal stays unit length within 1e-4), so the file stores it in 13 bytes
// instead of 24.
void SnapBondToGrid(FractureBond& bond);

// CRC-32 (IEEE 802.3, reflected, as zlib computes it) of `bytes`.
uint32_t Crc32(std::span<const std::byte> bytes);

} // namespace kits::fracture
