// Each kind of instrument as a user meets it: its simulated instrument in the device host, the engine's
// master and slave, tools/engine_client and the kind's plug-in in tools/vst2_host. The engine lists and
// connects the instrument; every host output carries the instrument channel its bus takes from the
// stream, within the band that channel's signal spans, and the outputs the stream does not carry are
// silent; one parameter travels both ways; unplugged, the plug-in goes silent, and plugged back it
// plays again and follows the instrument's parameter both ways.
#include "EngineRig.h"
#include "PluginHost.h"

#include "sim_usb/Instrument.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace enginee2e;

namespace
{
struct Kind
{
    const char* name;   // the device host's instrument
    const char* plugin; // the kind's plug-in
    /** The host parameter that travels both ways. */
    const char* parameter;
    /** How the instrument records a host change of it: the start of its line in `writes PORT`. */
    const char* written;
    /** The device host's `turn PORT ...` arguments after the port: data type, argument, number, value. */
    const char* turn;
    /** The host parameter's value once the turn arrived. */
    double turned;
    /** The instrument channel each host output carries (-1: none, silent): each bus takes its channels
        of the stream in order, a mono bus on both sides. */
    std::vector<int> outputs;
    /** The stream's sample width. */
    int bits;
    /** What the plug-in plays the instrument's channels at. */
    double outputGain = 1.0;
};

// Main L/R only: a first-generation instrument streams two channels each way by the rig's stored
// format or the engine's first-run choice.
std::vector<int> mainOnly (int outputs)
{
    std::vector<int> v (size_t (outputs), -1);
    v[0] = 0;
    v[1] = 1;
    return v;
}

/** Buses of one or two channels over a stream of `channels` instrument channels. */
std::vector<int> busesOver (const std::vector<int>& widths, int channels)
{
    std::vector<int> v;
    int next = 0;
    for (int w : widths)
    {
        for (int side = 0; side < 2; ++side)
        {
            const int c = next + (w == 2 ? side : 0);
            v.push_back (c < channels ? c : -1);
        }
        next += w;
    }
    return v;
}

const Kind kinds[] = {
    { "korrim", TL_KORRIM_PLUGIN, "T1 Volume", "5 ", "5 0 78 25600", 100.0 / 127.0, mainOnly (20), kStreamBits },
    { "vessik", TL_VESSIK_PLUGIN, "T2 Osc1 Level", "5 1 0001003d", "5 1 61 16384", 16384.0 / 32512.0, mainOnly (12), 24 },
    { "ombrel", TL_OMBREL_PLUGIN, "T2 Osc1 Level", "5 1 0001003d", "5 1 61 16384", 16384.0 / 32512.0, mainOnly (12), 24 },
    // Six stereo buses over the instrument's twelve channels.
    { "faltrum", TL_FALTRUM_PLUGIN, "T1 Amp Volume", "5 0 0000004e", "5 0 78 25600", 100.0 / 127.0, busesOver ({ 2, 2, 2, 2, 2, 2 }, 12),
      24 },
    // The Faltrum Keys, the second product of the same plug-in.
    { "faltrumkeys", TL_FALTRUM_PLUGIN, "T1 Amp Volume", "5 0 0000004e", "5 0 78 25600", 100.0 / 127.0,
      busesOver ({ 2, 2, 2, 2, 2, 2 }, 12), 24 },
    // Main and Input stereo, eight mono track buses between them.
    { "brenvik", TL_BRENVIK_PLUGIN, "T1 Amp Volume", "5 0 0000004e", "5 0 78 25600", 100.0 / 127.0,
      busesOver ({ 2, 1, 1, 1, 1, 1, 1, 1, 1, 2 }, 12), 24 },
    // The FX Return pair (the instrument's channels 2 and 3) at the processor's monitor gain.
    { "ardelon", TL_ARDELON_PLUGIN, "Drive", "4 0 ", "4 0 21 25600", 25600.0 / 32512.0, { 2, 3 }, 24, 32.0 },
};

uint64_t uidOf (size_t kind) { return 0x454b000000000000ull | (uint64_t (kind + 1) << 40) | (uint64_t (uint32_t (::getpid())) << 4); }

std::string hex (uint64_t v)
{
    char text[32];
    std::snprintf (text, sizeof text, "%llx", (unsigned long long) v);
    return text;
}

/** The lowest and highest value of an instrument channel's signal, as the stream brings it. */
std::pair<double, double> bandOf (int channel, int bits)
{
    const double scale = 1.0 / double (int64_t (1) << (bits - 1));
    const uint64_t lastCount = (uint64_t (1) << (bits - 5)) - 1;
    const double a = TlSim::Usb::testSample (channel, 0, bits) * scale, b = TlSim::Usb::testSample (channel, lastCount, bits) * scale;
    return { std::min (a, b), std::max (a, b) };
}

struct ClientRun
{
    int exitCode = -1;
    std::string out;
};

/** tools/engine_client with the arguments, against the engine of this test's network. */
ClientRun engineClient (const std::string& args)
{
    ClientRun run;
    FILE* pipe = ::popen ((std::string (TL_ENGINE_CLIENT) + " --timeout 2000 " + args + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[4096];
    for (size_t n; (n = std::fread (buffer, 1, sizeof buffer, pipe)) > 0;)
        run.out.append (buffer, n);
    const int status = ::pclose (pipe);
    run.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    return run;
}

/** The engine's list line of the instrument, or empty. */
std::string listed (uint64_t uid)
{
    const auto run = engineClient ("list");
    for (const auto& line : split (run.out, '\n'))
        if (line.rfind ("uid=0x" + hex (uid) + " ", 0) == 0)
            return line;
    return {};
}

struct Output
{
    double peak = 0.0, rms = 0.0;
};

std::vector<Output> outputsOf (const std::vector<std::string>& lines)
{
    std::vector<Output> out;
    for (const auto& line : lines)
    {
        const auto f = split (line, '\t');
        if (f.size() > 3 && f[0] == "output" && f[2].rfind ("peak=", 0) == 0 && f[3].rfind ("rms=", 0) == 0)
            out.push_back ({ std::stod (f[2].substr (5)), std::stod (f[3].substr (4)) });
    }
    return out;
}

std::string describe (const std::vector<Output>& outputs)
{
    std::ostringstream s;
    for (size_t i = 0; i < outputs.size(); ++i)
        s << i << ": peak " << outputs[i].peak << " rms " << outputs[i].rms << "\n";
    return s.str();
}

struct EveryKind : ::testing::TestWithParam<size_t>
{
    const Kind& kind = kinds[GetParam()];
    const uint64_t uid = uidOf (GetParam());
    EngineRig rig { kind.name, uid };
    std::vector<Output> last;
    /** Host answers to "process" that did not come, over the case. */
    int unanswered = 0;

    void SetUp() override
    {
        if (!enginePortFree (30000))
            TL_SKIP_OR_FAIL_ON_BUSY_PORT ("port 46000 is in use (another engine runs)");
        ASSERT_TRUE (rig.hostReady());
        ASSERT_TRUE (rig.startMaster());
    }
    void TearDown() override
    {
        if (HasFailure())
            std::cerr << "---- outputs (" << unanswered << " process commands unanswered)\n"
                      << describe (last) << "---- master log\n"
                      << rig.masterLog() << "\n---- slave log\n"
                      << rig.slaveLog() << std::endl;
    }

    /** Processes until every output carries its channel within its band, or all are silent. */
    bool playing (PluginHost& host, bool silent, int ms)
    {
        return waitFor (
            [&]
            {
                const auto answer = host.command ("process 20", 10000);
                if (!answer)
                {
                    ++unanswered;
                    return false;
                }
                last = outputsOf (*answer);
                if (last.size() != kind.outputs.size())
                    return false;
                for (size_t i = 0; i < last.size(); ++i)
                {
                    const int channel = silent ? -1 : kind.outputs[i];
                    if (channel < 0)
                    {
                        if (last[i].peak != 0.0)
                            return false;
                        continue;
                    }
                    // The rms: a host rate off the instrument's has the plug-in resample, and its
                    // interpolation overshoots at the jumps of the channel's signal.
                    // The instrument may send its signal some bits down (the simulator's table says how
                    // many); those bits are cut, so the band widens by their weight.
                    const auto [low, high] = bandOf (channel, kind.bits);
                    const int shift = TlSim::Usb::findKind (kind.name)->inputLevelShift;
                    const double gain = kind.outputGain / double (1 << shift);
                    const double cut = double ((1 << shift) - 1) / double (int64_t (1) << (kind.bits - 1));
                    const double tolerance = 1.0e-6 * kind.outputGain + cut * kind.outputGain;
                    if (!(last[i].rms >= low * gain - tolerance && last[i].rms <= high * gain + tolerance))
                        return false;
                }
                return true;
            },
            ms);
    }

    /** A host change of the parameter reaches the instrument on the port, and a turn there reaches the host. */
    void bothWays (PluginHost& host, int index, int port)
    {
        const std::string writes = "writes " + std::to_string (port);
        const size_t before = split (rig.control (writes), '\n').size();
        int attempt = 0;
        std::string received;
        const bool arrived = waitFor (
            [&]
            {
                // Another value each time: a value the plug-in already holds sends nothing.
                const char* value = ++attempt % 2 ? " 0.5" : " 0.25";
                if (!host.command ("set-param " + std::to_string (index) + value, 10000) || !host.command ("idle 5", 10000))
                    return false;
                received = rig.control (writes);
                const auto lines = split (received, '\n');
                for (size_t i = before; i < lines.size(); ++i)
                    if (lines[i].rfind (kind.written, 0) == 0)
                        return true;
                return false;
            },
            60000);
        ASSERT_TRUE (arrived) << received;

        std::string last;
        EXPECT_TRUE (turnReachesHostParameter (
            host, [&] { return rig.control ("turn " + std::to_string (port) + " " + kind.turn) == "ok"; }, index, kind.turned, 10000, last))
            << "the turn did not reach the host's parameter: " << last;
    }
};

TEST_P (EveryKind, ListedConnectedPlayingBothWaysAndBackAfterReplugging)
{
    const auto* row = TlSim::Usb::findKind (kind.name);
    ASSERT_NE (row, nullptr);

    // Listed by the engine once its slave serves the instrument, with its product and name; connected.
    std::string line;
    ASSERT_TRUE (waitFor (
        [&]
        {
            line = listed (uid);
            return !line.empty();
        },
        60000))
        << engineClient ("list").out;
    EXPECT_NE (line.find (" productId=" + std::to_string (row->productId) + " "), std::string::npos) << line;
    EXPECT_NE (line.find (std::string (" name=\"") + row->productName + "\""), std::string::npos) << line;
    const auto connection = engineClient ("connect " + hex (uid));
    EXPECT_EQ (connection.exitCode, 0) << connection.out;
    EXPECT_NE (connection.out.find ("audioStreamId=TL0x" + hex (uid)), std::string::npos) << connection.out;

    PluginHost host (rig.homeFolder(), kind.plugin);
    ASSERT_TRUE (host.running());
    const auto params = host.command ("params", 30000);
    ASSERT_TRUE (params.has_value());
    int index = -1;
    for (const auto& p : *params)
    {
        const auto f = split (p, '\t');
        if (f.size() > 3 && f[0] == "param" && f[2] == kind.parameter)
            index = std::stoi (f[1]);
    }
    ASSERT_GE (index, 0) << kind.parameter;

    EXPECT_TRUE (playing (host, false, 60000)) << "the instrument's channels on the host's outputs\n" << describe (last);
    bothWays (host, index, 1);
    if (HasFatalFailure())
        return;

    // Unplugged: the engine lists it no more and the plug-in goes silent.
    ASSERT_EQ (rig.control ("detach 1"), "ok");
    EXPECT_TRUE (waitFor ([&] { return listed (uid).empty(); }, 20000));
    EXPECT_TRUE (playing (host, true, 30000)) << "silence while unplugged\n" << describe (last);

    // Plugged back: listed, playing, and the parameter both ways with the instrument as it is now.
    const std::string attached = rig.control ("attach " + std::string (kind.name) + ",uid=" + hex (uid));
    ASSERT_EQ (attached.rfind ("port ", 0), 0u) << attached;
    const int port = std::stoi (attached.substr (5));
    EXPECT_TRUE (waitFor ([&] { return !listed (uid).empty(); }, 60000));
    EXPECT_TRUE (playing (host, false, 60000)) << "the instrument's channels again\n" << describe (last);
    bothWays (host, index, port);
}

INSTANTIATE_TEST_SUITE_P (Kinds, EveryKind, ::testing::Range (size_t (0), std::size (kinds)),
                          [] (const ::testing::TestParamInfo<size_t>& info) { return std::string (kinds[info.param].name); });
} // namespace
