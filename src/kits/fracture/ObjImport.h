#pragma once
// Models from Wavefront OBJ files: each object ("o") or group ("g") of the file is one convex part
// of a structure. The parts are scaled together, turned into the model frame and stood on the
// ground, then read as a structure file (StructureFile.h) would be.
//
// What is read: "v" (x y z, an optional w ignored), "f" (corners "i", "i/t", "i//n", "i/t/n";
// negative indices count back from the last vertex), "o" and "g" (a new part), "usemtl" (the part's
// material, when it names one of the palette; else stone). "vt", "vn", "vp", "s", "l", "p" and
// "mtllib" are skipped; anything else is a fault.

#include "kits/fracture/StructureFile.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kits::fracture {

struct ObjImportSettings {
    double size = 5.0;          // m: the model's largest extent once scaled
    int pieces = 200;           // pieces shared among the parts by volume
    double pieceHealth = 30.0;  // health of every piece
    uint32_t seed = 1;          // seeds the scatter of Voronoi seeds
    double maxCoordinate = 1e6; // the furthest a vertex of the file may lie from its origin
};

struct ObjStructure {
    nlohmann::ordered_json document; // the structure file: one hull per part
    std::string text;                // StructureText(document)
    StructurePlan plan;              // what the structure file reads as
    std::vector<std::string> warnings; // one line each, naming the file, the line and the part
};

// Reads an OBJ file's text. False with `fault` set to one line naming `file`, the line (or part)
// and the fault: a statement that is not understood, a vertex without three finite numbers or
// further than settings.maxCoordinate, a face of fewer than three corners or naming a vertex that
// does not exist, no faces at all, a part whose corners do not span a volume, or any fault of the
// structure it makes (overlapping parts, a part not joined to the others, too many pieces). A part
// that is not convex is taken as its convex hull, with a warning naming it.
bool ImportObj(std::string_view text, const std::string& file, const ObjImportSettings& settings, ObjStructure& out,
               std::string& fault);

} // namespace kits::fracture
