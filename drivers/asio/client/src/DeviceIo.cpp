#include "asio_client/DeviceIo.h"

#include "win32/VirtualMemory.h"

#include <atomic>

namespace asio_client
{

namespace
{
Win32DeviceIo gWin32;
std::atomic<DeviceIo*> gCurrent { nullptr };
} // namespace

DeviceIo& DeviceIo::current()
{
    DeviceIo* io = gCurrent.load();
    return io ? *io : gWin32;
}

DeviceIo* DeviceIo::install (DeviceIo* io) { return gCurrent.exchange (io); }

bool Win32DeviceIo::enumerate (const win32::GUID& interfaceClass, std::vector<InterfaceEntry>& out)
{
    out.clear();
    std::vector<win32::DeviceInterfaceDetail> list;
    if (!win32::EnumerateDeviceInterfaces (interfaceClass, list))
        return false;
    for (auto& d : list)
        out.push_back ({ d.DevicePath, d.DevInst });
    return true;
}

win32::HANDLE Win32DeviceIo::open (const std::string& path) { return win32::CreateFileA (path.c_str()); }

bool Win32DeviceIo::ioctl (win32::HANDLE handle, uint32_t code, const void* input, uint32_t inputLength, void* output,
                           uint32_t outputLength, uint32_t* bytesReturned)
{
    win32::DWORD n = 0;
    const bool ok = win32::DeviceIoControl (handle, code, input, inputLength, output, outputLength, &n) != 0;
    if (bytesReturned)
        *bytesReturned = n;
    return ok;
}

void Win32DeviceIo::close (win32::HANDLE handle) { win32::CloseHandle (handle); }

void* Win32DeviceIo::map (uint64_t address, size_t size) { return win32::MapDeviceMemory (address, size); }

// Zeroed pages lent to the device host, so that the driver sees what this process writes.
void* Win32DeviceIo::allocateShared (size_t bytes)
{
    return win32::VirtualAlloc (nullptr, bytes, win32::MEM_COMMIT | win32::MEM_RESERVE, win32::PAGE_READWRITE);
}

void Win32DeviceIo::freeShared (void* memory, size_t)
{
    if (memory)
        win32::VirtualFree (memory, 0, win32::MEM_RELEASE);
}

win32::HANDLE Win32DeviceIo::createThreadHandle() { return win32::CreateDeviceThreadHandle(); }

void Win32DeviceIo::closeThreadHandle (win32::HANDLE handle)
{
    if (handle)
        win32::CloseHandle (handle);
}

} // namespace asio_client
