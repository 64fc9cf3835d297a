// The control and MIDI channel against a lower device that keeps IN requests until the test ends them
// and records every OUT packet.
#include "AJ.h"
#include "DescriptorBuilder.h"
#include "UsbDriverRig.h"
#include "usbdescriptors.h"

#include "kernel/Simulation.h"
#include "usbdriver/UsbDeviceId.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

namespace sim = kernel::sim;

namespace
{
// What the lower device has received. OUT packets are listed when they arrive, so held ones count
// in out as well.
struct Lower
{
    std::deque<PIRP> pendingIn;
    std::vector<std::vector<uint8_t>> out;
    std::vector<USHORT> pipeRequests;
    bool holdOut = false;
    std::deque<PIRP> heldOut;
};
Lower* gLower = nullptr;

// Stands in for the USB stack: pipe requests succeed at once, IN transfers stay pending until a
// test ends them, and OUT transfers complete at once unless holdOut is set.
NTSTATUS internalControl (PDEVICE_OBJECT, PIRP irp)
{
    auto* urb = static_cast<PURB> (IoGetCurrentIrpStackLocation (irp)->Parameters.Others.Argument1);
    if (urb->UrbHeader.Function != URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER)
    {
        gLower->pipeRequests.push_back (urb->UrbHeader.Function);
        irp->IoStatus.Status = STATUS_SUCCESS;
        IoCompleteRequest (irp, 0);
        return STATUS_SUCCESS;
    }
    auto& t = urb->UrbBulkOrInterruptTransfer;
    if (t.TransferFlags & USBD_TRANSFER_DIRECTION_IN)
    {
        // The request is marked pending before it is queued, to match the STATUS_PENDING returned
        // for it.
        IoMarkIrpPending (irp);
        gLower->pendingIn.push_back (irp);
        return STATUS_PENDING;
    }
    const auto* p = static_cast<const uint8_t*> (t.TransferBuffer);
    // Copied now, because the sender may reuse its buffer as soon as the request completes.
    gLower->out.emplace_back (p, p + t.TransferBufferLength);
    if (gLower->holdOut)
    {
        IoMarkIrpPending (irp);
        gLower->heldOut.push_back (irp);
        return STATUS_PENDING;
    }
    irp->IoStatus.Status = STATUS_SUCCESS;
    IoCompleteRequest (irp, 0);
    return STATUS_SUCCESS;
}

NTSTATUS entry (PDRIVER_OBJECT driver, PUNICODE_STRING)
{
    driver->MajorFunction[IRP_MJ_INTERNAL_DEVICE_CONTROL] = internalControl;
    return STATUS_SUCCESS;
}

// Records what the channel reports to its host, so the tests can compare the calls and their
// order.
struct Host : AjHost
{
    std::vector<std::pair<AjInLayout, std::vector<uint8_t>>> in;
    // What the mixer interfaces' controller packets change and send.
    std::vector<uint16_t> statusWords;
    std::vector<uint8_t> switches;
    uint8_t levels[2][64] = {};
    uint32_t levelIndex = 0;
    std::vector<std::array<uint8_t, 5>> midi;
    int halts = 0;
    uint32_t rate = 48000;
    void ajMidiIn (AjInLayout layout, const uint8_t* data, uint32_t length) override
    {
        in.emplace_back (layout, std::vector<uint8_t> (data, data + length));
    }
    void setMixerIfStatusWord (uint16_t word) override { statusWords.push_back (word); }
    bool onSwitchesChanged (uint8_t s, bool fromDevice) override
    {
        EXPECT_TRUE (fromDevice);
        switches.push_back (s);
        return false;
    }
    // Two blocks used in turn: index 0 and 2 give the first, index 1 and 3 the second.
    uint8_t* extendedLevelBlock (uint32_t i) override { return levels[i & 1]; }
    uint32_t& extendedLevelIndex() override { return levelIndex; }
    void midiInM4C1 (const uint8_t (&p)[5]) override { midi.push_back ({ p[0], p[1], p[2], p[3], p[4] }); }
    void onAjInPipeHalted() override { ++halts; }
    uint32_t ajStreamRate() const override { return rate; }
    uint32_t ajBulkOutFramesPerBlock() const override { return 8; }
};

int gSleeps = 0;
// Takes the place of the real sleep, so waiting in the channel costs no time and can be counted.
void countSleep (uint32_t) { ++gSleeps; }

// A vendor interface with an interrupt IN and a bulk OUT endpoint of 64 bytes.
std::vector<uint8_t> channelConfiguration()
{
    DescriptorBuilder b (1);
    b.interface (3, 0, 2, 255, 0).endpoint (0x83, 3, 64, 1).endpoint (0x03, 2, 64, 0);
    return b.finish();
}

struct AjChannel : ::testing::Test
{
    UsbDriverRig rig; // the registry
    Lower lower;
    Host host;
    PDRIVER_OBJECT driver = nullptr;
    PDEVICE_OBJECT device = nullptr;
    std::unique_ptr<QVConfigurationDescriptor> configuration { new QVConfigurationDescriptor() };
    std::unique_ptr<AJ> aj;
    uint64_t mark = 0;

    void SetUp() override
    {
        // Set before the driver is loaded, as the dispatch routine has no other way to reach the
        // recorder.
        gLower = &lower;
        gSleeps = 0;
        ASSERT_EQ (sim::loadDriver ("TlAjChannelTest", entry, &driver), STATUS_SUCCESS);
        ASSERT_EQ (IoCreateDevice (driver, 0, nullptr, FILE_DEVICE_UNKNOWN, 0, FALSE, &device), STATUS_SUCCESS);
        const auto bytes = channelConfiguration();
        ASSERT_TRUE (configuration->parse (bytes.data(), uint32_t (bytes.size()), UsbDeviceId {}));
        QVInterfaceDescriptor* f = configuration->findInterface (3);
        ASSERT_NE (f, nullptr);
        // The descriptor parse gives no pipe handles, so each pipe gets a distinct non-null one.
        for (int i = 0; i < f->pipeCount(); ++i)
            f->pipeAt (i)->mPipeHandle = reinterpret_cast<USBD_PIPE_HANDLE> (uintptr_t (0x100 + i));
        // Taken after the device exists, so the leak check in TearDown counts only later
        // allocations.
        mark = sim::poolMark();
    }
    void TearDown() override
    {
        if (aj)
        {
            // The channel's requests are ended before it is destroyed, and both happen before the
            // leak check and while gLower is still set.
            endAllIn (STATUS_CANCELLED);
            releaseOut();
            aj.reset();
        }
        EXPECT_TRUE (sim::poolLiveBlocks (mark).empty());
        IoDeleteDevice (device);
        sim::unloadDriver (driver);
        gLower = nullptr;
    }
    QVInterfaceDescriptor* vendor() { return configuration->findInterface (3); }
    // Runs the steps in the order the channel needs: sleep hook, pipes, then open. The stack size
    // is one more than the lower device's own.
    void make (const AjGroups& groups, bool highSpeed = true)
    {
        aj = std::make_unique<AJ> (host, groups);
        aj->setSleep (&countSleep);
        aj->assignPipes (device, vendor(), vendor());
        aj->open (CCHAR (device->StackSize + 1), highSpeed);
    }
    static AjGroups regular()
    {
        AjGroups g;
        g.regularMidi = true;
        return g;
    }
    // Ends the oldest IN request with these bytes (or a status and USB status).
    void endIn (const std::vector<uint8_t>& bytes, NTSTATUS status = STATUS_SUCCESS, USBD_STATUS usbStatus = 0)
    {
        ASSERT_FALSE (lower.pendingIn.empty());
        PIRP irp = lower.pendingIn.front();
        // Removed from the queue before it completes, because the completion may queue a new IN
        // request from inside IoCompleteRequest.
        lower.pendingIn.pop_front();
        auto* urb = static_cast<PURB> (IoGetCurrentIrpStackLocation (irp)->Parameters.Others.Argument1);
        auto& t = urb->UrbBulkOrInterruptTransfer;
        // Writes into the channel's own transfer buffer, so the bytes must not exceed the length
        // it asked for.
        if (!bytes.empty())
            std::memcpy (t.TransferBuffer, bytes.data(), bytes.size());
        t.TransferBufferLength = ULONG (bytes.size());
        urb->UrbHeader.Status = usbStatus;
        irp->IoStatus.Status = status;
        IoCompleteRequest (irp, 0);
    }
    // Meant for failure statuses: a successful completion is resubmitted, which would keep
    // refilling the queue.
    void endAllIn (NTSTATUS status)
    {
        while (!lower.pendingIn.empty())
            endIn ({}, status);
    }
    void releaseOut()
    {
        // Cleared first, so packets sent from within a completion finish at once and are not held
        // again.
        lower.holdOut = false;
        while (!lower.heldOut.empty())
        {
            PIRP irp = lower.heldOut.front();
            lower.heldOut.pop_front();
            irp->IoStatus.Status = STATUS_SUCCESS;
            IoCompleteRequest (irp, 0);
        }
    }
};
} // namespace

TEST_F (AjChannel, RegularMidiSenderPadsToWholePacketsAsQueued)
{
    struct Case
    {
        uint32_t count;
        std::vector<size_t> packets;
    } cases[] = { { 4, { 4 } }, { 3, { 4 } }, { 9, { 12 } }, { 64, { 64 } }, { 70, { 64, 8 } }, { 130, { 64, 64, 4 } } };
    make (regular());
    aj->streamingStarted();
    ASSERT_TRUE (aj->running());
    EXPECT_EQ (aj->inLayout(), AjInLayout::RegularMidi);
    EXPECT_EQ (aj->inLength(), 64u);
    // Five IN requests are in flight as soon as streaming starts.
    EXPECT_EQ (lower.pendingIn.size(), 5u);
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.count);
        lower.out.clear();
        std::vector<uint8_t> bytes (c.count);
        // The values run from 1 to 130 at most, so none of them can be mistaken for the pad byte
        // 0xFD.
        for (uint32_t i = 0; i < c.count; ++i)
            bytes[i] = uint8_t (i + 1);
        EXPECT_EQ (aj->writeMidi1 (bytes.data(), int32_t (bytes.size())), int32_t (c.count));
        ASSERT_EQ (lower.out.size(), c.packets.size());
        std::vector<uint8_t> joined;
        for (size_t i = 0; i < c.packets.size(); ++i)
        {
            EXPECT_EQ (lower.out[i].size(), c.packets[i]);
            joined.insert (joined.end(), lower.out[i].begin(), lower.out[i].end());
        }
        std::vector<uint8_t> expected = bytes;
        // Each packet is padded on its own: the pad bytes follow the last packet's bytes only here.
        while (expected.size() < joined.size())
            expected.push_back (0xFD);
        EXPECT_EQ (joined, expected);
    }
    EXPECT_EQ (aj->midiOut1().count(), 0);
}

TEST_F (AjChannel, WritesTakeWhatFitsAndKickOnceAndStoppedOutputIsDiscarded)
{
    make (regular());
    aj->streamingStarted();
    lower.holdOut = true; // both out slots stay busy: the ring keeps the rest
    std::vector<uint8_t> big (20000, 0x11);
    // The ring takes 16384 of the 20000 bytes, and the return value tells the caller how many were
    // accepted.
    EXPECT_EQ (aj->writeMidi1 (big.data(), int32_t (big.size())), 16384);
    EXPECT_EQ (aj->kicks(), 1);
    EXPECT_EQ (lower.out.size(), 2u);
    // Only the two packets in flight have left the ring, so 2 * 64 = 128 bytes are free. The
    // second port's ring is untouched, and index 2 names no port and gives 0.
    EXPECT_EQ (aj->midiOutFree (0), 128);
    EXPECT_EQ (aj->midiOutFree (1), 16384);
    EXPECT_EQ (aj->midiOutFree (2), 0);
    // An empty write takes nothing and does not kick the sender, so the count stays at 1.
    EXPECT_EQ (aj->writeMidi1 (big.data(), 0), 0);
    EXPECT_EQ (aj->kicks(), 1);
    releaseOut(); // each completion sends the next packet
    EXPECT_EQ (aj->midiOut1().count(), 0);
    // 16384 bytes in packets of 64 are 256 packets, counting the two that were held.
    EXPECT_EQ (lower.out.size(), 256u);

    // The IN requests are ended before stop, so none is left pending afterwards.
    endAllIn (STATUS_CANCELLED);
    aj->stop();
    EXPECT_FALSE (aj->running());
    EXPECT_EQ (aj->pendingCount(), 0);
    lower.out.clear();
    const uint8_t note[] = { 0x09, 0x90, 0x3C, 0x40 };
    // A stopped channel still reports the bytes as taken, but drops them: nothing is sent and the
    // ring stays empty.
    EXPECT_EQ (aj->writeMidi1 (note, 4), 4);
    EXPECT_TRUE (lower.out.empty());
    EXPECT_EQ (aj->midiOut1().count(), 0);
}

TEST_F (AjChannel, ControlBytesOnARegularMidiChannelNeverDrain)
{
    make (regular());
    std::vector<uint8_t> bytes (300, 0x42);
    EXPECT_EQ (aj->sendControlBytes (bytes.data(), 300), STATUS_SUCCESS); // stopped: nothing taken
    EXPECT_EQ (aj->controlFifo().count(), 0);
    // A null buffer is accepted without error even though a length is given.
    EXPECT_EQ (aj->sendControlBytes (nullptr, 5), STATUS_SUCCESS);

    aj->streamingStarted();
    // This layout sends no control bytes, so the FIFO fills up at 256 of the 300. The call waits
    // ten times for room and then gives up, leaving the 256 queued.
    EXPECT_EQ (aj->sendControlBytes (bytes.data(), 300), STATUS_INVALID_DEVICE_STATE);
    EXPECT_EQ (aj->controlFifo().count(), 256);
    EXPECT_EQ (gSleeps, 10);
    EXPECT_TRUE (lower.out.empty());
}

TEST_F (AjChannel, M4M4C1PacketsCarryBothPortsAndTheLineState)
{
    AjGroups kvb;
    kvb.kvb = true;
    make (kvb);
    EXPECT_EQ (aj->sender(), AJ::Sender::M4M4C1);
    aj->streamingStarted();
    EXPECT_EQ (aj->inLayout(), AjInLayout::M4M4C1);
    EXPECT_EQ (aj->inLength(), 9u);
    // Keeps packets in flight, so the test can see which bytes share a packet.
    lower.holdOut = true;
    const uint8_t a[] = { 0x90, 0x3C, 0x40, 0x80, 0x3C };
    const uint8_t b[] = { 0xF8 };
    aj->writeMidi2 (b, 1);
    ASSERT_EQ (lower.out.size(), 1u);
    // Bytes 0 to 3 belong to the first port, 4 to 7 to the second, and byte 8 is the line state.
    // Unused places hold 0xFD, and 0xE0 is the line state before any control byte.
    EXPECT_EQ (lower.out[0], (std::vector<uint8_t> { 0xFD, 0xFD, 0xFD, 0xFD, 0xF8, 0xFD, 0xFD, 0xFD, 0xE0 }));
    const uint8_t control = 0xE5;
    aj->sendControlBytes (&control, 1);
    aj->writeMidi1 (a, 5);
    ASSERT_EQ (lower.out.size(), 2u);
    const std::vector<uint8_t>& p = lower.out[1];
    ASSERT_EQ (p.size(), 9u);
    // The control byte travels in the line state place and uses no room of either port.
    EXPECT_EQ (p[8], 0xE5);
    releaseOut();
    // A packet has four places per port, so the five bytes need more than one packet. Collecting
    // them across packets without the filler checks their order and not how they were split.
    std::vector<uint8_t> port0;
    for (size_t i = 1; i < lower.out.size(); ++i)
        for (int k = 0; k < 4; ++k)
            if (lower.out[i][size_t (k)] != 0xFD)
                port0.push_back (lower.out[i][size_t (k)]);
    EXPECT_EQ (port0, (std::vector<uint8_t> (a, a + 5)));
    EXPECT_EQ (lower.out.back()[8], 0xE5); // the line state stays
}

TEST_F (AjChannel, LayoutPerGroupAndRate)
{
    struct Case
    {
        const char* name;
        AjGroups groups;
        uint32_t rate;
        AjInLayout layout;
        uint32_t length;
    };
    // Starts from a default group set and turns on just the flags a row needs.
    auto g = [] (auto set)
    {
        AjGroups x;
        set (x);
        return x;
    };
    const Case cases[] = {
        { "default", AjGroups {}, 48000, AjInLayout::M4M4C1, 9 },
        { "regular at 96k", regular(), 96000, AjInLayout::RegularMidi, 64 },
        { "mixer", g ([] (AjGroups& x) { x.mixerMember = true; }), 48000, AjInLayout::MixerIf, 512 },
        { "m4c1", g ([] (AjGroups& x) { x.m4c1Group = true; }), 48000, AjInLayout::M4C1, 9 },
        { "durnavel 44.1k", g ([] (AjGroups& x) { x.durnavelBulk = true; }), 44100, AjInLayout::M4C1, 9 },
        { "durnavel 96k", g ([] (AjGroups& x) { x.durnavelBulk = true; }), 96000, AjInLayout::M1C1, 9 },
        { "durnavel 96k interrupt out", g ([] (AjGroups& x) { x.durnavelBulk = x.interruptAudioOut = true; }), 96000, AjInLayout::M2, 9 },
        { "durnavel 176.4k", g ([] (AjGroups& x) { x.durnavelBulk = true; }), 176400, AjInLayout::M4M4C1, 9 },
        { "fixed m1c1", g ([] (AjGroups& x) { x.fixedM1C1 = true; }), 48000, AjInLayout::M1C1, 9 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Set before the channel is made, so the layout is chosen with the row's rate. The
        // durnavel rows show that the rate matters: the same flag gives M4C1 at 44100, M1C1 at
        // 96000 and M4M4C1 at 176400.
        host.rate = c.rate;
        AjGroups groups = c.groups;
        groups.kvb = !groups.regularMidi; // the channel on the same interface for every row
        make (groups);
        aj->streamingStarted();
        EXPECT_EQ (aj->inLayout(), c.layout);
        EXPECT_EQ (aj->inLength(), c.length);
        if (c.groups.durnavelBulk)
        {
            EXPECT_GT (aj->midiPattern().slotCount(), 0u);
        }
        // Each row builds a new channel, so the old one's requests must be ended before it is
        // destroyed.
        endAllIn (STATUS_CANCELLED);
        aj.reset();
    }
}

TEST_F (AjChannel, InputReachesTheEntryOfTheLayoutAndIsResubmitted)
{
    make (regular());
    aj->streamingStarted();
    endIn ({ 0x09, 0x90, 0x3C, 0x40, 0x08, 0x80, 0x3C, 0x00 });
    ASSERT_EQ (host.in.size(), 1u);
    EXPECT_EQ (host.in[0].first, AjInLayout::RegularMidi);
    EXPECT_EQ (host.in[0].second, (std::vector<uint8_t> { 0x09, 0x90, 0x3C, 0x40, 0x08, 0x80, 0x3C, 0x00 }));
    // The completion resubmits while its own slot is still claimed: four stay in flight.
    EXPECT_EQ (lower.pendingIn.size(), 4u);
    endIn ({ 0x0F, 0xF8, 0x00, 0x00 });
    // The first completion left one slot free. This one takes a request away and resubmits into
    // that free slot, so 4 - 1 + 1 = 4 remain.
    EXPECT_EQ (lower.pendingIn.size(), 4u);
    ASSERT_EQ (host.in.size(), 2u);
    EXPECT_EQ (host.in[1].second.size(), 4u);
    endIn ({}, STATUS_UNSUCCESSFUL); // a plain failure is not resubmitted
    EXPECT_EQ (lower.pendingIn.size(), 3u);
    // A failed transfer without the halted USB status does not count as a halt.
    EXPECT_EQ (host.halts, 0);
}

TEST_F (AjChannel, AHaltIsReportedOnceAndTheResetRestartsFiveTransfers)
{
    make (regular());
    aj->streamingStarted();
    endIn ({}, STATUS_UNSUCCESSFUL, USBD_STATUS_HALTED);
    // The second transfer to fail on the same halt must not be reported again.
    endIn ({}, STATUS_UNSUCCESSFUL, USBD_STATUS_HALTED);
    EXPECT_EQ (host.halts, 1);
    EXPECT_TRUE (aj->inPipeHalted());
    // The remaining three requests are ended first, so the five counted below all come from the
    // reset.
    endAllIn (STATUS_UNSUCCESSFUL);
    aj->resetInPipe (true);
    // The order matters: the pipe is aborted before it is reset and its stall cleared.
    EXPECT_EQ (lower.pipeRequests, (std::vector<USHORT> { URB_FUNCTION_ABORT_PIPE, URB_FUNCTION_SYNC_RESET_PIPE_AND_CLEAR_STALL }));
    EXPECT_EQ (lower.pendingIn.size(), 5u);
    EXPECT_FALSE (aj->inPipeHalted());
}

TEST_F (AjChannel, FootSwitchValuesOutsideTheirRangeReadAndStoreAsZero)
{
    // The values have to be in the registry before the channel is made, which is when they are
    // read.
    rig.createKey ("MixerIfA");
    rig.setDword ("MixerIfA", "FootSwitchMode", 5);
    rig.setDword ("MixerIfA", "FootSwitchFunction", 1);
    make (regular());
    // Mode 5 is out of range and reads as 0, while the valid function 1 is kept.
    EXPECT_EQ (aj->mFootSwitchMode, 0);
    EXPECT_EQ (aj->mFootSwitchFunction, 1);
    aj->close();
    // Starts at 99, so the 0 found below can only come from what close stored.
    uint32_t v = 99;
    ASSERT_TRUE (rig.getDword ("MixerIfA", "FootSwitchMode", &v));
    EXPECT_EQ (v, 0u);
}

TEST_F (AjChannel, VantrelSettingsRecordAndStartFrames)
{
    make (regular());
    VantrelSettings s {};
    // Without the vantrel group there are no settings, so both directions are refused.
    EXPECT_EQ (aj->readAjData (&s, sizeof s), STATUS_INVALID_DEVICE_STATE);
    EXPECT_EQ (aj->writeAjData (&s, sizeof s), STATUS_INVALID_DEVICE_STATE);
    // Replaced by a channel with the vantrel group, after the registry holds the values it is to
    // load.
    aj.reset();

    rig.createKey ("ParametersVantrel");
    rig.setDword ("ParametersVantrel", "Port", 0x23);
    rig.setDword ("ParametersVantrel", "VolumeLOut", 100);
    AjGroups groups;
    groups.vantrel = true;
    groups.kvb = true;
    aj = std::make_unique<AJ> (host, groups);
    aj->setSleep (&countSleep);
    aj->assignPipes (device, vendor(), nullptr);
    aj->open (CCHAR (device->StackSize + 1), true);
    // The low five bits of Port 0x23 are 0x03, which together with the idle line state 0xE0 gives
    // 0xE3.
    EXPECT_EQ (aj->lineState(), 0xE3);

    ASSERT_EQ (aj->readAjData (&s, sizeof s), STATUS_INVALID_PARAMETER); // size field 0
    // The caller has to fill in size and version before reading; the structure is 44 bytes and its
    // version is 1.
    s.size = 44;
    s.version = 1;
    ASSERT_EQ (aj->readAjData (&s, sizeof s), STATUS_SUCCESS);
    EXPECT_EQ (s.Port, 0x23);
    EXPECT_EQ (s.VolumeLOut, 100);
    // This value is not in the registry, so 127 is the default.
    EXPECT_EQ (s.VolumeRIn, 127);
    VantrelSettings wrong = s;
    wrong.version = 2;
    wrong.MuteLIn = 1;
    // Refused for its version. The MuteLIn set in it must not get through, which the check after
    // the bad length and null cases confirms.
    EXPECT_EQ (aj->writeAjData (&wrong, sizeof wrong), STATUS_INVALID_PARAMETER);
    EXPECT_EQ (aj->writeAjData (&s, 43), STATUS_INVALID_PARAMETER);
    EXPECT_EQ (aj->writeAjData (nullptr, 44), STATUS_INVALID_PARAMETER);
    EXPECT_EQ (aj->vantrelSettings()->MuteLIn, 0);
    s.MuteROut = 1;
    EXPECT_EQ (aj->writeAjData (&s, sizeof s), STATUS_SUCCESS);

    aj->streamingStarted(); // every frame leaves as the line state of one packet
    EXPECT_EQ (lower.out.size(), 281u);
    for (const auto& p : lower.out)
        EXPECT_EQ (p.size(), 9u);
    // The last frame leaves the port bits as they were set: 0x23 & 0x1F is 0x03.
    EXPECT_EQ (lower.out.back()[8] & 0x1F, 0x03);
    aj->close();
    uint32_t v = 0;
    // The change made through writeAjData reaches the registry when the channel is closed.
    ASSERT_TRUE (rig.getDword ("ParametersVantrel", "MuteROut", &v));
    EXPECT_EQ (v, 1u);
}

TEST_F (AjChannel, WithoutAnInterfaceTheChannelStaysIdle)
{
    aj = std::make_unique<AJ> (host, AjGroups {});
    aj->setSleep (&countSleep);
    // With no interface there are no pipes, so the channel opens but streamingStarted can't get it
    // running.
    aj->assignPipes (device, nullptr, nullptr);
    aj->open (CCHAR (device->StackSize + 1), false);
    aj->streamingStarted();
    EXPECT_FALSE (aj->running());
    const uint8_t b[] = { 1, 2, 3 };
    // The writer still sees all three bytes accepted, so a missing interface looks like a sink and
    // not like an error.
    EXPECT_EQ (aj->writeMidi1 (b, 3), 3);
    EXPECT_EQ (aj->midiOut1().count(), 0); // discarded at the kick
    EXPECT_EQ (aj->sendControlBytes (b, 3), STATUS_SUCCESS);
    EXPECT_TRUE (lower.out.empty());
}

TEST_F (AjChannel, MixerInterfaceTransfersAreParsedPacketByPacket)
{
    AjGroups groups;
    groups.regularMidi = groups.mixerMember = true; // the mixer members use the regular MIDI interface
    make (groups);
    aj->streamingStarted();
    ASSERT_EQ (aj->inLayout(), AjInLayout::MixerIf);
    ASSERT_EQ (lower.pendingIn.size(), 5u);
    aj->mFootSwitchMode = 1; // as set by the dispatch command while the channel runs
    aj->mFootSwitchFunction = 1;
    // Clears earlier log lines, so the two found below belong to this transfer.
    sim::clearDebugLines();

    endIn ({
        0x0B, 0xB0, 102, 0x18, //
        0x0B, 0xB0, 103, 0x01, // the status word after its low half
        0x0B, 0xB0, 104, 0x05, // switches
        0x09, 0x90, 60,  100,  // a note: logged and dropped
        0x1B, 0xB0, 106, 2,    // another cable: logged and dropped
        0x0B, 0xB0, 107, 7,    // a new level block
        0x0B, 0xB0, 112, 9,    //
        0x0B, 0xB0, 106, 2,    // foot switch 2 pressed
        0x0B, 0xB0, 103,       // a part of a packet
    });
    // Controller 102 brings the low byte 0x18 and 103 the high byte 0x01, giving 0x0118. The
    // single entry also shows that the three bytes at the end, also for controller 103, were not
    // parsed.
    EXPECT_EQ (host.statusWords, (std::vector<uint16_t> { 0x0118 }));
    EXPECT_EQ (host.switches, (std::vector<uint8_t> { 0x05 }));
    // Controller 107 moves the index from 0 to 1, so its value 7 and the 9 of controller 112 both
    // land in the second block. Comparing all 64 bytes also proves that the other places are zero.
    EXPECT_EQ (host.levelIndex, 1u);
    uint8_t block[64] = {};
    block[0] = 9;
    block[32] = 7;
    EXPECT_EQ (std::memcmp (host.levels[1], block, 64), 0);
    const uint8_t line = aj->lineState();
    // One press sends two messages here, each filled with 0xFD to four bytes and followed by the
    // line state.
    EXPECT_EQ (host.midi, (std::vector<std::array<uint8_t, 5>> { { 0xB0, 15, 14, 0xFD, line }, { 0xB0, 47, 68, 0xFD, line } }));
    EXPECT_TRUE (sim::hasDebugLine ("AJ::mixerIfAParseMidi puChar[0] is 09 "));
    EXPECT_TRUE (sim::hasDebugLine ("AJ::mixerIfAParseMidi puChar[0] is 1B "));
    EXPECT_TRUE (host.in.empty());          // nothing else reaches the MIDI driver
    EXPECT_EQ (lower.pendingIn.size(), 4u); // resubmitted while its own slot is claimed

    // A long press of switch 1 counts across transfers; a mode change reaches the next one.
    aj->mFootSwitchMode = 0;
    aj->mFootSwitchFunction = 0;
    host.midi.clear();
    endIn ({ 0x0B, 0xB0, 106, 1, 0x0B, 0xB0, 106, 65, 0x0B, 0xB0, 106, 65 });
    // The press and two hold packets leave 4 on the countdown, and it has to survive until the
    // next transfer.
    EXPECT_EQ (aj->mixerIf().holdCountdown(), 4);
    endIn ({ 0x0B, 0xB0, 106, 65, 0x0B, 0xB0, 106, 65, 0x0B, 0xB0, 106, 65, 0x0B, 0xB0, 106, 65 });
    // Releases the switch after the four hold packets of the transfer before have used up the
    // countdown.
    endIn ({ 0x0B, 0xB0, 105, 1 });
    // A note-on with velocity 127 followed by one with velocity 0, which in MIDI ends the note.
    EXPECT_EQ (host.midi, (std::vector<std::array<uint8_t, 5>> { { 0x90, 93, 127, 0xFD, line }, { 0x90, 93, 0, 0xFD, line } }));
    EXPECT_EQ (aj->mixerIf().holdCountdown(), -1);
}
