#pragma once

// What the sampler's data objects reach of their owner, the device interface: its IO processor's
// realtime controller queue, its data worker's wake-up event and its command sender.

#include <cstdint>

namespace Brenvik
{

class BrenvikOwner
{
public:
    virtual ~BrenvikOwner() = default;

    /** One realtime controller item {index, object id, value} of a type and argument; false when the
        queue is full. */
    virtual bool queueControllerValue (std::uint8_t type, std::int32_t argument, std::uint16_t index, std::uint16_t objectId,
                                       std::int32_t value) = 0;
    /** One transaction with a payload in the device's byte order; true when it was written. */
    virtual bool sendTransaction (std::uint8_t command, std::uint8_t dataType, std::uint16_t argument, const void* bytes, int length) = 0;
    /** Wakes the data worker after a block was written. */
    virtual void wakeWorker() = 0;
};

} // namespace Brenvik
