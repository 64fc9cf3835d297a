// Arrivals and removals that the device host reports become DBT_DEVNODES_CHANGED for every top-level
// window, as Windows broadcasts them after any change of its device tree.
#include "win32/DevhostProtocol.h"
#include "win32/Device.h"
#include "win32/Window.h"

#include <mutex>
#include <string>

namespace win32
{

namespace
{
std::mutex gLock;
int gRegistration = 0;
std::string gSocket; // the device host the registration listens to
} // namespace

bool startDeviceChangeBroadcast()
{
    std::lock_guard<std::mutex> lock (gLock);
    const std::string socket = devhost::socketPath();
    if (gRegistration != 0 && socket == gSocket)
        return true;
    if (gRegistration != 0)
        UnregisterDeviceNotification (gRegistration); // another device host since
    gRegistration = 0;
    const DWORD error = GetLastError();
    // The all-zero class stands for every interface class.
    const GUID anyClass {};
    const int id = RegisterDeviceNotification (anyClass, [] (const DeviceChange&)
                                               { PostMessageA (HWND_BROADCAST, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0); });
    // A host that cannot be reached is no error of the window being created.
    SetLastError (error);
    gRegistration = id;
    gSocket = socket;
    return id != 0;
}

} // namespace win32
