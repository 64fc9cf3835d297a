#pragma once
// The ten notices a processor keeps for the user (engine, instrument, host buffer, power plan,
// synchronisation), decided from one snapshot of what the processor knows.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>

namespace HostChecks
{
constexpr int numNotifications = 10;
constexpr int supportedEngineProtocol = 2;
constexpr int supportedDeviceProtocol = 112;
constexpr int maxDeviceLatencyFrames = 5000;

struct Inputs
{
    int liveHostType = 0;
    bool isCubaseHost = false;
    bool hostBlockMismatch = false;
    int hostBlockSize = 0;
    bool bufferNotificationDismissed = false;
    bool powerPlanNotificationDismissed = false;
    bool powerPlanThrottles = false;
    int deviceLatency = 0;
    bool hasEngineConnection = false;
    int engineProtocolVersion = 0;
    uint64_t wantedDeviceUid = 0;
    bool wantedDeviceListed = false;
    int deviceProtocolVersion = 0;
    /** The instrument protocol the processor speaks (the synthesizers' and the drum machine's by default). */
    int supportedDeviceProtocol = HostChecks::supportedDeviceProtocol;
    bool autoSelectEnabled = true;
    bool deviceOpen = false;
    int pendingReadRequests = 0;
    double msSinceCreation = 0.0;
};

/** Notice 1 to 10: shown for these inputs? */
bool isShown (int number, const Inputs& in);
/** Notice 1 to 10: its text for these inputs. */
juce::String getText (int number, const Inputs& in);

/** True when the power plan may throttle the processor: the CPU frequency governor is not
    "performance", or cannot be read. The reader returns the governor's name, false on failure. */
bool powerPlanThrottles (const std::function<bool (juce::String&)>& readGovernor);
/** The governor of the first CPU from the system's CPU frequency interface. */
bool readCpuGovernor (juce::String& governor);
} // namespace HostChecks
