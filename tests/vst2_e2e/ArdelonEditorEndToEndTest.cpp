// ArdelonPlugin's editor opened by the command-line host in a process of its own, with a fake engine
// on the engine's own port serving a simulated Ardelon: the window has the editor's size and shows
// what the editor renders in process on the same records. Needs an X display (xvfb-run -a).
#include "EditorEndToEndSupport.h"
#include "HostRunner.h"
#include "TemporaryHome.h"

#include "ipc/IpcMessages.h"
#include "ipc/RemoteDeviceClient.h"
#include "sim_ardelon/SimArdelonRecords.h"
#include "sim_ardelon_device/ArdelonDevice.h"
#include "support/FakeEngineMaster.h"
#include "support/TestUtil.h"

#include <cstdio>
#include <cstdlib>

namespace
{
[[maybe_unused]] auto* const temporaryHome = ::testing::AddGlobalTestEnvironment (new TemporaryHome);
} // namespace

TEST (ArdelonEditorEndToEnd, TheHostOpensTheEditorAtItsSizeAndShowsTheInProcessRender)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display (run under xvfb-run -a)";
    tltest::FakeSlave::Config cfg;
    cfg.uid = tltest::uniqueUid();
    cfg.basePort = tltest::findFreePortBlock (3);
    cfg.numInputs = cfg.numOutputs = 4;
    tltest::FakeSlave slave (cfg);
    // The records of the editor's golden picture: slot 4 "CRUNCH", the current preset "WARM TAPE" from it.
    editore2e::BridgedInstrument<SimArdelon::ArdelonDevice> instrument (slave,
                                                                        [] (SimArdelon::ArdelonDevice& d)
                                                                        {
                                                                            d.storeSlot (3, SimArdelon::distinctPreset ("CRUNCH"));
                                                                            d.setCurrentPreset (SimArdelon::distinctPreset ("WARM TAPE"),
                                                                                                3);
                                                                            auto globals = d.settings();
                                                                            globals.presetSlot = 3;
                                                                            d.setSettings (globals);
                                                                        });
    tltest::FakeEngineMaster master (kEngineMessagePort);
    master.setDevices ({ DeviceDescription { cfg.uid, 10, "Ardelon", kSupportedDeviceProtocolVersionBrenvikArdelon, 0, 0 } });
    master.setConnectionData (cfg.uid, slave.connectionData());
    ASSERT_TRUE (slave.start());
    if (!master.start())
        TL_SKIP_OR_FAIL_ON_BUSY_PORT ("the engine's port " << kEngineMessagePort << " is taken");
    editore2e::quietPreferences();

    setenv ("TL_NO_OPENGL", "1", 1);
    const auto png = tempPath ("ardelon-editor-window.png", &::testing::Test::HasFailure);
    HostRun run;
    {
        const editore2e::HostWithoutLeakChecker noLeakChecker;
        run = runHost ({ TL_ARDELON_PLUGIN, "--rate", "48000", "--block", "256", "info", "editor", "6000", png }, 60000);
    }
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_EQ (run.value ("has_editor"), "1");
    EXPECT_EQ (run.value ("editor_rect"), "1200x743");
    EXPECT_EQ (run.value ("editor_closed"), "1");
    const auto image = juce::ImageFileFormat::loadFrom (juce::File (png.path()));
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 1200);
    EXPECT_EQ (image.getHeight(), 743);
    // The host runs audio, so the window also shows the instrument's modulation ranges around the knobs,
    // live meter marks and the footer's notices, which the render on the rig has not: up to 2 % may differ.
    editore2e::expectLooksLike (image, juce::File (TL_EDITOR_GOLDEN_DIR), juce::File (TL_EDITOR_OUTPUT_DIR), "ArdelonEditor", 0.02f);
    unsetenv ("TL_NO_OPENGL");
}
