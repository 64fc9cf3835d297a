/*
 * Decides which numbered notices apply to the plugin's present situation and words them for the
 * user. isShown and getText switch over the same numbers and read the same Inputs snapshot, so a
 * new notice needs a case in both. Neither keeps state; dismissals and elapsed time arrive in the
 * snapshot. The two governor functions work out whether the processor may be throttled.
 */
#include "plugin_base/HostChecks.h"

#include "plugin_base/HostType.h"

namespace HostChecks
{
namespace
{
bool bufferProblem (const Inputs& in)
{
    // The limit itself is still accepted: 256 samples pass and 257 do not, while Logic may go up
    // to 512.
    const int limit = in.liveHostType == HostType::AppleLogic ? 512 : 256;
    return (in.isCubaseHost && in.hostBlockMismatch) || in.hostBlockSize > limit;
}
} // namespace

bool isShown (int number, const Inputs& in)
{
    switch (number)
    {
        // Only notices 1 and 2 can be dismissed; the others stay for as long as their condition
        // holds.
        case 1: return !in.bufferNotificationDismissed && bufferProblem (in);
        case 2: return !in.powerPlanNotificationDismissed && in.powerPlanThrottles;
        case 3: return in.deviceLatency > maxDeviceLatencyFrames;
        // A protocol version of 0 counts as no working connection, even when a connection exists.
        // The first second is left out so that a normal start does not raise the notice. Notice 5
        // needs a nonzero version, so the two never show together.
        case 4: return in.msSinceCreation >= 1000.0 && (!in.hasEngineConnection || in.engineProtocolVersion == 0);
        case 5: return in.hasEngineConnection && in.engineProtocolVersion != 0 && in.engineProtocolVersion != supportedEngineProtocol;
        // Notices 6 and 7 need a wanted device and exclude each other by whether it is listed; 8
        // and 9 need none and exclude each other by auto-select.
        case 6: return in.engineProtocolVersion != 0 && in.wantedDeviceUid != 0 && !in.wantedDeviceListed;
        case 7:
            return in.engineProtocolVersion != 0 && in.wantedDeviceUid != 0 && in.wantedDeviceListed &&
                   in.deviceProtocolVersion != in.supportedDeviceProtocol;
        // Seven seconds pass before the user is asked to choose, whereas notice 9 appears at once.
        case 8: return in.msSinceCreation >= 7000.0 && !in.autoSelectEnabled && in.engineProtocolVersion != 0 && in.wantedDeviceUid == 0;
        case 9: return in.autoSelectEnabled && in.engineProtocolVersion != 0 && in.wantedDeviceUid == 0;
        case 10: return in.deviceOpen && in.pendingReadRequests > 0;
        default: return false;
    }
}

// Does not check isShown: a known number gets its text even when its condition is false.
juce::String getText (int number, const Inputs& in)
{
    switch (number)
    {
        case 1:
            // The mismatch is tested first, so it supplies the text when the block is also too
            // large.
            if (in.isCubaseHost && in.hostBlockMismatch)
                return HostType::isCubase (in.liveHostType)
                           ? "Cubase seems to run with ASIO guard enabled. Please disable ASIO Guard in Device Setup menu!"
                           : "Your host doesn't use the buffer size it has reported to us. Please disable any additional plugin buffering "
                             "settings.";
            if (in.liveHostType != HostType::AppleLogic)
                return "Your host audio buffer size is " + juce::String (in.hostBlockSize) +
                       " samples. It is recommended that you use 256 samples or lower. Please re-configure your host.";
            return "Please set the Process Buffer Range setting to Low in Logic. The medium and large settings are not supported.";
        case 2:
            return "Tandemlink performs better if you change your Windows power plan to 'High Performance', or disable CPU throttling in "
                   "your current plan.";
        case 3: return "There's a problem with the Tandemlink Engine. Please re-plug the USB cable for this device.";
        case 4:
            return "Cannot connect to the Tandemlink Engine. Please start the Tandemlink Engine, as it is required in order to communicate "
                   "with the devices.";
        case 5:
            return "The plugin's protocol version (" + juce::String (supportedEngineProtocol) +
                   ") is incompatible with the Tandemlink Engine's protocol version (" + juce::String (in.engineProtocolVersion) +
                   "). Please reinstall the Tandemlink suite.";
        case 6: return "The paired device is disconnected! Connect and power on this device, or unpair it to select another device.";
        case 7:
            // The side with the lower version must be updated: device 5 against supported 4 names
            // the suite, device 3 names the device's OS.
            return juce::String ("The paired device has an incompatible OS version! Please shut down your DAW and update the ") +
                   (in.deviceProtocolVersion > in.supportedDeviceProtocol ? "Tandemlink suite" : "device's OS") + " to a later version.";
        case 8:
            return "No device is selected. If you have multiple devices available, please select your specific device in the options tab!";
        case 9: return "Attempting to auto-select a device. Please make sure your device is connected and powered on.";
        case 10: return "Synchronizing with the device. Please wait, this may take a short while.";
        default: return "ERROR";
    }
}

bool powerPlanThrottles (const std::function<bool (juce::String&)>& readGovernor)
{
    juce::String governor;
    // A missing reader or a failed read counts as throttling, so the doubtful case leads to the
    // advice.
    if (!readGovernor || !readGovernor (governor))
        return true;
    return governor.trim() != "performance";
}

bool readCpuGovernor (juce::String& governor)
{
    const juce::File file ("/sys/devices/system/cpu/cpu0/cpufreq/scaling_governor");
    if (!file.existsAsFile())
        return false;
    // Only the first core's governor is read. An absent or empty file gives false, which
    // powerPlanThrottles turns into true.
    governor = file.loadFileAsString().trim();
    return governor.isNotEmpty();
}
} // namespace HostChecks
