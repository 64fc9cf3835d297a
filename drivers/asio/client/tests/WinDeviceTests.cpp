// The device's wrappers (codes, handles, sizes, result maps), its open/start/stop lifecycle and the
// device mutex across nested operations.
#include "TestSupport.h"

#include "support/VirtualSlot.h"
#include "zqcore/userthread.h"

#include <functional>
#include <thread>

using namespace asio_client;
using namespace asio_client::testing;

namespace
{

// Gives each test its own temporary registry and a fake driver with one device. The tests act on a
// QVWinDevice and then read what reached the fake: its call log, its count of open files and the
// state it keeps in dev. Changing a field of dev, or setting an intercept, is how a test makes the
// driver answer differently.
struct WinDeviceTest : ::testing::Test
{
    TempRegistry registry;
    InstalledDriver fake;
    // A reference to what add() returned, so fake has to stay declared above it: members are
    // initialised in declaration order.
    FakeDevice& dev = fake.driver.add ("\\\\?\\usb#vid_1935&pid_000c#1", 3);
};

// One row of the wrapper table: run makes a single wrapper call, and the other fields are what the
// last logged call must then show.
struct WrapperCase
{
    const char* name;
    std::function<void (QVWinDevice&)> run;
    uint32_t code;
    bool streamingHandle;
    uint32_t inputLength, outputLength;
    uint32_t dispatchRequest; // 0: not a dispatch record
};

// All rows share one open device. Only the last logged call is compared, so calls a wrapper makes
// before its own request do not matter here.
TEST_F (WinDeviceTest, WrappersSendTheirCodeOnTheirHandleWithTheirSizes)
{
    OpenDevice d (dev);
    uint8_t controls[kDeviceControlsBytes];
    uint8_t state[72];
    uint8_t hid = 0;
    PerformanceMode mode;
    DefaultBufferSize size;
    // Rows with QVIOCTL_DISPATCH expect the driver handle and rows with QVIOCTL_DISPATCH_STREAMING
    // the streaming one. Both kinds pass a 260-byte record in each direction and are told apart by
    // the request number in the last column. The other rows have no input length, even
    // setDeviceControls, whose 3844 bytes count as output.
    const WrapperCase cases[] = {
        { "getDeviceControls", [&] (QVWinDevice& x) { x.getDeviceControls (controls); }, QVIOCTL_GET_DEVICE_CONTROLS, true, 0, 3844, 0 },
        { "setDeviceControls", [&] (QVWinDevice& x) { x.setDeviceControls (controls); }, QVIOCTL_SET_DEVICE_CONTROLS, true, 0, 3844, 0 },
        { "countOtherClients", [] (QVWinDevice& x) { x.countOtherClients(); }, QVIOCTL_COUNT_OTHER_CLIENT_WITH_PID, true, 0, 4, 0 },
        { "countClients", [] (QVWinDevice& x) { x.countClients(); }, QVIOCTL_COUNT_CLIENTS, true, 0, 4, 0 },
        { "readHidReport", [&] (QVWinDevice& x) { x.readHidReport (&hid); }, QVIOCTL_HID_GET, false, 0, 8, 0 },
        { "readStreamState", [&] (QVWinDevice& x) { x.readStreamState (state); }, QVIOCTL_READ_STREAM_STATE, false, 0, 72, 0 },
        { "getFirmwareVersion", [] (QVWinDevice& x) { x.getFirmwareVersion(); }, QVIOCTL_DISPATCH, false, 260, 260, 21 },
        { "hasInterruptAudio", [] (QVWinDevice& x) { x.hasInterruptAudio(); }, QVIOCTL_DISPATCH, false, 260, 260, 53 },
        { "hasStreamingMode", [] (QVWinDevice& x) { x.hasStreamingMode(); }, QVIOCTL_DISPATCH, false, 260, 260, 54 },
        { "getPerformanceMode", [&] (QVWinDevice& x) { x.getPerformanceMode (mode); }, QVIOCTL_DISPATCH, false, 260, 260, 10 },
        { "setPerformanceMode", [&] (QVWinDevice& x) { x.setPerformanceMode (mode); }, QVIOCTL_DISPATCH, false, 260, 260, 11 },
        { "getBufferSizeSettings", [&] (QVWinDevice& x) { x.getBufferSizeSettings (size); }, QVIOCTL_DISPATCH, false, 260, 260, 48 },
        { "setBufferSizeSettings", [&] (QVWinDevice& x) { x.setBufferSizeSettings (size); }, QVIOCTL_DISPATCH, false, 260, 260, 49 },
        { "isExclusiveInputOwner", [] (QVWinDevice& x) { x.isExclusiveInputOwner(); }, QVIOCTL_DISPATCH_STREAMING, true, 260, 260, 27 },
        { "claimExclusiveInput", [] (QVWinDevice& x) { x.claimExclusiveInput (true); }, QVIOCTL_DISPATCH_STREAMING, true, 260, 260, 28 },
        { "isPrimaryClient", [] (QVWinDevice& x) { x.isPrimaryClient(); }, QVIOCTL_DISPATCH_STREAMING, true, 260, 260, 29 },
        { "setPrimaryClient", [] (QVWinDevice& x) { x.setPrimaryClient (1); }, QVIOCTL_DISPATCH_STREAMING, true, 260, 260, 30 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Without this, a call logged by the open or by the previous row could be taken for this
        // wrapper's.
        fake.driver.clearCalls();
        c.run (*d.device);
        const auto calls = fake.driver.calls();
        // Has to stop the test rather than just report, because back() on an empty log is
        // undefined.
        ASSERT_FALSE (calls.empty());
        const Call& last = calls.back();
        EXPECT_EQ (last.code, c.code);
        EXPECT_EQ (last.streaming, c.streamingHandle);
        EXPECT_EQ (last.inputLength, c.inputLength);
        EXPECT_EQ (last.outputLength, c.outputLength);
        if (c.dispatchRequest)
        {
            EXPECT_EQ (last.dispatchRequest, c.dispatchRequest);
        }
    }
}

// Compares with literal numbers, since tests that use the constants on both sides would still pass
// after a renumbering. Example: QVIOCTL_DISPATCH is 0x2200D0, and 0xD0 is 208, so its function is
// 52.
TEST (DeviceControlCodes, AreTheKernelDriversNumbers)
{
    // Code = 0x220000 + 4 x function.
    const std::pair<uint32_t, uint32_t> codes[] = {
        { QVIOCTL_READ_DEVICE_STRING, 0x220000 },
        { QVIOCTL_READ_DEVICE_STRING2, 0x220004 },
        { QVIOCTL_STD_VENDOR_REQUEST, 0x220008 },
        { QVIOCTL_GET_DEVICE_DATA, 0x22000C },
        { QVIOCTL_GENERIC_REQUEST, 0x220010 },
        { QVIOCTL_READ_STREAM_STATE, 0x220014 },
        { QVIOCTL_SET_CHANNELS, 0x220024 },
        { QVIOCTL_TRANSMIT_STREAM_INFO_STRUCT, 0x220030 },
        { QVIOCTL_VENDOR_ASYNC_OPEN, 0x220034 },
        { QVIOCTL_VENDOR_ASYNC_CLOSE, 0x22003C },
        { QVIOCTL_READ_INTERFACE_VERSION, 0x22004C },
        { QVIOCTL_VENDOR_ASYNC_TRIGGER_OUT, 0x220050 },
        { QVIOCTL_VENDOR_ASYNC_TRIGGER_IN, 0x220054 },
        { QVIOCTL_SET_DEVICE_CONTROLS, 0x220064 },
        { QVIOCTL_GET_DEVICE_CONTROLS, 0x220068 },
        { QVIOCTL_GET_IS_USB2_DEVICE, 0x22009C },
        { QVIOCTL_READ_DRIVER_VERSION, 0x2200A4 },
        { QVIOCTL_SET_CLIENT_PID, 0x2200B0 },
        { QVIOCTL_COUNT_OTHER_CLIENT_WITH_PID, 0x2200B4 },
        { QVIOCTL_COUNT_CLIENTS, 0x2200B8 },
        { QVIOCTL_HID_GET, 0x2200BC },
        { QVIOCTL_DISPATCH, 0x2200D0 },
        { QVIOCTL_DISPATCH_STREAMING, 0x2200D4 },
        { QVIOCTL_REGISTER_THREADED_CLIENT_AUDIO, 0x2200E4 },
        { QVIOCTL_REGISTER_THREADED_CLIENT_NOTIFICATION, 0x2200E8 },
    };
    for (const auto& [code, expected] : codes)
        EXPECT_EQ (code, expected);
    // An open against a driver reporting another number ends with the device closed; the mismatch
    // test below uses 2099601, one less.
    EXPECT_EQ (kQvInterfaceVersion, 2099602u);
}

// The proxy's operations follow the root object's four slots, and the device's overrides take them;
// the virtual destructor keeps the root's slot 2 in a count that gives it one slot.
TEST (DeviceProxy, EveryOperationSitsInItsSlot)
{
    using tltest::slotCountingDestructorOnce;
    using Proxy = QVDeviceProxy;
    // The Itanium C++ ABI gives a virtual destructor two table entries, which would push every
    // later operation one slot up. Counted once, the root object fills slots 0 to 3 and the first
    // proxy operation lands in slot 4.
    constexpr std::ptrdiff_t destructor = 2;
    // The expected slots run from 4 to 11 without a gap, so a virtual method inserted or moved in
    // the proxy shifts the ones after it and fails here.
    const tltest::SlotRow slots[] = {
        { "getDeviceControls", slotCountingDestructorOnce (&Proxy::getDeviceControls, destructor), 4 },
        { "setDeviceControls", slotCountingDestructorOnce (&Proxy::setDeviceControls, destructor), 5 },
        { "initialize", slotCountingDestructorOnce (&Proxy::initialize, destructor), 6 },
        { "getDriverHandle", slotCountingDestructorOnce (&Proxy::getDriverHandle, destructor), 7 },
        { "countOtherClients", slotCountingDestructorOnce (&Proxy::countOtherClients, destructor), 8 },
        { "countClients", slotCountingDestructorOnce (&Proxy::countClients, destructor), 9 },
        { "readHidReport", slotCountingDestructorOnce (&Proxy::readHidReport, destructor), 10 },
        { "readStreamState", slotCountingDestructorOnce (&Proxy::readStreamState, destructor), 11 },
    };
    for (const auto& s : slots)
        EXPECT_EQ (s.slot, s.expected) << s.name;
}

// The open happens in OpenDevice's construction, so the log is read right after it. Each request
// is looked for anywhere in the log; their order is not compared.
TEST_F (WinDeviceTest, OpenSendsTheSequenceOfTheDriverAndStreamingHandles)
{
    OpenDevice d (dev);
    const auto calls = fake.driver.calls();
    // True when at least one logged call matches in code, handle and output length together, so
    // the right code on the wrong handle does not count.
    auto has = [&] (uint32_t code, bool streaming, uint32_t out)
    {
        for (auto& c : calls)
            if (c.code == code && c.streaming == streaming && c.outputLength == out)
                return true;
        return false;
    };
    EXPECT_TRUE (has (QVIOCTL_READ_DEVICE_STRING, false, 255));
    EXPECT_TRUE (has (QVIOCTL_READ_DEVICE_STRING2, false, 255));
    EXPECT_TRUE (has (QVIOCTL_GET_DEVICE_DATA, false, 33048));
    EXPECT_TRUE (has (QVIOCTL_READ_DRIVER_VERSION, false, 4));
    EXPECT_TRUE (has (QVIOCTL_READ_INTERFACE_VERSION, false, 4));
    EXPECT_TRUE (has (QVIOCTL_GET_IS_USB2_DEVICE, false, 4));
    EXPECT_TRUE (has (QVIOCTL_SET_CLIENT_PID, true, 4));
    // The driver block is mapped with generic request 1 for 1,577,040 bytes.
    bool mapped = false;
    for (auto& c : calls)
        if (c.code == QVIOCTL_GENERIC_REQUEST)
        {
            // The record is raw bytes, so it is copied into the struct instead of being read
            // through a cast pointer. The 24 bytes copied are also the size the record must state
            // in mSize.
            ZqIOCTL z;
            std::memcpy (&z, c.record.data(), 24);
            // Accumulates with |= so that another generic request in the log cannot undo a match
            // already found.
            mapped |= z.mSize == 24 && z.mRequest == 1 && z.mParam1 == 1 && z.mParam2 == 1577040;
        }
    EXPECT_TRUE (mapped);
    // The mapping must hand back the fake's own block, the very same address and not a copy.
    EXPECT_EQ (d->driverMemory(), dev.block.get());
    EXPECT_EQ (d->getDeviceId(), dev.deviceId);
    EXPECT_STREQ (d->getVendorName().getBuffer(), "Zandorix");
    EXPECT_STREQ (d->getProductName().getBuffer(), "Korrim");
    EXPECT_STREQ (d->getSerialNumber().getBuffer(), "KR-0001");
    EXPECT_EQ (d->getDriverVersion(), kQvDriverVersion);
}

// Covers both the return code and what happens to the output byte. A failing call and an unlisted
// status both give -999 and leave the byte alone, while 0xC0000120 gives -2000 and writes 0.
TEST_F (WinDeviceTest, HidReportResultsFollowTheStatusMap)
{
    struct Case
    {
        const char* name;
        bool nullOut, closed, callFails;
        int32_t status;
        int expected;
        uint8_t value;
    } cases[] = {
        { "null out", true, false, false, 0, -998, 0x11 },
        { "closed", false, true, false, 0, -1000, 0x11 },
        { "call fails", false, false, true, 0, -999, 0x11 },
        { "status 0", false, false, false, 0, 0, 0x5A },
        { "no data", false, false, false, int32_t (0xC0000120), -2000, 0 },
        { "other status", false, false, false, int32_t (0xC0000001), -999, 0x11 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Opened anew for each row, so the row that closes its device does not affect the next
        // one.
        OpenDevice d (dev);
        dev.hidStatus = c.status;
        fake.driver.intercept = nullptr;
        // An intercept that returns false makes that one call fail; nullopt lets the fake answer
        // as usual, which the open and close calls still need.
        if (c.callFails)
            fake.driver.intercept = [] (const Call& call, void*) -> std::optional<bool>
            {
                if (call.code == QVIOCTL_HID_GET)
                    return false;
                return std::nullopt;
            };
        // The forced form closes the device whatever its open count, which is 2 at this point.
        if (c.closed)
            d->release (true);
        // A marker value: where the table expects 0x11 back, readHidReport must not have written
        // to the byte.
        uint8_t value = 0x11;
        EXPECT_EQ (d->readHidReport (c.nullOut ? nullptr : &value), c.expected);
        EXPECT_EQ (value, c.value);
        fake.driver.intercept = nullptr;
    }
}

TEST_F (WinDeviceTest, AnotherInterfaceVersionClosesTheDeviceButInitializeSucceeds)
{
    dev.interfaceVersion = 2099601;
    // Built by hand because the result of initialize() itself is under test.
    QVWinDevice* d = new QVWinDevice (nullptr, QVString (dev.path.c_str()), dev.devInst, true);
    d->retain();
    EXPECT_TRUE (d->initialize());
    EXPECT_FALSE (d->isOpen());
    EXPECT_STREQ (d->getProductName().getBuffer(), "Korrim"); // read before the version
    EXPECT_EQ (d->getSerialNumber().length(), 0);             // asked after it, on the closed handle
    // Although initialize() returned true, no file may stay open, so callers have to ask isOpen()
    // as well.
    EXPECT_EQ (fake.driver.openFiles(), 0);
    // Qualified because QVWinDevice has its own release (bool), which counts opens and hides the
    // inherited one. This call drops the reference taken by retain().
    d->QVObject::release();
}

TEST_F (WinDeviceTest, UnmappedDriverBlockOrFirstPassNonSystemDeviceFailsTheOpen)
{
    fake.driver.mapFails = true;
    QVWinDevice* a = new QVWinDevice (nullptr, QVString (dev.path.c_str()), dev.devInst, true);
    a->retain();
    EXPECT_FALSE (a->initialize());
    EXPECT_FALSE (a->isOpen());
    a->QVObject::release();

    // Mapping works again, so the second failure can only come from systemAudio being 0 together
    // with the constructor's last argument being false.
    fake.driver.mapFails = false;
    dev.systemAudio = 0;
    QVWinDevice* b = new QVWinDevice (nullptr, QVString (dev.path.c_str()), dev.devInst, false);
    b->retain();
    EXPECT_FALSE (b->initialize());
    b->QVObject::release();
    // Neither failed open may leave a file behind.
    EXPECT_EQ (fake.driver.openFiles(), 0);
}

// Follows the count through plain and forced releases. It starts at 2, open() makes it 3, and
// three plain releases take it to 2, 1 and 0. The stream is still open at 2, the device at 1, and
// at 0 the device is closed.
TEST_F (WinDeviceTest, OpenCountsAndForcedRelease)
{
    OpenDevice d (dev);
    EXPECT_EQ (d->openCount(), 2); // initialize and open
    ASSERT_TRUE (d->open());
    d->release (false);
    EXPECT_TRUE (d->isStreamOpen());
    d->release (false);
    EXPECT_TRUE (d->isOpen());
    d->release (false);
    EXPECT_FALSE (d->isOpen());
    EXPECT_EQ (d->openCount(), 0);
    // A device whose count fell to 0 can be opened again. The two opens here show that one forced
    // release clears the whole count, not just one step of it.
    ASSERT_TRUE (d->open());
    ASSERT_TRUE (d->open());
    d->release (true);
    EXPECT_FALSE (d->isOpen());
    EXPECT_EQ (d->openCount(), 0);
    EXPECT_EQ (fake.driver.openFiles(), 0);
    // Closed: wrappers fail without calling the driver.
    fake.driver.clearCalls();
    PerformanceMode mode;
    // A stray length set beforehand: even though the call fails on the closed device, length()
    // must read 3 afterwards.
    mode.mLength = 5;
    EXPECT_FALSE (d->getPerformanceMode (mode));
    EXPECT_EQ (mode.length(), 3u);
    EXPECT_EQ (mode.count(), 3u);
    // The failure value differs by wrapper: false above, -1 here and 0 from countClients(), so a
    // client count of 0 can also mean that the device is closed.
    EXPECT_EQ (d->isExclusiveInputOwner(), -1);
    EXPECT_EQ (d->countClients(), 0);
    EXPECT_TRUE (fake.driver.calls().empty());
}

// Counts the stream-info calls whose first byte equals attach: 1 for attaching the client block, 0
// for detaching it. The size test comes before record[0] is read, so an empty record is never
// indexed.
size_t attaches (FakeDriver& f, uint8_t attach)
{
    size_t n = 0;
    for (auto& c : f.calls())
        if (c.code == QVIOCTL_TRANSMIT_STREAM_INFO_STRUCT && c.record.size() == 12 && c.record[0] == attach)
            ++n;
    return n;
}

// Both directions tolerate repetition: stopping an idle device succeeds, and a second start()
// succeeds without sending another attach.
TEST_F (WinDeviceTest, StartTwiceAttachesOnceAndStopWithoutStartSucceeds)
{
    RecordingOwner owner;
    OpenDevice d (dev);
    EXPECT_TRUE (d->stopStreaming());
    // Drops the calls of the open and of the idle stop, so the counts below cover only what
    // start() and the later stop send.
    fake.driver.clearCalls();
    ASSERT_TRUE (d->start (&owner, false));
    EXPECT_TRUE (d->start (&owner, false));
    EXPECT_EQ (attaches (fake.driver, 1), 1u);
    EXPECT_EQ (dev.attached, d->clientBlock());
    EXPECT_EQ (d->clientBlock()->notifySize, 256u);
    EXPECT_EQ (d->clientBlock()->ready, 1u);
    // The stream-info record carries the client block's address at byte 4.
    for (auto& c : fake.driver.calls())
        if (c.code == QVIOCTL_TRANSMIT_STREAM_INFO_STRUCT)
        {
            uint64_t address;
            // Byte 4 is not aligned for a 64-bit value, hence the copy. Four leading bytes and
            // eight of address make up the 12 that attaches() looks for.
            std::memcpy (&address, c.record.data() + 4, 8);
            EXPECT_EQ (address, uint64_t (reinterpret_cast<uintptr_t> (d->clientBlock())));
        }
    EXPECT_TRUE (d->stopStreaming());
    EXPECT_EQ (attaches (fake.driver, 0), 1u);
    // After the detach the driver must no longer hold the client block's address.
    EXPECT_EQ (dev.attached, nullptr);
    EXPECT_FALSE (d->isStreaming());
}

TEST_F (WinDeviceTest, BufferSizeOfTheOwnerIsClampedIntoTheNotifySize)
{
    // Pairs of the owner's buffer size and the expected notify size: 8 is raised to 32, 512 passes
    // unchanged and 9000 is cut to 4096.
    const uint32_t table[][2] = { { 8, 32 }, { 512, 512 }, { 9000, 4096 } };
    for (auto& t : table)
    {
        RecordingOwner owner;
        owner.bufferSize = t[0];
        OpenDevice d (dev);
        ASSERT_TRUE (d->start (&owner, false));
        EXPECT_EQ (d->clientBlock()->notifySize, t[1]);
        d->stopStreaming();
    }
}

// Applies three formats in turn to a running stream: an equal one, one with another rate and one
// with another input channel count. Each step builds on the format left by the one before.
TEST_F (WinDeviceTest, FormatChangesResumeStreamingOnlyWhenTheChannelCountsStay)
{
    RecordingOwner owner;
    OpenDevice d (dev);
    // Gives the device the owner's format as its current one, so that the first
    // applyStreamFormat() below has an equal format to compare with.
    d->setStreamFormat (owner.format);
    uint8_t state[72];
    ASSERT_TRUE (d->readStreamState (state));
    ASSERT_TRUE (d->start (&owner, false));
    fake.driver.clearCalls();

    StreamFormat same = owner.format;
    EXPECT_TRUE (d->applyStreamFormat (same, &owner.settings, state));
    // An equal format succeeds without a single driver call, so the running stream is not
    // disturbed.
    EXPECT_TRUE (fake.driver.calls().empty());

    StreamFormat faster = owner.format;
    faster.rate = 96000;
    EXPECT_TRUE (d->applyStreamFormat (faster, &owner.settings, state));
    EXPECT_EQ (fake.driver.count (QVIOCTL_SET_CHANNELS), 1u);
    EXPECT_TRUE (d->isStreaming());
    // One new attach shows that streaming was stopped and resumed inside applyStreamFormat(), with
    // no start() from the caller.
    EXPECT_EQ (attaches (fake.driver, 1), 1u);
    EXPECT_EQ (d->getStreamFormat().rate, 96000u);
    uint32_t rate;
    // applyStreamFormat() also updates the caller's state buffer, whose first four bytes hold the
    // rate.
    std::memcpy (&rate, state, 4);
    EXPECT_EQ (rate, 96000u);

    fake.driver.clearCalls();
    StreamFormat wider = faster;
    wider.inChannels = 4;
    EXPECT_TRUE (d->applyStreamFormat (wider, &owner.settings, state));
    // With another channel count the call still returns true, but streaming stays off while the
    // streaming handle remains open. A caller cannot take success to mean that audio is running.
    EXPECT_FALSE (d->isStreaming());
    EXPECT_TRUE (d->isStreamOpen());
    EXPECT_EQ (attaches (fake.driver, 1), 0u);
    // Each applied format is kept as the last one of its rate.
    std::unique_ptr<asio_common::AsioRegistry> key (owner.settings.child ("Last_96000"));
    int32_t in = 0;
    EXPECT_TRUE (key->readDword ("IN_CHA", &in, 0));
    // Both changed formats run at 96000 and share this key, so the 4 shows that the later one
    // replaced the earlier.
    EXPECT_EQ (in, 4);
}

// The device mutex is one named mutex; these ask for it from another thread.
bool heldElsewhere (uint32_t instance)
{
    // Stays false when the mutex cannot be opened, so that case reads as not held.
    bool held = false;
    // Nested operations lock the mutex again on the thread that owns it, so a try from that same
    // thread would succeed and look free.
    std::thread t (
        [&]
        {
            Mutex m;
            const std::string name = "QVDeviceMutex_" + std::to_string (instance);
            if (!m.open (name.c_str()))
                return;
            held = !m.tryLock();
            // The try itself took the mutex, so it is given back at once; otherwise the probe
            // would block the device's next operation.
            if (!held)
                m.unlock();
        });
    // The join comes before held is read, so the thread's write is finished and visible.
    t.join();
    return held;
}

// Probes the mutex at three moments inside one forced release: the detach, the close of the
// streaming file and the close of the driver file. An inner operation that freed it on return
// would show up as false at one of the closes.
TEST_F (WinDeviceTest, NestedOperationsKeepTheDeviceMutexToTheOutermostReturn)
{
    // The device mutex is named after the instance and seen by every process: one of its own.
    dev.devInst = 100000 + uint32_t (::getpid());
    RecordingOwner owner;
    OpenDevice d (dev);
    ASSERT_TRUE (d->start (&owner, false));
    std::vector<bool> heldAtClose;
    bool heldAtDetach = false;
    // Runs in the middle of the detach call, while stopStreaming() is still active, and then
    // returns nullopt so that the detach goes ahead.
    fake.driver.intercept = [&] (const Call& c, void*) -> std::optional<bool>
    {
        if (c.code == QVIOCTL_TRANSMIT_STREAM_INFO_STRUCT && c.record[0] == 0)
            heldAtDetach = heldElsewhere (dev.devInst);
        return std::nullopt;
    };
    // release -> closeStreamingHandle -> stopStreaming: the streaming file closes after stopStreaming
    // returned, the driver file after closeStreamingHandle returned.
    fake.driver.onClose = [&] (win32::HANDLE) { heldAtClose.push_back (heldElsewhere (dev.devInst)); };
    d->release (true);
    // Both hooks refer to locals declared after d, which are destroyed before it. They are removed
    // here so that the device's destruction cannot call into them.
    fake.driver.onClose = nullptr;
    fake.driver.intercept = nullptr;
    EXPECT_TRUE (heldAtDetach);
    // Has to stop the test on a wrong count, because the two elements are indexed next.
    ASSERT_EQ (heldAtClose.size(), 2u);
    EXPECT_TRUE (heldAtClose[0]);
    EXPECT_TRUE (heldAtClose[1]);
    // Once the outermost release returned, another thread must be able to take the mutex.
    EXPECT_FALSE (heldElsewhere (dev.devInst));
}

// The length is both input and output: the room in data on the way in, the bytes received on the
// way out.
TEST_F (WinDeviceTest, VendorRequestCopiesWhatCameBackWithinTheLength)
{
    OpenDevice d (dev);
    uint8_t data[16] = {};
    uint32_t length = 4;
    ASSERT_TRUE (d->vendorRequest (128, 0x40, 0, 2, 0, 0, &length, data));
    EXPECT_EQ (length, 4u);
    EXPECT_EQ (data[0], 0xA0);
    EXPECT_EQ (data[3], 0xA3);
    // The fifth byte keeps its initial 0: the copy must end at the requested four.
    EXPECT_EQ (data[4], 0);
    auto calls = fake.driver.calls();
    EXPECT_EQ (calls.back().code, QVIOCTL_STD_VENDOR_REQUEST);
    // The 8-byte USB setup packet and the 4 data bytes travel in one buffer, 12 bytes each way.
    EXPECT_EQ (calls.back().inputLength, 12u);
    EXPECT_EQ (calls.back().outputLength, 12u);
    // Worked out from the first arguments: 128 | 0x40 | 0 is 0xC0.
    EXPECT_EQ (calls.back().record[0], 0xC0); // direction | type | recipient
    uint16_t wLength;
    // wLength sits at offset 6 of the setup packet and must carry the caller's 4, not the 12 of
    // the whole buffer.
    std::memcpy (&wLength, calls.back().record.data() + 6, 2);
    EXPECT_EQ (wLength, 4);
    // Nothing beyond the setup packet came back: length 0.
    fake.driver.intercept = [] (const Call& c, void*) -> std::optional<bool>
    { return c.code == QVIOCTL_STD_VENDOR_REQUEST ? std::optional<bool> (true) : std::nullopt; };
    // Set again because the previous call wrote to it.
    length = 4;
    // The request still counts as successful when no data came back, so callers have to look at
    // the length before using data.
    EXPECT_TRUE (d->vendorRequest (128, 0x40, 0, 2, 0, 0, &length, data));
    EXPECT_EQ (length, 0u);
    fake.driver.intercept = nullptr;
}

TEST_F (WinDeviceTest, StreamingModeWrappersAskTheSupportFirst)
{
    OpenDevice d (dev);
    // Until the driver reports support, the setter and the getter both give 0, and the requested 2
    // is not kept.
    EXPECT_EQ (d->setStreamingMode (2), 0u);
    EXPECT_EQ (d->getStreamingMode(), 0u);
    dev.streamingModeSupported = 1;
    EXPECT_EQ (d->setStreamingMode (2), 2u);
    EXPECT_EQ (d->getStreamingMode(), 2u);
    DefaultBufferSize size;
    size.set (9000, true);
    // Takes the settings by reference and overwrites them: the 9000 set above comes back as 4096,
    // so the caller should read size again after the call.
    EXPECT_TRUE (d->setBufferSizeSettings (size));
    EXPECT_EQ (size.size(), 4096u); // the values in force come back
}

} // namespace
