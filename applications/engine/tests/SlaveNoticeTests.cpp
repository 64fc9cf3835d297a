// The slave's periods and address as the program uses them, the driver's USB messages by number, and
// the reports the master refuses.
#include "SlaveRig.h"

#include <gtest/gtest.h>

using namespace enginetest;

// Checks the default periods and master address of a slave, the log text for each USB message
// number, and what is logged when the master refuses a report. The report tests run a started rig,
// provoke reports through timer 1, an editor connection and USB message 7, and then read the log
// capture. Messages are handled as jobs, so waitJobs has to come between sending one and looking
// at the log.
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
    // The array index is the message number, so the order of the texts is what is tested: code 3
    // must log USBMSG_LatencyChanged.
    for (uint32_t code = 0; code < 8; ++code)
    {
        rig.driver->sendUsbMessage (code);
        rig.waitJobs();
        EXPECT_TRUE (rig.capture.contains (spdlog::level::debug, texts[code])) << code;
    }
    // This has to precede code 8, the first number past the table, which logs this very text.
    EXPECT_FALSE (rig.capture.contains ("Unhandled usb message"));
    rig.driver->sendUsbMessage (8);
    rig.waitJobs();
    EXPECT_TRUE (rig.capture.contains (spdlog::level::warn, "Unhandled usb message"));
}

TEST (SlaveReports, EachReportTheMasterRefusesIsLoggedAsAnError)
{
    SlaveRig rig;
    // Set before start, because the first name report is already sent there and must be refused
    // too.
    rig.master->refuses = true;
    rig.build();
    rig.start();
    rig.client->runTimer (1);
    EditorSocket plugin (rig.basePort);
    ASSERT_TRUE (rig.waitCounts (1, 0));
    // The second status report is only sent once the measurement is over; without this wait the
    // count of 2 below would not be reached.
    ASSERT_TRUE (rig.stepUntilMeasured());
    rig.waitJobs();
    rig.driver->sendUsbMessage (7); // the device's name changed
    rig.waitJobs();

    struct Row
    {
        const char* text;
        size_t times;
    };
    const Row rows[] = {
        { "Failed to send DeviceNameMessage", 2 }, // at the start and on the name change
        { "Failed to send TandemlinkProtocolVersionMessage", 1 },
        { "Failed to send SlaveProcessStatusMessage", 2 }, // measuring, then normal
        { "Failed to send DeviceAttachedMessage", 1 },
        { "Failed to send NumberOfClientsMessage", 1 },
    };
    for (const auto& r : rows)
    {
        EXPECT_TRUE (rig.capture.contains (spdlog::level::err, r.text)) << r.text;
        EXPECT_EQ (rig.capture.count (r.text), r.times) << r.text;
    }
    // Timer 1 also runs on its own every 5 s, so the heartbeat may have failed more than once.
    EXPECT_TRUE (rig.capture.contains (spdlog::level::err, "Failed to send IPC HeartbeatMessage to master process"));
    EXPECT_TRUE (rig.capture.contains (spdlog::level::err, "DeviceOsVersionMessage"));
}

TEST (SlaveReports, InTestModeARefusedReportIsNotLogged)
{
    SlaveRig rig ({ .testMode = true });
    rig.master->refuses = true;
    rig.build();
    rig.start();
    rig.client->runTimer (1);
    EditorSocket plugin (rig.basePort);
    ASSERT_TRUE (rig.waitCounts (1, 0));
    rig.driver->sendUsbMessage (7);
    rig.waitJobs();
    // The reports must still have been attempted; otherwise the empty log below would prove
    // nothing.
    for (const char* what : { "os", "name", "protocol", "status", "clients", "heartbeat" })
        EXPECT_GE (rig.master->count (what), 1) << what;
    EXPECT_EQ (rig.capture.count ("Failed to send"), 0u);
}
