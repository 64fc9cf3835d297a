/*
 * Exercises the reverb page on a started Faltrum rig: its layout, the values it takes from the
 * effects object, the writes made by its knobs and graphs, and the reset menu on a right click.
 * The same parameter is often shown by a knob and a graph, so the tests change one side and check
 * that the other follows. Graph drags and right clicks are simulated by setting the graph's public
 * state or building a mouse event and then calling the page's handler directly. Writes are checked
 * in the data object and, where their order or number matters, in the rig's realtime log.
 */
#include "FaltrumTestSupport.h"
#include "GuiTestEnvironment.h"
#include "KitTestSupport.h"

#include "faltrum_storage/FaltrumParameterIds.h"
#include "gui_faltrum/ReverbPanel.h"
#include "gui_machine/MenuRunner.h"

namespace tltest
{
using namespace Faltrum;
using juce::Rectangle;

namespace
{
// The page is given its parameter identifiers, hue and size before the first tick, so that tick
// finds it fully set up.
struct ReverbFixture
{
    ReverbFixture() : rig (startedFaltrumRig())
    {
        page = std::make_unique<ReverbPanel> (rig->processor(), rig->kit().getFx(), 8);
        page->setParameterIds();
        page->setHue (ReverbPanel::pageHue);
        page->stopTimer(); // the tests fade the highlights tick by tick
        page->setSize (612, 172);
        rig->tick();
    }

    Fx& effects() { return rig->kit().getFx(); }
    void data (const juce::Identifier& id, int value) { fromInstrument (*rig, effects(), id, value); }

    /** The order in which parameters reached the instrument from `from` on, once `last` has arrived. */
    std::vector<int> writtenOrder (std::size_t from, const juce::Identifier& last)
    {
        // The log identifies a parameter by its transmit number, so the identifier is translated
        // before the wait.
        const int n = transmitNumberOf (effects(), last);
        // EXPECT is used because a GoogleTest ASSERT cannot return from a function that has a
        // result. If the wait fails, the failure is recorded and the writes seen so far are still
        // returned.
        EXPECT_TRUE (rig->waitForRealtimeWrite (from, [n] (const RealtimeWrite& w) { return w.parameter == n; }));
        std::vector<int> order;
        for (const auto& w : rig->realtimeWrites (from))
            order.push_back (w.parameter);
        return order;
    }

    // The page is declared last and so destroyed first, while the rig and the effects object it
    // was built with still exist.
    std::unique_ptr<FaltrumEditorRig> rig;
    std::unique_ptr<ReverbPanel> page;
};

// Sends a right press at the centre of a child straight to the page's mouseDown. The child's own
// handler is not run, so this covers just the page's choice of control.
void rightPress (ReverbPanel& page, juce::Component& child)
{
    const auto now = juce::Time::getCurrentTime();
    const auto at = child.getLocalBounds().getCentre().toFloat();
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::rightButtonModifier,
                              juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &child, &child, now, at, now, 1, false);
    // The event is built in the child's coordinates and converted here, since the page looks for
    // the control under a point in its own coordinates.
    page.mouseDown (e.getEventRelativeTo (&page));
}
} // namespace

// The positions belong to a page of 612 x 172. The connecting lines end at the edges of the graph
// areas: 62 + 14 = 76 meets the decay graph, 295 + 15 = 310 meets the left edge of the two framed
// graphs, and 310 + 226 = 536 is where the right-hand lines begin.
TEST (FaltrumReverbPanel, LayoutBoxesAndTooltips)
{
    ReverbFixture f;
    auto& p = *f.page;
    const std::pair<juce::Component*, Rectangle<int>> places[] = {
        { &p.decayLabel, { 8, 8, 68, 16 } },        { &p.decay, { 8, 24, 68, 54 } },
        { &p.preDelayLabel, { 8, 86, 68, 16 } },    { &p.preDelay, { 8, 102, 68, 54 } },
        { &p.decayGraph, { 76, 12, 148, 148 } },    { &p.frequencyLabel, { 222, 8, 106, 16 } },
        { &p.frequency, { 240, 24, 70, 58 } },      { &p.highPassLabel, { 240, 86, 70, 16 } },
        { &p.highPass, { 240, 102, 70, 58 } },      { &p.shelvingHeading, { 310, 12, 226, 16 } },
        { &p.shelvingGraph, { 318, 36, 210, 36 } }, { &p.inputHeading, { 310, 90, 226, 16 } },
        { &p.inputGraph, { 318, 114, 210, 36 } },   { &p.gainLabel, { 526, 8, 88, 16 } },
        { &p.gain, { 536, 24, 68, 58 } },           { &p.lowPassLabel, { 536, 86, 68, 16 } },
        { &p.lowPass, { 536, 102, 68, 58 } },       { &p.lines[0], { 62, 44, 14, 1 } },
        { &p.lines[1], { 295, 44, 15, 1 } },        { &p.lines[2], { 295, 122, 15, 1 } },
        { &p.lines[3], { 536, 44, 14, 1 } },        { &p.lines[4], { 536, 122, 14, 1 } },
    };
    for (const auto& [c, r] : places)
        EXPECT_EQ (c->getBounds(), r) << c->getName();

    // A component paints itself before its children, so the first three fills are the page's own
    // backgrounds and the children's come later.
    const auto fills = RenderHarness::recordComponent (p).fills();
    ASSERT_GE (fills.size(), 3u);
    EXPECT_EQ (fills[0].bounds, Rectangle<float> (76, 12, 148, 148));
    EXPECT_EQ (fills[1].bounds, Rectangle<float> (310, 8, 226, 72));
    EXPECT_EQ (fills[2].bounds, Rectangle<float> (310, 86, 226, 72));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (fills[(std::size_t) i].colour, juce::Colour (0xff282d30));
    const auto& shades = houseLookAndFeel().getHueShades (14);
    EXPECT_EQ (p.lines[1].findColour (RectangleWidget::fillColourId), shades.dark);
    EXPECT_EQ (p.inputHeading.findColour (SmallLabel::textColourId), shades.bright);
    EXPECT_EQ (p.shelvingGraph.nodes[0].level, 127);
    EXPECT_EQ (p.decay.getMinimum(), 1.0);
    EXPECT_EQ (p.decay.getMaximum(), 128.0);
    EXPECT_EQ (p.decay.getTooltip(), "Sets the decay time of the reverberated signal.");
    EXPECT_EQ (p.preDelay.getTooltip(), "Sets the predelay time of the Reverb.");
    EXPECT_EQ (p.shelvingGraph.getTooltip(), "Click and drag to change the shelving cutoff frequency and gain.");

    // Far too small for the layout, so a size found by plain subtraction could turn negative here.
    p.setSize (100, 40);
    for (auto* c : p.getChildren())
        EXPECT_TRUE (c->getWidth() >= 0 && c->getHeight() >= 0);
}

// Decay counts from 1, so a stored value shows as value / 256 + 1: 0 gives 1, and 127 << 8 gives
// 128, which reads "Infinite". Gain and pre-delay knobs keep the stored units, while frequency and
// the two filters use steps of 256.
TEST (FaltrumReverbPanel, DeviceValuesAndWrites)
{
    ReverbFixture f;
    auto& p = *f.page;
    const auto before = f.rig->numRealtimeWrites();
    struct Case
    {
        const juce::Identifier& id;
        int value;
        std::function<void()> check;
    };
    // The shelving graph splits its state over two nodes: frequency is the x of node 0 and gain is
    // the level of node 1, in steps of 256, so 10240 gives 40.
    const Case cases[] = {
        { FX_ReverbDecayTime, 127 << 8,
          [&]
          {
              EXPECT_EQ (p.decay.getValue(), 128);
              EXPECT_EQ (p.decay.valueToText (p.decay.getValue()), "Infinite");
              EXPECT_EQ (p.decayGraph.getValue(), 128);
          } },
        { FX_ReverbDecayTime, 0, [&] { EXPECT_EQ (p.decay.valueToText (p.decay.getValue()), "1"); } },
        { FX_ReverbPreDelay, 16384, [&] { EXPECT_EQ (p.preDelay.label.getText(), "64.00"); } },
        { FX_ReverbShelvingGain, 40 << 8,
          [&]
          {
              EXPECT_EQ (p.gain.getValue(), 10240);
              EXPECT_EQ (p.shelvingGraph.nodes[1].level, 40);
          } },
        { FX_ReverbShelvingFrequency, 30 << 8,
          [&]
          {
              EXPECT_EQ (p.frequency.getValue(), 30);
              EXPECT_EQ (p.shelvingGraph.nodes[0].x, 30);
          } },
        { FX_ReverbLpFilter, 100 << 8, [&] { EXPECT_EQ (p.inputGraph.bandwidth, 100); } },
        { FX_ReverbHpFilter, 10 << 8, [&] { EXPECT_EQ (p.inputGraph.nodes[0].x, 10); } },
        // Hostile values stop at the ends.
        { FX_ReverbDecayTime, 1 << 25,
          [&]
          {
              EXPECT_EQ (p.decay.getValue(), 128);
              EXPECT_EQ (p.decayGraph.getValue(), 128);
          } },
        { FX_ReverbShelvingFrequency, -999, [&] { EXPECT_EQ (p.shelvingGraph.nodes[0].x, 0); } },
        { FX_ReverbShelvingGain, 99999, [&] { EXPECT_EQ (p.gain.getValue(), 32512); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id.toString() + " = " + juce::String (c.value));
        f.data (c.id, c.value);
        c.check();
    }
    // The table left the pre-delay at 16384, so 321 is a real change and does cause a write.
    p.preDelay.setValue (321, juce::sendNotificationSync); // a sentinel: nothing before it went out
    ASSERT_TRUE (instrumentReceived (*f.rig, before, f.effects(), FX_ReverbPreDelay, 321));
    EXPECT_EQ (f.rig->realtimeWrites (before).size(), 1u);

    // The decay knob: 128 writes 127 x 256, 1 writes 0; set to 64 it stays there after the echo.
    for (const auto& [step, written] : { std::pair<int, int> { 64, 63 << 8 }, { 128, 127 << 8 }, { 1, 0 }, { 64, 63 << 8 } })
    {
        // The knob writes (step - 1) x 256, so 64 gives 63 x 256 = 16128.
        p.decay.setValue (step, juce::sendNotificationSync);
        EXPECT_EQ (valueOf (f.effects(), FX_ReverbDecayTime), written) << step;
    }
    // Reading 16128 back gives 63 + 1 = 64. If only one direction had the offset of one, the knob
    // would shift by a step when its own value returned.
    f.rig->tick();
    EXPECT_EQ (p.decay.getValue(), 64);
    EXPECT_EQ (p.decayGraph.getValue(), 64);

    p.frequency.setValue (50, juce::sendNotificationSync);
    EXPECT_EQ (valueOf (f.effects(), FX_ReverbShelvingFrequency), 50 << 8);
    // The fraction is cut off, not rounded, so 5000.9 is stored as 5000. The graph's level is cut
    // off in the same way: 5000 / 256 = 19.5 gives 19.
    p.gain.setValue (5000.9, juce::sendNotificationSync);
    EXPECT_EQ (valueOf (f.effects(), FX_ReverbShelvingGain), 5000);
    EXPECT_EQ (p.shelvingGraph.nodes[1].level, 19);
    p.lowPass.setValue (77, juce::sendNotificationSync);
    EXPECT_EQ (valueOf (f.effects(), FX_ReverbLpFilter), 77 << 8);
    p.highPass.setValue (7, juce::sendNotificationSync);
    EXPECT_EQ (valueOf (f.effects(), FX_ReverbHpFilter), 7 << 8);
    // Moving a knob sets its highlight to full, and one timer call takes off 1/30. The fixture has
    // stopped the timer, so no other call can come in between.
    EXPECT_EQ (p.highPass.highlight, 1.0f);
    p.timerCallback();
    EXPECT_NEAR (p.highPass.highlight, 1.0f - 1.0f / 30.0f, 1e-6);
}

TEST (FaltrumReverbPanel, GraphDragsWriteInOrder)
{
    ReverbFixture f;
    auto& p = *f.page;
    // Both parameters start at 10 so that the drag to 40 and 90 changes both of them.
    f.data (FX_ReverbShelvingFrequency, 10 << 8);
    f.data (FX_ReverbShelvingGain, 10 << 8);

    // The shelving handle dragged to X = 40: the frequency knob follows and frequency goes before gain.
    p.shelvingGraph.nodes[0].x = 40;
    p.shelvingGraph.nodes[1].level = 90;
    auto from = f.rig->numRealtimeWrites();
    // Setting the nodes sends nothing by itself. This call stands for the graph's notification,
    // and the page then reads the nodes, moves the knobs and writes both values.
    p.sourceUpdated (p.shelvingGraph);
    EXPECT_EQ (p.frequency.getValue(), 40);
    EXPECT_EQ (p.gain.getValue(), 90 * 256);
    EXPECT_EQ (valueOf (f.effects(), FX_ReverbShelvingFrequency), 40 << 8);
    EXPECT_EQ (valueOf (f.effects(), FX_ReverbShelvingGain), 90 << 8);
    // The whole list is compared, so a repeated write, for instance one sent again by a knob that
    // follows the graph, would fail as surely as a wrong order.
    EXPECT_EQ (f.writtenOrder (from, FX_ReverbShelvingGain), (std::vector<int> { transmitNumberOf (f.effects(), FX_ReverbShelvingFrequency),
                                                                                 transmitNumberOf (f.effects(), FX_ReverbShelvingGain) }));

    // The input graph: low-pass (clamped band width) before high-pass.
    p.inputGraph.bandwidth = 400;
    p.inputGraph.nodes[0].x = 33;
    from = f.rig->numRealtimeWrites();
    p.sourceUpdated (p.inputGraph);
    // The band width of 400 stops at 127, which is stored as 32512.
    EXPECT_EQ (valueOf (f.effects(), FX_ReverbLpFilter), 127 << 8);
    EXPECT_EQ (valueOf (f.effects(), FX_ReverbHpFilter), 33 << 8);
    EXPECT_EQ (f.writtenOrder (from, FX_ReverbHpFilter),
               (std::vector<int> { transmitNumberOf (f.effects(), FX_ReverbLpFilter), transmitNumberOf (f.effects(), FX_ReverbHpFilter) }));

    // Another broadcaster is ignored.
    BPFilter stranger;
    // The page must tell its own graphs from other senders. Had it used this one, the low-pass
    // would hold 5 << 8 = 1280.
    stranger.bandwidth = 5;
    p.sourceUpdated (stranger);
    EXPECT_EQ (valueOf (f.effects(), FX_ReverbLpFilter), 127 << 8);
}

// First presses on graphs and labels, which must open no menu, then on the six knobs, where
// choosing the first menu entry must restore the default.
TEST (FaltrumReverbPanel, RightClickOnlyOnTheKnobs)
{
    ReverbFixture f;
    auto& p = *f.page;
    std::vector<juce::String> shown;
    // Answers the menu in place of a user: it notes the text of the first item and returns the
    // reset result as the choice. It refers to shown, which is declared first so that it outlives
    // the runner.
    ScopedMenuRunner runner (
        [&] (juce::PopupMenu& m)
        {
            juce::PopupMenu::MenuItemIterator it (m);
            // An empty menu is recorded as an empty text, so it still counts as shown.
            shown.push_back (it.next() ? it.getItem().text : juce::String());
            return (int) ModulationPopupMenu::resetResult;
        });
    for (juce::Component* c :
         std::initializer_list<juce::Component*> { &p.decayGraph, &p.shelvingGraph, &p.inputGraph, &p.gainLabel, &p.inputHeading })
        rightPress (p, *c);
    EXPECT_TRUE (shown.empty());

    const std::pair<juce::Component*, const juce::Identifier*> knobs[] = {
        { &p.preDelay, &FX_ReverbPreDelay }, { &p.decay, &FX_ReverbDecayTime },  { &p.frequency, &FX_ReverbShelvingFrequency },
        { &p.gain, &FX_ReverbShelvingGain }, { &p.lowPass, &FX_ReverbLpFilter }, { &p.highPass, &FX_ReverbHpFilter },
    };
    for (const auto& [c, id] : knobs)
    {
        SCOPED_TRACE (id->toString());
        EXPECT_EQ (p.controlAt (c->getBounds().getCentre()), *id);
        int d = 0;
        ASSERT_TRUE (f.effects().getDefaultValue (*id, d));
        // Picks a value that differs from the default, 512 or else 768, so the reset has something
        // to change.
        f.effects().setValueFromGui2 (*id, d == 512 ? 768 : 512);
        rightPress (p, *c);
        // The reset restores the stored default in full, without going through the knob's steps.
        EXPECT_EQ (valueOf (f.effects(), *id), d);
    }
    EXPECT_EQ (shown, std::vector<juce::String> (6, "Reset to default"));

    int d = 0;
    ASSERT_TRUE (f.effects().getDefaultValue (FX_ReverbDecayTime, d));
    // Double-click values are in the knob's own units: divided by 256 plus one for decay,
    // unchanged for gain, and divided by 256 for the high-pass.
    EXPECT_EQ (p.decay.getDoubleClickReturnValue(), d / 256 + 1);
    ASSERT_TRUE (f.effects().getDefaultValue (FX_ReverbShelvingGain, d));
    EXPECT_EQ (p.gain.getDoubleClickReturnValue(), d);
    ASSERT_TRUE (f.effects().getDefaultValue (FX_ReverbHpFilter, d));
    EXPECT_EQ (p.highPass.getDoubleClickReturnValue(), d / 256);
}

TEST (FaltrumReverbPanel, PictureOnTheSimulatedKit)
{
    ReverbFixture f;
    for (const auto& [id, v] : { std::pair<const juce::Identifier*, int> { &FX_ReverbDecayTime, 80 << 8 },
                                 { &FX_ReverbPreDelay, 8000 },
                                 { &FX_ReverbShelvingFrequency, 60 << 8 },
                                 { &FX_ReverbShelvingGain, 90 << 8 },
                                 { &FX_ReverbLpFilter, 90 << 8 },
                                 { &FX_ReverbHpFilter, 15 << 8 } })
        f.data (*id, v);
    // Forty calls are more than the thirty steps of 1/30 that make up a full highlight, so the
    // picture is taken after the highlights have had time to fade.
    for (int i = 0; i < 40; ++i)
        f.page->timerCallback();
    const auto image = snapshotOnWindow (*f.page, 612, 172);
    const auto result = RenderHarness::compareWithGolden (image, goldenFile ("FaltrumReverbPanel"), outputFile ("FaltrumReverbPanel"));
    EXPECT_TRUE (result.matches) << result.message;
}
} // namespace tltest
