#pragma once
// A published stream's samples held for the display's render thread.

#include "plugin_base/SamplePublisher.h"

#include <array>
#include <atomic>

namespace Ardelon
{
/** Single-producer (publisher thread), single-consumer (render thread) FIFO of float samples. A delivery
    is stored whole or not at all. */
class SampleSubscriber : public SampleSubscriberIfc
{
public:
    static constexpr int capacity = 8192;
    static constexpr int maxHeld = capacity - 1;

    /** Stores all count samples, or none when they do not all fit. */
    void receiveSamples (const float* samples, int count) override;

    /** Samples held now (consumer side). */
    int getNumReady() const noexcept;
    /** Copies the oldest count samples to destination and removes them; false, taking nothing, when fewer
        are held. */
    bool read (float* destination, int count) noexcept;
    /** Empties the FIFO (both positions 0). */
    void clearFifo() noexcept;

private:
    std::array<float, capacity> buffer {};
    std::atomic<int> writePosition { 0 };
    std::atomic<int> readPosition { 0 };
};
} // namespace Ardelon
