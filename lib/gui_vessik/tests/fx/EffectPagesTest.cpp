/*
 * Drives the four effect pages against a test instrument and checks both directions of their
 * binding. Values from the instrument land in the shared effects object and reach a control
 * through the page's poll, while a user edit is stored in the object at once and goes on to the
 * instrument as a realtime write. Raw values hold 256 units per step, and some slots add an
 * offset, so raw and shown numbers are compared side by side. Tests that look for writes note the
 * write count first. Defaults, the right-click menu, fading highlights, unbound pages and
 * out-of-range values follow.
 */
#include "FxPagesFixture.h"

#include "GuiTestEnvironment.h"

#include <cmath>

namespace tltest
{
using namespace Vessik;
using R = juce::Rectangle<int>;

//==============================================================================
// Conversions, one table per page: the instrument's value shown, the user's value written.

TEST_F (FxPagesTest, ChorusConvertsEachSlot)
{
    auto page = chorus();
    using P = ChorusPanel;
    // A row reads: slot, raw value from the instrument, value the control then shows, value the
    // user sets, raw value stored. Feedback is centred on 64: 63 << 8 shows 63 - 64 = -1, and a
    // user's -64 is stored as (-64 + 64) << 8 = 0. It has two rows to cover both ends.
    walk (*page, {
                     { P::preDelaySlot, 40 << 8, 40, 100, 100 << 8 },
                     { P::speedSlot, 0, 0, 127, 127 << 8 },
                     { P::depthSlot, 127 << 8, 127, 1, 1 << 8 },
                     { P::widthSlot, 90 << 8, 90, 10, 10 << 8 },
                     { P::hpFilterSlot, 20 << 8, 20, 35, 35 << 8 },
                     { P::lpFilterSlot, 70 << 8, 70, 80, 80 << 8 },
                     { P::feedbackSlot, 63 << 8, -1, -64, 0 },
                     { P::feedbackSlot, 0, -64, 63, 127 << 8 },
                     { P::delaySendSlot, 5 << 8, 5, 127, 127 << 8 },
                     { P::reverbSendSlot, 127 << 8, 127, 0, 0 },
                     { P::sendLevelSlot, 100 << 8, 100, 64, 64 << 8 },
                 });
    // The graphs followed the knobs' last edits.
    EXPECT_EQ (page->chorusGraph.getValue(), 10.0);
    // One graph stands for two slots: the high-pass knob's 35 is the x of handle 0, the low-pass
    // knob's 80 is the bandwidth.
    EXPECT_EQ (page->inputFilter.nodes[0].x, 35);
    EXPECT_EQ (page->inputFilter.bandwidth, 80);
}

TEST_F (FxPagesTest, DelayConvertsEachSlot)
{
    auto page = delay();
    using P = DelayPanel;
    // The time runs from 1 to 128 over the raw steps 0 to 127, so 31 << 8 shows 32 and 128 is
    // stored as 127 << 8. The mode is a switch, and switching it on stores 256, one full step.
    walk (*page, {
                     { P::timeSlot, 31 << 8, 32, 128, 127 << 8 },
                     { P::timeSlot, 0, 1, 2, 1 << 8 },
                     { P::feedbackSlot, 64 << 8, 64, 127, 127 << 8 },
                     { P::widthSlot, 64 << 8, 0, -64, 0 },
                     { P::widthSlot, 0, -64, 63, 127 << 8 },
                     { P::hpFilterSlot, 10 << 8, 10, 60, 60 << 8 },
                     { P::lpFilterSlot, 90 << 8, 90, 30, 30 << 8 },
                     { P::overdriveSlot, 12 << 8, 12, 127, 127 << 8 },
                     { P::modeSlot, 1 << 8, 1, 0, 0 },
                     { P::modeSlot, 0, 0, 1, 256 },
                     { P::reverbSendSlot, 33 << 8, 33, 34, 34 << 8 },
                     { P::sendLevelSlot, 1 << 8, 1, 127, 127 << 8 },
                 });
}

TEST_F (FxPagesTest, ReverbConvertsEachSlot)
{
    auto page = reverb();
    using P = ReverbPanel;
    // These slots share the plain rule raw / 256 with no offset. The decay has two rows, and the
    // edit in the second one, 100, is what its graph has to show afterwards.
    walk (*page, {
                     { P::preDelaySlot, 3 << 8, 3, 4, 4 << 8 },
                     { P::decayTimeSlot, 127 << 8, 127, 126, 126 << 8 },
                     { P::decayTimeSlot, 0, 0, 100, 100 << 8 },
                     { P::shelvingFrequencySlot, 64 << 8, 64, 65, 65 << 8 },
                     { P::shelvingGainSlot, 127 << 8, 127, 20, 20 << 8 },
                     { P::hpFilterSlot, 1 << 8, 1, 0, 0 },
                     { P::lpFilterSlot, 126 << 8, 126, 127, 127 << 8 },
                     { P::sendLevelSlot, 50 << 8, 50, 51, 51 << 8 },
                 });
    EXPECT_EQ (page->decayGraph.getValue(), 100.0);
    // Frequency and gain meet in one graph but on different nodes: the x of the first and the
    // level of the second.
    EXPECT_EQ (page->shelving.nodes[0].x, 65);
    EXPECT_EQ (page->shelving.nodes[1].level, 20);
}

TEST_F (FxPagesTest, ExternalInputsConvertEachSlot)
{
    // One panel class serves both inputs, so the same table must hold whichever side is bound.
    for (bool right : { false, true })
    {
        SCOPED_TRACE (right ? "right" : "left");
        auto page = extIn (right);
        using P = ChannelInPanel;
        walk (*page, {
                         { P::chorusSendSlot, 9 << 8, 9, 100, 100 << 8 },
                         { P::delaySendSlot, 127 << 8, 127, 0, 0 },
                         { P::reverbSendSlot, 0, 0, 1, 1 << 8 },
                         { P::levelSlot, 64 << 8, 64, 127, 127 << 8 },
                         { P::panSlot, 64 << 8, 0, -64, 0 },
                         { P::panSlot, 0, -64, 63, 127 << 8 },
                     });
    }
}

// Each slot's caption, and its tooltip where the user hovers (the level slider's on its inner slider).
TEST_F (FxPagesTest, SlotsCarryTheirLabelsAndTooltips)
{
    auto c = chorus();
    auto d = delay();
    auto r = reverb();
    auto e = extIn();
    // The captions stand in slot order, since the loop pairs them with the slots by index. A slot
    // added or moved on a page needs the same change here.
    const std::pair<EffectPage*, juce::StringArray> cases[] = {
        { c.get(), { "Predelay", "Speed", "Depth", "Width", "HP Filter", "LP Filter", "Feedback", "Delay", "Reverb", "Volume" } },
        { d.get(), { "Time", "Feedback", "Width", "HP Filter", "LP Filter", "Overdrive", "", "Reverb", "Volume" } },
        { r.get(), { "Predelay", "Decay", "Frequency", "Gain", "HP Filter", "LP Filter", "Volume" } },
        { e.get(), { "Chorus", "Delay", "Reverb", "Volume", "Pan" } },
    };
    for (const auto& [page, labels] : cases)
    {
        // Fatal on a mismatch, because the loop indexes the slots by the number of captions and
        // could run past their end.
        ASSERT_EQ ((int) page->getSlots().size(), labels.size());
        for (int i = 0; i < labels.size(); ++i)
        {
            const auto& slot = page->getSlots()[(std::size_t) i];
            SCOPED_TRACE (slot.id.toString());
            EXPECT_EQ (slot.label != nullptr ? slot.label->getText() : juce::String(), labels[i]);
            // Both branches are cast to Component so that the conditional has one type; the
            // dynamic_cast then crosses over to the tooltip interface, which sliders and buttons
            // share.
            auto* tip = dynamic_cast<juce::SettableTooltipClient*> (
                slot.vertical != nullptr ? (juce::Component*) slot.vertical->slider.get() : slot.control);
            ASSERT_NE (tip, nullptr);
            EXPECT_TRUE (slot.tooltip.isNotEmpty());
            EXPECT_EQ (tip->getTooltip(), slot.tooltip);
        }
    }
    EXPECT_EQ (d->pingPong->getButtonText(), "Ping Pong");
    EXPECT_TRUE (d->getSlots()[DelayPanel::modeSlot].tooltip.startsWith ("Off - manually position"));
    EXPECT_EQ (c->getSlots()[ChorusPanel::delaySendSlot].tooltip,
               "Sets how much of the wet Glissane Chorus signal to send through to the Divedovir Delay.");
    EXPECT_EQ (d->ring.getTooltip().substring (0, 34), "Spacing is determined by the Time ");
}

//==============================================================================
// What each page adds to the binding.

TEST_F (FxPagesTest, ChorusGraphsFollowTheInstrumentAndWriteWhenDragged)
{
    auto page = chorus();
    // Two slots feed the filter graph, so each has to update its own part and leave the other's
    // alone.
    fromInstrument (FX_ChorusWidth, 127 << 8);
    fromInstrument (FX_ChorusHpFilter, 30 << 8);
    fromInstrument (FX_ChorusLpFilter, 50 << 8);
    EXPECT_EQ (page->chorusGraph.getValue(), 127.0);
    EXPECT_EQ (page->inputFilter.nodes[0].x, 30);
    EXPECT_EQ (page->inputFilter.bandwidth, 50);

    // A drag of the filter graph: handle 0 as it stands, the bandwidth beyond 127 clamped.
    const auto from = rig->numRealtimeWrites();
    // Assigning the fields moves the graph without a broadcast, so the test calls sourceUpdated
    // itself. A bandwidth of 140 is past the parameter's top and has to arrive as 127, in the
    // object and on the knob alike.
    page->inputFilter.nodes[0].x = 20;
    page->inputFilter.bandwidth = 140;
    page->sourceUpdated (page->inputFilter);
    EXPECT_EQ (valueOf (fx(), FX_ChorusHpFilter), 20 << 8);
    EXPECT_EQ (valueOf (fx(), FX_ChorusLpFilter), 127 << 8);
    // No tick runs between the drag and these checks, so the knobs must follow within the call and
    // not through the poll.
    EXPECT_EQ (page->hpFilter.getValue(), 20.0);
    EXPECT_EQ (page->lpFilter.getValue(), 127.0);
    EXPECT_TRUE (instrumentReceives (from, FX_ChorusLpFilter, 127 << 8));

    // Broadcasts of anything else are not the filter graph's.
    SafeChangeBroadcaster other;
    page->sourceUpdated (other);
    EXPECT_EQ (valueOf (fx(), FX_ChorusHpFilter), 20 << 8);
}

TEST_F (FxPagesTest, DelayRingFollowsTimeFeedbackWidthOverdriveAndMode)
{
    auto page = delay();
    // The ring takes the knobs' units and not raw steps: the time is 31 + 1 = 32 and the width 0 -
    // 64 = -64. Feedback is scaled by 100 / 64 as well, and 127 * 100 / 64 = 198.4375.
    fromInstrument (FX_DelayTime, 31 << 8);
    fromInstrument (FX_DelayFeedback, 127 << 8);
    fromInstrument (FX_DelayWidth, 0);
    fromInstrument (FX_DelayOverdrive, 99 << 8);
    EXPECT_EQ (page->ring.time, 32.0);
    EXPECT_EQ (page->ring.feedback, 198.0); // 198.4, clamped by the display
    EXPECT_EQ (page->ring.width, -64.0);
    EXPECT_EQ (page->ring.overdrive, 99.0);
    EXPECT_EQ (DelayPanel::feedbackText (page->feedback.getValue()), "198");

    // Mode: on only at exactly one step (the effects object keeps 0..256; the page holds for any value).
    const std::pair<int, bool> modes[] = { { 1 << 8, true }, { 2 << 8, false }, { (1 << 8) + 255, true }, { 0, false }, { -256, false } };
    // The step is v >> 8: (1 << 8) + 255 = 511 gives 1 and switches on, while 512 gives 2 and -256
    // gives -1, and both leave the mode off.
    for (const auto& [v, on] : modes)
    {
        // Called on the page directly, since the object would hold 512 and -256 within 0..256
        // before the page saw them.
        page->onDataChanged (&fx(), FX_DelayMode, v);
        EXPECT_EQ (page->pingPong->getToggleState(), on) << v;
        EXPECT_EQ (page->ring.pingPong, on) << v;
        EXPECT_EQ (page->pingPongMode, on) << v;
    }

    // Edits move the ring too; the feedback takes x * 100 / 64 rounded.
    page->feedback.setValue (50.0, juce::sendNotificationSync);
    EXPECT_EQ (page->ring.feedback, 78.0); // 78.125
    page->feedback.setValue (127.0, juce::sendNotificationSync);
    EXPECT_EQ (page->ring.feedback, 198.0);
    page->time.setValue (128.0, juce::sendNotificationSync);
    EXPECT_EQ (page->ring.time, 128.0);
    page->width.setValue (20.0, juce::sendNotificationSync);
    EXPECT_EQ (page->ring.width, 20.0);
    // The loop above ended with the mode off, so this is a real change. Setting a button to the
    // state it already has sends no notification, and nothing would be stored.
    page->pingPong->setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (page->ring.pingPong);
    EXPECT_EQ (valueOf (fx(), FX_DelayMode), 256);

    // The filter graph writes first, then the knobs follow.
    page->inputFilter.nodes[0].x = 44;
    page->inputFilter.bandwidth = 200;
    page->sourceUpdated (page->inputFilter);
    EXPECT_EQ (valueOf (fx(), FX_DelayHpFilter), 44 << 8);
    EXPECT_EQ (valueOf (fx(), FX_DelayLpFilter), 127 << 8);
    EXPECT_EQ (page->lpFilter.getValue(), 127.0);
}

TEST_F (FxPagesTest, ReverbDecayShelvingAndOwnHue)
{
    auto page = reverb();
    // The knob ends where the instrument's decay ends.
    EXPECT_EQ (page->decayTime.getMaximum(), 127.0);
    const std::pair<int, const char*> decays[] = { { 127 << 8, "127" }, { 126 << 8, "126" }, { 0, "0" } };
    for (const auto& [v, text] : decays)
    {
        // Feeds the page without going through the object, so no poll is needed between the
        // values. The text is the plain step: 126 << 8 reads "126".
        page->onDataChanged (&fx(), FX_ReverbDecayTime, v);
        EXPECT_EQ (page->decayTime.valueToText (page->decayTime.getValue()), text);
        EXPECT_EQ (page->decayGraph.getValue(), (double) (v >> 8));
    }
    page->decayTime.setValue (77.0, juce::sendNotificationSync);
    EXPECT_EQ (page->decayGraph.getValue(), 77.0);

    // The corner writes both coordinates, also when only one moved: the gain the graph holds (100) is
    // written over a newer value the page has not polled yet.
    fromInstrument (FX_ReverbShelvingGain, 100 << 8);
    fromInstrument (FX_ReverbShelvingFrequency, 10 << 8);
    // Puts 90 into the object with no tick after it, so the graph and the gain knob still stand at
    // 100. A tick added here would bring them to 90 and take the point out of the test.
    ASSERT_TRUE (fx().setValueFromMachine (FX_ReverbShelvingGain, 90 << 8, false));
    const auto from = rig->numRealtimeWrites();
    // x moves alone, but the page stores both nodes on this one broadcast, so 100 << 8 goes out
    // together with 50 << 8.
    page->shelving.nodes[0].x = 50;
    page->sourceUpdated (page->shelving);
    EXPECT_EQ (valueOf (fx(), FX_ReverbShelvingFrequency), 50 << 8);
    EXPECT_EQ (valueOf (fx(), FX_ReverbShelvingGain), 100 << 8);
    EXPECT_TRUE (instrumentReceives (from, FX_ReverbShelvingFrequency, 50 << 8));
    EXPECT_TRUE (instrumentReceives (from, FX_ReverbShelvingGain, 100 << 8));
    EXPECT_EQ (page->frequency.getValue(), 50.0);
    EXPECT_EQ (page->gain.getValue(), 100.0);

    for (auto* knob : { (BaseKnob*) &page->preDelay, (BaseKnob*) &page->frequency, (BaseKnob*) &page->gain, (BaseKnob*) &page->hpFilter,
                        (BaseKnob*) &page->lpFilter, (BaseKnob*) &page->decayTime })
        EXPECT_EQ (knob->getComponentID(), "ParameterKnob");

    // Built here and not by the fixture, so it shows the panel's own starting state, with no hue
    // set and no tick run. The last check shows that setHue also reaches a child control.
    ReverbPanel fresh (rig->processor());
    EXPECT_EQ (fresh.hue, 7);
    EXPECT_EQ (fresh.decayGraph.hue, 7);
    EXPECT_EQ (fresh.shelving.nodes[1].level, 127); // the gain handle
    EXPECT_EQ (fresh.decayGraph.getValue(), 0.0);
    fresh.setHue (14);
    EXPECT_EQ (fresh.volume.hue, 14);
}

TEST_F (FxPagesTest, ReverbDecayTopIsWhatTheInstrumentHoldsAndShows)
{
    auto page = reverb();
    int number = -1;
    // The number under which the instrument sends this parameter; the test device needs it to
    // imitate a turned knob.
    ASSERT_TRUE (fx().getTransmitNumber (FX_ReverbDecayTime, number));
    // Ticks inside the wait, because a value from the device reaches the knob through the page's
    // poll.
    const auto shows = [&] (const char* text)
    {
        return waitUntil (
            [&]
            {
                rig->tick();
                return page->decayTime.valueToText (page->decayTime.getValue()) == text;
            });
    };

    // The knob's top reaches the instrument unchanged, and after the instrument's echo (and a later
    // pre-delay change, shown once the echo was taken) the knob shows what the instrument holds.
    int preDelayNumber = -1;
    ASSERT_TRUE (fx().getTransmitNumber (FX_ReverbPreDelay, preDelayNumber));
    const auto from = rig->numRealtimeWrites();
    page->decayTime.setValue (page->decayTime.getMaximum(), juce::sendNotificationSync);
    EXPECT_EQ (valueOf (fx(), FX_ReverbDecayTime), 127 << 8);
    EXPECT_TRUE (instrumentReceives (from, FX_ReverbDecayTime, 127 << 8));
    rig->device.turnKnob (8, 4, static_cast<uint16_t> (number), 127 << 8);
    // Picks a pre-delay the knob does not show yet. With the current value the wait below would
    // end on its first pass, before the echo of the decay had been taken.
    const int preDelay = page->preDelay.getValue() == 33.0 ? 34 : 33;
    rig->device.turnKnob (8, 4, static_cast<uint16_t> (preDelayNumber), static_cast<uint16_t> (preDelay << 8));
    // The pre-delay was sent after the echo, so once it shows, the echo has been dealt with.
    // Waiting for the decay itself would prove nothing, as the knob already stood at 127.
    ASSERT_TRUE (waitUntil (
        [&]
        {
            rig->tick();
            return page->preDelay.getValue() == preDelay;
        }));
    EXPECT_EQ (page->decayTime.valueToText (page->decayTime.getValue()), "127");
    EXPECT_EQ (page->decayTime.getValue(), 127.0);
    EXPECT_EQ (page->decayGraph.getValue(), 127.0);

    // A value past the instrument's range is held at its top, and shown as such.
    rig->device.turnKnob (8, 4, static_cast<uint16_t> (number), 20 << 8);
    // The knob has to leave its top first. Otherwise the wait for "127" would succeed at once,
    // without the oversized value having arrived.
    ASSERT_TRUE (shows ("20"));
    // 128 << 8 = 32768 is one step past the top, 127 << 8 = 32512. Read as a signed 16-bit number
    // it would be negative and end at the bottom, so the expected 127 also shows that it is taken
    // as a large value.
    rig->device.turnKnob (8, 4, static_cast<uint16_t> (number), 128 << 8);
    EXPECT_TRUE (shows ("127"));
    EXPECT_EQ (valueOf (fx(), FX_ReverbDecayTime), 127 << 8);
    // Whole steps from 0 to the top read as themselves, so the text has no special case at either
    // end.
    for (double x = 0.0; x <= page->decayTime.getMaximum(); x += 1.0)
        EXPECT_EQ (page->decayTime.valueToText (x), juce::String ((int) x));
}

//==============================================================================
// Double-click values, the right-click menu and "Reset to default".

TEST_F (FxPagesTest, DoubleClickReturnsToTheRegisteredDefault)
{
    auto c = chorus();
    auto d = delay();
    auto e = extIn();
    // The rule turns a raw default into the value a double-click must return to, and repeats the
    // conversion of that slot: a raw 64 << 8 gives 64 on a send, 65 on the delay time and 0 on the
    // pan. The level controls are given by their inner slider, the part that takes the
    // double-click.
    struct Case
    {
        juce::Slider* slider;
        juce::Identifier id;
        std::function<double (int)> rule;
    } const cases[] = {
        { &c->feedback, FX_ChorusFeedback, [] (int v) { return (v >> 8) - 64.0; } },
        { &c->speed, FX_ChorusSpeed, [] (int v) { return v >> 8; } },
        { c->volume.slider.get(), FX_ChorusSendLevel, [] (int v) { return v >> 8; } },
        { &c->delaySend, FX_ChorusDelaySend, [] (int v) { return v >> 8; } },
        { &d->time, FX_DelayTime, [] (int v) { return v / 256 + 1.0; } },
        { &d->width, FX_DelayWidth, [] (int v) { return v / 256 - 64.0; } },
        { &d->feedback, FX_DelayFeedback, [] (int v) { return v / 256; } },
        { &e->chorusSend, FX_ExtIn1ChorusSend, [] (int v) { return v >> 8; } },
        { &e->reverbSend, FX_ExtIn1ReverbSend, [] (int v) { return v >> 8; } },
        { e->volume.slider.get(), FX_ExtIn1Lev, [] (int v) { return v >> 8; } },
        { &e->pan, FX_ExtIn1Pan, [] (int v) { return (v >> 8) - 64.0; } },
    };
    bool someDefaultIsNotZero = false;
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.id.toString());
        int def = 0;
        // The default is asked from the object at run time, so the table holds no default numbers
        // and stays right if one of them changes.
        ASSERT_TRUE (fx().getDefaultValue (k.id, def));
        EXPECT_TRUE (k.slider->isDoubleClickReturnEnabled());
        EXPECT_EQ (k.slider->getDoubleClickReturnValue(), k.rule (def));
        someDefaultIsNotZero = someDefaultIsNotZero || k.rule (def) != 0.0;
    }
    EXPECT_TRUE (someDefaultIsNotZero); // the values are the parameters' own, not the knobs' 0
}

TEST_F (FxPagesTest, RightClickOpensTheMenuOfTheClickedControl)
{
    auto c = chorus();
    auto d = delay();
    auto r = reverb();
    auto e = extIn();
    for (EffectPage* page : { (EffectPage*) c.get(), (EffectPage*) d.get(), (EffectPage*) r.get(), (EffectPage*) e.get() })
        EXPECT_EQ (menuAtEachControl (*page), page->getParameterIds());

    // The ping-pong control is a button and not a slider, so it gets a check of its own. This call
    // also leaves the delay page's menu on the mode, which the destination check below reads, so
    // the two belong together.
    EXPECT_EQ (menuFor (*d, *d->pingPong), FX_DelayMode);
    // The destination number travels shifted.
    int number = -1;
    ASSERT_TRUE (fx().getModulationDestination (FX_DelayMode, number));
    // Multiplied by 256 the number has the scale of a parameter value: a destination 5 would be
    // held as 1280.
    EXPECT_EQ (d->modulationMenu.destinationValue, number * 256);

    // Nothing but the right button, nothing off the controls, nothing on the decay display or a graph.
    EXPECT_TRUE (menuFor (*c, c->speed, 0, juce::ModifierKeys::leftButtonModifier).isNull());
    // A null identifier from menuFor means that no menu opened. A knob's label counts as off the
    // control, although it names it.
    EXPECT_TRUE (menuFor (*c, c->speed, 0, juce::ModifierKeys::middleButtonModifier).isNull());
    EXPECT_TRUE (menuFor (*c, c->chorusGraph).isNull());
    EXPECT_TRUE (menuFor (*c, c->speedLabel).isNull());
    EXPECT_TRUE (menuFor (*r, r->decayGraph).isNull());
    EXPECT_TRUE (menuFor (*r, r->shelving).isNull());
    EXPECT_TRUE (menuFor (*d, d->ring).isNull());
}

// A real press through the window system: a press on a control reaches the page once, as the listener of
// its children; a press on the page itself reaches it once too.
TEST_F (FxPagesTest, RightPressesReachThePageOnceThroughTheWindow)
{
    auto page = chorus();
    // A component on the desktop gets a peer of its own. The events are fed to that peer, so
    // JUCE's routing picks the target and its listeners, which a direct call of mouseDown would
    // bypass.
    page->addToDesktop (0);
    page->setVisible (true);
    auto* peer = page->getPeer();
    ASSERT_NE (peer, nullptr);
    int shown = 0;
    juce::Identifier id;
    // Runs in place of the menu: it counts the call, reads the parameter while the menu would be
    // open and returns 0, the result of a dismissed menu.
    ScopedMenuRunner runner (
        [&] (juce::PopupMenu&)
        {
            ++shown;
            id = page->modulationMenu.getParameterId();
            return 0;
        });
    // Positions are relative to the page, which is the window's top component. The second event
    // carries no button and ends the press; without it the next press would arrive as a drag of
    // the first.
    auto press = [&] (juce::Point<int> at)
    {
        const auto now = juce::Time::currentTimeMillis();
        const auto pos = at.toFloat();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, pos, juce::ModifierKeys::rightButtonModifier, 0.0f, 0.0f,
                                now);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, pos, juce::ModifierKeys(), 0.0f, 0.0f, now + 1);
    };
    press (page->speed.getBounds().getCentre());
    EXPECT_EQ (shown, 1);
    EXPECT_EQ (id, FX_ChorusSpeed);
    // The count has to go from 1 to 2 and not to 3: the press passes from the nested slider to the
    // page without being reported at both levels.
    press (page->volume.getBounds().getCentre()); // on the level slider's inner fader, two levels down
    EXPECT_EQ (shown, 2);
    EXPECT_EQ (id, FX_ChorusSendLevel);
    // Inside the margin of 8, so the count has to stay at 2.
    press ({ 2, 2 }); // the page itself, off every control
    EXPECT_EQ (shown, 2);
    page->removeFromDesktop();
}

TEST_F (FxPagesTest, RightClickTestsTheControlsInEachPagesOrder)
{
    auto c = chorus();
    // The order differs from that of the slots: feedback is tried third and depth fifth, while the
    // slots have depth third and feedback seventh. A new slot needs a place in this order too.
    EXPECT_EQ (rightClickOrder (*c), (std::vector<juce::Identifier> { FX_ChorusPreDelay, FX_ChorusSpeed, FX_ChorusFeedback, FX_ChorusWidth,
                                                                      FX_ChorusDepth, FX_ChorusHpFilter, FX_ChorusLpFilter,
                                                                      FX_ChorusDelaySend, FX_ChorusReverbSend, FX_ChorusSendLevel }));
    auto d = delay();
    // The mode comes last here, though its slot stands before the reverb send and the level.
    EXPECT_EQ (rightClickOrder (*d),
               (std::vector<juce::Identifier> { FX_DelayTime, FX_DelayOverdrive, FX_DelayFeedback, FX_DelayWidth, FX_DelayReverbSend,
                                                FX_DelaySendLevel, FX_DelayHpFilter, FX_DelayLpFilter, FX_DelayMode }));
    auto r = reverb();
    // The decay is second among the slots but sixth here, just before the level.
    EXPECT_EQ (rightClickOrder (*r),
               (std::vector<juce::Identifier> { FX_ReverbPreDelay, FX_ReverbShelvingFrequency, FX_ReverbShelvingGain, FX_ReverbHpFilter,
                                                FX_ReverbLpFilter, FX_ReverbDecayTime, FX_ReverbSendlevel }));
    auto e = extIn();
    EXPECT_EQ (rightClickOrder (*e), (std::vector<juce::Identifier> { FX_ExtIn1ChorusSend, FX_ExtIn1DelaySend, FX_ExtIn1ReverbSend,
                                                                      FX_ExtIn1Lev, FX_ExtIn1Pan }));
}

TEST_F (FxPagesTest, ResetToDefaultWritesTheDefaultUnconverted)
{
    auto page = delay();
    int def = 0;
    ASSERT_TRUE (fx().getDefaultValue (FX_DelayTime, def));
    // Moves the value five steps off the default, so that the reset has something to change and a
    // write to look for.
    fromInstrument (FX_DelayTime, def + (5 << 8));
    const auto from = rig->numRealtimeWrites();
    EXPECT_EQ (menuFor (*page, page->time, ModulationPopupMenu::resetItem), FX_DelayTime);
    // The raw default is stored as it is. If the knob's number were stored instead, a default of
    // 31 << 8 would come back as 32 << 8, since the time shows one more than its raw step.
    EXPECT_EQ (valueOf (fx(), FX_DelayTime), def);
    EXPECT_TRUE (instrumentReceives (from, FX_DelayTime, def));
    rig->tick (2);
    EXPECT_EQ (page->time.getValue(), def / 256 + 1.0); // the control follows through the poll

    // A dismissed menu writes nothing.
    fromInstrument (FX_DelayTime, 9 << 8);
    menuFor (*page, page->time, 0);
    EXPECT_EQ (valueOf (fx(), FX_DelayTime), 9 << 8);
}

TEST_F (FxPagesTest, AParameterWithoutDefaultOrDestinationGetsNeitherValueNorMenu)
{
    const juce::Identifier unknown ("FX_NoSuchParameter");
    ChorusPanel page (rig->processor());
    // The ids are given in slot order, so the unknown one takes the pre-delay. The other nine stay
    // valid, to show that one bad id does not disturb its neighbours.
    page.setParameterIds (unknown, FX_ChorusSpeed, FX_ChorusDepth, FX_ChorusWidth, FX_ChorusHpFilter, FX_ChorusLpFilter, FX_ChorusFeedback,
                          FX_ChorusDelaySend, FX_ChorusReverbSend, FX_ChorusSendLevel);
    // The controls need bounds before a click can be aimed at them.
    page.setSize (600, 200);
    rig->tick (2);
    EXPECT_EQ (page.preDelay.getDoubleClickReturnValue(), 0.0); // the knob's own, nothing from a parameter
    EXPECT_TRUE (menuFor (page, page.preDelay, ModulationPopupMenu::resetItem).isNull());
    EXPECT_EQ (menuFor (page, page.speed), FX_ChorusSpeed);
}

//==============================================================================
// Highlights, unbound pages, hostile values.

TEST_F (FxPagesTest, EveryHighlightFadesWithThePagesTimer)
{
    // Each page's ticks are counted here: one of its own timer's while a wait pumps would be extra.
    auto c = chorus();
    c->stopTimer();
    fromInstrument (FX_ChorusDelaySend, 3 << 8);
    fromInstrument (FX_ChorusSendLevel, 4 << 8);
    c->speed.setValue (90.0, juce::sendNotificationSync); // a user edit restarts the knob's highlight
    EXPECT_FLOAT_EQ (c->speed.highlight, 1.0f);
    EXPECT_FLOAT_EQ (c->delaySend.highlight, 1.0f);
    EXPECT_FLOAT_EQ (c->volume.slider->highlight, 1.0f);
    // A call takes off 1/30, so 15 of them bring 1 to 0.5. After 30 the highlight would be near 0
    // with a sign that depends on rounding; the 31st brings it clearly below, to about -0.033.
    for (int i = 0; i < 15; ++i)
        c->timerCallback();
    EXPECT_NEAR (c->speed.highlight, 0.5f, 1e-4f);
    EXPECT_NEAR (c->delaySend.highlight, 0.5f, 1e-4f);
    for (int i = 0; i < 16; ++i)
        c->timerCallback();
    EXPECT_LT (c->speed.highlight, 0.0f);
    EXPECT_LT (c->delaySend.highlight, 0.0f);
    EXPECT_LT (c->volume.slider->highlight, 0.0f);
    // A value below zero marks the fade as over, and a further tick has to leave it there instead
    // of counting down for ever.
    const float settled = c->speed.highlight;
    c->timerCallback();
    EXPECT_EQ (c->speed.highlight, settled); // no further below

    auto r = reverb();
    r->stopTimer();
    fromInstrument (FX_ReverbDecayTime, 20 << 8);
    EXPECT_FLOAT_EQ (r->decayGraph.highlight, 1.0f);
    for (int i = 0; i < 31; ++i)
        r->timerCallback();
    EXPECT_LT (r->decayGraph.highlight, 0.0f);

    // The external input restarts its sends' highlights on an edit as well.
    auto e = extIn();
    e->stopTimer();
    // Fades whatever the page started with, so the 1 checked below comes from the edit alone.
    for (int i = 0; i < 31; ++i)
        e->timerCallback();
    // The new value has to differ from the current one, as setValue sends no notification when
    // nothing changes.
    e->delaySend.setValue (e->delaySend.getValue() == 5.0 ? 6.0 : 5.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (e->delaySend.highlight, 1.0f);
}

TEST_F (FxPagesTest, AnUnboundInputShowsAndWritesNothing)
{
    // Made without the fixture and given no parameter ids, so its slots are bound to nothing.
    ChannelInPanel page (rig->processor());
    page.setSize (416, 216);
    // Taken before the instrument sends anything. The page has to show these same values
    // afterwards, so the test need not know what the controls start with.
    const double before[] = { page.chorusSend.getValue(), page.pan.getValue(), page.volume.slider->getValue() };
    fromInstrument (FX_ExtIn1ChorusSend, 77 << 8);
    fromInstrument (FX_ExtIn1Pan, 10 << 8);
    fromInstrument (FX_ExtIn1Lev, 99 << 8);
    EXPECT_EQ (page.chorusSend.getValue(), before[0]);
    EXPECT_EQ (page.pan.getValue(), before[1]);
    EXPECT_EQ (page.volume.slider->getValue(), before[2]);

    // Counted after the instrument's values have come in, so a later difference would come from
    // the edits that follow.
    const auto writes = rig->numRealtimeWrites();
    // The controls themselves may move; it is the object that has to keep 77 and 10, the values
    // the instrument sent.
    page.chorusSend.setValue (12.0, juce::sendNotificationSync);
    page.pan.setValue (30.0, juce::sendNotificationSync);
    EXPECT_TRUE (menuFor (page, page.pan).isNull());
    EXPECT_EQ (valueOf (fx(), FX_ExtIn1ChorusSend), 77 << 8);
    EXPECT_EQ (valueOf (fx(), FX_ExtIn1Pan), 10 << 8);
    // Gives a delayed write its chance, first through the ticks and then through the message
    // queue. Comparing the count at once could miss one.
    rig->tick (2);
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (rig->numRealtimeWrites(), writes);
}

TEST_F (FxPagesTest, HostileValuesAreClampedAndNeverEchoed)
{
    auto c = chorus();
    auto d = delay();
    auto r = reverb();
    auto e = extIn();
    const auto writes = rig->numRealtimeWrites();
    // Five raw values go to each slot: the two ends of int, 0x7fff00 for step 32767, -0x8000 for
    // step -128, and 255, just short of one step. A conversion that scaled a value before dividing
    // it would overflow at the ends of int.
    for (EffectPage* page : { (EffectPage*) c.get(), (EffectPage*) d.get(), (EffectPage*) r.get(), (EffectPage*) e.get() })
        for (int v : { std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 0x7fff00, -0x8000, 255 })
            for (const auto& slot : page->getSlots())
            {
                SCOPED_TRACE (slot.id.toString() + " " + juce::String (v));
                // Goes to the page directly, so no clamp in the object softens the value first.
                page->onDataChanged (&fx(), slot.id, v);
                // A slot without a slider, such as the ping-pong switch, has no range to check.
                if (auto* s = slot.slider())
                {
                    EXPECT_GE (s->getValue(), s->getMinimum());
                    EXPECT_LE (s->getValue(), s->getMaximum());
                }
                // The displays keep values of their own beside the knobs, so a clamped knob alone
                // does not prove them in range. They are checked after each single value, which
                // ties a failure to the slot and number in the trace.
                EXPECT_GE (c->chorusGraph.getValue(), 0.0);
                EXPECT_LE (c->chorusGraph.getValue(), 127.0);
                EXPECT_GE (d->ring.time, 1.0);
                EXPECT_LE (d->ring.feedback, 198.0);
                EXPECT_GE (d->ring.width, -64.0);
            }
    for (juce::Component* page :
         { (juce::Component*) c.get(), (juce::Component*) d.get(), (juce::Component*) r.get(), (juce::Component*) e.get() })
        RenderHarness::snapshot (*page, page->getWidth(), page->getHeight());
    // A control that corrected a value could send the correction later, so ticks and posted
    // messages run before the count is compared.
    rig->tick (2);
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (rig->numRealtimeWrites(), writes);
}

// Random values as the instrument may report them, over the whole 16-bit range: every page renders
// them and writes nothing back (the asan preset runs this too).
TEST_F (FxPagesTest, RandomValuesRenderOnEveryPage)
{
    auto c = chorus();
    auto d = delay();
    auto r = reverb();
    auto e = extIn();
    // The seed is fixed, so a failure comes back with the same values.
    juce::Random random (20261227);
    const auto writes = rig->numRealtimeWrites();
    for (int round = 0; round < 4; ++round)
    {
        // nextInt (65536) - 32768 covers -32768 to 32767. Unlike the test before, the values go
        // through the object, so the pages get what it makes of them.
        for (EffectPage* page : { (EffectPage*) c.get(), (EffectPage*) d.get(), (EffectPage*) r.get(), (EffectPage*) e.get() })
            for (const auto& slot : page->getSlots())
                fx().setValueFromMachine (slot.id, random.nextInt (65536) - 32768, false);
        // The pages pick the new values up by polling; without ticks the images would still show
        // the old ones.
        rig->tick (2);
        for (juce::Component* page :
             { (juce::Component*) c.get(), (juce::Component*) d.get(), (juce::Component*) r.get(), (juce::Component*) e.get() })
        {
            const auto image = RenderHarness::snapshot (*page, page->getWidth(), page->getHeight());
            EXPECT_TRUE (image.isValid());
        }
    }
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (rig->numRealtimeWrites(), writes);
}
} // namespace tltest
