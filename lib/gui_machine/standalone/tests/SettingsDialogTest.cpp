/*
 * Checks the standalone settings dialog: its height and layout with and without inputs, its
 * scrolling wrapper, the link between the mute button and the holder, and the key press that saves
 * pictures of it. The tests build a holder on the fixture's settings and options, then a settings
 * component on that holder and its device manager. The number of inputs comes from
 * processorConfig(), which therefore has to be set before the holder is built.
 */
#include "StandaloneTestSupport.h"

#include <gtest/gtest.h>

using namespace standalone_test;
using zandorix::StandaloneOptions;
using zandorix::StandalonePluginHolder;

namespace
{
class SettingsDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The script and the processor configuration are both static, so one test's changes would
        // otherwise carry over into the next.
        resetScript();
        processorConfig() = {};
    }

    std::unique_ptr<StandalonePluginHolder::SettingsComponent> makeSettings (StandalonePluginHolder& h)
    {
        // Each bus count serves as both the smallest and the largest number of channels, so a
        // processor without inputs passes 0 and 0.
        const int ins = h.getProcessor()->getMainBusNumInputChannels();
        const int outs = h.getProcessor()->getMainBusNumOutputChannels();
        return std::make_unique<StandalonePluginHolder::SettingsComponent> (h, h.getDeviceManager(), ins, ins, outs, outs, 512);
    }

    juce::PropertySet settings;
    StandaloneOptions options;
};
} // namespace

TEST_F (SettingsDialogTest, HeightIsPanelPlusMidiListPlusFixedRows)
{
    for (int inputs : { 2, 0 })
    {
        SCOPED_TRACE (inputs);
        processorConfig().inputs = inputs;
        StandalonePluginHolder holder (&settings, &options);
        auto sc = makeSettings (holder);
        auto& selector = sc->getDeviceSelector();
        ASSERT_NE (selector.getSettingsPanel(), nullptr);
        const int panel = selector.getSettingsPanel()->getHeight();
        const int list = selector.getMidiInputsList().getBestHeight (juce::jmin (selector.getHeight() - 24 - 6 - 15, 8 * 24));
        // Inputs raise the fixed part from 126 to 126 + 80 = 206 pixels, the room the mute
        // controls need.
        EXPECT_EQ (sc->getHeightNeeded(), panel + list + 126 + (inputs > 0 ? 80 : 0));
        EXPECT_EQ (sc->getMuteButton().isVisible(), inputs > 0);
        // Without inputs the button is not just hidden but has no parent at all.
        EXPECT_EQ (sc->getMuteButton().getParentComponent() != nullptr, inputs > 0);

        sc->setSize (450, sc->getHeightNeeded());
        if (inputs > 0)
        {
            EXPECT_EQ (sc->getMuteLabel().getBounds(), juce::Rectangle<int> (22, 0, 405, 24));
            // The button starts at 20, inside the label's 24 pixels, and ends at 44; the selector
            // follows 4 pixels lower at 48.
            EXPECT_EQ (sc->getMuteButton().getBounds(), juce::Rectangle<int> (22, 20, 405, 24));
            EXPECT_EQ (selector.getY(), 48);
        }
        else
        {
            EXPECT_EQ (selector.getY(), 0);
        }
    }
}

TEST_F (SettingsDialogTest, WrapperViewsASettingsComponentOf450)
{
    StandalonePluginHolder holder (&settings, &options);
    StandalonePluginHolder::SettingsViewportWrapper wrapper (holder, holder.getDeviceManager(), 2, 2, 2, 2, 512);
    // The window is wider than the content and lower than it: the component keeps its width of 450
    // and its full height, and the viewport scrolls.
    wrapper.setSize (700, 200);
    EXPECT_EQ (wrapper.getViewport().getBounds(), wrapper.getLocalBounds());
    EXPECT_EQ (wrapper.getSettingsComponent().getWidth(), 450);
    EXPECT_EQ (wrapper.getSettingsComponent().getHeight(), wrapper.getSettingsComponent().getHeightNeeded());
    EXPECT_TRUE (wrapper.getViewport().canScrollVertically());
}

TEST_F (SettingsDialogTest, MuteToggleDrivesTheHolderValue)
{
    StandalonePluginHolder holder (&settings, &options);
    auto sc = makeSettings (holder);
    EXPECT_FALSE (sc->getMuteButton().getToggleState());
    sc->getMuteButton().triggerClick();
    // triggerClick posts the click as a message, so the value changes only after the message loop
    // has run.
    EXPECT_TRUE (waitUntil ([&] { return (bool) holder.getMuteInputValue().getValue(); }));
    holder.getMuteInputValue().setValue (false);
    // No waiting here: the button has to reflect the holder's value at once, without depending on
    // a listener call that arrives later.
    EXPECT_FALSE (sc->getMuteButton().getToggleState());
}

TEST_F (SettingsDialogTest, CtrlShiftEndWritesNumberedPicturesAtTheGivenWidth)
{
    StandalonePluginHolder holder (&settings, &options);
    auto sc = makeSettings (holder);
    sc->setSize (450, sc->getHeightNeeded());
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    documents.createDirectory();
    const auto first = documents.getChildFile ("Tandemlink Standalone Options.png");
    const auto second = documents.getChildFile ("Tandemlink Standalone Options(2).png");
    // A picture left from an earlier run would shift the numbering, and the names expected below
    // would not match.
    first.deleteFile();
    second.deleteFile();

    const juce::KeyPress key (juce::KeyPress::endKey,
                              juce::ModifierKeys (juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier), 0);
    EXPECT_TRUE (sc->keyPressed (key));
    ASSERT_TRUE (first.existsAsFile());
    const auto image = juce::ImageFileFormat::loadFrom (first);
    EXPECT_EQ (image.getWidth(), 7680);
    // The height grows by the same factor as the width, 7680 / 450 or about 17.07, with one pixel
    // allowed for rounding.
    EXPECT_NEAR (image.getHeight(), sc->getHeight() * 7680.0 / 450.0, 1.0);

    // The first picture still exists, so the next one gets the name with (2).
    sc->setPictureWidth (900);
    EXPECT_TRUE (sc->keyPressed (key));
    ASSERT_TRUE (second.existsAsFile());
    EXPECT_EQ (juce::ImageFileFormat::loadFrom (second).getWidth(), 900);
    first.deleteFile();
    second.deleteFile();

    using M = juce::ModifierKeys;
    // The shortcut needs exactly its key and its two modifiers. One modifier missing, Alt added or
    // another key must return false and write no file.
    for (const auto& other :
         { juce::KeyPress (juce::KeyPress::endKey), juce::KeyPress (juce::KeyPress::endKey, M (M::shiftModifier), 0),
           juce::KeyPress (juce::KeyPress::endKey, M (M::commandModifier), 0),
           juce::KeyPress (juce::KeyPress::endKey, M (M::commandModifier | M::shiftModifier | M::altModifier), 0),
           juce::KeyPress (juce::KeyPress::escapeKey), juce::KeyPress ('p', M (M::commandModifier | M::shiftModifier), 0) })
    {
        SCOPED_TRACE (other.getTextDescription());
        EXPECT_FALSE (sc->keyPressed (other));
    }
    EXPECT_FALSE (documents.getChildFile ("Tandemlink Standalone Options.png").exists());
}
