// The FM synthesizer on the engine and the device host with a simulated Faltrum: FaltrumPlugin in
// tools/vst2_host, whose track 1 amp volume reaches the instrument as its realtime write and follows
// the knob turned there; and a processor in this process, whose realtime states follow the private
// data the instrument sends beside its audio.
#include "EngineRig.h"
#include "PluginHost.h"

#include "plugin_base/Faltrum/FaltrumAudioProcessor.h"

#include "sim_faltrum/SimFaltrumPrivateData.h"
#include "storage_common/StorageOutput.h"
#include "support/FakeGlobalPreferences.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include <unistd.h>

using namespace enginee2e;

namespace
{
std::vector<std::string> lines (const std::string& text)
{
    std::vector<std::string> out;
    std::stringstream s (text);
    for (std::string l; std::getline (s, l);)
        out.push_back (l);
    return out;
}

/** The host parameter's index and current value from the host's "params" lines ("param\tindex\tname\tvalue..."). */
int parameterIndex (const std::vector<std::string>& params, const std::string& name)
{
    for (const auto& line : params)
    {
        std::vector<std::string> f;
        std::stringstream s (line);
        for (std::string part; std::getline (s, part, '\t');)
            f.push_back (part);
        if (f.size() > 3 && f[0] == "param" && f[2] == name)
            return std::stoi (f[1]);
    }
    return -1;
}
} // namespace

TEST (EngineFaltrumDataRoad, AmpVolumeReachesTheInstrumentAndTheKnobMovesTheHostParameter)
{
    if (!enginePortFree (30000))
        TL_SKIP_OR_FAIL_ON_BUSY_PORT ("port 46000 is in use (another engine runs)");
    EngineRig rig ("faltrum", 0x464c000000000000ull | (uint64_t)::getpid());
    ASSERT_TRUE (rig.hostReady());
    ASSERT_TRUE (rig.startMaster());

    const auto& home = rig.homeFolder();
    InteractiveHost host ({ TL_FALTRUM_PLUGIN, "--rate", "48000", "--block", "256", "--realtime", "-" }, pluginHostEnvironment (home));
    ASSERT_TRUE (host.running());
    const auto params = host.command ("params", 30000);
    ASSERT_TRUE (params.has_value());
    const int volume = parameterIndex (*params, "T1 Amp Volume");
    ASSERT_GE (volume, 0);

    // The plug-in finds the Faltrum on its own; a set value reaches it once it did: data type 5,
    // argument 0, words {0, 78, value}.
    const size_t before = lines (rig.control ("writes 1")).size();
    std::string written;
    int attempt = 0;
    const bool arrived = waitFor (
        [&]
        {
            // Another value each time: a value the plug-in already holds sends nothing.
            const char* value = ++attempt % 2 ? " 0.5" : " 0.25";
            if (!host.command ("set-param " + std::to_string (volume) + value, 10000) || !host.command ("idle 5", 10000))
                return false;
            const auto now = lines (rig.control ("writes 1"));
            for (size_t i = before; i < now.size(); ++i)
                if (now[i].rfind ("5 0 0000004e", 0) == 0)
                    written = now[i];
            return !written.empty();
        },
        60000);
    ASSERT_TRUE (arrived) << rig.control ("writes 1") << rig.slaveLog();
    EXPECT_EQ (written.size(), std::string ("5 0 0000004e1234").size()) << written;

    // The knob at 100 of 127 on the instrument: the host sees 100/127.
    std::string last;
    EXPECT_TRUE (turnReachesHostParameter (
        host, [&] { return rig.control ("turn 1 5 0 78 " + std::to_string (100 * 256)) == "ok"; }, volume, 100.0 / 127.0, 10000, last))
        << last << "\n"
        << rig.control ("transactions 1");
}

TEST (EngineFaltrumDataRoad, AnLfoRecordOfTheInstrumentReachesTheProcessorsRealtimeStates)
{
    if (!enginePortFree (30000))
        TL_SKIP_OR_FAIL_ON_BUSY_PORT ("port 46000 is in use (another engine runs)");
    juce::ScopedJuceInitialiser_GUI juce;
    StorageOutputCapture quiet; // the readers report the simulator's patterned fields
    EngineRig rig ("faltrum", 0x464d000000000000ull | (uint64_t)::getpid());
    ASSERT_TRUE (rig.hostReady());
    ASSERT_TRUE (rig.startMaster());

    auto preferences = std::make_shared<tltest::FakeGlobalPreferences>();
    auto processor = std::make_unique<Faltrum::FaltrumAudioProcessor> (
        std::make_shared<SynthPluginState>(), preferences,
        createRemoteDeviceClient (Faltrum::FaltrumAudioProcessor::productIds(), preferences),
        HostContext { HostType::Reaper, false, juce::AudioProcessor::wrapperType_VST });
    processor->prepareToPlay (48000.0, 256);
    ASSERT_TRUE (tltest::waitUntil ([&] { return processor->getDeviceClient().isDeviceOpen(); }, 60000))
        << rig.masterLog() << rig.slaveLog();

    auto privdata = [&] (const SimFaltrum::RealtimeRecord& record)
    {
        std::string command = "privdata 1";
        for (auto b : record.bytes())
        {
            char hex[4];
            std::snprintf (hex, sizeof hex, " %02x", b);
            command += hex;
        }
        return rig.control (command);
    };
    auto& states = processor->getRealtimeStates();
    // The stream runs once the slave sends audio blocks: a first record is offered until one arrives.
    auto first = SimFaltrum::RealtimeRecord::lfoRecord();
    first.voiceMask[0] = 0x01;
    ASSERT_TRUE (enginee2e::waitFor (
        [&] { return privdata (first) == "ok" && tltest::waitUntil ([&] { return states.activeVoices[0].load() == 0x01; }, 1000); }, 30000))
        << rig.slaveLog();

    // Track 1 plays voices 1 and 2; voice 1's first LFO at 40 moves number 20 fully up.
    auto record = SimFaltrum::RealtimeRecord::lfoRecord();
    record.voiceMask[0] = 0x06;
    record.lfo[1][0] = { 40, 20, 127 };
    ASSERT_EQ (privdata (record), "ok");
    EXPECT_TRUE (tltest::waitUntil (
        [&] {
            return states.activeVoices[0].load() == 0x06 && states.lfoValue[0][0].load() == 40 &&
                   states.tracks[0].getRange (20).high == 1.0f;
        },
        2000))
        << int (states.activeVoices[0].load()) << " " << int (states.lfoValue[0][0].load()) << " " << states.tracks[0].getRange (20).high;
    processor.reset();
}
