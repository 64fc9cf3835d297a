// The device-control table on the rig: sizes, handle kinds, the accept test and the answers.
#include "QVDevice.h"
#include "QvDriverSM.h"
#include "UsbDriverRig.h"

#include "usbdriver/DeviceControls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sim = kernel::sim;

namespace
{
// Sends device-control requests to the driver on the simulated rig and checks the status, the
// Information count, the returned bytes and the debug lines they leave. The fixture loads the
// driver, attaches one instrument and opens a driver file and a control file on it, because some
// codes answer differently on the two. Requests on the fixture run as the client process, whose
// handles and mappings are cleaned up before the unload. The lock test adds a second thread and a
// stop point inside pool allocation, so that one request can be observed while another is held
// halfway. The last two tests build their own rig, since they make the device depart or stop
// accepting requests.
constexpr uint32_t kClient = 5150;

struct Ioctl : ::testing::Test
{
    UsbDriverRig rig;
    int port = 0;
    // Belongs to the instrument now attached. After a detach and a new attach it has to be fetched
    // from the rig again and both files reopened, as the pass for code 40 does.
    QVKernelDevice* kd = nullptr;
    PFILE_OBJECT driverFile = nullptr;
    PFILE_OBJECT controlFile = nullptr;

    void SetUp() override
    {
        ASSERT_EQ (rig.load(), STATUS_SUCCESS);
        port = rig.attach ("korrim");
        kd = rig.kernelDevice (port);
        ASSERT_NE (kd, nullptr);
        ASSERT_EQ (rig.open (port, "", &driverFile), STATUS_SUCCESS);
        ASSERT_EQ (rig.open (port, "\\CONTROL", &controlFile), STATUS_SUCCESS);
        // Loading, attaching and opening may leave lines of their own. Clearing them here means
        // that a line found later was written during the test itself.
        sim::clearDebugLines();
    }
    void TearDown() override
    {
        {
            // The inner block limits the client's process context to the two closes. It ends
            // before the client's handles and mappings are dropped from outside.
            sim::ScopedProcess p (kClient);
            rig.close (driverFile);
            rig.close (controlFile);
        }
        sim::closeProcessHandles (kClient);
        sim::dropUserMappings (kClient);
        // The records taken here carry file descriptors, which become the test's to close. Without
        // the loop the descriptors of a mapping test would stay open for the rest of the run.
        for (auto& m : sim::takeNewUserMappings (kClient))
            close (m.fd);
        // The result is ignored on purpose: taking the list empties it, so removals from this test
        // do not show up in the next one.
        sim::takeRemovedUserMappings (kClient);
        EXPECT_EQ (rig.unload(), 0u);
    }
    // Sends one request in the client's process context, which matters for codes that take process
    // handles or map memory into the caller. Most codes here use just the output buffer, hence the
    // null input by default.
    NTSTATUS control (PFILE_OBJECT file, ULONG code, void* out, ULONG outLength, ULONG_PTR* information, const void* in = nullptr,
                      ULONG inLength = 0)
    {
        sim::ScopedProcess p (kClient);
        return rig.deviceControl (file, code, in, inLength, out, outLength, information);
    }
};
} // namespace

TEST_F (Ioctl, RefusedNumbersAndCodesOffTheGrid)
{
    // Function numbers the table refuses even though their codes are well formed. The buffer
    // passed below is valid, so the refusal comes from the code and not from the arguments.
    std::vector<ULONG> codes;
    for (uint32_t n : { 6u, 8u, 16u, 17u, 18u, 22u, 23u, 24u, 27u, 29u, 30u, 31u, 32u, 33u, 34u, 35u, 36u, 42u, 43u, 54u, 55u, 65u })
        codes.push_back (qvIoctlCode (n));
    // By the Windows control-code layout, 0x220001, 0x220002 and 0x22000F have method bits set
    // (0x22000F is function 3 with method 3), 0x220104 is function 65 with method 0, and 0x21FFFC
    // and 0x320000 carry another device type than 0x22.
    for (ULONG c : { 0x21FFFCu, 0x220001u, 0x220002u, 0x22000Fu, 0x220104u, 0x320000u, 0u })
        codes.push_back (c);
    uint8_t out[64];
    for (ULONG code : codes)
    {
        // Starts at a value no refusal may return, so a path that fails without setting
        // Information to 0 is caught.
        ULONG_PTR information = 99;
        EXPECT_EQ (control (driverFile, code, out, sizeof out, &information), STATUS_INVALID_PARAMETER) << std::hex << code;
        EXPECT_EQ (information, 0u);
    }
}

// Checks that a wrong length is refused before any data is returned. Functions 0, 1, 2, 3 and 5
// answer STATUS_INVALID_PARAMETER_3, the others in the table STATUS_INVALID_PARAMETER, so a caller
// can see the difference and the table pins it.
TEST_F (Ioctl, WrongSizesReturnNoData)
{
    struct Case
    {
        uint32_t n;
        ULONG length;
        NTSTATUS status;
    };
    // Many rows lie just beside a plausible size, to catch a check that is too loose by one.
    // Function 2 gets 7 bytes where its header alone takes 8, as the debug line checked at the end
    // spells out.
    const Case cases[] = {
        { 0, 0, STATUS_INVALID_PARAMETER_3 },     { 1, 0, STATUS_INVALID_PARAMETER_3 },   { 2, 7, STATUS_INVALID_PARAMETER_3 },
        { 3, 33047, STATUS_INVALID_PARAMETER_3 }, { 5, 73, STATUS_INVALID_PARAMETER_3 },  { 4, 20, STATUS_INVALID_PARAMETER },
        { 4, 0, STATUS_INVALID_PARAMETER },       { 9, 23, STATUS_INVALID_PARAMETER },    { 10, 1375, STATUS_INVALID_PARAMETER },
        { 11, 1377, STATUS_INVALID_PARAMETER },   { 12, 11, STATUS_INVALID_PARAMETER },   { 13, 21, STATUS_INVALID_PARAMETER },
        { 14, 4, STATUS_INVALID_PARAMETER },      { 15, 8, STATUS_INVALID_PARAMETER },    { 19, 8, STATUS_INVALID_PARAMETER },
        { 25, 3843, STATUS_INVALID_PARAMETER },   { 26, 3845, STATUS_INVALID_PARAMETER }, { 28, 2, STATUS_INVALID_PARAMETER },
        { 38, 18, STATUS_INVALID_PARAMETER },     { 39, 8, STATUS_INVALID_PARAMETER },    { 41, 0, STATUS_INVALID_PARAMETER },
        { 44, 8, STATUS_INVALID_PARAMETER },      { 45, 2, STATUS_INVALID_PARAMETER },    { 46, 0, STATUS_INVALID_PARAMETER },
        { 47, 4, STATUS_INVALID_PARAMETER },      { 48, 0, STATUS_INVALID_PARAMETER },    { 49, 0, STATUS_INVALID_PARAMETER },
        { 50, 0, STATUS_INVALID_PARAMETER },      { 51, 63, STATUS_INVALID_PARAMETER },   { 52, 256, STATUS_INVALID_PARAMETER },
        { 53, 261, STATUS_INVALID_PARAMETER },    { 57, 8, STATUS_INVALID_PARAMETER },    { 58, 24, STATUS_INVALID_PARAMETER },
        { 61, 255, STATUS_INVALID_PARAMETER },    { 62, 256, STATUS_INVALID_PARAMETER },  { 63, 4096, STATUS_INVALID_PARAMETER },
        { 64, 4104, STATUS_INVALID_PARAMETER },
    };
    // Larger than the longest length in the table, 33047, so the length passed never exceeds the
    // real buffer.
    std::vector<uint8_t> out (40000, 0xAB);
    for (const Case& c : cases)
    {
        ULONG_PTR information = 99;
        // A row of length 0 also passes a null pointer, so the handler has to refuse it without
        // touching the buffer.
        EXPECT_EQ (control (driverFile, qvIoctlCode (c.n), c.length ? out.data() : nullptr, c.length, &information), c.status)
            << "function " << c.n << " length " << c.length;
        EXPECT_EQ (information, 0u) << c.n;
    }
    EXPECT_TRUE (
        sim::hasDebugLine ("Error: sQVIOCTL_STD_VENDOR_REQUEST STATUS_INVALID_PARAMETER_3 uBufferLength:7 VENDOR_OR_CLASS_REQUEST:8"));
    // Comes from a row that passes 256 bytes, and shows that the log names both the expected and
    // the given size.
    EXPECT_TRUE (sim::hasDebugLine ("QVIOCTL_DISPATCH size mismatch. expected:260 given:256"));
}

TEST_F (Ioctl, AnswersOfTheWiredCodes)
{
    uint32_t word = 0;
    ULONG_PTR information = 0;
    EXPECT_EQ (control (controlFile, QVIOCTL_READ_INTERFACE_VERSION, &word, 4, &information), STATUS_SUCCESS);
    EXPECT_EQ (word, 2099602u);
    EXPECT_EQ (information, 4u);
    EXPECT_EQ (control (controlFile, QVIOCTL_READ_DRIVER_VERSION, &word, 4, &information), STATUS_SUCCESS);
    EXPECT_EQ (word, 0x02096002u);

    // A short buffer receives a cut, terminated string.
    std::strcpy (kd->device()->deviceString (0), "Zandori");
    char text[8];
    // The filler makes a missing terminator visible: if the driver wrote three letters and no
    // zero, the fourth byte would still be 'x'.
    std::memset (text, 'x', sizeof text);
    EXPECT_EQ (control (controlFile, QVIOCTL_READ_DEVICE_STRING, text, 4, &information), STATUS_SUCCESS);
    EXPECT_EQ (information, 4u);
    // The explicit length 4 keeps the terminator in the comparison. A string built from the
    // literal alone would end after "Zan".
    EXPECT_EQ (std::string (text, 4), std::string ("Zan\0", 4));
    char whole[64];
    EXPECT_EQ (control (controlFile, QVIOCTL_READ_DEVICE_STRING, whole, sizeof whole, &information), STATUS_SUCCESS);
    // Seven letters and the terminator. With room to spare, Information tells the bytes used and
    // not the 64 bytes offered.
    EXPECT_EQ (information, 8u);
    EXPECT_STREQ (whole, "Zandori");

    std::vector<uint8_t> record (33048);
    EXPECT_EQ (control (controlFile, QVIOCTL_GET_DEVICE_DATA, record.data(), 33048, &information), STATUS_SUCCESS);
    EXPECT_EQ (information, 33048u);
    uint8_t state[72];
    EXPECT_EQ (control (controlFile, QVIOCTL_READ_STREAM_STATE, state, 72, &information), STATUS_SUCCESS);
    EXPECT_EQ (information, 72u);
    uint8_t descriptor[16];
    EXPECT_EQ (control (controlFile, QVIOCTL_GET_DEVICE_DESCRIPTOR, descriptor, 16, &information), STATUS_SUCCESS);
    uint16_t vendor;
    // The answer is a 16-byte record with the vendor id at offset 6, not the 18-byte USB device
    // descriptor, which has it at offset 8. Copying the bytes avoids reading a uint16_t through a
    // byte array.
    std::memcpy (&vendor, descriptor + 6, 2);
    EXPECT_EQ (vendor, kd->deviceDescriptor().idVendor);

    uint8_t levels[64];
    EXPECT_EQ (control (controlFile, QVIOCTL_READ_LEVELINFO, levels, 64, &information), STATUS_SUCCESS);
    EXPECT_EQ (information, 64u);
}

TEST_F (Ioctl, GenericRequestMapsAndFetchesOnDriverFilesOnly)
{
    // The first field is the record's own size and the second picks the operation: 1 maps, 2
    // fetches pending notifications, and 3 is refused below.
    ZqIOCTL map { 24, 1, 1, 1577040, 0 };
    ULONG_PTR information = 0;
    ASSERT_EQ (control (driverFile, QVIOCTL_GENERIC_REQUEST, &map, 24, &information), STATUS_SUCCESS);
    EXPECT_EQ (information, 24u);
    EXPECT_NE (map.mResult, 0u);
    EXPECT_EQ (sim::userMappingCount (kClient), 1u);
    ZqIOCTL again { 24, 1, 1, 1577040, 0 };
    EXPECT_EQ (control (driverFile, QVIOCTL_GENERIC_REQUEST, &again, 24, &information), STATUS_SUCCESS);
    // Mapping the same thing twice on one file gives back the first result, so a client may repeat
    // the request and keep using the address it has.
    EXPECT_EQ (again.mResult, map.mResult);

    // The transfer length is the correct 24 while the record claims 20, so this reaches the check
    // of the size field that lies behind the check of the buffer length.
    ZqIOCTL shortRecord { 20, 1, 1, 1577040, 0 };
    EXPECT_EQ (control (driverFile, QVIOCTL_GENERIC_REQUEST, &shortRecord, 24, &information), STATUS_INVALID_PARAMETER);
    EXPECT_EQ (information, 0u);
    EXPECT_TRUE (sim::hasDebugLine ("QVKernelDevice::onGenericRequest - pBuffer->mSize(20) != sizeof(ZqIOCTL)(24)"));
    ZqIOCTL unknown { 24, 3, 0, 0, 0 };
    EXPECT_EQ (control (driverFile, QVIOCTL_GENERIC_REQUEST, &unknown, 24, &information), STATUS_INVALID_PARAMETER);
    // The same record that succeeded on the driver file, so the handle kind alone causes the
    // different status.
    ZqIOCTL onControl { 24, 1, 1, 1577040, 0 };
    EXPECT_EQ (control (controlFile, QVIOCTL_GENERIC_REQUEST, &onControl, 24, &information), STATUS_NO_SUCH_FILE);

    kd->driverSM()->notifyFiles (8, 1);
    kd->driverSM()->notifyFiles (16, 7);
    ZqIOCTL fetch { 24, 2, 0, 0, 0 };
    EXPECT_EQ (control (driverFile, QVIOCTL_GENERIC_REQUEST, &fetch, 24, &information), STATUS_SUCCESS);
    // Notifications that arrive before a fetch are merged: flags 8 and 16 give 24 in the low half,
    // and the value 7 stands in the high half.
    EXPECT_EQ (fetch.mResult, (uint64_t (7) << 32) | 24);
    // Preset to nonzero values, so the zeros checked next must have been written by the driver.
    // They show that the fetch above also emptied what this second code reads.
    uint32_t note[2] = { 9, 9 };
    EXPECT_EQ (control (driverFile, QVIOCTL_GET_NOTIFICATION_CODE, note, 8, &information), STATUS_SUCCESS);
    EXPECT_EQ (note[0] | note[1], 0u);
    kd->driverSM()->notifyFiles (4, 3);
    EXPECT_EQ (control (driverFile, QVIOCTL_GET_NOTIFICATION_CODE, note, 8, &information), STATUS_SUCCESS);
    EXPECT_EQ (information, 8u);
    EXPECT_EQ (note[0], 4u);
    EXPECT_EQ (note[1], 3u);
    // Notifications go to driver files; a control handle has none pending.
    EXPECT_EQ (control (controlFile, QVIOCTL_GET_NOTIFICATION_CODE, note, 8, &information), STATUS_SUCCESS);
    EXPECT_EQ (note[0] | note[1], 0u);
}

TEST_F (Ioctl, ThreadRegistrationThroughTheCallersBuffer)
{
    // Both handles are created in the client's process, so they have a meaning only while a
    // request runs as that process, which control() sees to.
    HANDLE thread = sim::createProcessThreadToken (kClient);
    int woken = 0;
    HANDLE event = sim::createProcessEvent (kClient, SynchronizationEvent, [&] { ++woken; });
    QvThreadRegistration r { uint64_t (reinterpret_cast<uintptr_t> (thread)), uint64_t (reinterpret_cast<uintptr_t> (event)) };
    ULONG_PTR information = 0;
    ASSERT_EQ (control (driverFile, QVIOCTL_REGISTER_THREADED_CLIENT_AUDIO, &r, 16, &information), STATUS_SUCCESS);
    auto* file = static_cast<KeFile*> (driverFile->FsContext);
    ASSERT_NE (file->mcAudioThread.mpThread, nullptr);
    // 31 is the highest Windows thread priority, and registering the audio thread is what raises
    // it to that.
    EXPECT_EQ (KeQueryPriorityThread (file->mcAudioThread.mpThread), 31);
    ASSERT_EQ (control (driverFile, QVIOCTL_REGISTER_THREADED_CLIENT_NOTIFICATION, &r, 16, &information), STATUS_SUCCESS);
    kd->driverSM()->notifyFiles (2, 0);
    // The same event was registered for audio as well, yet one notification signals it once. The
    // count is read without waiting, so the signal has to happen inside notifyFiles.
    EXPECT_EQ (woken, 1);
    // Zero handles withdraw a registration: the call succeeds and the file no longer refers to the
    // audio thread.
    QvThreadRegistration none { 0, 0 };
    EXPECT_EQ (control (driverFile, QVIOCTL_REGISTER_THREADED_CLIENT_AUDIO, &none, 16, &information), STATUS_SUCCESS);
    EXPECT_EQ (file->mcAudioThread.mpThread, nullptr);
}

namespace
{
// Holds one thread at a pool allocation where `at` holds, until released: the request that thread
// runs stops there, with whatever locks it has.
class Parking
{
public:
    // Uses the simulator's allocation-failure hook as a stop point. It returns false, so no
    // allocation is made to fail. The hook sees the allocations of other threads too, which is why
    // park() compares thread ids.
    Parking()
    {
        sim::setPoolFailure (
            [this] (POOL_TYPE, size_t, ULONG)
            {
                park();
                return false;
            });
    }
    // The hook captures this object, so it has to be removed before the members go. Threads that
    // may still allocate should be joined first, as the test below does.
    ~Parking() { sim::setPoolFailure (nullptr); }

    // Must be called on the thread that is to be held, since it records the calling thread's id.
    void arm (std::function<bool()> at)
    {
        std::lock_guard<std::mutex> lock (mMutex);
        mThread = std::this_thread::get_id();
        mAt = std::move (at);
    }
    // Returns false if nothing stopped within 30 seconds, so a condition that never holds fails
    // the test and does not hang it.
    bool waitParked()
    {
        std::unique_lock<std::mutex> lock (mMutex);
        return mChanged.wait_for (lock, std::chrono::seconds (30), [this] { return mParked; });
    }
    // Lets the thread go on, to stop next where `next` holds (none: it runs to its end).
    void release (std::function<bool()> next = nullptr)
    {
        std::lock_guard<std::mutex> lock (mMutex);
        // The next condition is set before the thread is let go, under the same lock. In the other
        // order the thread could pass the allocation it was meant to stop at.
        mAt = std::move (next);
        mParked = false;
        mChanged.notify_all();
    }

private:
    // Runs inside the allocation hook. The condition is evaluated with mMutex held, so it must not
    // allocate from the pool or call back into this object, as either would take the mutex again
    // on the same thread.
    void park()
    {
        std::unique_lock<std::mutex> lock (mMutex);
        if (std::this_thread::get_id() != mThread || !mAt || !mAt())
            return;
        // Disarmed before the wait, so one condition stops the thread once. Clearing it after the
        // wait would wipe out the condition that release() has just put in.
        mAt = nullptr;
        mParked = true;
        mChanged.notify_all();
        // Waiting gives up mMutex, so the allocations of other threads still get through park()
        // while this one is held.
        mChanged.wait (lock, [this] { return !mParked; });
    }

    std::mutex mMutex;
    std::condition_variable mChanged;
    std::thread::id mThread;
    std::function<bool()> mAt;
    bool mParked = false;
};
} // namespace

// Code 37 holds the dispatch lock while it stops the stream and unconfigures: a request sent meanwhile
// waits for it. Code 40 holds it through its unconfigure as well and gives it up only for the
// descriptor reload, then configures the device for the update.
TEST_F (Ioctl, FirmwarePreparationsHoldTheDispatchLockWhileTheyUnconfigure)
{
    // Ends just before the owner's name, so it matches whichever request holds the lock.
    const char* kWaiting = "QVKernelDevice::Dispatch::_acquire (Dispatch_IOCTL) - Mutex appears to be locked by:";
    for (uint32_t n : { 37u, 40u })
    {
        SCOPED_TRACE (n);
        if (n == 40)
        {
            // A fresh device: the firmware-update mode of the first ends with its kernel device.
            rig.close (driverFile);
            rig.close (controlFile);
            driverFile = controlFile = nullptr;
            ASSERT_TRUE (rig.detach (port));
            port = rig.attach ("korrim");
            kd = rig.kernelDevice (port);
            ASSERT_NE (kd, nullptr);
            ASSERT_EQ (rig.open (port, "", &driverFile), STATUS_SUCCESS);
            ASSERT_EQ (rig.open (port, "\\CONTROL", &controlFile), STATUS_SUCCESS);
        }
        // Both passes look for the same waiting line. Left over from code 37, it would satisfy the
        // wait for code 40 before the second request had even started.
        sim::clearDebugLines();
        const std::string stopped = std::string ("QVDevice::stopStream called from ") +
                                    (n == 37 ? "QVIOCTL_PREPARE_FWUPDATE_FIRMWARE" : "QVIOCTL_PREPARE_FWUPDATE_DESCRIPTOR");
        Parking parking;
        std::atomic<NTSTATUS> prepared { STATUS_PENDING };
        std::thread preparation (
            [&]
            {
                // Held at its first allocation after the stop began, with the lock taken.
                parking.arm ([&] { return kd->mDispatch.mpszLockedBy != nullptr && sim::hasDebugLine (stopped); });
                ULONG_PTR information = 0;
                prepared = control (controlFile, qvIoctlCode (n), nullptr, 0, &information);
            });
        ASSERT_TRUE (parking.waitParked());

        std::atomic<bool> answered { false };
        std::thread second (
            [&]
            {
                uint32_t word = 0;
                ULONG_PTR information = 0;
                EXPECT_EQ (control (controlFile, QVIOCTL_READ_INTERFACE_VERSION, &word, 4, &information), STATUS_SUCCESS);
                answered = true;
            });
        // Waits for proof that the second request has reached the lock. Otherwise the next check
        // could pass merely because that thread had not run yet.
        EXPECT_TRUE (waitUntil ([&] { return sim::hasDebugLine (kWaiting); }));
        EXPECT_FALSE (answered);
        if (n == 40)
        {
            // Next stop: past the unconfigure, in the descriptor reload, which runs without the lock.
            parking.release ([&] { return kd->device()->mpSelectedConfiguration == nullptr; });
            ASSERT_TRUE (parking.waitParked());
            // The preparation is still parked here, so the answer can arrive only if code 40 has
            // given up the lock. The check after it shows that the configuration for the update
            // has not begun.
            EXPECT_TRUE (waitUntil ([&] { return answered.load(); }));
            EXPECT_FALSE (sim::hasDebugLine ("configureDevice for descriptor update"));
        }
        // With no next condition the preparation runs to its end, from its first stop for code 37
        // and from its second for code 40.
        parking.release();
        preparation.join();
        second.join();
        EXPECT_EQ (prepared, STATUS_SUCCESS);
        EXPECT_TRUE (answered);
        EXPECT_TRUE (kd->device()->firmwareUpdateMode());
        EXPECT_EQ (sim::hasDebugLine ("configureDevice for descriptor update"), n == 40);
    }
}

// Code 2 carries class and vendor requests on the default pipe: an IN request answers the header and
// the received bytes (Information 8 + n), an OUT request answers no data, an answer longer than asked
// is cut to the caller's room, and the device's refusal is the request's status.
TEST_F (Ioctl, VendorRequestsBothWaysThroughTheDefaultPipe)
{
    // One vector serves as input and output with equal lengths: the header and any OUT data go in,
    // and the header and the received bytes come back in the same place.
    auto request = [&] (std::vector<uint8_t>& bytes, ULONG_PTR* information)
    {
        sim::ScopedProcess p (kClient);
        return rig.deviceControl (controlFile, QVIOCTL_STD_VENDOR_REQUEST, bytes.data(), ULONG (bytes.size()), bytes.data(),
                                  ULONG (bytes.size()), information);
    };
    // Builds the 8-byte header with the request type in byte 0 and the request in byte 1, the rest
    // zero, followed by the room for data.
    auto header = [] (uint8_t type, uint8_t bRequest, size_t room)
    {
        std::vector<uint8_t> b (8 + room, 0);
        b[0] = type;
        b[1] = bRequest;
        return b;
    };
    struct Case
    {
        const char* what;
        uint8_t type, bRequest;
        size_t room;
        NTSTATUS status;
        ULONG_PTR information;
    };
    // In USB request types 0xC0 is vendor IN, 0x40 vendor OUT and 0x80 standard IN, which this
    // code refuses. Information counts the header: 8 + 32 = 40 when the room is filled, and 8 + 8
    // = 16 when the device sends 8 of the 20 bytes asked for.
    const Case cases[] = {
        { "IN, the device fills the room", 0xC0, 1, 32, STATUS_SUCCESS, 40 },
        { "IN, the device answers less", 0xC0, 0, 20, STATUS_SUCCESS, 16 },
        { "OUT", 0x40, 1, 32, STATUS_SUCCESS, 0 },
        { "standard request", 0x80, 6, 18, STATUS_INVALID_PARAMETER, 0 },
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes = header (c.type, c.bRequest, c.room);
        if (c.type == 0x40)
            std::memcpy (bytes.data() + 8, "Renamed", 8);
        ULONG_PTR information = 99;
        const NTSTATUS status = request (bytes, &information);
        EXPECT_EQ (status, c.status) << c.what;
        EXPECT_EQ (information, c.information) << c.what;
        EXPECT_EQ (bytes[1], c.bRequest) << c.what; // the header goes back as it came
    }

    // The OUT request reached the device: its name reads back.
    std::vector<uint8_t> name = header (0xC0, 1, 32);
    ULONG_PTR information = 0;
    ASSERT_EQ (request (name, &information), STATUS_SUCCESS);
    EXPECT_STREQ (reinterpret_cast<const char*> (name.data() + 8), "Renamed");

    // An answer one byte longer than asked is cut to the room the caller gave.
    rig.bus().injectFault (port, usb::Fault::overlongControlIn);
    // The name and its terminator fill the 8 bytes exactly. The fault makes the device answer 9,
    // and Information stays at 8 + 8 = 16.
    std::vector<uint8_t> cut = header (0xC0, 1, 8);
    ASSERT_EQ (request (cut, &information), STATUS_SUCCESS);
    EXPECT_EQ (information, 16u);
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (cut.data() + 8), 7), "Renamed");
    EXPECT_TRUE (sim::hasDebugLine ("ALERT: pUrb->UrbControlVendorClassRequest.TransferBufferLength(9) > uLength(8)"));
    rig.bus().clearFaults (port);

    // A request the device refuses fails with its status and no data.
    std::vector<uint8_t> refused = header (0xC0, 99, 4);
    information = 99;
    // Any failure status will do, because it is the device's own. What is fixed is that no data is
    // reported, not even the header.
    EXPECT_FALSE (NT_SUCCESS (request (refused, &information)));
    EXPECT_EQ (information, 0u);
    EXPECT_TRUE (sim::hasDebugLine ("QVIOCTL_STD_VENDOR_REQUEST deviceRequest returned:"));
}

TEST_F (Ioctl, FirmwarePreparationHappensOnce)
{
    ULONG_PTR information = 0;
    EXPECT_EQ (control (controlFile, QVIOCTL_PREPARE_FWUPDATE_FIRMWARE, nullptr, 0, &information), STATUS_SUCCESS);
    EXPECT_TRUE (kd->device()->firmwareUpdateMode());
    EXPECT_EQ (sim::countDebugLines ("QVDevice::stopStream called from QVIOCTL_PREPARE_FWUPDATE_FIRMWARE"), 1u);
    EXPECT_EQ (control (controlFile, QVIOCTL_PREPARE_FWUPDATE_FIRMWARE, nullptr, 0, &information), STATUS_SUCCESS);
    // The count stays at 1: the repeated request succeeds without stopping the stream again. The
    // control file opened earlier still works, while the open below is refused in this mode.
    EXPECT_EQ (sim::countDebugLines ("QVDevice::stopStream called from QVIOCTL_PREPARE_FWUPDATE_FIRMWARE"), 1u);
    PFILE_OBJECT refused = nullptr;
    EXPECT_EQ (rig.open (port, "", &refused), STATUS_DELETE_PENDING);
}

// Code 7 stops the stream, unconfigures and cycles the port: the bus enumerates the instrument afresh,
// so this kernel device goes and a new one arrives that a client can open.
TEST (IoctlCyclePort, TheInstrumentDepartsAndArrivesAgain)
{
    UsbDriverRig rig;
    ASSERT_EQ (rig.load(), STATUS_SUCCESS);
    const int port = rig.attach ("korrim");
    QVKernelDevice* kd = rig.kernelDevice (port);
    ASSERT_NE (kd, nullptr);
    PFILE_OBJECT file = nullptr;
    ASSERT_EQ (rig.open (port, "\\CONTROL", &file), STATUS_SUCCESS);
    sim::clearDebugLines();
    ULONG_PTR information = 99;
    EXPECT_EQ (rig.deviceControl (file, QVIOCTL_CYCLE_PORT, nullptr, 0, nullptr, 0, &information), STATUS_SUCCESS);
    EXPECT_EQ (information, 0u);
    // This handle belongs to the kernel device that is leaving, so it is closed before the wait
    // for its successor.
    rig.close (file);

    const std::vector<std::string> order = { "ENTER QVIOCTL_CYCLE_PORT", "QVDevice::stopStream called from QVIOCTL_CYCLE_PORT",
                                             "before IoCallDriver cycle port", "IoCallDriver cycle port returned :00000000",
                                             "LEAVE QVIOCTL_CYCLE_PORT" };
    // Walks the log once and moves on when the next expected text appears, so other lines may lie
    // between. If "LEAVE" came before "returned", next would end at 4 and the message would name
    // the missing "LEAVE" line.
    size_t next = 0;
    for (const std::string& line : sim::debugLines())
        if (next < order.size() && line.find (order[next]) != std::string::npos)
            ++next;
    EXPECT_EQ (next, order.size()) << "missing: " << (next < order.size() ? order[next] : "");

    // The old pointer is passed in so that the wait can tell the new kernel device from the one
    // that departs on the same port.
    QVKernelDevice* again = rig.waitForNewKernelDevice (port, kd);
    ASSERT_NE (again, nullptr);
    PFILE_OBJECT reopened = nullptr;
    ASSERT_EQ (rig.open (port, "\\CONTROL", &reopened), STATUS_SUCCESS);
    uint32_t word = 0;
    EXPECT_EQ (rig.deviceControl (reopened, QVIOCTL_READ_INTERFACE_VERSION, nullptr, 0, &word, 4, &information), STATUS_SUCCESS);
    EXPECT_EQ (word, 2099602u);
    rig.close (reopened);
    EXPECT_EQ (rig.unload(), 0u);
}

TEST (IoctlNotAccepting, AcceptTestRefusesVersions)
{
    UsbDriverRig rig;
    ASSERT_EQ (rig.load(), STATUS_SUCCESS);
    const int port = rig.attach ("korrim");
    QVKernelDevice* kd = rig.kernelDevice (port);
    ASSERT_NE (kd, nullptr);
    PFILE_OBJECT file = nullptr;
    ASSERT_EQ (rig.open (port, "\\CONTROL", &file), STATUS_SUCCESS);
    // A removal query that has succeeded puts the device in the state where it turns requests
    // away, though it is still present and its file is open.
    ASSERT_EQ (sim::sendPnp (rig.physicalDevice (port), IRP_MN_QUERY_REMOVE_DEVICE), STATUS_SUCCESS);
    ASSERT_FALSE (kd->canAcceptIoRequests());
    uint32_t word = 0;
    ULONG_PTR information = 0;
    EXPECT_EQ (rig.deviceControl (file, QVIOCTL_READ_INTERFACE_VERSION, nullptr, 0, &word, 4, &information), STATUS_INVALID_DEVICE_STATE);
    EXPECT_EQ (rig.deviceControl (file, QVIOCTL_READ_DRIVER_VERSION, nullptr, 0, &word, 4, &information), STATUS_INVALID_DEVICE_STATE);
    EXPECT_EQ (rig.deviceControl (file, QVIOCTL_CYCLE_PORT, nullptr, 0, nullptr, 0, &information), STATUS_INVALID_DEVICE_STATE);
    DbgPrint ("\n"); // the alert ends without a line feed
    EXPECT_TRUE (sim::hasDebugLine ("ALERT QVIOCTL_CYCLE_PORT Cannot accept request :00000007"));
    // Together with the port count of 0 this shows that the refusal comes before the handler does
    // any work, not after a cycle was tried.
    EXPECT_FALSE (sim::hasDebugLine ("ENTER QVIOCTL_CYCLE_PORT"));
    EXPECT_EQ (rig.bus().stats (port).portCycles, 0u);
    // Codes without the accept test still answer.
    uint8_t descriptor[16];
    EXPECT_EQ (rig.deviceControl (file, QVIOCTL_GET_DEVICE_DESCRIPTOR, nullptr, 0, descriptor, 16, &information), STATUS_SUCCESS);
    EXPECT_EQ (sim::restartDevice (rig.physicalDevice (port)), STATUS_SUCCESS);
    // Withdraws the removal query sent at the start, so the file is closed and the driver unloaded
    // with no removal pending.
    EXPECT_EQ (sim::sendPnp (rig.physicalDevice (port), IRP_MN_CANCEL_REMOVE_DEVICE), STATUS_SUCCESS);
    rig.close (file);
    EXPECT_EQ (rig.unload(), 0u);
}
