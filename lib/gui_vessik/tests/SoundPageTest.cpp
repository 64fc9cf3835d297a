/*
 * Exercises what sound pages share, mostly through one filter envelope page bound to the kit's
 * first sound on a started rig: the right-click menu, double-click defaults, highlight fading, the
 * mouse wheel preference and the painted backdrop, plus the value encodings on their own. Values
 * travel both ways: report() plays the instrument and reaches the page on the next tick, while
 * edits and menu choices are read back from the sound. The fixture's page has its timer stopped,
 * so its highlights fade through direct calls to fadeHighlights().
 */
#include "SoundPageFixture.h"

#include "GuiTestEnvironment.h"
#include "gui_vessik/FilterEnvelopePanel.h"
#include "vessik_model/VessikParameterIds.h"

namespace tltest
{
using namespace Vessik;

TEST (SoundPageEncodings, ControlAndDeviceValuesBothWays)
{
    // Unipolar controls are shifted up by 8 bits, so 100 becomes 25600. Bipolar ones are first
    // raised by 64, so -64 becomes 0 and 63 becomes 127 * 256 = 32512. The raw rows pass through
    // unchanged.
    const struct
    {
        Encoding encoding;
        int control, device;
    } cases[] = {
        { Encoding::unipolar, 0, 0 },          { Encoding::unipolar, 100, 25600 },
        { Encoding::unipolar, 127, 32512 },    { Encoding::bipolar, -64, 0 },
        { Encoding::bipolar, 0, 16384 },       { Encoding::bipolar, 63, 32512 },
        { Encoding::rawHighResolution, 0, 0 }, { Encoding::rawHighResolution, 32766, 32766 },
        { Encoding::rawFlag, 0, 0 },           { Encoding::rawFlag, 1, 1 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (toDevice (c.encoding, c.control), c.device) << c.control;
        EXPECT_EQ (fromDevice (c.encoding, c.device), c.control) << c.device;
    }
    // Device values between the steps read down to the step; any device flag other than 0 is on.
    EXPECT_EQ (fromDevice (Encoding::unipolar, 25855), 100);
    // 16383 is one below the centre: shifted down it gives 63, and taking off 64 leaves -1.
    // Dividing the signed distance from the centre would give 0 instead.
    EXPECT_EQ (fromDevice (Encoding::bipolar, 16383), -1);
    // 256 has an empty low byte and -1 is negative, so neither a low-byte test nor a
    // greater-than-zero test would accept both.
    EXPECT_EQ (fromDevice (Encoding::rawFlag, 256), 1);
    EXPECT_EQ (fromDevice (Encoding::rawFlag, -1), 1);
    // Fractions of a control value are dropped before shifting.
    EXPECT_EQ (toDevice (Encoding::unipolar, 10.9), 2560);
    // Nothing is shifted here, yet the fraction is still cut and not rounded; rounding would give
    // 32767.
    EXPECT_EQ (toDevice (Encoding::rawHighResolution, 32766.72), 32766);
}

namespace
{
// The base class has started the rig before these members are built, so kit() can be used in the
// initialiser list. `sound` must stay declared ahead of `page`, which is handed its address.
struct MechanicsFixture : SoundPageFixture
{
    MechanicsFixture() : sound (kit().getSound (0)), page (rig->processor(), &sound, 1, 0x3e00, "T")
    {
        // Position alone decides which control gets which parameter: depths, destinations, shape,
        // the four envelope stages, then the gate length.
        page.setParameterIds (Sound_EnvFilterDepth1, Sound_EnvFilterDepth2, Sound_EnvFilterDest1, Sound_EnvFilterDest2,
                              Sound_EnvFilterShape, Sound_EnvFilterAttack, Sound_EnvFilterDecay, Sound_EnvFilterSustain,
                              Sound_EnvFilterRelease, Sound_EnvFilterGateLength);
        page.setBounds (0, 0, 336, 300);
        page.stopTimer(); // the tests run the fade steps themselves
        // The first poll after binding also raises highlights, so a test about fading has to let
        // those run out first.
        rig->tick();
    }
    Vessik::Sound& sound;
    FilterEnvelopePanel page;
};
} // namespace

TEST (SoundPageRightClick, OpensTheMenuForTheTargetWithItsDestinationNumber)
{
    MechanicsFixture f;
    MenuRecorder menus (f.page);
    pressAt (f.page, f.page.decayBox.getBounds().getCentre());
    ASSERT_EQ (menus.shown.size(), 1u);
    int number = 0;
    ASSERT_TRUE (f.sound.getModulationDestination (Sound_EnvFilterDecay, number));
    EXPECT_EQ (menus.shown[0].id, Sound_EnvFilterDecay);
    // The menu carries the number in device form, shifted up by 8 bits: a destination number of 5
    // would arrive as 1280.
    EXPECT_EQ (menus.shown[0].destinationValue, number << 8);
    EXPECT_EQ (menus.shown[0].mask, 0x3e00);
    EXPECT_EQ (menus.lines[0], "Reset to default");

    // Other buttons, the graph, a caption and the empty page show nothing.
    pressAt (f.page, f.page.decayBox.getBounds().getCentre(), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    // These presses use the default right button, so the place and not the button keeps the menu
    // closed. The recorder still holds the decay box's entry, hence the final count of 1.
    pressAt (f.page, f.page.graph.getBounds().getCentre());
    pressAt (f.page, f.page.gateCaption.getBounds().getCentre());
    pressAt (f.page, { 2, 2 });
    EXPECT_EQ (menus.shown.size(), 1u);
}

TEST (SoundPageRightClick, ResetWritesTheRegisteredDefaultAndDismissalWritesNothing)
{
    MechanicsFixture f;
    int registered = 0;
    ASSERT_TRUE (f.sound.getDefaultValue (Sound_EnvFilterDecay, registered));
    f.report (f.sound, Sound_EnvFilterDecay, 90 << 8);
    // If the default happened to equal the reported value, a reset could not be told from a
    // dismissal.
    ASSERT_NE (registered, 90 << 8);
    {
        // Answer 0 stands for a menu closed without a choice. The block ends this recorder before
        // the next one, with another answer, takes over.
        MenuRecorder dismissed (f.page, 0);
        pressAt (f.page, f.page.decayBox.getBounds().getCentre());
    }
    EXPECT_EQ (valueOf (f.sound, Sound_EnvFilterDecay), 90 << 8);
    {
        MenuRecorder reset (f.page, ModulationPopupMenu::resetItem);
        pressAt (f.page, f.page.decayBox.getBounds().getCentre());
    }
    EXPECT_EQ (valueOf (f.sound, Sound_EnvFilterDecay), registered);
    f.rig->tick();
    EXPECT_EQ ((int) f.page.decayBox.getValue(), registered >> 8) << "the box follows the written default";
}

TEST (SoundPageRightClick, AParameterWithoutDestinationNumberShowsNoMenu)
{
    MechanicsFixture f;
    // The gate slot bound to a parameter the sound does not hold: no destination number can be read.
    FilterEnvelopePanel page (f.rig->processor(), &f.sound, 1, 0x3e00, "T");
    page.setParameterIds (Sound_EnvFilterDepth1, Sound_EnvFilterDepth2, Sound_EnvFilterDest1, Sound_EnvFilterDest2, Sound_EnvFilterShape,
                          Sound_EnvFilterAttack, Sound_EnvFilterDecay, Sound_EnvFilterSustain, Sound_EnvFilterRelease, CV_Env1GateLength);
    page.setBounds (0, 0, 336, 300);
    MenuRecorder menus (page);
    // Shows that the press does find a target, so the empty recorder below is due to the missing
    // destination number and not to a missed box.
    EXPECT_EQ (page.findRightClickTarget (page.gateBox.getBounds().getCentre()), CV_Env1GateLength);
    pressAt (page, page.gateBox.getBounds().getCentre());
    EXPECT_TRUE (menus.shown.empty());
}

TEST (SoundPageBinding, DoubleClickValuesAreTheRegisteredDefaults)
{
    MechanicsFixture f;
    // The instrument held other values when the page was bound: the double-click values ignore them.
    f.report (f.sound, Sound_EnvFilterAttack, 99 << 8);
    // Depths use the device value as it is, so 3000 is given unshifted, unlike the attack value
    // above.
    f.report (f.sound, Sound_EnvFilterDepth1, 3000);
    FilterEnvelopePanel page (f.rig->processor(), &f.sound, 1, 0x3e00, "T");
    page.setParameterIds (Sound_EnvFilterDepth1, Sound_EnvFilterDepth2, Sound_EnvFilterDest1, Sound_EnvFilterDest2, Sound_EnvFilterShape,
                          Sound_EnvFilterAttack, Sound_EnvFilterDecay, Sound_EnvFilterSustain, Sound_EnvFilterRelease,
                          Sound_EnvFilterGateLength);
    const struct
    {
        juce::Slider* control;
        const juce::Identifier* id;
        // Turns a registered device value into the control's own scale: 256 for the unipolar
        // boxes, where 25600 would read 100, and 1 for the depth knobs.
        int divisor;
    } cases[] = { { &page.attackBox, &Sound_EnvFilterAttack, 256 },   { &page.decayBox, &Sound_EnvFilterDecay, 256 },
                  { &page.sustainBox, &Sound_EnvFilterSustain, 256 }, { &page.releaseBox, &Sound_EnvFilterRelease, 256 },
                  { &page.gateBox, &Sound_EnvFilterGateLength, 256 }, { &page.depth1Knob, &Sound_EnvFilterDepth1, 1 },
                  { &page.depth2Knob, &Sound_EnvFilterDepth2, 1 } };
    for (const auto& c : cases)
    {
        int registered = 0;
        ASSERT_TRUE (f.sound.getDefaultValue (*c.id, registered));
        EXPECT_TRUE (c.control->isDoubleClickReturnEnabled()) << c.id->toString();
        EXPECT_EQ (c.control->getDoubleClickReturnValue(), registered / c.divisor) << c.id->toString();
    }
}

TEST (SoundPageHighlight, AUserEditLightsTheKnobAndTheTimerFadesItToIdle)
{
    MechanicsFixture f;
    // Let the highlights the first report raised fade out.
    for (int i = 0; i < 40; ++i)
        f.page.fadeHighlights();
    // Each step takes 1/30 off, so 40 steps outlast a full highlight of 1.0. Idle is a value below
    // zero, not zero itself.
    ASSERT_LT (f.page.depth1Knob.highlight, 0.0f);
    EXPECT_EQ (f.page.fadeHighlights(), 0) << "an idle tick repaints nothing";

    // The synchronous notification makes the edit reach the sound before the next lines read it.
    f.page.depth1Knob.setValue (20000.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (f.page.depth1Knob.highlight, 1.0f);
    EXPECT_EQ (valueOf (f.sound, Sound_EnvFilterDepth1), 20000);
    EXPECT_EQ (f.page.fadeHighlights(), 1) << "only the lit knob is repainted";
    EXPECT_NEAR (f.page.depth1Knob.highlight, 1.0f - 1.0f / 30.0f, 1e-6);
    // One step was already made above, so the count starts at 1. The limit of 100 turns a
    // highlight that never fades into a failed range check instead of an endless loop.
    int ticks = 1;
    while (f.page.depth1Knob.highlight >= 0.0f && ticks < 100)
    {
        f.page.fadeHighlights();
        ++ticks;
    }
    // Thirty steps of 1/30 end at about zero; float rounding decides whether the thirtieth falls
    // below it or one more is needed.
    EXPECT_GE (ticks, 30);
    EXPECT_LE (ticks, 31) << "about one second of 33 ms ticks";
    EXPECT_EQ (f.page.fadeHighlights(), 0);

    // A device change lights it too.
    f.report (f.sound, Sound_EnvFilterDepth2, 1000);
    EXPECT_FLOAT_EQ (f.page.depth2Knob.highlight, 1.0f);
}

TEST (SoundPageKnobs, FollowTheMouseWheelPreference)
{
    MechanicsFixture f;
    // Starting and ending with true covers a change in both directions, whatever the preference
    // was before.
    for (bool on : { true, false, true })
    {
        f.rig->preferences->setSliderMouseWheel (on);
        // The shared value tells its listeners asynchronously.
        waitUntil ([&] { return f.page.depth2Knob.isScrollWheelEnabled() == on; }, 2000);
        // If the wait above runs out, these checks report the knob that did not follow.
        for (auto* knob : { &f.page.depth1Knob, &f.page.depth2Knob })
            EXPECT_EQ (knob->isScrollWheelEnabled(), on) << knob->name;
    }
}

TEST (SoundPageBackdrop, FillsItsRectangleInTheFourthShadeOfTheHue)
{
    MechanicsFixture f;
    f.page.setHue (3);
    const auto image = pictureOf (f.page, *f.rig, 336, 300);
    const auto shade = houseLookAndFeel().getHueShades (3).darkest;
    const auto backdrop = juce::Rectangle<int> (8, 8, 320, 216);
    // Between the shape row and the graph, and between the slider block and the destination rows.
    for (auto p : { juce::Point<int> (12, 31), juce::Point<int> (320, 31), juce::Point<int> (100, 220) })
    {
        // Guards the sample points themselves: the rectangle covers x 8 to 327 and y 8 to 223.
        ASSERT_TRUE (backdrop.contains (p));
        EXPECT_LE (RenderHarness::channelDistance (image.getPixelAt (p.x, p.y), shade), 4) << p.toString();
    }
    // One point each beyond the top left corner, the right edge (331 > 327) and the bottom edge
    // (226 > 223), so a backdrop that grew on those sides would fail.
    for (auto p : { juce::Point<int> (4, 4), juce::Point<int> (331, 100), juce::Point<int> (100, 226) })
        EXPECT_GT (RenderHarness::channelDistance (image.getPixelAt (p.x, p.y), shade), 4) << p.toString();
}
} // namespace tltest
