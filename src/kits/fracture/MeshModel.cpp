/*
 * Turns an OBJ file into a finalized fracture asset, cutting it only when no usable cached copy
 * exists. LoadMeshModel reads the text, hashes it with the settings into a file name, and returns
 * the cached asset if that loads. Otherwise it imports and builds the model, then writes it under
 * the same name. The caller's result is filled only on success.
 */
#include "kits/fracture/MeshModel.h"

#include "rt/core/Resources.h"

#include <openssl/evp.h>

#include <cstdio>
#include <system_error>

namespace kits::fracture {

namespace {
// Bumped whenever cutting the same file would give another model (the fracture code changed).
constexpr const char* kCutVersion = "mesh-model-1";
} // namespace

std::string MeshModelKey(std::string_view objText, const ObjImportSettings& settings) {
    char shape[160];
    // %.17g writes two different doubles as different texts, so even the smallest change of a
    // setting changes the key. Raising the asset version does too, which leaves files cut under
    // the old one unused.
    std::snprintf(shape, sizeof shape, "%s|%.17g|%d|%.17g|%u|%.17g|%u", kCutVersion, settings.size, settings.pieces,
                  settings.pieceHealth, settings.seed, settings.maxCoordinate, FractureAsset::kVersion);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    const bool ok = context && EVP_DigestInit_ex(context, EVP_sha256(), nullptr) == 1 &&
                    EVP_DigestUpdate(context, shape, std::char_traits<char>::length(shape)) == 1 &&
                    EVP_DigestUpdate(context, objText.data(), objText.size()) == 1 &&
                    EVP_DigestFinal_ex(context, digest, &length) == 1;
    EVP_MD_CTX_free(context);
    if (!ok) length = 0; // no digest: an empty key, never found in the cache
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        // Two hex digits and the closing null; the 32 bytes of a SHA-256 digest become 64
        // characters.
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

bool LoadMeshModel(const std::filesystem::path& objFile, const std::filesystem::path& cacheDir,
                   const ObjImportSettings& settings, MeshModel& out, std::string& fault) {
    const std::string name = objFile.string();
    std::string text;
    if (!rt::ReadFileText(objFile, text)) {
        fault = name + ": cannot read the file";
        return false;
    }
    MeshModel result;
    const std::string key = MeshModelKey(text, settings);
    if (!key.empty()) {
        result.cacheFile = cacheDir / (key + ".frac.bytes");
        std::error_code ec;
        if (std::filesystem::is_regular_file(result.cacheFile, ec)) {
            // When this gives null, control falls through to a fresh cut, which is written to the
            // same path.
            result.asset = FractureAsset::LoadFile(result.cacheFile); // logs a damaged file
            if (result.asset) {
                result.fromCache = true;
                out = std::move(result);
                return true;
            }
        }
    }
    ObjStructure structure;
    if (!ImportObj(text, name, settings, structure, fault)) return false;
    result.warnings = structure.warnings;
    result.asset = BuildStructureAsset(structure.plan, name, fault);
    if (!result.asset) return false;
    if (!result.cacheFile.empty()) {
        std::error_code ec;
        // The error code is tested, not the return value, which is also false when the folder
        // already exists.
        std::filesystem::create_directories(cacheDir, ec);
        if (ec || !result.asset->WriteFile(result.cacheFile)) {
            result.warnings.push_back(name + ": the cut model cannot be kept in " + cacheDir.string() + "; it is cut again next time");
        }
    }
    out = std::move(result);
    return true;
}

} // namespace kits::fracture
