// The slave's periods and address as the program uses them, and the driver's USB messages by number.
#include "SlaveRig.h"

#include <gtest/gtest.h>

using namespace enginetest;

TEST (SlaveTiming, TheProgramsPeriodsAndTheMastersAddress)
{
    const SlaveTiming t;
    EXPECT_EQ (t.masterHost, "127.0.0.1");
    EXPECT_EQ (t.masterPort, 46000);
    EXPECT_EQ (t.masterConnectTimeoutMs, 100);
    EXPECT_EQ (t.deviceHeartbeatPeriodMs, 3000); // timer 2
    EXPECT_EQ (t.deviceHeartbeatTimeoutS, 60.0);
    EXPECT_EQ (t.errorCounterPeriodMs, 5000);    // timer 3
    EXPECT_EQ (t.testCheckPeriodMs, 1000);       // timer 4
    EXPECT_EQ (t.testPacketPeriodMs, 10);        // timer 5
    EXPECT_EQ (t.testPaceTogglePeriodMs, 10000); // timer 6
    EXPECT_EQ (t.editorWaitMs, 10);
    EXPECT_EQ (t.writerBusyWaitMs, 10);
    EXPECT_EQ (t.writerRetryWaitMs, 1);
}

TEST (SlaveReports, EachUsbMessageIsKnownByItsNumber)
{
    SlaveRig rig;
    rig.build();
    rig.start();
    const char* texts[] = { "USBMSG_OtherClientAttached",       "USBMSG_OtherClientDetached",
                            "USBMSG_WakeupFromSleepMode",       "USBMSG_LatencyChanged",
                            "USBMSG_BufferSizeChange",          "USBMSG_SampleRateChanged",
                            "USBMSG_ZandorixChannelMapChanged", "USBMSG_ZandorixDeviceNameChanged" };
    for (uint32_t code = 0; code < 8; ++code)
    {
        rig.driver->sendUsbMessage (code);
        rig.waitJobs();
        EXPECT_TRUE (rig.capture.contains (spdlog::level::debug, texts[code])) << code;
    }
    EXPECT_FALSE (rig.capture.contains ("Unhandled usb message"));
    rig.driver->sendUsbMessage (8);
    rig.waitJobs();
    EXPECT_TRUE (rig.capture.contains (spdlog::level::warn, "Unhandled usb message"));
}
