// KorrimPlugin's editor opened by the command-line host in a process of its own, with an engine on
// the engine's own port serving a simulated drum machine. Needs an X display (xvfb-run -a).
#include "HostRunner.h"
#include "TemporaryHome.h"

#include "ipc/IpcMessages.h"
#include "sim_korrim_device/KorrimDevice.h"
#include "sim_korrim_device/KorrimShowcase.h"
#include "support/FakeEngineMaster.h"
#include "support/FakeSlave.h"
#include "support/TestUtil.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <set>
#include <thread>

namespace
{
const std::string plugin = TL_KORRIM_PLUGIN;

[[maybe_unused]] auto* const temporaryHome = ::testing::AddGlobalTestEnvironment (new TemporaryHome);

class Instrument
{
public:
    explicit Instrument (tltest::FakeSlave& s) : slave (s)
    {
        SimKorrim::applyShowcase (device);
        device.setSender ([this] (const std::vector<uint8_t>& block) { slave.deliverToEditor (block); });
        bridge = std::thread (
            [this]
            {
                size_t seen = 0;
                while (!stop)
                {
                    const auto frames = slave.framesFromEditor();
                    for (; seen < frames.size(); ++seen)
                        device.receive (frames[seen].data(), frames[seen].size());
                    std::this_thread::sleep_for (std::chrono::microseconds (200));
                }
            });
    }
    ~Instrument()
    {
        stop = true;
        bridge.join();
    }

private:
    tltest::FakeSlave& slave;
    SimKorrim::KorrimDevice device;
    std::atomic<bool> stop { false };
    std::thread bridge;
};
} // namespace

TEST (KorrimEditorEndToEnd, TheHostOpensSizesShowsAndClosesTheEditor)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display (run under xvfb-run -a)";
    tltest::FakeSlave::Config cfg;
    cfg.uid = tltest::uniqueUid();
    cfg.basePort = tltest::findFreePortBlock (3);
    cfg.numInputs = cfg.numOutputs = 12;
    tltest::FakeSlave slave (cfg);
    Instrument instrument (slave);
    tltest::FakeEngineMaster master (kEngineMessagePort);
    master.setDevices ({ DeviceDescription { cfg.uid, 8, "Korrim", 112, 0, 0 } });
    master.setConnectionData (cfg.uid, slave.connectionData());
    ASSERT_TRUE (slave.start());
    if (!master.start())
        GTEST_SKIP() << "the engine's port " << kEngineMessagePort << " is taken";

    // Once in software and once through OpenGL: both paint the window.
    for (const char* noOpenGl : { "1", "0" })
    {
        SCOPED_TRACE (std::string ("TL_NO_OPENGL=") + noOpenGl);
        setenv ("TL_NO_OPENGL", noOpenGl, 1);
        // Under the sanitizers the host runs without the leak checker: the plug-in and the system's
        // OpenGL driver are unloaded before it reports, so their allocations cannot be attributed.
        const char* sanitizerOptions = std::getenv ("ASAN_OPTIONS");
        const std::string savedOptions = sanitizerOptions != nullptr ? sanitizerOptions : "";
        if (sanitizerOptions != nullptr)
            setenv ("ASAN_OPTIONS", (savedOptions + ":detect_leaks=0").c_str(), 1);
        const auto png = tempPath ("editor.png");
        const auto run = runHost ({ plugin, "--rate", "48000", "--block", "256", "info", "process", "4", "editor", "3000", png }, 60000);
        if (sanitizerOptions != nullptr)
            setenv ("ASAN_OPTIONS", savedOptions.c_str(), 1);
        ASSERT_EQ (run.exitCode, 0) << run.err;
        EXPECT_EQ (run.value ("has_editor"), "1");
        EXPECT_EQ (run.value ("editor_rect"), "1200x708");
        EXPECT_EQ (run.value ("editor_closed"), "1");

        const auto image = juce::ImageFileFormat::loadFrom (juce::File (png));
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), 1200);
        EXPECT_EQ (image.getHeight(), 708);
        // A painted editor, not an empty window: many colours, the dark house background among them.
        std::set<juce::uint32> colours;
        for (int y = 0; y < image.getHeight(); y += 7)
            for (int x = 0; x < image.getWidth(); x += 7)
                colours.insert (image.getPixelAt (x, y).getARGB());
        EXPECT_GT (colours.size(), 20u);
        std::remove (png.c_str());
    }
    unsetenv ("TL_NO_OPENGL");
}
