// Shared pieces of the client library's tests: a recording streaming owner, a temporary registry and a
// message pump for the calling thread.
#pragma once

#include "FakeDriver.h"

#include "asio_client/BufferBlock.h"
#include "asio_client/QVWinDevice.h"
#include "asio_common/AsioRegistry.h"
#include "win32/Registry.h"
#include "win32/Window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace asio_client::testing
{

inline constexpr const char* kTestSettingsKey = "SOFTWARE\\ASIO\\Tandemlink Test\\Settings";

class RecordingOwner : public StreamingOwner
{
public:
    RecordingOwner() : settings (kTestSettingsKey) { format = { 48000, 2, 2, 0, 24, 24 }; }

    uint32_t getStreamingBufferSize() override { return bufferSize; }
    const StreamFormat& getStreamFormat() override { return format; }
    asio_common::AsioRegistry* settingsRegistry() override { return &settings; }
    bool converterBufferSwitch (QVWinDevice*) override { return false; }
    void bufferSwitch (QVWinDevice* device, uint32_t frames) override
    {
        switches.push_back (frames);
        if (consume && device->clientBlock())
            device->clientBlock()->readPosition += frames;
        ++switchCount;
    }
    void onCurrentDeviceChanged (int request) override { changed.push_back (request); }
    void onDeviceSwitched() override { ++switched; }
    void onDeviceAdded() override { ++added; }
    void onDeviceRemoved() override { ++removed; }
    void onDeviceSettingsNotice() override { ++settingsNotices; }
    void onBufferSizeSettingsChanged() override { ++bufferNotices; }
    void onSampleRateChanged (QVWinDevice*, int rate) override { rates.push_back (rate); }
    void requestReset (bool) override { ++resets; }
    int start() override { return ++starts; }

    asio_common::AsioRegistry settings;
    StreamFormat format;
    uint32_t bufferSize = 256;
    bool consume = true;
    std::vector<uint32_t> switches;
    std::atomic<int> switchCount { 0 };
    std::vector<int> changed, rates;
    int switched = 0, added = 0, removed = 0, settingsNotices = 0, bufferNotices = 0, resets = 0, starts = 0;
};

// Points the registry at a folder of its own for one test.
struct TempRegistry
{
    std::filesystem::path folder;
    TempRegistry()
    {
        folder = std::filesystem::temp_directory_path() /
                 ("tl-client-" + std::to_string (::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all (folder);
        win32::RegistryStore::shared().setFolder (folder);
        win32::setRegistryElevated (true);
    }
    ~TempRegistry() { std::filesystem::remove_all (folder); }
};

// Dispatches what is queued for the calling thread.
inline int pumpMessages()
{
    int n = 0;
    win32::MSG msg;
    while (win32::PeekMessageA (&msg, nullptr, 0, 0, win32::PM_REMOVE))
    {
        win32::DispatchMessageA (&msg);
        ++n;
    }
    return n;
}

// Takes what is queued for the calling thread without dispatching it.
inline std::vector<win32::MSG> takeMessages()
{
    std::vector<win32::MSG> out;
    win32::MSG msg;
    while (win32::PeekMessageA (&msg, nullptr, 0, 0, win32::PM_REMOVE))
        out.push_back (msg);
    return out;
}

// A device of the fake driver, opened for streaming, and held by the test.
struct OpenDevice
{
    QVWinDevice* device;
    explicit OpenDevice (FakeDevice& d, win32::HWND window = nullptr, bool doOpen = true)
    {
        device = new QVWinDevice (window, QVString (d.path.c_str()), d.devInst, true);
        device->retain();
        EXPECT_TRUE (device->initialize());
        if (doOpen)
        {
            EXPECT_TRUE (device->open());
        }
    }
    ~OpenDevice() { device->QVObject::release(); }
    QVWinDevice* operator->() const { return device; }
};

} // namespace asio_client::testing
