#pragma once
// Identity of CPU-side render resources (meshes, textures) for the back ends' GPU caches.
// Every mesh and texture gets a process-unique id and a version that rises with each change of its
// content; a GPU back end uploads again when the version moved and frees its copy once the
// resource was retired (destroyed). Retirements are recorded only while a GPU back end lives, so
// headless runs keep nothing. Main thread only.

#include <cstdint>
#include <vector>

namespace rt::render::detail {

uint64_t NewResourceId();
void RetireResource(uint64_t id);
// Ids retired since the last call.
std::vector<uint64_t> TakeRetiredResources();
// A GPU back end counts itself in while it lives.
void AddGpuBackEnd();
void RemoveGpuBackEnd();

} // namespace rt::render::detail
