// The shapes of the feedback and keep-alive requests: their packets and how far their next frame moves.
#include "QVDevice.h"
#include "QVDeviceFile.h"
#include "UsbDriverRig.h"

#include "usbdriver/DeviceControls.h"
#include "usbdriver/XSharedMemory.h"

#include <gtest/gtest.h>

#include <memory>

namespace sim = kernel::sim;

namespace
{
// Has a streaming device send one feedback or keep-alive request on demand and reads its URB back
// from the ring. The fixture loads the driver, and start() brings up an instrument with a client
// attached. Each test then disables the service thread's function, sets the next frame a little
// ahead of the bus, calls the request method at dispatch level and finds the block by that frame.
constexpr uint32_t kClient = 7017;
// The address the client passes to the driver for the shared block; the test itself reaches the
// same memory through its own pointer.
constexpr uint64_t kBlockAddress = 0x7A0000000000ull;

struct RequestShapes : ::testing::Test
{
    UsbDriverRig rig;
    int port = 0;
    QVKernelDevice* kd = nullptr;
    QVDevice* device = nullptr;
    // Has to outlive the range lent to the client, which TearDown withdraws before the members are
    // destroyed.
    std::unique_ptr<uint8_t[]> block;
    PFILE_OBJECT asio = nullptr;
    PFILE_OBJECT driverFile = nullptr;

    void SetUp() override { ASSERT_EQ (rig.load(), STATUS_SUCCESS); }
    // Also runs when start() gave up halfway, hence the null checks. The files are closed as the
    // client process, and its handles and ranges go before the driver is unloaded.
    void TearDown() override
    {
        {
            sim::ScopedProcess p (kClient);
            if (asio)
                rig.close (asio);
            if (driverFile)
                rig.close (driverFile);
        }
        sim::closeProcessHandles (kClient);
        sim::withdrawUserRanges (kClient);
        EXPECT_EQ (rig.unload(), 0u);
    }
    // Attaches the instrument and a streaming client: the stream starts.
    void start (const char* instrument)
    {
        port = rig.attach (instrument);
        kd = rig.kernelDevice (port);
        ASSERT_NE (kd, nullptr);
        device = kd->device();
        // Eight channels each way at 24 bits: a format both instruments offer.
        StreamFormat w = device->streamFormat();
        w.rate = 48000;
        w.inChannels = w.outChannels = 8;
        w.inRes = w.outRes = 24;
        device->setChannels (w);
        // Looked up again after the format change, so that the rest works with the kernel device
        // the port has now.
        kd = rig.kernelDevice (port);
        ASSERT_NE (kd, nullptr);
        device = kd->device();
        {
            sim::ScopedProcess p (kClient);
            ASSERT_EQ (rig.open (port, "", &driverFile), STATUS_SUCCESS);
            ASSERT_EQ (rig.open (port, "\\IO_ASIO", &asio), STATUS_SUCCESS);
        }
        block.reset (new uint8_t[XSharedMemory::kBytes]());
        sim::lendUserRange (kClient, kBlockAddress, XSharedMemory::kBytes, block.get(), [] {});
        StreamInfoRecord r {};
        r.mAttach = 1;
        r.mAddress = kBlockAddress;
        {
            sim::ScopedProcess p (kClient);
            ULONG_PTR ignored = 0;
            // The attach control starts the stream; the last line of this method checks it.
            ASSERT_EQ (rig.deviceControl (asio, QVIOCTL_TRANSMIT_STREAM_INFO_STRUCT, nullptr, 0, &r, sizeof r, &ignored, 0x7E0000000000ull),
                       STATUS_SUCCESS);
        }
        auto& memory = *reinterpret_cast<XSharedMemory*> (block.get());
        memory.mNotificationThreshold = 64;
        memory.mAttachRequest = 1;
        ASSERT_TRUE (device->mStreamingStarted);
    }
    // The block of the ring submitted for the start frame.
    static QVIsocRB* submittedAt (QVIsocRBRing& ring, uint32_t frame)
    {
        for (int32_t i = 0; i < ring.count(); ++i)
        {
            QVIsocRB& b = ring.block (i);
            // A released block can still carry an old start frame in its URB, so the frame counts
            // only while the block is claimed and submitted.
            if (b.useCount() > 0 && b.submitted() && b.urb()->UrbIsochronousTransfer.StartFrame == frame)
                return &b;
        }
        return nullptr;
    }
};

} // namespace

TEST_F (RequestShapes, AFeedbackRequestReadsFivePacketsAndItsNextFrameMovesByFive)
{
    start ("korrim");
    // The first generation has no feedback pipe: its input pipe stands in for one request.
    device->threadBank().disableThreadFunction();
    // Ahead of the bus, because a request for the current frame is already late and would fail at
    // once, leaving no submitted block to find.
    const uint32_t next = rig.bus().frame() + 10;
    {
        sim::ScopedIrql dpc (DISPATCH_LEVEL);
        device->mFeedbackPipe = device->m_pcInPipeIsoc;
        // Bound before the request, since the ring prepares its packets for the pipe it holds.
        device->mFeedbackRing.bindPipe (device->mFeedbackPipe);
        device->mNextFeedbackFrame = next;
        device->requestIOFeedback();
        // Taken away again at once, so that the device does not go on with a feedback pipe it does
        // not have; the request already sent stays in the ring.
        device->mFeedbackPipe = nullptr;
    }
    EXPECT_EQ (device->mNextFeedbackFrame, next + 5);
    QVIsocRB* b = submittedAt (device->mFeedbackRing, next);
    ASSERT_NE (b, nullptr);
    EXPECT_EQ (b->urb()->UrbIsochronousTransfer.NumberOfPackets, 5u);
}

TEST_F (RequestShapes, AKeepAliveRequestSendsFortyPacketsOfFourBytesAndItsNextFrameMovesByFive)
{
    start ("kvbbulk,keepalive=iso");
    ASSERT_TRUE (device->highSpeedBus());
    ASSERT_NE (device->m_pcOutPipeKeepAlive, nullptr);
    device->threadBank().disableThreadFunction();
    const uint32_t next = rig.bus().frame() + 20;
    {
        sim::ScopedIrql dpc (DISPATCH_LEVEL);
        device->mNextKeepAliveFrame = next;
        device->requestIOKeepAlive();
    }
    // At high speed a frame has 8 microframes, so 40 packets cover 40 / 8 = 5 frames.
    EXPECT_EQ (device->mNextKeepAliveFrame, next + 5);
    QVIsocRB* b = submittedAt (device->mKeepAliveRing, next);
    ASSERT_NE (b, nullptr);
    const URB_ISOCH_TRANSFER& t = b->urb()->UrbIsochronousTransfer;
    ASSERT_EQ (t.NumberOfPackets, 40u);
    EXPECT_EQ (t.TransferBufferLength, 160u);
    for (uint32_t i = 0; i < 40; ++i)
    {
        // Packets of 4 bytes without gaps: the last starts at 4 * 39 = 156 and ends at the 160
        // bytes of the transfer.
        EXPECT_EQ (t.IsoPacket[i].Offset, 4 * i) << i;
        EXPECT_EQ (t.IsoPacket[i].Length, 4u) << i;
    }
}
