// KorrimPlugin in tools/vst2_host against the engine on the device host: a host parameter change
// reaches the simulated instrument as a realtime write, a knob turned on the instrument reaches the
// plug-in's parameter.
#include "EngineRig.h"
#include "PluginHost.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace enginee2e;

namespace
{
TEST (EngineDataRoad, HostParameterChangesReachTheInstrumentAndKnobTurnsReachThePlugin)
{
    if (!enginePortFree (30000))
        TL_SKIP_OR_FAIL_ON_BUSY_PORT ("port 46000 is in use (another engine runs)");
    EngineRig rig;
    ASSERT_TRUE (rig.hostReady());
    ASSERT_TRUE (rig.startMaster());
    PluginHost host (rig.homeFolder(), TL_KORRIM_PLUGIN);
    ASSERT_TRUE (host.running());

    // Track 1's volume: data type 5 (a sound), index 0, transmit number 78.
    const auto params = host.command ("params", 30000);
    ASSERT_TRUE (params.has_value());
    int volume = -1;
    for (const auto& line : *params)
    {
        const auto f = split (line, '\t');
        if (f.size() > 3 && f[0] == "param" && f[2] == "T1 Volume")
            volume = std::stoi (f[1]);
    }
    ASSERT_GE (volume, 0);

    // The plug-in finds the listed Korrim on its own: a set value reaches the instrument once it did.
    const size_t before = lineCount (rig.control ("writes 1"));
    std::string received;
    int attempt = 0;
    bool answered = waitFor (
        [&]
        {
            // Another value each time: a value the plug-in already holds sends nothing.
            const char* value = ++attempt % 2 ? " 0.5" : " 0.25";
            if (!host.command ("set-param " + std::to_string (volume) + value, 10000) || !host.command ("idle 5", 10000))
                return false;
            const std::string writes = rig.control ("writes 1");
            if (lineCount (writes) <= before)
                return false;
            received = writes;
            return true;
        },
        30000);
    ASSERT_TRUE (answered) << rig.slaveLog();
    // The new write names the sound's data type.
    const auto lines = split (received, '\n');
    ASSERT_GT (lines.size(), before);
    EXPECT_EQ (lines[before].rfind ("5 ", 0), 0u) << received;

    // The knob at 100 of 127 on the instrument: the host sees 100/127.
    std::string last;
    EXPECT_TRUE (turnReachesHostParameter (
        host, [&] { return rig.control ("turn 1 5 0 78 " + std::to_string (100 * 256)) == "ok"; }, volume, 100.0 / 127.0, 10000, last))
        << last << "\n---- the instrument's transactions\n"
        << rig.control ("transactions 1") << "\n---- plug-in log\n"
        << rig.pluginLog ("Korrim_") << "\n---- slave log\n"
        << rig.slaveLog();
}
} // namespace
