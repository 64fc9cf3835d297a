// VessikPlugin in tools/vst2_host against the engine on the device host with a simulated Vessik: a
// host parameter change reaches the instrument as a realtime write of its sound, a knob turned on the
// instrument reaches the plug-in's parameter, host notes and pressure reach it as trigs and controller
// records, and each output bus carries the instrument channel it maps.
#include "EngineRig.h"
#include "PluginHost.h"
#include "PanelChannelMap.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <map>
#include <sstream>

using namespace enginee2e;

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
    std::string last;
    EXPECT_TRUE (turnReachesHostParameter (
        host, [&] { return rig.control ("turn 1 5 1 61 16384") == "ok"; }, level, 16384.0 / 32512.0, 10000, last))
        << last;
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
        const char* values[2];
    };
    // "T1 Osc1 Coarse Tune" (transmit 57) of track 0. Each plug-in sets values of its own: the first
    // host's last writes may still be on their way to its instrument (late on a loaded machine) when
    // the second host starts, and are not taken for the second's.
    const std::string item = "5 0 00000039";
    for (const auto& c :
         { Case { TL_OMBREL_PLUGIN, "2", "1", { " 0.5", " 0.25" } }, Case { TL_VESSIK_PLUGIN, "1", "2", { " 0.75", " 0.125" } } })
    {
        SCOPED_TRACE (c.plugin);
        InteractiveHost host ({ c.plugin, "--rate", "48000", "--block", "256", "--realtime", "-" },
                              pluginHostEnvironment (rig.homeFolder()));
        ASSERT_TRUE (host.running());
        int attempt = 0;
        std::string received;
        const bool answered = waitFor (
            [&]
            {
                const char* value = c.values[++attempt % 2];
                if (!host.command (std::string ("set-param 0") + value, 10000) || !host.command ("idle 5", 10000))
                    return false;
                received = rig.control (std::string ("writes ") + c.port);
                return received.find (item) != std::string::npos;
            },
            30000);
        ASSERT_TRUE (answered) << received << rig.slaveLog();
        // None of this host's values reached the other instrument.
        const auto other = rig.control (std::string ("writes ") + c.otherPort);
        for (const auto& line : split (received, '\n'))
            if (line.rfind (item, 0) == 0)
            {
                EXPECT_EQ (other.find (line), std::string::npos) << line << " also at port " << c.otherPort << ":\n" << other;
            }
    }
}

namespace
{
/** The payloads of one command's transactions the instrument got (devhost `transactions PORT COMMAND`),
    each as {data type, argument, payload bytes}. */
struct Payload
{
    int dataType = -1, argument = -1;
    std::vector<uint8_t> bytes;
};

std::vector<Payload> payloadsOf (EngineRig& rig, int port, int command)
{
    std::vector<Payload> out;
    for (const auto& line : split (rig.control ("transactions " + std::to_string (port) + " " + std::to_string (command)), '\n'))
    {
        const auto f = split (line, ' ');
        if (f.size() < 2)
            continue;
        Payload p { std::stoi (f[0]), std::stoi (f[1]), {} };
        const std::string hex = f.size() > 2 ? f[2] : std::string();
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            p.bytes.push_back ((uint8_t) std::stoul (hex.substr (i, 2), nullptr, 16));
        out.push_back (std::move (p));
    }
    return out;
}

uint16_t be16 (const std::vector<uint8_t>& b, size_t at) { return at + 1 < b.size() ? uint16_t ((b[at] << 8) | b[at + 1]) : 0; }

/** The aftertouch value a controller record (track mask, then per track changed flags and four
    values) gives a track, or -1 when the record does not change it. */
int aftertouchOf (const Payload& p, int track)
{
    const size_t base = 2 * (1 + 5 * (size_t) track);
    if ((be16 (p.bytes, 0) & (1u << track)) == 0 || base + 4 > p.bytes.size() || (be16 (p.bytes, base) & 1u) == 0)
        return -1;
    return be16 (p.bytes, base + 2);
}

/** The rms of each output in a `process` answer. */
std::vector<double> rmsOf (const std::vector<std::string>& lines)
{
    std::vector<double> levels;
    for (const auto& line : lines)
    {
        const auto f = split (line, '\t');
        if (f.size() > 3 && f[0] == "output" && f[3].rfind ("rms=", 0) == 0)
            levels.push_back (std::stod (f[3].substr (4)));
    }
    return levels;
}
} // namespace

TEST (VessikDataRoad, HostTrigNotesAndChannelPressureReachTheInstrument)
{
    if (!enginePortFree (30000))
        TL_SKIP_OR_FAIL_ON_BUSY_PORT ("port 46000 is in use (another engine runs)");
    EngineRig rig ("vessik", 0x1a2b3c4d5e6f0403ull);
    ASSERT_TRUE (rig.hostReady());
    ASSERT_TRUE (rig.startMaster());
    InteractiveHost host ({ TL_VESSIK_PLUGIN, "--rate", "48000", "--block", "256", "--realtime", "-" },
                          pluginHostEnvironment (rig.homeFolder()));
    ASSERT_TRUE (host.running());

    // A note on channel 16 is a trig of its note; pressure on channel 2 is track 1's aftertouch.
    constexpr int trigCommand = 0x33, controllerCommand = 0x32;
    bool trig = false, pressure = false;
    std::string seen;
    const bool arrived = waitFor (
        [&]
        {
            if (!host.command ("midi 0 9f 3c 64", 10000) || !host.command ("midi 0 d1 7f", 10000) || !host.command ("process 4", 10000))
                return false;
            for (const auto& p : payloadsOf (rig, 1, trigCommand))
                trig = trig || (p.dataType == 3 && p.bytes == std::vector<uint8_t> { 0x3c });
            for (const auto& p : payloadsOf (rig, 1, controllerCommand))
                pressure = pressure || (p.dataType == 2 && aftertouchOf (p, 1) == 32512);
            seen = rig.control ("transactions 1");
            return trig && pressure;
        },
        30000);
    EXPECT_TRUE (arrived) << "trig " << trig << " pressure " << pressure << "\n" << seen << rig.slaveLog();
    // Nothing reached another track.
    for (const auto& p : payloadsOf (rig, 1, controllerCommand))
        for (int track : { 0, 2, 3 })
            EXPECT_EQ (aftertouchOf (p, track), -1) << track;
}

TEST (VessikDataRoad, EachOutputCarriesTheInstrumentChannelItsBusMaps)
{
    if (!enginePortFree (30000))
        TL_SKIP_OR_FAIL_ON_BUSY_PORT ("port 46000 is in use (another engine runs)");
    // Every input of the instrument streamed, with the channel map the control panel writes for them.
    // The first generation's link carries eight inputs of 16 bits only without outputs beside them.
    const struct
    {
        const char* kind;
        uint64_t uid;
        uint16_t product;
        int outputs, bits;
    } cases[] = { { "vessik", 0x1a2b3c4d5e6f0405ull, 4, 0, 16 }, { "vessik2", 0x1a2b3c4d5e6f0404ull, 14, 6, 24 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        const ChannelMapRecord map = panelChannelMap (c.product, 8, c.outputs);
        StoredFormat format { c.product, 8, c.outputs, c.bits };
        format.inputMap.assign (std::begin (map.inputs), std::end (map.inputs));
        format.outputMap.assign (std::begin (map.outputs), std::end (map.outputs));
        EngineRig rig (c.kind, c.uid, format);
        ASSERT_TRUE (rig.hostReady());
        if (c.outputs == 0)
        {
            // Chosen by the user: the engine keeps it rather than choosing outputs on its first run.
            const auto key = lastFormatKey (rig);
            ASSERT_TRUE (asio_common::AsioRegistry::ensureKey (key.path()));
            for (const auto& [name, value] : std::map<std::string, int32_t> {
                     { "IN_CHA", 8 }, { "IN_RES", c.bits }, { "OUT_CHA", 0 }, { "OUT_RES", c.bits }, { "CONFIG", 1 } })
                ASSERT_TRUE (key.writeDword (name.c_str(), value));
        }
        ASSERT_TRUE (rig.startMaster());
        InteractiveHost host ({ TL_VESSIK_PLUGIN, "--rate", "48000", "--block", "256", "--realtime", "-" },
                              pluginHostEnvironment (rig.homeFolder()));
        ASSERT_TRUE (host.running());

        // The simulated instrument sends on channel c a pattern whose top five bits are c: every sample
        // of channel c lies in [c / 16, (c + 1) / 16), and so does its rms. The host sees every bus as a
        // pair: Main L/R carry channels 0 and 1, Track 1..4 channels 2..5 on both sides, Input L/R 6 and 7.
        const std::vector<int> expected = { 0, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 7 };
        std::vector<double> levels;
        std::string lastAnswer;
        const bool streaming = waitFor (
            [&]
            {
                const auto answer = host.command ("process 20", 10000);
                if (!answer)
                    return false;
                lastAnswer.clear();
                for (const auto& line : *answer)
                    lastAnswer += line + "\n";
                levels = rmsOf (*answer);
                if (levels.size() != expected.size())
                    return false;
                for (size_t ch = 0; ch < levels.size(); ++ch)
                    if (!(levels[ch] > expected[ch] / 16.0 && levels[ch] < (expected[ch] + 1) / 16.0))
                        return false;
                return true;
            },
            60000);
        EXPECT_TRUE (streaming) << lastAnswer << rig.control ("stats 1");
    }
}
