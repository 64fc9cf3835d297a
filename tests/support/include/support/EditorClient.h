#pragma once
// The editor's side of a fake engine: a remote device client on the real socket and shared-memory
// connections.

#include "ipc/RemoteDeviceClient.h"

#include <cstdint>
#include <memory>
#include <set>

namespace tltest
{
/** A client for the products (8 and 16 unless given) that talks to a master on 127.0.0.1:masterPort,
    with fake global preferences. Nothing is started yet. */
std::unique_ptr<RemoteDeviceClient> makeEditorClient (int masterPort, std::set<int32_t> productIds = { 8, 16 });
} // namespace tltest
