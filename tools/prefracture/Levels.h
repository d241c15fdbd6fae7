#pragma once
// The twelve level models, in level order: each a structure of solids and how many pieces to cut
// it into. Later levels have more pieces and bulkier structures.

#include "Structure.h"

#include <cstdint>
#include <string>
#include <vector>

namespace prefracture {

struct LevelModel {
    std::string file;     // "Model01": names Models/Model01.frac.bytes and Prefabs/Model/Model01.json
    std::string title;    // stored in the asset ("Wall", "Snowman", ...)
    int targetPieces = 0; // the piece count aimed for; the result is within a few of it
    uint32_t seed = 0;    // seeds the scatter of Voronoi seeds
    double pieceHealth = 100.0; // health of every piece (the template's Connectivity "pieceHealth")
    Structure structure;
};

std::vector<LevelModel> BuildLevels();

} // namespace prefracture
