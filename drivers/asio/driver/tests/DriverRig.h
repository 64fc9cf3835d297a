// A driver object on the scripted USB audio driver: a temporary registry, the fake driver with one
// device, a recording host and helpers to bring the object up to streaming.
#pragma once

#include "FakeDriver.h"

#include "asio_driver/QVAsioDriver.h"

#include "asio_client/QVWinDevice.h"
#include "asio_common/DriverIdentity.h"
#include "win32/Registry.h"
#include "win32/Sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace asio_driver::testing
{

using namespace asio_client::testing;

// Points the registry at a folder of its own for one test.
struct TempRegistry
{
    std::filesystem::path folder;
    TempRegistry()
    {
        // The process id and the running test's name keep test programs and tests that run side by
        // side apart. current_test_info() is null outside a test, so this must be built while one
        // runs, as a fixture member is.
        folder = std::filesystem::temp_directory_path() /
                 ("tl-asio-driver-" + std::to_string (::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all (folder);
        win32::RegistryStore::shared().setFolder (folder);
        win32::setRegistryElevated (true);
    }
    ~TempRegistry() { std::filesystem::remove_all (folder); }
};

// What the driver called back, and what the host does inside its buffer switch.
struct RecordingHost
{
    // The plain ASIO callbacks carry no context argument, so the static functions below find their
    // host here. The newest host wins, and with none set the callbacks do nothing or answer 0.
    static RecordingHost* current;
    std::vector<int32_t> switches;
    std::vector<int32_t> messages;
    std::vector<double> rates;
    int32_t timeInfoAnswer = 0;
    int32_t latencyAnswer = 1;
    std::function<void (int32_t)> onSwitch;

    RecordingHost() { current = this; }
    ~RecordingHost() { current = nullptr; }

    static void bufferSwitch (int32_t index, ASIOBool)
    {
        if (current)
        {
            current->switches.push_back (index);
            if (current->onSwitch)
                current->onSwitch (index);
        }
    }
    static void rateChanged (ASIOSampleRate rate)
    {
        if (current)
            current->rates.push_back (rate);
    }
    static int32_t message (int32_t selector, int32_t, void*, double*)
    {
        if (!current)
            return 0;
        current->messages.push_back (selector);
        if (selector == kAsioSupportsTimeInfo)
            return current->timeInfoAnswer;
        if (selector == kAsioLatenciesChanged)
            return current->latencyAnswer;
        return 1;
    }
    static ASIOTime* timeInfo (ASIOTime*, int32_t index, ASIOBool directProcess)
    {
        // Goes through bufferSwitch, so switches and onSwitch see a buffer switch whichever of the
        // two callbacks the driver uses.
        bufferSwitch (index, directProcess);
        return nullptr;
    }
    ASIOCallbacks callbacks { bufferSwitch, rateChanged, message, timeInfo };
    int count (int32_t selector) const
    {
        int n = 0;
        for (int32_t m : messages)
            n += m == selector;
        return n;
    }
};

inline std::atomic<uint32_t> gSteppedMs { 0 };
inline uint32_t steppedClock() { return gSteppedMs.load(); }

struct DriverRig : ::testing::Test
{
    // Members are built in this order and destroyed in reverse: the registry folder is in place
    // before the fake driver is installed, and is removed after it is gone.
    TempRegistry registry;
    InstalledDriver fake;
    RecordingHost host;
    QVAsioDriver* driver = nullptr;

    DriverRig()
    {
        win32::takeDebugOutput();
        QVAsioDriver::setClockForTesting (steppedClock);
    }
    ~DriverRig() override
    {
        // The object goes first, while the fake device, host callbacks and registry it may use
        // still exist; members are destroyed only after this body. The release pairs with the
        // AddRef in make().
        if (driver)
            driver->NonDelegatingRelease();
        QVAsioDriver::setClockForTesting (nullptr);
        asio_common::resetIdentityForTesting();
    }

    // The model profile names no channel counts, so the device's own counts hold.
    static void withoutProfileCounts()
    {
        asio_common::ModelProfile* p = asio_common::getModelProfile (nullptr);
        p->inputs = p->outputs = -1;
    }

    FakeDevice& addDevice (uint32_t in = 2, uint32_t out = 2, uint32_t devInst = 5)
    {
        FakeDevice& d = fake.driver.add ("\\\\?\\usb#vid_1935&pid_000c#" + std::to_string (devInst), devInst);
        d.offer (in, out, { 24 });
        d.state.channels = { 48000, in, out, 1, 24, 24 };
        // The ring is not set up with zero channels: a device without inputs gets 2 here, so
        // addDevice (0, 2) still has a two-channel ring.
        AudioSM::init (d.block->mAudio, in ? in : 2, 0, 48000, 0);
        return d;
    }

    QVAsioDriver* make()
    {
        // Overwrites the pointer without releasing the earlier object; a test that makes several
        // releases the old one first.
        driver = new QVAsioDriver (nullptr, nullptr);
        driver->NonDelegatingAddRef();
        return driver;
    }

    asio_client::QVWinDevice* device() const { return driver ? driver->currentDevice() : nullptr; }

    // init, buffers for every channel of both directions, start; the driver then waits for frames.
    std::vector<ASIOBufferInfo> bringUp (int32_t bufferSize, int32_t inputs = 2, int32_t outputs = 2)
    {
        if (!driver)
            make();
        EXPECT_EQ (driver->init (nullptr), 1);
        std::vector<ASIOBufferInfo> infos;
        // Inputs come first, then outputs: with 2 and 2 the list is input 0, input 1, output 0,
        // output 1, which fixes the index of each channel in the returned vector.
        for (int32_t i = 0; i < inputs; ++i)
            infos.push_back ({ 1, i, { nullptr, nullptr } });
        for (int32_t i = 0; i < outputs; ++i)
            infos.push_back ({ 0, i, { nullptr, nullptr } });
        EXPECT_EQ (driver->createBuffers (infos.data(), int32_t (infos.size()), bufferSize, &host.callbacks), ASE_OK);
        EXPECT_EQ (driver->start(), ASE_OK);
        EXPECT_TRUE (device() && device()->isStreaming());
        if (device() && device()->clientBlock())
            device()->clientBlock()->readPosition = 0;
        return infos;
    }

    // The driver's ring holds frames beyond the client's read position.
    void offerFrames (uint32_t frames)
    {
        // Works on the first device added, so that must be the one streaming; device() and its
        // client block must exist.
        FakeDevice& d = *fake.driver.devices.front();
        const uint32_t read = device()->clientBlock()->readPosition;
        // Sets the lead over the reader rather than adding to it: with the reader at 64, 128
        // frames give 192, and a repeated call without reading changes nothing.
        d.block->mAudio.mWritePosition = read + frames;
        d.block->mAudio.mWriteOffset = 0;
    }

    uint32_t outputPosition() const { return device()->clientBlock()->ring.mWritePosition; }

    static int linesWith (const std::vector<std::string>& lines, const std::string& text)
    {
        int n = 0;
        // A line holding the text twice still counts once.
        for (const std::string& l : lines)
            n += l.find (text) != std::string::npos;
        return n;
    }
};

} // namespace asio_driver::testing
