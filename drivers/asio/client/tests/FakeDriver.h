// A scripted USB audio driver behind the client library's device-I/O seam: present interfaces, files,
// the device controls the library sends (each checked for its size, as the driver does), the driver
// block and a record of every call.
#pragma once

#include "asio_client/ClientRecords.h"
#include "asio_client/DeviceIo.h"

#include "usbdriver/DeviceData.h"

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace asio_client::testing
{

struct FakeDevice
{
    std::string path;
    uint32_t devInst = 1;
    std::string vendor = "Zandorix", product = "Korrim", serial = "KR-0001";
    DeviceDataRecord data {};
    StreamSettings state {};
    uint32_t interfaceVersion = kQvInterfaceVersion;
    uint32_t systemAudio = 1;
    uint64_t deviceId = 0x1122334455667788ull;
    ChannelMaps channelMap {};
    int32_t hidStatus = 0;
    uint8_t hidValue = 0x5A;
    bool usb2 = true;
    bool openFails = false, streamOpenFails = false;
    PerformanceMode performance {};
    DefaultBufferSize bufferSize {};
    uint32_t streamingModeSupported = 0, streamingMode = 0;
    uint32_t exclusiveOwner = 0;
    int32_t asyncOpenStatus = 0;
    bool triggersFail = false;
    std::unique_ptr<QvDriverSMBlock> block;
    ClientBlock* attached = nullptr;
    uint64_t notification = 0;

    explicit FakeDevice (std::string p = "\\\\?\\usb#korrim#1", uint32_t inst = 1);
    // A device whose only configuration streams the given channels at 48000 Hz and these widths.
    void offer (uint32_t inChannels, uint32_t outChannels, std::vector<uint8_t> bits, uint32_t rateMaskBit = 2, uint8_t configurations = 1);
};

struct Call
{
    win32::HANDLE handle;
    uint32_t code;
    uint32_t inputLength, outputLength;
    uint32_t dispatchRequest;    // first word of a 260-byte record
    std::vector<uint8_t> record; // output bytes as sent (record passed as output buffer)
    bool streaming;
};

class FakeDriver : public DeviceIo
{
public:
    FakeDriver();
    ~FakeDriver() override;

    FakeDevice& add (std::string path, uint32_t devInst);
    void unplug (uint32_t devInst);
    FakeDevice* find (uint32_t devInst);

    bool enumerate (const win32::GUID& interfaceClass, std::vector<InterfaceEntry>& out) override;
    win32::HANDLE open (const std::string& path) override;
    bool ioctl (win32::HANDLE handle, uint32_t code, const void* input, uint32_t inputLength, void* output, uint32_t outputLength,
                uint32_t* bytesReturned) override;
    void close (win32::HANDLE handle) override;
    void* map (uint64_t address, size_t size) override;
    void* allocateShared (size_t bytes) override;
    void freeShared (void* memory, size_t bytes) override;
    win32::HANDLE createThreadHandle() override;
    void closeThreadHandle (win32::HANDLE) override {}

    std::vector<Call> calls();
    void clearCalls();
    size_t count (uint32_t code);
    int openFiles();

    // Runs before the scripted answer; a value replaces it.
    std::function<std::optional<bool> (const Call&, void* output)> intercept;
    std::function<void (win32::HANDLE)> onClose;

    std::vector<std::unique_ptr<FakeDevice>> devices;
    bool mapFails = false;
    std::recursive_mutex lock;

private:
    struct File
    {
        FakeDevice* device;
        bool streaming;
    };
    std::map<uintptr_t, File> mFiles;
    uintptr_t mNext = 0x1000;
    std::vector<Call> mCalls;
};

// Installs a fake for the lifetime of a test.
struct InstalledDriver
{
    FakeDriver driver;
    InstalledDriver() { DeviceIo::install (&driver); }
    ~InstalledDriver() { DeviceIo::install (nullptr); }
};

} // namespace asio_client::testing
