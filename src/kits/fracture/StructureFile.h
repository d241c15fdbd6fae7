#pragma once
// Structure files: a model's convex solids as JSON content (format in docs/adding-content.md),
// read into a Structure and cut into a FractureAsset.
//
// Index: StructurePlan and its limits, ParseStructure, StructureText, BuildStructureAsset.

#include "kits/fracture/FractureAsset.h"
#include "kits/fracture/Structure.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kits::fracture {

inline constexpr int kMaxModelPieces = 5000;      // pieces one model may be cut into
inline constexpr int kMaxStructureSolids = 2000;  // solids one structure may list
inline constexpr double kMaxCoordinate = 1000.0;  // m from the origin, on every axis

struct StructurePlan {
    std::string title;          // stored in the asset ("Wall", "Snowman", ...)
    int pieces = 0;             // pieces shared, by volume, among the solids without their own count
    uint32_t seed = 1;          // seeds the scatter of Voronoi seeds
    double pieceHealth = 100.0; // health of every piece (the model template's Connectivity field)
    Structure structure;
    std::vector<int> solidLines; // per solid: its 1-based line in the file (0 when not from a file)
};

// Reads a structure file's text. False with `fault` set to one line naming `file`, the line or the
// solid, and the fault ("walls.json:12: solid 3 (left pier): overlaps ...") when the text is not
// JSON, a field is missing, unknown or out of range, a number is not finite or further than
// kMaxCoordinate, a shape is degenerate (an outline or hull too small, flat or not convex), two
// solids overlap, no solid stands on the ground (y = 0) or one reaches below it, or the piece
// count is zero or above kMaxModelPieces. `out` is complete only on success.
// `lines`, when not empty, gives the line to name for each entry of "solids" instead of its line in
// `text` (a structure made from another file names that file's lines).
bool ParseStructure(std::string_view text, const std::string& file, StructurePlan& out, std::string& fault,
                    std::span<const int> lines = {});

// The text of a structure file holding `document` (an object in the file's format): two-space
// indents, each solid on one line, ending in a newline.
std::string StructureText(const nlohmann::ordered_json& document);

// Cuts the structure into pieces: seeds per solid (see AllocateSeedCounts), scattered with `seed`
// (scattered again from the next seeds, up to four times, when a scatter cuts a sliver piece),
// each solid's cells bonded, pieces of one solid a little varied in shade. nullptr with `fault`
// (naming `file`) when the fracture fails or a piece is not joined to the ground through bonds.
std::shared_ptr<FractureAsset> BuildStructureAsset(const StructurePlan& plan, const std::string& file,
                                                   std::string& fault);

} // namespace kits::fracture
