// The private command record: refusals, device listing and selection, vendor requests, counters.
#include "DriverRig.h"

#include "asio_driver/CommandRecord.h"

#include <cstring>

using namespace asio_driver;
using namespace asio_driver::testing;
using namespace asio_client;
namespace cr = asio_driver::command_record;

namespace
{

// Holds the record as plain bytes and moves each field with memcpy, since some fields sit at odd
// offsets (value at 33, index at 35) where a typed pointer would be misaligned. Bytes not set stay
// zero.
struct Record
{
    uint8_t bytes[cr::kRecordBytes] = {};
    // The size argument changes only the number written in the size field; the storage stays
    // kRecordBytes long. That lets a test claim 811 or 813 bytes without the driver reading past
    // the array.
    explicit Record (uint32_t command, uint32_t argument = 0, uint32_t size = cr::kRecordBytes)
    {
        std::memcpy (bytes + cr::kSize, &size, 4);
        std::memcpy (bytes + cr::kCommand, &command, 4);
        std::memcpy (bytes + cr::kArgument, &argument, 4);
    }
    int32_t result() const
    {
        int32_t v;
        std::memcpy (&v, bytes + cr::kResult, 4);
        return v;
    }
};

using PrivateCommands = DriverRig;

// Sends each case through future, the entry a host uses, with no device added. The commands
// refused here fail on the number or the size alone.
TEST_F (PrivateCommands, MalformedRecordsAreRefusedAndTheNopChangesNothing)
{
    make();
    driver->init (nullptr);
    EXPECT_EQ (driver->future (kSelectorCommand, nullptr), ASE_InvalidParameter);
    // Command 1 is valid, so 811 and 813 isolate the size check: one byte either side of 812 is
    // refused. The remaining rows keep the right size and vary the command; 4710 and 4711 show
    // that the no-operation is matched exactly.
    const struct
    {
        uint32_t command, size;
        ASIOError result;
    } cases[] = { { 1, 811, ASE_InvalidParameter },    { 1, 813, ASE_InvalidParameter },
                  { 0, 812, ASE_InvalidParameter },    { 20, 812, ASE_InvalidParameter },
                  { 4710, 812, ASE_InvalidParameter }, { 5000, 812, ASE_InvalidParameter },
                  { 7, 812, ASE_InvalidParameter },    { 4711, 812, ASE_OK } };
    for (const auto& c : cases)
    {
        Record r (c.command, 0, c.size);
        // A non-zero pattern makes a stray clearing of the payload visible too. The copy is taken
        // after the fill, so the memcmp covers header, result and payload alike.
        std::memset (r.bytes + cr::kPayload, 0x5A, cr::kPayloadBytes);
        Record copy = r;
        EXPECT_EQ (driver->future (kSelectorCommand, r.bytes), c.result) << c.command << "/" << c.size;
        EXPECT_EQ (std::memcmp (r.bytes, copy.bytes, sizeof r.bytes), 0) << c.command;
    }
}

// The returned code and the record's result field are separate answers and are checked separately.
// Command 1 succeeds with a count of 0, commands 4 and 6 repeat their error in the field, and
// command 2 fails with the field at 0.
TEST_F (PrivateCommands, WithoutADeviceOnlyTheModeQueryAnswers)
{
    make();
    driver->init (nullptr);
    const struct
    {
        uint32_t command;
        ASIOError result;
        int32_t resultField;
    } cases[] = { { 1, ASE_OK, 0 },
                  { 3, ASE_NotPresent, 0 },
                  { 6, ASE_NotPresent, ASE_NotPresent },
                  { 15, ASE_NotPresent, 0 },
                  { 16, ASE_NotPresent, 0 },
                  { 17, ASE_OK, 0 },
                  { 18, ASE_NotPresent, 0 },
                  { 19, ASE_NotPresent, 0 },
                  { 8, ASE_HWMalfunction, 0 },
                  { 9, ASE_HWMalfunction, 0 },
                  { 2, ASE_InvalidParameter, 0 },
                  { 4, ASE_InvalidParameter, ASE_InvalidParameter } };
    for (const auto& c : cases)
    {
        Record r (c.command);
        // The field starts as 0x77777777, so for commands 15 to 19 an expected 0 shows that the
        // driver wrote it. The commands named in the condition start from 0 instead, so there a 0
        // does not tell a written field from an untouched one.
        std::memset (r.bytes + cr::kResult, 0x77, 4);
        if (c.command == 3 || c.command == 2 || c.command == 4 || c.command == 8 || c.command == 9 || c.command == 1 || c.command == 6)
            std::memset (r.bytes + cr::kResult, 0, 4);
        EXPECT_EQ (driver->future (kSelectorCommand, r.bytes), c.result) << c.command;
        EXPECT_EQ (r.result(), c.resultField) << c.command;
    }
}

// Walks one path through two devices: count them, describe one by index, select one by instance,
// read the selection back, then try to change it while streaming. Instances 5 and 8 differ from
// the indexes 0 and 1, so mixing up the two kinds of number fails.
TEST_F (PrivateCommands, DevicesAreListedDescribedAndSelected)
{
    addDevice (2, 2, 5);
    FakeDevice& second = addDevice (2, 2, 8);
    second.product = "Korrim MKII";
    make();
    ASSERT_EQ (driver->init (nullptr), 1);
    Record count (1);
    EXPECT_EQ (driver->runCommand (count.bytes), ASE_OK);
    EXPECT_EQ (count.result(), 2);

    // Command 2 takes a zero-based index: 1 is the second device, whose description carries
    // instance 8.
    Record second2 (2, 1);
    EXPECT_EQ (driver->runCommand (second2.bytes), ASE_OK);
    asio_client::DeviceDescription d;
    std::memcpy (&d, second2.bytes + cr::kPayload, sizeof d);
    EXPECT_EQ (d.instance, 8u);
    EXPECT_STREQ (d.productName, "Korrim MKII");
    // With two devices, index 2 is the first one out of range. 0xFFFFFFFF would be -1 as a signed
    // number and slip under a plain "less than count" test, so it is tried as well.
    Record beyond (2, 2);
    EXPECT_EQ (driver->runCommand (beyond.bytes), ASE_InvalidParameter);
    Record huge (2, 0xFFFFFFFFu);
    EXPECT_EQ (driver->runCommand (huge.bytes), ASE_InvalidParameter);

    // Command 4 takes the instance number, not the index. Command 3 then has to describe instance
    // 8, which shows that the selection took effect.
    Record select (4, 8);
    EXPECT_EQ (driver->runCommand (select.bytes), ASE_OK);
    EXPECT_EQ (select.result(), 0);
    Record current (3);
    EXPECT_EQ (driver->runCommand (current.bytes), ASE_OK);
    std::memcpy (&d, current.bytes + cr::kPayload, sizeof d);
    EXPECT_EQ (d.instance, 8u);
    Record unknown (4, 77);
    EXPECT_EQ (driver->runCommand (unknown.bytes), ASE_InvalidParameter);

    // A single input channel is enough to start streaming. Instance 5 exists, so the refusal that
    // follows comes from the running stream and not from the argument.
    ASIOBufferInfo one { 1, 0, {} };
    ASSERT_EQ (driver->createBuffers (&one, 1, 256, &host.callbacks), ASE_OK);
    ASSERT_EQ (driver->start(), ASE_OK);
    Record whileRunning (4, 5);
    EXPECT_EQ (driver->runCommand (whileRunning.bytes), ASE_InvalidMode);
    driver->stop();
}

// A driver whose device answers every device-to-host vendor request with two bytes.
struct ShortAnswers : FakeDriver
{
    // Lets the base class carry out the call, then lowers only the reported length. Failed calls,
    // other codes and host-to-device requests pass through unchanged.
    bool ioctl (win32::HANDLE handle, uint32_t code, const void* input, uint32_t inputLength, void* output, uint32_t outputLength,
                uint32_t* bytesReturned) override
    {
        const bool ok = FakeDriver::ioctl (handle, code, input, inputLength, output, outputLength, bytesReturned);
        // Bit 0x80 of the first setup byte marks a device-to-host request in USB. The limit of 10
        // is the 8 setup bytes plus 2 data bytes, so a request for 4 bytes comes back as 10
        // instead of 12.
        if (ok && code == QVIOCTL_STD_VENDOR_REQUEST && output && (static_cast<uint8_t*> (output)[0] & 0x80) && bytesReturned &&
            *bytesReturned > 10)
            *bytesReturned = 10;
        return ok;
    }
};

// Checks that the length reaching the caller is the one the device answered, both for data inside
// the record and for a buffer of the caller's. The result field holds 1 for success, not a byte
// count.
TEST_F (PrivateCommands, VendorRequestsReportTheLengthTheDeviceAnswered)
{
    ShortAnswers shortDriver;
    FakeDevice& d = shortDriver.add ("\\\\?\\usb#vid_1935&pid_000c#5", 5);
    d.offer (2, 2, { 24 });
    // Has to come before init, so that the driver finds and opens the device in shortDriver rather
    // than one of the fixture's.
    asio_client::DeviceIo::install (&shortDriver);
    make();
    ASSERT_EQ (driver->init (nullptr), 1);

    // Asks for 4 bytes and gets 2: the inline length is rewritten from 4 to 2, and the two data
    // bytes follow it.
    Record in (9);
    in.bytes[cr::kRequest] = 4;
    in.bytes[cr::kInlineLength] = 4;
    EXPECT_EQ (driver->runCommand (in.bytes), ASE_OK);
    EXPECT_EQ (in.result(), 1);
    EXPECT_EQ (in.bytes[cr::kInlineLength], 2);
    EXPECT_EQ (in.bytes[cr::kInlineData], 0xA0);
    EXPECT_EQ (in.bytes[cr::kInlineData + 1], 0xA1);

    Record out (8);
    out.bytes[cr::kRequest] = 3;
    out.bytes[cr::kInlineLength] = 2;
    EXPECT_EQ (driver->runCommand (out.bytes), ASE_OK);
    EXPECT_EQ (out.result(), 1);

    // Command 14 carries a 16-bit length and an address instead of inline data; 300 would not fit
    // the one-byte inline length. The length comes back as 2 and buffer[2] keeps its 0, so nothing
    // beyond the answer is copied out.
    uint8_t buffer[300] = {};
    Record big (14);
    const uint16_t length = 300;
    const uint64_t address = uint64_t (reinterpret_cast<uintptr_t> (buffer));
    std::memcpy (big.bytes + cr::kBufferLength, &length, 2);
    std::memcpy (big.bytes + cr::kBufferAddress, &address, 8);
    EXPECT_EQ (driver->runCommand (big.bytes), ASE_OK);
    uint16_t got = 0;
    std::memcpy (&got, big.bytes + cr::kBufferLength, 2);
    EXPECT_EQ (got, 2);
    EXPECT_EQ (buffer[1], 0xA1);
    EXPECT_EQ (buffer[2], 0);
    // The address field is left at zero, so a length of 300 arrives with a null buffer. The
    // command has to fail before any transfer.
    Record nullBuffer (13);
    std::memcpy (nullBuffer.bytes + cr::kBufferLength, &length, 2);
    EXPECT_EQ (driver->runCommand (nullBuffer.bytes), ASE_HWMalfunction);
    EXPECT_EQ (nullBuffer.result(), 0);

    // The driver goes first, while shortDriver still exists, and the pointer is cleared so that
    // nothing later uses the released object. The fixture's fake is then installed again, because
    // shortDriver is destroyed when this test returns.
    driver->NonDelegatingRelease();
    driver = nullptr;
    asio_client::DeviceIo::install (&fake.driver);
}

// Pairs each setting with its query: 11 stores the offset that 10 returns, and 18 sets the mode
// that 17 reads. The mode is also checked on the fake device, so a value merely remembered by the
// driver would not pass.
TEST_F (PrivateCommands, OffsetCountersModeAndInterfaceClass)
{
    FakeDevice& d = addDevice();
    d.streamingModeSupported = 1;
    make();
    ASSERT_EQ (driver->init (nullptr), 1);
    Record set (11, 77);
    EXPECT_EQ (driver->runCommand (set.bytes), ASE_OK);
    Record get (10);
    EXPECT_EQ (driver->runCommand (get.bytes), ASE_OK);
    EXPECT_EQ (get.result(), 77);
    Record has (16);
    EXPECT_EQ (driver->runCommand (has.bytes), ASE_OK);
    EXPECT_EQ (has.result(), 1);
    Record mode (18, 1);
    EXPECT_EQ (driver->runCommand (mode.bytes), ASE_OK);
    EXPECT_EQ (d.streamingMode, 1u);
    Record read (17);
    EXPECT_EQ (driver->runCommand (read.bytes), ASE_OK);
    EXPECT_EQ (read.result(), 1);
    Record guid (12);
    EXPECT_EQ (driver->runCommand (guid.bytes), ASE_OK);
    EXPECT_EQ (std::memcmp (guid.bytes + cr::kPayload, &asio_client::DeviceInterfaceGuid, 16), 0);
    // The report byte is the one just past the payload: 32 + 776 = 808.
    Record hid (6);
    EXPECT_EQ (driver->runCommand (hid.bytes), 0);
    EXPECT_EQ (hid.bytes[cr::kHidReport], 0x5A);
}

// Compares the constants with literal numbers. The other tests use the same constants as the
// driver, so a shifted offset would go unnoticed there. Equal offsets are intended: request and
// payload both start at 32, and inline data and buffer length share 38, since a command uses one
// form or the other.
TEST_F (PrivateCommands, TheRecordsFieldsSitAtTheirOffsets)
{
    // The 812-byte record a control program builds by hand, little-endian.
    const struct
    {
        const char* field;
        size_t offset, expected;
    } layout[] = {
        { "record size", cr::kSize, 0 },
        { "command", cr::kCommand, 4 },
        { "argument", cr::kArgument, 8 },
        { "function", cr::kFunction, 12 },
        { "user data", cr::kUserData, 20 },
        { "result", cr::kResult, 28 },
        { "payload", cr::kPayload, 32 },
        { "payload size", cr::kPayloadBytes, 776 },
        { "report byte", cr::kHidReport, 808 },
        { "request", cr::kRequest, 32 },
        { "value", cr::kValue, 33 },
        { "index", cr::kIndex, 35 },
        { "inline length", cr::kInlineLength, 37 },
        { "inline data", cr::kInlineData, 38 },
        { "buffer length", cr::kBufferLength, 38 },
        { "buffer address", cr::kBufferAddress, 40 },
        { "record bytes", cr::kRecordBytes, 812 },
        { "no operation", cr::kNop, 4711 },
    };
    for (const auto& f : layout)
        EXPECT_EQ (f.offset, f.expected) << f.field;

    addDevice();
    std::vector<uint8_t> sent;
    // Keeps a copy of the last vendor request sent to the device and gives no answer of its own.
    fake.driver.intercept = [&sent] (const Call& call, void*) -> std::optional<bool>
    {
        if (call.code == QVIOCTL_STD_VENDOR_REQUEST)
            sent = call.record;
        return std::nullopt;
    };
    make();
    ASSERT_EQ (driver->init (nullptr), 1);
    // Uses bare numbers instead of the cr constants, so that the record does not follow a change
    // in them.
    auto record = [] (uint32_t command, uint32_t argument)
    {
        std::vector<uint8_t> r (812, 0);
        const uint32_t size = 812;
        std::memcpy (r.data() + 0, &size, 4);
        std::memcpy (r.data() + 4, &command, 4);
        std::memcpy (r.data() + 8, &argument, 4);
        return r;
    };
    auto result = [] (const std::vector<uint8_t>& r)
    {
        int32_t v;
        std::memcpy (&v, r.data() + 28, 4);
        return v;
    };
    std::vector<uint8_t> set = record (11, 1234), get = record (10, 0);
    EXPECT_EQ (driver->future (4097, set.data()), ASE_OK);
    EXPECT_EQ (driver->future (4097, get.data()), ASE_OK);
    EXPECT_EQ (result (get), 1234);

    // Command 8: request at 32, value at 33, index at 35, length at 37, data from 38; the device
    // gets the setup of a host-to-device vendor request (0x40) and the data.
    std::vector<uint8_t> out = record (8, 0);
    out[32] = 3;
    out[33] = 0x34, out[34] = 0x12;
    out[35] = 0x78, out[36] = 0x56;
    out[37] = 2;
    out[38] = 0xAB, out[39] = 0xCD;
    EXPECT_EQ (driver->future (4097, out.data()), ASE_OK);
    EXPECT_EQ (result (out), 1);
    // Guards the range below, which reads 10 bytes: 8 of setup and 2 of data. The one-byte length
    // 2 becomes the 16-bit pair 2, 0 in the setup, and value 0x1234 travels as 0x34, 0x12.
    ASSERT_GE (sent.size(), 10u);
    EXPECT_EQ (std::vector<uint8_t> (sent.begin(), sent.begin() + 10),
               (std::vector<uint8_t> { 0x40, 3, 0x34, 0x12, 0x78, 0x56, 2, 0, 0xAB, 0xCD }));

    std::vector<uint8_t> hid = record (6, 0);
    driver->future (4097, hid.data());
    EXPECT_EQ (hid[808], 0x5A);
}

// The callback is a plain function without an object, so what it saw is kept in globals. Only
// calls with direct equal to 1 are counted.
uint64_t gCustomUser = 0;
int gCustomCalls = 0;
void customSwitch (uint64_t user, int32_t, int32_t direct)
{
    gCustomUser = user;
    gCustomCalls += direct == 1;
}

// Installs the function after streaming has begun and offers exactly one buffer of 64 frames: one
// call must reach the custom function, with its user value intact, and none the host.
TEST_F (PrivateCommands, AnInstalledBufferSwitchReplacesTheHostsUntilBuffersGo)
{
    addDevice();
    bringUp (64);
    Record install (5);
    // Function and user value each fill 8 bytes of the record, so the pointer is widened to 64
    // bits before it is copied.
    const uint64_t function = uint64_t (reinterpret_cast<uintptr_t> (&customSwitch)), user = 0xC0FFEE;
    std::memcpy (install.bytes + cr::kFunction, &function, 8);
    std::memcpy (install.bytes + cr::kUserData, &user, 8);
    EXPECT_EQ (driver->runCommand (install.bytes), ASE_OK);
    offerFrames (64);
    driver->serveAvailableFrames (device()->availableFrames());
    EXPECT_EQ (gCustomCalls, 1);
    EXPECT_EQ (gCustomUser, 0xC0FFEEu);
    EXPECT_TRUE (host.switches.empty());
    driver->disposeBuffers();
    EXPECT_EQ (driver->start(), ASE_NotPresent);
}

} // namespace
