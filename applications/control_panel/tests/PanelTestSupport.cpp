/*
 * Gives a test its own registry folder and lets it drive device detection by hand. Events arrive
 * through a plain callback whose context is the fixture, while tick and deviceChange send the
 * listener window its messages directly, so a test decides when a poll or a change notice happens.
 */
#include "PanelTestSupport.h"

#include "win32/Registry.h"

#include <unistd.h>

TemporaryRegistry::TemporaryRegistry()
{
    folder = std::filesystem::temp_directory_path() / ("tl-cpanel-registry-" + std::to_string (getpid()));
    // Process ids recur, so a folder left behind by an earlier run is removed before this one is
    // filled.
    std::filesystem::remove_all (folder);
    std::filesystem::create_directories (folder);
    win32::RegistryStore::shared().setFolder (folder);
    win32::setRegistryElevated (true);
}

TemporaryRegistry::~TemporaryRegistry()
{
    // Elevation is process-wide and a test may have switched it off; the next test has to start
    // elevated.
    win32::setRegistryElevated (true);
    std::error_code ignored;
    std::filesystem::remove_all (folder, ignored);
}

PanelTest::PanelTest() = default;

// Detection stops in the destructor's body, while the fake and the event list still exist; members
// are destroyed only after it.
PanelTest::~PanelTest() { stopDeviceDetection(); }

void PanelTest::startRecording() { startDeviceDetection (&PanelTest::record, this); }

void PanelTest::record (void* context, USBDevice* device, int event)
{
    auto* self = static_cast<PanelTest*> (context);
    self->events.push_back ({ device, event });
    // A handler opens the record the way the device model does, so polling reaches it.
    if (event == kEventDeviceAttached)
        device->open();
    if (event == kEventDeviceDetached)
    {
        EXPECT_TRUE (device->isOpen()) << "the handle is still open when the detach is raised";
    }
}

USBDevice* PanelTest::entryFor (uint32_t deviceInstance)
{
    for (int slot = 0; slot < kDeviceTableSize; ++slot)
        if (auto* d = getDeviceTableEntry (slot); d && d->deviceInstance == deviceInstance)
            return d;
    return nullptr;
}

void PanelTest::tick() { win32::SendMessageA (getDeviceListenerWindow(), win32::WM_TIMER, kPollTimerId, 0); }

void PanelTest::deviceChange (win32::WPARAM code) { win32::SendMessageA (getDeviceListenerWindow(), win32::WM_DEVICECHANGE, code, 0); }

FakeUsbControl::Instrument korrim (uint64_t uid) { return FakeUsbControl::makeInstrument ("Zandorix Korrim", 8, uid); }
FakeUsbControl::Instrument vessik (uint64_t uid) { return FakeUsbControl::makeInstrument ("Zandorix Vessik", 4, uid); }
FakeUsbControl::Instrument faltrum (uint64_t uid) { return FakeUsbControl::makeInstrument ("Zandorix Faltrum", 20, uid); }
