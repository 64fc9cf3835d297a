/*
 * Checks a byte ring through its write, drain and fill counts, first on one thread and then with a
 * writer and a reader running at once. Known byte sequences go in and whatever comes out is
 * compared with them, so a lost, repeated or reordered byte shows up as a mismatch. Each test
 * builds its own ring, so none depends on another's leftovers.
 */
#include "plugin_base/PrivateDataFifo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// Neighbouring bytes differ by 13 modulo 251, so the sequence repeats only every 251 bytes and a
// shift by 8192 (160 modulo 251) still shows.
std::vector<uint8_t> pattern (size_t n, int seed)
{
    std::vector<uint8_t> bytes (n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = (uint8_t) ((i * 13 + (size_t) seed) % 251);
    return bytes;
}

// One drain is enough because the buffer is as large as the ring; an empty ring gives an empty
// vector.
std::vector<uint8_t> drainAll (PrivateDataFifo& fifo)
{
    std::vector<uint8_t> out (PrivateDataFifo::capacity);
    out.resize ((size_t) fifo.drain (out.data(), (int32_t) out.size()));
    return out;
}
} // namespace

TEST (PrivateDataFifo, HoldsAtMostOneByteLessThanItsCapacityAndRefusesWholeWrites)
{
    auto fifo = std::make_unique<PrivateDataFifo>();
    const auto full = pattern (8191, 1);
    EXPECT_TRUE (fifo->write (full.data(), (int32_t) full.size()));
    EXPECT_EQ (fifo->getNumReady(), 8191);
    EXPECT_EQ (fifo->getFreeSpace(), 0);

    const uint8_t one = 0xAB;
    EXPECT_FALSE (fifo->write (&one, 1)) << "the one free byte stays free";
    EXPECT_TRUE (fifo->write (&one, 0)) << "nothing to write always fits";
    EXPECT_EQ (drainAll (*fifo), full) << "a refused write leaves nothing behind";

    // A write larger than the free space is refused whole, also on an emptier ring.
    const auto part = pattern (5000, 2);
    ASSERT_TRUE (fifo->write (part.data(), (int32_t) part.size()));
    // 8191 - 5000 leaves 3191 bytes free, so 3192 is one too many and 3191 fits exactly.
    const auto tooMuch = pattern (3192, 3);
    EXPECT_FALSE (fifo->write (tooMuch.data(), (int32_t) tooMuch.size()));
    EXPECT_TRUE (fifo->write (tooMuch.data(), (int32_t) tooMuch.size() - 1));
    auto expected = part;
    expected.insert (expected.end(), tooMuch.begin(), tooMuch.end() - 1);
    EXPECT_EQ (drainAll (*fifo), expected);

    EXPECT_TRUE (fifo->write (nullptr, 0));
    EXPECT_FALSE (fifo->write (nullptr, 4));
    EXPECT_FALSE (fifo->write (&one, -1));
    EXPECT_EQ (fifo->getNumReady(), 0);
}

TEST (PrivateDataFifo, KeepsTheOrderAcrossTheWrapAndDrainsInPieces)
{
    auto fifo = std::make_unique<PrivateDataFifo>();
    // Moves both indices near the end, so that the next writes and reads wrap.
    const auto first = pattern (8000, 4);
    ASSERT_TRUE (fifo->write (first.data(), (int32_t) first.size()));
    ASSERT_EQ (drainAll (*fifo), first);

    // From index 8000, 192 bytes of a reach the end of the ring and the other 508 continue at its
    // start.
    const auto a = pattern (700, 5), b = pattern (3000, 6);
    ASSERT_TRUE (fifo->write (a.data(), (int32_t) a.size()));
    ASSERT_TRUE (fifo->write (b.data(), (int32_t) b.size()));
    std::vector<uint8_t> got;
    uint8_t piece[333];
    // 3700 bytes come out as eleven pieces of 333 and one of 37; the next drain returns 0 and ends
    // the loop.
    for (int32_t n; (n = fifo->drain (piece, (int32_t) sizeof piece)) > 0;)
        got.insert (got.end(), piece, piece + n);
    auto expected = a;
    expected.insert (expected.end(), b.begin(), b.end());
    EXPECT_EQ (got, expected);
    EXPECT_EQ (fifo->drain (piece, 0), 0);
    EXPECT_EQ (fifo->drain (nullptr, 10), 0);
}

TEST (PrivateDataFifo, OneWriterAndOneReaderOnTheirOwnThreadsSeeEveryAcceptedByteInOrder)
{
    auto fifo = std::make_unique<PrivateDataFifo>();
    constexpr uint32_t total = 2'000'000;
    std::atomic<bool> writerDone { false };
    uint32_t accepted = 0;
    std::thread writer (
        [&]
        {
            uint32_t next = 0;
            uint8_t chunk[97];
            while (next < total)
            {
                const uint32_t n = std::min<uint32_t> (sizeof chunk, total - next);
                for (uint32_t i = 0; i < n; ++i)
                    chunk[i] = (uint8_t) (next + i);
                // A refused chunk leaves next unchanged, so the same bytes are built and offered
                // again.
                if (fifo->write (chunk, (int32_t) n))
                    next += n;
                else
                    std::this_thread::yield();
            }
            accepted = next;
            writerDone = true;
        });
    uint32_t seen = 0, wrong = 0;
    uint8_t buffer[1000];
    // The flag must be tested before the count: once it is set no more bytes can arrive, so an
    // empty ring is final.
    while (!writerDone || fifo->getNumReady() > 0)
    {
        const int32_t n = fifo->drain (buffer, (int32_t) sizeof buffer);
        for (int32_t i = 0; i < n; ++i, ++seen)
            wrong += buffer[i] != (uint8_t) seen ? 1 : 0;
    }
    writer.join();
    EXPECT_EQ (seen, accepted);
    EXPECT_EQ (wrong, 0u);
}
