/*
 * Tests the page that can hold back mouse wheel events and the welcome screen laid over an editor.
 * The wheel tests count what gets through to a parent, first with events handed straight to the
 * page and then with input sent through the display server. The welcome tests run on an editor rig
 * that supplies the processor and preferences, and check layout, picture and the flags written
 * back. Changes to a juce::Value and triggered clicks arrive as posted messages, so the tests
 * deliver those before looking at the outcome.
 */
#include "EditorTestEnvironment.h"

#include "gui_harness/XTestInput.h"
#include "gui_shared/MainTabComponent.h"
#include "gui_shared/TandemlinkWelcomeScreen.h"

namespace tltest
{
namespace
{
// Stands in as the page's parent. It doesn't call the base class, so an event is counted here and
// goes no further up.
struct WheelCounter : juce::Component
{
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
    int wheels = 0;
};

/** Counts the wheel events that reach a component, whatever the component does with them. */
struct WheelSpy : juce::MouseListener
{
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
    int wheels = 0;
};

// Calls the component's own wheel handler with a made-up event. No pointer or window is needed,
// but mouse listeners added to the component aren't told, as they would be for real input.
void sendWheel (juce::Component& c)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent e (source, {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, {}, now, 0, false);
    juce::MouseWheelDetails wheel { 0.0f, 0.5f, false, false, false };
    c.mouseWheelMove (e, wheel);
}
} // namespace

TEST (MainTabComponent, WheelStopsAtThePageExactlyWhileThePreferenceIsOnAndFollowsItAtOnce)
{
    juce::Value preference (false);
    WheelCounter parent;
    MainTabComponent page;
    parent.addAndMakeVisible (page);
    page.referToValue (preference);

    sendWheel (page);
    EXPECT_EQ (parent.wheels, 1) << "off: passed on to the parent";

    preference = true; // changed while the page is open: applied at the next message
    // juce::Value tells its listeners asynchronously, so the page learns of the new setting when
    // the message is delivered.
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_TRUE (page.isMouseWheelEnabled());
    sendWheel (page);
    EXPECT_EQ (parent.wheels, 1) << "on: stops at the page";

    preference = false;
    EXPECT_TRUE (deliverPostedMessages());
    sendWheel (page);
    EXPECT_EQ (parent.wheels, 2);
}

TEST (MainTabComponent, RealWheelEventsThroughTheServer)
{
    XTestInput input;
    ASSERT_TRUE (input.isAvailable()) << "XTestInput: " << input.whyUnavailable();
    juce::Value preference (true);
    WheelCounter parent;
    MainTabComponent page;
    parent.addAndMakeVisible (page);
    parent.setBounds (60, 60, 200, 120);
    page.setBounds (20, 20, 100, 60);
    page.referToValue (preference);
    parent.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    parent.setVisible (true);
    ASSERT_TRUE (waitUntil ([&] { return parent.isShowing(); }, 5000));
    // A parent count of 0 could also mean that the wheel event never arrived. The spy proves that
    // it reached the page before the parent's count is judged.
    WheelSpy spy;
    page.addMouseListener (&spy, false);
    // The server sends wheel events to whatever is under the pointer, so the pointer has to be on
    // the page first.
    ASSERT_TRUE (input.moveToUntil (XTestInput::centreOf (page), [&] { return page.isMouseOver(); }))
        << "the pointer never reached the page";

    input.wheel (XTestInput::centreOf (page), 1);
    ASSERT_TRUE (waitUntil ([&] { return spy.wheels == 1; }, 5000));
    EXPECT_EQ (parent.wheels, 0) << "on: stops at the page";
    preference = false;
    EXPECT_TRUE (deliverPostedMessages());
    input.wheel (XTestInput::centreOf (page), -1);
    ASSERT_TRUE (waitUntil ([&] { return spy.wheels == 2; }, 5000));
    EXPECT_EQ (parent.wheels, 1) << "off: reaches the parent";
    // The spy is declared after the page and is destroyed before it, so it is unregistered while
    // both still exist.
    page.removeMouseListener (&spy);
    parent.removeFromDesktop();
}

TEST (WelcomeScreen, LayoutFillAndPreferences)
{
    KorrimEditorRig rig;
    auto& prefs = *rig.preferences;
    prefs.showWelcome = true;
    ASSERT_TRUE (TandemlinkWelcomeScreen::shouldShow (rig.processor()));

    juce::Component editor;
    editor.setSize (1200, 708);
    TandemlinkWelcomeScreen screen (rig.processor());
    EXPECT_TRUE (prefs.isShowingWelcome.load());
    EXPECT_FALSE (screen.readToggle.getToggleState());
    EXPECT_EQ (screen.title.getText(), "Important information about Tandemlink 2.0");
    EXPECT_EQ (screen.readToggle.getButtonText(), "I've read this");
    editor.addAndMakeVisible (screen);
    screen.setBounds (editor.getLocalBounds());

    // The 900 by 418 block is centred in the 1200 by 708 editor, which puts its corner at (150,
    // 145). The bounds below are relative to that corner.
    const juce::Point<int> origin ((1200 - 900) / 2, (708 - 418) / 2);
    EXPECT_EQ (screen.title.getBounds(), juce::Rectangle<int> (0, 0, 900, 64) + origin);
    EXPECT_EQ (screen.deviceLine.getBounds(), juce::Rectangle<int> (0, 108, 900, 64) + origin);
    EXPECT_EQ (screen.body.getBounds(), juce::Rectangle<int> (26, 172, 874, 220) + origin);
    // The toggle ends at 250 + 256 = 506, where the button begins. Together they are 400 wide and
    // sit centred in the block's 900.
    EXPECT_EQ (screen.readToggle.getBounds(), juce::Rectangle<int> (250, 396, 256, 44) + origin);
    EXPECT_EQ (screen.continueButton.getBounds(), juce::Rectangle<int> (506, 396, 144, 44) + origin);

    // Smaller than the block: a negative origin, nothing scaled.
    screen.setBounds (0, 0, 800, 400);
    // (800 - 900) / 2 = -50 and (400 - 418) / 2 = -9, so the block overhangs evenly on both sides.
    EXPECT_EQ (screen.title.getBounds(), juce::Rectangle<int> (-50, -9, 900, 64));
    screen.setBounds (editor.getLocalBounds());

    const auto image = RenderHarness::snapshot (screen, 1200, 708);
    // The pixel lies outside the centred block and shows the bare backdrop: black with alpha 204
    // of 255, or 80 percent.
    EXPECT_EQ (image.getPixelAt (5, 5).getARGB(), 0xcc000000u) << "translucent black over an empty editor";
    expectMatchesGolden (image, "WelcomeScreen");

    // The synchronous notification runs the toggle's handler before the next line, so no messages
    // need delivering here. The preference takes the opposite of the tick.
    screen.readToggle.setToggleState (true, juce::sendNotificationSync);
    EXPECT_FALSE (prefs.showWelcome.load()) << "ticked: not shown again";
    screen.readToggle.setToggleState (false, juce::sendNotificationSync);
    EXPECT_TRUE (prefs.showWelcome.load());

    // triggerClick posts the click, so nothing has happened until the messages are delivered.
    screen.continueButton.triggerClick();
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_FALSE (prefs.isShowingWelcome.load());
    // The screen is a local object of this test, so a handler that deleted it would lead to a
    // second destruction at the end of the scope.
    EXPECT_EQ (screen.getParentComponent(), nullptr) << "removed from the editor, not destroyed";
    EXPECT_TRUE (prefs.showWelcome.load()) << "Continue alone leaves the preference on";
}

TEST (WelcomeScreen, ShownOnlyInThePlugInWhileThePreferenceIsOn)
{
    const struct
    {
        juce::AudioProcessor::WrapperType wrapper;
        bool preference, shown;
    } cases[] = {
        { juce::AudioProcessor::wrapperType_VST, true, true },
        { juce::AudioProcessor::wrapperType_VST, false, false },
        { juce::AudioProcessor::wrapperType_Standalone, true, false },
    };
    for (const auto& c : cases)
    {
        KorrimEditorRigOptions options;
        options.wrapper = c.wrapper;
        KorrimEditorRig rig (options);
        rig.preferences->showWelcome = c.preference;
        // Set to true beforehand, so finding it false afterwards proves that shouldShow cleared
        // it.
        rig.preferences->isShowingWelcome = true;
        EXPECT_EQ (TandemlinkWelcomeScreen::shouldShow (rig.processor()), c.shown);
        if (!c.shown)
        {
            EXPECT_FALSE (rig.preferences->isShowingWelcome.load()) << "an editor without the screen says so";
        }
    }
}
} // namespace tltest
