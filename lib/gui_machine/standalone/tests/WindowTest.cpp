/*
 * Tests the standalone window against a scripted audio device and a test processor: its
 * notification bars, options button, settings dialog, stored position and stored state. The
 * fixture owns the settings and options that each window gets by pointer, and counts quit
 * requests. Changes to the holder's values and clicks take effect through the message loop, so the
 * tests wait for a condition before they read the layout. A test that needs another processor or
 * stored setting must set it before makeWindow().
 */
#include "StandaloneTestSupport.h"

#include <gtest/gtest.h>

using namespace standalone_test;
using zandorix::StandaloneFilterWindow;
using zandorix::StandaloneOptions;

namespace
{
class WindowTest : public ::testing::Test
{
protected:
    // The device script and the processor configuration are shared by the whole process, so what
    // one test changed is put back before the next window is made.
    void SetUp() override
    {
        resetScript();
        processorConfig() = {};
    }

    void TearDown() override
    {
        // Cancelling ends the modal state, and the rest of the closing goes through the message
        // loop. Running it here keeps a dialog from reaching the next test.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        EXPECT_TRUE (deliverPostedMessages());
    }

    // The window keeps using the fixture's settings and options, and the quit callback captures
    // this, so the window must go before the fixture does.
    std::unique_ptr<StandaloneFilterWindow> makeWindow()
    {
        auto w = std::make_unique<StandaloneFilterWindow> ("Korrim", juce::Colour (0xff0078a8), &settings, &options);
        w->onQuit = [this] { ++quits; };
        return w;
    }

    // Dereferences the cast without a check, so the window's content must be a
    // MainContentComponent.
    static StandaloneFilterWindow::MainContentComponent& contentOf (StandaloneFilterWindow& w)
    {
        return *dynamic_cast<StandaloneFilterWindow::MainContentComponent*> (w.getContentComponent());
    }

    // Index 0 is the front modal component. The result is null when nothing is modal or when it is
    // no DialogWindow, which lets tests poll for opening and closing.
    static juce::DialogWindow* openDialog()
    {
        auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0);
        return dynamic_cast<juce::DialogWindow*> (modal);
    }

    juce::PropertySet settings;
    StandaloneOptions options;
    int quits = 0;
};
} // namespace

// The editor is 300 high and each visible bar adds 30 above it, so both bars give a height of 360
// with the editor at y 60.
TEST_F (WindowTest, ContentGrowsThirtyPerShownBarWithTheMuteBarOnTop)
{
    auto window = makeWindow();
    auto& content = contentOf (*window);
    auto* holder = window->getPluginHolder();
    struct Case
    {
        bool mute, noOutput;
        int height, editorY;
    };
    for (const auto& c :
         { Case { false, false, 300, 0 }, Case { true, false, 330, 30 }, Case { false, true, 330, 30 }, Case { true, true, 360, 60 } })
    {
        SCOPED_TRACE (juce::String ((int) c.mute) + "/" + juce::String ((int) c.noOutput));
        holder->getMuteInputValue().setValue (c.mute);
        holder->getNoOutputDeviceValue().setValue (c.noOutput);
        // Going from the second case to the third swaps one bar for the other while the height
        // stays 330, so the wait has to look at the visibilities as well as the height.
        EXPECT_TRUE (waitUntil (
            [&]
            {
                return content.getMuteNotification().isVisible() == c.mute && content.getNoOutputNotification().isVisible() == c.noOutput &&
                       content.getHeight() == c.height;
            }));
        EXPECT_EQ (content.getWidth(), 400);
        EXPECT_EQ (content.getHeight(), c.height);
        EXPECT_EQ (content.getEditor()->getY(), c.editorY);
        EXPECT_EQ (content.getMuteNotification().isVisible(), c.mute);
        EXPECT_EQ (content.getNoOutputNotification().isVisible(), c.noOutput);
        if (c.mute && c.noOutput)
        {
            EXPECT_EQ (content.getMuteNotification().getBounds(), juce::Rectangle<int> (0, 0, 400, 30));
            EXPECT_EQ (content.getNoOutputNotification().getBounds(), juce::Rectangle<int> (0, 30, 400, 30));
        }
    }
    EXPECT_EQ (content.getMuteNotification().getLabel().getText(),
               "Audio input is muted. Click Options, and then untick \"Mute audio input\" to unmute.");
    EXPECT_EQ (content.getNoOutputNotification().getLabel().getText(), "No output device is selected");
}

TEST_F (WindowTest, ProcessorWithoutMainInputNeverShowsTheMuteBar)
{
    processorConfig().inputs = 0;
    settings.setValue ("shouldMuteInput", true);
    auto window = makeWindow();
    auto& content = contentOf (*window);
    // Setting false and then true leaves a change pending whatever the value was before; without
    // one, waitForValueListeners would return false.
    window->getPluginHolder()->getMuteInputValue().setValue (false);
    window->getPluginHolder()->getMuteInputValue().setValue (true);
    // The bar's absence proves something only after the listeners have run, so this wait comes
    // before the checks.
    ASSERT_TRUE (waitForValueListeners (window->getPluginHolder()->getMuteInputValue()));
    EXPECT_FALSE (content.getMuteNotification().isVisible());
    EXPECT_EQ (content.getHeight(), 300);
}

TEST_F (WindowTest, OptionsButtonSitsInTheTitleBar)
{
    auto window = makeWindow();
    EXPECT_EQ (window->getOptionsButton().getBounds(), juce::Rectangle<int> (8, 6, 60, 18));
    EXPECT_EQ (window->getOptionsButton().getButtonText(), "Options");
    EXPECT_FALSE (window->isResizable());
}

// Opens the dialog in two ways, through the key mapping and through the Options button, and
// expects the same one.
TEST_F (WindowTest, CommaShortcutAndOptionsOpenTheSettingsDialog)
{
    auto window = makeWindow();
    window->setVisible (true);
    auto* mappings = window->getCommandManager().getKeyMappings();
    EXPECT_TRUE (mappings->containsMapping (StandaloneFilterWindow::showSettingsCommand,
                                            juce::KeyPress (',', juce::ModifierKeys::commandModifier, 0)));
    juce::ApplicationCommandInfo info (0);
    window->getCommandInfo (StandaloneFilterWindow::showSettingsCommand, info);
    EXPECT_EQ (info.shortName, "Settings");
    EXPECT_EQ (info.description, "Show the audio settings");
    EXPECT_EQ (info.categoryName, "Audio Options");

    EXPECT_TRUE (mappings->keyPressed (juce::KeyPress (',', juce::ModifierKeys::commandModifier, 0), window.get()));
    ASSERT_TRUE (waitUntil ([&] { return openDialog() != nullptr; }));
    EXPECT_EQ (openDialog()->getName(), "Audio/MIDI Settings");
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    // The first dialog must be gone before the button is tried, or the next wait would succeed on
    // the old one.
    ASSERT_TRUE (waitUntil ([&] { return openDialog() == nullptr; }));

    window->buttonClicked (&window->getOptionsButton());
    ASSERT_TRUE (waitUntil ([&] { return openDialog() != nullptr; }));
    EXPECT_EQ (openDialog()->getName(), "Audio/MIDI Settings");

    // 99 is not a command of the window, so perform() has to report it as not handled.
    juce::ApplicationCommandTarget::InvocationInfo other (99);
    EXPECT_FALSE (window->perform (other));

    // The dialog edits the holder's device manager: it goes before the window.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    ASSERT_TRUE (waitUntil ([&] { return openDialog() == nullptr; }));
    EXPECT_TRUE (deliverPostedMessages());
}

TEST_F (WindowTest, PositionIsRestoredOnlyWhenBothCoordinatesAreStored)
{
    const auto display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    {
        // With windowX alone the stored 40 is ignored and the window is centred; the tolerance of
        // 1 allows for integer halving.
        settings.setValue ("windowX", 40);
        auto window = makeWindow();
        EXPECT_NEAR (window->getBounds().getCentreX(), display->userArea.getCentreX(), 1);
    }
    // The window that just went stored its own position, so both keys exist now and are
    // overwritten with known values.
    EXPECT_TRUE (settings.containsKey ("windowY"));
    settings.setValue ("windowX", 40);
    settings.setValue ("windowY", 50);
    auto window = makeWindow();
    EXPECT_EQ (window->getPosition(), juce::Point<int> (40, 50));
}

TEST_F (WindowTest, EditorResizeResizesTheContentButAMoveDoesNot)
{
    auto window = makeWindow();
    auto& content = contentOf (*window);
    auto* editor = content.getEditor();
    const auto windowSize = window->getBounds().getHeight();
    // JUCE reports moves and resizes through one listener callback, so the move checks that the
    // window tells them apart.
    editor->setTopLeftPosition (5, 5);
    EXPECT_EQ (content.getHeight(), 300);
    EXPECT_EQ (window->getBounds().getHeight(), windowSize);
    editor->setSize (500, 350);
    EXPECT_EQ (content.getWidth(), 500);
    EXPECT_EQ (content.getHeight(), 350);
    EXPECT_EQ (window->getBounds().getHeight(), windowSize + 50);
}

TEST_F (WindowTest, OnlyTheCloseButtonStoresTheFilterState)
{
    // Destroying the window without its close button still stores the position and the audio
    // setup, but not the processor's state.
    makeWindow().reset();
    EXPECT_FALSE (settings.containsKey ("filterState"));
    EXPECT_TRUE (settings.containsKey ("windowX"));
    EXPECT_TRUE (settings.containsKey ("audioSetup"));

    auto window = makeWindow();
    window->closeButtonPressed();
    EXPECT_EQ (quits, 1);
    juce::MemoryBlock state;
    // The state is stored as MemoryBlock's base64 text; decoded, it is the five bytes
    // TestProcessor writes.
    ASSERT_TRUE (state.fromBase64Encoding (settings.getValue ("filterState")));
    EXPECT_EQ (state.toString(), "state");
}

TEST_F (WindowTest, NotificationBarPaintsItsColoursAndInsetsItsLabel)
{
    StandaloneFilterWindow::MainContentComponent::NotificationArea bar ("text");
    bar.setSize (200, 30);
    EXPECT_EQ (bar.getLabel().getBounds(), juce::Rectangle<int> (5, 5, 190, 20));
    juce::Image image (juce::Image::ARGB, 200, 30, true);
    juce::Graphics g (image);
    bar.paint (g);
    // Row 29 is the darker bottom line, and row 28 already shows the bar's fill.
    EXPECT_EQ (image.getPixelAt (100, 29).getARGB(), 0xffb8860bu);
    EXPECT_EQ (image.getPixelAt (100, 28).getARGB(), 0xfffafad2u);
    // An inset of 5 on each side would make the label 6 - 10 wide and 4 - 10 high; both sizes stop
    // at 0.
    bar.setSize (6, 4);
    EXPECT_EQ (bar.getLabel().getBounds(), juce::Rectangle<int> (5, 5, 0, 0));
}

TEST_F (WindowTest, TickingMuteInTheDialogShowsAndHidesTheBarAtOnce)
{
    auto window = makeWindow();
    auto& content = contentOf (*window);
    auto* holder = window->getPluginHolder();
    // Built directly on the window's holder and never shown, so a click reaches the window through
    // the holder they share.
    zandorix::StandalonePluginHolder::SettingsComponent dialog (*holder, holder->getDeviceManager(), 2, 2, 2, 2, 512);
    const int windowHeight = window->getHeight();

    // triggerClick() posts the click, so its effect has to be waited for.
    dialog.getMuteButton().triggerClick();
    ASSERT_TRUE (waitUntil ([&] { return content.getMuteNotification().isVisible(); }));
    EXPECT_EQ (content.getHeight(), 330);
    EXPECT_EQ (window->getHeight(), windowHeight + 30);

    dialog.getMuteButton().triggerClick();
    ASSERT_TRUE (waitUntil ([&] { return !content.getMuteNotification().isVisible(); }));
    EXPECT_EQ (window->getHeight(), windowHeight);
}
