// The device driver adapter and the streaming library client on a scripted USB audio driver and a
// scripted driver object: call order, result and message mapping, identity requests, stream set-up,
// the asynchronous port and its restart.
#include "driver/AsioStreamingDriver.h"
#include "driver/DeviceManagerDriver.h"
#include "driver/DurnavelDeviceDriver.h"

#include "EngineTestSupport.h"
#include "FakeDriver.h"
#include "SlaveRig.h"

#include "asio_client/QVDeviceManager.h"
#include "asio_client/QVWinDevice.h"
#include "support/VirtualSlot.h"
#include "usbdriver/DeviceControls.h"
#include "win32/Registry.h"
#include "win32/Window.h"
#include "win32/Sync.h"
#include "zandorix/LogCapture.h"
#include "zandorix/Win32MessagePump.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <cstring>
#include <mutex>
#include <thread>

using namespace asio_client;
using namespace asio_client::testing;

namespace
{

// Points the registry at a folder of its own for one test.
struct TempRegistry
{
    // Kept as a member so that the destructor removes the same folder the constructor set up.
    std::filesystem::path folder;
    TempRegistry()
    {
        // The process id and the test name together keep test programs that run side by side, and
        // tests within one program, out of each other's folder.
        folder = std::filesystem::temp_directory_path() / ("tl-engine-driver-" + std::to_string (::getpid()) + "-" +
                                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run that ended early may have left under the same name, so the
        // test starts with an empty registry.
        std::filesystem::remove_all (folder);
        win32::RegistryStore::shared().setFolder (folder);
        win32::setRegistryElevated (true);
    }
    ~TempRegistry()
    {
        // The overload taking an error code reports a failed removal there instead of throwing,
        // which in a destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all (folder, ignored);
    }
};

// Answers the standard vendor request from a table: request number → reply bytes, or no entry to fail.
class VendorScriptedDriver : public FakeDriver
{
public:
    // Stands in for the device's answers to vendor requests. Other codes, a missing output buffer
    // or one too short for the 8-byte header go to the base fake.
    bool ioctl (win32::HANDLE handle, uint32_t code, const void* input, uint32_t inputLength, void* output, uint32_t outputLength,
                uint32_t* bytesReturned) override
    {
        if (code != QVIOCTL_STD_VENDOR_REQUEST || !output || outputLength < 8)
            return FakeDriver::ioctl (handle, code, input, inputLength, output, outputLength, bytesReturned);
        // The request header is read from the output buffer, not from the input: the caller places
        // it there and the reply bytes follow it in the same buffer.
        VendorRequestHeader h;
        std::memcpy (&h, output, 8);
        std::lock_guard<std::mutex> g (scriptLock);
        // Recorded before the lookup, so that a request which then fails can still be inspected;
        // the name test reads the last header after such a failure.
        setups.push_back (h);
        auto it = replies.find (h.bRequest);
        if (it == replies.end())
            return false;
        // Copies no more than the reply holds, the request asked for and the buffer has room for.
        // The subtraction cannot wrap, because lengths below 8 left the function earlier.
        const size_t n = std::min<size_t> ({ it->second.size(), h.wLength, outputLength - 8u });
        std::memcpy (static_cast<uint8_t*> (output) + 8, it->second.data(), n);
        // The count includes the header: a 5-byte reply to a 32-byte request reports 13.
        if (bytesReturned)
            *bytesReturned = uint32_t (8 + n);
        return true;
    }

    // Guards the two containers below while ioctl runs, since requests may come from more than one
    // thread.
    std::mutex scriptLock;
    // Keyed by request number. The tests use 1 for the name, 2 for the OS version, 4 for the
    // protocol versions and 5 for the error counter.
    std::map<uint8_t, std::vector<uint8_t>> replies;
    std::vector<VendorRequestHeader> setups;
};

// The driver object: the real device manager, scripted buffer sizes and buffers.
class ScriptedStreamingDriver : public DeviceManagerDriver
{
public:
    // The object made most recently, for tests to look into. The adapter owns it, so the pointer
    // is good only as long as that adapter lives.
    static inline ScriptedStreamingDriver* last = nullptr;
    // Handed to the adapter as its factory, which is how the scripted object takes the place of
    // the default one.
    static std::unique_ptr<StreamingDriverIfc> make()
    {
        auto d = std::make_unique<ScriptedStreamingDriver>();
        last = d.get();
        return d;
    }

    // Fewer channels than the 32 per direction that buffers are made for, so a test can tell the
    // reported count from the size of the arrays.
    ASIOError getChannels (int32_t* in, int32_t* out) override
    {
        *in = 4;
        *out = 2;
        return ASE_OK;
    }
    ASIOError setSampleRate (ASIOSampleRate rate) override
    {
        sampleRate = rate;
        return ASE_OK;
    }
    // The range that requested sizes are clamped to. In ASIO a granularity of -1 means the sizes
    // go up in powers of two.
    ASIOError getBufferSize (int32_t* minSize, int32_t* maxSize, int32_t* preferred, int32_t* granularity) override
    {
        *minSize = 64;
        *maxSize = 2048;
        *preferred = 256;
        *granularity = -1;
        return ASE_OK;
    }
    bool hasBuffers() override { return buffersMade; }
    bool isRunning() override { return running; }
    // Gives each channel two buffer addresses, one per half. The storage has 64 rows, so count
    // must not exceed 64.
    ASIOError createBuffers (ASIOBufferInfo* infos, int32_t count, int32_t size, const Callbacks& cb) override
    {
        createdSize = size;
        createdCount = count;
        callbacks = cb;
        for (int i = 0; i < count; ++i)
            for (int half = 0; half < 2; ++half)
                infos[i].buffers[half] = &storage[i][half];
        // Copies of the first input and first output entry, taken because the array belongs to the
        // caller. Inputs fill entries 0 to 31, so output 0 is entry 32.
        inputs0 = infos[0];
        outputs0 = infos[32];
        buffersMade = true;
        return ASE_OK;
    }
    // Rows 0 and 1 of the side storage are the incoming halves, rows 2 and 3 the outgoing ones.
    // Each block is 64 bytes long.
    bool getSideStreams (SideStream in[2], SideStream out[2]) override
    {
        for (int half = 0; half < 2; ++half)
        {
            in[half] = { side[half], 64 };
            out[half] = { side[2 + half], 64 };
        }
        return true;
    }
    ASIOError start() override
    {
        running = true;
        return ASE_OK;
    }
    ASIOError stop() override
    {
        running = false;
        return ASE_OK;
    }
    ASIOError disposeBuffers() override
    {
        buffersMade = false;
        return ASE_OK;
    }
    // A fixed time that the buffer switch test expects to find unchanged at the client.
    uint64_t bufferTimeNs() override { return 777000; }

    double sampleRate = 0;
    int32_t createdSize = 0, createdCount = 0;
    Callbacks callbacks;
    ASIOBufferInfo inputs0 {}, outputs0 {};
    bool buffersMade = false, running = false;
    // One sample per channel and half is enough, because the tests compare addresses and do not
    // stream audio through this object.
    int32_t storage[64][2] {};
    uint8_t side[4][64] {};
};

// Notes what the adapter reports. The completion lists are filled under a lock because completions
// can arrive on the port's own thread; the other members are written without it.
struct RecordingClient : DeviceDriverIfc::Client
{
    struct Completion
    {
        uint64_t context;
        DeviceDriverResult result;
        uint32_t bytes;
    };

    void onIoBufferSwitch (uint32_t size, uint32_t numIn, void* const* in, uint32_t numOut, void* const* out, uint64_t time,
                           DeviceDriverIfc::DataBlock* incoming, DeviceDriverIfc::DataBlock* outgoing) override
    {
        switchSize = size;
        switchInputs = numIn;
        switchOutputs = numOut;
        // The first input and the sixteenth output stand for the whole arrays. Both are read
        // without a check, so the adapter must pass at least 16 output entries.
        firstIn = in[0];
        lastOut = out[15];
        switchTime = time;
        // The blocks are copied by value, so the tests can look at them after the callback has
        // returned.
        switchIncoming = *incoming;
        switchOutgoing = *outgoing;
    }
    void onDeviceAttached (DeviceDriverIfc::DeviceHandle d) override { attached.push_back (d); }
    // Asks the adapter, during the callback, whether a device is still open. This is what shows if
    // closing came before or after the report.
    void onDeviceDetached (DeviceDriverIfc::DeviceHandle d) override
    {
        detached.push_back (d);
        if (driver)
            openWhenDetached = driver->isDeviceOpen();
    }
    void onUsbMessage (DeviceDriverIfc::DeviceHandle, uint32_t code) override { messages.push_back (code); }
    // The context pointer is stored as a number, so tests can use small values such as 77 as a
    // context without pointing at anything.
    void onAsyncReadCompletion (void* context, DeviceDriverResult r, uint32_t n) override
    {
        std::lock_guard<std::mutex> g (lock);
        reads.push_back ({ uint64_t (reinterpret_cast<uintptr_t> (context)), r, n });
    }
    void onAsyncWriteCompletion (uint64_t context, DeviceDriverResult r, uint32_t n) override
    {
        std::lock_guard<std::mutex> g (lock);
        writes.push_back ({ context, r, n });
    }
    // Takes the lock, so a test may poll the count while the completion thread is still adding
    // entries.
    size_t readCount()
    {
        std::lock_guard<std::mutex> g (lock);
        return reads.size();
    }

    // Set by tests that want the open state noted on removal; while it is null the question is
    // skipped.
    DeviceDriverIfc* driver = nullptr;
    std::mutex lock;
    std::vector<DeviceDriverIfc::DeviceHandle> attached, detached;
    std::vector<uint32_t> messages;
    std::vector<Completion> reads, writes;
    // Starts as true, so a check for false passes only if a detach report really changed it.
    bool openWhenDetached = true;
    uint32_t switchSize = 0, switchInputs = 0, switchOutputs = 0;
    void* firstIn = nullptr;
    void* lastOut = nullptr;
    uint64_t switchTime = 0;
    DeviceDriverIfc::DataBlock switchIncoming {}, switchOutgoing {};
};

// Exposes the library callbacks for tables of codes.
struct ExposedDriver : DurnavelDeviceDriver
{
    ExposedDriver() : DurnavelDeviceDriver (&ScriptedStreamingDriver::make) {}
    // As the driver's own destructor: the library's threads end while this object takes their calls.
    ~ExposedDriver() override { deinit(); }
    using DurnavelDeviceDriver::onMessage;
    using DurnavelDeviceDriver::onReadComplete;
};

// Builds from the string's full length, so a zero byte inside the string would be kept.
std::vector<uint8_t> bytes (const std::string& s) { return { s.begin(), s.end() }; }

// Common ground for the adapter tests: a registry folder, a scripted USB driver with one device,
// and a recording client. The member order matters, since the adapter is declared last and so
// would be destroyed before the things it uses.
struct DriverTest : ::testing::Test
{
    TempRegistry registry;
    VendorScriptedDriver io;
    // A reference to the device inside the scripted driver, so changes made here are seen by it.
    // The second argument is the instance number that unplug takes.
    FakeDevice& dev = io.add ("\\\\?\\usb#korrim#1", 1);
    RecordingClient client;
    std::unique_ptr<ExposedDriver> driver;

    // The scripted driver is installed for the whole process and must be in place before an
    // adapter is initialised.
    DriverTest() { DeviceIo::install (&io); }
    ~DriverTest() override
    {
        // The adapter goes first, so that whatever it does while shutting down still meets the
        // scripted driver.
        driver.reset();
        DeviceIo::install (nullptr);
    }

    // The product and device ids are set before init so that they are there when the adapter looks
    // at its devices. A failed ASSERT leaves this helper but not the test that called it.
    void start()
    {
        dev.data.idProduct = 8;
        dev.deviceId = 0xA1B2C3D4E5F60718ull;
        driver = std::make_unique<ExposedDriver>();
        // Lets the client ask this adapter for its open state when a device is removed.
        client.driver = driver.get();
        driver->setClient (&client);
        ASSERT_TRUE (driver->init());
    }
    // Brings the adapter up and opens the first listed device, the state from which the request
    // and port tests begin.
    void openFirst()
    {
        start();
        ASSERT_GE (driver->getDeviceCount(), 1u);
        ASSERT_TRUE (driver->openDevice (driver->getDevice (0)));
    }
    // The adapter's device handles are plain pointers; the cast reaches the library's device
    // object behind them.
    QVWinDevice* device() { return static_cast<QVWinDevice*> (driver->getDevice (0)); }
    // Plays the driver's notice by sending the window message that carries it. SendMessageA
    // returns after the window has handled it, so results can be checked at once.
    void notify (int code)
    {
        QVWinDevice* d = device();
        d->retain(); // the window procedure drops the poster's reference
        win32::SendMessageA (ScriptedStreamingDriver::last->getDeviceManager()->getWindow(), win32::WM_USER + 5, win32::WPARAM (code),
                             win32::LPARAM (reinterpret_cast<intptr_t> (d)));
    }
};

TEST_F (DriverTest, CallOrderErrorsAreExceptionsWithTheirTexts)
{
    driver = std::make_unique<ExposedDriver>();
    // Caught by hand instead of with a throw macro because the text of the exception is part of
    // what is checked.
    try
    {
        driver->init();
        FAIL() << "init without a client";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ (e.what(), "You need to call setClient() before init()");
    }
    // Without init a null client is accepted; the same call is refused further down, once the
    // adapter is initialised.
    EXPECT_NO_THROW (driver->setClient (nullptr));
    driver->setClient (&client);
    // Must exist before init, which is where the version line is logged.
    Zandorix::LogCapture log;
    ASSERT_TRUE (driver->init());
    EXPECT_TRUE (log.contains (spdlog::level::info, "Streaming library version: 2.9.96.2"));
    try
    {
        driver->setClient (nullptr);
        FAIL() << "null client while initialised";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ (e.what(), "Do not call setClient with nullptr while initialized");
    }
    // Swapping one client for another is allowed while initialised; only null is refused.
    EXPECT_NO_THROW (driver->setClient (&client));
}

TEST_F (DriverTest, OperationsBeforeInitAndAfterDeinitFindNothing)
{
    driver = std::make_unique<ExposedDriver>();
    // Round 0 checks a fresh adapter and round 1 the same adapter after init and deinit, so both
    // states must behave alike.
    for (int round = 0; round < 2; ++round)
    {
        EXPECT_EQ (driver->getDeviceCount(), 0u);
        EXPECT_EQ (driver->getDevice (0), nullptr);
        // Filled with 3 and 4 beforehand, to show that a failed query leaves the caller's values
        // alone.
        DeviceDriverIfc::DeviceInfo info { 3, 4 };
        EXPECT_FALSE (driver->getDeviceInfo (0, info));
        EXPECT_EQ (info.uid, 4u);
        EXPECT_FALSE (driver->isDeviceOpen());
        EXPECT_EQ (driver->asyncOpen(), DeviceDriverResult::InvalidDeviceState);
        EXPECT_EQ (driver->getAsyncState(), DeviceDriverResult::InvalidDeviceState);
        EXPECT_FALSE (driver->startStreaming (128));
        EXPECT_FALSE (driver->getDeviceName().has_value());
        // Takes the adapter through one full life between the rounds; the second round does not
        // need another.
        if (round == 0)
        {
            driver->setClient (&client);
            ASSERT_TRUE (driver->init());
            driver->deinit();
        }
    }
}

TEST_F (DriverTest, ResultCodesAboveSevenLogAndBecomeUsbError)
{
    // The largest known value is 7, itself UsbError. From 8 on the result is the same, but a line
    // is logged, so the log is what tells 7 from 8.
    const struct
    {
        uint32_t value;
        DeviceDriverResult expected;
        bool logged;
    } cases[] = { { 0, DeviceDriverResult::Success, false },
                  { 1, DeviceDriverResult::Pending, false },
                  { 4, DeviceDriverResult::Busy, false },
                  { 6, DeviceDriverResult::TransactionTimeout, false },
                  { 7, DeviceDriverResult::UsbError, false },
                  { 8, DeviceDriverResult::UsbError, true },
                  { 0x7fffffff, DeviceDriverResult::UsbError, true },
                  { 0xffffffff, DeviceDriverResult::UsbError, true } };
    for (const auto& c : cases)
    {
        // A new capture for each value, so the entry count covers a single call.
        Zandorix::LogCapture log;
        EXPECT_EQ (DurnavelDeviceDriver::mapResult (c.value), c.expected) << c.value;
        // The number is written as unsigned: 0xffffffff appears as 4294967295, not as -1.
        EXPECT_EQ (log.contains (spdlog::level::err, "Unhandled value " + std::to_string (c.value)), c.logged) << c.value;
        EXPECT_EQ (log.entries().size(), c.logged ? 1u : 0u);
    }
    // The same mapping reaches completions.
    start();
    // Result 12 is outside the known range and must reach the client as UsbError, while the byte
    // count of 3 passes through unchanged.
    driver->onReadComplete (reinterpret_cast<void*> (uintptr_t (9)), 12, 3);
    ASSERT_EQ (client.reads.size(), 1u);
    EXPECT_EQ (client.reads[0].result, DeviceDriverResult::UsbError);
    EXPECT_EQ (client.reads[0].bytes, 3u);
}

TEST_F (DriverTest, EachLibraryResultHasItsValueAndText)
{
    // The position in the array is the expected number, so the texts must stay in the order of the
    // result values.
    const char* texts[] = { "Success", "Pending", "InvalidDeviceState", "InvalidParameter",
                            "Busy",    "Aborted", "TransactionTimeout", "UsbError" };
    for (uint32_t value = 0; value < 8; ++value)
    {
        const DeviceDriverResult r = DurnavelDeviceDriver::mapResult (value);
        // Values 0 to 7 pass through the mapping unchanged, so the adapter's enumeration has to
        // keep the library's numbering.
        EXPECT_EQ (int32_t (r), int32_t (value));
        EXPECT_STREQ (toString (r), texts[value]);
    }
}

TEST_F (DriverTest, LibraryMessageCodesAreShiftedDownAndUnknownOnesBecomeNine)
{
    start();
    // Codes 1 to 9 come out one lower, for example 5 as 4 and 9 as 8. Code 0 and those from 10 up
    // become 9; in particular 0 does not wrap round to a huge number.
    const uint32_t in[] = { 0, 1, 2, 5, 8, 9, 10, 0xffffffff };
    const uint32_t out[] = { 9, 0, 1, 4, 7, 8, 9, 9 };
    for (uint32_t code : in)
        driver->onMessage (nullptr, code, 1234);
    // Comparing the whole list also proves that each code produced exactly one message, in the
    // order sent.
    EXPECT_EQ (client.messages, std::vector<uint32_t> (std::begin (out), std::end (out)));
}

TEST_F (DriverTest, DriverNoticesArriveAsNameAndChannelMapMessages)
{
    openFirst();
    notify (kNotifyName);
    notify (kNotifyChannelMap);
    notify (0x1234); // ignored
    // The unknown code would show up as a third entry, so equality with two covers it as well.
    EXPECT_EQ (client.messages, (std::vector<uint32_t> { USBMSG_ZandorixDeviceNameChanged, USBMSG_ZandorixChannelMapChanged }));
}

TEST_F (DriverTest, DeviceInfoCarriesProductAndUid)
{
    start();
    DeviceDriverIfc::DeviceInfo info;
    ASSERT_TRUE (driver->getDeviceInfo (0, info));
    // Both values were set on the scripted device in start, so they have travelled through the
    // library and the adapter.
    EXPECT_EQ (info.productId, 8);
    EXPECT_EQ (info.uid, 0xA1B2C3D4E5F60718ull);
    // There is a single device, so index 1 is just past the end. The call must fail and leave 5
    // and 6 in place.
    DeviceDriverIfc::DeviceInfo untouched { 5, 6 };
    EXPECT_FALSE (driver->getDeviceInfo (1, untouched));
    EXPECT_EQ (untouched.productId, 5);
    EXPECT_EQ (untouched.uid, 6u);
}

TEST_F (DriverTest, NameRepliesAreDecoded)
{
    openFirst();
    // A full 32 bytes needs no terminator. White space at both ends is trimmed, and text stops at
    // the first zero byte. A byte above 0x7F before that gives an empty name, while one after it
    // is not looked at, so K, 0, C3, A9 still gives "K".
    const struct
    {
        std::vector<uint8_t> reply;
        std::optional<std::string> name;
    } cases[] = {
        { bytes ("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"), std::string ("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345") },
        { bytes ("  Korrim Studio \t"), std::string ("Korrim Studio") },
        { { 'K', 'o', 0, 'x', 'y' }, std::string ("Ko") },
        { { 0x80, 'K', 'o' }, std::string() },
        { { 'K', 0xC3, 0xA9 }, std::string() },
        { { 'K', 0, 0xC3, 0xA9 }, std::string ("K") },
    };
    for (const auto& c : cases)
    {
        io.replies[1] = c.reply;
        EXPECT_EQ (driver->getDeviceName(), c.name);
    }
    // Without an entry the request fails. That gives no value at all, which differs from the empty
    // name an unreadable reply gives.
    io.replies.erase (1);
    EXPECT_FALSE (driver->getDeviceName().has_value());
    ASSERT_FALSE (io.setups.empty());
    // This is the failed request, recorded before its lookup. In USB terms 0xC0 is a vendor
    // request to the device with data coming back.
    const VendorRequestHeader& h = io.setups.back();
    EXPECT_EQ (h.bmRequestType, 0xC0);
    EXPECT_EQ (h.bRequest, 1);
    EXPECT_EQ (h.wValue, 0);
    EXPECT_EQ (h.wIndex, 0);
    EXPECT_EQ (h.wLength, 32);
}

TEST_F (DriverTest, OsVersionRepliesAreDecoded)
{
    openFirst();
    // The first four bytes are a decimal number and the rest is text, so "0012" followed by "1.40"
    // gives 12 and "1.40". The two parts fail separately: a bad byte in the number gives 0 and
    // still reads "v2", while a bad byte in the text leaves the caller's string as it was.
    const struct
    {
        std::vector<uint8_t> reply;
        int number;
        std::string text;
    } cases[] = {
        { bytes (std::string ("0012") + "1.40\0\0\0\0\0\0\0\0"), 12, "1.40" },
        { bytes ("0140 2.1-beta  "), 140, "2.1-beta" },
        { { 0x80, '1', '2', '3', 'v', '2' }, 0, "v2" },
        { { '0', '0', '1', '2', 0xFF, 'x' }, 12, "kept" },
    };
    for (const auto& c : cases)
    {
        io.replies[2] = c.reply;
        // Start values that no reply here produces, to show which of the two outputs was written.
        int number = -1;
        std::string text = "kept";
        ASSERT_TRUE (driver->getDeviceOsVersion (number, text));
        EXPECT_EQ (number, c.number);
        EXPECT_EQ (text, c.text);
    }
    // One request of 16 bytes covers both parts: 4 for the number and 12 for the text.
    EXPECT_EQ (io.setups.back().wLength, 16);
    io.replies.erase (2);
    int number = -1;
    std::string text = "kept";
    // A failed request must leave both outputs alone, unlike a reply that can be read in part.
    EXPECT_FALSE (driver->getDeviceOsVersion (number, text));
    EXPECT_EQ (number, -1);
    EXPECT_EQ (text, "kept");
}

TEST_F (DriverTest, ProtocolVersionsFallBackToTheTwoByteForm)
{
    openFirst();
    {
        // Two 16-bit numbers with the high byte first: 0x0070 is 112 and 0x0002 is 2.
        io.replies[4] = { 0x00, 0x70, 0x00, 0x02 };
        Zandorix::LogCapture log;
        auto v = driver->getDeviceProtocolVersions();
        ASSERT_TRUE (v.has_value());
        EXPECT_EQ (v->protocolVersion, 112);
        EXPECT_EQ (v->asyncMessageHeaderVersion, 2);
        EXPECT_TRUE (log.entries().empty());
    }
    {
        // Two bytes are too few for the 4-byte request. The adapter logs this, asks again for 2
        // bytes and reads 0x0102, and the header version then stays 0.
        io.replies[4] = { 0x01, 0x02 };
        // Drops the requests of the block above, so the count below covers the two tries of this
        // call.
        io.setups.clear();
        Zandorix::LogCapture log;
        auto v = driver->getDeviceProtocolVersions();
        ASSERT_TRUE (v.has_value());
        EXPECT_EQ (v->protocolVersion, 0x0102);
        EXPECT_EQ (v->asyncMessageHeaderVersion, 0);
        ASSERT_EQ (log.entries().size(), 1u);
        EXPECT_TRUE (log.contains (spdlog::level::err, "Failed to read Async message header version!"));
        ASSERT_EQ (io.setups.size(), 2u);
        EXPECT_EQ (io.setups[0].wLength, 4);
        EXPECT_EQ (io.setups[1].wLength, 2);
    }
    {
        // With no reply both the long and the short request fail. Each logs its own line, and no
        // value is returned.
        io.replies.erase (4);
        Zandorix::LogCapture log;
        EXPECT_FALSE (driver->getDeviceProtocolVersions().has_value());
        ASSERT_EQ (log.entries().size(), 2u);
        EXPECT_TRUE (log.contains (spdlog::level::err, "Failed to read Async message header version!"));
        EXPECT_TRUE (log.contains (spdlog::level::err, "Failed to read Tandemlink protocol version!"));
    }
}

TEST_F (DriverTest, ErrorCounterIsBigEndianAndAbsentWhenUnanswered)
{
    openFirst();
    io.replies[5] = { 0x01, 0x02, 0x03, 0x04 };
    // The high byte comes first. Read the other way round the same bytes would give 0x04030201.
    EXPECT_EQ (driver->getStreamingErrorCounter(), std::optional<uint32_t> (0x01020304u));
    // A reply shorter than four bytes counts as no answer, rather than as a smaller number.
    io.replies[5] = { 0x01, 0x02 };
    EXPECT_FALSE (driver->getStreamingErrorCounter().has_value());
    io.replies.erase (5);
    EXPECT_FALSE (driver->getStreamingErrorCounter().has_value());
}

TEST_F (DriverTest, RequestedBufferSizeIsClampedToTheDriversRange)
{
    // Values on and next to both limits. The last one must be compared as unsigned: taken as a
    // signed number it would be -1 and end up at 64 instead of 2048.
    const struct
    {
        uint32_t requested, size;
    } cases[] = { { 1, 64 }, { 63, 64 }, { 128, 128 }, { 2048, 2048 }, { 2049, 2048 }, { 0xFFFFFFFFu, 2048 } };
    openFirst();
    ASSERT_FALSE (driver->isOpenForStreaming());
    // Opening the device does not open it for streaming; that is a separate step which has to come
    // before a start.
    ASSERT_TRUE (driver->openForStreaming());
    ASSERT_TRUE (driver->isOpenForStreaming());
    for (const auto& c : cases)
    {
        // The return value is the size really used, not the one asked for, so a caller that asks
        // for 1 learns that it got 64.
        ASSERT_EQ (driver->zq_start_streaming (c.requested), c.size) << c.requested;
        auto* sd = ScriptedStreamingDriver::last;
        EXPECT_EQ (sd->createdSize, int32_t (c.size));
        // Buffers are asked for all 32 inputs and 32 outputs, whatever the size and however few
        // channels the driver reports.
        EXPECT_EQ (sd->createdCount, 64);
        EXPECT_EQ (sd->sampleRate, 48000.0);
        EXPECT_EQ (sd->inputs0.isInput, ASIOTrue);
        EXPECT_EQ (sd->outputs0.isInput, ASIOFalse);
        // Stopping in each round lets the next start create buffers anew with its own size.
        driver->stopStreaming();
        EXPECT_FALSE (sd->running);
    }
}

TEST_F (DriverTest, BufferSwitchPassesTheDueHalfAndItsSideBlocks)
{
    openFirst();
    ASSERT_TRUE (driver->openForStreaming());
    ASSERT_TRUE (driver->startStreaming (128));
    auto* sd = ScriptedStreamingDriver::last;
    // The context is compared as the base class pointer. With several bases that address can
    // differ from the object's own, and the library turns the context back into exactly this type.
    ASSERT_EQ (sd->callbacks.context, static_cast<DeviceClient*> (driver.get()));
    for (int half = 0; half < 2; ++half)
    {
        // Calls the driver's callback directly, as the driver would when a half is due. What
        // follows was recorded during this call.
        sd->callbacks.bufferSwitch (sd->callbacks.context, half, ASIOTrue);
        EXPECT_EQ (client.switchSize, 128u);
        // The counts come from getChannels, 4 and 2, although the arrays passed along have more
        // entries.
        EXPECT_EQ (client.switchInputs, 4u);
        EXPECT_EQ (client.switchOutputs, 2u);
        EXPECT_EQ (client.firstIn, &sd->storage[0][half]);
        // The sixteenth output is entry 32 + 15 = 47 of the buffers created.
        EXPECT_EQ (client.lastOut, &sd->storage[47][half]);
        EXPECT_EQ (client.switchTime, 777000u);
        // Incoming blocks are side rows 0 and 1, outgoing ones rows 2 and 3, so a mix-up of
        // direction or half gives a different address.
        EXPECT_EQ (client.switchIncoming.data, sd->side[half]);
        EXPECT_EQ (client.switchOutgoing.data, sd->side[2 + half]);
        EXPECT_EQ (client.switchOutgoing.length, 64u);
    }
    // Driver messages: buffer size change and latency change.
    sd->callbacks.asioMessage (sd->callbacks.context, 4, 512, nullptr, nullptr);
    sd->callbacks.asioMessage (sd->callbacks.context, 6, 0, nullptr, nullptr);
    // The rate change has its own callback, but reaches the client through the same message
    // channel as the two before it.
    sd->callbacks.sampleRateDidChange (sd->callbacks.context, 44100.0);
    EXPECT_EQ (client.messages, (std::vector<uint32_t> { USBMSG_BufferSizeChange, USBMSG_LatencyChanged, USBMSG_SampleRateChanged }));
}

// The adapter on the default driver object, the client library's own, streaming the scripted device.
struct DefaultDriverTest : DriverTest
{
    // Default construction leaves the adapter with its own choice of driver object; no scripted
    // factory is passed.
    struct Adapter : DurnavelDeviceDriver
    {
        asio_driver::QVAsioDriver* object() const
        {
            // The cast checks the type, so an adapter holding some other driver object gives null
            // here, which openKorrim then reports as a failure.
            auto* d = dynamic_cast<AsioStreamingDriver*> (streamingDriver());
            return d ? d->object() : nullptr;
        }
    };
    // Separate from the base fixture's adapter, which stays empty in these tests.
    std::unique_ptr<Adapter> adapter;

    // Sample c of frame f in the driver's input ring.
    static int32_t pattern (uint32_t f, uint32_t c) { return int32_t ((c + 1) << 24 | f << 8); }

    // outputMap: channel-map codes of the instrument's outputs (none in the default map).
    void openKorrim (uint32_t inputs, std::vector<uint32_t> outputMap = {})
    {
        // Product, formats, stream state, ring and channel map are all prepared before init, so
        // the adapter finds a complete device when it first looks.
        dev.data.idProduct = 8;
        dev.offer (inputs, 2, { 24 });
        dev.state.channels = { 48000, inputs, 2, 1, 24, 24 };
        AudioSM::init (dev.block->mAudio, inputs, 0, 48000, 0);
        UsbDeviceId id {};
        id.idVendor = dev.data.idVendor;
        id.idProduct = dev.data.idProduct;
        // The defaults for this product go in first; the entries given by the test then replace
        // the leading outputs.
        setDefaultChannelMaps (dev.channelMap, id);
        for (size_t i = 0; i < outputMap.size(); ++i)
            dev.channelMap.output[i] = outputMap[i];
        adapter = std::make_unique<Adapter>();
        client.driver = adapter.get();
        adapter->setClient (&client);
        ASSERT_TRUE (adapter->init());
        ASSERT_GE (adapter->getDeviceCount(), 1u);
        ASSERT_TRUE (adapter->openDevice (adapter->getDevice (0)));
        ASSERT_TRUE (adapter->openForStreaming());
        ASSERT_NE (adapter->object(), nullptr);
    }
    // Puts frames [first, first + count) of the pattern into the ring and serves them.
    void serve (uint32_t first, uint32_t count)
    {
        // Fills the device's input ring as the driver would, then serves the frames on the test's
        // own thread, so no timing is involved.
        AudioSM& r = dev.block->mAudio;
        auto* s = reinterpret_cast<int32_t*> (r.mSamples);
        // Frame numbers keep counting while the place in the ring wraps by its length. The pattern
        // depends on both frame and channel: frame 5 of channel 1 is 0x02000500, so a shifted
        // frame or swapped channel shows.
        for (uint32_t f = first; f < first + count; ++f)
            for (uint32_t c = 0; c < r.mChannels; ++c)
                s[(f % r.mFrames) * r.mChannels + c] = pattern (f, c);
        // Moved on after the samples are in place. It is a running frame count, not an index into
        // the ring.
        r.mWritePosition = first + count;
        auto* device = adapter->object()->currentDevice();
        // Hands over what the device reports as available; with 128 new frames and a buffer of 128
        // this leads to one switch.
        adapter->object()->serveAvailableFrames (device->availableFrames());
    }
    ~DefaultDriverTest() override
    {
        // Runs before the base destructor, so the adapter is gone before the scripted driver is
        // uninstalled.
        adapter.reset();
        client.driver = nullptr;
    }
};

TEST_F (DefaultDriverTest, TheInstrumentsInputsReachTheClientFrameForFrame)
{
    // The default channel map of a Korrim enables the ring's two input channels; outputs 2 and 9
    // (codes 70 and 5) take the stream's two outputs.
    openKorrim (2, { 70, 5 });
    // Samples of the first four inputs over all switches: two channels that carry data and two
    // that should have no buffer.
    std::vector<int32_t> seen[4];
    uint32_t switches = 0;
    struct Recorder : RecordingClient
    {
        std::vector<int32_t>* seen = nullptr;
        uint32_t* switches = nullptr;
        std::vector<uint32_t> inputsGiven, outputsGiven; // the channels with a buffer, at the last switch
        void onIoBufferSwitch (uint32_t size, uint32_t numIn, void* const* in, uint32_t numOut, void* const* out, uint64_t time,
                               DeviceDriverIfc::DataBlock* incoming, DeviceDriverIfc::DataBlock* outgoing) override
        {
            // The base call keeps the last sizes and side blocks; the rest adds what it does not
            // record.
            RecordingClient::onIoBufferSwitch (size, numIn, in, numOut, out, time, incoming, outgoing);
            ++*switches;
            // Cleared at each switch, so the lists describe the latest one and do not pile up.
            inputsGiven.clear();
            outputsGiven.clear();
            for (uint32_t c = 0; c < 16; ++c)
            {
                if (in[c] != nullptr)
                    inputsGiven.push_back (c);
                if (out[c] != nullptr)
                    outputsGiven.push_back (c);
            }
            // A channel without a buffer is recorded as zeros, so the four lists stay equally long
            // and can be checked by the same loop.
            for (uint32_t c = 0; c < 4 && c < numIn; ++c)
                for (uint32_t i = 0; i < size; ++i)
                    seen[c].push_back (in[c] ? static_cast<const int32_t*> (in[c])[i] : 0);
        }
    } recorder;
    recorder.seen = seen;
    recorder.switches = &switches;
    recorder.driver = adapter.get();
    // Replaces the fixture's client before streaming starts, so no switch goes to the other one.
    adapter->setClient (&recorder);

    ASSERT_TRUE (adapter->startStreaming (128));
    asio_driver::QVAsioDriver& object = *adapter->object();
    EXPECT_TRUE (object.isRunning());
    // Puts the reader at frame 0, so the first frame served is frame 0 of the pattern.
    object.currentDevice()->clientBlock()->readPosition = 0;
    // Four blocks of 128 make 512 frames, and each block should cause one switch.
    for (uint32_t first = 0; first < 4 * 128; first += 128)
        serve (first, 128);
    ASSERT_EQ (switches, 4u);
    EXPECT_EQ (recorder.switchSize, 128u);
    // The Korrim's model profile names its channel counts; only the two channels of each direction
    // that the stream carries come with a buffer, the others are no work for the client.
    EXPECT_EQ (recorder.switchInputs, 10u);
    EXPECT_EQ (recorder.switchOutputs, 12u);
    EXPECT_EQ (recorder.inputsGiven, (std::vector<uint32_t> { 0, 1 }));
    EXPECT_EQ (recorder.outputsGiven, (std::vector<uint32_t> { 2, 9 }));
    // A first-generation link device has outgoing side data of 2 bytes a frame and none incoming.
    EXPECT_NE (recorder.switchOutgoing.data, nullptr);
    // Two bytes for each of the 128 frames, 256 in all.
    EXPECT_EQ (recorder.switchOutgoing.length, 2u * 128);
    EXPECT_EQ (recorder.switchIncoming.data, nullptr);
    EXPECT_EQ (recorder.switchIncoming.length, 0u);
    // Channels 0 and 1 must carry the pattern without a gap or repeat across the four switches.
    // Channels 2 and 3 had no buffer and hold the recorder's zeros.
    for (uint32_t c = 0; c < 4; ++c)
    {
        ASSERT_EQ (seen[c].size(), 4u * 128) << c;
        for (uint32_t f = 0; f < seen[c].size(); ++f)
            ASSERT_EQ (seen[c][f], c < 2 ? pattern (f, c) : 0) << "channel " << c << " frame " << f;
    }

    // Stopping disposes of the buffers: a new start creates them again, here with the driver's range.
    adapter->stopStreaming();
    // Stopping must end the run and also drop the prepared buffers, so both are asked.
    EXPECT_FALSE (object.isRunning());
    EXPECT_FALSE (object.isPrepared());
    ASSERT_TRUE (adapter->startStreaming (8192));
    // The request for 8192 is cut to this driver object's upper limit of 4096, not to the scripted
    // object's 2048.
    EXPECT_EQ (object.getLatency().bufferSize, 4096u);
    adapter->stopStreaming();
    // The recorder is local to this test and ends before the adapter does, so the fixture's client
    // is put back first.
    adapter->setClient (&client);
}

TEST_F (DefaultDriverTest, RateChangesReachTheClientAndClosingStopsTheStream)
{
    openKorrim (2);
    ASSERT_TRUE (adapter->startStreaming (256));
    asio_driver::QVAsioDriver& object = *adapter->object();
    // Drops what opening and starting may have reported, so the list below holds the rate change
    // alone.
    client.messages.clear();
    // Called directly in place of a device that changes its rate, with the device the stream runs
    // on.
    object.onSampleRateChanged (object.currentDevice(), 44100);
    EXPECT_EQ (client.messages, (std::vector<uint32_t> { USBMSG_SampleRateChanged }));
    // Closed without a stop beforehand: closing has to end the stream and drop its buffers by
    // itself.
    adapter->closeDevice();
    EXPECT_FALSE (object.isRunning());
    EXPECT_FALSE (object.isPrepared());
}

TEST_F (DriverTest, AsyncPortChecksAndCompletions)
{
    openFirst();
    EXPECT_EQ (driver->asyncOpen(), DeviceDriverResult::Success);
    // An open port answers Busy and a closed one InvalidDeviceState, so Busy is the expected good
    // state here.
    EXPECT_EQ (driver->getAsyncState(), DeviceDriverResult::Busy);
    EXPECT_EQ (driver->asyncOpen(), DeviceDriverResult::Busy); // completion thread runs
    // A little longer than the 8192-byte limit, so the request for 8193 is refused for its length
    // and not for want of room.
    uint8_t buffer[8200] = {};
    // A read must ask for 1 to 8192 bytes into a real buffer. Each of the three calls breaks one
    // of these rules.
    EXPECT_EQ (driver->asyncRead (buffer, 0, nullptr), DeviceDriverResult::InvalidParameter);
    EXPECT_EQ (driver->asyncRead (buffer, 8193, nullptr), DeviceDriverResult::InvalidParameter);
    EXPECT_EQ (driver->asyncRead (nullptr, 16, nullptr), DeviceDriverResult::InvalidParameter);
    EXPECT_EQ (driver->asyncWrite (buffer, 8193, 1), DeviceDriverResult::InvalidParameter);
    EXPECT_EQ (driver->asyncWrite (nullptr, 4, 1), DeviceDriverResult::InvalidParameter);
    // A write of no bytes is accepted, even with a null pointer, unlike a read of no bytes.
    // Pending means that it was queued.
    EXPECT_EQ (driver->asyncWrite (nullptr, 0, 1), DeviceDriverResult::Pending);
    EXPECT_EQ (driver->asyncRead (buffer, 8192, reinterpret_cast<void*> (uintptr_t (77))), DeviceDriverResult::Pending);

    // The driver finishes both; its event wakes the completion thread.
    AsyncPort_SM* area = device()->asyncArea();
    // From here the test plays the driver in the shared area: state 3 marks a request as finished.
    area->out[0].state = 3;
    std::memset (area->in[0].data, 0x5A, 8192);
    // The driver reports 3 bytes although the area holds 8192 filled ones. Length and data are set
    // before the state that declares them ready.
    area->in[0].length = 3;
    area->in[0].state = 3;
    win32::SetEvent (reinterpret_cast<win32::HANDLE> (uintptr_t (area->completionEvent)));
    // Waits for the completion thread for up to 200 steps of 10 ms, about 2 seconds, and goes on
    // as soon as the read is reported.
    for (int i = 0; i < 200 && client.readCount() == 0; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    ASSERT_EQ (client.readCount(), 1u);
    EXPECT_EQ (client.reads[0].context, 77u);
    EXPECT_EQ (client.reads[0].result, DeviceDriverResult::Success);
    EXPECT_EQ (client.reads[0].bytes, 3u);
    // Only the 3 reported bytes are copied: index 2 is filled and index 3 still holds its zero.
    EXPECT_EQ (buffer[2], 0x5A);
    EXPECT_EQ (buffer[3], 0);
    ASSERT_EQ (client.writes.size(), 1u);
    EXPECT_EQ (client.writes[0].result, DeviceDriverResult::Success);

    EXPECT_EQ (driver->asyncClose(), DeviceDriverResult::Success);
    EXPECT_EQ (driver->getAsyncState(), DeviceDriverResult::InvalidDeviceState);
    EXPECT_EQ (driver->asyncOpen(), DeviceDriverResult::Success); // the thread can start again
}

TEST_F (DriverTest, ChannelMapNoticeRestartsAStoppedPort)
{
    openFirst();
    ASSERT_EQ (driver->asyncOpen(), DeviceDriverResult::Success);
    // Each read buffer is followed by guard bytes that a too-long copy would overwrite.
    struct Guarded
    {
        // The first read asks for exactly these 16 bytes, so a copy that trusts the driver's
        // length would run into the guard.
        uint8_t data[16];
        uint8_t guard[32];
    } done {}, queued {};
    std::memset (done.guard, 0xEE, sizeof done.guard);
    // Three reads with contexts 1 to 3 take slots 0 to 2 in order, and the three writes below do
    // the same. The test then gives the slots different fates.
    ASSERT_EQ (driver->asyncRead (done.data, 16, reinterpret_cast<void*> (uintptr_t (1))), DeviceDriverResult::Pending);
    ASSERT_EQ (driver->asyncRead (queued.data, 8, reinterpret_cast<void*> (uintptr_t (2))), DeviceDriverResult::Pending);
    ASSERT_EQ (driver->asyncRead (queued.data, 8, reinterpret_cast<void*> (uintptr_t (3))), DeviceDriverResult::Pending);
    uint8_t payload[4] = { 1, 2, 3, 4 };
    ASSERT_EQ (driver->asyncWrite (payload, 4, 11), DeviceDriverResult::Pending);
    ASSERT_EQ (driver->asyncWrite (payload, 4, 12), DeviceDriverResult::Pending);
    ASSERT_EQ (driver->asyncWrite (payload, 4, 13), DeviceDriverResult::Pending);

    // The driver finished the first read claiming more bytes than asked, failed the third, finished
    // the first write, and stopped the port.
    AsyncPort_SM* area = device()->asyncArea();
    std::memset (area->in[0].data, 0x33, 8192);
    // The driver claims 5000 bytes for a read of 16. The report and the copy must both stop at 16.
    area->in[0].length = 5000;
    area->in[0].state = 3;
    // State 5 is a failed request, which should come out as UsbError.
    area->in[2].state = 5;
    area->out[0].length = 4;
    area->out[0].state = 3;
    // The second write is left in state 2 and the third as it was queued. Neither has finished, so
    // both should be aborted.
    area->out[1].state = 2;
    // Marks the port as stopped. The write that follows is refused and leaves no completion, so
    // three writes are reported in the end, not four.
    area->portState = 2;
    EXPECT_EQ (driver->asyncWrite (payload, 4, 14), DeviceDriverResult::InvalidDeviceState);

    notify (kNotifyChannelMap);

    EXPECT_EQ (client.messages, std::vector<uint32_t> { USBMSG_ZandorixChannelMapChanged });
    // Two reads are reported, the finished and the failed one. The read with context 2 was still
    // waiting and must survive the restart without a report.
    ASSERT_EQ (client.reads.size(), 2u);
    EXPECT_EQ (client.reads[0].context, 1u);
    EXPECT_EQ (client.reads[0].result, DeviceDriverResult::Success);
    EXPECT_EQ (client.reads[0].bytes, 16u);
    EXPECT_EQ (done.data[15], 0x33);
    // The guard's first and last bytes are unchanged, so the copy ended with the 16 bytes asked
    // for.
    EXPECT_EQ (done.guard[0], 0xEE);
    EXPECT_EQ (done.guard[31], 0xEE);
    EXPECT_EQ (client.reads[1].context, 3u);
    EXPECT_EQ (client.reads[1].result, DeviceDriverResult::UsbError);
    ASSERT_EQ (client.writes.size(), 3u);
    EXPECT_EQ (client.writes[0].context, 11u);
    EXPECT_EQ (client.writes[0].result, DeviceDriverResult::Success);
    EXPECT_EQ (client.writes[0].bytes, 4u);
    // Unfinished writes are given back as aborted and not sent again, whereas an unfinished read
    // is queued anew.
    EXPECT_EQ (client.writes[1].result, DeviceDriverResult::Aborted);
    EXPECT_EQ (client.writes[2].result, DeviceDriverResult::Aborted);

    // The port is open again with the queued read in it.
    EXPECT_EQ (driver->getAsyncState(), DeviceDriverResult::Busy);
    // Fetched again, because the restart may have set up the area afresh.
    area = device()->asyncArea();
    EXPECT_EQ (area->portState, 0u);
    // The waiting read has moved from slot 1 to slot 0, with its context 2 and its length of 8. No
    // write was carried over, so output slot 0 is free.
    EXPECT_EQ (area->in[0].state, 1);
    EXPECT_EQ (area->in[0].cookie, 2u);
    EXPECT_EQ (area->in[0].length, 8u);
    EXPECT_EQ (area->out[0].state, 0);
}

TEST_F (DriverTest, RemovalClosesTheOpenedDeviceBeforeTheClientHears)
{
    // Added before init, so that both devices are listed from the start.
    FakeDevice& other = io.add ("\\\\?\\usb#korrim#2", 2);
    (void) other;
    openFirst();
    ASSERT_EQ (driver->getDeviceCount(), 2u);
    // Both handles are taken while the devices are present; later they serve for comparison.
    void* opened = driver->getDevice (0);
    void* second = driver->getDevice (1);
    // Tells the device manager's window that the set of devices changed. The message is sent, not
    // posted, so the removal has been dealt with when the call returns.
    const auto changed = [&]
    {
        win32::SendMessageA (ScriptedStreamingDriver::last->getDeviceManager()->getWindow(), win32::WM_DEVICECHANGE,
                             win32::DBT_DEVNODES_CHANGED, 0);
    };
    // Read now, while the object behind the handle surely exists, for use after the first removal.
    const uint32_t openedInstance = static_cast<QVWinDevice*> (opened)->getInstance();
    // The device that is not open goes first: the client hears of it, and the open one must stay
    // open, both during the report and after it.
    io.unplug (static_cast<QVWinDevice*> (second)->getInstance());
    changed();
    ASSERT_EQ (client.detached, std::vector<void*> { second });
    EXPECT_TRUE (client.openWhenDetached);
    EXPECT_TRUE (driver->isDeviceOpen());
    // Now the open device goes. The client notes a closed adapter during the report, so closing
    // came before the callback.
    io.unplug (openedInstance);
    changed();
    ASSERT_EQ (client.detached.size(), 2u);
    EXPECT_EQ (client.detached[1], opened);
    EXPECT_FALSE (client.openWhenDetached);
    EXPECT_FALSE (driver->isDeviceOpen());
}

TEST_F (DriverTest, TheJuceLoopServesTheDeviceManagersWindow)
{
    openFirst();
    void* opened = driver->getDevice (0);
    io.unplug (static_cast<QVWinDevice*> (opened)->getInstance());
    // Posted, not sent, so the message waits in the queue until some loop fetches it. This is the
    // difference from the removal test above.
    win32::PostMessageA (ScriptedStreamingDriver::last->getDeviceManager()->getWindow(), win32::WM_DEVICECHANGE,
                         win32::DBT_DEVNODES_CHANGED, 0);
    // Runs JUCE's message loop in steps of 5 ms until the condition holds or the time is up, and
    // returns whether it held.
    const auto runLoop = [] (int ms, const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (ms);
        while (!done() && std::chrono::steady_clock::now() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        return done();
    };
    EXPECT_FALSE (runLoop (100, [&] { return !client.detached.empty(); })); // nothing serves the queue yet
    // From here on JUCE's loop also serves the Win32 queue, so the message that has been waiting
    // gets through.
    Zandorix::Win32MessagePump pump;
    ASSERT_TRUE (runLoop (2000, [&] { return !client.detached.empty(); }));
    EXPECT_EQ (client.detached, std::vector<void*> { opened });
    EXPECT_FALSE (driver->isDeviceOpen());
}

TEST_F (DriverTest, DestructionWithAnOpenPortEndsTheCompletionThreadFirst)
{
    // The completion thread and the destruction race with each other; several rounds give
    // different timings a chance.
    for (int round = 0; round < 5; ++round)
    {
        // Builds a new adapter on the same scripted device each time, since the previous round
        // destroyed its own.
        openFirst();
        ASSERT_EQ (driver->asyncOpen(), DeviceDriverResult::Success);
        uint8_t buffer[16];
        ASSERT_EQ (driver->asyncRead (buffer, 16, nullptr), DeviceDriverResult::Pending);
        AsyncPort_SM* area = device()->asyncArea();
        area->in[0].length = 4;
        area->in[0].state = 3;
        // Wakes the completion thread just before the adapter is destroyed, so a report may be
        // under way at that moment.
        win32::SetEvent (reinterpret_cast<win32::HANDLE> (uintptr_t (area->completionEvent)));
        driver.reset(); // the completion may be running: it ends before the adapter goes
        // The read may or may not have been reported by now; either is fine. What counts is that
        // the number does not grow afterwards.
        const size_t seen = client.readCount();
        // Nothing marks a report that does not come once the adapter is gone: a short window.
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        EXPECT_EQ (client.readCount(), seen);
    }
}

TEST_F (DriverTest, TheMasterListsAndFollowsDevicesThroughTheAdapter)
{
    dev.data.idProduct = 8;
    dev.deviceId = 0x1111;
    auto d = std::make_unique<DurnavelDeviceDriver> (&ScriptedStreamingDriver::make);
    auto f = std::make_unique<enginetest::RecordingConnectorFactory>();
    // Ownership moves into the master below, so a plain pointer is kept to look at the starts.
    auto* factory = f.get();
    enginetest::RecordingMasterListener listener;
    std::vector<KeyValueSender::Keys> events;
    MasterProcess master (false, {}, 46000, std::move (d), listener, std::move (f), std::make_unique<enginetest::FakePreferences>(),
                          std::make_unique<enginetest::RecordingKeyValueSender> (events), [] {});
    // The device was present beforehand, so its slave is started while the master is being
    // constructed.
    ASSERT_EQ (factory->starts.size(), 1u);
    EXPECT_EQ (factory->starts[0].uid, 0x1111u);
    EXPECT_EQ (factory->starts[0].productId, 8);
    // The master was given 46000. The first slave gets 46010 and the second, further down, 46020:
    // one step of ten for each.
    EXPECT_EQ (factory->starts[0].basePort, 46010);
    auto connection = std::make_unique<enginetest::FakeConnection>();
    // Plays a connected editor. The master owns it from the next call on, and the pointer is used
    // to read what it was sent.
    auto* editor = connection.get();
    master.onNewConnectionCreated (std::move (connection));

    // Made before the first notice is posted, because the notices reach the device manager through
    // this loop.
    Zandorix::Win32MessagePump pump;
    // Posts the notice, so the work is done inside the pumped loop below, as in the running
    // program, and not in this call.
    const auto changed = []
    {
        win32::PostMessageA (ScriptedStreamingDriver::last->getDeviceManager()->getWindow(), win32::WM_DEVICECHANGE,
                             win32::DBT_DEVNODES_CHANGED, 0);
    };
    // The ids are filled in before the notice is posted, so the master sees the complete device
    // when it lists anew.
    FakeDevice& second = io.add ("\\\\?\\usb#korrim#2", 2);
    second.data.idProduct = 8;
    second.deviceId = 0x2222;
    changed();
    ASSERT_TRUE (enginetest::pumpUntil ([&] { return factory->starts.size() == 2; }, 3000));
    EXPECT_EQ (factory->starts[1].uid, 0x2222u);
    EXPECT_EQ (factory->starts[1].basePort, 46020);

    // Instance 1 is the fixture's device with uid 0x1111; the second one stays connected.
    io.unplug (1);
    changed();
    ASSERT_TRUE (enginetest::pumpUntil (
        [&]
        {
            // Searches the list instead of checking its end, because the editor may have been sent
            // other messages as well.
            for (const auto& [what, uid] : editor->sent)
                if (what == "detached" && uid == 0x1111u)
                    return true;
            return false;
        },
        3000));
    // The removed device's connector is gone while the other remains, so removal goes by uid and
    // does not disturb its neighbour.
    EXPECT_EQ (factory->latest (0x1111), nullptr);
    EXPECT_NE (factory->latest (0x2222), nullptr);
}

TEST_F (DriverTest, TheSlaveOpensItsInstrumentThroughTheAdapter)
{
    // The slave looks for its instrument by uid, so the scripted device and the settings below
    // must carry the same value.
    const uint64_t uid = enginetest::uniqueUid();
    dev.data.idProduct = 8;
    dev.deviceId = uid;
    // Scripts the three identity answers, name, OS version and protocol versions, that the slave
    // is to pass on to the master.
    io.replies[1] = bytes ("Korrim Studio");
    io.replies[2] = bytes (std::string ("0012") + "1.40\0\0\0\0\0\0\0\0");
    io.replies[4] = { 0x00, 0x70, 0x00, 0x02 };

    TandemlinkDeviceClient::Settings settings;
    settings.uid = uid;
    settings.productId = 8;
    // Looked up at run time, so the servers do not collide with ports already in use on the host.
    settings.baseServerPort = enginetest::findFreeBasePort();
    settings.bufferSize = 128;
    settings.heartbeatTransmitInterval = 5000;
    // The master connection and the driver move into the parts below; the plain pointers kept here
    // stay usable as long as the slave lives.
    auto ownedMaster = std::make_unique<enginetest::RecordingMaster>();
    auto* master = ownedMaster.get();
    auto ownedDriver = std::make_unique<DurnavelDeviceDriver> (&ScriptedStreamingDriver::make);
    auto* adapter = ownedDriver.get();
    TandemlinkDeviceClient::Parts parts;
    parts.audioServer = std::make_unique<IpcConnectionServer>();
    parts.pluginAsyncServer = std::make_unique<IpcConnectionServer>();
    parts.rpcAsyncServer = std::make_unique<IpcConnectionServer>();
    parts.sharedMemory = std::make_unique<SharedMemoryOwner<SharedMemoryAudioData>> ("_IA", "_OA");
    parts.deviceDriver = std::move (ownedDriver);
    parts.masterConnection = std::move (ownedMaster);
    TandemlinkDeviceClient::Hooks hooks;
    // Atomic because the quit hook may be called from another thread than the one that reads it.
    std::atomic<int> quits { 0 };
    hooks.requestQuit = [&] { ++quits; };
    hooks.setReturnValue = [] (int) {};
    auto slave = std::make_unique<TandemlinkDeviceClient> (settings, std::move (parts), enginetest::SlaveRigOptions::fastTiming(),
                                                           std::move (hooks));
    slave->start();

    // The protocol message is waited for as the sign that the identity has been sent; the name and
    // OS messages are expected to be there by then.
    ASSERT_TRUE (enginetest::eventuallyTrue ([&] { return master->count ("protocol") == 1; }));
    for (const auto& sent : master->all())
    {
        if (sent.what == "name")
        {
            EXPECT_EQ (sent.text, "Korrim Studio");
        }
        if (sent.what == "os")
        {
            // "0012" from the scripted reply has become 12 and the rest has become the text, which
            // proves the path from the USB reply to the master.
            EXPECT_EQ (sent.b, 12u);
            EXPECT_EQ (sent.text, "1.40");
        }
        if (sent.what == "protocol")
        {
            // The first two reply bytes, 0x0070, are 112.
            EXPECT_EQ (sent.b, 112u);
        }
    }
    EXPECT_EQ (master->count ("name"), 1);
    EXPECT_EQ (master->count ("os"), 1);
    EXPECT_TRUE (adapter->isDeviceOpen());
    EXPECT_TRUE (adapter->isOpenForStreaming());
    EXPECT_EQ (adapter->getAsyncState(), DeviceDriverResult::InvalidDeviceState); // the port opens with the first editor
    // Streaming can begin after the identity messages, so it is waited for and not checked at
    // once.
    ASSERT_TRUE (enginetest::eventuallyTrue ([&] { return ScriptedStreamingDriver::last->running; }));
    // The size from the settings lies within the scripted range of 64 to 2048 and must arrive
    // unchanged.
    EXPECT_EQ (ScriptedStreamingDriver::last->createdSize, 128);
    // The whole start-up must succeed without the slave asking to end.
    EXPECT_EQ (quits.load(), 0);
    slave.reset();
}

} // namespace

// The adapter and its client are called through their tables of functions; each one's virtual
// destructor comes first, at slot 0 in a count that gives it one slot.
TEST (DeviceDriverInterface, EveryOperationSitsInItsSlot)
{
    using tltest::slotCountingDestructorOnce;
    using Ifc = DeviceDriverIfc;
    constexpr std::ptrdiff_t destructor = 0;
    // The slots must run from 1 to 25 without a gap. Adding, removing or reordering a virtual
    // function in the interface shifts those after it and would break callers built against the
    // old order, so the reserved entries have to stay.
    const tltest::SlotRow slots[] = {
        { "setClient", slotCountingDestructorOnce (&Ifc::setClient, destructor), 1 },
        { "init", slotCountingDestructorOnce (&Ifc::init, destructor), 2 },
        { "deinit", slotCountingDestructorOnce (&Ifc::deinit, destructor), 3 },
        { "getDeviceCount", slotCountingDestructorOnce (&Ifc::getDeviceCount, destructor), 4 },
        { "getDevice", slotCountingDestructorOnce (&Ifc::getDevice, destructor), 5 },
        { "getDeviceInfo", slotCountingDestructorOnce (&Ifc::getDeviceInfo, destructor), 6 },
        { "reserved1", slotCountingDestructorOnce (&Ifc::reserved1, destructor), 7 },
        { "openDevice", slotCountingDestructorOnce (&Ifc::openDevice, destructor), 8 },
        { "closeDevice", slotCountingDestructorOnce (&Ifc::closeDevice, destructor), 9 },
        { "asyncOpen", slotCountingDestructorOnce (&Ifc::asyncOpen, destructor), 10 },
        { "asyncClose", slotCountingDestructorOnce (&Ifc::asyncClose, destructor), 11 },
        { "asyncWrite", slotCountingDestructorOnce (&Ifc::asyncWrite, destructor), 12 },
        { "asyncRead", slotCountingDestructorOnce (&Ifc::asyncRead, destructor), 13 },
        { "getAsyncState", slotCountingDestructorOnce (&Ifc::getAsyncState, destructor), 14 },
        { "isOpenForStreaming", slotCountingDestructorOnce (&Ifc::isOpenForStreaming, destructor), 15 },
        { "openForStreaming", slotCountingDestructorOnce (&Ifc::openForStreaming, destructor), 16 },
        { "startStreaming", slotCountingDestructorOnce (&Ifc::startStreaming, destructor), 17 },
        { "reserved2", slotCountingDestructorOnce (&Ifc::reserved2, destructor), 18 },
        { "reserved3", slotCountingDestructorOnce (&Ifc::reserved3, destructor), 19 },
        { "stopStreaming", slotCountingDestructorOnce (&Ifc::stopStreaming, destructor), 20 },
        { "isDeviceOpen", slotCountingDestructorOnce (&Ifc::isDeviceOpen, destructor), 21 },
        { "getDeviceName", slotCountingDestructorOnce (&Ifc::getDeviceName, destructor), 22 },
        { "getStreamingErrorCounter", slotCountingDestructorOnce (&Ifc::getStreamingErrorCounter, destructor), 23 },
        { "getDeviceOsVersion", slotCountingDestructorOnce (&Ifc::getDeviceOsVersion, destructor), 24 },
        { "getDeviceProtocolVersions", slotCountingDestructorOnce (&Ifc::getDeviceProtocolVersions, destructor), 25 },
    };
    // The name is printed with a mismatch; the first one listed is where the order changed.
    for (const auto& s : slots)
        EXPECT_EQ (s.slot, s.expected) << s.name;
}

TEST (DeviceDriverInterface, EveryCallbackSitsInItsSlot)
{
    using tltest::slotCountingDestructorOnce;
    using Client = DeviceDriverIfc::Client;
    constexpr std::ptrdiff_t destructor = 0;
    // The same rule for the callbacks, slots 1 to 6: here the adapter is the caller and the client
    // supplies the table.
    const tltest::SlotRow slots[] = {
        { "onIoBufferSwitch", slotCountingDestructorOnce (&Client::onIoBufferSwitch, destructor), 1 },
        { "onDeviceAttached", slotCountingDestructorOnce (&Client::onDeviceAttached, destructor), 2 },
        { "onDeviceDetached", slotCountingDestructorOnce (&Client::onDeviceDetached, destructor), 3 },
        { "onUsbMessage", slotCountingDestructorOnce (&Client::onUsbMessage, destructor), 4 },
        { "onAsyncReadCompletion", slotCountingDestructorOnce (&Client::onAsyncReadCompletion, destructor), 5 },
        { "onAsyncWriteCompletion", slotCountingDestructorOnce (&Client::onAsyncWriteCompletion, destructor), 6 },
    };
    for (const auto& s : slots)
        EXPECT_EQ (s.slot, s.expected) << s.name;
}
