// Interrupt-endpoint request blocks: unit and request arithmetic, the rotation, and the maker's
// second-generation unit format in both directions.
#include "InterruptAudio.h"
#include "QVDevice.h"
#include "UsbDriverRig.h"
#include "usbdescriptors.h"

#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
UsbPipe makePipe (uint8_t address, uint8_t type, uint16_t maxPacket, uintptr_t handle = 0x99)
{
    UsbPipe p (nullptr);
    p.mEndpointAddress = address;
    p.mAttributes = type;
    p.mMaxPacketSize = maxPacket;
    p.mWMaxPacketSize = maxPacket;
    p.mPipeHandle = reinterpret_cast<USBD_PIPE_HANDLE> (handle);
    return p;
}
} // namespace

TEST (InterruptAudioBlock, UnitAndRequestSizes)
{
    UsbDriverRig rig;
    ASSERT_EQ (rig.load(), STATUS_SUCCESS);
    QVKernelDevice* kd = rig.kernelDevice (rig.attach ("korrim2"));
    ASSERT_NE (kd, nullptr);
    QVDevice* gen2 = kd->device();
    UsbPipe interruptIn = makePipe (0x81, UsbPipe::kInterrupt, 512);
    UsbPipe bulkIn = makePipe (0x81, UsbPipe::kBulk, 512);

    struct Case
    {
        const char* what;
        QVDevice* device;
        const UsbPipe* pipe;
        int32_t rate, channels, ms, framesPerBlock;
        int32_t spmf, unitBytes, samples, requestBytes, msStored;
    };
    const Case cases[] = {
        { "48 kHz stereo 1 ms", nullptr, nullptr, 48000, 2, 1, 0, 7, 56, 56, 448, 1 },
        { "the same on a second-generation interrupt pipe", gen2, &interruptIn, 48000, 2, 1, 0, 7, 88, 56, 704, 1 },
        { "second generation, not an interrupt pipe", gen2, &bulkIn, 48000, 2, 1, 0, 7, 56, 56, 448, 1 },
        { "0 ms becomes 1", nullptr, nullptr, 48000, 2, 0, 0, 7, 56, 56, 448, 1 },
        { "9 ms become 5", nullptr, nullptr, 48000, 2, 9, 0, 7, 56, 280, 2240, 5 },
        { "16 frames per block at 2 ms: k 6", nullptr, &bulkIn, 48000, 2, 2, 16, 16, 512, 96, 6 * 512, 2 },
        { "korrim2: 12 channels", gen2, &interruptIn, 48000, 12, 1, 0, 7, 7 * 48 + 32, 56, 8 * (7 * 48 + 32), 1 },
    };
    for (const Case& c : cases)
    {
        AudioInterruptRB b (c.device);
        b.setChannels (c.pipe, c.rate, c.channels, c.ms, c.framesPerBlock);
        EXPECT_EQ (b.samplesPerMicroframe(), c.spmf) << c.what;
        EXPECT_EQ (b.expectedEndpointBytes(), c.unitBytes) << c.what;
        EXPECT_EQ (b.samplesPerTransfer(), c.samples) << c.what;
        EXPECT_EQ (b.requestBytes(), c.requestBytes) << c.what;
        EXPECT_EQ (b.milliseconds(), c.msStored) << c.what;
    }
    EXPECT_EQ (rig.unload(), 0u);
}

TEST (InterruptAudioBlock, RotationTakesOnlyTheBlockAtTheIndex)
{
    UsbPipe out = makePipe (0x02, UsbPipe::kInterrupt, 512);
    InterruptAudio audio;
    audio.setPipe (&out);
    EXPECT_EQ (audio.transferSize(), 512);
    ASSERT_TRUE (audio.allocate (2));
    audio.prepare (48000, 2, 1, 0);
    EXPECT_EQ (audio.block (0).transferFlags(), USBD_SHORT_TRANSFER_OK);

    AudioInterruptRB* first = audio.next (1);
    ASSERT_EQ (first, &audio.block (0));
    const URB_BULK_OR_INTERRUPT_TRANSFER& t = first->urb()->UrbBulkOrInterruptTransfer;
    EXPECT_EQ (t.TransferBufferLength, 448u);
    EXPECT_EQ (t.TransferBuffer, first->data());
    EXPECT_EQ (t.PipeHandle, out.mPipeHandle);
    EXPECT_EQ (IoGetNextIrpStackLocation (first->irp())->Parameters.DeviceIoControl.IoControlCode, IOCTL_INTERNAL_USB_SUBMIT_URB);
    // Another length recomputes the request.
    AudioInterruptRB* second = audio.next (2);
    ASSERT_EQ (second, &audio.block (1));
    EXPECT_EQ (second->urb()->UrbBulkOrInterruptTransfer.TransferBufferLength, 896u);
    for (int i = 2; i < InterruptAudio::kBlocks; ++i)
        ASSERT_NE (audio.next (1), nullptr);
    // Back at block 0, still in use: no request even though block 1 is free now.
    second->unuse();
    EXPECT_EQ (audio.next (1), nullptr);
    EXPECT_EQ (audio.nextIndex(), 0);
    first->unuse();
    EXPECT_EQ (audio.next (1), first);

    // A block prepared while in use stays unusable until prepared again.
    audio.block (0).prepare (&out, false, 48000, 2, 1, 0);
    EXPECT_EQ (audio.block (0).data(), nullptr);
    for (int i = 0; i < InterruptAudio::kBlocks; ++i)
        if (audio.block (i).inUse())
            audio.block (i).unuse();
    audio.prepare (48000, 2, 1, 0);
    EXPECT_NE (audio.block (0).data(), nullptr);

    // No handle: nothing goes down.
    UsbPipe closed = makePipe (0x02, UsbPipe::kInterrupt, 512, 0);
    audio.setPipe (&closed);
    EXPECT_EQ (audio.next (1), nullptr);
    audio.term();
}

// A stop cancels the blocks on its thread while a completion re-arms the next block on another: the
// two meet only in time (the flag between them orders nothing), and the re-arm clears the cancel.
TEST (InterruptAudioBlock, AStopsCancelAndAReArmOnAnotherThreadMeet)
{
    UsbPipe in = makePipe (0x81, UsbPipe::kInterrupt, 512);
    InterruptAudio audio;
    audio.setPipe (&in);
    ASSERT_TRUE (audio.allocate (2));
    audio.prepare (48000, 2, 1, 0);

    std::atomic<bool> stopped { false };
    AudioInterruptRB* rearmed = nullptr;
    std::thread completion (
        [&]
        {
            tltest::waitUntil ([&] { return stopped.load (std::memory_order_relaxed); });
            rearmed = audio.next (1);
        });
    audio.cancelAll();
    const bool cancelledBefore = audio.block (0).cancelled();
    stopped.store (true, std::memory_order_relaxed);
    completion.join();

    EXPECT_TRUE (cancelledBefore);
    ASSERT_EQ (rearmed, &audio.block (0));
    EXPECT_TRUE (rearmed->inUse());
    EXPECT_FALSE (rearmed->cancelled());
    EXPECT_TRUE (audio.block (1).cancelled());
    EXPECT_EQ (audio.nextIndex(), 1);
    rearmed->unuse();
    audio.term();
}

TEST (InterruptUnits, OutputHeadersAndTheUnitLimit)
{
    EXPECT_EQ (InterruptUnits::outputUnits (41 * 88, 88), 40u);
    EXPECT_EQ (InterruptUnits::outputUnits (8 * 88, 88), 8u);
    EXPECT_EQ (InterruptUnits::outputUnits (100, 0), 0u);

    std::vector<uint8_t> data (3 * 88, 0xAA);
    const uint16_t end = InterruptUnits::writeOutputHeaders (data.data(), 3, 88, 0xFFF9);
    // 0xFFF9 + 7 wraps to 0; then 7, 14.
    const uint8_t expected[3][5] = { { 7, 255, 0x00, 0x00, 0 }, { 7, 255, 0x00, 0x07, 0 }, { 7, 255, 0x00, 0x0E, 0 } };
    for (int u = 0; u < 3; ++u)
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (data[size_t (u) * 88 + size_t (i)], expected[u][i]) << "unit " << u << " byte " << i;
    EXPECT_EQ (data[5], 0xAA) << "side bytes after the first are the fill's";
    EXPECT_EQ (end, 14);
}

TEST (InterruptUnits, InputUnitsComeFromTheReceivedBytesAndBadCountsAreSkipped)
{
    // Stereo units of 88 bytes: byte 0 the count, side bytes from 4, samples from 32.
    constexpr uint32_t kUnit = 88;
    std::vector<uint8_t> data (8 * kUnit, 0);
    const uint8_t counts[8] = { 6, 7, 0, 8, 255, 6, 7, 6 };
    for (int u = 0; u < 8; ++u)
        data[size_t (u) * kUnit] = counts[u];

    struct Case
    {
        const char* what;
        uint32_t received;
        uint32_t maxFrames;
        uint32_t frames, units, bad;
    };
    const Case cases[] = {
        { "all eight units", 8 * kUnit, 1000, 6 + 7 + 0 + 6 + 7 + 6, 8, 2 },
        { "a short transfer: only whole units", 3 * kUnit + 40, 1000, 13, 3, 0 },
        { "nothing received", 0, 1000, 0, 0, 0 },
        { "frames bounded by the room", 8 * kUnit, 13, 13, 8, 5 },
    };
    for (const Case& c : cases)
    {
        uint32_t taken = 0;
        const auto t = InterruptUnits::walkInput (data.data(), c.received, kUnit, 2, c.maxFrames,
                                                  [&] (const uint8_t* unit, uint32_t n)
                                                  {
                                                      EXPECT_GE (unit, data.data());
                                                      EXPECT_LE (unit + 32 + n * 8, data.data() + c.received);
                                                      taken += n;
                                                  });
        EXPECT_EQ (t.frames, c.frames) << c.what;
        EXPECT_EQ (taken, c.frames) << c.what;
        EXPECT_EQ (t.units, c.units) << c.what;
        EXPECT_EQ (t.badUnits, c.bad) << c.what;
    }
    // Twelve channels: 7 frames need 32 + 336 bytes; a smaller unit cannot hold them.
    std::vector<uint8_t> wide (200, 0);
    wide[0] = 7;
    EXPECT_EQ (InterruptUnits::walkInput (wide.data(), 200, 200, 12, 1000, [] (const uint8_t*, uint32_t) {}).badUnits, 1u);
}

TEST (InterruptOutHandlers, ControlTailsCarryPacedMidiBytes)
{
    ByteRing midi;
    const uint8_t bytes[3] = { 0x90, 0x40, 0x7F };
    midi.write (bytes, 3);
    MidiRatePattern pacing;
    pacing.build (48000, 8); // one slot, then eleven without
    std::vector<uint8_t> piece (1024, 0);
    EXPECT_EQ (InterruptOutHandlers::writeControlTailSingle (piece.data(), midi, pacing), 481u);
    EXPECT_EQ (piece[480], 0x90);
    EXPECT_EQ (piece[481], 0xFD);
    EXPECT_EQ (InterruptOutHandlers::writeControlTailDouble (piece.data(), midi, pacing), 915u);
    EXPECT_EQ (piece[432], 0xFD) << "no slot: no MIDI byte";
    EXPECT_EQ (piece[433], 0xFD);
    EXPECT_EQ (piece[914], 0xFD);
    EXPECT_EQ (piece[915], 0xFD);
    EXPECT_EQ (midi.count(), 2);
    std::vector<uint8_t> untouched (1024, 0);
    EXPECT_EQ (InterruptOutHandlers::writeNoControlTail (untouched.data(), midi, pacing), 0u);
    EXPECT_EQ (untouched, std::vector<uint8_t> (1024, 0));
}
