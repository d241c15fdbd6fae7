/*
 * Keeps one process-wide gate function that SetWriteGate replaces and WritePasses consults.
 */
#include "kits/stash/WriteGate.h"

namespace kits::stash {
namespace {

WriteGate& Gate() {
    // Never deleted, so it stays usable during static destruction.
    static auto* gate = new WriteGate();
    return *gate;
}

} // namespace

void SetWriteGate(WriteGate gate) { Gate() = std::move(gate); }

bool WritePasses(std::string_view container) {
    const WriteGate& gate = Gate();
    return !gate || gate(container);
}

} // namespace kits::stash
