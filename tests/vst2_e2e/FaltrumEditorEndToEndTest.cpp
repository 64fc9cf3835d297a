// FaltrumPlugin's editor opened by the command-line host in a process of its own, with a fake engine
// on the engine's own port serving a simulated FM synthesizer: the window has the editor's size and,
// once the instrument's records are read, shows what the editor renders in process on the same
// records. Needs an X display (xvfb-run -a).
#include "EditorEndToEndSupport.h"
#include "HostRunner.h"
#include "TemporaryHome.h"

#include "ipc/IpcMessages.h"
#include "ipc/RemoteDeviceClient.h"
#include "sim_faltrum_device/FaltrumDevice.h"
#include "support/FakeEngineMaster.h"
#include "support/TestUtil.h"

#include <cstdio>
#include <cstdlib>

namespace
{
[[maybe_unused]] auto* const temporaryHome = ::testing::AddGlobalTestEnvironment (new TemporaryHome);

/** The pixels whose channels differ by more than the golden comparison's tolerance. */
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return a.getWidth() * a.getHeight();
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            n += RenderHarness::channelDistance (a.getPixelAt (x, y), b.getPixelAt (x, y)) > 24 ? 1 : 0;
    return n;
}
} // namespace

TEST (FaltrumEditorEndToEnd, TheHostOpensTheEditorAtItsSizeAndShowsTheInProcessRender)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display (run under xvfb-run -a)";
    tltest::FakeSlave::Config cfg;
    cfg.uid = tltest::uniqueUid();
    cfg.basePort = tltest::findFreePortBlock (3);
    cfg.numInputs = cfg.numOutputs = 12;
    tltest::FakeSlave slave (cfg);
    // The simulated instrument's pattern project, as the golden was rendered on.
    editore2e::BridgedInstrument<SimFaltrum::FaltrumDevice> instrument (slave, [] (SimFaltrum::FaltrumDevice& d)
                                                                        { d.serveProject (SimFaltrum::Project::pattern); });
    tltest::FakeEngineMaster master (kEngineMessagePort);
    master.setDevices ({ DeviceDescription { cfg.uid, 20, "Faltrum", kSupportedDeviceProtocolVersion, 0, 0 } });
    master.setConnectionData (cfg.uid, slave.connectionData());
    ASSERT_TRUE (slave.start());
    if (!master.start())
        TL_SKIP_OR_FAIL_ON_BUSY_PORT ("the engine's port " << kEngineMessagePort << " is taken");
    editore2e::quietPreferences();

    const juce::ScopedJuceInitialiser_GUI juce; // images of the window
    const auto golden = RenderHarness::readPng (juce::File (TL_EDITOR_GOLDEN_DIR).getChildFile ("FaltrumEditor.png"));
    ASSERT_TRUE (golden.isValid()) << "no golden FaltrumEditor.png in " << TL_EDITOR_GOLDEN_DIR;

    auto environment = pluginHostEnvironment (TemporaryHome::home);
    environment.push_back ("TL_NO_OPENGL=1");
    if (const char* xauthority = std::getenv ("XAUTHORITY"))
        environment.push_back (std::string ("XAUTHORITY=") + xauthority);
    const auto png = tempPath ("faltrum-editor-window.png", &::testing::Test::HasFailure);
    InteractiveHost host ({ TL_FALTRUM_PLUGIN, "--rate", "48000", "--block", "256", "-" }, environment);
    ASSERT_TRUE (host.running());
    const auto info = host.command ("info", 30000);
    ASSERT_TRUE (info.has_value());
    EXPECT_EQ (InteractiveHost::valueOf (*info, "has_editor"), "1");
    const auto opened = host.command ("editor-open", 30000);
    ASSERT_TRUE (opened.has_value());
    ASSERT_EQ (InteractiveHost::valueOf (*opened, "editor_open"), "1");
    EXPECT_EQ (InteractiveHost::valueOf (*opened, "editor_rect"), "1200x614");

    // The plug-in finds the engine and reads the instrument on its own: the window is taken until it
    // shows the instrument's sounds as the golden does (or the time is up, and the last one is judged).
    juce::Image image;
    const int allowed = golden.getWidth() * golden.getHeight() / 100;
    tltest::waitUntil (
        [&]
        {
            if (!host.command ("editor-idle 200", 10000) || !host.command ("editor-png " + png.path(), 10000))
                return false;
            image = juce::ImageFileFormat::loadFrom (juce::File (png.path()));
            return image.isValid() && differingPixels (image, golden) <= allowed;
        },
        60000);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 1200);
    EXPECT_EQ (image.getHeight(), 614);
    editore2e::expectLooksLike (image, juce::File (TL_EDITOR_GOLDEN_DIR), juce::File (TL_EDITOR_OUTPUT_DIR), "FaltrumEditor");

    const auto closed = host.command ("editor-close", 30000);
    ASSERT_TRUE (closed.has_value());
    EXPECT_EQ (InteractiveHost::valueOf (*closed, "editor_closed"), "1");
}
