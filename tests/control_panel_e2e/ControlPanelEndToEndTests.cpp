// The control panel's driver access against the real device host: instruments plugged in and out at
// run time reach the hardware manager's lists, identity and OS version come from the instruments
// through the driver's vendor requests, and the driver parameters the panel writes are the ones the
// driver loads and stores.
#include "DevhostProcess.h"

#include "control_panel/DriverAccess.h"
#include "control_panel/DriverSettings.h"
#include "control_panel/DurnavelHardwareManager.h"
#include "control_panel/DurnavelTandemlinkDevice.h"
#include "zandorix/Win32MessagePump.h"
#include "control_panel/TandemlinkManager.h"
#include "support/TestUtil.h"
#include "usbdriver/DeviceControls.h"
#include "win32/Registry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

namespace
{
struct TemporaryRegistry
{
    std::filesystem::path folder;
    explicit TemporaryRegistry (const std::string& tag)
    {
        folder = std::filesystem::temp_directory_path() / ("tl-cpanel-e2e-" + tag + "-" + std::to_string (getpid()));
        std::filesystem::remove_all (folder);
        std::filesystem::create_directories (folder);
        setenv ("TANDEMLINK_REGISTRY_DIR", folder.c_str(), 1);
        win32::RegistryStore::shared().setFolder (folder);
    }
    ~TemporaryRegistry()
    {
        unsetenv ("TANDEMLINK_REGISTRY_DIR");
        std::error_code ignored;
        std::filesystem::remove_all (folder, ignored);
    }
};

struct MessageManagerEnvironment : ::testing::Environment
{
    void SetUp() override { juce::MessageManager::getInstance(); }
    void TearDown() override { juce::MessageManager::deleteInstance(); }
};
const auto* const environment = ::testing::AddGlobalTestEnvironment (new MessageManagerEnvironment);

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
