// The buffer switch on a stepped device: skips, the outputReady handshake and the rate-conversion
// path with its frame counts.
#include "DriverRig.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace asio_driver;
using namespace asio_driver::testing;
using namespace asio_client;

namespace
{

using BufferSwitch = DriverRig;

TEST_F (BufferSwitch, AHostFarBehindLosesBuffersUntilSixtyFourRemain)
{
    addDevice();
    bringUp (256);
    // The ring holds 16,384 frames: after the 14 skips the device still has 64 buffers.
    offerFrames (14 * 256 + 16384);
    const uint32_t before = outputPosition();
    driver->serveAvailableFrames (20000);
    EXPECT_EQ (driver->counters.skippedBuffers.load(), 14u);
    EXPECT_EQ (host.switches.size(), 64u);
    // Every buffer, skipped or not, went to the device; the halves alternate.
    EXPECT_EQ (outputPosition() - before, 78u * 256);
    EXPECT_EQ (device()->availableFrames(), 0u);
    for (size_t i = 1; i < host.switches.size(); ++i)
        EXPECT_NE (host.switches[i], host.switches[i - 1]);
    driver->stop();
}

TEST_F (BufferSwitch, OutputReadyInsideEverySwitchNeverWaits)
{
    addDevice();
    bringUp (128);
    std::vector<ASIOError> answers;
    host.onSwitch = [&] (int32_t) { answers.push_back (driver->outputReady()); };
    for (int i = 0; i < 6; ++i)
    {
        offerFrames (128);
        driver->serveAvailableFrames (device()->availableFrames());
    }
    EXPECT_EQ (answers, (std::vector<ASIOError> { ASE_NotPresent, ASE_OK, ASE_OK, ASE_OK, ASE_OK, ASE_OK }));
    EXPECT_EQ (driver->counters.outputTimeouts.load(), 0u);
    EXPECT_EQ (linesWith (win32::takeDebugOutput(), "timeout"), 0);
    // A new start begins the handshake again.
    driver->stop();
    ASSERT_EQ (driver->start(), ASE_OK);
    EXPECT_EQ (driver->outputReady(), ASE_NotPresent);
    driver->stop();
}

// The wait's clock stands still, so only the other thread's call can end a switch's wait: every one
// of the five switches is served by it, however late the thread runs. (A call that never comes
// would still end the wait after two real seconds, so that a fault fails instead of hanging.)
std::atomic<int64_t> gHandshakeStart { 0 };
uint64_t frozenHandshakeClock()
{
    const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now().time_since_epoch()).count();
    return now - gHandshakeStart.load() > 2000000000 ? uint64_t (now) : uint64_t (gHandshakeStart.load());
}

TEST_F (BufferSwitch, OutputReadyFromAnotherThreadReleasesTheWaitingSwitch)
{
    addDevice();
    bringUp (128);
    EXPECT_EQ (driver->outputReady(), ASE_NotPresent);
    EXPECT_EQ (driver->outputReady(), ASE_OK);
    std::mutex m;
    std::condition_variable cv;
    int pending = 0;
    bool quit = false;
    std::vector<uint32_t> positionAtCall;
    std::thread other (
        [&]
        {
            std::unique_lock<std::mutex> lock (m);
            for (;;)
            {
                cv.wait (lock, [&] { return pending > 0 || quit; });
                if (pending == 0)
                    return;
                --pending;
                lock.unlock();
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
                const uint32_t at = outputPosition();
                driver->outputReady();
                lock.lock();
                positionAtCall.push_back (at);
                cv.notify_all();
            }
        });
    host.onSwitch = [&] (int32_t)
    {
        std::lock_guard<std::mutex> g (m);
        ++pending;
        cv.notify_all();
    };
    win32::takeDebugOutput();
    std::vector<uint32_t> before;
    for (int i = 0; i < 5; ++i)
    {
        offerFrames (128);
        before.push_back (outputPosition());
        gHandshakeStart =
            std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now().time_since_epoch()).count();
        QVAsioDriver::setHandshakeClockForTesting (frozenHandshakeClock);
        driver->serveAvailableFrames (device()->availableFrames());
        QVAsioDriver::setHandshakeClockForTesting (nullptr);
        EXPECT_EQ (outputPosition(), before.back() + 128);
        // The switch returned after the other thread's call: that call is recorded next.
        std::unique_lock<std::mutex> lock (m);
        cv.wait_for (lock, std::chrono::seconds (5), [&] { return pending == 0 && positionAtCall.size() == before.size(); });
    }
    {
        std::lock_guard<std::mutex> g (m);
        quit = true;
        cv.notify_one();
    }
    other.join();
    // Each half reached the device only after the call, and no wait timed out.
    EXPECT_EQ (positionAtCall, before);
    EXPECT_EQ (driver->counters.outputTimeouts.load(), 0u);
    EXPECT_EQ (linesWith (win32::takeDebugOutput(), "QVAsioDriver::doBufferSwitch ... timeout"), 0);
    driver->stop();
}

TEST_F (BufferSwitch, AHostThatStopsCallingOutputReadyCostsThreeMillisecondsAndALinePerBuffer)
{
    addDevice();
    bringUp (128);
    EXPECT_EQ (driver->outputReady(), ASE_NotPresent);
    EXPECT_EQ (driver->outputReady(), ASE_OK);
    win32::takeDebugOutput();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 4; ++i)
    {
        offerFrames (128);
        driver->serveAvailableFrames (device()->availableFrames());
    }
    const auto spent = std::chrono::steady_clock::now() - t0;
    EXPECT_EQ (host.switches.size(), 4u);
    EXPECT_EQ (driver->counters.outputTimeouts.load(), 4u);
    EXPECT_GE (spent, std::chrono::milliseconds (4 * 3 - 1));
    EXPECT_EQ (linesWith (win32::takeDebugOutput(), "QVAsioDriver::doBufferSwitch ... timeout"), 4);
    driver->stop();
}

TEST_F (BufferSwitch, AHostThatNeverCallsOutputReadyIsNeverWaitedFor)
{
    addDevice();
    bringUp (128);
    EXPECT_EQ (driver->outputReady(), ASE_NotPresent); // state 1: one call only
    for (int i = 0; i < 4; ++i)
    {
        offerFrames (128);
        driver->serveAvailableFrames (device()->availableFrames());
    }
    EXPECT_EQ (driver->counters.outputTimeouts.load(), 0u);
    EXPECT_EQ (driver->outputReadyStateValue(), 1);
    driver->stop();
}

TEST_F (BufferSwitch, TimeInfoHostsGetTheTimeCallAndCustomSwitchesReplaceTheHost)
{
    addDevice();
    host.timeInfoAnswer = 1;
    bringUp (64);
    offerFrames (64);
    gSteppedMs += 10;
    driver->serveAvailableFrames (device()->availableFrames());
    EXPECT_EQ (host.switches.size(), 1u);
    ASIOSamples position {};
    ASIOTimeStamp stamp {};
    EXPECT_EQ (driver->getSamplePosition (&position, &stamp), ASE_OK);
    EXPECT_EQ (position.lo, 64u);
    driver->stop();
}

TEST_F (BufferSwitch, ChangingTheConversionRateWhileRunningIsRefused)
{
    addDevice();
    bringUp (256);
    win32::takeDebugOutput();
    EXPECT_FALSE (driver->setArsSampleRate (44100));
    EXPECT_EQ (linesWith (win32::takeDebugOutput(), "ERROR QVAsioDriver::setArsSampleRate while running"), 1);
    driver->stop();
    EXPECT_FALSE (driver->setArsSampleRate (88200));
    EXPECT_TRUE (driver->setArsSampleRate (96000));
    EXPECT_TRUE (driver->setArsSampleRate (0));
}

struct ConversionCase
{
    double hostRate;
    int32_t bufferSize;
    uint32_t hostSwitches;
};

TEST_F (BufferSwitch, ConvertedHostsGetWholeBuffersAndTheDeviceGetsChunksOfThirtyTwo)
{
    const ConversionCase cases[] = { { 96000, 512, 3 }, { 44100, 256, 3 }, { 44100, 4096, 2 }, { 96000, 4096, 2 } };
    for (const ConversionCase& c : cases)
    {
        SCOPED_TRACE (std::to_string (int (c.hostRate)) + " Hz, " + std::to_string (c.bufferSize));
        if (driver)
        {
            driver->stop();
            driver->NonDelegatingRelease();
            driver = nullptr;
        }
        fake.driver.devices.clear();
        host.switches.clear();
        addDevice();
        make();
        ASSERT_EQ (driver->init (nullptr), 1);
        ASSERT_EQ (driver->setSampleRate (c.hostRate), ASE_OK);
        bringUp (c.bufferSize);
        ASSERT_EQ (driver->getArsRate(), int32_t (c.hostRate));
        // One device chunk at a time, until the host has had its buffers.
        uint32_t chunks = 0, outBefore = 0;
        std::vector<uint64_t> outPerSwitch;
        uint64_t lastOut = 0;
        while (host.switches.size() < c.hostSwitches && chunks < 4000)
        {
            offerFrames (32);
            const size_t seen = host.switches.size();
            outBefore = outputPosition();
            driver->converterBufferSwitch (device());
            ++chunks;
            if (host.switches.size() > seen)
            {
                const uint64_t out = driver->counters.deviceChunksOut.load();
                EXPECT_EQ (outputPosition() - outBefore, uint32_t ((out - lastOut) * 32));
                outPerSwitch.push_back (out - lastOut);
                lastOut = out;
            }
        }
        ASSERT_EQ (host.switches.size(), c.hostSwitches);
        EXPECT_EQ (driver->counters.droppedInputChunks.load(), 0u);
        EXPECT_EQ (driver->counters.droppedHostBuffers.load(), 0u);
        // A host buffer is B samples, which become B x 48000 / rate device frames, in chunks of 32
        // (the remainder waits in the queue for the next switch).
        const double deviceFrames = c.bufferSize * 48000.0 / c.hostRate;
        for (size_t i = 1; i < outPerSwitch.size(); ++i)
            EXPECT_NEAR (double (outPerSwitch[i]) * 32, deviceFrames, 32.0) << i;
        if (c.hostRate == 96000 && c.bufferSize == 512)
        {
            for (size_t i = 1; i < outPerSwitch.size(); ++i)
                EXPECT_EQ (outPerSwitch[i], 8u) << i;
        }
    }
    driver->stop();
}

} // namespace
