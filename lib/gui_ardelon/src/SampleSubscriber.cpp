/*
 * A ring buffer that carries samples from one writing thread to one reading thread without a lock.
 * While samples flow, each side stores only its own position, with release, and loads the other's
 * with acquire, so the samples behind a position are visible once the position is.
 */
#include "gui_ardelon/SampleSubscriber.h"

#include <algorithm>

namespace Ardelon
{
namespace
{
// Adding capacity keeps the difference positive after a wrap: write 3 and read capacity - 2 give
// 5.
int heldBetween (int write, int read) noexcept { return (write - read + SampleSubscriber::capacity) % SampleSubscriber::capacity; }
} // namespace

void SampleSubscriber::receiveSamples (const float* samples, int count)
{
    if (samples == nullptr || count <= 0)
        return;
    const int write = writePosition.load (std::memory_order_relaxed);
    const int read = readPosition.load (std::memory_order_acquire);
    // Equal positions mean empty, so maxHeld has to stay below capacity. A block that doesn't fit
    // is dropped whole.
    if (count > maxHeld - heldBetween (write, read))
        return;
    const int first = std::min (count, capacity - write);
    std::copy (samples, samples + first, buffer.begin() + write);
    std::copy (samples + first, samples + count, buffer.begin());
    writePosition.store ((write + count) % capacity, std::memory_order_release);
}

int SampleSubscriber::getNumReady() const noexcept
{
    return heldBetween (writePosition.load (std::memory_order_acquire), readPosition.load (std::memory_order_relaxed));
}

bool SampleSubscriber::read (float* destination, int count) noexcept
{
    if (count <= 0)
        return count == 0;
    const int write = writePosition.load (std::memory_order_acquire);
    const int read = readPosition.load (std::memory_order_relaxed);
    // All or nothing: with too few samples, destination and position stay untouched.
    if (heldBetween (write, read) < count)
        return false;
    const int first = std::min (count, capacity - read);
    std::copy (buffer.begin() + read, buffer.begin() + read + first, destination);
    std::copy (buffer.begin(), buffer.begin() + (count - first), destination + first);
    readPosition.store ((read + count) % capacity, std::memory_order_release);
    return true;
}

void SampleSubscriber::clearFifo() noexcept
{
    // Stores both positions, so neither side may be running meanwhile.
    readPosition.store (0);
    writePosition.store (0);
}
} // namespace Ardelon
