// The sampler on the engine and the device host: BrenvikPlugin in tools/vst2_host, a host parameter
// change reaching the simulated Brenvik as its realtime item and a knob turned on it reaching the
// plug-in; and a sampler processor in this process seeing the instrument's private data.
#include "EngineRig.h"
#include "PluginHost.h"

#include "plugin_base/Brenvik/BrenvikAudioProcessor.h"
#include "support/TestUtil.h"
#include "zandorix/ZandorixLogger.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace enginee2e;

namespace
{
/** The simulated sampler's uid: "BV" and this process's id. */
uint64_t brenvikUid() { return 0x4256000000000000ull | (uint64_t (uint32_t (::getpid())) << 12) | 0x312u; }

/** The rig with the sampler, reporting the data protocol the sampler's editors speak, and its master. */
struct BrenvikEngine
{
    BrenvikEngine() : rig ("brenvik", brenvikUid()) {}

    bool start() { return rig.hostReady() && rig.startMaster(); }

    EngineRig rig;
};

/** A private data record of the instrument (80 bytes), in hex for the device host, with a trig mask. */
std::string privateRecordHex (uint32_t number, uint8_t trigMask)
{
    std::vector<uint8_t> r (80, 0);
    r[0] = 0xE0;
    r[1] = uint8_t (number >> 24), r[2] = uint8_t (number >> 16), r[3] = uint8_t (number >> 8), r[4] = uint8_t (number);
    r[55] = trigMask;
    r[79] = 0xEF;
    std::string hex;
    for (const auto b : r)
    {
        char two[4];
        std::snprintf (two, sizeof two, " %02x", b);
        hex += two;
    }
    return hex;
}

TEST (BrenvikEngineDataRoad, HostParameterChangesReachTheInstrumentAndKnobTurnsReachThePlugin)
{
    if (!enginePortFree (30000))
        TL_SKIP_OR_FAIL_ON_BUSY_PORT ("port 46000 is in use (another engine runs)");
    BrenvikEngine engine;
    auto& rig = engine.rig;
    ASSERT_TRUE (engine.start());
    PluginHost host (rig.homeFolder(), TL_BRENVIK_PLUGIN);
    ASSERT_TRUE (host.running());

    const auto params = host.command ("params", 30000);
    ASSERT_TRUE (params.has_value());
    int volume = -1;
    for (const auto& line : *params)
    {
        const auto f = split (line, '\t');
        if (f.size() > 3 && f[0] == "param" && f[2] == "T1 Amp Volume")
            volume = std::stoi (f[1]);
    }
    ASSERT_GE (volume, 0);

    // The plug-in finds the listed sampler on its own: a set value reaches the instrument once it did,
    // as the sound item (type 5) of track 0 with object id 78.
    const size_t before = lineCount (rig.control ("writes 1"));
    std::string received;
    int attempt = 0;
    const bool answered = waitFor (
        [&]
        {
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
    const auto lines = split (received, '\n');
    ASSERT_GT (lines.size(), before);
    EXPECT_EQ (lines[before].rfind ("5 0 0000004e", 0), 0u) << received;

    // The knob at 100 of 127 on the instrument: the host sees 100/127.
    std::string last;
    EXPECT_TRUE (turnReachesHostParameter (
        host, [&] { return rig.control ("turn 1 5 0 78 25600") == "ok"; }, volume, 100.0 / 127.0, 10000, last))
        << last;
}

TEST (BrenvikEngineRig, StoresTheSamplersOwnStreamFormat)
{
    // Under the sampler's product (12) and uid, as the control panel leaves it: 2 inputs and 2 outputs
    // of 24 bits at 48 kHz.
    EngineRig rig ("brenvik", brenvikUid());
    std::ifstream file (rig.homeFolder() + "/registry/HKEY_LOCAL_MACHINE.reg");
    std::stringstream text;
    text << file.rdbuf();
    char key[80];
    std::snprintf (key, sizeof key, "Parameters_1935_000C_%016llX\n", (unsigned long long) brenvikUid());
    const std::string stored = text.str();
    const auto at = stored.find (key);
    ASSERT_NE (at, std::string::npos) << stored;
    const std::string values = stored.substr (at);
    for (const char* value : { "V Frequency 4 80BB0000", "V InChannels 4 02000000", "V OutChannels 4 02000000", "V InResolution 4 18000000",
                               "V OutResolution 4 18000000" })
        EXPECT_NE (values.find (value), std::string::npos) << value << "\n" << stored;
}

TEST (BrenvikEngineDataRoad, ATrigQueuedOnTheInstrumentReachesAProcessorAsItsTrigLevel)
{
    if (!enginePortFree (30000))
        TL_SKIP_OR_FAIL_ON_BUSY_PORT ("port 46000 is in use (another engine runs)");
    BrenvikEngine engine;
    auto& rig = engine.rig;
    ASSERT_TRUE (engine.start());
    {
        juce::ScopedJuceInitialiser_GUI juce;
        auto processor = Brenvik::createDeviceProcessor();
        processor->getRealtimeTimer().stopTimer(); // the level stays where the record set it
        ASSERT_TRUE (tltest::waitUntil ([&] { return processor->getDeviceClient().isDeviceOpen(); }, 30000)) << rig.slaveLog();

        // The instrument sends the record beside its audio until the processor has seen it.
        auto& realtime = processor->getRealtimeState();
        const bool seen = tltest::waitUntil (
            [&]
            {
                if (realtime.getLastRecordNumber() != 77)
                    rig.control ("privdata 1" + privateRecordHex (77, 0b00000010));
                return realtime.getTrigLevel (1) == 1.0f;
            },
            20000);
        EXPECT_TRUE (seen) << rig.slaveLog();
        EXPECT_EQ (realtime.getTrigLevel (0), 0.0f);
        EXPECT_EQ (realtime.getLastRecordNumber(), 77u);
        processor.reset();
        Zandorix::ZandorixLogger::shutdown();
    }
}
} // namespace
