// How the client library reaches the USB audio driver: present interfaces, files, device controls,
// driver memory mapped into this process and memory lent to the driver. The process-wide instance
// goes through platform/win32's device calls; tests install a scripted one.
#pragma once

#include "win32/Device.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace asio_client
{

struct InterfaceEntry
{
    std::string path;
    uint32_t devInst = 0;
};

class DeviceIo
{
public:
    virtual ~DeviceIo() = default;

    // False when the driver cannot be asked; out holds the present interfaces of the class.
    virtual bool enumerate (const win32::GUID& interfaceClass, std::vector<InterfaceEntry>& out) = 0;
    // INVALID_HANDLE_VALUE when the path cannot be opened.
    virtual win32::HANDLE open (const std::string& path) = 0;
    virtual bool ioctl (win32::HANDLE handle, uint32_t code, const void* input, uint32_t inputLength, void* output, uint32_t outputLength,
                        uint32_t* bytesReturned) = 0;
    virtual void close (win32::HANDLE handle) = 0;
    // The local address of driver memory whose driver-side address a request returned; null when not mapped.
    virtual void* map (uint64_t address, size_t size) = 0;
    // Zeroed memory that the driver may keep beyond one request (client block, asynchronous port).
    virtual void* allocateShared (size_t bytes) = 0;
    virtual void freeShared (void* memory, size_t bytes) = 0;
    // A handle of the calling thread that can be handed to the driver; null on failure.
    virtual win32::HANDLE createThreadHandle() = 0;
    virtual void closeThreadHandle (win32::HANDLE handle) = 0;
    // The address value by which the driver knows memory of this process.
    virtual uint64_t addressOf (const void* memory) { return uint64_t (reinterpret_cast<uintptr_t> (memory)); }

    // The process-wide instance (platform/win32 unless a test installed another).
    static DeviceIo& current();
    // Installs an instance (null: platform/win32 again); returns the one it replaces.
    static DeviceIo* install (DeviceIo* io);
};

// The platform/win32 implementation.
class Win32DeviceIo : public DeviceIo
{
public:
    bool enumerate (const win32::GUID& interfaceClass, std::vector<InterfaceEntry>& out) override;
    win32::HANDLE open (const std::string& path) override;
    bool ioctl (win32::HANDLE handle, uint32_t code, const void* input, uint32_t inputLength, void* output, uint32_t outputLength,
                uint32_t* bytesReturned) override;
    void close (win32::HANDLE handle) override;
    void* map (uint64_t address, size_t size) override;
    void* allocateShared (size_t bytes) override;
    void freeShared (void* memory, size_t bytes) override;
    win32::HANDLE createThreadHandle() override;
    void closeThreadHandle (win32::HANDLE handle) override;
};

} // namespace asio_client
