// BrenvikPlugin's editor in tools/vst2_host's X window: its size at 100 % and a painted window, in
// software and through OpenGL, with no instrument attached; and, with a fake engine on the engine's
// own port serving a simulated Brenvik, the picture the editor renders in process on the same records.
#include "EditorEndToEndSupport.h"
#include "HostRunner.h"
#include "TemporaryHome.h"

#include "ipc/IpcMessages.h"
#include "ipc/RemoteDeviceClient.h"
#include "sim_brenvik_device/BrenvikDevice.h"
#include "support/FakeEngineMaster.h"
#include "support/TestUtil.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>

namespace
{
const std::string plugin = TL_BRENVIK_PLUGIN;

[[maybe_unused]] auto* const temporaryHome = ::testing::AddGlobalTestEnvironment (new TemporaryHome);
} // namespace

TEST (BrenvikEditorInHost, OpensAt1200x612AndPaintsItsWindow)
{
    for (const char* noOpenGl : { "1", "0" })
    {
        SCOPED_TRACE (std::string ("TL_NO_OPENGL=") + noOpenGl);
        setenv ("TL_NO_OPENGL", noOpenGl, 1);
        const auto png = tempPath ("brenvik-editor.png");
        const HostWithoutLeakChecker noLeakChecker;
        juce::ScopedJuceInitialiser_GUI gui;
        // A painted editor (under the first start's welcome screen), not an empty window. The host
        // shoots the window after the time it is given; a loaded machine may not have painted it yet,
        // so the window is shown again for longer until it has been, within a deadline.
        std::set<juce::uint32> colours;
        for (const char* showMs : { "2000", "5000", "12000" })
        {
            const auto run = runHost ({ plugin, "info", "process", "4", "editor", showMs, png }, 60000);
            ASSERT_EQ (run.exitCode, 0) << run.err;
            EXPECT_EQ (run.value ("has_editor"), "1");
            EXPECT_EQ (run.value ("editor_rect"), "1200x612");
            EXPECT_EQ (run.value ("editor_closed"), "1");

            const auto image = juce::ImageFileFormat::loadFrom (juce::File (png.path()));
            ASSERT_TRUE (image.isValid());
            EXPECT_EQ (image.getWidth(), 1200);
            EXPECT_EQ (image.getHeight(), 612);
            colours.clear();
            for (int y = 0; y < image.getHeight(); y += 7)
                for (int x = 0; x < image.getWidth(); x += 7)
                    colours.insert (image.getPixelAt (x, y).getARGB());
            if (colours.size() > 20u)
                break;
        }
        EXPECT_GT (colours.size(), 20u);
    }
    unsetenv ("TL_NO_OPENGL");
}

TEST (BrenvikEditorInHost, ShowsTheInProcessRenderOfTheInstrumentsRecords)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display (run under xvfb-run -a)";
    tltest::FakeSlave::Config cfg;
    cfg.uid = tltest::uniqueUid();
    cfg.basePort = tltest::findFreePortBlock (3);
    cfg.numInputs = cfg.numOutputs = 12;
    tltest::FakeSlave slave (cfg);
    // The simulated sampler as it starts, as the in-process golden picture reads it.
    editore2e::BridgedInstrument<SimBrenvik::BrenvikDevice> instrument (slave);
    tltest::FakeEngineMaster master (kEngineMessagePort);
    master.setDevices ({ DeviceDescription { cfg.uid, 12, "Brenvik", kSupportedDeviceProtocolVersionBrenvikArdelon, 0, 0 } });
    master.setConnectionData (cfg.uid, slave.connectionData());
    ASSERT_TRUE (slave.start());
    if (!master.start())
        TL_SKIP_OR_FAIL_ON_BUSY_PORT ("the engine's port " << kEngineMessagePort << " is taken");
    editore2e::quietPreferences();

    setenv ("TL_NO_OPENGL", "1", 1);
    const auto png = tempPath ("brenvik-editor-window.png", &::testing::Test::HasFailure);
    HostRun run;
    {
        const editore2e::HostWithoutLeakChecker noLeakChecker;
        run = runHost ({ plugin, "--rate", "48000", "--block", "256", "info", "editor", "6000", png }, 60000);
    }
    unsetenv ("TL_NO_OPENGL");
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_EQ (run.value ("editor_rect"), "1200x612");
    EXPECT_EQ (run.value ("editor_closed"), "1");
    juce::ScopedJuceInitialiser_GUI gui;
    const auto image = juce::ImageFileFormat::loadFrom (juce::File (png.path()));
    ASSERT_TRUE (image.isValid());
    ASSERT_EQ (image.getWidth(), 1200);
    ASSERT_EQ (image.getHeight(), 612);

    // The golden shows the keyboard (pads and keys from y 572, 60 high); without it the footer
    // follows the viewport straight away and the rest is laid out alike.
    const auto golden = juce::ImageFileFormat::loadFrom (juce::File (TL_EDITOR_GOLDEN_DIR).getChildFile ("BrenvikEditor.png"));
    ASSERT_EQ (golden.getHeight(), 672);
    juce::Image expected (juce::Image::ARGB, 1200, 612, true);
    {
        juce::Graphics g (expected);
        g.drawImageAt (golden.getClippedImage ({ 0, 0, 1200, 572 }), 0, 0);
        g.drawImageAt (golden.getClippedImage ({ 0, 632, 1200, 40 }), 0, 572);
    }
    const juce::File outputDir (TL_EDITOR_OUTPUT_DIR);
    outputDir.createDirectory();
    const auto reference = outputDir.getChildFile ("BrenvikEditorWithoutKeyboard.png");
    RenderHarness::writePng (expected, reference);
    // The host runs audio, so the window also shows the instrument's modulation rings around the knobs
    // and the footer's notices; and the keyboard toggle is off: up to 2 % of the pixels may differ.
    editore2e::expectLooksLike (image, outputDir, outputDir, "BrenvikEditorWithoutKeyboard", 0.02f);
}
