#pragma once
// The mesh file: a low-poly, flat-shaded mesh as JSON text with the extension ".mesh", loaded
// through rt::Resources (rt::Resources::Load<rt::Mesh>("Models/Gun/M1911_Metal")) and so usable
// as a MeshFilter's "mesh" field in templates:
//   { "format": "mesh", "version": 1,
//     "positions": [x0, y0, z0, x1, y1, z1, ...],   metres, the mesh's local space
//     "indices":   [a0, b0, c0, a1, b1, c1, ...] }  triangles, wound as rt::Mesh says
// Every triangle is drawn with its own face normal (the look of the game's cut pieces) and a white
// vertex colour; the material and the renderer's colour give it its colour.

#include "rt/render/Mesh.h"

#include <memory>
#include <string_view>

namespace rt {

// Parses the mesh file's text. On a fault logs "[Mesh] <sourceName>: <fault>" and returns nullptr.
std::shared_ptr<Mesh> MeshFromJson(std::string_view text, std::string_view sourceName);

} // namespace rt
