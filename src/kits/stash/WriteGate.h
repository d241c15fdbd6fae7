#pragma once
// The gate every container write passes before it reaches the storage: the seam at which a test
// stands in for the process being killed between two writes (a gate that lets N writes through
// and stops every later one leaves the storage exactly as a crash after the Nth write would).
//
// A stopped write never reaches the storage; Container::Save reports it as StorageUnavailable
// ("the write was stopped"), as a storage that cannot take the write now. No gate (the default)
// lets every write through. Main thread only, like the containers.

#include <functional>
#include <string_view>

namespace kits::stash {

// Called with the container's name before each of its storage writes; false stops that write.
using WriteGate = std::function<bool(std::string_view container)>;

// Installs `gate` for every container (an empty function removes it).
void SetWriteGate(WriteGate gate);
// True when no gate is installed or the installed one lets this write of `container` through.
bool WritePasses(std::string_view container);

} // namespace kits::stash
