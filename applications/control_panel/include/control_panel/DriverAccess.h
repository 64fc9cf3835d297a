// The control panel's contact with the USB driver: one USBDevice per device interface in a
// process-wide table of 128, a hidden "DeviceListener" window that rescans on device changes and
// polls every open instrument's notification word every 500 ms, the driver events these raise, and
// the small services the rest of the panel uses (vendor request, driver parameters in the registry,
// USB performance mode, model names).
#pragma once

#include "control_panel/DeviceIo.h"
#include "win32/Window.h"

#include <atomic>
#include <cstdint>

class USBDevice
{
public:
    USBDevice (uint32_t deviceInstance, const char* devicePath);
    virtual ~USBDevice();
    USBDevice (const USBDevice&) = delete;
    USBDevice& operator= (const USBDevice&) = delete;

    // Opens "<path>\CONTROL" and reads the vendor and product strings, the USB 2 flag and the UID.
    bool open();
    void close();
    bool isOpen() const { return handle != win32::INVALID_HANDLE_VALUE; }

    void addReference() { ++referenceCount; }
    // Deletes the object when the count reaches 0.
    void releaseReference();

    win32::HANDLE handle = win32::INVALID_HANDLE_VALUE;
    uint32_t deviceInstance = 0;
    char devicePath[260] = {};
    char vendorName[64] = {};
    char productName[64] = {};
    uint64_t uid = 0;
    bool isUsb2 = false;
    int32_t referenceCount = 0;
};

struct PerformanceMode
{
    uint32_t length;
    uint32_t count;
};

// The driver events raised to the callback.
enum DriverApiEvent : int
{
    kEventDeviceAttached = 1,
    kEventDeviceDetached = 2,
    kEventConfigurationChanged = 3,
    kEventControlsChanged = 4,
    kEventOpenControlPanel = 5,
    kEventNameChanged = 6,
};

using DriverApiCallback = void (*) (void* context, USBDevice* device, int event);

constexpr int kDeviceTableSize = 128;
constexpr win32::UINT_PTR kPollTimerId = 4711;
constexpr win32::UINT kPollPeriodMs = 500;
constexpr const char* kDeviceListenerClass = "DeviceListener";

// Device-change codes of WM_DEVICECHANGE that start a rescan.
constexpr win32::WPARAM DBT_DEVNODES_CHANGED = 0x0007;
constexpr win32::WPARAM DBT_DEVICEARRIVAL = 0x8000;
constexpr win32::WPARAM DBT_DEVICEREMOVECOMPLETE = 0x8004;

void startDeviceDetection (DriverApiCallback callback, void* context);
void stopDeviceDetection();
void scanDevices();
// One polling pass over the open entries (what the window does on its timer).
void pollDevices();
// The hidden window, or null while detection is not running.
win32::HWND getDeviceListenerWindow();
// Table slot 0..127 (null when empty or out of range).
USBDevice* getDeviceTableEntry (int slot);

bool vendorRequest (USBDevice* device, uint8_t request, void* data, uint16_t length, uint16_t* received = nullptr);

// DWORD values under HKLM "System\CurrentControlSet\SERVICES\ZANDORIX_TANDEMLINK_USB\Parameters".
uint32_t readParameter (const char* valueName, uint32_t defaultValue);
bool writeParameter (const char* valueName, uint32_t value);

bool applyPerformanceMode (PerformanceMode mode);

// The model name of a product id ("Undefined" for one the panel does not know).
const char* getDeviceTypeName (uint32_t productId);

// A dispatch request on an open handle: the 260-byte block in and out. True only when the driver
// carried it out and returned the whole block.
bool dispatchRequest (win32::HANDLE handle, uint32_t code, const void* payload, size_t payloadLength, uint8_t* replyPayload = nullptr,
                      size_t replyLength = 0);
