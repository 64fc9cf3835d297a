// The control panel's driver access against the real device host: instruments plugged in and out at
// run time reach the hardware manager's lists, identity and OS version come from the instruments
// through the driver's vendor requests, and the driver parameters the panel writes are the ones the
// driver loads and stores.
#include "DevhostProcess.h"
#include "support/ScopedTempPath.h"

#include "control_panel/ControlPanelSettingsComponent.h"
#include "control_panel/DeviceIo.h"
#include "control_panel/DeviceRecords.h"
#include "control_panel/DriverAccess.h"
#include "control_panel/DriverSettings.h"
#include "control_panel/DurnavelHardwareManager.h"
#include "control_panel/DurnavelTandemlinkDevice.h"
#include "zandorix/Win32MessagePump.h"
#include "control_panel/TandemlinkManager.h"
#include "support/TestUtil.h"
#include "usbdriver/DeviceControls.h"
#include "usbdriver/DispatchRequests.h"
#include "zandorix/GlobalPreferences.h"
#include "win32/Registry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace
{
struct TemporaryRegistry
{
    tltest::ScopedTempFolder folder;
    explicit TemporaryRegistry (const std::string& tag) : folder ("tl-cpanel-e2e-" + tag + "-")
    {
        setenv ("TANDEMLINK_REGISTRY_DIR", folder.c_str(), 1);
        win32::RegistryStore::shared().setFolder (folder.path());
    }
    ~TemporaryRegistry() { unsetenv ("TANDEMLINK_REGISTRY_DIR"); }
};

int portOf (const std::string& answer) { return answer.rfind ("port ", 0) == 0 ? std::stoi (answer.substr (5)) : -1; }

// Runs the platform queue of this thread (the hidden window's device changes) until done() holds.
bool pumpUntil (const std::function<bool()>& done, int seconds = 10)
{
    return tltest::waitUntil (
        [&]
        {
            Zandorix::Win32MessagePump::pumpPending();
            return done();
        },
        seconds * 1000);
}

int tableCount()
{
    int n = 0;
    for (int slot = 0; slot < kDeviceTableSize; ++slot)
        n += getDeviceTableEntry (slot) != nullptr;
    return n;
}

USBDevice* entryWithProduct (const char* product)
{
    for (int slot = 0; slot < kDeviceTableSize; ++slot)
        if (auto* d = getDeviceTableEntry (slot); d && std::string (d->productName) == product)
            return d;
    return nullptr;
}

// Runs the JUCE loop (the models' level timers, and through the pump the hidden window's queue) until
// done() holds or the time is up.
bool runUntil (const std::function<bool()>& done, int ms)
{
    auto* mm = juce::MessageManager::getInstance();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (ms);
    while (!done() && std::chrono::steady_clock::now() < until)
        mm->runDispatchLoopUntil (10);
    return done();
}

// The panel's way to the driver, counting what it asks: device controls by code, dispatch requests by
// their own code (as 0x10000 + code).
class CountingIo : public DeviceIo
{
public:
    CountingIo() : inner (deviceIo()) { setDeviceIo (this); }
    ~CountingIo() override { setDeviceIo (&inner); }

    bool enumerate (const win32::GUID& c, std::vector<InterfaceEntry>& out) override { return inner.enumerate (c, out); }
    win32::HANDLE open (const std::string& path) override { return inner.open (path); }
    bool ioctl (win32::HANDLE handle, uint32_t code, const void* input, uint32_t inputLength, void* output, uint32_t outputLength,
                uint32_t* returned) override
    {
        uint32_t key = code;
        if (code == QVIOCTL_DISPATCH && input && inputLength >= 4)
        {
            std::memcpy (&key, input, 4);
            key += 0x10000;
        }
        {
            std::lock_guard<std::mutex> lock (mutex);
            ++counts[key];
        }
        return inner.ioctl (handle, code, input, inputLength, output, outputLength, returned);
    }
    void close (win32::HANDLE handle) override { inner.close (handle); }
    int subscribe (const win32::GUID& c, std::function<void()> f) override { return inner.subscribe (c, std::move (f)); }
    void unsubscribe (int id) override { inner.unsubscribe (id); }

    std::map<uint32_t, int> take()
    {
        std::lock_guard<std::mutex> lock (mutex);
        return std::exchange (counts, {});
    }

private:
    DeviceIo& inner;
    std::mutex mutex;
    std::map<uint32_t, int> counts;
};

// A record of its own for the same interface, as a fresh scan would make it: a model closes its
// record's handle when it goes.
struct FreshRecord
{
    explicit FreshRecord (const USBDevice* of) : device (new USBDevice (of->deviceInstance, of->devicePath)) { device->referenceCount = 1; }
    ~FreshRecord() { device->releaseReference(); }
    USBDevice* device;
};

DurnavelTandemlinkDevice* modelOf (DurnavelHardwareManager& hw, USBDevice* record)
{
    for (auto& d : hw.connectedDevices)
        if (auto* model = dynamic_cast<DurnavelTandemlinkDevice*> (d.get()); model && model->getAttachedRecord() == record)
            return model;
    return nullptr;
}

struct Counting : TandemlinkManager::Listener
{
    int changes = 0, invalid = 0;
    void devicesChanged() override { ++changes; }
    void invalidDeviceAttached() override { ++invalid; }
};
} // namespace

TEST (ControlPanelEndToEnd, HotPlugReachesTheListsAndTheInstrumentsAnswerThroughTheDriver)
{
    TemporaryRegistry registry ("plug");
    DevhostProcess host ({}, "cpanel-plug");
    ASSERT_TRUE (host.ready());

    DriverSettings settings;
    auto manager = std::make_unique<TandemlinkManager> (&settings, nullptr);
    Counting listener;
    manager->addListener (&listener);
    auto& hw = static_cast<DurnavelHardwareManager&> (*manager->hardwareManager);
    ASSERT_NE (getDeviceListenerWindow(), nullptr);
    EXPECT_EQ (tableCount(), 0);

    const int korrim = portOf (host.control ("attach korrim,uid=1A2B3C4D5E6F7081"));
    const int vessik2 = portOf (host.control ("attach vessik2,uid=0000000000000012"));
    ASSERT_GT (korrim, 0);
    ASSERT_GT (vessik2, 0);
    // The arrivals come to the hidden window; every attachment reaches one of the two lists.
    ASSERT_TRUE (pumpUntil ([&] { return hw.connectedDevices.size() + hw.invalidDevices.size() == 2; }));
    EXPECT_EQ (tableCount(), 2);

    USBDevice* k = entryWithProduct ("Zandorix Korrim");
    USBDevice* v = entryWithProduct ("Zandorix Vessik MKII");
    ASSERT_NE (k, nullptr);
    ASSERT_NE (v, nullptr);
    EXPECT_STREQ (k->vendorName, "Zandorix");
    EXPECT_FALSE (k->isUsb2);
    EXPECT_TRUE (v->isUsb2);

    // Identity and OS version by vendor request, through the driver to the instrument.
    uint8_t uid[8] = {};
    uint16_t received = 0;
    const bool kOpenedHere = !k->isOpen() && k->open();
    ASSERT_TRUE (k->isOpen());
    ASSERT_TRUE (vendorRequest (k, 0, uid, 8, &received));
    EXPECT_EQ (received, 8);
    EXPECT_EQ (uid[0], 0x81);
    EXPECT_EQ (uid[7], 0x1A);

    bool modelFound = false;
    for (auto& list : { &hw.connectedDevices, &hw.invalidDevices })
        for (auto& d : *list)
            if (auto* model = dynamic_cast<DurnavelTandemlinkDevice*> (d.get()); model && model->getAttachedRecord() == k)
            {
                modelFound = true;
                int version = 0;
                juce::String name;
                ASSERT_TRUE (model->readOsVersion (version, name));
                EXPECT_EQ (version, 140);
                EXPECT_EQ (name, "1.40");
                EXPECT_EQ (host.control ("set " + std::to_string (korrim) + " osversion 0300 Studio OS"), "ok");
                ASSERT_TRUE (model->readOsVersion (version, name));
                EXPECT_EQ (version, 300);
                EXPECT_EQ (name, "Studio OS");
                juce::String driverVersion;
                ASSERT_TRUE (model->readDriverVersion (driverVersion));
                EXPECT_EQ (driverVersion, "2.9.96.2");
            }
    EXPECT_TRUE (modelFound);
    EXPECT_EQ (host.control ("set " + std::to_string (korrim) + " osversion 12345 x").rfind ("error", 0), 0u);
    EXPECT_EQ (host.control ("set " + std::to_string (korrim) + " colour red").rfind ("error", 0), 0u);

    // The notification word of the control file is read and cleared; nothing pending raises nothing.
    uint32_t word[2] = { 7, 7 };
    uint32_t returned = 0;
    EXPECT_TRUE (deviceIo().ioctl (k->handle, QVIOCTL_GET_NOTIFICATION_CODE, nullptr, 0, word, sizeof word, &returned));
    EXPECT_EQ (returned, 8u);
    EXPECT_EQ (word[0], 0u);
    // A wrong size is refused by the driver.
    uint32_t small = 0;
    EXPECT_FALSE (deviceIo().ioctl (k->handle, QVIOCTL_GET_NOTIFICATION_CODE, nullptr, 0, &small, sizeof small, &returned));
    const int before = listener.changes;
    win32::SendMessageA (getDeviceListenerWindow(), win32::WM_TIMER, kPollTimerId, 0);
    EXPECT_EQ (listener.changes, before);
    if (kOpenedHere)
        k->close();

    // Unplugged: the korrim leaves its list and the table.
    EXPECT_EQ (host.control ("detach " + std::to_string (korrim)), "ok");
    ASSERT_TRUE (pumpUntil ([&] { return tableCount() == 1; }));
    EXPECT_EQ (hw.connectedDevices.size() + hw.invalidDevices.size(), 1u);
    EXPECT_EQ (entryWithProduct ("Zandorix Korrim"), nullptr);
    EXPECT_GT (listener.changes, before);

    manager->removeListener (&listener);
    manager.reset();
    EXPECT_EQ (getDeviceListenerWindow(), nullptr);
    EXPECT_EQ (tableCount(), 0);
}

TEST (ControlPanelEndToEnd, DriverParametersThePanelWritesAreTheOnesTheDriverLoadsAndStores)
{
    TemporaryRegistry registry ("params");
    DevhostProcess host ({}, "cpanel-params");
    ASSERT_TRUE (host.ready());

    DriverSettings settings;
    auto manager = std::make_unique<TandemlinkManager> (&settings, nullptr);
    // No instrument: the panel writes the driver's parameters.
    EXPECT_EQ (settings.getPreferredBufferSize(), 256);
    EXPECT_EQ (int (settings.settings.getProperty ("performanceMode")), 4);
    settings.setPerformanceMode (1); // length 1, count 3
    settings.setPreferredBufferSize (5000);
    EXPECT_EQ (readParameter ("PerformanceMode_USB_LEN", 0), 1u);
    EXPECT_EQ (readParameter ("PerformanceMode_USB_NUM", 0), 3u);
    EXPECT_EQ (readParameter ("DefBufferSize", 0), 4096u);
    EXPECT_EQ (settings.getPreferredBufferSize(), 4096);

    // An instrument started with them and stopped again stores what it held: the same values.
    const int port = portOf (host.control ("attach korrim"));
    ASSERT_GT (port, 0);
    ASSERT_TRUE (pumpUntil ([&] { return tableCount() == 1; }));
    writeParameter ("PerformanceMode_USB_LEN", 0); // what the driver writes on its way out shows
    writeParameter ("DefBufferSize", 0);
    EXPECT_EQ (host.control ("detach " + std::to_string (port)), "ok");
    ASSERT_TRUE (pumpUntil ([&] { return tableCount() == 0 && readParameter ("DefBufferSize", 0) != 0; }));
    EXPECT_EQ (readParameter ("PerformanceMode_USB_LEN", 0), 1u);
    EXPECT_EQ (readParameter ("PerformanceMode_USB_NUM", 0), 3u);
    EXPECT_EQ (readParameter ("DefBufferSize", 0), 4096u);
    settings.reload();
    EXPECT_EQ (settings.getUsbBufferLength(), 1);
    EXPECT_EQ (settings.getUsbBufferCount(), 3);
    EXPECT_EQ (int (settings.settings.getProperty ("performanceMode")), 1);
    manager.reset();
}

// The panel on the real driver: both instruments are listed as connected; a rename, the korrim's
// channel configuration, the buffer size and the performance mode go to the driver and come back
// from it, read by objects made afresh.
TEST (ControlPanelEndToEnd, RenameChannelsBufferSizeAndPerformanceModeComeBackFromTheDriver)
{
    TemporaryRegistry registry ("write");
    DevhostProcess host ({}, "cpanel-write");
    ASSERT_TRUE (host.ready());
    DriverSettings settings;
    auto manager = std::make_unique<TandemlinkManager> (&settings, nullptr);
    auto& hw = static_cast<DurnavelHardwareManager&> (*manager->hardwareManager);
    ASSERT_GT (portOf (host.control ("attach korrim,uid=00000000000000A1")), 0);
    ASSERT_GT (portOf (host.control ("attach vessik2,uid=00000000000000B2")), 0);
    ASSERT_TRUE (pumpUntil ([&] { return hw.connectedDevices.size() == 2; }));
    EXPECT_TRUE (hw.invalidDevices.empty());
    USBDevice* k = entryWithProduct ("Zandorix Korrim");
    USBDevice* v = entryWithProduct ("Zandorix Vessik MKII");
    ASSERT_TRUE (k && v);
    DurnavelTandemlinkDevice* korrim = modelOf (hw, k);
    ASSERT_NE (korrim, nullptr);
    ASSERT_NE (modelOf (hw, v), nullptr);

    korrim->settings.setProperty (korrim->nameId, "Studio Korrim", nullptr);
    EXPECT_TRUE (korrim->writeName());
    {
        FreshRecord record (k);
        DurnavelTandemlinkDevice fresh (record.device, false);
        EXPECT_EQ (fresh.getName(), "Studio Korrim");
    }

    // Four inputs and two outputs, then back to the main pair: each write reads back as its map.
    struct Case
    {
        int inputs, outputs;
        std::vector<uint32_t> inputCodes, outputCodes;
    };
    const Case cases[] = { { 0xF, 0x3, { 160, 161, 128, 129 }, { 32, 33 } }, { 0x3, 0x3, { 160, 161 }, { 32, 33 } } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.inputs);
        korrim->settings.setProperty (korrim->inputConfigId, c.inputs, nullptr);
        korrim->settings.setProperty (korrim->outputConfigId, c.outputs, nullptr);
        EXPECT_TRUE (korrim->writeChannelConfig());
        FreshRecord record (k);
        DurnavelTandemlinkDevice fresh (record.device, false);
        ChannelMapRecord map {};
        ASSERT_TRUE (fresh.readChannelMap (map));
        for (size_t i = 0; i < 8; ++i)
        {
            EXPECT_EQ (map.inputs[i], i < c.inputCodes.size() ? c.inputCodes[i] : kChannelEmpty) << i;
            EXPECT_EQ (map.outputs[i], i < c.outputCodes.size() ? c.outputCodes[i] : kChannelEmpty) << i;
        }
        EXPECT_EQ (korrim->getInputConfig(), c.inputs); // the panel's model, read again after the write
        EXPECT_EQ (korrim->getOutputConfig(), c.outputs);
    }

    // With instruments present the driver takes the settings (and stores them itself).
    EXPECT_TRUE (settings.setPreferredBufferSize (128));
    EXPECT_TRUE (settings.setPerformanceMode (2));
    DriverSettings fresh;
    EXPECT_EQ (fresh.getPreferredBufferSize(), 128);
    EXPECT_EQ (int (fresh.settings.getProperty (fresh.performanceModeId)), 2);
    const int length = fresh.getUsbBufferLength(), count = fresh.getUsbBufferCount();
    EXPECT_EQ (DriverSettings::modeOf (length, count), 2);
    for (USBDevice* d : { k, v })
    {
        const bool openedHere = !d->isOpen() && d->open();
        uint32_t buffer[2] = {}, performance[2] = {};
        EXPECT_TRUE (
            dispatchRequest (d->handle, EPT_GetBufferSizeSettings, nullptr, 0, reinterpret_cast<uint8_t*> (buffer), sizeof buffer));
        EXPECT_TRUE (
            dispatchRequest (d->handle, EPT_GetPerformanceData, nullptr, 0, reinterpret_cast<uint8_t*> (performance), sizeof performance));
        EXPECT_EQ (buffer[0], 128u);
        EXPECT_EQ (int (performance[0]), length);
        EXPECT_EQ (int (performance[1]), count);
        if (openedHere)
            d->close();
    }
    manager.reset();
}

// An idle panel with two instruments asks the driver only for notifications (every 500 ms) and levels
// (every 100 ms per instrument) after one channel write per attach; showing the settings page leaves
// the stored buffer size alone.
TEST (ControlPanelEndToEnd, AnIdlePanelOnlyPollsNotificationsAndLevels)
{
    TemporaryRegistry registry ("idle");
    ASSERT_TRUE (writeParameter ("DefBufferSize", 1024));
    DevhostProcess host ({}, "cpanel-idle");
    ASSERT_TRUE (host.ready());
    CountingIo io;
    Zandorix::Win32MessagePump pump;
    DriverSettings settings;
    auto manager = std::make_unique<TandemlinkManager> (&settings, nullptr);
    auto& hw = static_cast<DurnavelHardwareManager&> (*manager->hardwareManager);
    ASSERT_GT (portOf (host.control ("attach korrim,uid=00000000000000C1")), 0);
    ASSERT_GT (portOf (host.control ("attach vessik2,uid=00000000000000D2")), 0);
    ASSERT_TRUE (runUntil ([&] { return hw.connectedDevices.size() == 2; }, 10000));
    EXPECT_TRUE (hw.invalidDevices.empty());
    // At most one channel write per attach (the korrim's configuration is written back; the vessik's
    // is refused by the panel's own checks before it is sent).
    const int channelWrites = io.take()[0x10000 + EPT_SetConfigAndChannelMap];
    EXPECT_GE (channelWrites, 1);
    EXPECT_LE (channelWrites, 2);

    GlobalPreferences preferences (true);
    for (int shown = 0; shown < 2; ++shown)
    {
        ControlPanelSettingsComponent page (preferences, settings, *manager);
        runUntil ([] { return false; }, 100);
    }
    EXPECT_EQ (readParameter ("DefBufferSize", 0), 1024u);
    EXPECT_EQ (settings.getPreferredBufferSize(), 1024);

    io.take();
    const auto start = std::chrono::steady_clock::now();
    runUntil ([] { return false; }, 60000);
    const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    auto counts = io.take();
    const int notifications = counts[QVIOCTL_GET_NOTIFICATION_CODE];
    const int levels = counts[QVIOCTL_LEVELINFOEX_READ];
    counts.erase (QVIOCTL_GET_NOTIFICATION_CODE);
    counts.erase (QVIOCTL_LEVELINFOEX_READ);
    // One notification read per instrument every 500 ms, one level read per instrument every 100 ms;
    // timers may run late on a loaded machine, never early.
    EXPECT_LE (notifications, int (2 * seconds / 0.5) + 4);
    EXPECT_GE (notifications, int (2 * seconds / 0.5 / 2));
    EXPECT_LE (levels, int (2 * seconds / 0.1) + 4);
    EXPECT_GE (levels, int (2 * seconds / 0.1 / 2));
    for (const auto& [code, n] : counts)
        ADD_FAILURE() << "unexpected request " << std::hex << code << " x" << std::dec << n;
    manager.reset();
}
