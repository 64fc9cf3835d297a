// The driver's device controls from a real client process: the device host with TandemlinkUsbDriver
// and one korrim, reached only through the client-side device calls. A sample of the table, the
// records a client puts in its output buffer, the driver block mapped here, and requests of every
// malformed kind from a client process that then dies, after which the host serves on.
#include "DevhostProcess.h"
#include "support/ScopedTempPath.h"
#include "usbdriver/DeviceControls.h"
#include "win32/Device.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>

#include <sys/wait.h>

namespace
{

const win32::GUID kInterface = { 0xF6960B6C, 0x24CC, 0x4323, { 0x88, 0x1B, 0x32, 0x36, 0x41, 0x13, 0xED, 0x92 } };
constexpr win32::NTSTATUS kInvalidParameter = win32::NTSTATUS (0xC000000D);
constexpr win32::NTSTATUS kInvalidParameter3 = win32::NTSTATUS (0xC00000F1);
constexpr win32::NTSTATUS kNoSuchFile = win32::NTSTATUS (0xC000000F);
constexpr uint32_t kBlockBytes = 1577040;

struct TemporaryRegistry
{
    tltest::ScopedTempFolder folder;
    explicit TemporaryRegistry (const std::string& tag) : folder ("tl-usbdrv-ioctl-" + tag + "-")
    {
        setenv ("TANDEMLINK_REGISTRY_DIR", folder.c_str(), 1);
    }
    ~TemporaryRegistry() { unsetenv ("TANDEMLINK_REGISTRY_DIR"); }
};

// The instrument's interface path, once the driver has published it.
std::string waitForPath()
{
    for (int i = 0; i < 500; ++i)
    {
        std::vector<win32::DeviceInterfaceDetail> list;
        if (win32::EnumerateDeviceInterfaces (kInterface, list) && list.size() == 1)
            return list[0].DevicePath;
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    return {};
}

struct Answer
{
    win32::NTSTATUS status;
    win32::DWORD information;
};

Answer control (win32::HANDLE h, uint32_t code, void* out, win32::DWORD outLength, const void* in = nullptr, win32::DWORD inLength = 0)
{
    win32::DWORD got = 12345;
    const bool ok = win32::DeviceIoControl (h, code, in, inLength, out, outLength, &got);
    return { ok ? 0 : win32::lastNtStatus(), got };
}

// Polls a control command until it answers `want`; the bound only ends a wait that never comes.
::testing::AssertionResult waitForControl (DevhostProcess& process, const std::string& command, const std::string& want)
{
    std::string got;
    for (int i = 0; i < 2000; ++i)
    {
        got = process.control (command);
        if (got == want)
            return ::testing::AssertionSuccess();
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    return ::testing::AssertionFailure() << command << " answers \"" << got << "\", not \"" << want << "\"";
}

struct Host
{
    TemporaryRegistry registry;
    DevhostProcess process;
    std::string path;
    explicit Host (const std::string& tag) : registry (tag), process ({ "--instrument", "korrim" }, "usbdrv-" + tag)
    {
        if (process.ready())
            path = waitForPath();
    }
};

} // namespace

TEST (UsbDriverIoctlEndToEnd, SampleOfTheTableFromAClientProcess)
{
    Host host ("table");
    ASSERT_FALSE (host.path.empty());
    win32::HANDLE controlFile = win32::CreateFileA ((host.path + "\\CONTROL").c_str());
    win32::HANDLE driverFile = win32::CreateFileA (host.path.c_str());
    ASSERT_NE (controlFile, win32::INVALID_HANDLE_VALUE);
    ASSERT_NE (driverFile, win32::INVALID_HANDLE_VALUE);

    struct Case
    {
        uint32_t code;
        bool onDriverFile;
        win32::DWORD outLength;
        win32::NTSTATUS status;
        win32::DWORD information;
    };
    const Case cases[] = {
        { QVIOCTL_READ_INTERFACE_VERSION, false, 4, 0, 4 },
        { QVIOCTL_READ_DRIVER_VERSION, true, 4, 0, 4 },
        { QVIOCTL_READ_INTERFACE_VERSION, false, 8, kInvalidParameter, 0 },
        { QVIOCTL_READ_DEVICE_STRING, false, 0, kInvalidParameter3, 0 },
        { QVIOCTL_READ_DEVICE_STRING, false, 4, 0, 4 },
        { QVIOCTL_GET_DEVICE_DATA, false, 33047, kInvalidParameter3, 0 },
        { QVIOCTL_GET_DEVICE_DATA, false, 33048, 0, 33048 },
        { QVIOCTL_READ_STREAM_STATE, true, 72, 0, 72 },
        { QVIOCTL_GET_DEVICE_DESCRIPTOR, false, 16, 0, 16 },
        { QVIOCTL_GET_NOTIFICATION_CODE, true, 8, 0, 8 },
        { QVIOCTL_GET_NOTIFICATION_CODE, true, 4, kInvalidParameter, 0 },
        { QVIOCTL_GENERIC_REQUEST, true, 20, kInvalidParameter, 0 },
        { qvIoctlCode (6), true, 64, kInvalidParameter, 0 },
        { qvIoctlCode (55), false, 64, kInvalidParameter, 0 },
        { 0x220001u, false, 64, kInvalidParameter, 0 },
        { 0x220104u, false, 64, kInvalidParameter, 0 },
    };
    std::vector<uint8_t> out (40000);
    for (const Case& c : cases)
    {
        Answer a = control (c.onDriverFile ? driverFile : controlFile, c.code, out.data(), c.outLength);
        EXPECT_EQ (a.status, c.status) << std::hex << c.code << std::dec << " " << c.outLength;
        EXPECT_EQ (a.information, c.information) << std::hex << c.code << std::dec << " " << c.outLength;
    }
    uint32_t word = 0;
    ASSERT_EQ (control (controlFile, QVIOCTL_READ_INTERFACE_VERSION, &word, 4).status, 0);
    EXPECT_EQ (word, kQvInterfaceVersion);
    ASSERT_EQ (control (controlFile, QVIOCTL_READ_DRIVER_VERSION, &word, 4).status, 0);
    EXPECT_EQ (word, kQvDriverVersion);
    char text[8];
    std::memset (text, 'x', sizeof text);
    ASSERT_EQ (control (controlFile, QVIOCTL_READ_DEVICE_STRING, text, 4).status, 0);
    EXPECT_EQ (text[3], 0);
    EXPECT_EQ (text[4], 'x'); // beyond the answer the buffer is as the client left it

    EXPECT_TRUE (win32::CloseHandle (driverFile));
    EXPECT_TRUE (win32::CloseHandle (controlFile));
    EXPECT_EQ (host.process.control ("dbgcount BUGCHECK"), "0");
}

// Records read from the caller's output buffer: the generic request maps the driver block into this
// process, and the register codes take this process's thread and event handles.
TEST (UsbDriverIoctlEndToEnd, RecordsInTheCallersBuffer)
{
    Host host ("records");
    ASSERT_FALSE (host.path.empty());
    win32::HANDLE driverFile = win32::CreateFileA (host.path.c_str());
    win32::HANDLE controlFile = win32::CreateFileA ((host.path + "\\IO_ASIO").c_str()); // a streaming file, not a driver file
    ASSERT_NE (driverFile, win32::INVALID_HANDLE_VALUE);
    ASSERT_NE (controlFile, win32::INVALID_HANDLE_VALUE);

    struct Case
    {
        ZqIOCTL request;
        bool onDriverFile;
        win32::NTSTATUS status;
    };
    const Case refused[] = {
        { { 24, 1, 1, kBlockBytes - 4, 0 }, true, kInvalidParameter },
        { { 24, 1, 1, 1581056, 0 }, true, kInvalidParameter },
        { { 20, 1, 1, kBlockBytes, 0 }, true, kInvalidParameter },
        { { 24, 1, 2, kBlockBytes, 0 }, true, kInvalidParameter },
        { { 24, 9, 0, 0, 0 }, true, kInvalidParameter },
        { { 24, 1, 1, kBlockBytes, 0 }, false, kNoSuchFile },
    };
    for (const Case& c : refused)
    {
        ZqIOCTL r = c.request;
        Answer a = control (c.onDriverFile ? driverFile : controlFile, QVIOCTL_GENERIC_REQUEST, &r, sizeof r);
        EXPECT_EQ (a.status, c.status) << c.request.mSize << " " << c.request.mRequest << " " << c.request.mParam2;
        EXPECT_EQ (a.information, 0u);
    }

    ZqIOCTL map { 24, 1, 1, kBlockBytes, 0 };
    Answer a = control (driverFile, QVIOCTL_GENERIC_REQUEST, &map, sizeof map);
    ASSERT_EQ (a.status, 0);
    EXPECT_EQ (a.information, 24u);
    ASSERT_NE (map.mResult, 0u);
    auto* block = static_cast<const uint8_t*> (win32::MapDeviceMemory (map.mResult, kBlockBytes));
    ASSERT_NE (block, nullptr);
    uint32_t version;
    std::memcpy (&version, block, 4);
    EXPECT_EQ (version, kQvInterfaceVersion);
    ZqIOCTL again { 24, 1, 1, kBlockBytes, 0 };
    ASSERT_EQ (control (driverFile, QVIOCTL_GENERIC_REQUEST, &again, sizeof again).status, 0);
    EXPECT_EQ (again.mResult, map.mResult);
    EXPECT_EQ (host.process.control ("dbgcount QvDriverSM::mapToUser - already mapped"), "1");
    ZqIOCTL fetch { 24, 2, 0, 0, 99 };
    ASSERT_EQ (control (driverFile, QVIOCTL_GENERIC_REQUEST, &fetch, sizeof fetch).status, 0);
    EXPECT_EQ (fetch.mResult, 0u);

    win32::HANDLE thread = win32::CreateDeviceThreadHandle();
    win32::HANDLE event = win32::CreateEventA (nullptr, win32::FALSE_, win32::FALSE_, nullptr);
    ASSERT_NE (thread, nullptr);
    ASSERT_NE (event, nullptr);
    QvThreadRegistration r { uint64_t (reinterpret_cast<uintptr_t> (thread)), uint64_t (reinterpret_cast<uintptr_t> (event)) };
    ASSERT_EQ (control (driverFile, QVIOCTL_REGISTER_THREADED_CLIENT_AUDIO, &r, sizeof r).status, 0);
    EXPECT_EQ (host.process.control ("dbgcount    new prio is 31"), "1");
    QvThreadRegistration none { 0, 0 };
    ASSERT_EQ (control (driverFile, QVIOCTL_REGISTER_THREADED_CLIENT_AUDIO, &none, sizeof none).status, 0);
    EXPECT_EQ (host.process.control ("dbgcount    revert thread prio from 31"), "1");

    EXPECT_TRUE (win32::CloseHandle (driverFile));
    EXPECT_TRUE (win32::CloseHandle (controlFile));
    EXPECT_TRUE (win32::CloseHandle (thread));
    EXPECT_TRUE (win32::CloseHandle (event));
}

// A client process sends requests of every malformed kind (codes on and off the grid, every length,
// garbage records, foreign handles in registration records), then dies with its files open. The host
// serves on: the files were closed, nothing is left in flight and the table answers as before.
TEST (UsbDriverIoctlEndToEnd, MalformedRequestsFromADyingClientLeaveTheHostServing)
{
    Host host ("malformed");
    ASSERT_FALSE (host.path.empty());
    const std::string baseline = host.process.control ("kstats");
    const std::string path = host.path;
    pid_t child = fork();
    if (child == 0)
    {
        win32::ResetDevhostConnection();
        const char* names[] = { "", "\\IO_ASIO", "\\IO_SINGLE_INSTANCE", "\\CONTROL", "\\FW_UPDATE" };
        std::vector<win32::HANDLE> files;
        for (const char* n : names)
            files.push_back (win32::CreateFileA ((path + n).c_str()));
        std::mt19937 random (2026);
        std::vector<uint8_t> in (4200), out (40000);
        int answered = 0;
        const uint32_t lengths[] = { 0, 1, 3, 4, 7, 8, 15, 16, 17, 23, 24, 25, 72, 260, 1376, 3844, 4100, 33048, 39999 };
        for (int i = 0; i < 1500; ++i)
        {
            for (auto& b : in)
                b = uint8_t (random());
            for (size_t k = 0; k < 64; ++k)
                out[k] = uint8_t (random());
            uint32_t n = random() % 70;
            // Codes 2 (a control transfer to the instrument), 7 (a port cycle) and 37/40 (firmware
            // preparation) act on the device itself; the rest only answer.
            if (n == 2 || n == 7 || n == 37 || n == 40)
                n = 19;
            const uint32_t code = random() % 8 ? qvIoctlCode (n) : uint32_t (random());
            const uint32_t outLength = lengths[random() % std::size (lengths)];
            const uint32_t inLength = random() % 3 ? 0 : random() % 4100;
            win32::DWORD got = 0;
            const bool ok = win32::DeviceIoControl (files[random() % files.size()], code, in.data(), inLength,
                                                    outLength ? out.data() : nullptr, outLength, &got);
            if (got > outLength)
                _exit (2);
            answered += ok || win32::lastNtStatus() != win32::NTSTATUS (0xC000009D) ? 1 : 0; // not "device gone"
        }
        _exit (answered == 1500 ? 0 : 1); // with every file open
    }
    ASSERT_GT (child, 0);
    int status = 0;
    ASSERT_EQ (waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 0);
    // The host ends the dead client's files on its own thread; what they held goes as they close.
    EXPECT_TRUE (waitForControl (host.process, "clients", "1"));

    // The dead client's single-instance file was closed with it.
    win32::HANDLE single = win32::CreateFileA ((path + "\\IO_SINGLE_INSTANCE").c_str());
    EXPECT_NE (single, win32::INVALID_HANDLE_VALUE);
    uint32_t word = 0;
    EXPECT_EQ (control (single, QVIOCTL_READ_INTERFACE_VERSION, &word, 4).status, 0);
    EXPECT_EQ (word, kQvInterfaceVersion);
    EXPECT_TRUE (win32::CloseHandle (single));
    EXPECT_TRUE (waitForControl (host.process, "kstats", baseline));
    EXPECT_EQ (host.process.control ("dbgcount BUGCHECK"), "0");
}

// Code 7 re-enumerates the instrument: a client sees its interface go, its old handle refused, and the
// interface come back, which it can open again.
TEST (UsbDriverIoctlEndToEnd, CyclePortReEnumeratesTheInstrument)
{
    Host host ("cycle");
    ASSERT_FALSE (host.path.empty());
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<bool> arrivals;
    const int registration = win32::RegisterDeviceNotification (kInterface,
                                                                [&] (const win32::DeviceChange& c)
                                                                {
                                                                    std::lock_guard<std::mutex> lock (mutex);
                                                                    arrivals.push_back (c.arrived);
                                                                    changed.notify_all();
                                                                });
    ASSERT_NE (registration, 0);
    auto waitForChanges = [&] (size_t count)
    {
        std::unique_lock<std::mutex> lock (mutex);
        return changed.wait_for (lock, std::chrono::seconds (20), [&] { return arrivals.size() >= count; });
    };
    win32::HANDLE controlFile = win32::CreateFileA ((host.path + "\\CONTROL").c_str());
    ASSERT_NE (controlFile, win32::INVALID_HANDLE_VALUE);

    const Answer a = control (controlFile, QVIOCTL_CYCLE_PORT, nullptr, 0);
    EXPECT_EQ (a.status, 0);
    EXPECT_EQ (a.information, 0u);
    ASSERT_TRUE (waitForChanges (1));
    uint32_t word = 0;
    EXPECT_EQ (control (controlFile, QVIOCTL_READ_INTERFACE_VERSION, &word, 4).status,
               win32::NTSTATUS (0xC0000184)); // invalid device state
    EXPECT_TRUE (win32::CloseHandle (controlFile));

    ASSERT_TRUE (waitForChanges (2));
    {
        std::lock_guard<std::mutex> lock (mutex);
        EXPECT_EQ (arrivals, (std::vector<bool> { false, true }));
    }
    win32::UnregisterDeviceNotification (registration);
    const std::string again = waitForPath();
    ASSERT_FALSE (again.empty());
    // The interface comes back as the device is added; the device turns opens away until it has
    // started, which on a busy machine can come well after.
    win32::HANDLE reopened = win32::INVALID_HANDLE_VALUE;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (30);
    while ((reopened = win32::CreateFileA ((again + "\\CONTROL").c_str())) == win32::INVALID_HANDLE_VALUE &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    ASSERT_NE (reopened, win32::INVALID_HANDLE_VALUE) << std::hex << uint32_t (win32::lastNtStatus());
    EXPECT_EQ (control (reopened, QVIOCTL_READ_INTERFACE_VERSION, &word, 4).status, 0);
    EXPECT_EQ (word, kQvInterfaceVersion);
    EXPECT_TRUE (win32::CloseHandle (reopened));
    EXPECT_EQ (host.process.control ("dbgcount ENTER QVIOCTL_CYCLE_PORT"), "1");
    EXPECT_EQ (host.process.control ("dbgcount LEAVE QVIOCTL_CYCLE_PORT"), "1");
    EXPECT_EQ (host.process.control ("dbgcount BUGCHECK"), "0");
}
