// The instrument's private data on the whole road: queued on a simulated Korrim MKII in
// tandemlink-devhost, carried by the USB driver, the engine's slave and the device link into the ring
// of a drum machine's processor in this process.
#include "DevhostProcess.h"

#include "plugin_base/Korrim/KorrimAudioProcessor.h"

#include "support/FakeGlobalPreferences.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
struct JuceEnvironment : ::testing::Environment
{
    void SetUp() override { juce_ = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { juce_.reset(); }
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce_;
};
[[maybe_unused]] auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new JuceEnvironment);

constexpr const char* kUid = "4b52000000005678";

/** The engine master in a temporary HOME, ended (with its slaves) when the owner goes. */
class EngineProcess
{
public:
    explicit EngineProcess (const std::string& devhostSocket)
    {
        char pattern[] = "/tmp/tl_shared_road_XXXXXX";
        const char* made = ::mkdtemp (pattern);
        home = made != nullptr ? made : "/tmp/tl_shared_road_fallback";
        std::filesystem::create_directories (std::filesystem::path (home) / ".config" / "Zandorix Tandemlink");
        std::filesystem::create_directories (std::filesystem::path (home) / "registry");
        std::vector<std::string> env { "HOME=" + home,
                                       "XDG_CONFIG_HOME=" + home + "/.config",
                                       "XDG_CONFIG_DIRS=" + home + "/common",
                                       "TANDEMLINK_DEVHOST_SOCKET=" + devhostSocket,
                                       "TANDEMLINK_REGISTRY_DIR=" + home + "/registry",
                                       "TANDEMLINK_ENGINE_DIALOGS=stderr",
                                       "PATH=/usr/bin:/bin" };
        std::vector<char*> cenv;
        for (auto& e : env)
            cenv.push_back (e.data());
        cenv.push_back (nullptr);
        std::string program = TL_ENGINE_PROGRAM;
        char* argv[] = { program.data(), nullptr };
        const pid_t parent = ::getpid();
        pid = ::fork();
        if (pid == 0)
        {
            ::prctl (PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent)
                ::_exit (127);
            ::execve (program.c_str(), argv, cenv.data());
            ::_exit (127);
        }
    }
    ~EngineProcess()
    {
        if (pid > 0)
        {
            // The master ends its slaves on SIGTERM.
            ::kill (pid, SIGTERM);
            int status = 0;
            if (!tltest::waitUntil ([&] { return ::waitpid (pid, &status, WNOHANG) == pid; }, 10000))
            {
                ::kill (pid, SIGKILL);
                ::waitpid (pid, &status, 0);
            }
        }
        std::error_code ignored;
        std::filesystem::remove_all (home, ignored);
    }

    /** The tails of the engine's logs, for a failure's message. */
    std::string logs() const
    {
        std::string out;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator (std::filesystem::path (home) / ".config" / "Zandorix Tandemlink", ec))
        {
            if (e.path().extension() != ".log")
                continue;
            std::ifstream in (e.path());
            std::string text ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
            out += "--- " + e.path().filename().string() + "\n" + text.substr (text.size() > 3000 ? text.size() - 3000 : 0);
        }
        return out;
    }

    pid_t pid = -1;
    std::string home;
};

std::string hexLine (const std::vector<uint8_t>& bytes)
{
    std::string out;
    for (auto b : bytes)
    {
        char hex[4];
        std::snprintf (hex, sizeof hex, " %02x", b);
        out += hex;
    }
    return out;
}
} // namespace

TEST (SharedRoadE2E, PrivateDataOfASecondGenerationInstrumentReachesTheProcessorRingInOrder)
{
    DevhostProcess host ({ "--instrument", std::string ("korrim2,uid=0x") + kUid }, "shared-road");
    ASSERT_TRUE (host.ready());
    EngineProcess engine (host.socket);
    ASSERT_GT (engine.pid, 0);

    auto preferences = std::make_shared<tltest::FakeGlobalPreferences>();
    auto state = std::make_shared<SynthPluginState>();
    auto processor = std::make_unique<Korrim::KorrimAudioProcessor> (
        state, preferences, createRemoteDeviceClient (Korrim::KorrimAudioProcessor::productIds(), preferences),
        HostContext { HostType::Reaper, false, juce::AudioProcessor::wrapperType_VST });
    processor->prepareToPlay (48000.0, 256);
    ASSERT_TRUE (tltest::waitUntil (
        [&]
        {
            tltest::pumpMessages (5);
            return processor->getDeviceClient().isDeviceOpen();
        },
        60000))
        << "the Korrim MKII never opened\n"
        << engine.logs();

    // The stream runs once blocks arrive; older bytes (zeros of the idle side area) are drained first.
    auto& fifo = processor->getPrivateDataFifo();
    std::vector<uint8_t> drained (PrivateDataFifo::capacity);
    ASSERT_TRUE (tltest::waitUntil ([&] { return fifo.drain (drained.data(), (int32_t) drained.size()) > 0; }, 20000))
        << "no private data block reached the processor\n"
        << engine.logs();

    std::vector<uint8_t> pattern { 0xE0 };
    for (int i = 1; i < 79; ++i)
        pattern.push_back ((uint8_t) (i * 3 + 1));
    pattern.push_back (0xEF);
    ASSERT_EQ (host.control ("privdata 1" + hexLine (pattern)), "ok");
    std::vector<uint8_t> received;
    const bool arrived = tltest::waitUntil (
        [&]
        {
            const int32_t n = fifo.drain (drained.data(), (int32_t) drained.size());
            received.insert (received.end(), drained.begin(), drained.begin() + n);
            return std::search (received.begin(), received.end(), pattern.begin(), pattern.end()) != received.end();
        },
        2000);
    EXPECT_TRUE (arrived) << received.size() << " bytes arrived, the pattern not among them";

    // A first-generation instrument has no private data to send.
    ASSERT_EQ (host.control ("attach korrim"), "port 2");
    EXPECT_EQ (host.control ("privdata 2 e0 01"), "error privdata needs a second-generation instrument on port 2");
    processor.reset();
}
