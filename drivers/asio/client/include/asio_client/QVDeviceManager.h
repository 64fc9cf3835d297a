// Finds the USB audio driver's devices, keeps one QVWinDevice per attached device, tracks the current
// device, notices arrival and removal through a hidden window and turns device notices into calls on
// its owner and client.
#pragma once

#include "asio_client/QVWinDevice.h"
#include "asio_client/StreamingOwner.h"

#include "usbdriver/FormatVocabulary.h"
#include "win32/Window.h"
#include "zqcore/qvcollection.h"
#include "zqcore/userthread.h"

#include <cstdint>

namespace asio_client
{

// Declares the manager that sits between the device list and whoever streams. Devices are reached
// by list index, by instance number or as the current device, and selection, switching and
// streaming are calls on this one object. The StreamingOwner is fixed at construction, while the
// client is optional and can be replaced through setClient.
constexpr win32::UINT WM_DEVICECHANGE = win32::WM_DEVICECHANGE;
constexpr win32::WPARAM DBT_DEVNODES_CHANGED = win32::DBT_DEVNODES_CHANGED, DBT_DEVICEARRIVAL = 0x8000, DBT_DEVICEQUERYREMOVE = 0x8001,
                        DBT_DEVICEREMOVECOMPLETE = 0x8004;
// The Win32 reply to DBT_DEVICEQUERYREMOVE that refuses the removal; TRUE would grant it.
constexpr win32::LRESULT BROADCAST_QUERY_DENY = 0x424D5144;

class QVDeviceManager
{
public:
    QVDeviceManager (StreamingOwner* driver, bool engineMode);
    virtual ~QVDeviceManager();
    // A copy would share the raw device pointers and the window handle with the original.
    QVDeviceManager (const QVDeviceManager&) = delete;
    QVDeviceManager& operator= (const QVDeviceManager&) = delete;

    void scanDevices();
    void enumerateDevices (uint32_t onlyInstance, bool removeMissing, bool secondPass);
    int getDeviceCount() const { return devices.count(); }
    QVWinDevice* getDeviceAt (int index) const;
    QVWinDevice* findDevice (uint32_t instance) const;
    bool hasDevice (QVWinDevice* device) const;
    // Starts out null, so callers have to check the result.
    QVWinDevice* getDevice() const { return currentDevice; }
    void removeDevice (QVWinDevice* device);

    bool selectDevice (QVWinDevice* device, int resetRequest);
    // Hands on whatever getDeviceAt returns for the index, with a reset request of 0.
    bool selectDeviceAt (int index) { return selectDevice (getDeviceAt (index), 0); }
    void setCurrentDevice (QVWinDevice* deviceOrNull);
    void switchCurrentDevice (QVWinDevice* device, bool restartHost);
    void restoreCurrentDevice();
    void storeCurrentDevice();
    void startStreaming (bool discardNotices);
    void stopStreaming();
    bool isStreaming() const { return streaming; }

    void setClient (DeviceManagerClient* c) { client = c; }
    win32::HWND getWindow() const { return window; }
    const char* getWindowClassName() const { return windowClassName; }

    static bool readPerformanceMode (QVDeviceManager* manager, PerformanceMode& out);
    static bool writePerformanceMode (QVDeviceManager* manager, const PerformanceMode& mode);
    static bool readDefaultBufferSize (QVDeviceManager* manager, DefaultBufferSize& out);
    static bool writeDefaultBufferSize (QVDeviceManager* manager, const DefaultBufferSize& value);
    // The 256 is not checked by the compiler, since an array parameter is a plain pointer; the
    // caller must supply that much room.
    static void getServiceParametersKeyPath (char out[256]);

    // The further identity of the maker's own vendor that takes the chip-family reset path.
    static constexpr uint16_t kResetPathVendor = 0x2B72, kResetPathProduct = 0x0001;

private:
    void onDeviceReset (QVWinDevice* device);
    bool onQueryRemove (uint32_t instance);
    // Static because Win32 calls a window procedure as a plain function, without an object.
    static win32::LRESULT windowProc (win32::HWND window, win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam);

    DeviceManagerClient* client = nullptr;
    QVWinDevice* currentDevice = nullptr;
    QVCollection devices;
    // Like engineMode, this has no default value and relies on the constructor to set it.
    StreamingOwner* driver;
    bool streaming = false;
    bool engineMode;
    uint16_t vendorFilter = 0, productFilter = 0;
    win32::HWND window = nullptr;
    win32::ATOM windowClass = 0;
    win32::HINSTANCE instance = nullptr;
    Mutex mutex;
    // Zeroed, so getWindowClassName gives an empty string until a name is written here.
    char windowClassName[96] = {};
};

} // namespace asio_client
