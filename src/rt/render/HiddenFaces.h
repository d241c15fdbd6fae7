#pragma once
// Faces nobody can see in a merged model: where two of its pieces touch, each piece's face against
// the other's is covered by it, facing the other way. Such a triangle is hidden when it lies in the
// plane of triangles of other pieces facing the opposite way and those cover it (its corners, edge
// midpoints and centre all lie on them). Plain geometry: no GL; positions in world space.
//
// The tolerance (kPlaneTolerance) is that of a model's own cuts: faces a millimetre apart still
// touch. Pieces are whole meshes: a piece's own triangles never hide each other.

#include <glm/glm.hpp>

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace rt::render {

inline constexpr float kPlaneTolerance = 1e-3f; // m

// For each triangle (three indices into `positions`; triangle t belongs to piece trianglePiece[t]),
// whether another piece's faces cover it. Empty input, empty answer. With `involved`, also marks
// (indexed by piece, grown as needed) every piece that owns a hidden triangle or helps cover one:
// when such a piece moves, the hidden faces must be found again. With `covers`, the pairs (piece
// owning a hidden triangle, piece lying against it), sorted and each once: while every piece a
// piece is paired with stays where it is, that piece's hidden triangles stay hidden.
std::vector<bool> FindHiddenFaces(std::span<const glm::vec3> positions, std::span<const uint32_t> indices,
                                  std::span<const uint32_t> trianglePiece, std::vector<bool>* involved = nullptr,
                                  std::vector<std::pair<uint32_t, uint32_t>>* covers = nullptr);

} // namespace rt::render
