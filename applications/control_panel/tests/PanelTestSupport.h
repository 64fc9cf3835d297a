// The rig of the control panel's model tests: a fake driver installed as the device I/O, a registry of
// its own, captured log lines, and detection stopped at the end.
#pragma once

#include "control_panel/DriverAccess.h"
#include "control_panel/DurnavelTandemlinkDevice.h"
#include "control_panel_fake/FakeUsbControl.h"
#include "zandorix/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

class TemporaryRegistry
{
public:
    TemporaryRegistry();
    ~TemporaryRegistry();
    std::filesystem::path folder;
};

struct RecordedEvent
{
    USBDevice* device;
    int event;
};

class PanelTest : public ::testing::Test
{
protected:
    PanelTest();
    ~PanelTest() override;

    // Starts detection with a callback that records every event.
    void startRecording();
    static void record (void* context, USBDevice* device, int event);
    USBDevice* entryFor (uint32_t deviceInstance);
    // The WM_TIMER and WM_DEVICECHANGE the hidden window would get.
    void tick();
    void deviceChange (win32::WPARAM code = DBT_DEVNODES_CHANGED);

    TemporaryRegistry registry;
    FakeUsbControl fake;
    Zandorix::LogCapture log;
    std::vector<RecordedEvent> events;
};

FakeUsbControl::Instrument korrim (uint64_t uid = 0x1111);
FakeUsbControl::Instrument vessik (uint64_t uid = 0x2222);
FakeUsbControl::Instrument faltrum (uint64_t uid = 0x3333);

// A table record as a scan makes it (reference count 1), released at the end.
struct Record
{
    explicit Record (uint32_t id) : device (new USBDevice (id, FakeUsbControl::pathOf (id).c_str())) { device->referenceCount = 1; }
    ~Record() { device->releaseReference(); }
    USBDevice* device;
};

inline size_t countSent (const FakeUsbControl::Instrument& i, uint32_t code)
{
    size_t n = 0;
    for (auto& d : i.dispatched)
        n += d.first == code;
    return n;
}

struct Model : PanelTest
{
    std::unique_ptr<Record> record;
    std::unique_ptr<DurnavelTandemlinkDevice> device;
    uint32_t id = 0;
    DurnavelTandemlinkDevice& make (FakeUsbControl::Instrument instrument)
    {
        id = fake.plug (instrument);
        record = std::make_unique<Record> (id);
        device = std::make_unique<DurnavelTandemlinkDevice> (record->device, false);
        return *device;
    }
    FakeUsbControl::Instrument& instrument() { return *fake.instrument (id); }
    ~Model() override
    {
        device.reset();
        record.reset();
    }
};
