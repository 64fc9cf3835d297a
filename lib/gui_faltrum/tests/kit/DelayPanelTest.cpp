/*
 * Checks the delay page against a running editor rig. Values travel both ways: an instrument value
 * goes into the kit's Fx object and reaches the controls and the two graphs at the next rig tick,
 * while a control edit changes the Fx object at once and arrives at the instrument as a realtime
 * write that has to be waited for. The tests compare both directions in the units of the controls,
 * then cover the layout, the right-click reset menu and a golden picture. The fixture stops the
 * page's timer, so highlights move only when a test calls timerCallback.
 */
#include "FaltrumTestSupport.h"
#include "GuiTestEnvironment.h"
#include "KitTestSupport.h"

#include "faltrum_storage/FaltrumParameterIds.h"
#include "gui_faltrum/DelayPanel.h"
#include "gui_machine/MenuRunner.h"

namespace tltest
{
using namespace Faltrum;
using juce::Rectangle;

namespace
{
// Owns a started rig and a delay page built on that rig's processor and Fx object. The closing
// tick in the constructor delivers the initial values, so a test begins with controls that already
// show the kit.
struct DelayFixture
{
    DelayFixture() : rig (startedFaltrumRig())
    {
        page = std::make_unique<DelayPanel> (rig->processor(), rig->kit().getFx(), 8);
        page->setParameterIds();
        page->setHue (DelayPanel::pageHue);
        page->stopTimer(); // the tests fade the highlights tick by tick
        page->setSize (584, 172);
        rig->tick();
    }

    Fx& effects() { return rig->kit().getFx(); }
    // Sets the value as if the instrument had sent it and then polls, so the page is up to date
    // when this returns.
    void data (const juce::Identifier& id, int value) { fromInstrument (*rig, effects(), id, value); }

    // Declared before the page, so it is destroyed after it: the page was built on the rig's
    // processor and Fx object.
    std::unique_ptr<FaltrumEditorRig> rig;
    std::unique_ptr<DelayPanel> page;
};

juce::MouseEvent pressOn (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods)
{
    // One timestamp serves as both event time and press time, with a click count of 1 and no drag,
    // so the event reads as a fresh single press.
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, juce::MouseInputSource::defaultPressure, 0.0f,
                             0.0f, 0.0f, 0.0f, &c, &c, now, at, now, 1, false);
}

/** A press on a child as the page's nested listener gets it. */
void pressChild (DelayPanel& page, juce::Component& child, juce::ModifierKeys mods)
{
    // The position is converted to page coordinates, while the event still names the child as its
    // original component.
    page.mouseDown (pressOn (child, child.getLocalBounds().getCentre().toFloat(), mods).getEventRelativeTo (&page));
}
} // namespace

TEST (FaltrumDelayPanel, LayoutBoxesAndTooltips)
{
    DelayFixture f;
    auto& p = *f.page;
    // Each box is x, y, width, height on the 584 x 172 page. The connecting lines meet the ring
    // graph exactly: lines[0] spans 62 to 76, where the graph starts, and lines[1] starts at 76 +
    // 148 = 224, where it ends.
    const std::pair<juce::Component*, Rectangle<int>> places[] = {
        { &p.timeLabel, { 8, 8, 68, 16 } },       { &p.time, { 8, 24, 68, 57 } },           { &p.pingPong, { 8, 86, 68, 52 } },
        { &p.ringGraph, { 76, 12, 148, 148 } },   { &p.feedbackLabel, { 224, 8, 72, 16 } }, { &p.feedback, { 224, 24, 72, 57 } },
        { &p.highPassLabel, { 312, 8, 72, 16 } }, { &p.highPass, { 312, 24, 72, 57 } },     { &p.filterHeading, { 384, 12, 124, 16 } },
        { &p.filterGraph, { 392, 32, 108, 46 } }, { &p.lowPassLabel, { 508, 8, 68, 16 } },  { &p.lowPass, { 508, 24, 68, 57 } },
        { &p.widthLabel, { 220, 86, 80, 16 } },   { &p.width, { 224, 102, 72, 57 } },       { &p.reverbLabel, { 504, 90, 72, 16 } },
        { &p.reverbSend, { 515, 108, 50, 54 } },  { &p.lines[0], { 62, 44, 14, 1 } },       { &p.lines[1], { 224, 44, 16, 1 } },
        { &p.lines[2], { 46, 122, 30, 1 } },      { &p.lines[3], { 224, 122, 16, 1 } },     { &p.lines[4], { 368, 44, 16, 1 } },
        { &p.lines[5], { 508, 44, 14, 1 } },
    };
    for (const auto& [c, r] : places)
        EXPECT_EQ (c->getBounds(), r) << c->getName();

    // The page was given DelayPanel::pageHue, so comparing with shade set 11 also pins the colours
    // that constant leads to.
    const auto& shades = houseLookAndFeel().getHueShades (11);
    const auto fills = RenderHarness::recordComponent (p).fills();
    // Stops the test here if fewer fills were recorded, because the next lines index the first
    // two.
    ASSERT_GE (fills.size(), 2u);
    // The order of painting matters: first the backdrop that encloses the filter heading and the
    // filter graph, then the square with the same bounds as the ring graph.
    EXPECT_EQ (fills[0].bounds, Rectangle<float> (384, 8, 124, 78));
    EXPECT_EQ (fills[1].bounds, Rectangle<float> (76, 12, 148, 148));
    EXPECT_EQ (fills[0].colour, shades.darkest);
    EXPECT_EQ (fills[1].colour, shades.darkest);
    EXPECT_EQ (p.lines[2].findColour (RectangleWidget::fillColourId), shades.dark);
    EXPECT_EQ (p.filterHeading.findColour (SmallLabel::textColourId), shades.bright);
    EXPECT_TRUE (p.pingPong.vertical);
    EXPECT_EQ (p.pingPong.getButtonText(), "Pingpong");
    // Both start as true, so a false can only have come from the call.
    bool self = true, children = true;
    p.ringGraph.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_EQ (p.width.getTooltip(), "Sets the location in the stereo field of the delay signal.");
    EXPECT_EQ (p.reverbSend.getTooltip(), "Sets the amount of delay signal to send through to the reverb.");
    EXPECT_EQ (p.pingPong.getTooltip(), "Sets the delay signal to alternate, \"ping pong\", across the stereo field.");

    // At 90 x 30 many of the places above begin beyond the right or bottom edge, and the layout
    // still has to give sizes of zero or more.
    p.setSize (90, 30);
    for (auto* c : p.getChildren())
        EXPECT_TRUE (c->getWidth() >= 0 && c->getHeight() >= 0);
}

TEST (FaltrumDelayPanel, DeviceValuesInTheControlsUnits)
{
    DelayFixture f;
    auto& p = *f.page;
    // Taken before the first case, so the count at the end covers all of them.
    const auto before = f.rig->numRealtimeWrites();
    struct Case
    {
        // A reference is enough here, since the identifiers are globals that outlive the table.
        const juce::Identifier& id;
        int value;
        std::function<void()> check;
    };
    // Time is shown as the stored value plus 256, width as the stored value minus 16384, and
    // feedback and the filters as the stored value divided by 256. The texts and the ring graph
    // count in steps of 256. The cases share one page, so a control keeps its value until a later
    // case changes it.
    const Case cases[] = {
        { FX_DelayTime, 0,
          [&]
          {
              // Stored 0 becomes 0 + 256 = 256 on the slider, which is one whole step and reads
              // 1.00.
              EXPECT_EQ (p.time.getValue(), 256);
              EXPECT_EQ (p.time.label.getText(), "1.00");
              EXPECT_EQ (p.ringGraph.time, 1);
          } },
        { FX_DelayTime, 32512,
          [&]
          {
              EXPECT_EQ (p.time.label.getText(), "128.00");
              EXPECT_EQ (p.ringGraph.time, 128);
          } },
        { FX_DelayFeedback, 127 << 8,
          [&]
          {
              // The slider holds 127 but the text and the graph show a different scale: 127 * 200
              // / 128 = 198.4, shown as 198. In the same way 32 gives 50.
              EXPECT_EQ (p.feedback.getValue(), 127);
              EXPECT_EQ (p.feedback.valueToText (p.feedback.getValue()), "198");
              EXPECT_EQ (p.ringGraph.feedback, 198);
          } },
        { FX_DelayFeedback, 32 << 8, [&] { EXPECT_EQ (p.ringGraph.feedback, 50); } },
        { FX_DelayWidth, 0,
          [&]
          {
              // 0 - 16384 = -16384, and -16384 / 256 = -64. The middle of the range, 16384, comes
              // out as 0.
              EXPECT_EQ (p.width.getValue(), -16384);
              EXPECT_EQ (p.width.label.getText(), "-64.00");
              EXPECT_EQ (p.ringGraph.width, -64);
          } },
        { FX_DelayWidth, 16384, [&] { EXPECT_EQ (p.ringGraph.width, 0); } },
        { FX_DelayHpFilter, 20 << 8,
          [&]
          {
              EXPECT_EQ (p.highPass.getValue(), 20);
              EXPECT_EQ (p.filterGraph.nodes[0].x, 20);
          } },
        { FX_DelayLpFilter, 70 << 8,
          [&]
          {
              EXPECT_EQ (p.lowPass.getValue(), 70);
              EXPECT_EQ (p.filterGraph.bandwidth, 70);
          } },
        { FX_DelayPingPong, 255,
          [&]
          {
              // 255 is still off and 256 is on, so the switch point is one whole step and not
              // merely a value other than zero.
              EXPECT_FALSE (p.pingPong.getToggleState());
              EXPECT_FALSE (p.ringGraph.pingPong);
          } },
        { FX_DelayPingPong, 256,
          [&]
          {
              EXPECT_TRUE (p.pingPong.getToggleState());
              EXPECT_TRUE (p.ringGraph.pingPong);
          } },
        { FX_DelayReverbSend, 16384, [&] { EXPECT_EQ (p.reverbSend.getTextFromValue (p.reverbSend.getValue()), "64.00"); } },
        // Hostile values stop at the ends of the controls and the pictures.
        { FX_DelayTime, 1 << 24,
          [&]
          {
              // The slider ends at 32768 = 128 * 256, and the graph, which counts whole steps,
              // ends at 128.
              EXPECT_EQ (p.time.getValue(), 32768);
              EXPECT_EQ (p.ringGraph.time, 128);
          } },
        { FX_DelayHpFilter, -9999,
          [&]
          {
              EXPECT_EQ (p.highPass.getValue(), 0);
              EXPECT_EQ (p.filterGraph.nodes[0].x, 0);
          } },
        { FX_DelayLpFilter, 999999, [&] { EXPECT_EQ (p.filterGraph.bandwidth, 127); } },
        { FX_DelayWidth, -70000, [&] { EXPECT_EQ (p.width.getValue(), -16384); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id.toString() + " = " + juce::String (c.value));
        // This polls before returning, so the check below sees the delivered value.
        f.data (c.id, c.value);
        c.check();
    }
    // FX_None is watched but changes nothing.
    const auto shownTime = p.time.getValue();
    // Called directly, without the kit in between. Had 1234 been taken as a time, the slider would
    // have moved to 1234 + 256 = 1490.
    p.onDataChanged (&f.effects(), FX_None, 1234);
    EXPECT_EQ (p.time.getValue(), shownTime);

    // Setting a control with a notification is what makes it write. If showing any of the
    // instrument's values had also written it back, the count below would be more than one.
    p.reverbSend.setValue (777, juce::sendNotificationSync); // a sentinel: nothing before it went out
    ASSERT_TRUE (instrumentReceived (*f.rig, before, f.effects(), FX_DelayReverbSend, 777));
    EXPECT_EQ (f.rig->realtimeWrites (before).size(), 1u);
}

// Runs the conversions the other way, from a control's units to the stored value, and checks the
// kit and the instrument separately.
TEST (FaltrumDelayPanel, ControlsWriteTheirUnits)
{
    DelayFixture f;
    auto& p = *f.page;
    struct Case
    {
        std::function<void()> act;
        const juce::Identifier& id;
        int written;
    };
    // The offsets are undone and fractions are dropped: 8192.5 - 256 = 7936.5 is written as 7936,
    // and 1234.9 as 1234. Width -16384 becomes 0, and feedback 100 becomes 100 * 256 = 25600.
    const Case cases[] = {
        { [&] { p.time.setValue (8192.5, juce::sendNotificationSync); }, FX_DelayTime, 7936 },
        { [&] { p.time.setValue (256, juce::sendNotificationSync); }, FX_DelayTime, 0 },
        { [&] { p.width.setValue (-16384, juce::sendNotificationSync); }, FX_DelayWidth, 0 },
        { [&] { p.width.setValue (0, juce::sendNotificationSync); }, FX_DelayWidth, 16384 },
        { [&] { p.feedback.setValue (100, juce::sendNotificationSync); }, FX_DelayFeedback, 100 << 8 },
        { [&] { p.highPass.setValue (30, juce::sendNotificationSync); }, FX_DelayHpFilter, 30 << 8 },
        { [&] { p.lowPass.setValue (90, juce::sendNotificationSync); }, FX_DelayLpFilter, 90 << 8 },
        { [&] { p.reverbSend.setValue (1234.9, juce::sendNotificationSync); }, FX_DelayReverbSend, 1234 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id.toString());
        // Taken before the edit, so an older write of the same parameter cannot satisfy the wait
        // below.
        const auto from = f.rig->numRealtimeWrites();
        c.act();
        // The kit is read straight after the edit with no wait. Only the instrument's side needs
        // one.
        EXPECT_EQ (valueOf (f.effects(), c.id), c.written);
        EXPECT_TRUE (instrumentReceived (*f.rig, from, f.effects(), c.id, c.written));
    }
    // The graphs follow the user's edits as well as the instrument's values. These numbers are
    // left over from the table: feedback 100 gives 100 * 200 / 128 = 156.25, shown as 156.
    EXPECT_EQ (p.ringGraph.feedback, 156);
    EXPECT_EQ (p.ringGraph.width, 0);
    EXPECT_EQ (p.filterGraph.nodes[0].x, 30);
    EXPECT_EQ (p.filterGraph.bandwidth, 90);
    // Exact equality works because the last case edited this control and the stopped timer has not
    // faded it. One call then takes off a thirtieth.
    EXPECT_EQ (p.reverbSend.highlight, 1.0f);
    p.timerCallback();
    EXPECT_NEAR (p.reverbSend.highlight, 1.0f - 1.0f / 30.0f, 1e-6);

    // The expected order is on, then off, so this relies on ping-pong being off when the loop
    // starts.
    for (const int expected : { 256, 0 })
    {
        // triggerClick only posts the click, so the queue has to be drained before the value is
        // read.
        p.pingPong.triggerClick();
        drainPostedMessages();
        EXPECT_EQ (valueOf (f.effects(), FX_DelayPingPong), expected);
        EXPECT_EQ (p.ringGraph.pingPong, expected != 0);
    }

    // The filter graph's drag: low-pass (the band width, clamped) then high-pass.
    int hp = 10;
    for (const auto& [bandwidth, lp] : { std::pair<int, int> { 300, 127 }, { -20, 0 }, { 40, 40 } })
    {
        SCOPED_TRACE (bandwidth);
        p.filterGraph.bandwidth = bandwidth;
        // Counts up through 11, 12 and 13, so the high-pass gets a new value in each pass and
        // there is a write to wait for.
        p.filterGraph.nodes[0].x = ++hp;
        const auto from = f.rig->numRealtimeWrites();
        // Plays the part of the graph's own broadcast: the page reads the band width and the node,
        // then updates the kit and both sliders.
        p.sourceUpdated (p.filterGraph);
        EXPECT_EQ (valueOf (f.effects(), FX_DelayLpFilter), lp * 256);
        EXPECT_EQ (valueOf (f.effects(), FX_DelayHpFilter), hp * 256);
        EXPECT_EQ (p.lowPass.getValue(), lp);
        EXPECT_EQ (p.highPass.getValue(), hp);
        const int lpNumber = transmitNumberOf (f.effects(), FX_DelayLpFilter);
        const int hpNumber = transmitNumberOf (f.effects(), FX_DelayHpFilter);
        // The high-pass write is the one expected last, so once it has arrived the order can be
        // read.
        ASSERT_TRUE (f.rig->waitForRealtimeWrite (from, [&] (const RealtimeWrite& w) { return w.parameter == hpNumber; }));
        std::vector<int> order;
        for (const auto& w : f.rig->realtimeWrites (from))
            order.push_back (w.parameter);
        ASSERT_GE (order.size(), 1u);
        // The last write must be the high-pass. When there are exactly two, the first must be the
        // low-pass; a single write is accepted too.
        EXPECT_EQ (order.back(), hpNumber);
        if (order.size() == 2)
        {
            EXPECT_EQ (order.front(), lpNumber);
        }
    }
    // The ring graph's broadcasts are ignored.
    const auto from = f.rig->numRealtimeWrites();
    p.sourceUpdated (p.ringGraph);
    // Only this write may arrive after the ring graph's call, which shows that the call itself
    // sent none.
    p.reverbSend.setValue (99, juce::sendNotificationSync);
    ASSERT_TRUE (instrumentReceived (*f.rig, from, f.effects(), FX_DelayReverbSend, 99));
    EXPECT_EQ (f.rig->realtimeWrites (from).size(), 1u);
}

TEST (FaltrumDelayPanel, RightClickMenuAndDefaults)
{
    DelayFixture f;
    auto& p = *f.page;
    std::vector<juce::StringArray> shown;
    // What the runner returns in place of a user's choice. It is captured by reference, so
    // assigning to it later changes the answer for the menus that follow.
    int answer = 0;
    ScopedMenuRunner runner (
        [&] (juce::PopupMenu& m)
        {
            // Records the item id and the text together, leaving out separators, so that one
            // string comparison checks both.
            juce::StringArray items;
            for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
                if (!it.getItem().isSeparator)
                    items.add (juce::String (it.getItem().itemID) + " " + it.getItem().text);
            shown.push_back (items);
            return answer;
        });

    // Labels, graphs, the page itself and left clicks open nothing.
    for (juce::Component* c :
         std::initializer_list<juce::Component*> { &p.timeLabel, &p.filterHeading, &p.filterGraph, &p.ringGraph, &p.reverbLabel })
        pressChild (p, *c, juce::ModifierKeys::rightButtonModifier);
    // A free spot on the page: the width control ends at x = 224 + 72 = 296, and the reverb send
    // starts at 515.
    p.mouseDown (pressOn (p, { 300.0f, 160.0f }, juce::ModifierKeys::rightButtonModifier));
    pressChild (p, p.time, juce::ModifierKeys::leftButtonModifier);
    EXPECT_TRUE (shown.empty());

    // Each control's menu offers only the reset; choosing it writes the registered default.
    const std::pair<juce::Component*, const juce::Identifier*> controls[] = {
        { &p.time, &FX_DelayTime },         { &p.feedback, &FX_DelayFeedback }, { &p.highPass, &FX_DelayHpFilter },
        { &p.lowPass, &FX_DelayLpFilter },  { &p.width, &FX_DelayWidth },       { &p.reverbSend, &FX_DelayReverbSend },
        { &p.pingPong, &FX_DelayPingPong },
    };
    answer = ModulationPopupMenu::resetResult;
    for (const auto& [c, id] : controls)
    {
        SCOPED_TRACE (id->toString());
        // The lookup takes page coordinates, so the centre of the control's bounds in its parent
        // fits without conversion.
        EXPECT_EQ (p.controlAt (c->getBounds().getCentre()), *id);
        int d = 0;
        ASSERT_TRUE (f.effects().getDefaultValue (*id, d));
        // Moves the value off its default first, to 256 if the default is 0 and to 0 otherwise.
        // Without this step the reset could do nothing and still pass.
        f.effects().setValueFromGui2 (*id, d == 0 ? 256 : 0);
        pressChild (p, *c, juce::ModifierKeys::rightButtonModifier);
        ASSERT_FALSE (shown.empty());
        EXPECT_EQ (shown.back(), juce::StringArray ({ "1 Reset to default" }));
        // The menu keeps the parameter it was last opened for, so this shows that the press chose
        // the right one.
        EXPECT_EQ (p.menu.getParameterId(), *id);
        EXPECT_EQ (valueOf (f.effects(), *id), d);
    }
    // One menu for each of the seven controls, and none from the presses before the loop.
    EXPECT_EQ (shown.size(), 7u);
    // Dismissed: nothing written.
    answer = 0;
    // Written before the menu opens, so a reset despite the dismissal would replace it with the
    // default.
    f.effects().setValueFromGui2 (FX_DelayTime, 4096);
    pressChild (p, p.time, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (valueOf (f.effects(), FX_DelayTime), 4096);

    int d = 0;
    ASSERT_TRUE (f.effects().getDefaultValue (FX_DelayTime, d));
    // A double click returns to the stored default converted to the control's own units: plus 256
    // for time, minus 16384 for width, divided by 256 for feedback, and unchanged for the reverb
    // send.
    EXPECT_EQ (p.time.getDoubleClickReturnValue(), d + 256);
    ASSERT_TRUE (f.effects().getDefaultValue (FX_DelayWidth, d));
    EXPECT_EQ (p.width.getDoubleClickReturnValue(), d - 16384);
    ASSERT_TRUE (f.effects().getDefaultValue (FX_DelayFeedback, d));
    EXPECT_EQ (p.feedback.getDoubleClickReturnValue(), d / 256);
    ASSERT_TRUE (f.effects().getDefaultValue (FX_DelayReverbSend, d));
    EXPECT_EQ (p.reverbSend.getDoubleClickReturnValue(), d);
}

TEST (FaltrumDelayPanel, PingPongFromTheCurrentValueAndPicture)
{
    auto rig = startedFaltrumRig();
    // Set before the page exists and without a tick, so the toggle can only get its state from
    // setParameterIds reading the current value.
    rig->kit().getFx().setValueFromMachine (FX_DelayPingPong, 256, false);
    DelayPanel page (rig->processor(), rig->kit().getFx(), 8);
    page.setParameterIds();
    EXPECT_TRUE (page.pingPong.getToggleState()); // before any poll

    page.setHue (DelayPanel::pageHue);
    page.stopTimer();
    page.setSize (584, 172);
    // Values away from the ends, so that each part of the picture has something to show. Time 31 *
    // 256 + 256 = 8192, for example, reads 32.00.
    for (const auto& [id, v] : { std::pair<const juce::Identifier*, int> { &FX_DelayTime, 31 << 8 },
                                 { &FX_DelayFeedback, 50 << 8 },
                                 { &FX_DelayWidth, 80 << 8 },
                                 { &FX_DelayHpFilter, 20 << 8 },
                                 { &FX_DelayLpFilter, 60 << 8 },
                                 { &FX_DelayReverbSend, 12000 } })
        rig->kit().getFx().setValueFromMachine (*id, v, false);
    rig->tick();
    // At a thirtieth per call, forty calls take a full highlight below zero, so no fading colour
    // gets into the golden picture.
    for (int i = 0; i < 40; ++i)
        page.timerCallback();
    // The page is drawn over the window colour, because the parts it leaves unpainted would
    // otherwise be transparent in the comparison.
    const auto image = snapshotOnWindow (page, 584, 172);
    const auto result = RenderHarness::compareWithGolden (image, goldenFile ("FaltrumDelayPanel"), outputFile ("FaltrumDelayPanel"));
    EXPECT_TRUE (result.matches) << result.message;
}
} // namespace tltest
