// The driver object's lifecycle: buffers prepared, streaming started, and the ways back, including
// hosts that change it from inside their own buffer switch.
#include "DriverRig.h"

using namespace asio_driver;
using namespace asio_driver::testing;
using namespace asio_client;

namespace
{

struct Lifecycle : DriverRig
{
    // A restarted device reads from the start of the ring again.
    void restart()
    {
        ASSERT_EQ (driver->start(), ASE_OK);
        ASSERT_TRUE (device()->isStreaming());
        device()->clientBlock()->readPosition = 0;
    }
    void serve (uint32_t frames)
    {
        offerFrames (frames);
        driver->serveAvailableFrames (device()->availableFrames());
    }
};

TEST_F (Lifecycle, EachStepBackUndoesExactlyItsOwnStep)
{
    addDevice();
    bringUp (64);
    EXPECT_TRUE (driver->isPrepared());
    EXPECT_TRUE (driver->isRunning());

    // stop leaves the buffers: start again works and begins with the first half.
    serve (64);
    serve (64);
    serve (64);
    EXPECT_EQ (host.switches, (std::vector<int32_t> { 0, 1, 0 }));
    ASSERT_EQ (driver->stop(), ASE_OK);
    EXPECT_FALSE (driver->isRunning());
    EXPECT_TRUE (driver->isPrepared());
    EXPECT_FALSE (device()->isStreaming());
    serve (64);
    EXPECT_EQ (host.switches.size(), 3u);
    restart();
    serve (64);
    EXPECT_EQ (host.switches.back(), 0);

    // A second start while running also begins with the first half.
    serve (64);
    EXPECT_EQ (host.switches.back(), 1);
    restart();
    serve (64);
    EXPECT_EQ (host.switches.back(), 0);

    // disposeBuffers ends both: no switch, no start, no message to the forgotten host.
    ASSERT_EQ (driver->disposeBuffers(), ASE_OK);
    EXPECT_FALSE (driver->isPrepared());
    EXPECT_FALSE (driver->isRunning());
    EXPECT_FALSE (device()->isStreaming());
    const size_t messages = host.messages.size();
    EXPECT_EQ (driver->start(), ASE_NotPresent);
    driver->requestReset (true);
    EXPECT_EQ (host.messages.size(), messages);
    const int32_t* list = nullptr;
    EXPECT_EQ (driver->activeInputs (&list), 0);
    EXPECT_EQ (driver->activeOutputs (&list), 0);
}

TEST_F (Lifecycle, NewBuffersWhileRunningStopTheStreamFirst)
{
    addDevice (4, 4);
    bringUp (64);
    serve (64);
    ASIOBufferInfo infos[] = { { 1, 3, {} }, { 0, 0, {} } };
    ASSERT_EQ (driver->createBuffers (infos, 2, 128, &host.callbacks), ASE_OK);
    EXPECT_FALSE (driver->isRunning());
    EXPECT_FALSE (device()->isStreaming());
    const int32_t* list = nullptr;
    ASSERT_EQ (driver->activeInputs (&list), 1);
    EXPECT_EQ (list[0], 3);

    // A failed creation over working buffers leaves none behind.
    ASIOBufferInfo bad[] = { { 1, 0, {} }, { 1, -1, {} } };
    EXPECT_EQ (driver->createBuffers (bad, 2, 128, &host.callbacks), ASE_InvalidParameter);
    EXPECT_FALSE (driver->isPrepared());
    EXPECT_EQ (driver->activeInputs (&list), 0);
    EXPECT_EQ (driver->start(), ASE_NotPresent);
}

// The switch in progress ends without touching the device, and no further buffer is served.
void endInsideTheSwitch (Lifecycle& rig, bool dispose)
{
    rig.addDevice();
    rig.bringUp (64);
    rig.host.onSwitch = [&] (int32_t) { dispose ? rig.driver->disposeBuffers() : rig.driver->stop(); };
    const uint32_t before = rig.outputPosition();
    rig.offerFrames (4 * 64);
    rig.driver->serveAvailableFrames (rig.device()->availableFrames());
    EXPECT_EQ (rig.host.switches.size(), 1u);
    EXPECT_EQ (rig.outputPosition(), before);
    EXPECT_FALSE (rig.driver->isRunning());
    EXPECT_EQ (rig.driver->isPrepared(), !dispose);
    rig.host.onSwitch = nullptr;
}

TEST_F (Lifecycle, AHostMayStopInsideItsSwitch) { endInsideTheSwitch (*this, false); }
TEST_F (Lifecycle, AHostMayDisposeItsBuffersInsideItsSwitch) { endInsideTheSwitch (*this, true); }

} // namespace
