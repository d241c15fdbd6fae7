#pragma once
// A model cut from an OBJ file at start-up (ObjImport.h), kept in a cache folder by the hash of the
// file's content and of the cutting settings, so the next start with the same file reads the cut
// model instead of cutting it again.

#include "kits/fracture/FractureAsset.h"
#include "kits/fracture/ObjImport.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kits::fracture {

struct MeshModel {
    std::shared_ptr<FractureAsset> asset; // finalized
    bool fromCache = false;               // read from the cache rather than cut now
    std::filesystem::path cacheFile;      // where the cut model is kept
    std::vector<std::string> warnings;    // the import's warnings (none when read from the cache)
};

// The model of `objFile`. False with `fault` set to one line naming the file when the file cannot
// be read or used (ImportObj and BuildStructureAsset name the faults). A cache file that cannot be
// read is cut again; one that cannot be written is reported in `warnings` and the model is still
// returned. Main thread or any one thread at a time.
bool LoadMeshModel(const std::filesystem::path& objFile, const std::filesystem::path& cacheDir,
                   const ObjImportSettings& settings, MeshModel& out, std::string& fault);

// The hex SHA-256 of the OBJ text and the settings that shape the cut: the cache file's name.
std::string MeshModelKey(std::string_view objText, const ObjImportSettings& settings);

} // namespace kits::fracture
