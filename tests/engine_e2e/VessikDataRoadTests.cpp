// VessikPlugin in tools/vst2_host against the engine on the device host with a simulated Vessik: a
// host parameter change reaches the instrument as a realtime write of its sound, a knob turned on the
// instrument reaches the plug-in's parameter.
#include "EngineRig.h"
#include "HostRunner.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

using namespace enginee2e;

namespace
{
std::vector<std::string> split (const std::string& text, char by)
{
    std::vector<std::string> out;
    std::stringstream s (text);
    for (std::string part; std::getline (s, part, by);)
        out.push_back (part);
    return out;
}

} // namespace

TEST (VessikDataRoad, HostParameterChangesReachTheInstrumentAndKnobTurnsReachThePlugin)
{
    if (!enginePortFree (30000))
        TL_SKIP_OR_FAIL_ON_BUSY_PORT ("port 46000 is in use (another engine runs)");
    EngineRig rig ("vessik", 0x1a2b3c4d5e6f0401ull);
    ASSERT_TRUE (rig.hostReady());
    ASSERT_TRUE (rig.startMaster());
    InteractiveHost host ({ TL_VESSIK_PLUGIN, "--rate", "48000", "--block", "256", "--realtime", "-" },
                          pluginHostEnvironment (rig.homeFolder()));
    ASSERT_TRUE (host.running());

    // "T2 Osc1 Level": a sound's parameter (data type 5) of track 1, transmit number 61.
    const auto params = host.command ("params", 30000);
    ASSERT_TRUE (params.has_value());
    int level = -1;
    for (const auto& line : *params)
    {
        const auto f = split (line, '\t');
        if (f.size() > 3 && f[0] == "param" && f[2] == "T2 Osc1 Level")
            level = std::stoi (f[1]);
    }
    ASSERT_GE (level, 0);

    // The plug-in finds the listed instrument on its own: a set value reaches it once it did, as
    // {track 1, transmit 61, value}.
    const std::string item = "5 1 0001003d";
    std::string received;
    int attempt = 0;
    const bool answered = waitFor (
        [&]
        {
            // Another value each time: a value the plug-in already holds sends nothing.
            const char* value = ++attempt % 2 ? " 0.5" : " 0.25";
            if (!host.command ("set-param " + std::to_string (level) + value, 10000) || !host.command ("idle 5", 10000))
                return false;
            received = rig.control ("writes 1");
            return received.find (item) != std::string::npos;
        },
        30000);
    ASSERT_TRUE (answered) << received << rig.slaveLog();

    // The knob at 16384 on the instrument: the host sees 16384 of the parameter's 32512.
    ASSERT_EQ (rig.control ("turn 1 5 1 61 16384"), "ok");
    const auto seen = host.command ("wait-param " + std::to_string (level) + " 0.503937 5000", 10000);
    ASSERT_TRUE (seen.has_value());
    bool matched = false;
    for (const auto& line : *seen)
        matched = matched || line.rfind ("param\t" + std::to_string (level) + "\t", 0) == 0;
    EXPECT_TRUE (matched);
}

TEST (VessikDataRoad, EachPlugInConnectsToItsOwnModelOnly)
{
    if (!enginePortFree (30000))
        TL_SKIP_OR_FAIL_ON_BUSY_PORT ("port 46000 is in use (another engine runs)");
    EngineRig rig ("vessik", 0x1a2b3c4d5e6f0402ull);
    ASSERT_TRUE (rig.hostReady());
    ASSERT_EQ (rig.control ("attach ombrel,uid=1a2b3c4d5e6f0602"), "port 2");
    ASSERT_TRUE (rig.startMaster());

    struct Case
    {
        const char* plugin;
        const char* port;
        const char* otherPort;
    };
    // "T1 Osc1 Coarse Tune" (transmit 57) of track 0.
    const std::string item = "5 0 00000039";
    for (const auto& c : { Case { TL_OMBREL_PLUGIN, "2", "1" }, Case { TL_VESSIK_PLUGIN, "1", "2" } })
    {
        SCOPED_TRACE (c.plugin);
        const auto otherBefore = rig.control (std::string ("writes ") + c.otherPort);
        InteractiveHost host ({ c.plugin, "--rate", "48000", "--block", "256", "--realtime", "-" },
                              pluginHostEnvironment (rig.homeFolder()));
        ASSERT_TRUE (host.running());
        int attempt = 0;
        std::string received;
        const bool answered = waitFor (
            [&]
            {
                const char* value = ++attempt % 2 ? " 0.5" : " 0.25";
                if (!host.command (std::string ("set-param 0") + value, 10000) || !host.command ("idle 5", 10000))
                    return false;
                received = rig.control (std::string ("writes ") + c.port);
                return received.find (item) != std::string::npos;
            },
            30000);
        ASSERT_TRUE (answered) << received << rig.slaveLog();
        EXPECT_EQ (rig.control (std::string ("writes ") + c.otherPort), otherBefore);
    }
}
