// The device manager: enumeration passes, the identity filter, current-device restore across a
// replug, removal through the hidden window, query-remove, notices and the service parameters.
#include "TestSupport.h"

#include "asio_client/QVDeviceManager.h"
#include "asio_common/DriverIdentity.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

using namespace asio_client;
using namespace asio_client::testing;

namespace
{

// Devices are recorded by instance number, not by pointer, because a removed device object may be
// gone by the time the test compares the lists.
struct RecordingClient : DeviceManagerClient
{
    std::vector<uint32_t> arrived, removed, resets;
    // Sampled inside the callback, the one moment at which the count of a removed device can still
    // be read.
    std::vector<int32_t> refsAtRemoval;
    std::vector<int> notices;
    void deviceArrived (QVWinDevice* d) override { arrived.push_back (d->getInstance()); }
    void deviceRemoved (QVWinDevice* d) override
    {
        removed.push_back (d->getInstance());
        refsAtRemoval.push_back (d->refCount());
    }
    void deviceReset (QVWinDevice* d) override { resets.push_back (d->getInstance()); }
    void deviceNotification (QVWinDevice*, int code) override { notices.push_back (code); }
};

// Each test declares its managers as locals of the test body, so they are destroyed before the
// registry, fake driver and owner held here. A manager moved into the fixture would have to be
// declared after those three to keep that order.
struct DeviceManagerTest : ::testing::Test
{
    TempRegistry registry;
    InstalledDriver fake;
    RecordingOwner owner;

    // Done both before and after a test because the model profile is reached through a free
    // function and is not owned by the fixture, and the product filter test writes to it.
    void SetUp() override { asio_common::setIdentityModule (nullptr); }
    void TearDown() override { asio_common::setIdentityModule (nullptr); }

    // Plugs a device in without telling any manager; a scan or a window message has to follow. The
    // product number goes into the device data while the vendor keeps the fake's default. The
    // returned reference stays valid while more devices are added, since the fake holds each one
    // through a unique_ptr, and dangles once that instance is unplugged.
    FakeDevice& plug (const char* path, uint32_t inst, uint16_t product, const char* name)
    {
        FakeDevice& d = fake.driver.add (path, inst);
        d.data.idProduct = product;
        d.product = name;
        return d;
    }
    // Keeps the manager's own order, so a comparison with { 2, 1 } checks the sequence in which
    // devices were listed as well as which ones are there.
    std::vector<uint32_t> instances (QVDeviceManager& m)
    {
        std::vector<uint32_t> out;
        for (int i = 0; i < m.getDeviceCount(); ++i)
            out.push_back (m.getDeviceAt (i)->getInstance());
        return out;
    }
    // Sends a device event with the instance number at offset 16 of an otherwise zero record. The
    // record lives on this stack frame, which works because SendMessageA returns only after the
    // window procedure has handled the message; a posted message would carry a dangling address.
    win32::LRESULT deviceChange (QVDeviceManager& m, win32::WPARAM event, uint32_t instance)
    {
        uint8_t record[32] = {};
        std::memcpy (record + 16, &instance, 4);
        return win32::SendMessageA (m.getWindow(), WM_DEVICECHANGE, event, win32::LPARAM (reinterpret_cast<intptr_t> (record)));
    }
};

TEST_F (DeviceManagerTest, NoDeviceLeavesNothingCurrent)
{
    RecordingClient client;
    QVDeviceManager m (&owner, false);
    ASSERT_NE (m.getWindow(), nullptr);
    // The object's address in 16 upper-case digits after one "0x".
    char self[32];
    // Padded to a fixed width, so an address of 0x7FF6A0 is expected as 00000000007FF6A0. The text
    // produced by %p differs between C libraries and could not be compared here.
    std::snprintf (self, sizeof self, "%016llX", (unsigned long long) reinterpret_cast<uintptr_t> (&m));
    EXPECT_EQ (std::string (m.getWindowClassName()), std::string ("ASIO_DeviceManagerWndClass_0x") + self);
    m.scanDevices();
    EXPECT_EQ (m.getDeviceCount(), 0);
    EXPECT_EQ (m.getDevice(), nullptr);
    // Index 0 is already out of range in an empty list, and the answer must be null, not a read
    // past the end.
    EXPECT_EQ (m.getDeviceAt (0), nullptr);
    EXPECT_EQ (owner.added, 0);
}

// With the last argument false, a device that denies being the system audio device is left out.
// The second call passes true and picks up instance 1 behind the one already listed, so the result
// is { 2, 1 }: known devices keep their place and are not listed twice.
TEST_F (DeviceManagerTest, TheFirstPassKeepsOnlyTheSystemAudioDevice)
{
    plug ("\\\\?\\usb#a", 1, 12, "Korrim").systemAudio = 0;
    plug ("\\\\?\\usb#b", 2, 14, "Vessik");
    QVDeviceManager m (&owner, false);
    m.enumerateDevices (0, false, false);
    EXPECT_EQ (instances (m), std::vector<uint32_t> ({ 2 }));
    m.enumerateDevices (0, false, true);
    EXPECT_EQ (instances (m), std::vector<uint32_t> ({ 2, 1 }));
}

// The mismatch is found by asking the device, so a file has to be opened for it. The open file
// count of 0 shows that this file is closed again, while the product name remains available from
// the listed object.
TEST_F (DeviceManagerTest, ADriverOfAnotherInterfaceVersionLeavesItsDeviceListedButClosed)
{
    plug ("\\\\?\\usb#a", 1, 12, "Korrim").interfaceVersion = 2099603;
    QVDeviceManager m (&owner, true);
    m.scanDevices();
    ASSERT_EQ (instances (m), std::vector<uint32_t> ({ 1 }));
    EXPECT_FALSE (m.getDeviceAt (0)->isOpen());
    EXPECT_STREQ (m.getDeviceAt (0)->getProductName().getBuffer(), "Korrim");
    EXPECT_EQ (fake.driver.openFiles(), 0);
}

// The first manager lives in an inner scope, so it is gone before the second one starts and
// nothing but the stored choice can carry the selection across. Without a stored choice instance 1
// would be current, which is why the test selects the other device.
TEST_F (DeviceManagerTest, TheStoredDeviceIsCurrentAgainAfterAReplugWithANewInstance)
{
    plug ("\\\\?\\usb#port1", 1, 14, "Vessik");
    plug ("\\\\?\\usb#port2", 2, 12, "Korrim");
    {
        QVDeviceManager m (&owner, false);
        m.scanDevices();
        ASSERT_EQ (m.getDevice()->getInstance(), 1u); // nothing stored: the first
        // The argument is a position in the list, not an instance number: position 1 holds
        // instance 2.
        ASSERT_TRUE (m.selectDeviceAt (1));
        EXPECT_EQ (owner.changed.back(), 0);
    }
    QVDeviceManager m (&owner, false);
    m.scanDevices();
    ASSERT_NE (m.getDevice(), nullptr);
    EXPECT_EQ (m.getDevice()->getInstance(), 2u);

    // Unplugged and plugged into another port: a new instance number, the same identity and name.
    fake.driver.unplug (2);
    plug ("\\\\?\\usb#port3", 9, 12, "Korrim");
    // This event names no device, so the manager has to compare its list with a fresh enumeration.
    // Instance 2 is dropped, 9 is appended, and the stored identity then makes 9 current although
    // both its path and its number are new.
    win32::SendMessageA (m.getWindow(), WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
    EXPECT_EQ (instances (m), std::vector<uint32_t> ({ 1, 9 }));
    ASSERT_NE (m.getDevice(), nullptr);
    EXPECT_EQ (m.getDevice()->getInstance(), 9u);
}

// The middle one of three devices goes, so removing by a wrong position or clearing the whole list
// would show in the remaining { 1, 3 }.
TEST_F (DeviceManagerTest, DevnodesChangedRemovesExactlyTheVanishedDeviceBeforeDestroyingIt)
{
    plug ("\\\\?\\usb#a", 1, 12, "Korrim");
    plug ("\\\\?\\usb#b", 2, 14, "Korrim MKII");
    plug ("\\\\?\\usb#c", 3, 10, "Ombrel");
    RecordingClient client;
    QVDeviceManager m (&owner, true);
    m.setClient (&client);
    m.scanDevices();
    EXPECT_EQ (client.arrived, std::vector<uint32_t> ({ 1, 2, 3 }));
    EXPECT_EQ (m.getDevice(), nullptr); // the engine selects its device itself
    ASSERT_TRUE (m.selectDeviceAt (1));
    fake.driver.unplug (2);
    win32::SendMessageA (m.getWindow(), WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
    EXPECT_EQ (instances (m), std::vector<uint32_t> ({ 1, 3 }));
    EXPECT_EQ (client.removed, std::vector<uint32_t> ({ 2 }));
    // Asserted first because the next line indexes the vector, which would be undefined behaviour
    // if no removal had been reported.
    ASSERT_EQ (client.refsAtRemoval.size(), 1u);
    EXPECT_GE (client.refsAtRemoval[0], 1); // still alive in the callback
    EXPECT_EQ (owner.removed, 1);
    // Unlike a manager built with false, this one does not move on to another device, though two
    // are still listed.
    EXPECT_EQ (m.getDevice(), nullptr);
    m.setClient (nullptr);
}

// The engine's client polls the asynchronous port on a completion thread of its own, under its own
// lock; a removal closes the port before the client hears of it, so that close and the poll meet.
struct PollingClient : RecordingClient
{
    std::mutex lock; // the client's lock, which its completion thread takes around a poll
    // Joined in deviceRemoved. Destroying a std::thread that is still joinable calls
    // std::terminate, so once polling has started the removal has to be reported before this
    // client goes out of scope.
    std::thread completion;
    std::atomic<bool> polled { false };
    // Plain bools suffice: the thread writes them before it ends, and the test reads them after
    // deviceRemoved has joined it, which orders the two.
    bool sawOpen = false, pollsOpen = false;

    // Runs one poll on a new thread. The inner block releases the lock before the flag is set, so
    // a test that has seen the flag knows the thread will not ask for the lock again.
    void startPolling (QVWinDevice* device)
    {
        completion = std::thread (
            [this, device]
            {
                {
                    std::lock_guard<std::mutex> g (lock);
                    sawOpen = device->isOpen();
                    // With a null buffer and a count of 0 there is nothing to collect, so the
                    // calls matter for their return value and for touching the port's state from a
                    // second thread.
                    pollsOpen = device->asyncPollWrites (nullptr, 0) && device->asyncPollReads (nullptr, 0);
                }
                // Relaxed: it orders nothing, so the removal stays as unordered with the poll as it
                // is with the engine's completion thread.
                polled.store (true, std::memory_order_relaxed);
            });
    }
    // Joins while holding the lock. This cannot deadlock as long as the poll has already finished;
    // a thread still waiting for the lock would never end. The base class records the removal
    // after the join.
    void deviceRemoved (QVWinDevice* d) override
    {
        std::lock_guard<std::mutex> g (lock);
        if (completion.joinable())
            completion.join();
        RecordingClient::deviceRemoved (d);
    }
};

// Covers the close of the port on the window's thread against a poll made on another thread. The
// polled flag tells the test when to go on but gives the two no ordering, so whatever ordering
// they need must come from the device itself.
TEST_F (DeviceManagerTest, AHotPlugRemovalClosesTheAsyncPortWhileTheClientsCompletionThreadPollsIt)
{
    plug ("\\\\?\\usb#a", 1, 12, "Korrim");
    PollingClient client;
    QVDeviceManager m (&owner, true);
    m.setClient (&client);
    m.scanDevices();
    ASSERT_TRUE (m.selectDeviceAt (0));
    QVWinDevice* device = m.getDevice();
    // The handle is an arbitrary number. The fake checks the record lengths and the block size in
    // the connect request and answers with the device's asyncOpenStatus, without looking at the
    // handle.
    ASSERT_EQ (device->asyncOpen (reinterpret_cast<win32::HANDLE> (uintptr_t (0x4242))), QVWinDevice::kAsyncOk);
    client.startPolling (device);
    // The removal must not start before the poll is over, because deviceRemoved would then hold
    // the lock that the thread it joins is waiting for.
    while (!client.polled.load (std::memory_order_relaxed))
        std::this_thread::yield();
    // From here on requests on the device's files fail in the fake, so the close that follows
    // works against a device that is already gone.
    fake.driver.unplug (1);
    deviceChange (m, DBT_DEVICEREMOVECOMPLETE, 1);
    EXPECT_TRUE (client.sawOpen);
    EXPECT_TRUE (client.pollsOpen);
    EXPECT_EQ (client.removed, std::vector<uint32_t> ({ 1 }));
    EXPECT_EQ (m.getDeviceCount(), 0);
    m.setClient (nullptr);
}

// A manager built with false replaces a lost current device by itself; the engine's manager, built
// with true, is left with none.
TEST_F (DeviceManagerTest, RemovingTheCurrentDeviceChoosesAnotherInTheAsioDriver)
{
    plug ("\\\\?\\usb#a", 1, 12, "Korrim");
    plug ("\\\\?\\usb#b", 2, 14, "Korrim MKII");
    QVDeviceManager m (&owner, false);
    m.scanDevices();
    ASSERT_EQ (m.getDevice()->getInstance(), 1u);
    fake.driver.unplug (1);
    deviceChange (m, DBT_DEVICEREMOVECOMPLETE, 1);
    EXPECT_EQ (instances (m), std::vector<uint32_t> ({ 2 }));
    ASSERT_NE (m.getDevice(), nullptr);
    EXPECT_EQ (m.getDevice()->getInstance(), 2u);
}

TEST_F (DeviceManagerTest, QueryRemoveOfAnOpenDeviceIsDenied)
{
    plug ("\\\\?\\usb#a", 1, 12, "Korrim");
    plug ("\\\\?\\usb#b", 2, 14, "Vessik");
    QVDeviceManager m (&owner, false);
    m.scanDevices();
    // Leaves instance 2 in the list but no longer open, which gives the test one open and one
    // closed device to ask about.
    m.findDevice (2)->release (true);
    EXPECT_EQ (deviceChange (m, DBT_DEVICEQUERYREMOVE, 1), BROADCAST_QUERY_DENY);
    EXPECT_EQ (deviceChange (m, DBT_DEVICEQUERYREMOVE, 2), 0);
    // No device has instance 77, and a query about an unknown device must not block the system's
    // removal.
    EXPECT_EQ (deviceChange (m, DBT_DEVICEQUERYREMOVE, 77), 0);
    // A query is only a question, so both devices are still listed, including the one whose
    // removal was allowed.
    EXPECT_EQ (m.getDeviceCount(), 2);
}

TEST_F (DeviceManagerTest, TheWindowKnowsTheSystemsDeviceEventsByNumber)
{
    // WM_DEVICECHANGE 0x219: 7 rescan, 0x8000 arrival, 0x8001 query-remove (deny 0x424D5144),
    // 0x8004 removal; n is the 32-bit value at offset 16 of the record.
    plug ("\\\\?\\usb#a", 1, 12, "Korrim");
    plug ("\\\\?\\usb#b", 2, 14, "Vessik");
    QVDeviceManager m (&owner, false);
    m.scanDevices();
    m.findDevice (2)->release (true);
    // Repeats deviceChange with literal numbers on purpose: if a named constant had a wrong value,
    // the manager and a test using the same name would still agree with each other.
    auto send = [&] (win32::WPARAM event, uint32_t instance)
    {
        uint8_t record[32] = {};
        std::memcpy (record + 16, &instance, 4);
        return win32::SendMessageA (m.getWindow(), 0x0219, event, win32::LPARAM (reinterpret_cast<intptr_t> (record)));
    };
    EXPECT_EQ (send (0x8001, 1), 0x424D5144);
    EXPECT_EQ (send (0x8001, 2), 0);
    // Instance 2 leaves the manager's list but stays plugged into the fake. The arrival of 4 does
    // not bring it back, while the final rescan does.
    send (0x8004, 2);
    EXPECT_EQ (instances (m), std::vector<uint32_t> ({ 1 }));
    plug ("\\\\?\\usb#c", 4, 10, "Ardelon");
    send (0x8000, 4);
    EXPECT_EQ (instances (m), std::vector<uint32_t> ({ 1, 4 })); // only the instance named
    fake.driver.unplug (4);
    // A full comparison with the fake, which now holds 1 and 2: instance 4 is dropped and 2,
    // removed by message earlier, is listed again.
    win32::SendMessageA (m.getWindow(), 0x0219, 7, 0);
    EXPECT_EQ (instances (m), std::vector<uint32_t> ({ 1, 2 }));
}

// Two devices are plugged in before one message is sent. Instance 4 is present but not named, so
// it stays unlisted, which tells a targeted arrival apart from a rescan.
TEST_F (DeviceManagerTest, AnArrivalNamesTheInstanceToTake)
{
    plug ("\\\\?\\usb#a", 1, 12, "Korrim");
    QVDeviceManager m (&owner, false);
    m.scanDevices();
    plug ("\\\\?\\usb#b", 4, 14, "Vessik");
    plug ("\\\\?\\usb#c", 5, 10, "Ombrel");
    deviceChange (m, DBT_DEVICEARRIVAL, 5);
    EXPECT_EQ (instances (m), std::vector<uint32_t> ({ 1, 5 }));
}

TEST_F (DeviceManagerTest, AProductFilterDropsOtherProductsUnreported)
{
    asio_common::ModelProfile* profile = asio_common::getModelProfile (nullptr);
    // Set before the manager is built and scans. Both devices share the fake's vendor 0x1935, so
    // the product number decides: 12 passes and 10 does not.
    profile->deviceId.set (0x1935, 12, 0);
    plug ("\\\\?\\usb#a", 1, 10, "Ombrel");
    plug ("\\\\?\\usb#b", 2, 12, "Korrim");
    RecordingClient client;
    QVDeviceManager m (&owner, true);
    m.setClient (&client);
    m.scanDevices();
    EXPECT_EQ (instances (m), std::vector<uint32_t> ({ 2 }));
    EXPECT_EQ (client.arrived, std::vector<uint32_t> ({ 2 }));
    EXPECT_EQ (fake.driver.openFiles(), 1); // the listed device's driver file; the dropped one's is closed
    m.setClient (nullptr);
}

TEST_F (DeviceManagerTest, NoticesReachTheOwnerAndClientAndDropTheirReference)
{
    plug ("\\\\?\\usb#a", 1, 12, "Korrim");
    RecordingClient client;
    QVDeviceManager m (&owner, false);
    m.scanDevices();
    QVWinDevice* d = m.getDevice();
    ASSERT_NE (d, nullptr);
    // Attached after the scan, so the client's record starts with the notices and holds no
    // arrival.
    m.setClient (&client);
    const int32_t before = d->refCount(); // the audio thread holds one more while it runs
    m.startStreaming (false);
    ASSERT_TRUE (d->isStreaming());
    FakeDevice* fd = fake.driver.find (1);
    // The sample rate travels in the upper 32 bits and the kind of notice in the lower ones, here
    // 44100 with kind 1. The fake clears the value when it is read, so each onNotification needs a
    // new one set first.
    fd->notification = (uint64_t (44100) << 32) | 1;
    d->onNotification();
    fd->notification = 8;
    d->onNotification();
    // Stopped before the count is compared, as the audio thread's own reference would otherwise
    // leave it one above the starting value.
    m.stopStreaming();
    fd->notification = 0x8000;
    d->onNotification();
    win32::PostMessageA (m.getWindow(), win32::WM_USER + 0x100, 0, 0);
    // Runs the window's queue on this thread. The expectations come after it because a posted
    // message has no effect until it is dispatched.
    pumpMessages();
    EXPECT_EQ (owner.rates, std::vector<int> ({ 44100 }));
    EXPECT_EQ (owner.bufferNotices, 1);
    EXPECT_EQ (client.notices, std::vector<int> ({ 0x8000 }));
    EXPECT_EQ (owner.resets, 1);
    EXPECT_EQ (d->refCount(), before);
    m.setClient (nullptr);
}

TEST_F (DeviceManagerTest, ARepairedStreamIsRestartedOnTheCurrentDevice)
{
    plug ("\\\\?\\usb#a", 1, 12, "Korrim");
    QVDeviceManager m (&owner, false);
    m.scanDevices();
    QVWinDevice* d = m.getDevice();
    m.startStreaming (false);
    // Forgets the change reported when the scan chose the device, so that what remains comes from
    // the restart alone.
    owner.changed.clear();
    fake.driver.find (1)->notification = 2;
    d->onNotification();
    // The restart is complete after the queue has been run, and it must end with the same device
    // object, streaming again.
    pumpMessages();
    EXPECT_TRUE (d->isStreaming());
    EXPECT_EQ (m.getDevice(), d);
    EXPECT_EQ (owner.changed, std::vector<int> ({ 0, 0 })); // set to none, then to the device
    m.stopStreaming();
}

// Sizes out of range are pulled to the nearest limit: 8 becomes 32 and 10000 becomes 4096. Length
// and count are treated differently: 7 and 1 are not moved to a limit but replaced by their
// defaults, 3 and 3.
TEST_F (DeviceManagerTest, ServiceParametersAreReadWithTheirDefaultsAndClamps)
{
    struct Case
    {
        const char* name;
        bool write;
        uint32_t size, force, length, count;
        bool ok;
        uint32_t expectSize, expectForce, expectLength, expectCount;
    } cases[] = {
        { "no values", false, 0, 0, 0, 0, false, 256, 0, 3, 3 },
        { "size 8", true, 8, 1, 2, 4, true, 32, 1, 2, 4 },
        { "size 10000", true, 10000, 0, 5, 2, true, 4096, 0, 5, 2 },
        { "length 7 count 1", true, 512, 0, 7, 1, true, 512, 0, 3, 3 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        char path[256];
        QVDeviceManager::getServiceParametersKeyPath (path);
        EXPECT_STREQ (path, "System\\CurrentControlSet\\SERVICES\\ZANDORIX_TANDEMLINK_USB\\Parameters\\");
        // Clears what the previous case wrote, so the cases do not depend on their order.
        win32::RegDeleteTreeA (win32::HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\SERVICES\\ZANDORIX_TANDEMLINK_USB");
        if (c.write)
        {
            DefaultBufferSize size;
            size.set (c.size, c.force != 0);
            PerformanceMode mode;
            mode.mLength = c.length;
            mode.mCount = c.count;
            ASSERT_TRUE (QVDeviceManager::writeDefaultBufferSize (nullptr, size));
            ASSERT_TRUE (QVDeviceManager::writePerformanceMode (nullptr, mode));
        }
        else
        {
            // Creates the key but leaves it empty, so the read fails for want of values and not
            // for want of a key.
            win32::HKEY key = nullptr;
            ASSERT_EQ (win32::RegCreateKeyA (win32::HKEY_LOCAL_MACHINE, path, &key), 0);
            win32::RegCloseKey (key);
        }
        DefaultBufferSize size;
        // Starts from values that differ from the defaults. A failed read must still overwrite
        // them with 256 and no force, which an untouched object would not show.
        size.set (1, true);
        PerformanceMode mode;
        EXPECT_EQ (QVDeviceManager::readDefaultBufferSize (nullptr, size), c.ok);
        EXPECT_EQ (QVDeviceManager::readPerformanceMode (nullptr, mode), c.ok);
        EXPECT_EQ (size.size(), c.expectSize);
        EXPECT_EQ (size.mForce, c.expectForce);
        EXPECT_EQ (mode.length(), c.expectLength);
        EXPECT_EQ (mode.count(), c.expectCount);
    }
}

TEST_F (DeviceManagerTest, TheServiceParametersAreSharedUnderTheirValueNames)
{
    // The kernel driver and the control panel read and write the same four REG_DWORDs.
    const char* path = "System\\CurrentControlSet\\SERVICES\\ZANDORIX_TANDEMLINK_USB\\Parameters";
    win32::HKEY key = nullptr;
    ASSERT_EQ (win32::RegCreateKeyA (win32::HKEY_LOCAL_MACHINE, path, &key), 0);
    // Writes under literal names, past the manager's own functions. A value renamed in the manager
    // would pass a write and read round trip but fail here.
    auto put = [&] (const char* name, uint32_t v)
    { win32::RegSetValueExA (key, name, 0, win32::REG_DWORD, reinterpret_cast<const win32::BYTE*> (&v), 4); };
    put ("DefBufferSize", 1024);
    put ("DefBufferSize_Force", 1);
    put ("PerformanceMode_USB_LEN", 5);
    put ("PerformanceMode_USB_NUM", 2);
    win32::RegCloseKey (key);
    DefaultBufferSize size;
    PerformanceMode mode;
    ASSERT_TRUE (QVDeviceManager::readDefaultBufferSize (nullptr, size));
    ASSERT_TRUE (QVDeviceManager::readPerformanceMode (nullptr, mode));
    EXPECT_EQ (size.size(), 1024u);
    EXPECT_TRUE (size.force());
    EXPECT_EQ (mode.length(), 5u);
    EXPECT_EQ (mode.count(), 2u);

    size.set (128, false);
    mode.mLength = 1;
    mode.mCount = 4;
    ASSERT_TRUE (QVDeviceManager::writeDefaultBufferSize (nullptr, size));
    ASSERT_TRUE (QVDeviceManager::writePerformanceMode (nullptr, mode));
    const std::pair<const char*, uint32_t> written[] = {
        { "DefBufferSize", 128 }, { "DefBufferSize_Force", 0 }, { "PerformanceMode_USB_LEN", 1 }, { "PerformanceMode_USB_NUM", 4 }
    };
    for (const auto& [name, value] : written)
    {
        win32::RegistryValue v;
        // Read straight from the store for the same reason, so the names, the type and the bytes
        // are checked without the manager's help.
        win32::RegistryStore::shared().getValue (win32::Hive::LocalMachine, path, name, v);
        EXPECT_EQ (v.type, win32::REG_DWORD) << name;
        // A DWORD is stored with its low byte first, so 128 is 80 00 00 00 in hexadecimal. The two
        // upper bytes can be fixed at 0 because the values in the table stay below 65536.
        EXPECT_EQ (v.data, (std::vector<uint8_t> { uint8_t (value), uint8_t (value >> 8), 0, 0 })) << name;
    }
}

TEST_F (DeviceManagerTest, AValueOfAnotherTypeIsNotRead)
{
    char path[256];
    QVDeviceManager::getServiceParametersKeyPath (path);
    win32::HKEY key = nullptr;
    ASSERT_EQ (win32::RegCreateKeyA (win32::HKEY_LOCAL_MACHINE, path, &key), 0);
    // 512 is an acceptable size and its low four bytes would also read as 512, so a reader that
    // ignored the type would succeed. The force value is stored properly, which leaves the type of
    // the size as the one reason to fail and fall back to 256.
    const uint64_t wide = 512;
    const uint32_t force = 0;
    win32::RegSetValueExA (key, "DefBufferSize", 0, win32::REG_QWORD, reinterpret_cast<const win32::BYTE*> (&wide), 8);
    win32::RegSetValueExA (key, "DefBufferSize_Force", 0, win32::REG_DWORD, reinterpret_cast<const win32::BYTE*> (&force), 4);
    win32::RegCloseKey (key);
    DefaultBufferSize size;
    EXPECT_FALSE (QVDeviceManager::readDefaultBufferSize (nullptr, size));
    EXPECT_EQ (size.size(), 256u);
}

TEST_F (DeviceManagerTest, WithACurrentDeviceTheServiceParametersGoToTheDevice)
{
    FakeDevice& fd = plug ("\\\\?\\usb#a", 1, 12, "Korrim");
    // The test writes no size to the registry, so 1024 can come from the device alone.
    fd.bufferSize.set (1024, true);
    QVDeviceManager m (&owner, false);
    m.scanDevices();
    DefaultBufferSize size;
    EXPECT_TRUE (QVDeviceManager::readDefaultBufferSize (&m, size));
    EXPECT_EQ (size.size(), 1024u);
    PerformanceMode mode;
    mode.mLength = 2;
    mode.mCount = 4;
    // Passing a manager sends the values to its current device, where the fake keeps them in its
    // performance field; passing null, as the tests above do, uses the registry.
    EXPECT_TRUE (QVDeviceManager::writePerformanceMode (&m, mode));
    EXPECT_EQ (fd.performance.length(), 2u);
    EXPECT_EQ (fd.performance.count(), 4u);
}

} // namespace
