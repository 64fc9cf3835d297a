/*
 * Tests two filter pages of a synthesizer editor in both directions: values reported by the
 * instrument must appear on the knobs, buttons and graph without being written back, and edits on
 * those controls must reach the sound in the stored encoding. Each fixture binds one page to one
 * sound of a test kit. A test then either stores a value in the sound and ticks the rig so that
 * the page picks it up, or operates a control and reads the sound back. Other tests cover layout,
 * right-click targets, out-of-range values and reference pictures.
 */
#include "SoundPageFixture.h"

#include "GuiTestEnvironment.h"
#include "gui_vessik/Filter1Panel.h"
#include "gui_vessik/Filter2Panel.h"
#include "vessik_model/VessikParameterIds.h"

#include <cmath>

namespace tltest
{
using namespace Vessik;

namespace
{
/** Counts the changes a knob reports as the user's own (a model update reports none). */
struct KnobEdits : BaseKnob::Listener
{
    // The knob is held by reference and must outlive this object, because the destructor still
    // calls it to unregister. The tests therefore declare the fixture first and the counter after
    // it.
    explicit KnobEdits (BaseKnob& k) : knob (k) { knob.addListener (this); }
    ~KnobEdits() override { knob.removeListener (this); }
    void knobValueChanged (BaseKnob&, double) override { ++count; }
    BaseKnob& knob;
    int count = 0;
};

// A Filter 2 page at its full size, bound to sound 0 of the kit. The base fixture is constructed
// first, so the rig and the kit are ready when the initialisers here use them.
struct Filter2Fixture : SoundPageFixture
{
    Filter2Fixture() : sound (kit().getSound (0)), page (rig->processor(), sound)
    {
        page.setBounds (0, 0, 568, 120);
        page.setParameterIds (Sound_Filter2Resonance, Sound_Filter2Frequency, Sound_Filter2EnvDepth, Sound_Filter2Keytrack,
                              Sound_Filter2Type);
        // Lets the page take up the sound's starting values, so that a test begins with the
        // binding already settled.
        rig->tick();
    }
    /** A value as a hostile instrument may report it: stored unclamped, delivered on the next poll. */
    void reportPlain (const juce::Identifier& id, int v)
    {
        sound.setPlainValueFromMachine (id, v);
        rig->tick();
    }
    // Reads the sound's current value whatever its source, so it gives back a reported value just
    // as it does an edited one. Tests use it to show that a report was left as it came.
    int written (const juce::Identifier& id) { return valueOf (sound, id); }
    // Declared before the page because members are initialised in declaration order and the page's
    // constructor takes this reference.
    Vessik::Sound& sound;
    Filter2Panel page;
};

// The same arrangement for the Filter 1 page, on sound 1. Passing false hands the page a null
// identifier in place of the boost parameter, which leaves its switch unbound.
struct Filter1Fixture : SoundPageFixture
{
    explicit Filter1Fixture (bool withBoost = true) : sound (kit().getSound (1)), page (rig->processor(), sound)
    {
        page.setBounds (0, 0, 576, 124);
        page.setParameterIds (Sound_Filter1Resonance, Sound_Filter1Frequency, Sound_Filter1EnvDepth, Sound_Filter1Keytrack,
                              Sound_FilterOverdrive, withBoost ? Sound_ResonanceBoost : juce::Identifier());
        rig->tick();
    }
    void reportPlain (const juce::Identifier& id, int v)
    {
        sound.setPlainValueFromMachine (id, v);
        rig->tick();
    }
    int written (const juce::Identifier& id) { return valueOf (sound, id); }
    Vessik::Sound& sound;
    Filter1Panel page;
};

/** Moves over a graph's handle, presses it and drags by `offset` pixels; the broadcasts are delivered
    while the handle is held, then it is released. */
void dragGraph (ControlPointComponent& point, juce::Point<int> offset, const std::function<bool()>& done)
{
    // The events are built by hand and passed straight to the handle, so no real pointer has to
    // move. Positions are relative to the handle, and the press position stays at (10, 10) in each
    // event, so the drag distance comes out as the offset.
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> start (10.0f, 10.0f);
    const auto event = [&] (juce::Point<float> at, juce::ModifierKeys mods, bool dragged)
    { return juce::MouseEvent (source, at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &point, &point, now, start, now, 1, dragged); };
    point.mouseMove (event (start, {}, false));
    point.mouseDown (event (start, juce::ModifierKeys::leftButtonModifier, false));
    point.mouseDrag (event (start + offset.toFloat(), juce::ModifierKeys::leftButtonModifier, true));
    // The wait comes before the release on purpose: the page must write while the handle is still
    // held, not only when it is let go.
    EXPECT_TRUE (waitUntil (done));
    point.mouseUp (event (start + offset.toFloat(), {}, true));
}
} // namespace

//==============================================================================
TEST (Filter2Page, DeviceValuesShowWithoutWritingBack)
{
    Filter2Fixture f;
    auto& p = f.page;
    // The type sits in the high byte: 768 is 3 << 8, so button 3 lights and the graph gets type 3.
    f.reportPlain (Sound_Filter2Type, 768);
    EXPECT_EQ (p.typeRow.getFilterType(), 3);
    for (int i = 0; i < p.typeRow.getNumButtons(); ++i)
        EXPECT_EQ (p.typeRow.getButton (i).getToggleState(), i == 3) << i;
    EXPECT_EQ (p.graph.filterType, 3);
    EXPECT_EQ (f.written (Sound_Filter2Type), 768);

    const auto curveBefore = p.graph.curve.getBounds();
    // 1792 is 7 << 8, a type for which no button may light. The graph still takes the 7 and the
    // stored value stays 1792, so the page must not replace it with a type it has a button for.
    f.reportPlain (Sound_Filter2Type, 1792);
    for (int i = 0; i < p.typeRow.getNumButtons(); ++i)
        EXPECT_FALSE (p.typeRow.getButton (i).getToggleState()) << i;
    EXPECT_EQ (p.graph.filterType, 7);
    EXPECT_NE (p.graph.curve.getBounds(), curveBefore) << "a new response";
    EXPECT_EQ (f.written (Sound_Filter2Type), 1792);

    struct Case
    {
        const char* what;
        juce::Identifier id;
        int device;
        BaseKnob* knob;
        double shown;
    };
    // Three encodings are covered. Frequency is shown raw, resonance is the value >> 8, and depth
    // and keytrack are (value >> 8) - 64. In the last row (96 << 8) + 255 is 24831; the shift
    // drops the 255 and leaves 96, shown as 32, while the sound keeps 24831.
    const Case cases[] = {
        { "frequency", Sound_Filter2Frequency, 20000, &p.frequencyKnob, 20000 },
        { "resonance", Sound_Filter2Resonance, 42 << 8, &p.resonanceKnob, 42 },
        { "depth low", Sound_Filter2EnvDepth, 0, &p.envDepthKnob, -64 },
        { "depth centre", Sound_Filter2EnvDepth, 16384, &p.envDepthKnob, 0 },
        { "keytrack high", Sound_Filter2Keytrack, 32512, &p.keytrackKnob, 63 },
        { "keytrack fine bits dropped", Sound_Filter2Keytrack, (96 << 8) + 255, &p.keytrackKnob, 32 },
    };
    for (const auto& c : cases)
    {
        // A new counter for each row starts at zero and unregisters at the end of the pass, so a
        // failure points at the row that caused it.
        KnobEdits edits (*c.knob);
        f.reportPlain (c.id, c.device);
        EXPECT_EQ (c.knob->getValue(), c.shown) << c.what;
        EXPECT_EQ (f.written (c.id), c.device) << c.what;
        EXPECT_EQ (edits.count, 0) << c.what;
    }
    // The graph works in steps of 256 raw units but keeps the fraction: 20000 / 256 is 78.125.
    EXPECT_FLOAT_EQ (p.graph.frequency, 20000.0f / 256.0f);
    EXPECT_EQ (p.frequencyKnob.label.getText(), p.frequencyKnob.getTextFromValue (20000.0));
    // 42.5 in device form is 10752 + 128 = 10880. The low byte, which the keytrack knob drops,
    // must reach the graph as a fraction.
    f.reportPlain (Sound_Filter2Resonance, (42 << 8) + 128);
    EXPECT_FLOAT_EQ (p.graph.resonance, 42.5f) << "the graph takes the real number";
}

TEST (Filter2Page, EditsWriteTheirEncodings)
{
    Filter2Fixture f;
    auto& p = f.page;
    struct Case
    {
        BaseKnob* knob;
        juce::Identifier id;
        double value;
        int stored;
    };
    // The reverse of the device encodings. A bipolar value is stored as (value + 64) << 8, so -64
    // gives 0, 0 gives 16384 and 63 gives 127 << 8 = 32512. Resonance 100 gives 100 << 8 = 25600,
    // and frequency goes out unchanged.
    const Case cases[] = {
        { &p.envDepthKnob, Sound_Filter2EnvDepth, -64, 0 },       { &p.envDepthKnob, Sound_Filter2EnvDepth, 0, 16384 },
        { &p.envDepthKnob, Sound_Filter2EnvDepth, 63, 32512 },    { &p.keytrackKnob, Sound_Filter2Keytrack, -64, 0 },
        { &p.keytrackKnob, Sound_Filter2Keytrack, 0, 16384 },     { &p.keytrackKnob, Sound_Filter2Keytrack, 63, 32512 },
        { &p.resonanceKnob, Sound_Filter2Resonance, 100, 25600 }, { &p.frequencyKnob, Sound_Filter2Frequency, 12345, 12345 },
    };
    for (const auto& c : cases)
    {
        // Cleared first, so that the 1.0 expected below can only come from this pass and not from
        // an earlier row on the same knob.
        c.knob->highlight = 0.0f;
        c.knob->setValue (c.value == 1.0 ? 2.0 : 1.0, juce::dontSendNotification); // so that the edit is a change
        c.knob->setValue (c.value, juce::sendNotificationSync);
        EXPECT_EQ (f.written (c.id), c.stored) << c.knob->name << " " << c.value;
        EXPECT_FLOAT_EQ (c.knob->highlight, 1.0f) << c.knob->name;
    }
    // The last two rows edited resonance and frequency, so the graph must still hold them: 100,
    // and 12345 / 256, about 48.22. This shows that knob edits reach the graph as well as the
    // sound.
    EXPECT_FLOAT_EQ (p.graph.resonance, 100.0f);
    EXPECT_FLOAT_EQ (p.graph.frequency, 12345.0f / 256.0f);
    // Calling the callback directly runs the fade without waiting for a real timer. Thirty calls
    // must take the highlight from 1 to below 0.0001.
    for (int i = 0; i < 30; ++i)
        p.timerCallback();
    EXPECT_LT (p.frequencyKnob.highlight, 0.0001f);

    // A click in the type row moves the graph and writes the type << 8.
    p.typeRow.getButton (5).triggerClick();
    // triggerClick only posts a message, so the write appears once the message loop has run. Type
    // 5 is stored as 1280.
    EXPECT_TRUE (waitUntil ([&] { return f.written (Sound_Filter2Type) == 5 << 8; }));
    EXPECT_EQ (p.graph.filterType, 5);
}

TEST (Filter2Page, HandleDragWritesFrequencyAndResonanceOnce)
{
    Filter2Fixture f;
    auto& p = f.page;
    f.reportPlain (Sound_Filter2Frequency, 64 << 8);
    f.reportPlain (Sound_Filter2Resonance, 20 << 8);
    // Attached after the two reports, so only what the drag causes is counted.
    KnobEdits frequencyEdits (p.frequencyKnob), resonanceEdits (p.resonanceKnob);
    // Right and up: x raises the frequency and a negative y raises the resonance. The condition
    // waits for both axes, since their broadcasts may arrive separately.
    dragGraph (p.graph.controlPoint, { 23, -11 },
               [&] { return f.written (Sound_Filter2Frequency) != 64 << 8 && f.written (Sound_Filter2Resonance) != 20 << 8; });
    // The expected values come from where the graph ended up, not from the pixel offset. Frequency
    // keeps its 256ths, while resonance is cut to a whole number before it is shifted: a graph
    // value of 27.6 would be stored as 27 << 8 = 6912.
    const int frequency = static_cast<int> (p.graph.frequency * 256.0);
    const int resonance = static_cast<int> (p.graph.resonance);
    EXPECT_GT (frequency, 64 << 8);
    EXPECT_GT (resonance, 20);
    EXPECT_EQ (f.written (Sound_Filter2Frequency), frequency);
    EXPECT_EQ (f.written (Sound_Filter2Resonance), resonance << 8);
    EXPECT_EQ (p.frequencyKnob.getValue(), frequency);
    EXPECT_EQ (p.resonanceKnob.getValue(), resonance);
    EXPECT_EQ (frequencyEdits.count, 0) << "the knobs follow without writing again";
    EXPECT_EQ (resonanceEdits.count, 0);
}

// Looks at the realtime writes leaving the rig rather than at the stored values, because a
// parameter sent twice with the same value would look right in the sound.
TEST (Filter2Page, OneHandleStepReachesTheInstrumentOncePerParameter)
{
    Filter2Fixture f;
    auto& p = f.page;
    f.reportPlain (Sound_Filter2Frequency, 64 << 8);
    f.reportPlain (Sound_Filter2Resonance, 20 << 8);
    int frequencyNumber = 0, resonanceNumber = 0, markerNumber = 0;
    // The recorded writes carry numbers, not identifiers, so each parameter's transmit number is
    // looked up first. Without it nothing could be matched, hence the fatal assertions.
    ASSERT_TRUE (f.sound.getTransmitNumber (Sound_Filter2Frequency, frequencyNumber));
    ASSERT_TRUE (f.sound.getTransmitNumber (Sound_Filter2Resonance, resonanceNumber));
    ASSERT_TRUE (f.sound.getTransmitNumber (Sound_Filter2Keytrack, markerNumber));
    // Marks the current end of the record, so that writes from the setup are not counted.
    const auto from = f.rig->numRealtimeWrites();
    dragGraph (p.graph.controlPoint, { 31, -13 },
               [&] { return f.written (Sound_Filter2Frequency) != 64 << 8 && f.written (Sound_Filter2Resonance) != 20 << 8; });
    EXPECT_TRUE (deliverPostedMessages()); // the second axis' broadcast of the step, when it comes after the first's writes
    // The value is picked to differ from the current one, since a slider sends no notification
    // when nothing changes. Keytrack serves as the marker because the drag does not touch it;
    // waiting for its write gives a late duplicate from the drag time to show up before the
    // counting.
    p.keytrackKnob.setValue (p.keytrackKnob.getValue() == 5 ? 6 : 5, juce::sendNotificationSync); // a marker after the step
    ASSERT_TRUE (f.rig->waitForRealtimeWrite (from, [&] (const RealtimeWrite& w) { return w.parameter == markerNumber; }));
    int frequencyWrites = 0, resonanceWrites = 0;
    for (const auto& w : f.rig->realtimeWrites (from))
    {
        frequencyWrites += w.parameter == frequencyNumber ? 1 : 0;
        resonanceWrites += w.parameter == resonanceNumber ? 1 : 0;
    }
    EXPECT_EQ (frequencyWrites, 1);
    EXPECT_EQ (resonanceWrites, 1);
}

TEST (Filter2Page, DoubleClickValuesAreTheRegisteredDefaults)
{
    Filter2Fixture f;
    auto& p = f.page;
    struct Case
    {
        juce::Slider* knob;
        juce::Identifier id;
        Encoding encoding;
    };
    for (const auto& c : { Case { &p.frequencyKnob, Sound_Filter2Frequency, Encoding::rawHighResolution },
                           Case { &p.resonanceKnob, Sound_Filter2Resonance, Encoding::unipolar },
                           Case { &p.envDepthKnob, Sound_Filter2EnvDepth, Encoding::bipolar },
                           Case { &p.keytrackKnob, Sound_Filter2Keytrack, Encoding::bipolar } })
    {
        int registered = 0;
        ASSERT_TRUE (f.sound.getDefaultValue (c.id, registered));
        // The registered default is in device form and the knob works in shown units, so it is
        // decoded first. A bipolar default of 16384, for example, would need a double-click value
        // of 0.
        EXPECT_EQ (c.knob->getDoubleClickReturnValue(), fromDevice (c.encoding, registered)) << c.id.toString();
    }
}

TEST (Filter2Page, RightClickTargetsAndLayout)
{
    Filter2Fixture f;
    auto& p = f.page;
    // At width 568 the outer columns take 80 each, two on either side, leaving 248 in the middle.
    // The 200 wide type row is centred there: 160 + (248 - 200) / 2 = 184. The graph lies 8 pixels
    // inside the backdrop at the left, right and bottom.
    expectBounds (p.frequencyCaption, { 10, 22, 60, 20 }, "frequency caption");
    expectBounds (p.frequencyKnob, { 10, 42, 60, 56 }, "frequency");
    expectBounds (p.resonanceCaption, { 90, 22, 60, 20 }, "resonance caption");
    expectBounds (p.resonanceKnob, { 90, 42, 60, 54 }, "resonance");
    expectBounds (p.keytrackKnob, { 418, 42, 60, 54 }, "keytrack");
    expectBounds (p.envDepthKnob, { 498, 42, 60, 54 }, "depth");
    expectBounds (p.typeRow, { 184, 5, 200, 20 }, "type row");
    expectBounds (p.graph, { 192, 33, 184, 74 }, "graph");
    EXPECT_EQ (p.backdropArea(), juce::Rectangle<int> (184, 5, 200, 110));

    // Each component is probed at its centre. The graph stands for frequency although a drag on it
    // changes resonance too, and captions must give a null identifier.
    const std::pair<juce::Component*, juce::Identifier> targets[] = {
        { &p.frequencyKnob, Sound_Filter2Frequency },
        { &p.resonanceKnob, Sound_Filter2Resonance },
        { &p.envDepthKnob, Sound_Filter2EnvDepth },
        { &p.keytrackKnob, Sound_Filter2Keytrack },
        { &p.typeRow, Sound_Filter2Type },
        { &p.graph, Sound_Filter2Frequency },
        { &p.frequencyCaption, {} },
        { &p.keytrackCaption, {} },
    };
    for (const auto& [c, id] : targets)
        EXPECT_EQ (p.findRightClickTarget (c->getBounds().getCentre()), id) << c->getBounds().toString();

    {
        MenuRecorder menus (p);
        pressAt (p, p.graph.getBounds().getCentre());
        ASSERT_EQ (menus.shown.size(), 1u);
        EXPECT_EQ (menus.shown[0].id, Sound_Filter2Frequency);
        EXPECT_EQ (menus.shown[0].mask, Filter2Panel::menuMask);
        int destination = 0;
        ASSERT_TRUE (f.sound.getModulationDestination (Sound_Filter2Frequency, destination));
        // The menu gets the destination number in the high byte, the same form as the stored
        // filter type: a destination of 7 would be passed as 1792.
        EXPECT_EQ (menus.shown[0].destinationValue, destination << 8);
    }

    // Narrower pages give the columns what remains, down to nothing.
    p.setSize (200, 120);
    // The first two columns use 160 of the 200 pixels, so the row shrinks to the remaining 40 with
    // no margin, and the columns after it get no width.
    expectBounds (p.typeRow, { 160 + (40 - 40) / 2, 5, 40, 20 }, "type row in what is left");
    EXPECT_EQ (p.keytrackKnob.getWidth(), 0);
    EXPECT_EQ (p.envDepthKnob.getWidth(), 0);
    // An empty page is the extreme case: subtracting fixed column widths from zero must not give a
    // child a negative width.
    p.setSize (0, 0);
    for (auto* c : p.getChildren())
        EXPECT_GE (c->getWidth(), 0);
}

//==============================================================================
TEST (Filter1Page, ResonanceBoostIsARawFlag)
{
    Filter1Fixture f;
    auto& p = f.page;
    f.reportPlain (Sound_Filter1Frequency, 60 << 8);
    f.reportPlain (Sound_Filter1Resonance, 110 << 8);
    // Puts the boost in a known off state before the curve is recorded, so that later comparisons
    // do not depend on the sound's initial value.
    f.reportPlain (Sound_ResonanceBoost, 0);
    const auto withoutBoost = p.graph.curve.toString();
    p.boostButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (f.written (Sound_ResonanceBoost), 1);
    EXPECT_EQ (p.graph.curve.toString(), withoutBoost) << "the graph follows once the value comes back";
    // The switch writes to the sound only; the graph picks the value up on this poll, which is why
    // the curve was still unchanged one line earlier.
    f.rig->tick();
    EXPECT_TRUE (p.graph.boost);
    EXPECT_NE (p.graph.curve.toString(), withoutBoost);
    p.boostButton.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (f.written (Sound_ResonanceBoost), 0);
    f.rig->tick();
    EXPECT_EQ (p.graph.curve.toString(), withoutBoost);

    // From the instrument: on without writing back; any value but 0 counts as on.
    for (const int v : { 1, 0, 5, 0 })
    {
        f.reportPlain (Sound_ResonanceBoost, v);
        EXPECT_EQ (p.boostButton.getToggleState(), v != 0) << v;
        EXPECT_EQ (p.graph.boost, v != 0) << v;
        EXPECT_EQ (f.written (Sound_ResonanceBoost), v) << v;
    }
}

TEST (Filter1Page, WithoutABoostIdentifierTheSwitchWritesNothing)
{
    Filter1Fixture f (false);
    const int before = f.written (Sound_ResonanceBoost);
    // Asks for the state opposite to the stored value, so that a mistaken write would change it.
    // With 0 stored, the switch goes on and a write would leave 1.
    f.page.boostButton.setToggleState (before == 0, juce::sendNotificationSync);
    EXPECT_EQ (f.written (Sound_ResonanceBoost), before);
    EXPECT_TRUE (f.page.findRightClickTarget (f.page.boostButton.getBounds().getCentre()).isNull());
}

TEST (Filter1Page, KnobsInBothDirections)
{
    Filter1Fixture f;
    auto& p = f.page;
    struct Case
    {
        BaseKnob* knob;
        juce::Identifier id;
        double value;
        int stored;
    };
    // Overdrive, keytrack and depth use the bipolar form, (value + 64) << 8. Resonance is value <<
    // 8, so 127 gives 32512, and frequency is stored as it is.
    const Case cases[] = {
        { &p.overdriveKnob, Sound_FilterOverdrive, -64, 0 },        { &p.overdriveKnob, Sound_FilterOverdrive, 0, 16384 },
        { &p.overdriveKnob, Sound_FilterOverdrive, 63, 32512 },     { &p.keytrackKnob, Sound_Filter1Keytrack, -64, 0 },
        { &p.keytrackKnob, Sound_Filter1Keytrack, 63, 32512 },      { &p.envDepthKnob, Sound_Filter1EnvDepth, 0, 16384 },
        { &p.envDepthKnob, Sound_Filter1EnvDepth, -64, 0 },         { &p.resonanceKnob, Sound_Filter1Resonance, 127, 32512 },
        { &p.frequencyKnob, Sound_Filter1Frequency, 30000, 30000 },
    };
    for (const auto& c : cases)
    {
        c.knob->setValue (c.value, juce::sendNotificationSync);
        EXPECT_EQ (f.written (c.id), c.stored) << c.knob->name << " " << c.value;
        EXPECT_FLOAT_EQ (c.knob->highlight, 1.0f);
    }
    // Left over from the resonance row above, which shows that the knob edit also reached the
    // graph.
    EXPECT_FLOAT_EQ (p.graph.getResonance(), 127.0f);

    // Back from the instrument.
    f.reportPlain (Sound_FilterOverdrive, 16384 + (10 << 8));
    EXPECT_EQ (p.overdriveKnob.getValue(), 10);
    f.reportPlain (Sound_Filter1Resonance, 33 << 8);
    EXPECT_EQ (p.resonanceKnob.getValue(), 33);
    EXPECT_FLOAT_EQ (p.graph.getResonance(), 33.0f);
    f.reportPlain (Sound_Filter1Frequency, 9000);
    EXPECT_EQ (p.frequencyKnob.getValue(), 9000);
    // 9000 / 256 is 35.15625, and the graph must keep the fraction.
    EXPECT_FLOAT_EQ (p.graph.getFrequency(), 9000.0f / 256.0f);

    // Double-click values: frequency raw, depth and keytrack as shown; resonance and overdrive their own.
    int registered = 0;
    ASSERT_TRUE (f.sound.getDefaultValue (Sound_Filter1EnvDepth, registered));
    EXPECT_EQ (p.envDepthKnob.getDoubleClickReturnValue(), (registered >> 8) - 64);
    ASSERT_TRUE (f.sound.getDefaultValue (Sound_Filter1Frequency, registered));
    EXPECT_EQ (p.frequencyKnob.getDoubleClickReturnValue(), registered);
    // An unattached knob of the same kind supplies the expected settings, so the test holds
    // whatever that class's own double-click behaviour is. It would fail if the page gave the
    // overdrive knob a value from the registered default.
    DuodirectionalKnob plain ("x");
    EXPECT_EQ (p.overdriveKnob.isDoubleClickReturnEnabled(), plain.isDoubleClickReturnEnabled());
    EXPECT_EQ (p.overdriveKnob.getDoubleClickReturnValue(), plain.getDoubleClickReturnValue());
}

TEST (Filter1Page, HandleDragWritesFrequencyAndResonance)
{
    Filter1Fixture f;
    auto& p = f.page;
    f.reportPlain (Sound_Filter1Frequency, 50 << 8);
    f.reportPlain (Sound_Filter1Resonance, 30 << 8);
    KnobEdits frequencyEdits (p.frequencyKnob), resonanceEdits (p.resonanceKnob);
    // Left and up this time, so frequency must fall while resonance rises, which also covers the
    // direction the Filter 2 drags leave out.
    dragGraph (p.graph.point, { -17, -9 },
               [&] { return f.written (Sound_Filter1Frequency) != 50 << 8 && f.written (Sound_Filter1Resonance) != 30 << 8; });
    const int frequency = static_cast<int> (p.graph.getFrequency() * 256.0);
    const int resonance = static_cast<int> (p.graph.getResonance());
    EXPECT_LT (frequency, 50 << 8);
    EXPECT_GT (resonance, 30);
    EXPECT_EQ (f.written (Sound_Filter1Frequency), frequency);
    EXPECT_EQ (f.written (Sound_Filter1Resonance), resonance << 8);
    EXPECT_EQ (p.frequencyKnob.getValue(), frequency);
    EXPECT_EQ (p.resonanceKnob.getValue(), resonance);
    EXPECT_EQ (frequencyEdits.count + resonanceEdits.count, 0);
}

TEST (Filter1Page, RightClickTargetsAndLayout)
{
    Filter1Fixture f;
    auto& p = f.page;
    expectBounds (p.frequencyCaption, { 8, 24, 60, 20 }, "frequency caption");
    expectBounds (p.frequencyKnob, { 8, 44, 60, 56 }, "frequency");
    expectBounds (p.resonanceKnob, { 76, 44, 44, 54 }, "resonance");
    expectBounds (p.graph, { 133, 16, 170, 92 }, "graph");
    expectBounds (p.overdriveKnob, { 316, 44, 44, 54 }, "overdrive");
    expectBounds (p.keytrackKnob, { 368, 44, 60, 54 }, "keytrack");
    expectBounds (p.envDepthKnob, { 428, 44, 60, 54 }, "depth");
    expectBounds (p.boostButton, { 488, 24, 60, 53 }, "boost");
    // The backdrop is the graph's area grown by 8 on each side: 133 - 8 = 125 and 170 + 16 = 186
    // across, 16 - 8 = 8 and 92 + 16 = 108 down.
    EXPECT_EQ (p.backdropArea(), juce::Rectangle<int> (125, 8, 186, 108));

    const std::pair<juce::Component*, juce::Identifier> targets[] = {
        { &p.frequencyKnob, Sound_Filter1Frequency }, { &p.resonanceKnob, Sound_Filter1Resonance },
        { &p.graph, Sound_Filter1Frequency },         { &p.envDepthKnob, Sound_Filter1EnvDepth },
        { &p.keytrackKnob, Sound_Filter1Keytrack },   { &p.overdriveKnob, Sound_FilterOverdrive },
        { &p.boostButton, Sound_ResonanceBoost },     { &p.overdriveCaption, {} },
    };
    for (const auto& [c, id] : targets)
        EXPECT_EQ (p.findRightClickTarget (c->getBounds().getCentre()), id) << c->getBounds().toString();

    {
        MenuRecorder menus (p);
        pressAt (p, p.graph.getBounds().getCentre());
        ASSERT_EQ (menus.shown.size(), 1u);
        EXPECT_EQ (menus.shown[0].id, Sound_Filter1Frequency);
        // The boost has no modulation destination number: no menu.
        pressAt (p, p.boostButton.getBounds().getCentre());
        // The count stays at the one menu from the graph, so pressing the boost added none.
        EXPECT_EQ (menus.shown.size(), 1u);
    }

    p.setSize (250, 124); // columns 60, 60, 114, then nothing
    // The graph column starts at 8 + 60 + 60 = 128 and ends 8 before the right edge, at 242, which
    // leaves 114. At full width the same column is 180 and the 170 wide graph sits centred in it
    // at 133.
    expectBounds (p.graph, { 128 + (114 - 114) / 2, 16, 114, 92 }, "graph in what is left");
    EXPECT_EQ (p.overdriveKnob.getWidth(), 0);
    EXPECT_EQ (p.boostButton.getWidth(), 0);
}

TEST (FilterPages, HostileValuesAreShownWithinRangeAndNotWrittenBack)
{
    Filter2Fixture two;
    Filter1Fixture one;
    // Two values below zero, one just above the 32767 that a full high and low byte pair of 127
    // and 255 gives, and one far beyond it. They reach the pages undiminished because the reports
    // are not clamped.
    const int hostile[] = { -100000, -1, 40000, 1 << 30 };
    for (const int v : hostile)
    {
        for (const auto* id :
             { &Sound_Filter2Type, &Sound_Filter2Frequency, &Sound_Filter2Resonance, &Sound_Filter2EnvDepth, &Sound_Filter2Keytrack })
            two.reportPlain (*id, v);
        for (const auto* id : { &Sound_ResonanceBoost, &Sound_Filter1Frequency, &Sound_Filter1Resonance, &Sound_FilterOverdrive,
                                &Sound_Filter1EnvDepth, &Sound_Filter1Keytrack })
            one.reportPlain (*id, v);
        for (auto* knob : std::initializer_list<juce::Slider*> { &two.page.frequencyKnob, &two.page.resonanceKnob, &two.page.keytrackKnob,
                                                                 &one.page.frequencyKnob, &one.page.overdriveKnob })
        {
            // The range check is on what the knob shows. The sound must keep the odd value itself,
            // as checked below, so limiting it for display must not turn into an edit.
            EXPECT_GE (knob->getValue(), knob->getMinimum()) << v;
            EXPECT_LE (knob->getValue(), knob->getMaximum()) << v;
        }
        EXPECT_EQ (two.written (Sound_Filter2Frequency), v);
        EXPECT_EQ (one.written (Sound_Filter1Resonance), v);
        // An extreme frequency or resonance could turn the curve calculation into infinity or NaN,
        // and the path's bounds would show that.
        EXPECT_TRUE (std::isfinite (two.page.graph.curve.getBounds().getWidth()));
        EXPECT_TRUE (std::isfinite (one.page.graph.curve.getBounds().getWidth()));
        // The image is thrown away. Drawing it runs the paint code with these values, which the
        // checks on the curve alone would not do.
        two.page.graph.createComponentSnapshot (two.page.graph.getLocalBounds());
        one.page.graph.createComponentSnapshot (one.page.graph.getLocalBounds());
    }
}

TEST (FilterPagePictures, BoostOffAndOnAndTheMultimodeFilter)
{
    Filter1Fixture f;
    f.page.setHue (11);
    f.reportPlain (Sound_Filter1Frequency, 70 << 8);
    f.reportPlain (Sound_Filter1Resonance, 100 << 8);
    f.reportPlain (Sound_ResonanceBoost, 0);
    expectMatchesGolden (pictureOf (f.page, *f.rig, 576, 124), "Filter1Panel");
    // Only the boost changes between the two pictures, so each reference image shows one state of
    // the same page.
    f.reportPlain (Sound_ResonanceBoost, 1);
    expectMatchesGolden (pictureOf (f.page, *f.rig, 576, 124), "Filter1PanelBoost");

    // Bound to sound 2, so its values stay apart from sound 1, which the fixture's page is
    // showing.
    Filter2Panel second (f.rig->processor(), f.kit().getSound (2));
    second.setHue (11);
    second.setParameterIds (Sound_Filter2Resonance, Sound_Filter2Frequency, Sound_Filter2EnvDepth, Sound_Filter2Keytrack,
                            Sound_Filter2Type);
    // Type 2 and resonance 90, both in the high byte.
    f.kit().getSound (2).setPlainValueFromMachine (Sound_Filter2Type, 2 << 8);
    f.kit().getSound (2).setPlainValueFromMachine (Sound_Filter2Resonance, 90 << 8);
    expectMatchesGolden (pictureOf (second, *f.rig, 568, 120), "Filter2Panel");
}
} // namespace tltest
