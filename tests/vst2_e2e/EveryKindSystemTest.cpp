// Every kind's plug-in on the whole system as a new user meets it: the device host with that kind's
// simulated instrument as it comes (no stored stream format, nothing changed), the engine and its
// slave, the plug-in in vst2_host playing in real time. On the instrument's own signal no output
// sample goes above full scale, and reading the instrument's records (a new instrument's project)
// prints no range warning and no overlong name.
#include "EngineRig.h"
#include "HostRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

using namespace enginee2e;

namespace
{
struct Kind
{
    const char* name; // the device host's instrument
    const char* plugin;
    uint64_t uidTag; // the top bytes of this kind's uids
};

const Kind kinds[] = {
    { "korrim", TL_KORRIM_PLUGIN, 0x4b52 },   { "vessik", TL_VESSIK_PLUGIN, 0x5653 },   { "ombrel", TL_OMBREL_PLUGIN, 0x4f4d },
    { "faltrum", TL_FALTRUM_PLUGIN, 0x4654 }, { "brenvik", TL_BRENVIK_PLUGIN, 0x4252 }, { "ardelon", TL_ARDELON_PLUGIN, 0x414c },
};

/** Whether the text is well-formed UTF-8 (no overlong forms, no surrogates). */
bool isUtf8 (const std::string& text)
{
    for (size_t i = 0; i < text.size();)
    {
        const auto c = (unsigned char) text[i];
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > text.size())
            return false;
        uint32_t code = n == 1 ? c : c & (0x7F >> n);
        for (size_t k = 1; k < n; ++k)
        {
            const auto d = (unsigned char) text[i + k];
            if ((d & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (d & 0x3F);
        }
        const uint32_t least[] = { 0, 0, 0x80, 0x800, 0x10000 };
        if (code < least[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += n;
    }
    return true;
}

/** Lines a plug-in prints when a record it reads holds a field outside its range or a name it
    refuses, and lines that are not text. */
int rangeWarnings (const std::vector<std::string>& lines, std::string& first)
{
    int n = 0;
    for (const auto& line : lines)
        if (line.find ("WARNING: '") != std::string::npos || line.find ("String too long") != std::string::npos ||
            line.find ("Invalid char in name") != std::string::npos || !isUtf8 (line))
            if (n++ == 0)
                first = line;
    return n;
}

/** The peaks of a "process" answer, output by output. */
std::vector<double> peaksOf (const std::vector<std::string>& lines)
{
    std::vector<double> peaks;
    for (const auto& line : lines)
    {
        unsigned channel = 0;
        double peak = 0.0;
        if (std::sscanf (line.c_str(), "output\t%u\tpeak=%lf", &channel, &peak) == 2)
            peaks.push_back (peak);
    }
    return peaks;
}

/** Lines in the device host's answer. */
size_t lineCount (const std::string& text) { return (size_t) std::count (text.begin(), text.end(), '\n'); }

class EveryKindSystem : public ::testing::TestWithParam<Kind>
{
};
} // namespace

TEST_P (EveryKindSystem, OnTheInstrumentsOwnSignalNoOutputGoesAboveFullScale)
{
    const Kind& kind = GetParam();
    if (!enginePortFree (30000))
        GTEST_SKIP() << "port 46000 is in use (another engine runs)";
    EngineRig rig (kind.name, (kind.uidTag << 48) | (uint64_t (uint32_t (::getpid())) << 8) | 0x5du, false);
    ASSERT_TRUE (rig.hostReady());
    ASSERT_TRUE (rig.startMaster());
    HostWithoutLeakChecker noLeakCheck;
    InteractiveHost host ({ kind.plugin, "--rate", "48000", "--block", "256", "--realtime", "-" },
                          pluginHostEnvironment (rig.homeFolder()));
    ASSERT_TRUE (host.running());

    std::vector<std::string> printed;
    auto run = [&] (const std::string& command, int ms)
    {
        auto lines = host.command (command, ms);
        if (lines)
            printed.insert (printed.end(), lines->begin(), lines->end());
        return lines;
    };

    // The plug-in selects the instrument on its own and opens its audio: the instrument's signal
    // arrives once the plug-in has faded its outputs in.
    std::vector<double> peaks;
    const bool sounding = waitFor (
        [&]
        {
            const auto lines = run ("process 40", 20000);
            peaks = lines ? peaksOf (*lines) : std::vector<double> {};
            return !peaks.empty() && *std::max_element (peaks.begin(), peaks.end()) > 0.0;
        },
        90000);
    ASSERT_TRUE (sounding) << "no output of the plug-in sounded\n" << rig.masterLog() << rig.slaveLog();

    // Once the instrument has answered every record read the plug-in makes (command 0x20: their count
    // stands still for two seconds, the plug-in playing), the outputs are measured over two seconds more.
    size_t reads = 0;
    int still = 0;
    ASSERT_TRUE (waitFor (
        [&]
        {
            run ("process 94", 20000); // half a second
            const size_t now = lineCount (rig.control ("transactions 1 32"));
            still = now > 0 && now == reads ? still + 1 : 0;
            reads = now;
            return still >= 4;
        },
        120000))
        << reads << " record reads";
    const auto measured = run ("process 375", 30000);
    ASSERT_TRUE (measured.has_value());
    peaks = peaksOf (*measured);
    ASSERT_FALSE (peaks.empty());
    for (size_t ch = 0; ch < peaks.size(); ++ch)
        EXPECT_LE (peaks[ch], 1.0) << "output " << ch << " of " << kind.name;
    EXPECT_GT (*std::max_element (peaks.begin(), peaks.end()), 0.0);

    ASSERT_TRUE (run ("idle 5", 10000).has_value());
    std::string first;
    EXPECT_EQ (rangeWarnings (printed, first), 0) << "first: " << first;
}

INSTANTIATE_TEST_SUITE_P (Kinds, EveryKindSystem, ::testing::ValuesIn (kinds),
                          [] (const ::testing::TestParamInfo<Kind>& info) { return std::string (info.param.name); });
