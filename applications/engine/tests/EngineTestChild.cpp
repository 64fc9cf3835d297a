// A stand-in slave for the connector tests. It takes the slave command line and does what
// TL_ENGINE_CHILD_MODE says: "exit" ends at once, "hang" never ends, "heartbeat" connects to
// 127.0.0.1:TL_ENGINE_CHILD_PORT and sends TL_ENGINE_CHILD_BEATS heartbeats (0: without end) every
// TL_ENGINE_CHILD_PERIOD_MS, then hangs; "spam" writes 4 MB to its output and ends.
#include "app/CommandLine.h"
#include "app/SlaveReportToken.h"
#include "slave/IpcSlaveMasterConnection.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdio>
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
    if (mode == "spam")
    {
        // Far more than a pipe holds: a reader-less pipe would block here for ever.
        const std::string line (1023, 'x');
        for (int i = 0; i < 2048; ++i)
        {
            std::fprintf (stdout, "%s\n", line.c_str());
            std::fprintf (stderr, "%s\n", line.c_str());
        }
        return 0;
    }
    if (mode != "heartbeat")
        return 0;

    juce::ScopedJuceInitialiser_GUI juce;
    NoClient client;
    IpcSlaveMasterConnection connection;
    connection.setClient (&client);
    // The master may start its server after its first slaves.
    bool connected = false;
    for (int attempt = 0; attempt < 50 && !connected; ++attempt)
    {
        connected = connection.connect ("127.0.0.1", envInt ("TL_ENGINE_CHILD_PORT", 0), 100);
        if (!connected)
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
    if (!connected)
        return 2;
    connection.sendProtocolVersion();
    connection.sendReportToken (arguments.uid, takeSlaveReportToken());
    const int beats = envInt ("TL_ENGINE_CHILD_BEATS", 0);
    const int period = envInt ("TL_ENGINE_CHILD_PERIOD_MS", 100);
    for (int i = 0; beats == 0 || i < beats; ++i)
    {
        connection.sendHeartbeat (arguments.uid);
        std::this_thread::sleep_for (std::chrono::milliseconds (period));
    }
    hang();
}
