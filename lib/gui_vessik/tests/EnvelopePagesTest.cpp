/*
 * Checks the filter and amp envelope pages from both sides: values from the instrument must reach
 * boxes, graph, shape row and bars, and user edits must be written in the instrument's encoding.
 * The fixtures own a rig, one sound and a page of 336 by 300; report plays the instrument, and
 * written reads the sound's record back. Most stages hold a whole number in the upper byte, depths
 * use the full range, and a shape is twice its number plus one for restart. Clicks are
 * asynchronous and need their messages delivered, and values stored in the record reach a page on
 * a tick.
 */
#include "SoundPageFixture.h"

#include "GuiTestEnvironment.h"
#include "gui_vessik/AmpEnvelopePanel.h"
#include "gui_vessik/FilterEnvelopePanel.h"
#include "vessik_model/VessikParameterIds.h"

namespace tltest
{
using namespace Vessik;

namespace
{
// The page keeps referring to the rig and the sound, so the order matters: the base with the rig
// is built first, then the sound reference, then the page. Passing false leaves the page unbound
// for tests of its state before setParameterIds.
struct FilterFixture : SoundPageFixture
{
    explicit FilterFixture (bool bind = true) : sound (kit().getSound (0)), page (rig->processor(), &sound, 1, 0x3e00, "T")
    {
        page.setBounds (0, 0, 336, 300);
        // The parameter hides the method of the same name, hence the explicit this.
        if (bind)
            this->bind();
    }
    void bind()
    {
        page.setParameterIds (Sound_EnvFilterDepth1, Sound_EnvFilterDepth2, Sound_EnvFilterDest1, Sound_EnvFilterDest2,
                              Sound_EnvFilterShape, Sound_EnvFilterAttack, Sound_EnvFilterDecay, Sound_EnvFilterSustain,
                              Sound_EnvFilterRelease, Sound_EnvFilterGateLength);
        // One poll after binding, so the controls show the sound's values before a test begins.
        rig->tick();
    }
    void report (const juce::Identifier& id, int v) { SoundPageFixture::report (sound, id, v); }
    int written (const juce::Identifier& id) { return valueOf (sound, id); }
    /** A click in the shape row, delivered as its broadcast reaches the page. */
    void click (juce::Button& b)
    {
        // triggerClick only posts the click in JUCE; without the delivery below, the checks after
        // it would still see the old state.
        b.triggerClick();
        EXPECT_TRUE (deliverPostedMessages());
    }
    Vessik::Sound& sound;
    FilterEnvelopePanel page;
};

// The amp page counterpart of FilterFixture. It is bound at once and has no depths, destinations
// or gate length to bind.
struct AmpFixture : SoundPageFixture
{
    AmpFixture() : sound (kit().getSound (0)), page (rig->processor(), &sound, 1, 0x3e00)
    {
        page.setBounds (0, 0, 336, 300);
        page.setParameterIds (Sound_EnvAmpAttack, Sound_EnvAmpDecay, Sound_EnvAmpSustain, Sound_EnvAmpRelease, Sound_EnvAmpShape);
        rig->tick();
    }
    void report (const juce::Identifier& id, int v) { SoundPageFixture::report (sound, id, v); }
    int written (const juce::Identifier& id) { return valueOf (sound, id); }
    void click (juce::Button& b)
    {
        b.triggerClick();
        EXPECT_TRUE (deliverPostedMessages());
    }
    Vessik::Sound& sound;
    AmpEnvelopePanel page;
};
/** The release handle while the instrument holds an infinite release: a drag leaves the release,
    INFINITE and the disabled box as they are and sends nothing; the instrument's own finite release
    then turns INFINITE off, shows the value and frees the handle again. */
template <typename Fixture>
void releaseHandleWhileInfinite (Fixture& f, const juce::Identifier& releaseId, const juce::Identifier& attackId)
{
    auto& page = f.page;
    auto& infinite = page.shapeRow.infiniteButton;
    int releaseNumber = 0, attackNumber = 0;
    // A failed assertion here leaves only this helper, and the calling test goes on with its next
    // line.
    ASSERT_TRUE (f.sound.getTransmitNumber (releaseId, releaseNumber));
    ASSERT_TRUE (f.sound.getTransmitNumber (attackId, attackNumber));
    // Values from the device arrive at some later time, so the condition is tried again after each
    // tick and not checked once.
    const auto shown = [&] (auto&& condition)
    {
        return waitUntil (
            [&]
            {
                f.rig->tick();
                return condition();
            });
    };

    // A finite release comes first, so the later switch to 127 is a real change and the page has a
    // proper value on show before it.
    f.rig->device.turnKnob (5, 0, static_cast<uint16_t> (releaseNumber), 40 << 8);
    ASSERT_TRUE (shown ([&] { return (int) page.releaseBox.getValue() == 40; }));
    f.rig->device.turnKnob (5, 0, static_cast<uint16_t> (releaseNumber), 127 << 8);
    ASSERT_TRUE (shown ([&] { return infinite.getToggleState(); }));
    EXPECT_FALSE (page.releaseBox.isEnabled());

    const auto from = f.rig->numRealtimeWrites();
    // Drags once in each direction with a stop condition that never holds, so neither drag ends
    // early.
    for (const auto step : { juce::Point<int> (-1, 0), juce::Point<int> (1, 0) })
        dragHandle (
            page.graph, 3, step, [] { return false; }, 40);
    f.rig->tick (2);
    // The graph, the stored release and the record are checked separately, since a drag could
    // change one of them and leave the others alone.
    EXPECT_EQ (page.graph.envelope.release, InfiniteRelease::infiniteValue);
    EXPECT_EQ (page.release.storedRelease, InfiniteRelease::infiniteValue);
    EXPECT_TRUE (infinite.getToggleState());
    EXPECT_FALSE (page.releaseBox.isEnabled());
    EXPECT_EQ (valueOf (f.sound, releaseId), 127 << 8);

    // A marker edit after the drag: once it arrives, no release came before it.
    page.attackBox.setValue (page.attackBox.getValue() == 9 ? 10 : 9, juce::sendNotificationSync);
    ASSERT_TRUE (f.rig->waitForRealtimeWrite (from, [&] (const RealtimeWrite& w) { return w.parameter == attackNumber; }));
    // Writes are looked at from the mark taken before the drags, so a release sent during either
    // of them would be found here.
    for (const auto& w : f.rig->realtimeWrites (from))
        EXPECT_NE (w.parameter, releaseNumber) << "release " << w.value;

    // The instrument's own finite release: INFINITE off, the value shown, the box enabled.
    f.rig->device.turnKnob (5, 0, static_cast<uint16_t> (releaseNumber), 118 << 8);
    ASSERT_TRUE (shown ([&] { return !infinite.getToggleState(); }));
    EXPECT_TRUE (page.releaseBox.isEnabled());
    EXPECT_EQ ((int) page.releaseBox.getValue(), 118);
    EXPECT_EQ (page.graph.envelope.release, 118);

    // The handle moves the release again, and the instrument receives it.
    const auto dragFrom = f.rig->numRealtimeWrites();
    // Stops at 100 or below, since a drag may skip values. The value reached is then read from the
    // box and used for the checks that follow.
    ASSERT_TRUE (dragHandle (page.graph, 3, { -1, 0 }, [&] { return (int) page.releaseBox.getValue() <= 100; }));
    const int dragged = (int) page.releaseBox.getValue();
    // The record and the device must agree on the encoding: a box value of 100 is 25600 in both.
    EXPECT_EQ (valueOf (f.sound, releaseId), dragged << 8);
    EXPECT_TRUE (f.rig->waitForRealtimeWrite (dragFrom, [&] (const RealtimeWrite& w)
                                              { return w.parameter == releaseNumber && w.value == dragged << 8; }));
    EXPECT_FALSE (infinite.getToggleState());
}
/** Shape values from the instrument at and past the last shape: 10 is the last shape, 11 the same
    with restart, and anything beyond is held to 11. */
template <typename Fixture>
void shapesAtAndPastTheLast (Fixture& f, const juce::Identifier& shapeId)
{
    struct Case
    {
        int value, shown, shape;
        bool restart;
    };
    // Shape 5 without restart is 2 * 5 = 10, and restart adds one. 12 and 255 are both held to 11,
    // so they show as shape 5 with restart and cannot index past the last shape button.
    for (const auto& c : { Case { 10, 10, 5, false }, Case { 11, 11, 5, true }, Case { 12, 11, 5, true }, Case { 255, 11, 5, true } })
    {
        SCOPED_TRACE (c.value);
        // Goes back to shape 0 before each case, so a case cannot pass on what the previous one
        // left behind.
        f.page.onDataChanged (&f.sound, shapeId, 0);
        ASSERT_EQ (f.page.shapeRow.getValue(), 0);
        f.page.onDataChanged (&f.sound, shapeId, c.value << 8);
        EXPECT_EQ (f.page.shapeRow.getValue(), c.shown);
        EXPECT_EQ (f.page.graph.envelope.type, c.shape);
        EXPECT_EQ (f.page.graph.restart, c.restart);
        EXPECT_TRUE (f.page.shapeRow.shapeButtons[(size_t) c.shape]->getToggleState());
        EXPECT_EQ (f.page.shapeRow.restartButton.getToggleState(), c.restart);
    }
}
} // namespace

TEST (FilterEnvelopePage, ConstructionAndBinding)
{
    FilterFixture f (false);
    // A page that has been neither sized nor bound, for the values its constructor alone sets.
    FilterEnvelopePanel fresh (f.rig->processor(), &f.sound, 1, 0x3e00, "CV");
    EXPECT_EQ (fresh.getWidth(), 0);
    EXPECT_EQ (fresh.getHeight(), 600);
    EXPECT_EQ (fresh.destinationB.getComponentID(), "DestinationSelector");
    EXPECT_EQ (fresh.destinationB.getName(), "CVFilterEnvDestinationB");
    EXPECT_EQ (fresh.graph.getTooltip(), "Click and drag to change the envelope parameters.");
    EXPECT_EQ (fresh.releaseBox.disabledText, "INF");

    // Edits before binding write nothing.
    const int attack = f.written (Sound_EnvFilterAttack), gate = f.written (Sound_EnvFilterGateLength);
    const int depth = f.written (Sound_EnvFilterDepth1), shape = f.written (Sound_EnvFilterShape);
    f.page.attackBox.setValue (77, juce::sendNotificationSync);
    f.page.gateBox.setValue (11, juce::sendNotificationSync);
    f.page.depth1Knob.setValue (100.0, juce::sendNotificationSync);
    f.click (*f.page.shapeRow.shapeButtons[4]);
    EXPECT_EQ (f.written (Sound_EnvFilterAttack), attack);
    EXPECT_EQ (f.written (Sound_EnvFilterGateLength), gate);
    EXPECT_EQ (f.written (Sound_EnvFilterDepth1), depth);
    EXPECT_EQ (f.written (Sound_EnvFilterShape), shape);

    // Binding has to replace what the unbound edits left in the controls: the attack box was set
    // to 77 and must show the sound's value again.
    f.bind();
    EXPECT_EQ (f.page.destinationA.getParameterId(), Sound_EnvFilterDest1);
    EXPECT_EQ (f.page.destinationB.getParameterId(), Sound_EnvFilterDest2);
    const std::vector<juce::Identifier> watched = { Sound_EnvFilterAttack,  Sound_EnvFilterDecay, Sound_EnvFilterSustain,
                                                    Sound_EnvFilterRelease, Sound_EnvFilterShape, Sound_EnvFilterGateLength,
                                                    Sound_EnvFilterDepth1,  Sound_EnvFilterDepth2 };
    // Opens the protected list of watched identifiers to the test. The comparison includes their
    // order, and the two destinations are absent because their boxes are bound to them separately.
    struct Probe : FilterEnvelopePanel
    {
        using FilterEnvelopePanel::FilterEnvelopePanel;
        const std::vector<juce::Identifier>& watched() const { return ids; }
    } probe (f.rig->processor(), &f.sound, 1, 0x3e00, "T");
    probe.setParameterIds (Sound_EnvFilterDepth1, Sound_EnvFilterDepth2, Sound_EnvFilterDest1, Sound_EnvFilterDest2, Sound_EnvFilterShape,
                           Sound_EnvFilterAttack, Sound_EnvFilterDecay, Sound_EnvFilterSustain, Sound_EnvFilterRelease,
                           Sound_EnvFilterGateLength);
    EXPECT_EQ (probe.watched(), watched);

    // Bound, the poll shows the instrument's values and edits are written.
    EXPECT_EQ ((int) f.page.attackBox.getValue(), attack >> 8);
    f.page.attackBox.setValue (77, juce::sendNotificationSync);
    // 77 is stored as 19712, the number in the upper byte and zero below.
    EXPECT_EQ (f.written (Sound_EnvFilterAttack), 77 << 8);
}

TEST (FilterEnvelopePage, InstrumentValuesReachTheControls)
{
    FilterFixture f;
    f.report (Sound_EnvFilterAttack, 50 << 8);
    EXPECT_EQ (f.page.graph.envelope.attack, 50);
    EXPECT_EQ ((int) f.page.attackBox.getValue(), 50);

    // A device value equal to the graph's leaves the box untouched (here: set apart on purpose).
    f.page.attackBox.setValue (3, juce::dontSendNotification);
    f.page.onDataChanged (&f.sound, Sound_EnvFilterAttack, 50 << 8);
    EXPECT_EQ ((int) f.page.attackBox.getValue(), 3);

    const struct
    {
        int device;
        juce::String text;
    } gates[] = { { 2560, ".688" }, { 0, "Off" }, { 2816, juce::String() } };
    // The box holds the value divided by 256: 2560 is step 10 and reads ".688". The last row has
    // no text and checks only the number, 11.
    for (const auto& g : gates)
    {
        f.page.onDataChanged (&f.sound, Sound_EnvFilterGateLength, g.device);
        EXPECT_DOUBLE_EQ (f.page.gateBox.getValue(), g.device / 256.0);
        if (g.text.isNotEmpty())
        {
            EXPECT_EQ (f.page.gateBox.displayText(), g.text);
        }
    }

    // Depths are not shifted: the knob works on the raw value, and its middle, 16384, reads as
    // zero modulation.
    f.report (Sound_EnvFilterDepth1, 16384);
    EXPECT_DOUBLE_EQ (f.page.depth1Knob.getValue(), 16384.0);
    EXPECT_EQ (f.page.depth1Knob.getTextFromValue (f.page.depth1Knob.getValue()), "0.00") << "the middle";

    // 7 is 2 * 3 + 1, so shape 3 with restart. The row, the graph and both buttons each have to
    // take it apart in the same way.
    f.report (Sound_EnvFilterShape, 7 << 8);
    EXPECT_EQ (f.page.graph.envelope.type, 3);
    EXPECT_TRUE (f.page.graph.restart);
    EXPECT_EQ (f.page.shapeRow.getValue(), 7);
    EXPECT_TRUE (f.page.shapeRow.shapeButtons[3]->getToggleState());
    EXPECT_TRUE (f.page.shapeRow.restartButton.getToggleState());

    // Identifiers the page does not bind change nothing.
    f.page.onDataChanged (&f.sound, Sound_EnvAmpAttack, 90 << 8);
    EXPECT_EQ (f.page.graph.envelope.attack, 50);
}

TEST (FilterEnvelopePage, ShapesAtAndPastTheLast)
{
    FilterFixture f;
    shapesAtAndPastTheLast (f, Sound_EnvFilterShape);
}

TEST (FilterEnvelopePage, UserEditsWriteTheirEncodings)
{
    FilterFixture f;
    // Whole-number boxes write their value times 256: 11 gives 2816, 100 gives 25600 and 40 gives
    // 10240.
    f.page.gateBox.setValue (11, juce::sendNotificationSync);
    EXPECT_EQ (f.written (Sound_EnvFilterGateLength), 2816);
    f.page.sustainBox.setValue (100, juce::sendNotificationSync);
    EXPECT_EQ (f.written (Sound_EnvFilterSustain), 25600);
    EXPECT_EQ (f.page.graph.envelope.sustain, 100);
    f.page.releaseBox.setValue (40, juce::sendNotificationSync);
    EXPECT_EQ (f.written (Sound_EnvFilterRelease), 10240);
    // The release is also kept apart from the box, since later shape clicks write it again.
    EXPECT_EQ (f.page.release.storedRelease, 40);

    f.page.depth1Knob.setValue (f.page.depth1Knob.getMaximum(), juce::sendNotificationSync);
    // The top of the knob is 32766, written as it is and without a shift.
    EXPECT_EQ (f.written (Sound_EnvFilterDepth1), 32766);
    f.page.depth2Knob.setValue (0.0, juce::sendNotificationSync);
    EXPECT_EQ (f.written (Sound_EnvFilterDepth2), 0);
}

TEST (FilterEnvelopePage, InfiniteReleaseFromTheInstrumentAndFromTheButton)
{
    FilterFixture f;
    auto& infinite = f.page.shapeRow.infiniteButton;

    // 127 from the instrument: INFINITE on without a write, the box disabled, the graph infinite.
    f.report (Sound_EnvFilterShape, 2 << 8);
    const int shapeBefore = f.written (Sound_EnvFilterShape);
    f.report (Sound_EnvFilterRelease, 127 << 8);
    // Delivers whatever the report may have posted; only then does an unchanged shape show that
    // switching the button on stayed silent.
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_TRUE (infinite.getToggleState());
    EXPECT_FALSE (f.page.releaseBox.isEnabled());
    EXPECT_EQ (f.page.graph.envelope.release, 127);
    EXPECT_EQ (f.written (Sound_EnvFilterShape), shapeBefore) << "no broadcast reached the page";

    // Switched off without a release held before: the saved 126.
    f.click (infinite);
    EXPECT_FALSE (infinite.getToggleState());
    // 126 times 256, the longest finite release. It stands in because the button itself has not
    // yet been used to switch INFINITE on.
    EXPECT_EQ (f.written (Sound_EnvFilterRelease), 32256);
    EXPECT_TRUE (f.page.releaseBox.isEnabled());

    // 126 from the instrument enables the box, INFINITE stays off; on and off again round 40.
    f.report (Sound_EnvFilterRelease, 40 << 8);
    f.click (infinite);
    // 127 times 256. Switching on by the button saves the 40, and the next click brings it back as
    // 10240.
    EXPECT_EQ (f.written (Sound_EnvFilterRelease), 32512);
    EXPECT_FALSE (f.page.releaseBox.isEnabled());
    f.click (infinite);
    EXPECT_EQ (f.written (Sound_EnvFilterRelease), 10240);
    EXPECT_EQ ((int) f.page.releaseBox.getValue(), 40);

    // The instrument can end the infinite release by itself: 126 is finite, so the button goes off
    // and the box takes the value.
    f.report (Sound_EnvFilterRelease, 127 << 8);
    f.report (Sound_EnvFilterRelease, 126 << 8);
    EXPECT_FALSE (infinite.getToggleState());
    EXPECT_TRUE (f.page.releaseBox.isEnabled());
    EXPECT_EQ ((int) f.page.releaseBox.getValue(), 126);
}

TEST (FilterEnvelopePage, EveryShapeClickWritesShapeAndRelease)
{
    FilterFixture f;
    f.report (Sound_EnvFilterRelease, 33 << 8);
    f.report (Sound_EnvFilterShape, 0);
    // A marker in the record shows the page's release write.
    f.sound.setValueFromGui2 (Sound_EnvFilterRelease, 5 << 8);
    f.click (f.page.shapeRow.restartButton);
    // Shape 0 with restart is 2 * 0 + 1.
    EXPECT_EQ (f.written (Sound_EnvFilterShape), 1 << 8);
    EXPECT_EQ (f.written (Sound_EnvFilterRelease), 33 << 8) << "a restart click writes the release too";

    f.sound.setValueFromGui2 (Sound_EnvFilterRelease, 5 << 8);
    f.click (*f.page.shapeRow.shapeButtons[3]);
    // 1792 is 7 times 256: shape 3 doubled, plus the restart left on by the previous click.
    EXPECT_EQ (f.written (Sound_EnvFilterShape), 1792) << "shape 3 with restart";
    EXPECT_EQ (f.written (Sound_EnvFilterRelease), 33 << 8) << "a plain shape click writes the release too";
    EXPECT_EQ (f.page.graph.envelope.type, 3);
    EXPECT_TRUE (f.page.graph.restart);
}

TEST (FilterEnvelopePage, GraphDragWritesTheStageAndMovesItsBox)
{
    FilterFixture f;
    // Sets the stages apart from each other, so the handles start from known places and each has
    // room to move.
    f.report (Sound_EnvFilterAttack, 20 << 8);
    f.report (Sound_EnvFilterSustain, 60 << 8);
    f.report (Sound_EnvFilterRelease, 30 << 8);
    auto& box = f.page.sustainBox;
    // Handle 2 carries the sustain and goes up for more; handle 3 below carries the release and
    // goes right.
    ASSERT_TRUE (dragHandle (f.page.graph, 2, { 0, -1 }, [&] { return (int) box.getValue() == 100; }));
    EXPECT_EQ (f.written (Sound_EnvFilterSustain), 25600);
    EXPECT_EQ (f.page.graph.envelope.sustain, 100);

    ASSERT_TRUE (dragHandle (f.page.graph, 3, { 1, 0 }, [&] { return (int) f.page.releaseBox.getValue() >= 50; }));
    // The drag may end above 50, so the value reached is read back and not assumed.
    const int r = (int) f.page.releaseBox.getValue();
    EXPECT_EQ (f.written (Sound_EnvFilterRelease), r << 8);
    EXPECT_EQ (f.page.release.storedRelease, r);
}

TEST (FilterEnvelopePage, ReleaseHandleWhileTheInstrumentHoldsAnInfiniteRelease)
{
    FilterFixture f;
    releaseHandleWhileInfinite (f, Sound_EnvFilterRelease, Sound_EnvFilterAttack);
}

TEST (FilterEnvelopePage, RightClickOrder)
{
    FilterFixture f;
    auto& p = f.page;
    // Pairs each control with the parameter its centre must give. The destination boxes give the
    // depth beside them and not the destination they select; a null identifier means that no menu
    // opens.
    const std::pair<juce::Component*, juce::Identifier> cases[] = {
        { &p.attackBox, Sound_EnvFilterAttack },
        { &p.decayBox, Sound_EnvFilterDecay },
        { &p.releaseBox, Sound_EnvFilterRelease },
        { &p.sustainBox, Sound_EnvFilterSustain },
        { &p.shapeRow, Sound_EnvFilterShape },
        { &p.gateBox, Sound_EnvFilterGateLength },
        { &p.destinationA, Sound_EnvFilterDepth1 },
        { &p.destinationB, Sound_EnvFilterDepth2 },
        { &p.depth1Knob, Sound_EnvFilterDepth1 },
        { &p.depth2Knob, Sound_EnvFilterDepth2 },
        { &p.graph, {} },
        { &p.attackCaption, {} },
        { &p.gateCaption, {} },
    };
    MenuRecorder menus (p);
    for (const auto& [c, id] : cases)
    {
        EXPECT_EQ (p.findRightClickTarget (c->getBounds().getCentre()), id) << c->getName() << " " << c->getBounds().toString();
        // Cleared each round, so the count belongs to this press alone.
        menus.shown.clear();
        pressAt (p, c->getBounds().getCentre());
        EXPECT_EQ (menus.shown.size(), id.isNull() ? 0u : 1u) << id.toString();
        if (!menus.shown.empty())
        {
            EXPECT_EQ (menus.shown[0].id, id);
        }
    }
    // The gate caption reaches over the release box's column: the box comes first where they meet.
    EXPECT_EQ (p.findRightClickTarget ({ p.gateBox.getX() - 2, p.gateBox.getY() + 5 }), Sound_EnvFilterRelease);
}

TEST (FilterEnvelopePage, LayoutAt336By300AndWhenTooSmall)
{
    FilterFixture f;
    auto& p = f.page;
    // The inner width of 320 is split into five columns of 64, so the release box starts at 8 + 3
    // * 64 = 200. The gate caption is 80 wide and centred over its column, hence 256 and not 264.
    expectBounds (p.shapeRow, { 8, 8, 320, 20 }, "shape row");
    expectBounds (p.graph, { 16, 36, 304, 140 }, "graph");
    expectBounds (p.attackCaption, { 8, 184, 64, 12 }, "Attack caption");
    expectBounds (p.attackBox, { 8, 196, 64, 20 }, "Attack box");
    expectBounds (p.decayBox, { 72, 196, 64, 20 }, "Decay box");
    expectBounds (p.releaseBox, { 200, 196, 64, 20 }, "Release box");
    expectBounds (p.gateCaption, { 256, 184, 80, 12 }, "Gate Length caption");
    expectBounds (p.gateBox, { 264, 196, 64, 20 }, "Gate Length box");
    // The destination boxes are 21 high and centred on knobs of 32: 228 + 5 = 233 and 260 + 5 =
    // 265.
    expectBounds (p.destinationA, { 8, 233, 230, 21 }, "box A");
    expectBounds (p.destinationB, { 8, 265, 230, 21 }, "box B");
    expectBounds (p.depth1Knob, { 242, 228, 86, 32 }, "Depth 1");
    expectBounds (p.depth2Knob, { 242, 260, 86, 32 }, "Depth 2");
    EXPECT_EQ (p.backdropArea(), juce::Rectangle<int> (8, 8, 320, 216));

    // Subtracting fixed margins and rows from such sizes would go below zero, so these check that
    // the layout clamps widths and heights.
    for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (40, 30), juce::Point<int> (120, 90) })
    {
        p.setSize (size.x, size.y);
        for (auto* c : p.getChildren())
            EXPECT_TRUE (c->getWidth() >= 0 && c->getHeight() >= 0) << size.toString() << " " << c->getBounds().toString();
    }
    p.setSize (0, 0);
    EXPECT_EQ (p.graph.getWidth(), 0);
    EXPECT_EQ (p.depth1Knob.getHeight(), 0);
}

TEST (AmpEnvelopePage, InstrumentValuesReachBoxBarAndGraphOnce)
{
    AmpFixture f;
    f.report (Sound_EnvAmpAttack, 16384);
    // 16384 is 64 times 256; the box, the bar and the graph must all show the same 64.
    EXPECT_EQ ((int) f.page.attackBox.getValue(), 64);
    EXPECT_DOUBLE_EQ (f.page.attackBar.value, 64.0);
    EXPECT_EQ (f.page.graph.envelope.attack, 64);
    // A second report of the same value changes nothing, even where a control was set apart.
    f.page.attackBar.setValue (1.0);
    f.page.onDataChanged (&f.sound, Sound_EnvAmpAttack, 16384);
    EXPECT_DOUBLE_EQ (f.page.attackBar.value, 1.0);
}

TEST (AmpEnvelopePage, InfiniteReleaseMovesTheBar)
{
    AmpFixture f;
    f.report (Sound_EnvAmpRelease, 30 << 8);
    // Switching on saves the 30, writes 127 and moves the bar to the top; the next click restores
    // the 30 in the record and in the bar.
    f.click (f.page.shapeRow.infiniteButton);
    EXPECT_EQ (f.written (Sound_EnvAmpRelease), 32512);
    EXPECT_DOUBLE_EQ (f.page.releaseBar.value, 127.0);
    EXPECT_FALSE (f.page.releaseBox.isEnabled());
    f.click (f.page.shapeRow.infiniteButton);
    EXPECT_EQ (f.written (Sound_EnvAmpRelease), 7680);
    EXPECT_DOUBLE_EQ (f.page.releaseBar.value, 30.0);
    EXPECT_TRUE (f.page.releaseBox.isEnabled());

    // This time INFINITE comes from the instrument, which does not replace the value saved by the
    // button. Switching off therefore returns to 30 and not to 126.
    f.report (Sound_EnvAmpRelease, 127 << 8);
    EXPECT_TRUE (f.page.shapeRow.infiniteButton.getToggleState());
    EXPECT_DOUBLE_EQ (f.page.releaseBar.value, 127.0);
    f.click (f.page.shapeRow.infiniteButton);
    EXPECT_EQ (f.written (Sound_EnvAmpRelease), 7680) << "the release held before INFINITE was last switched on";
}

TEST (AmpEnvelopePage, ReleaseHandleWhileTheInstrumentHoldsAnInfiniteRelease)
{
    AmpFixture f;
    releaseHandleWhileInfinite (f, Sound_EnvAmpRelease, Sound_EnvAmpAttack);
    // The bar exists only on the amp page, so it is checked here and not in the shared helper; it
    // must end where the last drag left the record.
    EXPECT_DOUBLE_EQ (f.page.releaseBar.value, (double) (valueOf (f.sound, Sound_EnvAmpRelease) >> 8));
}

TEST (AmpEnvelopePage, EditsAndDragsWriteAndMoveBoxAndBar)
{
    AmpFixture f;
    f.report (Sound_EnvAmpSustain, 40 << 8);
    // The drag has to move the box, the bar and the record together, although only the graph was
    // touched.
    ASSERT_TRUE (dragHandle (f.page.graph, 2, { 0, -1 }, [&] { return (int) f.page.sustainBox.getValue() == 100; }));
    EXPECT_EQ (f.written (Sound_EnvAmpSustain), 25600);
    EXPECT_DOUBLE_EQ (f.page.sustainBar.value, 100.0);

    f.page.decayBox.setValue (12, juce::sendNotificationSync);
    EXPECT_EQ (f.written (Sound_EnvAmpDecay), 12 << 8);
    EXPECT_DOUBLE_EQ (f.page.decayBar.value, 12.0);
    EXPECT_EQ (f.page.graph.envelope.decay, 12);

    f.click (*f.page.shapeRow.shapeButtons[5]);
    // Shape 5 doubled gives 10, with nothing added because restart is off.
    EXPECT_EQ (f.written (Sound_EnvAmpShape), 10 << 8);
    EXPECT_EQ (f.page.graph.envelope.type, 5);
}

TEST (AmpEnvelopePage, ShapesAtAndPastTheLast)
{
    AmpFixture f;
    shapesAtAndPastTheLast (f, Sound_EnvAmpShape);
}

TEST (AmpEnvelopePage, RightClickOrderAndLayout)
{
    AmpFixture f;
    auto& p = f.page;
    const std::pair<juce::Component*, juce::Identifier> cases[] = {
        { &p.attackBox, Sound_EnvAmpAttack },
        { &p.decayBox, Sound_EnvAmpDecay },
        { &p.releaseBox, Sound_EnvAmpRelease },
        { &p.sustainBox, Sound_EnvAmpSustain },
        { &p.shapeRow, Sound_EnvAmpShape },
        { &p.graph, {} },
        { &p.attackCaption, {} },
    };
    MenuRecorder menus (p);
    for (const auto& [c, id] : cases)
    {
        menus.shown.clear();
        pressAt (p, c->getBounds().getCentre());
        ASSERT_EQ (menus.shown.size(), id.isNull() ? 0u : 1u) << id.toString();
        if (!menus.shown.empty())
        {
            EXPECT_EQ (menus.shown[0].id, id);
        }
    }
    // Below their boxes the bars give no menu.
    for (auto* bar : { &p.attackBar, &p.releaseBar })
        EXPECT_EQ (p.findRightClickTarget ({ bar->getX() + 2, bar->getBottom() - 1 }), juce::Identifier()) << bar->getBounds().toString();

    expectBounds (p.shapeRow, { 8, 8, 320, 20 }, "shape row");
    expectBounds (p.graph, { 16, 36, 304, 204 }, "graph");
    // Four columns of 80 fill the inner width of 320.
    expectBounds (p.attackCaption, { 8, 248, 80, 12 }, "Attack caption");
    expectBounds (p.attackBox, { 8, 260, 80, 20 }, "Attack box");
    // A bar of 24 is centred in its column of 80, so it starts 28 in: 8 + 28 = 36, and 248 + 28 =
    // 276 for the fourth. It starts 4 px above the bottom edge of the box.
    expectBounds (p.attackBar, { 36, 276, 24, 8 }, "Attack bar");
    expectBounds (p.releaseBar, { 276, 276, 24, 8 }, "Release bar");
    EXPECT_EQ (p.backdropArea(), juce::Rectangle<int> (8, 8, 320, 284));
    p.setSize (10, 10);
    for (auto* c : p.getChildren())
        EXPECT_TRUE (c->getWidth() >= 0 && c->getHeight() >= 0) << c->getBounds().toString();
}

TEST (EnvelopePagesPictures, FilterUserAndAmpPages)
{
    FilterFixture f;
    auto& sound = f.sound;
    // These go into the record as the instrument's values and are drawn from there. Together they
    // show an infinite release, shape 1 with restart, a depth above the middle and a gate step
    // with a fractional text.
    sound.setValueFromMachine (Sound_EnvFilterAttack, 30 << 8, false);
    sound.setValueFromMachine (Sound_EnvFilterRelease, 127 << 8, false);
    sound.setValueFromMachine (Sound_EnvFilterShape, 3 << 8, false);
    sound.setValueFromMachine (Sound_EnvFilterDepth1, 24000, false);
    sound.setValueFromMachine (Sound_EnvFilterGateLength, 2560, false);
    // The hue is fixed before the picture is taken, because the stored picture depends on it.
    f.page.setHue (11);
    const auto filter = pictureOf (f.page, *f.rig, 336, 300);
    // The disabled release box and the graph's line in the graph's hue.
    EXPECT_FALSE (f.page.releaseBox.isEnabled());
    expectMatchesGolden (filter, "VessikFilterEnvelopePanel");

    AmpEnvelopePanel amp (f.rig->processor(), &sound, 1, 0x3e00);
    amp.setParameterIds (Sound_EnvAmpAttack, Sound_EnvAmpDecay, Sound_EnvAmpSustain, Sound_EnvAmpRelease, Sound_EnvAmpShape);
    sound.setValueFromMachine (Sound_EnvAmpAttack, 16384, false);
    amp.setHue (11);
    const auto picture = pictureOf (amp, *f.rig, 336, 300);
    const auto shade = houseLookAndFeel().getHueShades (11).darkest;
    // The point (12, 31) lies on the backdrop, in the gap between the shape row, which ends at 28,
    // and the graph, which starts at 36. The point (4, 4) lies outside the backdrop and must
    // differ. A distance of up to 4 per channel allows for rounding when drawing.
    EXPECT_LE (RenderHarness::channelDistance (picture.getPixelAt (12, 31), shade), 4);
    EXPECT_GT (RenderHarness::channelDistance (picture.getPixelAt (4, 4), shade), 4);
    expectMatchesGolden (picture, "VessikAmpEnvelopePanel");
}
} // namespace tltest
