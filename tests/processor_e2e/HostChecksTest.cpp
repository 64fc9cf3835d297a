/*
 * Checks the ten notices a plugin can show its user, first as plain logic and then through a live
 * processor. The logic tests start from inputs in which nothing is wrong, change a few fields and
 * ask isShown and getText about notices by number, from 1 to 10. A separate test covers how a
 * power plan reading is judged, including a failed one. The last test takes the notices from a
 * processor, moves time with an injected clock and goes on using them after the processor is
 * destroyed. In the processor's list, notice n sits at index n - 1.
 */
#include "ProcessorRig.h"

#include "plugin_base/HostChecks.h"

namespace tltest
{
namespace
{
// Baseline that raises no notice, so a case's own changes decide what shows. The 256 samples are
// the most that the buffer text recommends, and 60000 ms lies well past the 1000 ms and 7000 ms
// waits probed below. Fields not set here keep their defaults, and the cases lean on them:
// auto-select is on and the supported device protocol is 112. A newly added condition has to be
// satisfied here too, or "all well" fails.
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
        // A fragment is enough here, but it has to tell apart the variants of one notice, such as
        // the two remedies of notice 7.
        const char* textPart;
    };
    const Case cases[] = {
        { "all well", [] (auto&) {}, 0, "" },
        { "Live at 512", [] (auto& in) { in.hostBlockSize = 512; }, 1, "buffer size is 512 samples" },
        { "Logic at 512",
          [] (auto& in)
          {
              // Logic tolerates a larger buffer than Live: 512 raises notice 1 for Live and
              // nothing here, while 1024 does.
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
              // The buffer size stays at 256, so the mismatch alone has to raise notice 1.
              in.liveHostType = HostType::SteinbergCubase10;
              in.isCubaseHost = true;
              in.hostBlockMismatch = true;
          },
          1, "ASIO guard" },
        { "buffer dismissed",
          [] (auto& in)
          {
              // In Live 512 samples already raise notice 1, so at 2048 it is the dismissal that
              // keeps it hidden.
              in.hostBlockSize = 2048;
              in.bufferNotificationDismissed = true;
          },
          0, "" },
        { "throttled", [] (auto& in) { in.powerPlanThrottles = true; }, 2, "'High Performance'" },
        { "engine latency", [] (auto& in) { in.deviceLatency = 5001; }, 3, "re-plug the USB cable" },
        { "no engine yet",
          [] (auto& in)
          {
              // Version 0 must not count as a mismatch with the plugin's version 2, or notice 5
              // would show. With no device wanted, notices 8 and 9 have to stay hidden as well.
              in.engineProtocolVersion = 0;
              in.wantedDeviceUid = 0;
              in.msSinceCreation = 999.0;
          },
          0, "" },
        { "no engine",
          [] (auto& in)
          {
              // Notice 4 has to stand alone: the version is 0 here too, and notice 5 must not join
              // it.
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
              // Device protocol 112 is well in the baseline but too new against 110, so the check
              // must compare with supportedDeviceProtocol and not with a constant. The side that
              // is behind gets the update: here the suite, at 109 the device.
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
              // With auto-select off, notice 8 takes the place of notice 9 and has a wait of its
              // own. The limit is inclusive: 6999 ms shows nothing, 7000 ms shows the notice.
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
        // A fresh copy for each case, so that no change leaks into the next one.
        auto in = healthy();
        c.change (in);
        // Asking about every number also catches a change that raises a second notice. Numbering
        // starts at 1, so with c.shown at 0 the comparison is false for each n and all notices
        // must be hidden.
        for (int n = 1; n <= HostChecks::numNotifications; ++n)
            EXPECT_EQ (HostChecks::isShown (n, in), n == c.shown) << c.what << ": notice " << n;
        if (c.shown != 0)
        {
            EXPECT_TRUE (HostChecks::getText (c.shown, in).contains (c.textPart)) << c.what << ": " << HostChecks::getText (c.shown, in);
        }
    }
}

// getText is asked regardless of isShown: several rows pass the healthy inputs unchanged, although
// their notice would not show. Rows change inputs just where the wording depends on them, for
// notices 1, 5 and 7.
TEST (HostChecks, TextsOfTheTenNotices)
{
    struct Row
    {
        int number;
        std::function<void (HostChecks::Inputs&)> change;
        const char* text;
    };
    const Row rows[] = {
        { 1,
          [] (auto& in)
          {
              in.liveHostType = HostType::SteinbergCubase10;
              in.isCubaseHost = true;
              in.hostBlockMismatch = true;
          },
          "Cubase seems to run with ASIO guard enabled. Please disable ASIO Guard in Device Setup menu!" },
        { 1,
          [] (auto& in)
          {
              // The live host type is still Live, so the mismatch gets the general wording even
              // with isCubaseHost set. The ASIO guard wording needs the Cubase host type of the
              // row above.
              in.isCubaseHost = true;
              in.hostBlockMismatch = true;
          },
          "Your host doesn't use the buffer size it has reported to us. Please disable any additional plugin buffering settings." },
        { 1, [] (auto& in) { in.hostBlockSize = 512; },
          "Your host audio buffer size is 512 samples. It is recommended that you use 256 samples or lower. Please re-configure your "
          "host." },
        { 1,
          [] (auto& in)
          {
              in.liveHostType = HostType::AppleLogic;
              in.hostBlockSize = 1024;
          },
          "Please set the Process Buffer Range setting to Low in Logic. The medium and large settings are not supported." },
        { 2, [] (auto&) {},
          "Tandemlink performs better if you change your Windows power plan to 'High Performance', or disable CPU throttling in your "
          "current plan." },
        { 3, [] (auto&) {}, "There's a problem with the Tandemlink Engine. Please re-plug the USB cable for this device." },
        { 4, [] (auto&) {},
          "Cannot connect to the Tandemlink Engine. Please start the Tandemlink Engine, as it is required in order to communicate with the "
          "devices." },
        { 5, [] (auto& in) { in.engineProtocolVersion = 3; },
          "The plugin's protocol version (2) is incompatible with the Tandemlink Engine's protocol version (3). Please reinstall the "
          "Tandemlink suite." },
        { 6, [] (auto&) {}, "The paired device is disconnected! Connect and power on this device, or unpair it to select another device." },
        { 7, [] (auto& in) { in.deviceProtocolVersion = 113; },
          "The paired device has an incompatible OS version! Please shut down your DAW and update the Tandemlink suite to a later "
          "version." },
        { 7, [] (auto& in) { in.deviceProtocolVersion = 111; },
          "The paired device has an incompatible OS version! Please shut down your DAW and update the device's OS to a later version." },
        { 8, [] (auto&) {},
          "No device is selected. If you have multiple devices available, please select your specific device in the options tab!" },
        { 9, [] (auto&) {}, "Attempting to auto-select a device. Please make sure your device is connected and powered on." },
        { 10, [] (auto&) {}, "Synchronizing with the device. Please wait, this may take a short while." },
    };
    for (const auto& r : rows)
    {
        auto in = healthy();
        r.change (in);
        EXPECT_EQ (HostChecks::getText (r.number, in), juce::String (r.text)) << "notice " << r.number;
    }

    // Type and buttons, notice by notice (types: 0 error, 2 warning, 3 info; buttons: 0 none, 6 dismiss).
    ProcessorRig rig;
    const auto notices = rig.processor->getHostNotifications();
    // Fatal on purpose: the loop below indexes ten entries.
    ASSERT_EQ (notices.size(), 10u);
    const std::pair<int, int> kinds[] = {
        { 2, 6 }, { 2, 6 }, { 0, 0 }, { 0, 0 }, { 0, 0 }, { 2, 0 }, { 0, 0 }, { 3, 0 }, { 3, 0 }, { 3, 0 }
    };
    for (size_t i = 0; i < 10; ++i)
    {
        EXPECT_EQ (static_cast<int> (notices[i]->getType()), kinds[i].first) << "notice " << i + 1;
        EXPECT_EQ (static_cast<int> (notices[i]->getButtons()), kinds[i].second) << "notice " << i + 1;
    }
}

// The callable fills in the plan's name and returns whether it could be read. A failed read counts
// as throttling, and so does "powersave". "performance" passes even with a newline at its end, so
// the name cannot be compared byte for byte.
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
    // Declared before the rig because the clock lambda holds a reference to it: locals are
    // destroyed in reverse order, so the variable outlives the processor that calls the lambda.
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
    // This reading is taken shortly after the real creation, so the processor's age is small but
    // not exactly zero. Adding 1500 ms later gives an age of at least 1500 ms, clear of the limit.
    nowMs = created;
    EXPECT_EQ (notices[3]->getTimerFunction()(), Notification::TimerFunctionResult::Dismiss);
    nowMs = created + 1500.0;
    EXPECT_EQ (notices[3]->getTimerFunction()(), Notification::TimerFunctionResult::Show);
    EXPECT_TRUE (notices[3]->getText().startsWith ("Cannot connect to the Tandemlink Engine."));

    // Dismissing the buffer notice sets its preference.
    notices[0]->show();
    notices[0]->setResponse (Notification::Response::Dismiss);
    EXPECT_TRUE (rig.preferences->getBufferSizeNotificationDismissed());

    // The clock still stands at 1500 ms, where this notice answered Show a moment ago. A Dismiss
    // now can only come from the processor being gone, so notices must notice its end before they
    // touch it.
    rig.processor.reset();
    EXPECT_EQ (notices[3]->getText(), "ERROR");
    EXPECT_EQ (notices[3]->getTimerFunction()(), Notification::TimerFunctionResult::Dismiss);
}
} // namespace tltest
