/*
 * Parses the text of a mesh file and checks it completely before building anything, so a fault
 * gives one logged message and nullptr, not a partial mesh. The checks run from the outside in:
 * JSON syntax, header, array shapes, then each number. What passes goes to
 * Mesh::FromTrianglesFlat, which makes the face normals and the default white colour.
 */
#include "rt/render/MeshFile.h"

#include "rt/core/JsonFault.h"
#include "rt/core/Log.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace rt {
namespace {

using nlohmann::json;

// Largest vertex count a mesh file may hold: far above any hand-made model, far below what would
// exhaust memory on a bad file.
constexpr size_t kMaxVertices = 1u << 20;

} // namespace

std::shared_ptr<Mesh> MeshFromJson(std::string_view text, std::string_view sourceName) {
    auto fail = [&](const std::string& fault) -> std::shared_ptr<Mesh> {
        Log::Error("[Mesh] " + std::string(sourceName) + ": " + fault);
        return nullptr;
    };
    json j;
    try {
        j = json::parse(text);
    } catch (const json::exception& e) {
        return fail("not JSON (" + JsonFaultText(e) + ")");
    }
    if (!j.is_object()) return fail("expected an object");
    if (!j.contains("format") || j["format"] != "mesh") return fail("\"format\" is not \"mesh\"");
    // The number must be written as an integer: 1 is accepted, 1.0 is not.
    if (!j.contains("version") || !j["version"].is_number_integer() || j["version"].get<int64_t>() != 1) {
        return fail("\"version\" is not 1");
    }
    // Pointers into `j`, which avoid copying large arrays and stay valid because `j` isn't
    // modified afterwards.
    const json* p = j.contains("positions") ? &j["positions"] : nullptr;
    const json* ix = j.contains("indices") ? &j["indices"] : nullptr;
    if (!p || !p->is_array()) return fail("\"positions\" is missing or not an array");
    if (!ix || !ix->is_array()) return fail("\"indices\" is missing or not an array");
    if (p->empty() || p->size() % 3 != 0) return fail("\"positions\" must hold x, y, z for one vertex or more");
    // Checked before the vector below is allocated, so the limit holds back the memory as well.
    if (p->size() / 3 > kMaxVertices) return fail("more than " + std::to_string(kMaxVertices) + " vertices");
    if (ix->empty() || ix->size() % 3 != 0) return fail("\"indices\" must hold three per triangle, one triangle or more");

    std::vector<glm::vec3> positions(p->size() / 3);
    for (size_t i = 0; i < p->size(); ++i) {
        const json& v = (*p)[i];
        if (!v.is_number() || !std::isfinite(v.get<double>())) {
            return fail("\"positions\"[" + std::to_string(i) + "] is not a finite number");
        }
        // Flat list to vertex and axis: entry 7 is vertex 2 (7 / 3), component 1 (7 % 3), its y.
        positions[i / 3][static_cast<int>(i % 3)] = v.get<float>();
    }
    std::vector<uint32_t> indices(ix->size());
    for (size_t i = 0; i < ix->size(); ++i) {
        const json& v = (*ix)[i];
        // The parser stores non-negative integers as unsigned, so -1 and 2.0 both fail here.
        // Comparing as 64 bits before the cast matters: 4294967296 would otherwise narrow to 0 and
        // name a real vertex.
        if (!v.is_number_unsigned() || v.get<uint64_t>() >= positions.size()) {
            return fail("\"indices\"[" + std::to_string(i) + "] names no vertex (there are " +
                        std::to_string(positions.size()) + ")");
        }
        indices[i] = static_cast<uint32_t>(v.get<uint64_t>());
    }
    return Mesh::FromTrianglesFlat(positions, indices);
}

} // namespace rt
