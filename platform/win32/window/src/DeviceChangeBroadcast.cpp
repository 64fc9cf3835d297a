// Arrivals and removals that the device host reports become DBT_DEVNODES_CHANGED for every top-level
// window, as Windows broadcasts them after any change of its device tree.
#include "ProcessState.h"
#include "win32/DevhostProtocol.h"
#include "win32/Device.h"
#include "win32/Window.h"

#include <mutex>
#include <string>

namespace win32
{

namespace
{
// One registration per process, whichever module's windows come first.
struct Broadcast
{
    std::mutex lock;
    int registration = 0;
    void (*unregister) (int) = nullptr; // of the module that registered: ids are its own
    std::string socket;                 // the device host the registration listens to
};

Broadcast& broadcast()
{
    static Broadcast& b = detail::processShared<Broadcast> ("win32.window.broadcast");
    return b;
}
} // namespace

bool startDeviceChangeBroadcast()
{
    auto& b = broadcast();
    std::lock_guard<std::mutex> lock (b.lock);
    const std::string socket = devhost::socketPath();
    if (b.registration != 0 && socket == b.socket)
        return true;
    if (b.registration != 0)
        b.unregister (b.registration); // another device host since
    b.registration = 0;
    const DWORD error = GetLastError();
    // The all-zero class stands for every interface class.
    const GUID anyClass {};
    const int id = RegisterDeviceNotification (anyClass, [] (const DeviceChange&)
                                               { PostMessageA (HWND_BROADCAST, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0); });
    // A host that cannot be reached is no error of the window being created.
    SetLastError (error);
    b.registration = id;
    b.unregister = &UnregisterDeviceNotification;
    b.socket = socket;
    return id != 0;
}

} // namespace win32
