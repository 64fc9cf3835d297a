/*
 * Drives the audio device selector and its settings panel against a scripted test device instead
 * of real hardware. The fixture installs the script and then opens the device manager on it. The
 * tests build a selector on that manager, operate its boxes and channel lists, and read back the
 * controls, the manager's state or the captured log. A test that needs a different device takes
 * the current script, changes it and installs it again. Whether this happens before or after the
 * selector is built decides if the test sees an initial state or a reaction to a change.
 */
#include "StandaloneTestSupport.h"

#include "zandorix/LogCapture.h"

#include <gtest/gtest.h>

#include <map>

using namespace standalone_test;
using zandorix::StandaloneDeviceManager;
using zandorix::TestAudioIODeviceType;

namespace
{
// Accepts a visible pixel whose channels each lie less than 40 from 128, with red and blue less
// than 10 apart to keep tints out. (150, 150, 150) passes, while (160, 128, 140) fails because red
// and blue differ by 20.
bool isGrey (juce::Colour c)
{
    return c.getAlpha() > 0 && std::abs (c.getRed() - 128) < 40 && std::abs (c.getGreen() - 128) < 40 &&
           std::abs (c.getBlue() - 128) < 40 && std::abs (c.getRed() - c.getBlue()) < 10;
}

class SelectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Four channels each way, so that the two-channel processor has channels to choose from.
        zandorix::TestAudioScript script;
        script.inputChannelNames = { "Input 1", "Input 2", "Input 3", "Input 4" };
        script.outputChannelNames = { "Output 1", "Output 2", "Output 3", "Output 4" };
        // The script is static and outlives a test, so starting from a fresh one undoes changes
        // such as failOpen. It has to be installed before initialise opens a device from it.
        TestAudioIODeviceType::setScript (script);
        dm.initialise (2, 2, nullptr, true);
    }

    std::unique_ptr<ZandorixAudioDeviceSelectorComponent> makeSelector (int maxBuffer = 512)
    {
        // The smallest and largest channel counts are both 2 in each direction, so the one active
        // stereo pair can be exchanged for another but not switched off.
        auto s = std::make_unique<ZandorixAudioDeviceSelectorComponent> (dm, 2, 2, 2, 2, true, false, true, false, maxBuffer);
        s->setBounds (0, 0, 450, 600);
        return s;
    }

    static juce::StringArray itemsOf (juce::ComboBox& box)
    {
        juce::StringArray items;
        for (int i = 0; i < box.getNumItems(); ++i)
            items.add (box.getItemText (i));
        return items;
    }

    // Selectors are locals of the test bodies, so they are destroyed before the manager they work
    // on.
    StandaloneDeviceManager dm;
};

/** The texts of every label below c, and every button's text with its tooltip. */
struct Texts
{
    explicit Texts (juce::Component& c) { collect (c); }
    // Visits c itself and then everything below it, whether visible or not. Buttons are keyed by
    // their text, so two with the same text leave one entry with the tooltip of the later one, and
    // count() tells presence rather than number.
    void collect (juce::Component& c)
    {
        if (auto* l = dynamic_cast<juce::Label*> (&c))
            labels.add (l->getText());
        if (auto* b = dynamic_cast<juce::Button*> (&c))
            buttons[b->getButtonText()] = b->getTooltip();
        for (auto* child : c.getChildren())
            collect (*child);
    }
    juce::StringArray labels;
    std::map<juce::String, juce::String> buttons;
};
} // namespace

TEST_F (SelectorTest, BufferSizesStopAtTheLimit)
{
    auto selector = makeSelector();
    auto* panel = selector->getSettingsPanel();
    ASSERT_NE (panel, nullptr);
    ASSERT_NE (panel->getBufferSizeBox(), nullptr);
    // The times are samples divided by the current rate of 48000 Hz: 512 / 48000 s is 10.7 ms.
    EXPECT_EQ (itemsOf (*panel->getBufferSizeBox()),
               juce::StringArray ({ "64 samples (1.3 ms)", "128 samples (2.7 ms)", "256 samples (5.3 ms)", "512 samples (10.7 ms)" }));
    // Item ids are the buffer sizes themselves, which is why other tests choose 256 samples by
    // selecting id 256.
    EXPECT_EQ (panel->getBufferSizeBox()->getSelectedId(), 512);
    EXPECT_EQ (itemsOf (*panel->getSampleRateBox()), juce::StringArray ({ "44100 Hz", "48000 Hz" }));
    // A rate of 0 gives the same text as 48000 Hz, 5.3 ms for 256 samples, instead of a division
    // by zero. At a real rate the quotient is plain: 441 / 44100 s is 10.0 ms.
    EXPECT_EQ (AudioDeviceSettingsPanel::bufferSizeText (256, 0.0), "256 samples (5.3 ms)");
    EXPECT_EQ (AudioDeviceSettingsPanel::bufferSizeText (441, 44100.0), "441 samples (10.0 ms)");
}

TEST_F (SelectorTest, OneDriverTypeStillShowsItsBoxAndTheLabelsSitAboveTheirControls)
{
    auto selector = makeSelector();
    EXPECT_TRUE (selector->getDeviceTypeBox().isVisible());
    EXPECT_EQ (itemsOf (selector->getDeviceTypeBox()), juce::StringArray ({ "Test" }));
    EXPECT_EQ (selector->getDeviceTypeLabel().getText(), "Driver type");
    // With the selector 450 wide, the controls start at 22, a twentieth of the width rounded down,
    // and span 405, nine tenths of it.
    EXPECT_EQ (selector->getDeviceTypeLabel().getBounds(), juce::Rectangle<int> (22, 15, 405, 24));
    EXPECT_EQ (selector->getDeviceTypeBox().getBounds(), juce::Rectangle<int> (22, 39, 405, 24));
    // The box ends at 39 + 24 = 63, and the panel starts 18 pixels below that.
    EXPECT_EQ (selector->getSettingsPanel()->getY(), 63 + 18);

    auto* panel = selector->getSettingsPanel();
    EXPECT_EQ (panel->getOutputDeviceLabel()->getText(), "Output");
    EXPECT_EQ (panel->getOutputDeviceLabel()->getBottom(), panel->getOutputDeviceBox()->getY());
    EXPECT_EQ (itemsOf (*panel->getOutputDeviceBox()), juce::StringArray ({ "Test Audio Device", "<< none >>" }));
    ASSERT_NE (panel->getOutputChannelList(), nullptr);
    // The four scripted channels appear as two rows, because the list offers stereo pairs and not
    // single channels.
    EXPECT_EQ (panel->getOutputChannelList()->getItems(), juce::StringArray ({ "Output 1 + 2", "Output 3 + 4" }));
    EXPECT_EQ (selector->getMidiInputsLabel().getText(), "Active MIDI inputs");
    EXPECT_EQ (selector->getHeight(), selector->getMidiInputsList().getBottom() + 6 + 24);
}

TEST_F (SelectorTest, FailedRateShowsItsErrorInRedUntilTheNextSuccess)
{
    auto script = TestAudioIODeviceType::getScript();
    script.failingSampleRates = { 44100.0 };
    TestAudioIODeviceType::setScript (script);
    auto selector = makeSelector();
    auto* panel = selector->getSettingsPanel();
    ASSERT_NE (panel->getSampleRateBox(), nullptr);

    Zandorix::LogCapture log;
    // The synchronous notification runs the box's change handler inside this call, so the error
    // can be checked on the next line without running the message loop.
    panel->getSampleRateBox()->setSelectedId (44100, juce::sendNotificationSync);
    EXPECT_EQ (panel->getErrorLabel().getText(), "Sample rate 44100 not supported");
    EXPECT_EQ (panel->getErrorLabel().findColour (SmallLabel::textColourId), juce::Colour (0xffff0000));
    EXPECT_TRUE (
        log.contains (spdlog::level::info, "outputDeviceName: Test Audio Device, inputDeviceName: Test Audio Device, sampleRate: 44100"));

    // The device is closed now; bring the working setup back (as the holder's recovery does), then
    // make a change that succeeds.
    auto setup = dm.getAudioDeviceSetup();
    setup.sampleRate = 48000.0;
    ASSERT_TRUE (dm.setAudioDeviceSetup (setup, false).isEmpty());
    selector->updateAllControls();
    // The panel is fetched again because updateAllControls is free to replace it, and the old
    // pointer would then dangle.
    panel = selector->getSettingsPanel();
    // A success achieved directly on the manager leaves the message standing; the successful
    // change made through the panel below is what clears it.
    EXPECT_EQ (panel->getErrorLabel().getText(), "Sample rate 44100 not supported");
    ASSERT_NE (panel->getBufferSizeBox(), nullptr);
    panel->getBufferSizeBox()->setSelectedId (256, juce::sendNotificationSync);
    EXPECT_EQ (panel->getErrorLabel().getText(), "");
}

TEST_F (SelectorTest, UpdateConfigLogsTheAppliedSetupWithSignedMasks)
{
    auto selector = makeSelector();
    auto* panel = selector->getSettingsPanel();
    Zandorix::LogCapture log;
    panel->getBufferSizeBox()->setSelectedId (256, juce::sendNotificationSync);
    EXPECT_EQ (dm.getCurrentAudioDevice()->getCurrentBufferSizeSamples(), 256);
    EXPECT_FALSE (log.contains ("zandorix::AudioDeviceSettingsPanel"));
    // A mask of 3 is binary 11, the first two channels. The searched text stops right after the
    // default flag's name, so the way the flag's value is written is not checked.
    EXPECT_TRUE (log.contains ("AudioDeviceSettingsPanel::updateConfig: outputDeviceName: Test Audio Device, inputDeviceName: Test Audio "
                               "Device, sampleRate: 48000, bufferSize: 256, inputChannels: 3, useDefaultInputChannels: "))
        << (log.entries().empty() ? std::string() : log.entries().back().text);
    EXPECT_TRUE (log.contains ("outputChannels: 3, useDefaultOutputChannels: "));

    juce::BigInteger all;
    // All 64 bits set read as -1 in a signed 64-bit number. Without bit 63, the sign bit, the
    // remaining ones make the largest positive value. Bits from 64 upwards are ignored, so 200 set
    // bits give -1 again.
    all.setRange (0, 64, true);
    EXPECT_EQ (channelMaskAsSigned64 (all), -1);
    all.clearBit (63);
    EXPECT_EQ (channelMaskAsSigned64 (all), std::numeric_limits<juce::int64>::max());
    all.setRange (0, 200, true);
    EXPECT_EQ (channelMaskAsSigned64 (all), -1);
}

TEST_F (SelectorTest, ChoosingTheCurrentTypeKeepsThePanel)
{
    auto selector = makeSelector();
    auto* panel = selector->getSettingsPanel();
    selector->getDeviceTypeBox().setSelectedId (1, juce::dontSendNotification);
    selector->getDeviceTypeBox().setSelectedId (1, juce::sendNotificationSync);
    selector->updateAllControls();
    // Comparing pointers tells a kept panel from a newly built one with the same contents.
    EXPECT_EQ (selector->getSettingsPanel(), panel);
}

TEST_F (SelectorTest, StereoPairBelowTheSmallestCountIsRefusedSilently)
{
    auto selector = makeSelector();
    auto* list = selector->getSettingsPanel()->getOutputChannelList();
    ASSERT_NE (list, nullptr);
    Zandorix::LogCapture log;
    // Pair 0 is the active one. Switching it off would leave 0 of the 2 required channels, so the
    // list refuses and logs no error.
    EXPECT_FALSE (list->flipEnablement (0));
    EXPECT_FALSE (log.contains ("Error:"));
    // Four channels make rows 0 and 1, so row 5 does not exist and is refused as well.
    EXPECT_FALSE (list->flipEnablement (5));
    EXPECT_EQ (dm.getCurrentAudioDevice()->getActiveOutputChannels().countNumberOfSetBits(), 2);

    // Moving to the other pair applies a setup; the manager's error is logged.
    auto script = TestAudioIODeviceType::getScript();
    script.failOpen = true;
    TestAudioIODeviceType::setScript (script);
    // The result is true although the device then fails to open: it tells that the choice was
    // accepted and a setup attempted, while the failure itself shows up in the log.
    EXPECT_TRUE (list->flipEnablement (1));
    EXPECT_TRUE (log.contains (spdlog::level::err,
                               "AudioDeviceSettingsPanel::ChannelSelectorListBox::flipEnablement: Error: Test device failed to open"));

    // The part both names share is written once, so "Out 1" and "Out 2" become "Out 1 + 2". "Left"
    // and "Right" have no common start and stay whole.
    EXPECT_EQ (AudioDeviceSettingsPanel::ChannelSelectorListBox::pairName ("Out 1", "Out 2"), "Out 1 + 2");
    EXPECT_EQ (AudioDeviceSettingsPanel::ChannelSelectorListBox::pairName ("Left", "Right"), "Left + Right");
}

TEST_F (SelectorTest, DriverTypeWithoutDevicesDropsTheLists)
{
    auto selector = makeSelector();
    auto script = TestAudioIODeviceType::getScript();
    script.deviceNames.clear();
    TestAudioIODeviceType::setScript (script);
    ASSERT_TRUE (waitForChangeListeners (dm)); // the manager has dropped the device; the panel hears it
    selector->updateAllControls();
    auto* panel = selector->getSettingsPanel();
    EXPECT_EQ (panel->getOutputChannelList(), nullptr);
    EXPECT_EQ (panel->getSampleRateBox(), nullptr);
    // JUCE reports 0 for a box with nothing selected, so -1 is the id of an actual entry and not
    // the sign of an empty box.
    EXPECT_EQ (panel->getOutputDeviceBox()->getSelectedId(), -1);
}

TEST_F (SelectorTest, EmptyMidiListShowsItsTextInGreyInItsUpperHalf)
{
    auto selector = makeSelector();
    auto& list = selector->getMidiInputsList();
    // The MIDI inputs come from the machine and not from the script, and any row would take the
    // place of the empty-list text.
    if (list.getNumRows() > 0)
        GTEST_SKIP() << "this machine has MIDI inputs";
    EXPECT_TRUE (list.isVisible());
    // The list is as high as it would like to be within a limit of eight rows of 24 pixels, 192 in
    // all.
    EXPECT_EQ (list.getHeight(), list.getBestHeight (8 * 24));
    EXPECT_GE (list.getHeight(), 2 * list.getRowHeight());
    EXPECT_EQ (list.getY(), selector->getMidiInputsLabel().getBottom());
    const auto image = list.createComponentSnapshot (list.getLocalBounds(), true, 1.0f);
    auto greyRows = [&] (int y0, int y1)
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (isGrey (image.getPixelAt (x, y)))
                    ++n;
        return n;
    };
    // The end of each range is exclusive. The upper check covers the rows above the middle, and
    // the lower one skips the middle row and the last row, so a line along the bottom edge would
    // not count.
    EXPECT_GT (greyRows (0, image.getHeight() / 2), 0);
    EXPECT_EQ (greyRows (image.getHeight() / 2 + 1, image.getHeight() - 1), 0);
}

TEST_F (SelectorTest, LabelsButtonsAndEmptyListTexts)
{
    auto selector = makeSelector();
    auto* panel = selector->getSettingsPanel();
    ASSERT_NE (panel, nullptr);
    const Texts texts (*panel);
    for (const char* label : { "Output", "Input", "Active output channels:", "Active input channels:", "Sample rate", "Audio buffer size" })
        EXPECT_TRUE (texts.labels.contains (label)) << label;
    // The whole map is compared, so an additional button with any other text fails the check too.
    EXPECT_EQ (texts.buttons, (std::map<juce::String, juce::String> { { "Test", "Plays a test tone" } }))
        << "no control panel and no reset button for a device without a control panel";

    ASSERT_NE (panel->getOutputChannelList(), nullptr);
    ASSERT_NE (panel->getInputChannelList(), nullptr);
    EXPECT_EQ (panel->getOutputChannelList()->getNoItemsMessage(), "(no audio output channels found)");
    EXPECT_EQ (panel->getInputChannelList()->getNoItemsMessage(), "(no audio input channels found)");
    EXPECT_EQ (selector->getMidiInputsList().getNoItemsMessage(), "(No MIDI inputs available)");
}

TEST_F (SelectorTest, OneDeviceForBothDirectionsIsLabelledDevice)
{
    auto script = TestAudioIODeviceType::getScript();
    script.separateInputsAndOutputs = false;
    TestAudioIODeviceType::setScript (script);
    // SetUp has already opened the manager with separate directions, so it is closed and
    // initialised again to open under the changed script.
    dm.closeAudioDevice();
    dm.initialise (2, 2, nullptr, true);
    auto selector = makeSelector();
    ASSERT_NE (selector->getSettingsPanel(), nullptr);
    ASSERT_NE (selector->getSettingsPanel()->getOutputDeviceLabel(), nullptr);
    EXPECT_EQ (selector->getSettingsPanel()->getOutputDeviceLabel()->getText(), "Device");
}

TEST_F (SelectorTest, AdvancedSettingsHiddenBehindTheirButton)
{
    // The selector never hides them; the panel on its own can.
    AudioDeviceSetupDetails setup;
    setup.manager = &dm;
    setup.minNumInputChannels = setup.maxNumInputChannels = 2;
    setup.minNumOutputChannels = setup.maxNumOutputChannels = 2;
    // The type object is dereferenced for the panel's constructor, so a null pointer has to end
    // the test here.
    ASSERT_NE (dm.getCurrentDeviceTypeObject(), nullptr);
    AudioDeviceSettingsPanel panel (*dm.getCurrentDeviceTypeObject(), setup, true);
    EXPECT_EQ (Texts (panel).buttons.count ("Show advanced settings..."), 1u);
    auto selector = makeSelector();
    EXPECT_EQ (Texts (*selector->getSettingsPanel()).buttons.count ("Show advanced settings..."), 0u);
}
