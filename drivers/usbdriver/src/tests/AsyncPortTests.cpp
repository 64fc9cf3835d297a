// The asynchronous data port on the stepped rig: a client process lends its two rings and an event,
// hands blocks over as the engine does and reads the simulated instrument's answers from its in ring.
#include "AsyncPort.h"
#include "BulkRB.h"
#include "QVDevice.h"
#include "UsbDriverRig.h"

#include "sim_usb/Instrument.h"
#include "usbdriver/AsyncPortSM.h"
#include "usbdriver/DeviceControls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace sim = kernel::sim;

namespace
{
constexpr uint32_t kClient = 7113;
// The address the client passes to the driver. The test itself reaches the same memory through the
// fixture's own buffer, so this value is not to be dereferenced here.
constexpr uint64_t kArea = 0x7A1000000000ull;

// A data-port packet header, big-endian: channel byte, version, sequence numbers, offset, command,
// data type, argument, total length, chunk length, checksums.
std::vector<uint8_t> header (uint8_t channel, uint32_t seq, uint32_t answered, uint8_t command, uint8_t type, uint16_t argument,
                             uint32_t total, uint16_t chunk, uint16_t sum, uint16_t chunkSum)
{
    std::vector<uint8_t> h;
    // Appends the low n bytes of v, most significant first: be (0x0102, 2) adds 01 and then 02.
    // The fields below add up to 28 bytes.
    auto be = [&] (uint64_t v, int n)
    {
        for (int i = n - 1; i >= 0; --i)
            h.push_back (uint8_t (v >> (8 * i)));
    };
    be (channel, 1);
    be (2, 1);
    be (seq, 4);
    be (answered, 4);
    be (0, 4);
    be (command, 1);
    be (type, 1);
    be (argument, 2);
    be (total, 4);
    be (chunk, 2);
    be (sum, 2);
    be (chunkSum, 2);
    return h;
}

const std::vector<uint8_t> kHeartbeat = header (0xE0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0, 0, 0, 0, 0, 0);
const std::vector<uint8_t> kHeartbeatAnswer = { 0x00, 0x55 };

// Test and driver share one AsyncPort_SM. The client helpers fill blocks and raise the in-flight
// counts, the driver takes blocks and sets their final state, and the event callback counts the
// wake-ups. Call plug() first, then open() and openPort().
struct DataPort : ::testing::Test
{
    UsbDriverRig rig;
    int port = 0;
    QVKernelDevice* kd = nullptr;
    std::shared_ptr<TlSim::Usb::Instrument> instrument;
    // Must stay declared before area, which is bound to this buffer while the members are
    // initialised in order. The empty parentheses zero the memory.
    std::unique_ptr<uint8_t[]> bytes { new uint8_t[AsyncPort_SM::kBytes]() };
    AsyncPort_SM& area = *reinterpret_cast<AsyncPort_SM*> (bytes.get());
    std::atomic<int> released { 0 };
    std::atomic<int> events { 0 };
    HANDLE event = nullptr;
    // Counts the trigger requests made by send, sendBurst and arm; triggers a test issues through
    // control are not included.
    int triggers = 0;
    std::vector<PFILE_OBJECT> files;

    void SetUp() override { ASSERT_EQ (rig.load(), STATUS_SUCCESS); }
    // Separate from SetUp so that a test can choose its device. The instrument pointer is null if
    // the attached model is of another type.
    void plug (const char* name = "korrim")
    {
        port = rig.attach (name);
        kd = rig.kernelDevice (port);
        ASSERT_NE (kd, nullptr);
        instrument = std::dynamic_pointer_cast<TlSim::Usb::Instrument> (rig.bus().model (port));
        ASSERT_TRUE (sim::lendUserRange (kClient, kArea, AsyncPort_SM::kBytes, bytes.get(), [this] { ++released; }));
        event = sim::createProcessEvent (kClient, SynchronizationEvent, [this] { ++events; });
        // The event handle reaches the driver through the shared area and not through the open
        // record, so it has to be in place before openPort.
        area.completionEvent = uint64_t (reinterpret_cast<uintptr_t> (event));
    }
    // The order matters: files are closed in the client's context first, so the driver lets go of
    // the area and the event before the handles and the lent memory are taken away. After that no
    // view may be left and the unload must report 0.
    void TearDown() override
    {
        {
            sim::ScopedProcess p (kClient);
            for (PFILE_OBJECT f : files)
                if (f)
                    rig.close (f);
        }
        sim::closeProcessHandles (kClient);
        sim::withdrawUserRanges (kClient);
        EXPECT_EQ (sim::lentViewCount(), 0u);
        EXPECT_EQ (rig.unload(), 0u);
    }
    // Goes through kd on each call, so kd has to be set, and fetched again after anything that may
    // replace the kernel device.
    AsyncPort& asyncPort() { return kd->device()->asyncPort(); }
    PFILE_OBJECT open (const char* name = "")
    {
        sim::ScopedProcess p (kClient);
        PFILE_OBJECT f = nullptr;
        EXPECT_EQ (rig.open (port, name, &f), STATUS_SUCCESS);
        files.push_back (f);
        return f;
    }
    void close (PFILE_OBJECT f)
    {
        sim::ScopedProcess p (kClient);
        rig.close (f);
        // Clearing the entry keeps TearDown from closing the same file object a second time.
        for (auto& g : files)
            if (g == f)
                g = nullptr;
    }
    NTSTATUS control (PFILE_OBJECT f, ULONG code, void* record = nullptr, ULONG length = 0)
    {
        sim::ScopedProcess p (kClient);
        ULONG_PTR information = 0;
        // The record serves as both input and output buffer, so the driver's answer overwrites
        // what was passed in.
        return rig.deviceControl (f, code, record, length, record, length, &information);
    }
    // The request itself is expected to succeed even when the port refuses to open; the verdict is
    // the status field of the record, which is what this returns.
    int32_t openPort (PFILE_OBJECT f, uint64_t size = AsyncPort_SM::kBytes, uint64_t address = kArea)
    {
        AsyncPortConnectData r { size, address, 0 };
        EXPECT_EQ (control (f, QVIOCTL_VENDOR_ASYNC_OPEN, &r, sizeof r), STATUS_SUCCESS);
        return r.status;
    }
    int32_t closePort (PFILE_OBJECT f)
    {
        // Starts at -1 because STATUS_SUCCESS is 0: an answer the driver forgot to write would
        // otherwise look like a successful close.
        int32_t status = -1;
        EXPECT_EQ (control (f, QVIOCTL_VENDOR_ASYNC_CLOSE, &status, 4), STATUS_SUCCESS);
        return status;
    }
    // True when withdrawing the area gives it back at once: no lock of the driver holds it.
    bool areaUnlocked()
    {
        // The count is read afresh, since withdrawing a locked area reports its release later,
        // once the lock goes. The range is then lent again, so the check can be repeated and the
        // port opened afterwards.
        const int before = released;
        sim::withdrawUserRange (kClient, kArea);
        const bool free = released > before;
        sim::lendUserRange (kClient, kArea, AsyncPort_SM::kBytes, bytes.get(), [this] { ++released; });
        return free;
    }

    // The client's side, as the engine hands blocks over.
    void send (PFILE_OBJECT f, const std::vector<uint8_t>& data, int32_t length = -1)
    {
        // A negative length means the size of data. Any other value is stored as given, even if it
        // exceeds the block, while the copy stays limited to the block: 8193 is announced with
        // 8192 bytes copied.
        AsyncBlock& b = area.out[area.outTail.nextFill];
        std::memcpy (b.data, data.data(), std::min<size_t> (data.size(), AsyncBlock::kDataBytes));
        b.length = uint32_t (length < 0 ? int32_t (data.size()) : length);
        // The state is stored after data and length, because from then on the driver may take the
        // block. Setting it earlier could send half-filled contents.
        __atomic_store_n (&b.state, 1, __ATOMIC_SEQ_CST);
        // The old count decides about the trigger. At 0 the driver has nothing in progress and
        // must be woken; above 0 it is still working through the ring and finds the new block by
        // itself.
        if (__atomic_fetch_add (&area.outTail.inFlight, 1u, __ATOMIC_SEQ_CST) == 0)
        {
            EXPECT_EQ (control (f, QVIOCTL_VENDOR_ASYNC_TRIGGER_OUT), STATUS_SUCCESS);
            ++triggers;
        }
        area.outTail.nextFill = AsyncPort_SM::advanceIndex (area.outTail.nextFill);
    }
    // Several blocks handed over with one count change: one trigger for all of them.
    void sendBurst (PFILE_OBJECT f, const std::vector<std::vector<uint8_t>>& packets)
    {
        // Each packet must fit a block's data. The in-flight count stays untouched until all
        // blocks are ready, so three packets move it from 0 to 3 in one step.
        for (const auto& data : packets)
        {
            AsyncBlock& b = area.out[area.outTail.nextFill];
            std::memcpy (b.data, data.data(), data.size());
            b.length = uint32_t (data.size());
            __atomic_store_n (&b.state, 1, __ATOMIC_SEQ_CST);
            area.outTail.nextFill = AsyncPort_SM::advanceIndex (area.outTail.nextFill);
        }
        if (__atomic_fetch_add (&area.outTail.inFlight, uint32_t (packets.size()), __ATOMIC_SEQ_CST) == 0)
        {
            EXPECT_EQ (control (f, QVIOCTL_VENDOR_ASYNC_TRIGGER_OUT), STATUS_SUCCESS);
            ++triggers;
        }
    }
    void arm (PFILE_OBJECT f, int32_t room)
    {
        AsyncBlock& b = area.in[area.inTail.nextFill];
        // Before the transfer, length is the room offered; afterwards it is the number of bytes
        // received, for example 64 and then 2 for a heartbeat answer. A negative room is stored as
        // a huge unsigned number.
        b.length = uint32_t (room);
        __atomic_store_n (&b.state, 1, __ATOMIC_SEQ_CST);
        if (__atomic_fetch_add (&area.inTail.inFlight, 1u, __ATOMIC_SEQ_CST) == 0)
        {
            EXPECT_EQ (control (f, QVIOCTL_VENDOR_ASYNC_TRIGGER_IN), STATUS_SUCCESS);
            ++triggers;
        }
        area.inTail.nextFill = AsyncPort_SM::advanceIndex (area.inTail.nextFill);
    }
    // Lets queued service steps run, then serves `frames` bus frames.
    void run (int frames = 4)
    {
        // The first flush lets the step queued by a trigger submit its transfers before the first
        // frame. The flush after each frame lets completions queue follow-up transfers in time for
        // the next one.
        KeFlushQueuedDpcs();
        for (int i = 0; i < frames; ++i)
        {
            rig.bus().stepFrames (1);
            KeFlushQueuedDpcs();
        }
    }
    // The cap at 8192 keeps a wrong length from reading beyond the block.
    static std::vector<uint8_t> dataOf (const AsyncBlock& b) { return { b.data, b.data + std::min<uint32_t> (b.length, 8192) }; }
    // A block's state as the client reads it while the driver may be changing it.
    static int32_t stateOf (const AsyncBlock& b) { return __atomic_load_n (&b.state, __ATOMIC_ACQUIRE); }
};

} // namespace

TEST_F (DataPort, OpenRefusalsAnswerInTheRecordAndLockNothing)
{
    plug();
    PFILE_OBJECT owner = open();
    PFILE_OBJECT other = open ("\\IO_ASIO");
    struct Case
    {
        const char* what;
        uint64_t size;
        uint64_t address;
        uint64_t eventHandle;
        int32_t status;
    };
    // Kept aside because the rows overwrite the handle in the shared area; it is put back before
    // the opens that must succeed.
    const uint64_t handle = area.completionEvent;
    const Case cases[] = {
        { "one byte short", AsyncPort_SM::kBytes - 1, kArea, handle, STATUS_INVALID_PARAMETER },
        { "one byte long", AsyncPort_SM::kBytes + 1, kArea, handle, STATUS_INVALID_PARAMETER },
        { "null address", AsyncPort_SM::kBytes, 0, handle, STATUS_INVALID_PARAMETER },
        { "memory not lent", AsyncPort_SM::kBytes, kArea + 0x100000000ull, handle, STATUS_INVALID_PARAMETER },
        { "no event", AsyncPort_SM::kBytes, kArea, 0, STATUS_INVALID_PARAMETER },
        { "not an event handle", AsyncPort_SM::kBytes, kArea, 0x1234, STATUS_INVALID_PARAMETER },
    };
    for (const Case& c : cases)
    {
        area.completionEvent = c.eventHandle;
        EXPECT_EQ (openPort (owner, c.size, c.address), c.status) << c.what;
        EXPECT_FALSE (asyncPort().isOpen()) << c.what;
        // A refusal must not leave the pages locked. The check also lends the area again, so the
        // next row starts from the same state.
        EXPECT_TRUE (areaUnlocked()) << c.what;
    }
    area.completionEvent = handle;
    // Not open: triggers and the close are refused.
    EXPECT_EQ (control (owner, QVIOCTL_VENDOR_ASYNC_TRIGGER_OUT), STATUS_INVALID_DEVICE_STATE);
    // A close refused for a port that is not open is reported in the answer record, whereas the
    // trigger above fails as a request.
    EXPECT_EQ (closePort (owner), STATUS_INVALID_PARAMETER);

    EXPECT_EQ (openPort (owner), STATUS_SUCCESS);
    EXPECT_EQ (openPort (owner), STATUS_SUCCESS) << "the same handle again";
    EXPECT_EQ (openPort (other), AsyncPort::kStatusDeviceAlreadyAttached);
    // A second handle can neither open, trigger nor close the port while the first one owns it.
    EXPECT_EQ (control (other, QVIOCTL_VENDOR_ASYNC_TRIGGER_OUT), STATUS_INVALID_DEVICE_STATE);
    EXPECT_EQ (control (other, QVIOCTL_VENDOR_ASYNC_TRIGGER_IN), STATUS_INVALID_DEVICE_STATE);
    EXPECT_EQ (closePort (other), STATUS_INVALID_PARAMETER);
    EXPECT_FALSE (areaUnlocked());
    EXPECT_EQ (closePort (owner), STATUS_SUCCESS);
    EXPECT_TRUE (areaUnlocked());
    EXPECT_EQ (asyncPort().ioCount(), 0);
    // Free again for the other handle.
    EXPECT_EQ (openPort (other), STATUS_SUCCESS);
}

// A missing data interface is a matter of device state, not of the parameters: the area and event
// are valid here and still the open is refused, with nothing locked.
TEST_F (DataPort, DeviceWithoutTheDataInterfaceCannotOpen)
{
    plug ("uac1");
    PFILE_OBJECT f = open();
    EXPECT_EQ (openPort (f), STATUS_INVALID_DEVICE_STATE);
    EXPECT_TRUE (areaUnlocked());
}

TEST_F (DataPort, ABurstOnOneTriggerGoesOutAndTheAnswersComeBackInTheInRing)
{
    plug();
    std::vector<uint8_t> object (100);
    // Since 7 is odd, the 100 byte values are all different (1, 8, 15 and so on), so a lost or
    // shifted byte breaks the comparison.
    for (size_t i = 0; i < object.size(); ++i)
        object[i] = uint8_t (i * 7 + 1);
    instrument->dataPort().setObject (24, 3, object);
    PFILE_OBJECT f = open();
    ASSERT_EQ (openPort (f), STATUS_SUCCESS);
    // Opening resets both rings' blocks and indexes.
    EXPECT_EQ (area.outTail.nextProcess, 0u);

    // Asks for the object stored above: data type 24, argument 3. The sequence number 5 comes back
    // in the answered field of the reply.
    const std::vector<uint8_t> read = header (0xE1, 5, 0xFFFFFFFFu, 0x20, 24, 3, 0, 0, 0, 0);
    const uint64_t bulkOutBefore = rig.bus().stats (port).bulkOut;
    sim::clearDebugLines();
    sendBurst (f, { kHeartbeat, kHeartbeat, read });
    EXPECT_EQ (triggers, 1);
    // Four blocks for three answers: two small ones for the heartbeats, a large one for the object
    // and one left over, which shows a read that keeps waiting.
    arm (f, 64);
    arm (f, 64);
    arm (f, 8192);
    arm (f, 8192);
    run (8);

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (area.out[i].state, kAsyncBlockDone) << "out block " << i;
    EXPECT_EQ (area.outTail.nextProcess, 3u);
    EXPECT_EQ (area.outTail.inFlight, 0u);
    // The counter counts packets, and each 28-byte header fits in one 64-byte packet, so three
    // blocks make three.
    EXPECT_EQ (rig.bus().stats (port).bulkOut - bulkOutBefore, 3u);
    EXPECT_EQ (instrument->dataPort().heartbeatsAnswered(), 2u);

    // The two heartbeat answers, each one short transfer into a block armed for 64 bytes.
    EXPECT_EQ (area.in[0].state, kAsyncBlockDone);
    EXPECT_EQ (dataOf (area.in[0]), kHeartbeatAnswer);
    EXPECT_EQ (area.in[1].state, kAsyncBlockDone);
    EXPECT_EQ (dataOf (area.in[1]), kHeartbeatAnswer);
    // The answer of the read: header and object bit-exact.
    ASSERT_EQ (area.in[2].state, kAsyncBlockDone);
    std::vector<uint8_t> answer = dataOf (area.in[2]);
    // 28 header bytes plus the 100 bytes of the object.
    ASSERT_EQ (answer.size(), 128u);
    uint16_t sum = 0;
    for (uint8_t b : object)
        sum = uint16_t (sum + b);
    // The instrument numbers its own packets, so this value is taken from bytes 2 to 5 of the
    // answer instead of being predicted. The other fields are compared with fixed expectations.
    const uint32_t seq = uint32_t (answer[2]) << 24 | uint32_t (answer[3]) << 16 | uint32_t (answer[4]) << 8 | answer[5];
    // The object fits in one chunk, so total and chunk length are both 100 and both checksums are
    // the same 16-bit byte sum.
    std::vector<uint8_t> expected = header (0xE1, seq, 5, 0x21, 24, 3, 100, 100, sum, sum);
    expected.insert (expected.end(), object.begin(), object.end());
    EXPECT_EQ (answer, expected);
    // The fourth block waits for more.
    EXPECT_EQ (area.in[3].state, kAsyncBlockTransmitting);
    // The index moves when the driver takes a block, not when the transfer ends, so it already
    // stands at 4 while block 3 is still waiting.
    EXPECT_EQ (area.inTail.nextProcess, 4u);
    // At least one wake-up for each finished block: three out and three in.
    EXPECT_GE (events.load(), 6);
    EXPECT_TRUE (asyncPort().outSlot (0)->useCount() == 0 && asyncPort().outSlot (1)->useCount() == 0);

    // Closing the owning handle ends the waiting read, sets the closed flag and the event.
    const int eventsBefore = events;
    close (f);
    EXPECT_EQ (area.mNotify, 1);
    EXPECT_GT (events.load(), eventsBefore);
    EXPECT_EQ (area.in[3].state, kAsyncBlockCancelled);
    EXPECT_FALSE (asyncPort().isOpen());
    EXPECT_EQ (asyncPort().ioCount(), 0);
    EXPECT_TRUE (areaUnlocked());
}

TEST_F (DataPort, LengthsOutsideTheBlockFailWithoutATransfer)
{
    plug();
    PFILE_OBJECT f = open();
    ASSERT_EQ (openPort (f), STATUS_SUCCESS);
    const uint64_t outBefore = rig.bus().stats (port).bulkOut;
    const uint64_t inBefore = rig.bus().stats (port).bulkIn;

    std::vector<uint8_t> whole (8192, 0xAB);
    // The refused block comes first, so the second one also proves that a failure does not stall
    // the ring.
    send (f, whole, 8193);
    send (f, whole, -1 /* its own size: 8192 */);
    run (40);
    EXPECT_EQ (area.out[0].state, kAsyncBlockFailed);
    EXPECT_EQ (area.out[1].state, kAsyncBlockDone);
    // 8192 bytes in 64-byte packets, nothing of the refused block.
    EXPECT_EQ (rig.bus().stats (port).bulkOut - outBefore, 8192u / 64);

    // In blocks: a negative or too large room fails at once; the next block is still served.
    arm (f, -1);
    arm (f, 8193);
    run (2);
    EXPECT_EQ (area.in[0].state, kAsyncBlockFailed);
    EXPECT_EQ (area.in[1].state, kAsyncBlockFailed);
    EXPECT_EQ (rig.bus().stats (port).bulkIn, inBefore);
    // Failed blocks are counted down as well. Otherwise the next arm would see a count above 0 and
    // skip the trigger.
    EXPECT_EQ (area.inTail.inFlight, 0u);

    // A block armed for fewer bytes than the answer gets its room; the rest goes to the next block.
    send (f, kHeartbeat);
    arm (f, 1);
    arm (f, 64);
    run (4);
    EXPECT_EQ (area.in[2].state, kAsyncBlockDone);
    EXPECT_EQ (dataOf (area.in[2]), std::vector<uint8_t> { 0x00 });
    EXPECT_EQ (area.in[3].state, kAsyncBlockDone);
    EXPECT_EQ (dataOf (area.in[3]), std::vector<uint8_t> { 0x55 });
}

// Three rounds of 50 blocks pass the end of the 128-block ring once: 150 % 128 leaves both indexes
// at 22.
TEST_F (DataPort, DriverIndexesWrapAndAFullRingDrainsOnCompletions)
{
    plug();
    PFILE_OBJECT f = open();
    ASSERT_EQ (openPort (f), STATUS_SUCCESS);
    size_t sent = 0;
    for (int round = 0; round < 3; ++round)
    {
        // Blocks collected as the engine does, then a burst of 50 on one trigger.
        for (uint32_t i = 0; i < AsyncPort_SM::kBlocks; ++i)
        {
            if (area.out[i].state >= kAsyncBlockDone)
                area.out[i].state = kAsyncBlockFree;
            if (area.in[i].state >= kAsyncBlockDone)
                area.in[i].state = kAsyncBlockFree;
        }
        for (int i = 0; i < 50; ++i)
        {
            // The in block is armed before its heartbeat is sent, so there is a block for each
            // answer.
            arm (f, 64);
            send (f, kHeartbeat);
        }
        sent += 50;
        run (60);
        EXPECT_EQ (area.outTail.inFlight, 0u) << round;
        EXPECT_EQ (area.inTail.inFlight, 0u) << round;
    }
    EXPECT_EQ (instrument->dataPort().heartbeatsAnswered(), sent);
    EXPECT_EQ (area.outTail.nextProcess, 150u % 128);
    EXPECT_EQ (area.inTail.nextProcess, 150u % 128);
    // The last round fills blocks 100 to 127 and then 0 to 21, so these four lie on both sides of
    // the wrap and at its last block.
    for (uint32_t i : { 126u, 127u, 0u, 21u })
    {
        EXPECT_EQ (area.out[i].state, kAsyncBlockDone) << i;
        EXPECT_EQ (dataOf (area.in[i]), kHeartbeatAnswer) << i;
    }
}

// The flag tells the client why the port stopped: 2 when stopRead is called with true, 1 when
// called with false. The event is set too, so a waiting client wakes up and looks.
TEST_F (DataPort, StopForAReconfigurationMarksTheAreaWithTwo)
{
    plug();
    PFILE_OBJECT f = open();
    ASSERT_EQ (openPort (f), STATUS_SUCCESS);
    arm (f, 64);
    run (1);
    const int before = events;
    EXPECT_EQ (asyncPort().stopRead (true), STATUS_SUCCESS);
    EXPECT_EQ (area.mNotify, 2);
    EXPECT_TRUE (area.isNotify());
    EXPECT_GT (events.load(), before);
    // Only the first change away from open counts.
    EXPECT_EQ (openPort (f), STATUS_SUCCESS);
    {
        // Code at DISPATCH_LEVEL must not block. The stop is refused there, yet the flag is
        // already written by then, as the checks below show.
        sim::ScopedIrql raised (DISPATCH_LEVEL);
        EXPECT_EQ (asyncPort().stopRead (false), STATUS_DEVICE_CONFIGURATION_ERROR);
    }
    EXPECT_EQ (area.mNotify, 1);
    EXPECT_TRUE (asyncPort().isOpen()) << "a refused stop leaves the port open";
    // Nothing is taken once the flag is set.
    send (f, kHeartbeat);
    run (2);
    // The block stays ready although its trigger was accepted: with the flag set, the driver
    // leaves new blocks alone.
    EXPECT_EQ (area.out[0].state, kAsyncBlockReady);
    EXPECT_EQ (closePort (f), STATUS_SUCCESS);
}

// 2000 heartbeats go through 128 blocks, so both rings wrap about 15 times while bus completions
// on one thread race with triggers on another. A block taken twice or lost would upset the totals.
TEST_F (DataPort, RacingTriggersAndCompletionsTakeEveryBlockOnce)
{
    plug();
    PFILE_OBJECT f = open();
    ASSERT_EQ (openPort (f), STATUS_SUCCESS);
    const uint64_t outBefore = rig.bus().stats (port).bulkOut;
    std::atomic<bool> done { false };
    std::thread bus (
        [&]
        {
            while (!done)
                rig.bus().step (1);
        });
    // The client keeps both rings as full as it can and collects results as they come.
    constexpr size_t kTotal = 2000;
    size_t sent = 0, answered = 0, collected = 0;
    uint32_t outCollect = 0, inCollect = 0;
    // A lost block would leave the loop waiting forever; the deadline turns that into failed
    // counts.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);
    for (int spin = 0; std::chrono::steady_clock::now() < deadline && (collected < kTotal || answered < kTotal); ++spin)
    {
        // Both next blocks must be free before a pair is handed over, which keeps one armed in
        // block per heartbeat.
        while (sent < kTotal && stateOf (area.out[area.outTail.nextFill]) == kAsyncBlockFree &&
               stateOf (area.in[area.inTail.nextFill]) == kAsyncBlockFree)
        {
            arm (f, 64);
            send (f, kHeartbeat);
            ++sent;
        }
        while (stateOf (area.out[outCollect]) >= kAsyncBlockDone)
        {
            EXPECT_EQ (stateOf (area.out[outCollect]), kAsyncBlockDone);
            __atomic_store_n (&area.out[outCollect].state, 0, __ATOMIC_SEQ_CST);
            outCollect = AsyncPort_SM::advanceIndex (outCollect);
            ++collected;
        }
        while (stateOf (area.in[inCollect]) >= kAsyncBlockDone)
        {
            // The answer has to be read before the state is set back to 0, since that gives the
            // block to the fill loop for reuse.
            EXPECT_EQ (dataOf (area.in[inCollect]), kHeartbeatAnswer);
            __atomic_store_n (&area.in[inCollect].state, 0, __ATOMIC_SEQ_CST);
            inCollect = AsyncPort_SM::advanceIndex (inCollect);
            ++answered;
        }
        if (spin % 64 == 0)
            std::this_thread::yield();
    }
    // The loop above uses EXPECT and not ASSERT so that this point is reached: leaving the test
    // with the thread still joinable would end the whole process.
    done = true;
    bus.join();
    EXPECT_EQ (collected, kTotal);
    EXPECT_EQ (answered, kTotal);
    EXPECT_EQ (rig.bus().stats (port).bulkOut - outBefore, kTotal);
    EXPECT_EQ (instrument->dataPort().heartbeatsAnswered(), kTotal);
    EXPECT_EQ (closePort (f), STATUS_SUCCESS);
    EXPECT_EQ (asyncPort().ioCount(), 0);
}

// The transfer slot on its own.
TEST (BulkRB, ClaimsLengthsAndDeferredRelease)
{
    // Held by a plain pointer because the slot deletes itself at the last unuse after its release;
    // an owning pointer would free it twice.
    auto* slot = new BulkRB (nullptr, 1024, 2);
    ASSERT_TRUE (slot->isAllocated());
    // The block holds the 1024 data bytes and the 128 bytes that the request header reports as its
    // length below.
    EXPECT_EQ (slot->blockSize(), 1024u + 128);
    EXPECT_TRUE (slot->use (7));
    // A claimed slot turns the second claim down and keeps the first index, 7.
    EXPECT_FALSE (slot->use (8));
    EXPECT_EQ (slot->useCount(), 1);
    EXPECT_EQ (slot->index(), 7);

    auto pipe = reinterpret_cast<USBD_PIPE_HANDLE> (uintptr_t (0x55));
    // The requested 4096 bytes are cut to the slot's own 1024, so a read cannot run past its
    // buffer.
    PIRP irp = slot->prepareRead (4096, pipe);
    ASSERT_NE (irp, nullptr);
    const URB_BULK_OR_INTERRUPT_TRANSFER& t = slot->urb()->UrbBulkOrInterruptTransfer;
    EXPECT_EQ (t.TransferBufferLength, 1024u);
    // Direction in (1) plus short transfers allowed (2). The write below has neither flag.
    EXPECT_EQ (t.TransferFlags, 3u);
    EXPECT_EQ (t.Hdr.Length, 128u);
    EXPECT_EQ (t.Hdr.Function, URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER);
    EXPECT_EQ (t.PipeHandle, pipe);
    EXPECT_EQ (t.TransferBuffer, slot->data());
    EXPECT_EQ (IoGetNextIrpStackLocation (irp)->Parameters.DeviceIoControl.IoControlCode, IOCTL_INTERNAL_USB_SUBMIT_URB);
    // t refers to the slot's own request block, so the checks that follow see the values of the
    // write without fetching it again.
    ASSERT_NE (slot->prepareWrite (20, pipe), nullptr);
    EXPECT_EQ (t.TransferFlags, 0u);
    EXPECT_EQ (t.TransferBufferLength, 20u);

    // Released while in use: it stays until the last unuse.
    EXPECT_EQ (slot->release (true), 1);
    // Measured after the release, so the drop seen below comes from the unuse alone. The slot must
    // not be touched after that call.
    const size_t live = sim::poolLiveBytes();
    slot->unuse(); // deletes it
    EXPECT_LT (sim::poolLiveBytes(), live);
}

TEST_F (DataPort, ACorruptedInEndpointDeliversGarbledBytesWithinTheBlock)
{
    plug();
    PFILE_OBJECT f = open();
    ASSERT_EQ (openPort (f), STATUS_SUCCESS);
    // 0x84 is the address of in endpoint 4; the top bit marks the direction. Packets sent to the
    // instrument stay intact, so it still answers.
    rig.bus().injectFault (port, usb::Fault::corruptInPackets, 0x84);
    arm (f, 64);
    send (f, kHeartbeat);
    run (4);
    ASSERT_EQ (area.in[0].state, kAsyncBlockDone);
    // The fault changes the contents but not the length: still the two bytes of a heartbeat
    // answer, well within the 64 armed.
    ASSERT_EQ (area.in[0].length, 2u);
    EXPECT_NE (dataOf (area.in[0]), kHeartbeatAnswer);
    rig.bus().clearFaults (port);
    // No reopen is needed: once the fault is cleared, the next pair of blocks works on the same
    // open port.
    arm (f, 64);
    send (f, kHeartbeat);
    run (4);
    EXPECT_EQ (dataOf (area.in[1]), kHeartbeatAnswer);
}

TEST_F (DataPort, AFormatChangeAndAnUnplugCloseThePort)
{
    plug();
    PFILE_OBJECT f = open();
    ASSERT_EQ (openPort (f), STATUS_SUCCESS);
    StreamFormat format = kd->device()->streamFormat();
    // Picks a count that differs from the current one, so that the call is a real format change.
    format.inChannels = format.inChannels == 2 ? 4 : 2;
    const int before = events;
    kd->device()->setChannels (format);
    EXPECT_EQ (area.mNotify, 1) << "no stream ran";
    EXPECT_GT (events.load(), before);
    EXPECT_TRUE (areaUnlocked());

    // Looked up again before asyncPort() is used, as the old pointer may not outlast the format
    // change. The file handle stays usable and opens the port again.
    kd = rig.kernelDevice (port);
    ASSERT_NE (kd, nullptr);
    ASSERT_EQ (openPort (f), STATUS_SUCCESS);
    // A successful open clears the flag of the previous stop, so the 1 after the unplug is a new
    // one.
    EXPECT_EQ (area.mNotify, 0);
    rig.detach (port);
    EXPECT_EQ (area.mNotify, 1);
    EXPECT_TRUE (areaUnlocked());
}

TEST_F (DataPort, ATriggerWhileTheStepIsQueuedChangesNothingElse)
{
    plug();
    PFILE_OBJECT f = open();
    ASSERT_EQ (openPort (f), STATUS_SUCCESS);
    // A DPC that holds the DPC service keeps the port's step queued.
    static std::atomic<bool> hold;
    static std::atomic<bool> holding;
    hold = true;
    holding = false;
    KDPC blocker;
    KeInitializeDpc (
        &blocker,
        [] (PKDPC, PVOID, PVOID, PVOID)
        {
            holding = true;
            while (hold)
                std::this_thread::yield();
        },
        nullptr);
    KeInsertQueueDpc (&blocker, nullptr, nullptr);
    // Waits until the blocker really runs. Before that, the port's step could get through and the
    // second trigger would find nothing queued.
    while (!holding)
        std::this_thread::yield();
    sim::clearDebugLines();
    // The in-flight count goes from 0 to 1, so this call already triggers and queues the step. The
    // explicit trigger after it is the one that finds the step queued, and it still reports
    // success.
    arm (f, 64);
    EXPECT_EQ (control (f, QVIOCTL_VENDOR_ASYNC_TRIGGER_IN), STATUS_SUCCESS);
    EXPECT_EQ (sim::countDebugLines ("AsyncPort::onTriggerIn - KeInsertQueueDpc failed ( already running )"), 1u);
    EXPECT_EQ (asyncPort().ioCount(), 2) << "the open port and the one queued step";
    // Must come before run(), whose flush waits for queued DPCs and would hang on the blocker. It
    // also lets the blocker finish before its KDPC on this stack goes away.
    hold = false;
    send (f, kHeartbeat);
    run (4);
    EXPECT_EQ (dataOf (area.in[0]), kHeartbeatAnswer);
    // Two triggers, but one armed block taken: the index moved by one.
    EXPECT_EQ (area.inTail.nextProcess, 1u);
}
