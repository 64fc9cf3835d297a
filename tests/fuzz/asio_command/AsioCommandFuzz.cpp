// Fuzz target for the ASIO driver's private command record: any bytes as the record, run against a
// driver object on the scripted USB audio driver with one device. The caller's buffer address of the
// vendor-request commands is the caller's own pointer, so it is pointed at a buffer of the target.
#include "FakeDriver.h"

#include "asio_driver/CommandRecord.h"
#include "asio_driver/QVAsioDriver.h"

#include "com/ComServer.h"
#include "win32/Registry.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <unistd.h>

CFactoryTemplate* getFactoryTemplates() { return nullptr; }
int getFactoryTemplateCount() { return 0; }

namespace
{
namespace cr = asio_driver::command_record;

struct Rig
{
    asio_client::testing::FakeDriver fake;
    asio_driver::QVAsioDriver* driver = nullptr;
    uint8_t buffer[65536] = {};
    std::filesystem::path folder;

    Rig()
    {
        folder = std::filesystem::temp_directory_path() / ("tl-fuzz-asio-command-" + std::to_string (::getpid()));
        win32::RegistryStore::shared().setFolder (folder);
        win32::setRegistryElevated (true);
        asio_client::DeviceIo::install (&fake);
        auto& d = fake.add ("\\\\?\\usb#vid_1935&pid_000c#5", 5);
        d.offer (2, 2, { 24 });
        fake.add ("\\\\?\\usb#vid_1935&pid_000c#7", 7).offer (4, 4, { 24 });
        driver = new asio_driver::QVAsioDriver (nullptr, nullptr);
        driver->NonDelegatingAddRef();
        driver->init (nullptr);
    }
    ~Rig()
    {
        driver->NonDelegatingRelease();
        asio_client::DeviceIo::install (nullptr);
        std::error_code ignored;
        std::filesystem::remove_all (folder, ignored);
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static Rig rig;
    uint8_t record[cr::kRecordBytes] = {};
    std::memcpy (record, data, size < sizeof record ? size : sizeof record);
    // Mostly well-sized records, so that the commands are reached.
    if (size > 0 && (data[0] & 1) == 0)
    {
        const uint32_t n = cr::kRecordBytes;
        std::memcpy (record + cr::kSize, &n, 4);
    }
    uint32_t command = 0;
    std::memcpy (&command, record + cr::kCommand, 4);
    if (command == 13 || command == 14)
    {
        const uint64_t address = uint64_t (reinterpret_cast<uintptr_t> (rig.buffer));
        std::memcpy (record + cr::kBufferAddress, &address, 8);
    }
    if (command == 5)
        std::memset (record + cr::kFunction, 0, 16); // never streams here; keep the switch function null
    rig.driver->runCommand (record);
    rig.driver->future (asio_driver::kSelectorCommand, size >= cr::kRecordBytes ? record : nullptr);
    return 0;
}
