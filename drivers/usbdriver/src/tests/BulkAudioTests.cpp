// Bulk audio slots: unit markers and control bytes, claims, the units taken once between the service
// and the completion, and the DMA input mode byte.
#include "BulkAudioRB.h"
#include "BulkRB.h"
#include "usbdescriptors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
uint32_t u32At (const uint8_t* p)
{
    uint32_t v;
    std::memcpy (&v, p, 4);
    return v;
}

struct Slot
{
    UsbPipe pipe { nullptr };
    BulkAudioRB rb;
    Slot (uint8_t address)
    {
        pipe.mEndpointAddress = address;
        pipe.mAttributes = UsbPipe::kBulk;
        pipe.mMaxPacketSize = 512;
        pipe.mPipeHandle = reinterpret_cast<USBD_PIPE_HANDLE> (uintptr_t (0x42));
        EXPECT_TRUE (rb.bind (2, &pipe));
    }
};
} // namespace

TEST (BulkAudioRB, InputRequestsCarryMarkersInEveryUnit)
{
    Slot s (0x86);
    EXPECT_FALSE (s.rb.bind (2, &s.pipe)) << "bound once";
    s.rb.armIn();
    ASSERT_NE (s.rb.data(), nullptr);
    ASSERT_TRUE (s.rb.prepareIn (5));
    const URB_BULK_OR_INTERRUPT_TRANSFER& t = s.rb.urb()->UrbBulkOrInterruptTransfer;
    EXPECT_EQ (t.TransferFlags, 1u);
    EXPECT_EQ (t.TransferBufferLength, BulkAudioRB::kDataBytes);
    EXPECT_EQ (t.Hdr.Length, 128u);
    for (uint32_t u : { 0u, 1u, 128u, 255u })
    {
        EXPECT_EQ (u32At (s.rb.data() + u * 512 + 504), 0xDEADBEEFu) << u;
        EXPECT_EQ (u32At (s.rb.data() + u * 512 + 508), 0xBAADF00Du) << u;
    }
    EXPECT_EQ (s.rb.mSequence, 5u);
    // In use, or its request not yet consumed: no second claim.
    EXPECT_FALSE (s.rb.prepareIn (6));
    s.rb.unuse();
    EXPECT_FALSE (s.rb.prepareIn (6)) << "the sequence is still set";
    s.rb.mSequence = 0;
    EXPECT_TRUE (s.rb.prepareIn (6));
}

TEST (BulkAudioRB, UnitsReceivedSoFarAreTakenOnceInChunks)
{
    Slot s (0x86);
    s.rb.armIn();
    ASSERT_TRUE (s.rb.prepareIn (1));
    // Units 0-9 arrived: their markers are overwritten by samples.
    std::memset (s.rb.data(), 0x11, 10 * 512);
    EXPECT_EQ (BulkAudioRB::receivedUnits (s.rb.data()), 10u);
    // A received unit whose samples happen to equal the markers does not hide the ones after it.
    std::memcpy (s.rb.data() + 4 * 512 + 504, s.rb.data() + 200 * 512 + 504, 8);
    EXPECT_EQ (BulkAudioRB::receivedUnits (s.rb.data()), 10u);
    EXPECT_EQ (BulkAudioRB::receivedUnits (s.rb.data(), 10), 10u);

    // The service takes 8-unit chunks while the request is in flight, the completion the rest.
    uint32_t first = 99;
    EXPECT_EQ (s.rb.takeUnits (10, 8, first), 8u);
    EXPECT_EQ (first, 0u);
    EXPECT_EQ (s.rb.takeUnits (10, 8, first), 2u);
    EXPECT_EQ (first, 8u);
    EXPECT_EQ (s.rb.takeUnits (10, 8, first), 0u) << "nothing is delivered twice";
    std::memset (s.rb.data(), 0x22, BulkAudioRB::kDataBytes);
    EXPECT_EQ (BulkAudioRB::receivedUnits (s.rb.data()), 256u);
    uint32_t total = 0, n;
    while ((n = s.rb.takeUnits (256, 8, first)) != 0)
    {
        EXPECT_EQ (first, 10 + total);
        EXPECT_LE (n, 8u);
        total += n;
    }
    EXPECT_EQ (total, 246u);
}

TEST (BulkAudioRB, OutputUnitsCarryTheControlFifoAndRepeatItsLastByte)
{
    Slot s (0x06);
    s.rb.armOut();
    ByteFifo fifo;
    const uint8_t control[3] = { 0x01, 0x02, 0x44 };
    ASSERT_EQ (fifo.write (control, 3), 3);
    uint8_t last = 0;
    ASSERT_TRUE (s.rb.prepareOut (1, fifo, last));
    const uint8_t* d = s.rb.data();
    EXPECT_EQ (s.rb.urb()->UrbBulkOrInterruptTransfer.TransferFlags, 0u);
    for (uint32_t u = 0; u < 256; ++u)
    {
        EXPECT_EQ (d[u * 512 + 480], 0xFD) << u;
        const uint8_t want = u < 3 ? uint8_t (control[u] | 0x18) : uint8_t (0x44 | 0x18);
        ASSERT_EQ (d[u * 512 + 481], want) << u;
    }
    // The next request with the FIFO still empty repeats the third byte everywhere.
    Slot next (0x06);
    next.rb.armOut();
    ASSERT_TRUE (next.rb.prepareOut (2, fifo, last));
    for (uint32_t u = 0; u < 256; ++u)
        ASSERT_EQ (next.rb.data()[u * 512 + 481], 0x5C) << u;
    // An output slot whose output sequence is still set is not claimed.
    s.rb.unuse();
    s.rb.mSequence = 0;
    EXPECT_FALSE (s.rb.prepareOut (3, fifo, last));
}

TEST (BulkAudioRB, DmaInputModeByte)
{
    struct Case
    {
        uint8_t read;
        uint32_t channels;
        bool blockFormat;
        uint8_t written;
        uint32_t mode;
    };
    const Case cases[] = {
        { 0x00, 18, false, 0x10, 32 }, { 0x20, 18, false, 0x10, 32 }, { 0x00, 18, true, 0x30, 32 },
        { 0x00, 16, false, 0x30, 16 }, { 0x81, 2, false, 0xB1, 16 },  { 0xFF, 32, false, 0xDF, 32 },
    };
    for (const Case& c : cases)
    {
        uint32_t mode = 0;
        EXPECT_EQ (dmaInputModeByte (c.read, c.channels, c.blockFormat, mode), c.written) << int (c.read) << " " << c.channels;
        EXPECT_EQ (mode, c.mode);
    }
}
