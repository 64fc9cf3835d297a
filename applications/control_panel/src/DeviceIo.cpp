#include "control_panel/DeviceIo.h"

#include "win32/Sync.h"

namespace
{
class PlatformDeviceIo : public DeviceIo
{
public:
    bool enumerate (const win32::GUID& interfaceClass, std::vector<InterfaceEntry>& out) override
    {
        std::vector<win32::DeviceInterfaceDetail> details;
        if (!win32::EnumerateDeviceInterfaces (interfaceClass, details))
            return false;
        out.clear();
        for (auto& d : details)
            out.push_back (InterfaceEntry { d.DevicePath, d.DevInst });
        return true;
    }
    win32::HANDLE open (const std::string& path) override { return win32::CreateFileA (path.c_str()); }
    bool ioctl (win32::HANDLE handle, uint32_t code, const void* input, uint32_t inputLength, void* output, uint32_t outputLength,
                uint32_t* bytesReturned) override
    {
        win32::DWORD returned = 0;
        const bool ok = win32::DeviceIoControl (handle, code, input, inputLength, output, outputLength, &returned) != 0;
        if (bytesReturned)
            *bytesReturned = returned;
        return ok;
    }
    void close (win32::HANDLE handle) override { win32::CloseHandle (handle); }
    int subscribe (const win32::GUID& interfaceClass, std::function<void()> changed) override
    {
        return win32::RegisterDeviceNotification (interfaceClass, [changed] (const win32::DeviceChange&) { changed(); });
    }
    void unsubscribe (int id) override { win32::UnregisterDeviceNotification (id); }
};

PlatformDeviceIo& platformDeviceIo()
{
    static PlatformDeviceIo io;
    return io;
}

DeviceIo* installed = nullptr;
} // namespace

DeviceIo& deviceIo() { return installed ? *installed : platformDeviceIo(); }

DeviceIo* setDeviceIo (DeviceIo* io)
{
    DeviceIo* previous = installed;
    installed = io;
    return previous;
}
