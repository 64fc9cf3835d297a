/*
 * Tests the chorus page against a simulated instrument, in both directions between its controls
 * and the kit's effects values. Values from the instrument enter through the fixture and must move
 * knobs and graphs without being written back, while edits by the user must reach both the stored
 * value and the instrument. Width and high-pass work in whole steps, stored times 256, and the
 * other controls use the stored units directly. The fixture stops the page's timer, so highlights
 * fade only when a test calls the timer callback itself. The last test compares a rendered page
 * with a stored picture.
 */
#include "FaltrumTestSupport.h"
#include "GuiTestEnvironment.h"
#include "KitTestSupport.h"

#include "faltrum_storage/FaltrumParameterIds.h"
#include "gui_faltrum/ChorusPanel.h"

namespace tltest
{
using namespace Faltrum;
using juce::Rectangle;

namespace
{
// The page is declared after the rig and so is destroyed before it, while the processor it was
// made from still exists.
struct ChorusFixture
{
    ChorusFixture() : rig (startedFaltrumRig())
    {
        page = std::make_unique<ChorusPanel> (rig->processor());
        page->setParameterIds();
        page->setHue (12);
        page->stopTimer(); // the tests fade the highlights tick by tick
        page->setSize (352, 172);
        rig->tick();
    }

    Fx& effects() { return rig->kit().getFx(); }
    void data (const juce::Identifier& id, int value) { fromInstrument (*rig, effects(), id, value); }

    /** The high-pass handle's place as drawn, in the graph's coordinates. */
    juce::Point<float> handle()
    {
        // The curve is rebuilt first because the handle's coordinates are read straight
        // afterwards, and a place left from an earlier node value would send the mouse events to
        // the wrong spot.
        page->highPassGraph.createCurvePath();
        return { page->highPassGraph.handles[0].x, page->highPassGraph.handles[0].y };
    }

    std::unique_ptr<FaltrumEditorRig> rig;
    std::unique_ptr<ChorusPanel> page;
};

// The same point serves as the current and the mouse-down position, so a single event describes a
// press, move or release without any drag distance.
juce::MouseEvent leftEvent (juce::Component& c, juce::Point<float> at)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, at, now, 1, false);
}
} // namespace

TEST (FaltrumChorusPanel, LayoutBoxesAndColours)
{
    ChorusFixture f;
    auto& p = *f.page;
    // The knobs stand in three columns 72 wide, at 8, 80 and 152. The reverb knob is the
    // exception, 56 wide and centred in its column: 80 + (72 - 56) / 2 = 88.
    const std::pair<juce::Component*, Rectangle<int>> places[] = {
        { &p.chorusHeading, { 232, 12, 112, 16 } }, { &p.chorusGraph, { 240, 32, 96, 36 } }, { &p.highPassHeading, { 232, 96, 112, 16 } },
        { &p.highPassGraph, { 240, 116, 96, 40 } }, { &p.speedLabel, { 8, 8, 72, 16 } },     { &p.speed, { 8, 24, 72, 54 } },
        { &p.depthLabel, { 80, 8, 72, 16 } },       { &p.depth, { 80, 24, 72, 54 } },        { &p.widthLabel, { 152, 8, 72, 16 } },
        { &p.width, { 152, 24, 72, 54 } },          { &p.delayLabel, { 8, 93, 72, 16 } },    { &p.delaySend, { 8, 111, 72, 55 } },
        { &p.reverbLabel, { 80, 93, 72, 16 } },     { &p.reverbSend, { 88, 110, 56, 56 } },  { &p.highPassLabel, { 152, 93, 72, 16 } },
        { &p.highPass, { 152, 109, 72, 53 } },      { &p.upperLine, { 208, 44, 24, 1 } },    { &p.lowerLine, { 208, 129, 24, 1 } },
    };
    for (const auto& [c, r] : places)
        EXPECT_EQ (c->getBounds(), r) << c->getName() << " " << c->getComponentID();

    const auto& shades = houseLookAndFeel().getHueShades (12);
    const auto rec = RenderHarness::recordComponent (p);
    const auto fills = rec.fills();
    // The two boxes behind the graphs must be the first fills recorded, so that they lie beneath
    // what is drawn later. The count is checked before either is indexed.
    ASSERT_GE (fills.size(), 2u);
    EXPECT_EQ (fills[0].bounds, Rectangle<float> (232, 8, 112, 68));
    EXPECT_EQ (fills[1].bounds, Rectangle<float> (232, 88, 112, 76));
    EXPECT_EQ (fills[0].colour, shades.darkest);
    EXPECT_EQ (fills[1].colour, shades.darkest);

    const auto image = RenderHarness::snapshot (p, 352, 172);
    // The lines start at x = 208 and are 24 wide, so these are the first, a middle and the last
    // column. A small colour distance is allowed instead of demanding exact equality.
    for (const int x : { 208, 220, 231 })
    {
        EXPECT_LE (distanceTo (image.getPixelAt (x, 44), shades.dark.getARGB()), 2) << x;
        EXPECT_LE (distanceTo (image.getPixelAt (x, 129), shades.dark.getARGB()), 2) << x;
    }
    EXPECT_EQ (p.chorusHeading.findColour (SmallLabel::textColourId), shades.bright);
    EXPECT_EQ (p.highPassHeading.findColour (SmallLabel::textColourId), shades.bright);
    EXPECT_EQ (p.chorusHeading.getJustificationType(), juce::Justification (juce::Justification::centredBottom));
    EXPECT_EQ (p.delayLabel.getJustificationType(), juce::Justification (juce::Justification::centredTop));
    EXPECT_EQ (p.highPassGraph.nodes[0].level, -10);
    EXPECT_EQ (p.highPassGraph.nodes[1].level, 64);
    EXPECT_EQ (p.highPassGraph.handles.size(), 1u);
    EXPECT_EQ (p.speed.getTooltip(), "Sets the low frequency modulation speed of the chorus taps.");
    EXPECT_EQ (p.depth.getTooltip(), "Sets the depth of modulation of the chorus taps.");
    EXPECT_EQ (p.width.getTooltip(), "Sets the stereo width of the Chorus.");
    EXPECT_EQ (p.highPass.getTooltip(), "Sets the highpass filtering of the input signal.");
    EXPECT_EQ (p.delaySend.getTooltip(), "Sets how much of the wet Chorus signal to send through to the Delay.");
    EXPECT_EQ (p.reverbSend.getTooltip(), "Sets how much of the Chorus signal to send through to the Reverb.");

    // A small page never gives a negative size.
    p.setSize (60, 30);
    // At 60 pixels the page is narrower than one 72 pixel knob column, so every child is checked
    // for a size that did not go below zero.
    for (auto* c : p.getChildren())
        EXPECT_TRUE (c->getWidth() >= 0 && c->getHeight() >= 0);
}

TEST (FaltrumChorusPanel, DeviceValuesMoveTheControlsAndWriteNothingBack)
{
    ChorusFixture f;
    auto& p = *f.page;
    const auto before = f.rig->numRealtimeWrites();
    // The identifier is held by reference, which works because the cases name the parameter
    // constants directly and no temporary is involved. The check runs after the value has been
    // brought in.
    struct Case
    {
        const juce::Identifier& id;
        int value;
        std::function<void()> check;
    };
    // Stored values are 256 times the displayed ones: 16384 reads as 64.00 and 32512 as 127.00.
    // The cases share one page and run in order, so the out-of-range values arrive after ordinary
    // ones and must visibly move the control to its end.
    const Case cases[] = {
        { FX_ChorusSpeed, 16384,
          [&]
          {
              EXPECT_EQ (p.speed.getValue(), 16384);
              EXPECT_EQ (p.speed.label.getText(), "64.00");
          } },
        { FX_ChorusDepth, 32512, [&] { EXPECT_EQ (p.depth.label.getText(), "127.00"); } },
        { FX_ChorusWidth, 64 << 8,
          [&]
          {
              EXPECT_EQ (p.width.getValue(), 64);
              EXPECT_EQ (p.chorusGraph.getValue(), 64);
          } },
        { FX_ChorusHighPass, 30 << 8,
          [&]
          {
              EXPECT_EQ (p.highPass.getValue(), 30);
              EXPECT_EQ (p.highPassGraph.nodes[0].x, 30);
          } },
        { FX_ChorusDelaySend, 32512,
          [&]
          {
              EXPECT_EQ (p.delaySend.getValue(), 32512);
              EXPECT_EQ (p.delaySend.getTextFromValue (32512), "127.00");
              EXPECT_EQ (p.delaySend.highlight, 1.0f);
          } },
        { FX_ChorusReverbSend, 8192, [&] { EXPECT_EQ (p.reverbSend.getValue(), 8192); } },
        // Hostile values stop at the controls' ends.
        { FX_ChorusWidth, 999999,
          [&]
          {
              EXPECT_EQ (p.width.getValue(), 127);
              EXPECT_EQ (p.chorusGraph.getValue(), 127);
          } },
        { FX_ChorusHighPass, -5000,
          [&]
          {
              EXPECT_EQ (p.highPass.getValue(), 0);
              EXPECT_EQ (p.highPassGraph.nodes[0].x, 0);
          } },
        { FX_ChorusSpeed, 1 << 22, [&] { EXPECT_EQ (p.speed.getValue(), 32512); } },
        { FX_ChorusReverbSend, -1, [&] { EXPECT_EQ (p.reverbSend.getValue(), 0); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id.toString() + " = " + juce::String (c.value));
        f.data (c.id, c.value);
        c.check();
    }
    p.reverbSend.setValue (4000, juce::sendNotificationSync); // a sentinel: nothing before it went out
    ASSERT_TRUE (instrumentReceived (*f.rig, before, f.effects(), FX_ChorusReverbSend, 4000));
    // Writes are counted from the mark taken before the cases. Had any device value been echoed
    // back, the count would be above the one write of the sentinel.
    EXPECT_EQ (f.rig->realtimeWrites (before).size(), 1u);

    // The highlight was set to 1 when the delay send's value arrived, and one timer step takes off
    // a thirtieth, leaving about 0.967.
    p.timerCallback();
    EXPECT_NEAR (p.delaySend.highlight, 1.0f - 1.0f / 30.0f, 1e-6);
}

TEST (FaltrumChorusPanel, ControlsAndTheHandleWriteTheirUnits)
{
    ChorusFixture f;
    auto& p = *f.page;
    struct Case
    {
        std::function<void()> act;
        const juce::Identifier& id;
        int written;
    };
    // Fractions are cut off, not rounded: 1000.7 is written as 1000 and 300.99 as 300. Text is
    // read in displayed units, so typing 64 writes 64 x 256 = 16384.
    const Case cases[] = {
        { [&] { p.speed.setValue (1000.7, juce::sendNotificationSync); }, FX_ChorusSpeed, 1000 },
        { [&] { p.depth.setValue (32512, juce::sendNotificationSync); }, FX_ChorusDepth, 32512 },
        { [&] { p.width.setValue (50, juce::sendNotificationSync); }, FX_ChorusWidth, 50 << 8 },
        { [&] { p.highPass.setValue (20, juce::sendNotificationSync); }, FX_ChorusHighPass, 20 << 8 },
        { [&] { p.delaySend.setValue (300.99, juce::sendNotificationSync); }, FX_ChorusDelaySend, 300 },
        { [&] { typeInto (p.reverbSend, "64"); }, FX_ChorusReverbSend, 16384 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id.toString());
        // The mark is taken anew for each case, so a write made by an earlier control cannot
        // satisfy the search for this one.
        const auto from = f.rig->numRealtimeWrites();
        c.act();
        EXPECT_EQ (valueOf (f.effects(), c.id), c.written);
        EXPECT_TRUE (instrumentReceived (*f.rig, from, f.effects(), c.id, c.written));
    }
    EXPECT_EQ (p.chorusGraph.getValue(), 50);
    EXPECT_EQ (p.highPassGraph.nodes[0].x, 20);
    EXPECT_EQ (p.width.highlight, 1.0f);

    // Dragging the handle sets the knob and writes X x 256.
    auto& g = p.highPassGraph;
    const auto from = f.handle();
    // The pointer is moved onto the handle before the press, in the order a real mouse would send
    // the events.
    g.mouseMove (leftEvent (g, from));
    dragOn (g, from, from + juce::Point<float> (30.0f, 0.0f));
    drainPostedMessages();
    // Where 30 pixels to the right lands depends on the graph's scale, so the position is read
    // back and not assumed. It must lie beyond the starting 20, and the knob and the stored value
    // must agree with it: at 60 they would be 60 and 15360.
    const int x = g.nodes[0].x;
    EXPECT_GT (x, 20);
    EXPECT_EQ (p.highPass.getValue(), x);
    EXPECT_EQ (valueOf (f.effects(), FX_ChorusHighPass), x * 256);

    // Only its own graph's broadcasts count; a foreign knob is ignored.
    FilterGraph stranger ({ { 1, 1, 2, 0 }, { 1, 1, 1, 1 } }, 15.0f);
    stranger.setHandleX (0, 100);
    // The handlers are called directly with a graph and a knob that the page does not own, so it
    // has to tell sources apart by which object they are. Neither 100 nor 99 may reach the stored
    // value.
    p.sourceUpdated (stranger);
    UnidirectionalKnob foreign ("Foreign");
    p.knobValueChanged (foreign, 99);
    EXPECT_EQ (valueOf (f.effects(), FX_ChorusHighPass), x * 256);
    EXPECT_EQ (p.highPass.getValue(), x);
}

TEST (FaltrumChorusPanel, DeviceValuesDuringADragAndDefaults)
{
    ChorusFixture f;
    auto& p = *f.page;
    f.data (FX_ChorusSpeed, 5000);
    f.data (FX_ChorusHighPass, 40 << 8);

    // The user holds the speed knob: a device value leaves it there.
    p.speed.mouseDown (leftEvent (p.speed, p.speed.getLocalBounds().getCentre().toFloat()));
    // The value 9000 arrives during the hold and must not pull the knob from under the user. After
    // the release a new value, 9500, is sent, which shows that the knob follows the device again.
    f.data (FX_ChorusSpeed, 9000);
    EXPECT_EQ (p.speed.getValue(), 5000);
    p.speed.mouseUp (leftEvent (p.speed, p.speed.getLocalBounds().getCentre().toFloat()));
    f.data (FX_ChorusSpeed, 9500);
    EXPECT_EQ (p.speed.getValue(), 9500);

    // The user holds the handle: the knob follows the device, the handle stays.
    auto& g = p.highPassGraph;
    const auto at = f.handle();
    g.mouseMove (leftEvent (g, at));
    g.mouseDown (leftEvent (g, at));
    f.data (FX_ChorusHighPass, 90 << 8);
    // The knob and the handle show the same parameter but disagree during the hold, 90 against 40,
    // because only the handle is being held.
    EXPECT_EQ (p.highPass.getValue(), 90);
    EXPECT_EQ (g.nodes[0].x, 40);
    g.mouseUp (leftEvent (g, at));

    int d = 0;
    ASSERT_TRUE (f.effects().getDefaultValue (FX_ChorusWidth, d));
    EXPECT_EQ (p.width.getDoubleClickReturnValue(), d / 256);
    // The knob is first moved off its default, to 5, or to 6 if the default is 5 itself. Otherwise
    // the double click could pass without changing anything.
    p.width.setValue (d / 256 == 5 ? 6 : 5, juce::sendNotificationSync);
    doubleClick (p.width);
    EXPECT_EQ (p.width.getValue(), d / 256);
    // Going through whole steps drops the part below 256: a default of 16500 would give step 64
    // and be written as 16384. That is why the expected value is divided and multiplied again.
    EXPECT_EQ (valueOf (f.effects(), FX_ChorusWidth), (d / 256) * 256);
    ASSERT_TRUE (f.effects().getDefaultValue (FX_ChorusHighPass, d));
    EXPECT_EQ (p.highPass.getDoubleClickReturnValue(), d / 256);
    for (const auto& [control, id] : { std::pair<juce::Slider*, const juce::Identifier*> { &p.speed, &FX_ChorusSpeed },
                                       { &p.depth, &FX_ChorusDepth },
                                       { &p.delaySend, &FX_ChorusDelaySend },
                                       { &p.reverbSend, &FX_ChorusReverbSend } })
    {
        // These four controls hold stored units, so their double-click value is the default as it
        // stands, without the division by 256 used for width and high-pass.
        ASSERT_TRUE (f.effects().getDefaultValue (*id, d));
        EXPECT_EQ (control->getDoubleClickReturnValue(), d) << id->toString();
    }
}

TEST (FaltrumChorusPanel, PictureOnTheSimulatedKit)
{
    ChorusFixture f;
    f.data (FX_ChorusWidth, 80 << 8);
    f.data (FX_ChorusHighPass, 40 << 8);
    f.data (FX_ChorusSpeed, 12000);
    f.data (FX_ChorusDepth, 20000);
    f.data (FX_ChorusDelaySend, 16384);
    f.data (FX_ChorusReverbSend, 24000);
    // The values just brought in light the highlights. At a thirtieth per step, 30 steps fade a
    // full one, so 40 leave the picture independent of it.
    for (int i = 0; i < 40; ++i)
        f.page->timerCallback();
    const auto image = snapshotOnWindow (*f.page, 352, 172);
    const auto result = RenderHarness::compareWithGolden (image, goldenFile ("FaltrumChorusPanel"), outputFile ("FaltrumChorusPanel"));
    EXPECT_TRUE (result.matches) << result.message;
}
} // namespace tltest
