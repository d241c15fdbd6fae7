/*
 * Hands out ids counted up from 1 and queues those of retired resources in one process-wide state
 * while a back end is counted in.
 */
#include "rt/render/GpuResource.h"

namespace rt::render::detail {
namespace {

struct ResourceState {
    uint64_t nextId = 1;
    int gpuBackEnds = 0;
    std::vector<uint64_t> retired;
};

ResourceState& State() {
    static auto* state = new ResourceState(); // outlives static meshes destroyed at exit
    return *state;
}

} // namespace

uint64_t NewResourceId() { return State().nextId++; }

void RetireResource(uint64_t id) {
    ResourceState& s = State();
    if (s.gpuBackEnds > 0) s.retired.push_back(id);
}

std::vector<uint64_t> TakeRetiredResources() {
    std::vector<uint64_t> out;
    // Swapping empties the queue, so an id is handed out once.
    out.swap(State().retired);
    return out;
}

void AddGpuBackEnd() { ++State().gpuBackEnds; }

void RemoveGpuBackEnd() {
    ResourceState& s = State();
    if (--s.gpuBackEnds <= 0) {
        // The last back end has left, so nobody remains to take the queued ids.
        s.gpuBackEnds = 0;
        s.retired.clear();
    }
}

} // namespace rt::render::detail
