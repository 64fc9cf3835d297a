#pragma once
// The engine's writer between the fake slave and a simulated data-port device, for the rigs.

#include "sim_dataport/DataPortDevice.h"
#include "support/FakeSlave.h"

#include <atomic>
#include <cstddef>

namespace tltest
{
/** Hands each frame the editor sent through the slave to the device, in order, as it comes, until
    stop is set: a bridge thread's body. `forwarded`, when given, counts the frames handed over. */
void bridgeEditorFrames (const FakeSlave& slave, TlSim::DataPortDevice& device, const std::atomic<bool>& stop,
                         std::atomic<std::size_t>* forwarded = nullptr);
} // namespace tltest
