// The client library on the real device host: enumeration, opening, the driver's answers to the
// library's queries, the mapped driver block, and arrivals and removals through the manager's window.
#include "DevhostProcess.h"
#include "support/ScopedTempPath.h"

#include "asio_client/DeviceIo.h"
#include "asio_client/QVDeviceManager.h"
#include "asio_common/AsioRegistry.h"
#include "asio_common/DriverIdentity.h"
#include "support/TestUtil.h"
#include "win32/Registry.h"
#include "win32/Window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

using namespace asio_client;

namespace
{

struct Registries
{
    tltest::ScopedTempFolder folder { "tl-client-e2e-" };
    Registries()
    {
        setenv ("TANDEMLINK_REGISTRY_DIR", folder.c_str(), 1);
        win32::RegistryStore::shared().setFolder (folder / "client");
        win32::setRegistryElevated (true);
    }
    ~Registries() { unsetenv ("TANDEMLINK_REGISTRY_DIR"); }
};

class Owner : public StreamingOwner
{
public:
    Owner() : settings ("SOFTWARE\\ASIO\\Tandemlink E2E\\Settings") { format = { 48000, 2, 2, 0, 24, 24 }; }
    uint32_t getStreamingBufferSize() override { return 256; }
    const StreamFormat& getStreamFormat() override { return format; }
    asio_common::AsioRegistry* settingsRegistry() override { return &settings; }
    bool converterBufferSwitch (QVWinDevice*) override { return false; }
    void bufferSwitch (QVWinDevice*, uint32_t) override {}
    void onCurrentDeviceChanged (int) override {}
    void onDeviceSwitched() override {}
    void onDeviceAdded() override { ++added; }
    void onDeviceRemoved() override { ++removed; }
    void onDeviceSettingsNotice() override {}
    void onBufferSizeSettingsChanged() override {}
    void onSampleRateChanged (QVWinDevice*, int) override {}
    void requestReset (bool) override {}
    int start() override { return 0; }
    asio_common::AsioRegistry settings;
    StreamFormat format;
    int added = 0, removed = 0;
};

// Dispatches this thread's messages until the condition holds or the time is up.
bool pumpUntil (const std::function<bool()>& done, int ms = 10000)
{
    return tltest::waitUntil (
        [&]
        {
            win32::MSG msg;
            while (win32::PeekMessageA (&msg, nullptr, 0, 0, win32::PM_REMOVE))
                win32::DispatchMessageA (&msg);
            return done();
        },
        ms);
}

// Whether the driver maps its block into clients (the library opens no device without it).
bool driverMapsItsBlock()
{
    std::vector<InterfaceEntry> list;
    Win32DeviceIo io;
    if (!io.enumerate (DeviceInterfaceGuid, list) || list.empty())
        return false;
    win32::HANDLE h = io.open (list[0].path);
    if (h == win32::INVALID_HANDLE_VALUE)
        return false;
    ZqIOCTL z { 24, ZqIOCTL::kMapSharedMemory, ZqIOCTL::kMemoryDriverBlock, kDriverBlockBytes, 0 };
    const bool ok = io.ioctl (h, QVIOCTL_GENERIC_REQUEST, nullptr, 0, &z, 24, nullptr) && z.mResult != 0;
    io.close (h);
    return ok;
}

int portOf (const std::string& answer) { return answer.rfind ("port ", 0) == 0 ? std::stoi (answer.substr (5)) : -1; }

// Through the library's own device-I/O seam, the queries the driver already serves.
TEST (ClientEndToEnd, TheDriverAnswersTheLibrarysQueriesThroughTheSeam)
{
    Registries registries;
    DevhostProcess host ({ "--instrument", "korrim", "--instrument", "korrim2" }, "client-seam");
    ASSERT_TRUE (host.ready());
    Win32DeviceIo io;
    std::vector<InterfaceEntry> list;
    ASSERT_TRUE (pumpUntil ([&] { return io.enumerate (DeviceInterfaceGuid, list) && list.size() == 2; }));
    const struct
    {
        const char* pathPart;
        uint16_t product;
    } expected[] = { { "vid_1935&pid_0008", 8 }, { "vid_1935&pid_0010", 16 } };
    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.pathPart);
        const InterfaceEntry* entry = nullptr;
        for (auto& i : list)
            if (i.path.find (e.pathPart) != std::string::npos)
                entry = &i;
        ASSERT_NE (entry, nullptr);
        EXPECT_NE (entry->devInst, 0u);
        win32::HANDLE h = io.open (entry->path);
        ASSERT_NE (h, win32::INVALID_HANDLE_VALUE);
        uint32_t value = 0, n = 0;
        ASSERT_TRUE (io.ioctl (h, QVIOCTL_READ_INTERFACE_VERSION, nullptr, 0, &value, 4, &n));
        EXPECT_EQ (value, kQvInterfaceVersion);
        EXPECT_EQ (n, 4u);
        ASSERT_TRUE (io.ioctl (h, QVIOCTL_READ_DRIVER_VERSION, nullptr, 0, &value, 4, &n));
        EXPECT_EQ (value, kQvDriverVersion);
        char text[256] = {};
        ASSERT_TRUE (io.ioctl (h, QVIOCTL_READ_DEVICE_STRING2, nullptr, 0, text, 255, &n));
        EXPECT_NE (std::string (text).find ("Korrim"), std::string::npos) << text;
        std::vector<uint8_t> data (kDeviceDataBytes);
        ASSERT_TRUE (io.ioctl (h, QVIOCTL_GET_DEVICE_DATA, nullptr, 0, data.data(), kDeviceDataBytes, &n));
        EXPECT_EQ (n, kDeviceDataBytes);
        DeviceDataRecord record;
        std::memcpy (&record, data.data(), sizeof record);
        EXPECT_EQ (record.idVendor, 0x1935);
        EXPECT_EQ (record.idProduct, e.product);
        EXPECT_GE (record.configurationCount, 1);
        EXPECT_LE (record.configurationCount, 4);
        // A record of another size fails, with no data.
        EXPECT_FALSE (io.ioctl (h, QVIOCTL_GET_DEVICE_DATA, nullptr, 0, data.data(), kDeviceDataBytes - 1, &n));
        EXPECT_EQ (n, 0u);
        uint8_t state[72] = {};
        ASSERT_TRUE (io.ioctl (h, QVIOCTL_READ_STREAM_STATE, nullptr, 0, state, 72, &n));
        EXPECT_EQ (n, 72u);
        uint32_t rate;
        std::memcpy (&rate, state, 4);
        EXPECT_GT (rate, 0u);
        // The controls of the engine build's slot list are not served.
        for (uint32_t f : { 31u, 32u, 33u, 34u, 35u, 36u, 42u, 43u })
        {
            uint32_t words[2] = {};
            EXPECT_FALSE (io.ioctl (h, qvIoctlCode (f), nullptr, 0, words, f == 42 ? 8 : 4, &n)) << f;
        }
        io.close (h);
    }
}

// The device host's arrivals and removals reach every top-level window as DBT_DEVNODES_CHANGED.
TEST (ClientEndToEnd, PluggingBroadcastsDevnodesChangedToTopLevelWindows)
{
    Registries registries;
    DevhostProcess host ({ "--instrument", "korrim" }, "client-broadcast");
    ASSERT_TRUE (host.ready());
    static std::atomic<int> changes { 0 };
    changes = 0;
    win32::WNDCLASSA wc {};
    wc.lpfnWndProc = [] (win32::HWND w, win32::UINT m, win32::WPARAM wp, win32::LPARAM lp) -> win32::LRESULT
    {
        if (m == win32::WM_DEVICECHANGE && wp == win32::DBT_DEVNODES_CHANGED)
            ++changes;
        return win32::DefWindowProcA (w, m, wp, lp);
    };
    wc.lpszClassName = "ClientE2EBroadcastWindow";
    ASSERT_NE (win32::RegisterClassA (&wc), 0);
    win32::HWND window = win32::CreateWindowExA (0, wc.lpszClassName, "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE (window, nullptr);
    ASSERT_TRUE (win32::startDeviceChangeBroadcast());
    const int port = portOf (host.control ("attach korrim2"));
    ASSERT_GT (port, 0);
    EXPECT_TRUE (pumpUntil ([] { return changes.load() >= 1; }));
    const int afterArrival = changes.load();
    // Nothing streams yet: the instrument's output check has seen nothing.
    EXPECT_EQ (host.control ("outcheck " + std::to_string (port)), "verified 0 mismatches 0 silent 0");
    EXPECT_EQ (host.control ("outcheck 999").rfind ("error", 0), 0u);
    EXPECT_EQ (host.control ("detach " + std::to_string (port)), "ok");
    EXPECT_TRUE (pumpUntil ([&] { return changes.load() > afterArrival; }));
    win32::DestroyWindow (window);
    win32::UnregisterClassA (wc.lpszClassName, nullptr);
}

TEST (ClientEndToEnd, TheLibraryFindsOpensAndQueriesBothKorrims)
{
    Registries registries;
    asio_common::setIdentityModule (nullptr);
    DevhostProcess host ({ "--instrument", "korrim", "--instrument", "korrim2" }, "client-open");
    ASSERT_TRUE (host.ready());
    ASSERT_TRUE (pumpUntil ([] { return driverMapsItsBlock(); }, 2000)) << "the driver maps its block into clients";
    Owner owner;
    QVDeviceManager manager (&owner, false);
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            manager.scanDevices();
            return manager.getDeviceCount() == 2;
        }));
    for (int i = 0; i < manager.getDeviceCount(); ++i)
    {
        QVWinDevice* d = manager.getDeviceAt (i);
        SCOPED_TRACE (d->interfacePath().getBuffer());
        EXPECT_TRUE (d->isOpen()); // the interface version was 2099602
        EXPECT_EQ (d->getUsbId().idVendor, 0x1935);
        EXPECT_TRUE (d->getUsbId().isTandemlinkDevice());
        EXPECT_GT (d->getProductName().length(), 0);
        EXPECT_EQ (d->getDriverVersion(), kQvDriverVersion);
        EXPECT_NE (d->getDeviceId(), 0u);
        EXPECT_GE (d->configurationCount(), 1u);
        // The driver's block, mapped through generic request 1.
        ASSERT_NE (d->driverMemory(), nullptr);
        EXPECT_EQ (d->driverMemory()->mVersion, QvDriverSMBlock::kVersion);
        uint8_t state[72];
        EXPECT_TRUE (d->readStreamState (state));
        PerformanceMode mode;
        EXPECT_TRUE (d->getPerformanceMode (mode));
        EXPECT_GE (mode.length(), 1u);
        EXPECT_LE (mode.length(), 5u);
        DefaultBufferSize size;
        EXPECT_TRUE (d->getBufferSizeSettings (size));
        EXPECT_GE (size.size(), 32u);
        EXPECT_LE (size.size(), 4096u);
        EXPECT_EQ (d->getFirmwareVersion(), 0u) << "the driver reads a firmware version from chip-family devices only";
    }
    // The current device (the ASIO driver chooses one) opens its streaming handle.
    ASSERT_NE (manager.getDevice(), nullptr);
    EXPECT_TRUE (manager.getDevice()->isStreamOpen());
    EXPECT_GE (manager.getDevice()->countClients(), 1);
    EXPECT_EQ (host.control ("dbgcount BUGCHECK"), "0");
}

TEST (ClientEndToEnd, ArrivalsAndRemovalsReachTheManagerWindow)
{
    Registries registries;
    asio_common::setIdentityModule (nullptr);
    DevhostProcess host ({ "--instrument", "korrim" }, "client-plug");
    ASSERT_TRUE (host.ready());
    ASSERT_TRUE (pumpUntil ([] { return driverMapsItsBlock(); }, 2000)) << "the driver maps its block into clients";
    Owner owner;
    QVDeviceManager manager (&owner, false);
    ASSERT_TRUE (win32::startDeviceChangeBroadcast());
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            manager.scanDevices();
            return manager.getDeviceCount() == 1;
        }));
    const uint32_t first = manager.getDeviceAt (0)->getInstance();
    const int port = portOf (host.control ("attach korrim2"));
    ASSERT_GT (port, 0);
    EXPECT_TRUE (pumpUntil ([&] { return manager.getDeviceCount() == 2; }));
    EXPECT_EQ (owner.added, 2);
    EXPECT_EQ (host.control ("detach " + std::to_string (port)), "ok");
    EXPECT_TRUE (pumpUntil ([&] { return manager.getDeviceCount() == 1; }));
    ASSERT_EQ (manager.getDeviceCount(), 1);
    EXPECT_EQ (manager.getDeviceAt (0)->getInstance(), first);
    EXPECT_EQ (owner.removed, 1);
    ASSERT_NE (manager.getDevice(), nullptr);
    EXPECT_EQ (manager.getDevice()->getInstance(), first);
}

} // namespace

// The library's asynchronous port against the driver's: a heartbeat written, its answer read into the
// caller's buffer and reported by the poll, then closed.
TEST (ClientEndToEnd, TheAsynchronousPortTalksToTheInstrument)
{
    Registries registries;
    asio_common::setIdentityModule (nullptr);
    DevhostProcess host ({ "--instrument", "korrim" }, "client-async");
    ASSERT_TRUE (host.ready());
    ASSERT_TRUE (pumpUntil ([] { return driverMapsItsBlock(); }, 2000)) << "the driver maps its block into clients";
    Owner owner;
    QVDeviceManager manager (&owner, false);
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            manager.scanDevices();
            return manager.getDeviceCount() == 1;
        }));
    QVWinDevice* d = manager.getDeviceAt (0);
    win32::HANDLE event = win32::CreateEventA (nullptr, win32::FALSE_, win32::FALSE_, nullptr);
    ASSERT_NE (event, nullptr);
    ASSERT_EQ (d->asyncOpen (event), QVWinDevice::kAsyncOk);
    EXPECT_EQ (d->asyncState(), QVWinDevice::kAsyncFull);

    // The engine's heartbeat: a bare channel-0 header with both sequence numbers unset.
    uint8_t heartbeat[28] = { 0xE0, 2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF };
    uint8_t answer[64] = {};
    EXPECT_EQ (d->asyncRead (answer, sizeof answer, 7), QVWinDevice::kAsyncPending);
    EXPECT_EQ (d->asyncWrite (heartbeat, sizeof heartbeat, 8), QVWinDevice::kAsyncPending);
    struct Seen
    {
        int reads = 0, writes = 0, code = -1, length = -1;
        uint64_t cookie = 0;
    } seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while ((seen.reads < 1 || seen.writes < 1) && std::chrono::steady_clock::now() < deadline)
    {
        win32::WaitForSingleObject (event, 100);
        d->asyncPollWrites ([] (uint64_t user, uint64_t, int, int) { ++reinterpret_cast<Seen*> (user)->writes; },
                            uint64_t (reinterpret_cast<uintptr_t> (&seen)));
        d->asyncPollReads (
            [] (uint64_t user, uint64_t cookie, int code, int length)
            {
                auto* s = reinterpret_cast<Seen*> (user);
                ++s->reads;
                s->cookie = cookie;
                s->code = code;
                s->length = length;
            },
            uint64_t (reinterpret_cast<uintptr_t> (&seen)));
    }
    EXPECT_EQ (seen.writes, 1);
    ASSERT_EQ (seen.reads, 1);
    EXPECT_EQ (seen.cookie, 7u);
    EXPECT_EQ (seen.code, 0);
    ASSERT_EQ (seen.length, 2);
    EXPECT_EQ (answer[0], 0x00);
    EXPECT_EQ (answer[1], 0x55);
    EXPECT_EQ (d->asyncClose(), QVWinDevice::kAsyncOk);
    EXPECT_EQ (d->asyncState(), QVWinDevice::kAsyncFailed);
    win32::CloseHandle (event);
}
