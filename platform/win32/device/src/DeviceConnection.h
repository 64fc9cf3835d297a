// What the device calls share inside this library: requests on the process's one connection to the
// device host, and the blocks lent to it.
#pragma once

#include "win32/DevhostProtocol.h"
#include "win32/NtStatus.h"

#include <cstdint>
#include <vector>

namespace win32::detail
{

// One request and its reply; false when the host cannot be reached.
bool devhostCall (devhost::Op op, const devhost::Writer& body, std::vector<uint8_t>& reply, NTSTATUS& status, const int* fds = nullptr,
                  size_t fdCount = 0);
// The number of the current connection (connecting if need be); 0 when the host cannot be reached. A
// new number means the host has forgotten what this process lent on the one before.
uint64_t devhostGeneration();
// Lends again the blocks the current connection does not know (VirtualMemory.cpp).
void lendAgainAfterReconnect();

} // namespace win32::detail
