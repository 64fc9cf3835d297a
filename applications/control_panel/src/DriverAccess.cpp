#include "control_panel/DriverAccess.h"

#include "usbdriver/DeviceControls.h"
#include "usbdriver/DispatchRequests.h"
#include "usbdriver/ProductInfo.h"
#include "win32/Registry.h"
#include "zandorix/ZandorixLogger.h"

#include <array>
#include <cstring>
#include <new>
#include <vector>

namespace
{
// Process-wide detection state; everything runs on the message thread.
struct Detection
{
    std::array<USBDevice*, kDeviceTableSize> table {};
    DriverApiCallback callback = nullptr;
    void* context = nullptr;
    win32::GUID interfaceClass {};
    win32::HWND window = nullptr;
    win32::UINT_PTR timerId = 0;
    int subscription = 0;
};

Detection& detection()
{
    static Detection d;
    return d;
}

const char* const kServiceKey = "System\\CurrentControlSet\\SERVICES\\ZANDORIX_TANDEMLINK_USB";

void raise (USBDevice* device, int event)
{
    auto& d = detection();
    if (d.callback)
        d.callback (d.context, device, event);
}

win32::LRESULT deviceListenerProcedure (win32::HWND window, win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam)
{
    auto& d = detection();
    if (message == win32::WM_TIMER && d.timerId != 0 && wParam == d.timerId)
        pollDevices();
    else if (message == win32::WM_DEVICECHANGE &&
             (wParam == DBT_DEVNODES_CHANGED || wParam == DBT_DEVICEARRIVAL || wParam == DBT_DEVICEREMOVECOMPLETE))
        scanDevices();
    return win32::DefWindowProcA (window, message, wParam, lParam);
}

void dropEntry (int slot)
{
    auto& d = detection();
    USBDevice* device = d.table[size_t (slot)];
    d.table[size_t (slot)] = nullptr;
    device->close();
    device->releaseReference();
}

bool openKeys (win32::HKEY& service, win32::HKEY& parameters)
{
    using namespace win32;
    service = parameters = nullptr;
    if (RegOpenKeyExA (HKEY_LOCAL_MACHINE, kServiceKey, 0, KEY_ALL_ACCESS, &service) != ERROR_SUCCESS &&
        RegCreateKeyExA (HKEY_LOCAL_MACHINE, kServiceKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &service,
                         nullptr) != ERROR_SUCCESS)
        return false;
    if (RegOpenKeyExA (service, "Parameters", 0, KEY_ALL_ACCESS, &parameters) != ERROR_SUCCESS &&
        RegCreateKeyExA (service, "Parameters", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &parameters, nullptr) !=
            ERROR_SUCCESS)
    {
        RegCloseKey (service);
        service = nullptr;
        return false;
    }
    return true;
}
} // namespace

// USBDevice ------------------------------------------------------------------------------------------

USBDevice::USBDevice (uint32_t instance, const char* path) : deviceInstance (instance)
{
    if (path)
    {
        std::strncpy (devicePath, path, sizeof devicePath - 1);
        devicePath[sizeof devicePath - 1] = 0;
    }
}

USBDevice::~USBDevice() { close(); }

void USBDevice::close()
{
    if (isOpen())
        deviceIo().close (handle);
    handle = win32::INVALID_HANDLE_VALUE;
}

void USBDevice::releaseReference()
{
    if (--referenceCount <= 0)
        delete this;
}

bool USBDevice::open()
{
    if (isOpen())
        return true;
    win32::HANDLE h = deviceIo().open (std::string (devicePath) + "\\CONTROL");
    if (h == win32::INVALID_HANDLE_VALUE || h == nullptr)
        return false;
    handle = h;
    auto& io = deviceIo();
    char text[kDeviceStringSize];
    uint32_t returned = 0;
    // A failed read leaves the field as it was; a text is always kept terminated.
    std::memset (text, 0, sizeof text);
    if (io.ioctl (handle, QVIOCTL_READ_DEVICE_STRING, nullptr, 0, text, sizeof text, &returned))
    {
        std::memcpy (vendorName, text, sizeof vendorName);
        vendorName[sizeof vendorName - 1] = 0;
    }
    std::memset (text, 0, sizeof text);
    if (io.ioctl (handle, QVIOCTL_READ_DEVICE_STRING2, nullptr, 0, text, sizeof text, &returned))
    {
        std::memcpy (productName, text, sizeof productName);
        productName[sizeof productName - 1] = 0;
    }
    uint32_t usb2 = 0;
    isUsb2 = io.ioctl (handle, QVIOCTL_GET_IS_USB2_DEVICE, nullptr, 0, &usb2, sizeof usb2, &returned) && returned == 4 && usb2 != 0;
    uint8_t reply[kDispatchPayloadSize] = {};
    if (dispatchRequest (handle, EPT_GetDeviceId, nullptr, 0, reply, 8))
        std::memcpy (&uid, reply, 8);
    else
        uid = 0;
    return true;
}

// Detection ------------------------------------------------------------------------------------------

void startDeviceDetection (DriverApiCallback callback, void* context)
{
    auto& d = detection();
    d.table.fill (nullptr);
    d.callback = callback;
    d.context = context;
    d.interfaceClass = kUsbDriverInterfaceClass;

    win32::WNDCLASSA windowClass {};
    windowClass.lpfnWndProc = deviceListenerProcedure;
    windowClass.hInstance = win32::GetModuleHandleA (nullptr);
    windowClass.lpszClassName = kDeviceListenerClass;
    if (!win32::RegisterClassA (&windowClass) && win32::GetLastError() != win32::ERROR_CLASS_ALREADY_EXISTS)
    {
        TL_LOG_ERROR ("Could not register the window class \"{}\".", kDeviceListenerClass);
        return;
    }
    d.window = win32::CreateWindowExA (0, kDeviceListenerClass, "", 0, 0, 0, 0, 0, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (d.window)
    {
        d.timerId = win32::SetTimer (d.window, kPollTimerId, kPollPeriodMs, nullptr);
        // Arrivals and removals come to the window as the system's device-change broadcast would.
        win32::HWND window = d.window;
        d.subscription = deviceIo().subscribe (d.interfaceClass,
                                               [window] { win32::PostMessageA (window, win32::WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0); });
    }
    scanDevices();
}

void stopDeviceDetection()
{
    auto& d = detection();
    if (d.subscription)
        deviceIo().unsubscribe (d.subscription);
    d.subscription = 0;
    if (d.window)
    {
        if (d.timerId != 0)
            win32::KillTimer (d.window, d.timerId);
        d.timerId = 0;
        win32::DestroyWindow (d.window);
        d.window = nullptr;
    }
    for (int slot = 0; slot < kDeviceTableSize; ++slot)
        if (d.table[size_t (slot)])
            dropEntry (slot);
    d.callback = nullptr;
    d.context = nullptr;
}

win32::HWND getDeviceListenerWindow() { return detection().window; }

USBDevice* getDeviceTableEntry (int slot) { return slot >= 0 && slot < kDeviceTableSize ? detection().table[size_t (slot)] : nullptr; }

void scanDevices()
{
    auto& d = detection();
    std::array<bool, kDeviceTableSize> seen {};
    std::vector<InterfaceEntry> present;
    if (!deviceIo().enumerate (d.interfaceClass, present))
        present.clear();
    for (const auto& entry : present)
    {
        if (entry.devicePath.empty() || entry.devicePath.size() >= sizeof USBDevice::devicePath)
        {
            TL_LOG_WARN ("Skipping a device interface whose path cannot be read ({} characters).", entry.devicePath.size());
            continue;
        }
        int known = -1;
        for (int slot = 0; slot < kDeviceTableSize && known < 0; ++slot)
            if (d.table[size_t (slot)] && d.table[size_t (slot)]->deviceInstance == entry.deviceInstance)
                known = slot;
        if (known >= 0)
        {
            seen[size_t (known)] = true;
            continue;
        }
        int free = -1;
        for (int slot = 0; slot < kDeviceTableSize && free < 0; ++slot)
            if (!d.table[size_t (slot)])
                free = slot;
        if (free < 0)
        {
            // Announcing it would report a device that is never polled nor reported as removed.
            TL_LOG_ERROR ("No free slot for device {}, all {} are taken; the device is ignored.", entry.devicePath, kDeviceTableSize);
            continue;
        }
        auto* device = new (std::nothrow) USBDevice (entry.deviceInstance, entry.devicePath.c_str());
        if (!device)
            continue;
        device->referenceCount = 1;
        d.table[size_t (free)] = device;
        seen[size_t (free)] = true;
        raise (device, kEventDeviceAttached);
    }
    for (int slot = 0; slot < kDeviceTableSize; ++slot)
        if (USBDevice* device = d.table[size_t (slot)]; device && !seen[size_t (slot)])
        {
            raise (device, kEventDeviceDetached);
            // The handler may have stopped detection meanwhile.
            if (d.table[size_t (slot)] == device)
                dropEntry (slot);
        }
}

void pollDevices()
{
    auto& d = detection();
    for (int slot = 0; slot < kDeviceTableSize; ++slot)
    {
        USBDevice* device = d.table[size_t (slot)];
        if (!device || !device->isOpen())
            continue;
        uint32_t record[2] = {};
        uint32_t returned = 0;
        if (!deviceIo().ioctl (device->handle, QVIOCTL_GET_NOTIFICATION_CODE, nullptr, 0, record, sizeof record, &returned) || !d.callback)
            continue;
        const uint32_t bits = record[0];
        if (bits & kNotifyConfigurationMask)
            raise (device, kEventConfigurationChanged);
        if (bits & kNotifyNameChanged)
            raise (device, kEventNameChanged);
        if (bits & kNotifyControlsMask)
            raise (device, kEventControlsChanged);
        if (bits & kNotifyOpenControlPanel)
            raise (device, kEventOpenControlPanel);
    }
}

// Services -------------------------------------------------------------------------------------------

bool dispatchRequest (win32::HANDLE handle, uint32_t code, const void* payload, size_t payloadLength, uint8_t* replyPayload,
                      size_t replyLength)
{
    if (handle == win32::INVALID_HANDLE_VALUE || handle == nullptr || payloadLength > kDispatchPayloadSize ||
        replyLength > kDispatchPayloadSize)
        return false;
    uint8_t block[kDispatchBlockSize] = {};
    std::memcpy (block, &code, 4);
    if (payload && payloadLength)
        std::memcpy (block + kDispatchPayloadOffset, payload, payloadLength);
    uint32_t returned = 0;
    if (!deviceIo().ioctl (handle, QVIOCTL_DISPATCH, block, sizeof block, block, sizeof block, &returned) || returned != kDispatchBlockSize)
        return false;
    if (replyPayload && replyLength)
        std::memcpy (replyPayload, block + kDispatchPayloadOffset, replyLength);
    return true;
}

bool vendorRequest (USBDevice* device, uint8_t request, void* data, uint16_t length, uint16_t* received)
{
    if (received)
        *received = 0;
    if (!device || !device->isOpen())
        return false;
    std::vector<uint8_t> buffer;
    try
    {
        buffer.assign (size_t (length) + 8, 0);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    buffer[0] = 0xC0;
    buffer[1] = request;
    buffer[6] = uint8_t (length);
    buffer[7] = uint8_t (length >> 8);
    uint32_t returned = 0;
    const uint32_t size = uint32_t (buffer.size());
    const bool ok = deviceIo().ioctl (device->handle, QVIOCTL_STD_VENDOR_REQUEST, buffer.data(), size, buffer.data(), size, &returned);
    if (ok)
    {
        // The driver never reports more than the buffer; a larger count is not trusted past it.
        const size_t got = returned >= 8 ? std::min<size_t> (returned, size) - 8 : 0;
        const size_t n = std::min<size_t> (got, length);
        if (received)
            *received = uint16_t (n);
        if (data && n)
            std::memcpy (data, buffer.data() + 8, n);
    }
    return ok;
}

uint32_t readParameter (const char* valueName, uint32_t defaultValue)
{
    using namespace win32;
    HKEY service, parameters;
    if (!openKeys (service, parameters))
        return defaultValue;
    DWORD type = 0, size = 4;
    uint32_t value = 0;
    const LONG status = RegQueryValueExA (parameters, valueName, nullptr, &type, reinterpret_cast<BYTE*> (&value), &size);
    RegCloseKey (parameters);
    RegCloseKey (service);
    return status == ERROR_SUCCESS && type == REG_DWORD && size == 4 ? value : defaultValue;
}

bool writeParameter (const char* valueName, uint32_t value)
{
    using namespace win32;
    HKEY service, parameters;
    if (!openKeys (service, parameters))
        return false;
    const LONG status = RegSetValueExA (parameters, valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*> (&value), 4);
    RegCloseKey (parameters);
    RegCloseKey (service);
    return status == ERROR_SUCCESS;
}

bool applyPerformanceMode (PerformanceMode mode)
{
    mode.count = std::min<uint32_t> (std::max<uint32_t> (mode.count, 2), 4);
    mode.length = std::min<uint32_t> (std::max<uint32_t> (mode.length, 1), 5);
    bool anyAccepted = false, anyFailed = false;
    for (int slot = 0; slot < kDeviceTableSize; ++slot)
    {
        USBDevice* device = getDeviceTableEntry (slot);
        if (!device)
            continue;
        const bool openedHere = !device->isOpen() && device->open();
        if (device->isOpen())
        {
            const uint32_t payload[2] = { mode.length, mode.count };
            if (dispatchRequest (device->handle, EPT_SetPerformanceData, payload, sizeof payload))
                anyAccepted = true;
            else
                anyFailed = true;
        }
        else
            anyFailed = true;
        if (openedHere)
            device->close();
    }
    if (!anyAccepted)
    {
        const bool lengthWritten = writeParameter ("PerformanceMode_USB_LEN", mode.length);
        const bool countWritten = writeParameter ("PerformanceMode_USB_NUM", mode.count);
        return !anyFailed && lengthWritten && countWritten;
    }
    return !anyFailed;
}

const char* getDeviceTypeName (uint32_t productId)
{
    const ProductInfo* p = productId <= 0xFFFF ? findProduct (int32_t (productId)) : nullptr;
    return p ? p->modelName : "Undefined";
}
