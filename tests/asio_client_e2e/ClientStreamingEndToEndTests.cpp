// The client library streaming in real time on the device host: a recording owner on the audio
// thread, the driver's input ring read bit-exact, the output received by the instrument.
#include "DevhostProcess.h"
#include "StreamCheck.h"

#include "asio_client/DeviceIo.h"
#include "asio_client/QVWinDevice.h"
#include "win32/Registry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

using namespace asio_client;
using stream_check::RecordingOwner;

namespace
{

std::map<std::string, uint64_t> parseCounts (const std::string& text)
{
    std::map<std::string, uint64_t> m;
    std::istringstream in (text);
    std::string key;
    uint64_t value;
    while (in >> key >> value)
        m[key] = value;
    return m;
}

struct StreamHost
{
    std::filesystem::path folder;
    std::unique_ptr<DevhostProcess> process;
    InterfaceEntry entry;
    explicit StreamHost (const std::string& tag, const std::string& instrument = "korrim")
    {
        folder = std::filesystem::temp_directory_path() / ("tl-client-stream-" + tag + "-" + std::to_string (getpid()));
        std::filesystem::remove_all (folder);
        std::filesystem::create_directories (folder);
        setenv ("TANDEMLINK_REGISTRY_DIR", folder.c_str(), 1);
        win32::RegistryStore::shared().setFolder (folder / "client");
        win32::setRegistryElevated (true);
        process = std::make_unique<DevhostProcess> (std::vector<std::string> { "--instrument", instrument }, "client-stream-" + tag);
        if (!process->ready())
            return;
        Win32DeviceIo io;
        for (int i = 0; i < 500 && entry.path.empty(); ++i)
        {
            std::vector<InterfaceEntry> list;
            if (io.enumerate (DeviceInterfaceGuid, list) && list.size() == 1)
                entry = list[0];
            else
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    }
    ~StreamHost()
    {
        process.reset();
        unsetenv ("TANDEMLINK_REGISTRY_DIR");
        std::error_code ignored;
        std::filesystem::remove_all (folder, ignored);
    }
    bool ready() const { return process && !entry.path.empty(); }
    std::map<std::string, uint64_t> audio() { return parseCounts (process->control ("audio 1")); }
};

// An opened device of this process, released on scope exit.
struct Device
{
    QVWinDevice* d;
    explicit Device (const InterfaceEntry& e) : d (new QVWinDevice (nullptr, QVString (e.path.c_str()), e.devInst, true)) { d->retain(); }
    ~Device()
    {
        d->stopStreaming();
        d->release (true);
        d->QVObject::release();
    }
    QVWinDevice* operator->() const { return d; }
    bool openWith (StreamFormat& format, asio_common::AsioRegistry* settings)
    {
        if (!d->initialize() || !d->open())
            return false;
        uint8_t state[72] = {};
        return d->applyStreamFormat (format, settings, state);
    }
};

void runFor (int ms) { std::this_thread::sleep_for (std::chrono::milliseconds (ms)); }

struct Format
{
    uint32_t in, out, bits;
};

class ClientStreaming : public ::testing::TestWithParam<Format>
{
};

} // namespace

// Ten seconds through the library's audio thread: every input frame on the pattern with a
// contiguous counter, every output frame received by the instrument without a mismatch or a break.
TEST_P (ClientStreaming, ARecordingOwnerStreamsTenSecondsBitExact)
{
    const Format fmt = GetParam();
    StreamHost host ("ten" + std::to_string (fmt.in) + "-" + std::to_string (fmt.bits));
    ASSERT_TRUE (host.ready());
    StreamFormat format { 48000, fmt.in, fmt.out, 0, fmt.bits, fmt.bits };
    RecordingOwner owner (format, 256, true);
    Device dev (host.entry);
    ASSERT_TRUE (dev.openWith (format, owner.settingsRegistry()));
    ASSERT_TRUE (dev->start (&owner, true));
    runFor (500);
    owner.restart();
    ASSERT_EQ (host.process->control ("audio 1 reset"), "ok");
    runFor (10000);
    const auto c = owner.counts();
    const auto out = host.audio();
    EXPECT_TRUE (dev->stopStreaming());
    EXPECT_GE (c.frames, 48000u * 9) << c.text();
    EXPECT_EQ (c.bad, 0u) << c.text();
    EXPECT_EQ (c.breaks, 0u) << c.text();
    EXPECT_EQ (c.zeros, 0u) << c.text();
    EXPECT_LE (c.maxFrames, 16384u);
    EXPECT_GE (out.at ("verified"), 48000u * 9) << host.process->control ("audio 1");
    EXPECT_EQ (out.at ("bad"), 0u) << host.process->control ("audio 1");
    EXPECT_EQ (out.at ("breaks"), 0u) << host.process->control ("audio 1");
    EXPECT_EQ (host.process->control ("dbgcount BUGCHECK"), "0");
}

INSTANTIATE_TEST_SUITE_P (Korrim, ClientStreaming, ::testing::Values (Format { 2, 2, 24 }),
                          [] (const ::testing::TestParamInfo<Format>& i) {
                              return std::to_string (i.param.in) + "x" + std::to_string (i.param.out) + "_" + std::to_string (i.param.bits);
                          });
