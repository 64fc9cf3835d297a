// The user-mode side of the kernel drivers' device interface: present interfaces of a class, opening
// an interface path (with a suffix such as "\IO_ASIO"), device-control requests, driver memory mapped
// into this process, events a driver can set, and arrival/removal notifications. The calls reach the
// device host over its socket (see DevhostProtocol.h); a failure sets the last error and the last
// NTSTATUS of the calling thread.
#pragma once

#include "win32/LastError.h"
#include "win32/NtStatus.h"
#include "win32/Sync.h"
#include "win32/Types.h"

#include <cstddef>
#include <cstring>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace win32
{

struct GUID
{
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
inline bool operator== (const GUID& a, const GUID& b) { return std::memcmp (&a, &b, sizeof (GUID)) == 0; }

inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE> (~uintptr_t (0));

// The NTSTATUS of the calling thread's last device call (0 after a success).
NTSTATUS lastNtStatus();

struct DeviceInterfaceDetail
{
    std::string DevicePath;
    DWORD DevInst;
};
// The present interfaces of a class, in the host's order (SetupAPI's present-interface list and detail).
// False when the device host cannot be reached.
bool EnumerateDeviceInterfaces (const GUID& interfaceClass, std::vector<DeviceInterfaceDetail>& out);

// Opens an interface path plus optional suffix; INVALID_HANDLE_VALUE on failure.
HANDLE CreateFileA (const char* path);
// A device-control request. With a non-null `bytesReturned` the driver's byte count is stored.
BOOL DeviceIoControl (HANDLE device, DWORD code, const void* input, DWORD inputLength, void* output, DWORD outputLength,
                      DWORD* bytesReturned, void* overlapped = nullptr);

// Events (CreateEventA of win32/Sync.h) are registered with the device host when it is reachable, so a
// client can hand them to a driver by handle value inside a request.
// A handle standing for the calling thread that can be handed to a driver (which may ask for a
// higher priority for it; the request is recorded by the device host, not applied). Close it with CloseHandle.
HANDLE CreateDeviceThreadHandle();
// Device, event and thread handles close with CloseHandle of win32/Sync.h.

// The local address of driver memory whose driver-side address a request returned; null when no
// mapping of this process covers [address, address + size).
void* MapDeviceMemory (uint64_t address, size_t size);
// Tests: run on the calling thread once a device control's reply has come in, before the call
// returns (to put another call between the two); null for none.
void setDeviceControlReplyHook (void (*hook)());

// Arrival and removal of interfaces of a class, delivered on a thread of the registration.
struct DeviceChange
{
    bool arrived;
    std::string DevicePath;
    DWORD DevInst;
};
using DeviceChangeCallback = std::function<void (const DeviceChange&)>;
// Returns a registration id (0 on failure).
int RegisterDeviceNotification (const GUID& interfaceClass, DeviceChangeCallback callback);
void UnregisterDeviceNotification (int id);

// A command to the device host's control interface ("attach korrim", "detach 1", ...); the answer
// text, or empty with false when refused or unreachable.
bool DevhostControl (const std::string& command, std::string& answer);

// Forgets the connection (tests point TANDEMLINK_DEVHOST_SOCKET elsewhere, then reconnect).
void ResetDevhostConnection();

} // namespace win32
