// Second-generation streaming over interrupt endpoints on the stepped rig: the instruments' input
// units into the capture ring, the client's output in 7-frame units to the instrument, and input
// units whose counts do not fit their room.
#include "InterruptAudio.h"
#include "QVDevice.h"
#include "QVDeviceFile.h"
#include "QvDriverSM.h"
#include "StreamingFiles.h"
#include "UsbDriverRig.h"

#include "sim_usb/Instrument.h"
#include "sim_usb/KvbBulkInstrument.h"
#include "usbdriver/DeviceControls.h"
#include "usbdriver/StreamRecords.h"
#include "usbdriver/XSharedMemory.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace sim = kernel::sim;

namespace
{
constexpr uint32_t kClient = 7126;
constexpr uint64_t kBlockAddress = 0x7A2000000000ull;

struct Instrument
{
    const char* name;
    uint32_t in, out;
};

struct InterruptStream : ::testing::TestWithParam<Instrument>
{
    UsbDriverRig rig;
    int port = 0;
    QVKernelDevice* kd = nullptr;
    QVDevice* device = nullptr;
    std::shared_ptr<TlSim::Usb::Instrument> instrument;
    std::unique_ptr<uint8_t[]> block;
    PFILE_OBJECT asio = nullptr;
    PFILE_OBJECT driverFile = nullptr;
    int levelShift = 0; // bits the instrument sends its pattern below full level

    void SetUp() override { ASSERT_EQ (rig.load(), STATUS_SUCCESS); }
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
    void plug (const Instrument& i)
    {
        port = rig.attach (i.name);
        const auto* kind = TlSim::Usb::findKind (i.name);
        ASSERT_NE (kind, nullptr);
        levelShift = kind->inputLevelShift;
        kd = rig.kernelDevice (port);
        ASSERT_NE (kd, nullptr);
        device = kd->device();
        StreamFormat w = device->streamFormat();
        w.rate = 48000;
        w.inChannels = i.in;
        w.outChannels = i.out;
        w.inRes = w.outRes = 32;
        device->setChannels (w);
        kd = rig.kernelDevice (port);
        device = kd->device();
        ASSERT_EQ (device->streamFormat().inChannels, i.in);
        ASSERT_EQ (device->streamFormat().outChannels, i.out);
        instrument = std::dynamic_pointer_cast<TlSim::Usb::Instrument> (rig.bus().model (port));
        ASSERT_NE (instrument, nullptr);
    }
    NTSTATUS control (PFILE_OBJECT f, ULONG code, void* out, ULONG length)
    {
        sim::ScopedProcess p (kClient);
        ULONG_PTR ignored = 0;
        return rig.deviceControl (f, code, nullptr, 0, out, length, &ignored, 0x7E0000000000ull);
    }
    void startClient()
    {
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
        ASSERT_EQ (control (asio, QVIOCTL_TRANSMIT_STREAM_INFO_STRUCT, &r, sizeof r), STATUS_SUCCESS);
        memory().mNotificationThreshold = 64;
        memory().mAttachRequest = 1;
    }
    XSharedMemory& memory() { return *reinterpret_cast<XSharedMemory*> (block.get()); }
    QVDeviceFile* clientFile() const { return static_cast<KeFile*> (asio->FsContext)->mpDeviceFile; }
    AudioSM& capture() { return kd->driverSM()->captureRing(); }
    void writePattern (uint32_t from, uint32_t count)
    {
        const AudioSM::Geometry& g = clientFile()->ringGeometry();
        std::vector<int32_t> frames (size_t (count) * g.channels);
        for (uint32_t i = 0; i < count; ++i)
            for (uint32_t ch = 0; ch < g.channels; ++ch)
                frames[size_t (i) * g.channels + ch] = TlSim::Usb::testSample (int (ch), from + i, 32) >> 8;
        AudioSM::writeFrames (memory().mAudio, g, frames.data(), count, nullptr);
    }
    // Frames of the capture ring written so far that are off the pattern.
    uint32_t captureOffPattern()
    {
        const AudioSM::Geometry& g = kd->driverSM()->captureGeometry();
        const uint32_t written = capture().mWritePosition;
        const int32_t* s = reinterpret_cast<const int32_t*> (capture().mSamples);
        uint32_t bad = 0;
        for (uint32_t n = 0; n < written && n < g.frames; ++n)
            for (uint32_t ch = 0; ch < g.channels; ++ch)
                bad += s[size_t (n) * g.channels + ch] != (TlSim::Usb::testSample (int (ch), n, 32) >> levelShift) ? 1 : 0;
        return bad;
    }
};

} // namespace

TEST_P (InterruptStream, InputUnitsReachTheRingAndOutputUnitsTheInstrument)
{
    plug (GetParam());
    sim::clearDebugLines();
    startClient();
    ASSERT_TRUE (device->mStreamingStarted);
    EXPECT_TRUE (sim::hasDebugLine ("QVDevice::interruptAudioRun"));
    EXPECT_EQ (device->mStreamingParams.mPendingIn, 4u);
    rig.bus().stepFrames (20);
    const uint32_t start = memory().mAudio.mWritePosition;
    writePattern (start, 8000);
    instrument->resetOutputCheck();
    rig.bus().stepFrames (100);
    EXPECT_GT (capture().mWritePosition, 48u * 100);
    EXPECT_EQ (captureOffPattern(), 0u);
    const auto check = instrument->audioCheck();
    EXPECT_GE (check.verified, 48u * 80) << "silent " << check.silent << " bad " << check.badSamples;
    EXPECT_EQ (check.badSamples, 0u);
    EXPECT_EQ (check.headerErrors, 0u);
    EXPECT_EQ (check.countBreaks, 0u);
    EXPECT_EQ (device->mInterruptBadUnits, 0u);
}

INSTANTIATE_TEST_SUITE_P (SecondGeneration, InterruptStream,
                          ::testing::Values (Instrument { "korrim2", 12, 12 }, Instrument { "brenvik", 12, 2 },
                                             Instrument { "ardelon", 4, 4 }),
                          [] (const ::testing::TestParamInfo<Instrument>& i) { return std::string (i.param.name); });

// The format the configuration put in force (and the client confirmed) is the one the stream runs
// and the one the stream state reports: the presence check at the stream's start reads the device
// descriptor again, and that read must not reload the stored settings over it.
TEST_F (InterruptStream, TheStreamStateMatchesTheStreamAfterThePresenceCheck)
{
    plug (Instrument { "korrim2", 12, 12 });
    startClient();
    ASSERT_TRUE (device->mStreamingStarted);
    EXPECT_TRUE (device->isDevicePresent());
    StreamSettings state {};
    ASSERT_EQ (control (asio, QVIOCTL_READ_STREAM_STATE, &state, sizeof state), STATUS_SUCCESS);
    EXPECT_EQ (state.channels.inChannels, 12u);
    EXPECT_EQ (state.channels.outChannels, 12u);
    EXPECT_EQ (state.channels.inRes, 32u);
    EXPECT_EQ (state.channels.outRes, 32u);
    EXPECT_EQ (kd->driverSM()->captureGeometry().channels, 12u);
    EXPECT_EQ (clientFile()->ringGeometry().channels, 12u);
    rig.bus().stepFrames (20);
    EXPECT_GT (capture().mWritePosition, 0u);
    EXPECT_EQ (captureOffPattern(), 0u);
}

// Garbled input units: counts that do not fit their room give no frames and are counted; whatever
// the bytes say, nothing is read or written outside the transfer and the buffers, and the stream goes on.
TEST_F (InterruptStream, CorruptedInputUnitsAreSkippedAndTheStreamGoesOn)
{
    plug (Instrument { "korrim2", 12, 12 });
    startClient();
    ASSERT_TRUE (device->mStreamingStarted);
    rig.bus().stepFrames (20);
    rig.bus().injectFault (port, usb::Fault::corruptInPackets, 0x81);
    rig.bus().stepFrames (50);
    EXPECT_GT (device->mInterruptBadUnits, 0u);
    rig.bus().clearFaults (port);
    // Requests in flight still hold units garbled before the fault ended.
    rig.bus().stepFrames (10);
    const uint32_t before = capture().mWritePosition;
    const uint32_t badBefore = device->mInterruptBadUnits;
    rig.bus().stepFrames (30);
    EXPECT_TRUE (device->mStreamingStarted || sim::hasDebugLine ("irqlOnStreamBroken"));
    EXPECT_GT (capture().mWritePosition, before);
    EXPECT_EQ (device->mInterruptBadUnits, badBefore);
}

// The chip's DMA input mode goes through its input-select byte: read, bit 5 cleared for more than 16
// input channels (32-channel mode) or set otherwise, bit 4 always set, written back as the value.
TEST_F (InterruptStream, DmaInputModeIsWrittenThroughTheInputSelectByte)
{
    port = rig.attach ("kvbbulk");
    kd = rig.kernelDevice (port);
    ASSERT_NE (kd, nullptr);
    device = kd->device();
    auto kvb = std::dynamic_pointer_cast<TlSim::Usb::KvbBulkInstrument> (rig.bus().model (port));
    ASSERT_NE (kvb, nullptr);
    struct Case
    {
        uint32_t channels, mode;
        uint8_t bit5;
    };
    for (const Case c : { Case { 18, 32, 0x00 }, Case { 16, 16, 0x20 }, Case { 2, 16, 0x20 }, Case { 32, 32, 0x00 } })
    {
        const size_t before = kvb->inputSelectWrites().size();
        EXPECT_EQ (device->setDmaInputMode (c.channels), c.mode) << c.channels;
        const auto writes = kvb->inputSelectWrites();
        ASSERT_EQ (writes.size(), before + 1) << c.channels;
        EXPECT_EQ (writes.back() & 0x30, 0x10 | c.bit5) << c.channels;
    }
    // The current format's 8 input channels: 16-channel mode, 8 input and 10 output frames per block.
    device->selectDmaInputMode();
    EXPECT_EQ (device->mSelectedDMAInputChannels, device->streamFormat().inChannels > 16 ? 32u : 16u);
    EXPECT_EQ (device->mRtsBulkInFramesPerBlock, device->streamFormat().inChannels > 16 ? 4u : 8u);
    EXPECT_EQ (device->mRtsBulkOutFramesPerBlock, 10u);
}
