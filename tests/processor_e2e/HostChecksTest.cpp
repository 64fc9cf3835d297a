#include "ProcessorRig.h"

#include "plugin_base/HostChecks.h"

namespace tltest
{
namespace
{
HostChecks::Inputs healthy()
{
    HostChecks::Inputs in;
    in.liveHostType = HostType::AbletonLive10;
    in.hostBlockSize = 256;
    in.hasEngineConnection = true;
    in.engineProtocolVersion = 2;
    in.wantedDeviceUid = 7;
    in.wantedDeviceListed = true;
    in.deviceProtocolVersion = 112;
    in.msSinceCreation = 60000.0;
    return in;
}
} // namespace

TEST (HostChecks, EachNoticeShowsExactlyWhenItsConditionHolds)
{
    struct Case
    {
        const char* what;
        std::function<void (HostChecks::Inputs&)> change;
        int shown; // the only notice shown, 0 for none
        const char* textPart;
    };
    const Case cases[] = {
        { "all well", [] (auto&) {}, 0, "" },
        { "Live at 512", [] (auto& in) { in.hostBlockSize = 512; }, 1, "buffer size is 512 samples" },
        { "Logic at 512",
          [] (auto& in)
          {
              in.liveHostType = HostType::AppleLogic;
              in.hostBlockSize = 512;
          },
          0, "" },
        { "Logic at 1024",
          [] (auto& in)
          {
              in.liveHostType = HostType::AppleLogic;
              in.hostBlockSize = 1024;
          },
          1, "Process Buffer Range" },
        { "Cubase mismatch",
          [] (auto& in)
          {
              in.liveHostType = HostType::SteinbergCubase10;
              in.isCubaseHost = true;
              in.hostBlockMismatch = true;
          },
          1, "ASIO guard" },
        { "buffer dismissed",
          [] (auto& in)
          {
              in.hostBlockSize = 2048;
              in.bufferNotificationDismissed = true;
          },
          0, "" },
        { "throttled", [] (auto& in) { in.powerPlanThrottles = true; }, 2, "'High Performance'" },
        { "engine latency", [] (auto& in) { in.deviceLatency = 5001; }, 3, "re-plug the USB cable" },
        { "no engine yet",
          [] (auto& in)
          {
              in.engineProtocolVersion = 0;
              in.wantedDeviceUid = 0;
              in.msSinceCreation = 999.0;
          },
          0, "" },
        { "no engine",
          [] (auto& in)
          {
              in.engineProtocolVersion = 0;
              in.hasEngineConnection = false;
              in.msSinceCreation = 1000.0;
          },
          4, "Cannot connect" },
        { "engine protocol 3", [] (auto& in) { in.engineProtocolVersion = 3; }, 5,
          "protocol version (2) is incompatible with the Tandemlink Engine's protocol version (3)" },
        { "paired device gone", [] (auto& in) { in.wantedDeviceListed = false; }, 6, "disconnected" },
        { "device 113", [] (auto& in) { in.deviceProtocolVersion = 113; }, 7, "update the Tandemlink suite to" },
        { "device 111", [] (auto& in) { in.deviceProtocolVersion = 111; }, 7, "update the device's OS to" },
        // The sampler and the effects processor speak protocol 110: their instrument at 110 is well.
        { "110 against 110",
          [] (auto& in)
          {
              in.supportedDeviceProtocol = 110;
              in.deviceProtocolVersion = 110;
          },
          0, "" },
        { "112 against 110",
          [] (auto& in)
          {
              in.supportedDeviceProtocol = 110;
              in.deviceProtocolVersion = 112;
          },
          7, "update the Tandemlink suite to" },
        { "109 against 110",
          [] (auto& in)
          {
              in.supportedDeviceProtocol = 110;
              in.deviceProtocolVersion = 109;
          },
          7, "update the device's OS to" },
        { "none selected, 6 s",
          [] (auto& in)
          {
              in.wantedDeviceUid = 0;
              in.autoSelectEnabled = false;
              in.msSinceCreation = 6999.0;
          },
          0, "" },
        { "none selected, 7 s",
          [] (auto& in)
          {
              in.wantedDeviceUid = 0;
              in.autoSelectEnabled = false;
              in.msSinceCreation = 7000.0;
          },
          8, "No device is selected" },
        { "auto-selecting", [] (auto& in) { in.wantedDeviceUid = 0; }, 9, "auto-select" },
        { "synchronising",
          [] (auto& in)
          {
              in.deviceOpen = true;
              in.pendingReadRequests = 3;
          },
          10, "Synchronizing" },
    };
    for (const auto& c : cases)
    {
        auto in = healthy();
        c.change (in);
        for (int n = 1; n <= HostChecks::numNotifications; ++n)
            EXPECT_EQ (HostChecks::isShown (n, in), n == c.shown) << c.what << ": notice " << n;
        if (c.shown != 0)
        {
            EXPECT_TRUE (HostChecks::getText (c.shown, in).contains (c.textPart)) << c.what << ": " << HostChecks::getText (c.shown, in);
        }
    }
}

TEST (HostChecks, PowerPlanFailuresCountAsThrottling)
{
    EXPECT_TRUE (HostChecks::powerPlanThrottles ([] (juce::String&) { return false; }));
    EXPECT_TRUE (HostChecks::powerPlanThrottles (
        [] (juce::String& g)
        {
            g = "powersave";
            return true;
        }));
    EXPECT_FALSE (HostChecks::powerPlanThrottles (
        [] (juce::String& g)
        {
            g = "performance\n";
            return true;
        }));
}

TEST (HostChecks, ProcessorNoticesFollowTheProcessorAndOutliveItSafely)
{
    double nowMs = 0.0; // set below
    ProcessorRigSetup setup;
    ProcessorRig rig (setup);
    auto& p = *rig.processor;
    p.setNotificationClock ([&] { return nowMs; });
    p.setPowerPlanQuery ([] { return false; });
    const auto notices = p.getHostNotifications();
    ASSERT_EQ (notices.size(), 10u);
    EXPECT_EQ (notices[0]->getButtons(), Notification::Buttons::Dismiss);
    EXPECT_FALSE (notices[9]->isPersistent());

    // No engine: the connection notice only once a second has passed since creation (the processor
    // was created on the real clock: the injected one starts there).
    const double created = juce::Time::getMillisecondCounterHiRes();
    nowMs = created;
    EXPECT_EQ (notices[3]->getTimerFunction()(), Notification::TimerFunctionResult::Dismiss);
    nowMs = created + 1500.0;
    EXPECT_EQ (notices[3]->getTimerFunction()(), Notification::TimerFunctionResult::Show);
    EXPECT_TRUE (notices[3]->getText().startsWith ("Cannot connect to the Tandemlink Engine."));

    // Dismissing the buffer notice sets its preference.
    notices[0]->show();
    notices[0]->setResponse (Notification::Response::Dismiss);
    EXPECT_TRUE (rig.preferences->getBufferSizeNotificationDismissed());

    rig.processor.reset();
    EXPECT_EQ (notices[3]->getText(), "ERROR");
    EXPECT_EQ (notices[3]->getTimerFunction()(), Notification::TimerFunctionResult::Dismiss);
}
} // namespace tltest
