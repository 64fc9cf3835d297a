// The control panel's way to the USB driver: the present interfaces of its class, opening an
// interface file, device controls and closing. The process uses the platform's device calls unless a
// test or tool installs another implementation.
#pragma once

#include "win32/Device.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// {F6960B6C-24CC-4323-881B-32364113ED92}
constexpr win32::GUID kUsbDriverInterfaceClass = { 0xF6960B6C, 0x24CC, 0x4323, { 0x88, 0x1B, 0x32, 0x36, 0x41, 0x13, 0xED, 0x92 } };

struct InterfaceEntry
{
    std::string devicePath;
    uint32_t deviceInstance = 0;
};

class DeviceIo
{
public:
    virtual ~DeviceIo() = default;
    // False when the list cannot be had; the entries in the host's order.
    virtual bool enumerate (const win32::GUID& interfaceClass, std::vector<InterfaceEntry>& out) = 0;
    // INVALID_HANDLE_VALUE on failure.
    virtual win32::HANDLE open (const std::string& path) = 0;
    virtual bool ioctl (win32::HANDLE handle, uint32_t code, const void* input, uint32_t inputLength, void* output, uint32_t outputLength,
                        uint32_t* bytesReturned) = 0;
    virtual void close (win32::HANDLE handle) = 0;
    // Arrival and removal of interfaces of the class, reported from any thread; a registration id, or
    // 0 when there is none (the caller then rescans only when told to).
    virtual int subscribe (const win32::GUID&, std::function<void()>) { return 0; }
    virtual void unsubscribe (int) {}
};

// The implementation in use (the platform's unless one was installed).
DeviceIo& deviceIo();
// Installs an implementation (not owned); null puts the platform's back. Returns the previous one.
DeviceIo* setDeviceIo (DeviceIo* io);
