/*
 * Polls the slave's record of editor frames about every 200 microseconds and hands each new one to
 * the device in order of arrival, until the stop flag is set.
 */
#include "support/DeviceBridge.h"

#include <chrono>
#include <thread>

namespace tltest
{
void bridgeEditorFrames (const FakeSlave& slave, TlSim::DataPortDevice& device, const std::atomic<bool>& stop,
                         std::atomic<std::size_t>* forwarded)
{
    size_t seen = 0;
    while (!stop)
    {
        const auto frames = slave.framesFromEditor();
        for (; seen < frames.size(); ++seen)
            device.receive (frames[seen].data(), frames[seen].size());
        // Published after the delivery, so a waiter never counts a frame that the device has not
        // been given.
        if (forwarded != nullptr)
            *forwarded = seen;
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }
}
} // namespace tltest
