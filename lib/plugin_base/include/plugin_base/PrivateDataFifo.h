#pragma once
// The instrument's private data between the device link's audio thread and one reader: a byte ring
// with one producer and one consumer. Each index is stored only by its own side; the writer publishes
// its index after the copy (release) and the reader reads the data after loading it (acquire), and
// the other way round for the space the reader frees.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>

class PrivateDataFifo
{
public:
    static constexpr int32_t capacity = 8192;
    /** One byte always stays empty, so full and empty differ. */
    static constexpr int32_t maxHeld = capacity - 1;

    /** All count bytes, or none when fewer are free: false then. A count of 0 writes nothing and is
        true. Never blocks, locks or allocates (writer side only). */
    bool write (const uint8_t* bytes, int32_t count) noexcept
    {
        if (count <= 0)
            return count == 0;
        if (bytes == nullptr)
            return false;
        const int32_t w = writeIndex.load (std::memory_order_relaxed);
        const int32_t r = readIndex.load (std::memory_order_acquire);
        if (count > freeSpace (r, w))
            return false;
        const int32_t first = std::min (count, capacity - w);
        std::memcpy (data.data() + w, bytes, (size_t) first);
        std::memcpy (data.data(), bytes + first, (size_t) (count - first));
        writeIndex.store ((w + count) % capacity, std::memory_order_release);
        return true;
    }

    /** Moves up to maxBytes of the held bytes, oldest first, into destination; the number moved
        (reader side only). */
    int32_t drain (uint8_t* destination, int32_t maxBytes) noexcept
    {
        if (destination == nullptr || maxBytes <= 0)
            return 0;
        const int32_t r = readIndex.load (std::memory_order_relaxed);
        const int32_t w = writeIndex.load (std::memory_order_acquire);
        const int32_t count = std::min (used (r, w), maxBytes);
        const int32_t first = std::min (count, capacity - r);
        std::memcpy (destination, data.data() + r, (size_t) first);
        std::memcpy (destination + first, data.data(), (size_t) (count - first));
        readIndex.store ((r + count) % capacity, std::memory_order_release);
        return count;
    }

    /** The bytes held now (either side; a snapshot). */
    int32_t getNumReady() const noexcept
    {
        return used (readIndex.load (std::memory_order_acquire), writeIndex.load (std::memory_order_acquire));
    }
    int32_t getFreeSpace() const noexcept
    {
        return freeSpace (readIndex.load (std::memory_order_acquire), writeIndex.load (std::memory_order_acquire));
    }

private:
    static int32_t used (int32_t r, int32_t w) noexcept { return w >= r ? w - r : w - r + capacity; }
    static int32_t freeSpace (int32_t r, int32_t w) noexcept { return capacity - used (r, w) - 1; }

    std::atomic<int32_t> readIndex { 0 };
    std::atomic<int32_t> writeIndex { 0 };
    std::array<uint8_t, capacity> data {};
};
