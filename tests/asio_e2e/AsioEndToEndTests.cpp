// asio_host streams through a registered copy of the ASIO driver: the device host runs the USB audio
// driver with a simulated Korrim and Korrim MKII in real time. Inputs are held against the
// instruments' test pattern, outputs are checked by the instrument, a looped-back tone is measured.
#include "DevhostProcess.h"
#include "support/ScopedTempPath.h"
#include "PanelChannelMap.h"

#include "asio_common/Ars.h"
#include "asio_common/Latency.h"
#include "control_panel/DeviceIo.h"
#include "usbdriver/DeviceControls.h"
#include "usbdriver/DispatchRequests.h"
#include "usbdriver/ProductInfo.h"
#include "sim_usb/Instrument.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{

constexpr const char* kKorrim = "Zandorix Korrim";
constexpr const char* kKorrimUid = "4b52000000000a51";
// A second Korrim, after the first on the bus, for a second streaming process.
constexpr const char* kSecondKorrimUid = "4b52000000000b52";
// The stream the tests set up on the Korrim: two inputs and two outputs of 16 bits at 48 kHz.
constexpr int kKorrimBits = 16;
// The Korrim MKII streams in the format it comes up in: twelve inputs of 32 bits, twelve outputs of
// 24 bits in 32-bit containers.
constexpr const char* kKorrim2 = "Zandorix Korrim MKII";
constexpr int kKorrim2Channels = 12, kKorrim2InBits = 32, kKorrim2OutBits = 24;

// What asio_host printed: every "key: value" line, the last one of a key kept.
struct HostRun
{
    int status = -1;
    std::string output;
    std::map<std::string, std::string> values;

    std::string operator[] (const std::string& key) const
    {
        auto it = values.find (key);
        return it == values.end() ? std::string() : it->second;
    }
    long long number (const std::string& key) const
    {
        const std::string v = (*this)[key];
        return v.empty() ? -1 : std::atoll (v.c_str());
    }
    int count (const std::string& line) const
    {
        int n = 0;
        for (size_t at = output.find (line); at != std::string::npos; at = output.find (line, at + 1))
            ++n;
        return n;
    }
};

struct Recording
{
    int channels = 0;
    int rate = 0;
    std::vector<int32_t> samples; // interleaved
    size_t frames() const { return channels ? samples.size() / size_t (channels) : 0; }
    int32_t at (size_t frame, int channel) const { return samples[frame * size_t (channels) + size_t (channel)]; }
};

bool readWav (const fs::path& path, Recording& out)
{
    std::ifstream in (path, std::ios::binary);
    std::vector<char> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 44 || std::memcmp (bytes.data(), "RIFF", 4) != 0)
        return false;
    uint16_t channels = 0;
    uint32_t rate = 0, dataBytes = 0;
    std::memcpy (&channels, bytes.data() + 22, 2);
    std::memcpy (&rate, bytes.data() + 24, 4);
    std::memcpy (&dataBytes, bytes.data() + 40, 4);
    if (channels == 0 || 44 + size_t (dataBytes) > bytes.size())
        return false;
    out.channels = channels;
    out.rate = int (rate);
    out.samples.resize (dataBytes / 4);
    std::memcpy (out.samples.data(), bytes.data() + 44, out.samples.size() * 4);
    return true;
}

// The instrument's test pattern as the host sees it: left-justified in 32 bits.
uint32_t hostPattern (int channel, uint64_t frame, int bits)
{
    return uint32_t (TlSim::Usb::testSample (channel, frame, bits)) << (32 - bits);
}

// Frames of one input that follow the pattern of that channel from the recording's first frame on,
// the counter going on by one a frame; the result is the number of frames off it.
size_t framesOffThePattern (const Recording& r, int channel, int bits)
{
    if (r.frames() == 0)
        return 1;
    const int low = bits - 5;
    const uint64_t first = (uint32_t (r.at (0, channel)) >> (32 - bits)) & ((1u << low) - 1);
    size_t off = 0;
    for (size_t f = 0; f < r.frames(); ++f)
        off += uint32_t (r.at (f, channel)) != hostPattern (channel, first + f, bits);
    return off;
}

// The instrument's count of what it received, from "audio PORT".
std::map<std::string, long long> audioCounts (const std::string& answer)
{
    std::map<std::string, long long> out;
    std::istringstream in (answer);
    std::string key;
    long long value = 0;
    while (in >> key >> value)
        out[key] = value;
    return out;
}

struct AsioEndToEnd : ::testing::Test
{
    // Declared before the device host, the folder goes after the host, whose driver writes the
    // registry in it until it ends.
    tltest::ScopedTempFolder root { std::string ("tl-asio-e2e-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" };
    DevhostProcess host { { "--instrument", std::string ("korrim,uid=") + kKorrimUid, "--instrument", "korrim2", "--instrument",
                            std::string ("korrim,uid=") + kSecondKorrimUid },
                          "asio-e2e",
                          {},
                          { "TANDEMLINK_REGISTRY_DIR=" + (root / "registry").string() } };

    void SetUp() override
    {
        fs::create_directories (root / "Drivers");
        fs::create_directories (root / "registry");
        setenv ("TANDEMLINK_REGISTRY_DIR", (root / "registry").c_str(), 1);
        ASSERT_TRUE (host.ready());
        const fs::path copy = root / "Drivers" / "TandemlinkAsioDriver_kr_.so";
        fs::copy_file (fs::path (TL_ASIO_DRIVER_DIR) / copy.filename(), copy);
        ASSERT_EQ (asioHost ("register \"" + copy.string() + "\"").status, 0);
        // As the control panel does: the format stays with the instrument's driver.
        const HostRun format = asioHost (std::string ("run \"") + kKorrim + "\" --script \"init;streamformat 2 2 16;release\"");
        ASSERT_EQ (format["streamformat"], "ASE_SUCCESS") << format.output;
    }
    void TearDown() override { unsetenv ("TANDEMLINK_REGISTRY_DIR"); }

    HostRun asioHost (const std::string& args, const std::function<void (const std::string&)>& onLine = {})
    {
        return runProgram (TL_ASIO_HOST, args, onLine);
    }

    /** Runs the program to its end; onLine (when given) sees each line of its output as it comes. */
    static HostRun runProgram (const char* program, const std::string& args, const std::function<void (const std::string&)>& onLine = {})
    {
        HostRun r;
        const std::string command = std::string ("\"") + program + "\" " + args + " 2>&1";
        FILE* pipe = popen (command.c_str(), "r");
        if (!pipe)
            return r;
        char buffer[1024];
        while (std::fgets (buffer, sizeof buffer, pipe))
        {
            const std::string line = buffer;
            r.output += line;
            if (onLine)
                onLine (line);
            const auto colon = line.find (": ");
            if (colon != std::string::npos)
                r.values[line.substr (0, colon)] = line.substr (colon + 2, line.size() - colon - 3);
        }
        const int status = pclose (pipe);
        r.status = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
        return r;
    }

    std::string portOf (const std::string& uid)
    {
        std::istringstream in (host.control ("list"));
        std::string line;
        while (std::getline (in, line))
        {
            std::string upper = uid;
            for (char& c : upper)
                c = char (std::toupper (c));
            if (line.find (upper) != std::string::npos)
                return line.substr (0, line.find (' '));
        }
        return {};
    }
};

TEST_F (AsioEndToEnd, TheHostFindsTheKorrimThroughTheRegisteredCopy)
{
    const HostRun r = asioHost (std::string ("run \"") + kKorrim +
                                "\" --script \"init;name;error;channels;buffersize;getrate;canrate 44100;canrate 96000;canrate 22050;"
                                "channelinfo in 0;channelinfo out 11;createbuffers 2 2 256;latencies;release\"");
    ASSERT_EQ (r.status, 0) << r.output;
    EXPECT_EQ (r["init"], "1") << r.output;
    EXPECT_EQ (r["name"], kKorrim);
    EXPECT_EQ (r["channels"], "ASE_OK 10 12");
    EXPECT_EQ (r["buffersize"], "ASE_OK 32 4096 256 -1"); // no stored default on a 48 kHz device
    EXPECT_EQ (r["getrate"], "ASE_OK 48000");
    EXPECT_EQ (r["canrate 44100"], "ASE_OK");
    EXPECT_EQ (r["canrate 96000"], "ASE_OK");
    EXPECT_EQ (r["canrate 22050"], "ASE_NoClock");
    EXPECT_EQ (r["createBuffers 2 2 256"], "ASE_OK");
    EXPECT_EQ (r["latencies"].rfind ("ASE_OK ", 0), 0u) << r.output;
}

// Buffer sizes at the device's own rate: every frame of every input and output bit-exact.
TEST_F (AsioEndToEnd, AtTheDevicesRateInputsAndOutputsAreBitExact)
{
    for (const int size : { 64, 1024 })
    {
        SCOPED_TRACE (size);
        const std::string port = portOf (kKorrimUid);
        ASSERT_FALSE (port.empty());
        ASSERT_EQ (host.control ("audio " + port + " reset"), "ok");
        const fs::path wav = root / ("in-" + std::to_string (size) + ".wav");
        // Two seconds show every frame bit-exact; the ASIO transport's 10 s soak is the two-process case.
        const int seconds = 2;
        // The driver's count of output frames the instrument wanted before the host had written them
        // (private command 15) is read before the stream stops.
        const HostRun r = asioHost (std::string ("run \"") + kKorrim + "\" --buffer " + std::to_string (size) + " --seconds " +
                                    std::to_string (seconds) + " --inputs 2 --outputs 2 --pattern " + std::to_string (kKorrimBits) +
                                    " --check-pattern --output-ready inline --record \"" + wav.string() +
                                    "\" --script \"init;createbuffers;start;run;command 15;stop;dispose;release\"");
        ASSERT_EQ (r.status, 0) << r.output;
        ASSERT_EQ (r["start"], "ASE_OK") << r.output;

        // No switch missing: the sample position steps by one buffer, the count fits the time.
        // The stream starts a little after the host's clock.
        const double expected = seconds * 48000 / size;
        EXPECT_GT (r.number ("switches"), 0.9 * expected) << r.output;
        EXPECT_LT (r.number ("switches"), 1.05 * expected + 2) << r.output;
        EXPECT_EQ (r.number ("position gaps"), 0) << r.output;
        EXPECT_EQ (r.number ("time falls"), 0) << r.output;
        EXPECT_EQ (r.number ("pattern errors"), 0) << r.output;
        // The fitted time only steps unevenly where it passes from one fit to the next, by less than
        // a quarter of these long periods.
        if (size >= 1024)
        {
            EXPECT_EQ (r.number ("time steps off"), 0) << r.output;
        }

        Recording in;
        ASSERT_TRUE (readWav (wav, in));
        ASSERT_EQ (in.channels, 2);
        EXPECT_GE (in.frames(), size_t (0.9 * seconds * 48000));
        for (int c = 0; c < in.channels; ++c)
            EXPECT_EQ (framesOffThePattern (in, c, kKorrimBits), 0u) << "input " << c;

        const auto heard = audioCounts (host.control ("audio " + port));
        EXPECT_GT (heard.at ("verified"), (long long) (0.9 * seconds * 48000)) << host.control ("audio " + port);
        EXPECT_EQ (heard.at ("bad"), 0) << host.control ("audio " + port);
        // A break in the output's frame counter is a missed deadline: frames the driver found unwritten
        // (sent as silence), or a bus frame the instrument got no packet for. Neither is allowed at
        // 1024 frames; at 64 the margins are a few milliseconds, which a machine without real-time
        // scheduling misses now and then, and then every break must be one of those.
        long long missing = -1;
        ASSERT_EQ (std::sscanf (r["command 15"].c_str(), "ASE_OK %lld", &missing), 1) << r.output;
        if (size >= 1024)
            EXPECT_EQ (heard.at ("breaks"), 0) << host.control ("audio " + port) << " missing " << missing;
        else
            EXPECT_LE (heard.at ("breaks"), missing + heard.at ("countbreaks")) << host.control ("audio " + port) << " missing " << missing;
    }
}

// Sets an instrument's format and channel map in one request, as the control panel does: the
// instrument's first channels of its table, at 48 kHz.
bool setConfigAndChannelMap (uint64_t uid, uint32_t product, int inputs, int outputs, int bits)
{
    std::vector<win32::DeviceInterfaceDetail> list;
    if (!win32::EnumerateDeviceInterfaces (kUsbDriverInterfaceClass, list))
        return false;
    for (const auto& entry : list)
    {
        const win32::HANDLE h = win32::CreateFileA (entry.DevicePath.c_str());
        if (h == win32::INVALID_HANDLE_VALUE)
            continue;
        DispatchRecord r {};
        r.setCommand (EPT_GetDeviceUid);
        win32::DWORD got = 0;
        bool done = false;
        if (win32::DeviceIoControl (h, QVIOCTL_DISPATCH, &r, sizeof r, &r, sizeof r, &got) && r.u64 (4) == uid)
        {
            ConfigAndChannelMapRecord wanted {};
            wanted.config = { 48000, uint32_t (inputs), uint32_t (bits), uint32_t (outputs), uint32_t (bits) };
            wanted.map = panelChannelMap (product, inputs, outputs);
            r = {};
            r.setCommand (EPT_SetConfigAndChannelMap);
            std::memcpy (r.bytes + kDispatchPayloadOffset, &wanted, sizeof wanted);
            ConfigAndChannelMapRecord effective {};
            done = win32::DeviceIoControl (h, QVIOCTL_DISPATCH, &r, sizeof r, &r, sizeof r, &got) &&
                   (std::memcpy (&effective, r.bytes + kDispatchPayloadOffset, sizeof effective), true) &&
                   std::memcmp (&effective, &wanted, sizeof wanted) == 0;
        }
        win32::CloseHandle (h);
        if (done)
            return true;
    }
    return false;
}

// A first-generation instrument streams more than two inputs once the control panel has set them:
// every host input carries the instrument channel its map names, bit-exact.
TEST_F (AsioEndToEnd, AFirstGenerationInstrumentStreamsAllTheInputsItsMapNamesBitExact)
{
    const ProductInfo* korrim = nullptr;
    for (const auto& p : kProducts)
        if (std::strcmp (p.productString, kKorrim) == 0)
            korrim = &p;
    ASSERT_NE (korrim, nullptr);
    // Eight inputs, the most a first-generation stream carries (Main L/R and the first six tracks); at
    // 16 bits they fill the link's frame, so no outputs stream beside them.
    const int inputs = 8;
    ASSERT_TRUE (setConfigAndChannelMap (std::strtoull (kKorrimUid, nullptr, 16), korrim->productId, inputs, 0, kKorrimBits));
    const fs::path wav = root / "all-inputs.wav";
    const int seconds = 2;
    const HostRun r =
        asioHost (std::string ("run \"") + kKorrim + "\" --buffer 256 --seconds " + std::to_string (seconds) + " --inputs " +
                  std::to_string (inputs) + " --outputs 0 --pattern " + std::to_string (kKorrimBits) + " --check-pattern --record \"" +
                  wav.string() + "\" --script \"init;createbuffers;start;run;stop;dispose;release\"");
    ASSERT_EQ (r.status, 0) << r.output;
    ASSERT_EQ (r["start"], "ASE_OK") << r.output;
    EXPECT_EQ (r.number ("position gaps"), 0) << r.output;
    EXPECT_EQ (r.number ("pattern errors"), 0) << r.output;
    Recording in;
    ASSERT_TRUE (readWav (wav, in));
    ASSERT_EQ (in.channels, inputs);
    EXPECT_GE (in.frames(), size_t (0.9 * seconds * 48000));
    for (int c = 0; c < in.channels; ++c)
        EXPECT_EQ (framesOffThePattern (in, c, kKorrimBits), 0u) << "input " << c;
}

// Long enough for the last two seconds to lie well after the loop-back delay and the converters' start.
constexpr int kToneSeconds = 5;

// Host rates other than the device's go through the rate converter: a tone looped back at the
// instrument keeps its frequency and level, and what is not the tone stays 80 dB below it.
TEST_F (AsioEndToEnd, AConvertedToneLoopedBackKeepsFrequencyAndLevel)
{
#if defined(__SANITIZE_ADDRESS__)
    // The instrumented rate converter cannot keep up with real time (about 80 of 97 switches in 10 s);
    // the converter's own tests cover it under the sanitizers.
    GTEST_SKIP() << "real-time rate conversion is too slow under the address sanitizer";
#endif
    const struct
    {
        int rate, size;
        double hz;
    } cases[] = { { 44100, 4096, 1000 }, { 96000, 512, 3000 } };
    const std::string port = portOf (kKorrimUid);
    ASSERT_FALSE (port.empty());
    ASSERT_EQ (host.control ("set " + port + " loopback 96"), "ok");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        const fs::path wav = root / ("tone-" + std::to_string (c.rate) + ".wav");
        const HostRun r = asioHost (std::string ("run \"") + kKorrim + "\" --rate " + std::to_string (c.rate) + " --buffer " +
                                    std::to_string (c.size) + " --seconds " + std::to_string (kToneSeconds) +
                                    " --inputs 2 --outputs 2 --tone " + std::to_string (c.hz) + " --record \"" + wav.string() + "\"");
        ASSERT_EQ (r.status, 0) << r.output;
        EXPECT_EQ (r["getrate"], "ASE_OK " + std::to_string (c.rate)) << r.output;
        EXPECT_EQ (r.number ("position gaps"), 0) << r.output;
        EXPECT_EQ (r.number ("time falls"), 0) << r.output;
        const double expected = double (kToneSeconds) * c.rate / c.size;
        EXPECT_GT (r.number ("switches"), 0.9 * expected) << r.output;

        Recording in;
        ASSERT_TRUE (readWav (wav, in));
        ASSERT_EQ (in.rate, c.rate);
        // The last two seconds, well after the loop-back delay and the converters' start.
        const size_t n = size_t (2 * c.rate);
        ASSERT_GT (in.frames(), n + size_t (c.rate));
        const size_t first = in.frames() - n;
        for (int channel = 0; channel < 2; ++channel)
        {
            SCOPED_TRACE (channel);
            // Least squares against sine and cosine at the tone's frequency.
            double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0, yy = 0;
            for (size_t i = 0; i < n; ++i)
            {
                const double w = 2 * M_PI * c.hz * double (first + i) / c.rate;
                const double y = double (in.at (first + i, channel));
                const double s = std::sin (w), k = std::cos (w);
                ss += s * s, cc += k * k, sc += s * k, ys += y * s, yc += y * k, yy += y * y;
            }
            const double det = ss * cc - sc * sc;
            const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
            const double amplitude = std::hypot (a, b);
            const double toneEnergy = a * ys + b * yc;
            const double rest = std::max (yy - toneEnergy, 1.0);
            // asio_host plays the tone at half of full scale.
            EXPECT_NEAR (20 * std::log10 (amplitude / (0.5 * 2147483647.0)), 0.0, 0.2);
            EXPECT_LT (10 * std::log10 (rest / toneEnergy), -80.0);
        }
    }
    host.control ("set " + port + " loopback off");
}

// At the device's rate the latencies are the device's; the converter's delays enter them at other
// rates: half a buffer and the converter's delay each way, scaled from the device's rate to the host's.
TEST_F (AsioEndToEnd, LatenciesAreTheDevicesOwnPlusTheConvertersDelays)
{
    const HostRun r = asioHost (std::string ("run \"") + kKorrim + "\" --script \"init;createbuffers 2 2 512;latencies\"");
    const HostRun c = asioHost (std::string ("run \"") + kKorrim + "\" --script \"init;setrate 44100;createbuffers 2 2 512;latencies\"");
    ASSERT_EQ (r.status, 0) << r.output;
    ASSERT_EQ (c.status, 0) << c.output;
    int in48 = 0, out48 = 0, in44 = 0, out44 = 0;
    ASSERT_EQ (std::sscanf (r["latencies"].c_str(), "ASE_OK %d %d", &in48, &out48), 2) << r.output;
    ASSERT_EQ (std::sscanf (c["latencies"].c_str(), "ASE_OK %d %d", &in44, &out44), 2) << c.output;

    // At the device's rate the latencies are the device's own, from the default performance mode.
    const ProductInfo* korrim = nullptr;
    for (const auto& p : kProducts)
        if (std::strcmp (p.productString, kKorrim) == 0)
            korrim = &p;
    ASSERT_NE (korrim, nullptr);
    asio_common::LatencyInfo expected;
    expected.bufferSize = 512;
    asio_common::computeLatencies (PerformanceMode {}, UsbDeviceId (kZandorixVendorId, korrim->productId, 0), 0, expected, 48000, false);
    EXPECT_EQ (in48, expected.inputLatency);
    EXPECT_EQ (out48, expected.outputLatency);

    auto allocate = [] (uint64_t bytes) { return std::malloc (size_t (bytes)); };
    auto release = [] (void* p) { std::free (p); };
    asio_common::arsInitTables (allocate);
    asio_common::ArsConverter down, up;
    down.inRate = 48000, down.outRate = 44100;
    up.inRate = 44100, up.outRate = 48000;
    ASSERT_EQ (asio_common::arsCreate (&down, allocate), 0);
    ASSERT_EQ (asio_common::arsCreate (&up, allocate), 0);
    const int64_t g = down.delay, h = int64_t (up.delay) * 48000 / 44100;
    asio_common::arsDestroy (&down, release);
    asio_common::arsDestroy (&up, release);
    EXPECT_EQ (in44, int32_t ((in48 + 256 + g) * 44100 / 48000));
    EXPECT_EQ (out44, int32_t ((out48 + 256 + h) * 44100 / 48000));
}

// The engine's build of the driver object streams the second Korrim from another process while
// asio_host streams the first: both get every input frame on the pattern.
TEST_F (AsioEndToEnd, AnEngineBuildDriverObjectStreamsAlongsideInAnotherProcess)
{
    auto engine = std::async (std::launch::async, [] { return runProgram (TL_ENGINE_STREAM, std::string (kSecondKorrimUid) + " 10 16"); });
    const HostRun r = asioHost (std::string ("run \"") + kKorrim + "\" --buffer 256 --seconds 10 --inputs 2 --outputs 2 --pattern " +
                                std::to_string (kKorrimBits) + " --check-pattern --output-ready thread");
    const HostRun e = engine.get();
    ASSERT_EQ (r.status, 0) << r.output;
    ASSERT_EQ (e.status, 0) << e.output;
    EXPECT_EQ (e["init"], "1");
    for (const HostRun* run : { &r, &e })
    {
        EXPECT_GT (run->number ("pattern checked"), (long long) (0.9 * 10 * 48000 * 2)) << run->output;
        EXPECT_EQ (run->number ("pattern errors"), 0) << run->output;
    }
}

// The Korrim MKII through its own registered copy, over interrupt endpoints: every frame of all
// twelve inputs on the pattern, and every output frame the instrument hears is the 24-bit pattern.
TEST_F (AsioEndToEnd, TheKorrimMkIIStreamsAllChannelsBitExact)
{
    const fs::path copy = root / "Drivers" / "TandemlinkAsioDriver_kr2_.so";
    fs::copy_file (fs::path (TL_ASIO_DRIVER_DIR) / copy.filename(), copy);
    ASSERT_EQ (asioHost ("register \"" + copy.string() + "\"").status, 0);
    std::string mk2Port;
    std::istringstream list (host.control ("list"));
    for (std::string line; std::getline (list, line);)
        if (line.find (" korrim2 ") != std::string::npos)
            mk2Port = line.substr (0, line.find (' '));
    ASSERT_FALSE (mk2Port.empty()) << host.control ("list");
    for (const int size : { 256, 1024 })
    {
        SCOPED_TRACE (size);
        ASSERT_EQ (host.control ("audio " + mk2Port + " reset"), "ok");
        const fs::path wav = root / ("mk2-" + std::to_string (size) + ".wav");
        // Two seconds show every channel bit-exact; the ASIO transport's 10 s soak is the two-process case.
        const int seconds = 2;
        const std::string channels = std::to_string (kKorrim2Channels);
        const HostRun r = asioHost (std::string ("run \"") + kKorrim2 + "\" --buffer " + std::to_string (size) + " --seconds " +
                                    std::to_string (seconds) + " --inputs " + channels + " --outputs " + channels + " --pattern " +
                                    std::to_string (kKorrim2InBits) + " --output-pattern " + std::to_string (kKorrim2OutBits) +
                                    " --check-pattern --output-ready inline --record \"" + wav.string() +
                                    "\" --script \"init;channels;createbuffers;start;run;command 15;stop;dispose;release\"");
        ASSERT_EQ (r.status, 0) << r.output;
        EXPECT_EQ (r["channels"], "ASE_OK 12 12") << r.output;
        ASSERT_EQ (r["start"], "ASE_OK") << r.output;
        const double expected = seconds * 48000 / size;
        EXPECT_GT (r.number ("switches"), 0.9 * expected) << r.output;
        EXPECT_EQ (r.number ("position gaps"), 0) << r.output;
        EXPECT_EQ (r.number ("pattern errors"), 0) << r.output;

        Recording in;
        ASSERT_TRUE (readWav (wav, in));
        ASSERT_EQ (in.channels, kKorrim2Channels);
        EXPECT_GE (in.frames(), size_t (0.9 * seconds * 48000));
        for (int c = 0; c < in.channels; ++c)
            EXPECT_EQ (framesOffThePattern (in, c, kKorrim2InBits), 0u) << "input " << c;

        const auto heard = audioCounts (host.control ("audio " + mk2Port));
        EXPECT_GT (heard.at ("verified"), (long long) (0.9 * seconds * 48000)) << host.control ("audio " + mk2Port);
        EXPECT_EQ (heard.at ("bad"), 0) << host.control ("audio " + mk2Port);
        long long missing = -1;
        ASSERT_EQ (std::sscanf (r["command 15"].c_str(), "ASE_OK %lld", &missing), 1) << r.output;
        // Every break in the output's counter is a missed deadline: frames the driver found unwritten,
        // or a unit whose running count did not follow (see the Korrim at 64 frames).
        EXPECT_LE (heard.at ("breaks"), missing + heard.at ("countbreaks")) << host.control ("audio " + mk2Port) << " missing " << missing;
    }
}

} // namespace

// Pulling the instrument while the host streams asks the host for one reset; the host makes the
// driver anew until it starts, and once the instrument is back every input frame is on the pattern
// and the instrument hears every output frame.
TEST_F (AsioEndToEnd, ADetachWhileRunningAsksForOneResetAndTheReattachStreamsBitExact)
{
    // The second Korrim leaves first, so that the driver made anew has no other Korrim to take.
    ASSERT_EQ (host.control ("detach " + portOf (kSecondKorrimUid)), "ok");
    const std::string port = portOf (kKorrimUid);
    ASSERT_FALSE (port.empty());
    // The host's lines as they come: its starts, the failed one included.
    std::mutex linesLock;
    std::string lines;
    const auto seen = [&] (const std::string& text)
    {
        std::lock_guard<std::mutex> l (linesLock);
        int n = 0;
        for (size_t at = lines.find (text); at != std::string::npos; at = lines.find (text, at + 1))
            ++n;
        return n;
    };
    const auto verified = [&] (const std::string& p) { return audioCounts (host.control ("audio " + p))["verified"]; };
    auto run = std::async (std::launch::async,
                           [&]
                           {
                               return asioHost (std::string ("run \"") + kKorrim +
                                                    "\" --buffer 256 --seconds 10 --inputs 2 --outputs 2 --pattern " +
                                                    std::to_string (kKorrimBits) + " --check-pattern --output-ready inline",
                                                [&] (const std::string& line)
                                                {
                                                    std::lock_guard<std::mutex> l (linesLock);
                                                    lines += line;
                                                });
                           });
    // Pulled once the instrument hears the host's stream; back once the driver the host made anew
    // after its reset request has failed to start without it.
    EXPECT_TRUE (tltest::waitUntil ([&] { return seen ("start: ASE_OK") == 1 && verified (port) > 0; }, 10000));
    EXPECT_EQ (host.control ("detach " + port), "ok");
    EXPECT_TRUE (tltest::waitUntil ([&] { return seen ("start: ASE_NotPresent") >= 1; }, 5000));
    const std::string attached = host.control (std::string ("attach korrim,uid=") + kKorrimUid);
    EXPECT_EQ (attached.rfind ("port ", 0), 0u) << attached;
    const std::string newPort = attached.substr (5);
    // The instrument counts what it hears from the host's second start on, for three seconds of the
    // stream, which the run's ten leave room for.
    EXPECT_TRUE (tltest::waitUntil ([&] { return seen ("start: ASE_OK") == 2 && verified (newPort) > 0; }, 5000));
    ASSERT_EQ (host.control ("audio " + newPort + " reset"), "ok");
    EXPECT_TRUE (tltest::waitUntil ([&] { return verified (newPort) > (long long) (0.9 * 3 * 48000); }, 8000));
    const std::string afterReattach = host.control ("audio " + newPort);
    const HostRun r = run.get();
    ASSERT_EQ (r.status, 0) << r.output;
    EXPECT_EQ (r.number ("resets"), 1) << r.output;
    EXPECT_EQ (r.count ("start: ASE_OK"), 2) << r.output;
    EXPECT_EQ (r.number ("pattern errors"), 0) << r.output;
    // Counted over the whole run of a real-time stream: the starts, the detection and the reattach
    // take less than its 40 %.
    EXPECT_GT (r.number ("pattern checked"), (long long) (0.6 * 10 * 48000 * 2)) << r.output;
    const auto heard = audioCounts (afterReattach);
    EXPECT_EQ (heard.at ("breaks"), 0) << afterReattach;
    EXPECT_EQ (heard.at ("bad"), 0) << afterReattach;
}
