// A stand-in slave for the connector tests. It takes the slave command line and does what
// TL_ENGINE_CHILD_MODE says: "exit" ends at once, "hang" never ends, "heartbeat" connects to
// 127.0.0.1:TL_ENGINE_CHILD_PORT and sends TL_ENGINE_CHILD_BEATS heartbeats (0: without end) every
// TL_ENGINE_CHILD_PERIOD_MS, then hangs.
#include "app/CommandLine.h"
#include "slave/IpcSlaveMasterConnection.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace
{
int envInt (const char* name, int fallback)
{
    const char* v = std::getenv (name);
    return v != nullptr ? std::atoi (v) : fallback;
}

void hang()
{
    for (;;)
        std::this_thread::sleep_for (std::chrono::seconds (1));
}

class NoClient : public SlaveMasterCommunicationIfc::Client
{
public:
    void onConnected() override {}
    void onConnectionLost() override {}
    void onBufferSizeChanged (uint32_t) override {}
};
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);
    const auto arguments = parseCommandLine (args);
    const char* modeText = std::getenv ("TL_ENGINE_CHILD_MODE");
    const std::string mode = modeText != nullptr ? modeText : "exit";
    if (mode == "hang")
        hang();
    if (mode != "heartbeat")
        return 0;

    juce::ScopedJuceInitialiser_GUI juce;
    NoClient client;
    IpcSlaveMasterConnection connection;
    connection.setClient (&client);
    if (!connection.connect ("127.0.0.1", envInt ("TL_ENGINE_CHILD_PORT", 0), 1000))
        return 2;
    connection.sendProtocolVersion();
    const int beats = envInt ("TL_ENGINE_CHILD_BEATS", 0);
    const int period = envInt ("TL_ENGINE_CHILD_PERIOD_MS", 100);
    for (int i = 0; beats == 0 || i < beats; ++i)
    {
        connection.sendHeartbeat (arguments.uid);
        std::this_thread::sleep_for (std::chrono::milliseconds (period));
    }
    hang();
}
