// The FILTER (MULTI-MODE) page on the rig's sound: the filter type's transitions, the conversions both
// ways, the infinite stages, the graph drags, the modulation bars, the right-click order and the layout.

#include "FaltrumTestSupport.h"
#include "GuiTestEnvironment.h"

#include "faltrum_storage/FaltrumParameterIds.h"
#include "gui_faltrum/FilterPanel.h"
#include "gui_harness/RenderHarness.h"
#include "gui_machine/LookAndFeelZandorix.h"
#include "gui_machine/MenuRunner.h"
#include "synth/SynthTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Faltrum;
using namespace tltest;
using R = juce::Rectangle<int>;

namespace
{
// A track above 0 leaves a valid lower neighbour, which the modulation test uses to check that
// tracks stay apart.
constexpr int track = 2;

// The panel is held by pointer because it must be built after the `before` hook has run. The rig
// is declared first and so outlives the panel.
struct Page
{
    // `before` changes the sound while no panel exists yet, which lets a test choose the state the
    // panel finds at its first update.
    explicit Page (std::function<void (Sound&)> before = {}) : rig (startedFaltrumRig())
    {
        if (before)
            before (sound());
        page = std::make_unique<FilterPanel> (rig->processor(), sound(), track);
        page->setParameterIds();
        page->updateFilterGraph();
        page->stopTimer(); // the tests tick it
        page->setSize (412, 200);
        rig->tick();
    }
    Sound& sound() { return rig->sound (track); }
    void fromDevice (const juce::Identifier& id, int v)
    {
        sound().takeValueFromMachine (id, v, false);
        rig->tick();
    }
    /** Realtime items of `id` the instrument received since `from`. */
    std::vector<int> sent (std::size_t from, const juce::Identifier& id)
    {
        int number = -1;
        EXPECT_TRUE (sound().getTransmitNumber (id, number));
        std::vector<int> out;
        // The writes are matched on the track as well as the parameter. This doesn't wait, so an
        // empty result means something only after sentinel() has run.
        for (const auto& w : rig->realtimeWrites (from))
            if (w.parameter == number && w.index == track)
                out.push_back (w.value);
        return out;
    }
    /** Waits for the instrument to receive `v` for `id` at or after `from`. */
    bool received (std::size_t from, const juce::Identifier& id, int v)
    {
        int number = -1;
        EXPECT_TRUE (sound().getTransmitNumber (id, number));
        return rig->waitForRealtimeWrite (from, [&] (const RealtimeWrite& w) { return w.parameter == number && w.value == v; });
    }
    /** A sentinel write, so that what the instrument took before it is complete. */
    void sentinel()
    {
        // Switching between 77 and 78 guarantees that the attack really changes and is written.
        // Since this adds an attack write of its own, a test can't use it to show that the attack
        // was not written.
        const auto from = rig->numRealtimeWrites();
        page->attack->setValue (page->attack->getValue() == 77 ? 78 : 77, juce::sendNotificationSync);
        EXPECT_TRUE (received (from, Sound_FilterAttack, (int) page->attack->getValue() << 8));
    }
    void click (juce::Button& b)
    {
        // triggerClick() posts a message instead of acting at once, so the button's effect is seen
        // only after the posted messages are delivered.
        b.triggerClick();
        EXPECT_TRUE (tltest::deliverPostedMessages());
    }
    std::unique_ptr<FaltrumEditorRig> rig;
    std::unique_ptr<FilterPanel> page;
};

/** A page's picture on the editor's window colour. */
juce::Image onWindow (const juce::Image& page)
{
    juce::Image out (juce::Image::ARGB, page.getWidth(), page.getHeight(), true);
    juce::Graphics g (out);
    g.fillAll (juce::Colour (0xff2b2b2b));
    g.drawImageAt (page, 0, 0);
    return out;
}

/** The type buttons that are on, as indices into the selector. */
std::vector<int> typeButtonsOn (FilterPanel& p)
{
    // Returning every lit button, not just the first, also catches two types being on together; an
    // empty list is the OFF state.
    std::vector<int> on;
    for (int i = 0; i < p.typeSelector.getNumButtons(); ++i)
        if (p.typeSelector.getButton (i).getToggleState())
            on.push_back (i);
    return on;
}
} // namespace

TEST (FilterPanel, DeviceTypesAndTheirNamesCodesAndButtons)
{
    Page f;
    auto& p = *f.page;
    // The instrument's index and the graph's code are different numberings: indices 0, 1, 2 and 3
    // map to codes 7, 1, 3 and 0.
    struct Case
    {
        int deviceValue;
        const char* name;
        int code;
        bool off;
        std::vector<int> buttonsOn;
    };
    // The order of the rows matters, as each starts from the state the row before left. The last
    // row can expect Low-Pass 4 because the fourth has just selected it.
    const Case cases[] = {
        { 1 << 8, "Low-Pass 2", 1, false, { 0 } },
        { 2 << 8, "High-Pass 2", 3, false, { 1 } },
        { 0, "OFF", 7, true, {} },
        { 3 << 8, "Low-Pass 4", 0, false, { 2 } },
        // An index the instrument should not send keeps the type shown.
        { 9 << 8, "Low-Pass 4", 0, false, { 2 } },
    };
    const auto from = f.rig->numRealtimeWrites();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.deviceValue);
        f.fromDevice (Sound_FilterType, c.deviceValue);
        EXPECT_EQ (p.typeHeading.getText(), c.name);
        EXPECT_EQ (p.typeState->code, c.code);
        EXPECT_EQ (p.filterGraph.filterType, c.code);
        EXPECT_EQ (p.filterGraph.isEnabled(), !c.off);
        EXPECT_EQ (p.offButton.getToggleState(), c.off);
        EXPECT_EQ (typeButtonsOn (p), c.buttonsOn);
    }
    // -256 is index -1. It goes straight to the page's handler, and like index 9 it must leave the
    // shown type alone.
    p.onDataChanged (&f.sound(), Sound_FilterType, -256);
    EXPECT_EQ (p.typeHeading.getText(), "Low-Pass 4");
    EXPECT_EQ (typeButtonsOn (p), std::vector<int> { 2 });
    // The sentinel's arrival shows that earlier writes have come through, so an empty list now
    // proves that none was made for the type.
    f.sentinel();
    EXPECT_TRUE (f.sent (from, Sound_FilterType).empty()) << "shown without writing back";

    // The state's table on its own: a code that names no type reads as off.
    FilterPanel::FilterTypeState s;
    s.code = 5;
    EXPECT_EQ (s.index(), 0);
    EXPECT_EQ (s.name(), "OFF");
    s.setFromIndex (7);
    // An index outside the table keeps the code, and `off` then agrees with that code: false at 5,
    // true at 7 below.
    EXPECT_EQ (s.code, 5);
    EXPECT_FALSE (s.off);
    s.code = 7;
    s.setFromIndex (-1);
    EXPECT_TRUE (s.off);
}

TEST (FilterPanel, FirstDeliveryIsAlwaysApplied)
{
    // The initial state already has code 0, the code of the sound's type 3.
    Page f ([] (Sound& s) { s.takeValueFromMachine (Sound_FilterType, 3 << 8, false); });
    // If the page compared codes alone, it would see 0 against 0, take the type as unchanged and
    // leave the heading and buttons unset. These checks require the first update to be applied
    // regardless.
    auto& p = *f.page;
    EXPECT_EQ (p.typeHeading.getText(), "Low-Pass 4");
    EXPECT_EQ (typeButtonsOn (p), std::vector<int> { 2 });
    EXPECT_FALSE (p.offButton.getToggleState());
    EXPECT_TRUE (p.filterGraph.isEnabled());
}

TEST (FilterPanel, ChoosingTypesAndSwitchingOff)
{
    Page f;
    auto& p = *f.page;
    // Button positions are one below the instrument's indices, because OFF has its own button:
    // type 1 lights button 0.
    f.fromDevice (Sound_FilterType, 1 << 8);

    // The active type again: nothing written.
    auto from = f.rig->numRealtimeWrites();
    f.click (p.typeSelector.getButton (0));
    f.sentinel();
    EXPECT_TRUE (f.sent (from, Sound_FilterType).empty());

    from = f.rig->numRealtimeWrites();
    // Button 2 stands for index 3, so 768 is written, while the graph receives code 0.
    f.click (p.typeSelector.getButton (2));
    EXPECT_TRUE (f.received (from, Sound_FilterType, 3 << 8));
    EXPECT_EQ (p.typeHeading.getText(), "Low-Pass 4");
    EXPECT_EQ (p.filterGraph.filterType, 0);

    // OFF writes 0, deselects every type and stays on when clicked again.
    from = f.rig->numRealtimeWrites();
    f.click (p.offButton);
    EXPECT_TRUE (f.received (from, Sound_FilterType, 0));
    EXPECT_EQ (p.typeHeading.getText(), "OFF");
    EXPECT_TRUE (p.offButton.getToggleState());
    EXPECT_TRUE (typeButtonsOn (p).empty());
    EXPECT_EQ (p.filterGraph.filterType, 7);
    EXPECT_FALSE (p.filterGraph.isEnabled());
    // A plain toggle would go off at this second click. OFF has to stay lit until a type is
    // chosen.
    f.click (p.offButton);
    EXPECT_TRUE (p.offButton.getToggleState());

    // A type switches the filter on again.
    from = f.rig->numRealtimeWrites();
    f.click (p.typeSelector.getButton (1));
    EXPECT_TRUE (f.received (from, Sound_FilterType, 2 << 8));
    EXPECT_FALSE (p.offButton.getToggleState());
    EXPECT_TRUE (p.filterGraph.isEnabled());
    EXPECT_EQ (valueOf (f.sound(), Sound_FilterType), 2 << 8);
}

TEST (FilterPanel, ValuesShownAndWritten)
{
    Page f;
    auto& p = *f.page;
    // The frequency box works in the sound's own units, so it holds 640 and divides by 256 only
    // for its text. The graph gets the exact 2.5 and the bar the whole number 2.
    f.fromDevice (Sound_FilterFrequency, 640);
    EXPECT_EQ (p.frequency.getValue(), 640);
    EXPECT_EQ (p.frequency.getTextFromValue (640), "2.50");
    EXPECT_FLOAT_EQ (p.filterGraph.frequency, 2.5f);
    EXPECT_EQ (p.frequencyBar.value, 2);
    f.fromDevice (Sound_FilterResonance, 90 << 8);
    EXPECT_EQ (p.resonance.getValue(), 90 << 8);
    EXPECT_FLOAT_EQ (p.filterGraph.resonance, 90.0f);
    EXPECT_EQ (p.resonanceBar.value, 90);
    // The depth is stored with an offset of 16384, which is the control's zero. A stored 0 is
    // therefore -16384 on the control, or -64.00 as text.
    f.fromDevice (Sound_FilterEnvDepth, 16384);
    EXPECT_EQ (p.envDepth.getValue(), 0);
    EXPECT_EQ (p.envDepthBar.value, 0) << "the middle of -64 .. 63";
    f.fromDevice (Sound_FilterEnvDepth, 0);
    EXPECT_EQ (p.envDepth.getValue(), -16384);
    EXPECT_EQ (p.envDepth.getTextFromValue (-16384), "-64.00");
    EXPECT_EQ (p.envDepthBar.value, -64);
    // The envelope stages are shown in whole steps, so 12 << 8 appears as 12 on the box, the bar
    // and the graph.
    f.fromDevice (Sound_FilterAttack, 12 << 8);
    EXPECT_EQ (p.attack->getValue(), 12);
    EXPECT_EQ (p.attackBar.value, 12);
    EXPECT_EQ (p.envelopeGraph.envelope.attack, 12);
    f.fromDevice (Sound_FilterSustain, 100 << 8);
    EXPECT_EQ (p.sustain->getValue(), 100);
    EXPECT_EQ (p.envelopeGraph.envelope.sustain, 100);

    // Out-of-range values stop at the controls' ends and are not written back.
    const auto from = f.rig->numRealtimeWrites();
    // The upper end is 127 * 256 = 32512, which the graph shows as 127. Values below zero stop at
    // 0 in the same way.
    f.fromDevice (Sound_FilterFrequency, 1 << 24);
    EXPECT_EQ (p.frequency.getValue(), 32512);
    EXPECT_FLOAT_EQ (p.filterGraph.frequency, 127.0f);
    f.fromDevice (Sound_FilterResonance, -5000);
    EXPECT_EQ (p.resonance.getValue(), 0);
    EXPECT_FLOAT_EQ (p.filterGraph.resonance, 0.0f);
    f.fromDevice (Sound_FilterEnvDepth, 99999);
    EXPECT_EQ (p.envDepthBar.value, 63);
    f.fromDevice (Sound_FilterAttack, 1 << 20);
    EXPECT_EQ (p.attack->getValue(), 127);
    f.sentinel();
    // The attack is left out of this list because the sentinel has just written it.
    for (const auto* id : { &Sound_FilterFrequency, &Sound_FilterResonance, &Sound_FilterEnvDepth })
        EXPECT_TRUE (f.sent (from, *id).empty()) << id->toString();

    // `value` is in the control's units and `written` in the sound's, so each row spells out one
    // conversion.
    struct Write
    {
        juce::Slider& control;
        double value;
        const juce::Identifier& id;
        int written;
    };
    // Frequency and resonance are written as they are, the depth with 16384 added and the stages
    // times 256. The release uses 126 because 127 would mean infinite.
    const Write writes[] = {
        { p.frequency, 3000, Sound_FilterFrequency, 3000 }, { p.resonance, 1280, Sound_FilterResonance, 1280 },
        { p.envDepth, 0, Sound_FilterEnvDepth, 16384 },     { p.envDepth, -16384, Sound_FilterEnvDepth, 0 },
        { *p.attack, 33, Sound_FilterAttack, 33 << 8 },     { *p.decay, 40, Sound_FilterDecay, 40 << 8 },
        { *p.sustain, 64, Sound_FilterSustain, 64 << 8 },   { *p.release, 126, Sound_FilterRelease, 126 << 8 },
    };
    for (const auto& w : writes)
    {
        SCOPED_TRACE (w.id.toString() + " " + juce::String (w.value));
        // The position is read afresh for each row, since two rows write the same depth parameter.
        // The sound's value is checked straight away, while the instrument's copy has to be waited
        // for.
        const auto at = f.rig->numRealtimeWrites();
        w.control.setValue (w.value, juce::sendNotificationSync);
        EXPECT_EQ (valueOf (f.sound(), w.id), w.written);
        EXPECT_TRUE (f.received (at, w.id, w.written));
    }
    // The graph follows edits made on the boxes too: 3000 / 256 is 11.71875, and 1280 / 256 gives
    // a resonance of 5.
    EXPECT_FLOAT_EQ (p.filterGraph.frequency, 3000.0f / 256.0f);
    EXPECT_FLOAT_EQ (p.filterGraph.resonance, 5.0f);
    EXPECT_EQ (p.envelopeGraph.envelope.decay, 40);
    EXPECT_EQ (p.envelopeGraph.envelope.release, 126);

    // Double-click values in the controls' units.
    int d = 0;
    ASSERT_TRUE (f.sound().getDefaultValue (Sound_FilterEnvDepth, d));
    // The default gets the same offset as the value, so a double click lands on the default depth
    // and not 16384 above it.
    EXPECT_EQ (p.envDepth.getDoubleClickReturnValue(), d - 16384);
    ASSERT_TRUE (f.sound().getDefaultValue (Sound_FilterFrequency, d));
    EXPECT_EQ (p.frequency.getDoubleClickReturnValue(), d);
    ASSERT_TRUE (f.sound().getDefaultValue (Sound_FilterDecay, d));
    EXPECT_EQ (p.decay->getDoubleClickReturnValue(), d >> 8);
}

TEST (FilterPanel, GraphDragsWriteBothParametersInOrder)
{
    Page f;
    auto& p = *f.page;
    // The response curve's handle: frequency, then resonance.
    p.filterGraph.frequency = 40.5f;
    // Both fields are set before the page is told, as one drag moves both. In the sound's units,
    // 40.5 * 256 is 10368 and 20.25 * 256 is 5184.
    p.filterGraph.resonance = 20.25f;
    auto from = f.rig->numRealtimeWrites();
    p.sourceUpdated (p.filterGraph);
    EXPECT_EQ (valueOf (f.sound(), Sound_FilterFrequency), 10368);
    EXPECT_EQ (valueOf (f.sound(), Sound_FilterResonance), 5184);
    EXPECT_EQ (p.frequency.getValue(), 10368);
    EXPECT_EQ (p.resonanceBar.value, 20.25);
    // Resonance is the later of the two writes, so waiting for it means the frequency's write has
    // arrived as well when the order is read.
    ASSERT_TRUE (f.received (from, Sound_FilterResonance, 5184));
    int fNumber = -1, rNumber = -1;
    f.sound().getTransmitNumber (Sound_FilterFrequency, fNumber);
    f.sound().getTransmitNumber (Sound_FilterResonance, rNumber);
    std::vector<int> order;
    for (const auto& w : f.rig->realtimeWrites (from))
        order.push_back (w.parameter);
    ASSERT_FALSE (order.empty());
    EXPECT_EQ (order.back(), rNumber);
    // The first entry is checked only when exactly two writes were recorded; with another count it
    // need not be the frequency of this drag.
    if (order.size() == 2)
    {
        EXPECT_EQ (order.front(), fNumber);
    }

    // The envelope graph: all four stages, changed or not (the sustain, unchanged on the graph, was
    // changed behind the page's back and is written anyway).
    f.fromDevice (Sound_FilterSustain, 50 << 8);
    // No tick follows, so the page and its graph still show 50 while the sound holds 51. Comparing
    // against the shown value would skip the sustain and leave 51 in place.
    f.sound().takeValueFromMachine (Sound_FilterSustain, 51 << 8, false);
    auto& e = p.envelopeGraph.envelope;
    // The decay of 127 also tests the infinite state by way of the graph: its toggle must light
    // and its box be disabled, while a release of 9 stays finite.
    e.attack = 5;
    e.decay = 127;
    e.sustain = 50;
    e.release = 9;
    from = f.rig->numRealtimeWrites();
    p.sourceUpdated (p.envelopeGraph);
    for (const auto& [id, v] : { std::pair<const juce::Identifier*, int> { &Sound_FilterAttack, 5 << 8 },
                                 { &Sound_FilterDecay, 127 << 8 },
                                 { &Sound_FilterSustain, 50 << 8 },
                                 { &Sound_FilterRelease, 9 << 8 } })
        EXPECT_TRUE (f.received (from, *id, v)) << id->toString();
    EXPECT_TRUE (p.decayInf.getToggleState());
    EXPECT_FALSE (p.decay->isEnabled());
    EXPECT_FALSE (p.releaseInf.getToggleState());
    EXPECT_EQ (p.sustain->getValue(), 50);
}

TEST (FilterPanel, InfiniteDecayAndRelease)
{
    Page f;
    auto& p = *f.page;
    // 127 on a stage means infinite: the toggle lights, and the box is disabled and shows INF in
    // place of a number.
    f.fromDevice (Sound_FilterDecay, 127 << 8);
    EXPECT_TRUE (p.decayInf.getToggleState());
    EXPECT_FALSE (p.decay->isEnabled());
    EXPECT_EQ (p.decay->disabledText, "INF");
    EXPECT_EQ (p.envelopeGraph.envelope.decay, 127);

    // Never switched on here: off returns to 126.
    auto from = f.rig->numRealtimeWrites();
    // No finite decay has been seen yet, so there is nothing to go back to and the highest finite
    // value, 126, is written.
    f.click (p.decayInf);
    EXPECT_TRUE (f.received (from, Sound_FilterDecay, 126 << 8));
    EXPECT_TRUE (p.decay->isEnabled());

    // A finite value set on the box is remembered: the first click writes 127 and the second
    // brings back 40.
    p.decay->setValue (40, juce::sendNotificationSync);
    from = f.rig->numRealtimeWrites();
    f.click (p.decayInf);
    EXPECT_TRUE (f.received (from, Sound_FilterDecay, 127 << 8));
    EXPECT_FALSE (p.decay->isEnabled());
    from = f.rig->numRealtimeWrites();
    f.click (p.decayInf);
    EXPECT_TRUE (f.received (from, Sound_FilterDecay, 40 << 8));
    EXPECT_EQ (p.decay->getValue(), 40);

    // The release likewise, remembering what the instrument sent last.
    f.fromDevice (Sound_FilterRelease, 30 << 8);
    EXPECT_FALSE (p.releaseInf.getToggleState());
    from = f.rig->numRealtimeWrites();
    f.click (p.releaseInf);
    EXPECT_TRUE (f.received (from, Sound_FilterRelease, 127 << 8));
    EXPECT_EQ (p.releaseStage.remembered, 30);
    // The instrument repeating 127 must not replace the remembered 30, or switching infinity off
    // would have no finite value to return to.
    f.fromDevice (Sound_FilterRelease, 127 << 8);
    from = f.rig->numRealtimeWrites();
    f.click (p.releaseInf);
    EXPECT_TRUE (f.received (from, Sound_FilterRelease, 30 << 8));
}

TEST (FilterPanel, ModulationBarsAndHostileRanges)
{
    Page f;
    auto& p = *f.page;
    // The modulation numbers run from 55 to 61 in the order of this table, one for each bar.
    const std::pair<ModulationSlider*, int> bars[] = { { &p.frequencyBar, 55 }, { &p.resonanceBar, 56 }, { &p.envDepthBar, 57 },
                                                       { &p.attackBar, 58 },    { &p.decayBar, 59 },     { &p.sustainBar, 60 },
                                                       { &p.releaseBar, 61 } };
    for (const auto& [bar, number] : bars)
    {
        SCOPED_TRACE (number);
        f.rig->clearModulation();
        f.rig->modulate (track, number, 0.5f);
        // The number is that of the next bar in the table. A page that ignored the track would
        // show 0.25 there, and the loop over the other bars would catch it.
        f.rig->modulate (track - 1, number + 1, 0.25f); // another track's range stays there
        p.timerCallback();
        EXPECT_EQ (bar->modulationStart, 0.0f);
        EXPECT_EQ (bar->modulationEnd, 0.5f);
        for (const auto& [other, n] : bars)
            if (other != bar)
            {
                EXPECT_EQ (other->modulationEnd, 0.0f) << n;
            }
    }
    f.rig->clearModulation();
    // Whatever the source delivers, the bar needs finite ends, in order and within -1 to 1, to be
    // drawn. The exact result for each input is left open.
    for (const float v : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1.0e9f, -1.0e9f })
    {
        f.rig->modulate (track, 55, v);
        p.timerCallback();
        EXPECT_TRUE (std::isfinite (p.frequencyBar.modulationStart) && std::isfinite (p.frequencyBar.modulationEnd)) << v;
        EXPECT_LE (p.frequencyBar.modulationStart, p.frequencyBar.modulationEnd) << v;
        EXPECT_TRUE (p.frequencyBar.modulationEnd <= 1.0f && p.frequencyBar.modulationStart >= -1.0f) << v;
    }
}

TEST (FilterPanel, RightClickOrderAndReset)
{
    Page f;
    auto& p = *f.page;
    // The centre of each control must lead to its own parameter; the type selector counts as one
    // control, whichever button lies under the pointer.
    const std::pair<juce::Component*, juce::Identifier> hits[] = {
        { &p.resonance, Sound_FilterResonance },  { &p.frequency, Sound_FilterFrequency },  { &p.envDepth, Sound_FilterEnvDepth },
        { &p.typeSelector, Sound_FilterType },    { p.attack.get(), Sound_FilterAttack },   { p.decay.get(), Sound_FilterDecay },
        { p.sustain.get(), Sound_FilterSustain }, { p.release.get(), Sound_FilterRelease },
    };
    for (const auto& [c, id] : hits)
        EXPECT_EQ (p.controlAt (c->getScreenBounds().getCentre()), id) << id.toString();
    // These give no parameter although some of them affect one: the OFF button writes the filter
    // type and the decay toggle writes the decay.
    for (juce::Component* c : std::initializer_list<juce::Component*> { &p.typeHeading, &p.envelopeGraph, &p.filterGraph, &p.offButton,
                                                                        &p.decayInf, &p.frequencyBar })
        EXPECT_TRUE (p.controlAt (c->getScreenBounds().getCentre()).isNull()) << c->getBounds().toString();
    // Between the decay's box and its toggle.
    EXPECT_TRUE (p.controlAt (p.localPointToGlobal (juce::Point<int> (210, 158))).isNull());

    juce::StringArray shown;
    // The runner captures this by reference, so changing it later changes how the next menu is
    // answered.
    int answer = ModulationPopupMenu::resetResult;
    ScopedMenuRunner runner (
        [&] (juce::PopupMenu& m)
        {
            shown = menuTexts (m);
            return answer;
        });
    // Takes the modifiers as an argument so that the same path can also be tried with the left
    // button. The page is the event's target and `c` its origin.
    const auto rightClick = [&] (juce::Component& c, juce::ModifierKeys mods)
    {
        const auto now = juce::Time::getCurrentTime();
        const auto at = p.getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat();
        p.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, juce::MouseInputSource::defaultPressure,
                                       0.0f, 0.0f, 0.0f, 0.0f, &p, &c, now, at, now, 1, false));
    };
    // Neither click may open a menu: the first is over a component without a parameter, the second
    // uses the wrong button.
    rightClick (p.envelopeGraph, juce::ModifierKeys::rightButtonModifier);
    rightClick (p.resonance, juce::ModifierKeys::leftButtonModifier);
    EXPECT_TRUE (shown.isEmpty());

    int d = 0;
    ASSERT_TRUE (f.sound().getDefaultValue (Sound_FilterResonance, d));
    // Start away from the default, so that the reset is visible in the stored value.
    f.fromDevice (Sound_FilterResonance, d == 0 ? 2560 : 0);
    rightClick (p.resonance, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (shown, juce::StringArray ({ "Reset to default", "-", "LFO 1>", "LFO 2>", "Pitch Bend>", "Velocity>", "Mod Wheel>", "Breath>",
                                           "Aftertouch>" }));
    EXPECT_EQ (p.menu.getParameterId(), Sound_FilterResonance);
    EXPECT_EQ (valueOf (f.sound(), Sound_FilterResonance), d);

    // 0 is what a popup menu returns when it is dismissed. The menu still takes on the attack's
    // identifier, but the value has to stay at 20 << 8.
    answer = 0;
    f.fromDevice (Sound_FilterAttack, 20 << 8);
    rightClick (*p.attack, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (p.menu.getParameterId(), Sound_FilterAttack);
    EXPECT_EQ (valueOf (f.sound(), Sound_FilterAttack), 20 << 8) << "dismissed: nothing written";
}

TEST (FilterPanel, LayoutPaintAndColours)
{
    Page f;
    auto& p = *f.page;
    // The cells depend on one another: rule A runs from 200 to 214, where the decay toggle begins,
    // and rule B from 308 to 322, where the release toggle begins. Moving a toggle means moving
    // its rule too.
    const std::pair<juce::Component*, R> cells[] = {
        { &p.typeHeading, R (8, 8, 112, 20) },      { &p.envelopeHeading, R (128, 8, 276, 20) },
        { &p.offButton, R (20, 32, 28, 20) },       { &p.typeSelector, R (48, 32, 60, 20) },
        { &p.filterGraph, R (8, 52, 112, 100) },    { &p.envelopeGraph, R (128, 28, 276, 124) },
        { &p.frequencyLabel, R (8, 152, 56, 12) },  { &p.frequency, R (8, 164, 56, 16) },
        { &p.frequencyBar, R (10, 180, 52, 8) },    { &p.resonanceLabel, R (62, 152, 60, 12) },
        { &p.resonance, R (64, 164, 56, 16) },      { &p.resonanceBar, R (66, 180, 52, 8) },
        { &p.attackLabel, R (128, 152, 40, 12) },   { p.attack.get(), R (128, 164, 40, 16) },
        { &p.attackBar, R (134, 180, 28, 8) },      { p.decay.get(), R (168, 164, 40, 16) },
        { &p.decayInfLabel, R (208, 152, 28, 10) }, { &p.decayInf, R (214, 167, 16, 9) },
        { p.sustain.get(), R (236, 164, 40, 16) },  { &p.releaseLabel, R (272, 152, 48, 12) },
        { p.release.get(), R (276, 164, 40, 16) },  { &p.releaseInfLabel, R (316, 152, 28, 12) },
        { &p.releaseInf, R (322, 167, 16, 9) },     { &p.envDepthLabel, R (344, 152, 52, 12) },
        { &p.envDepth, R (344, 164, 52, 16) },      { &p.envDepthBar, R (346, 180, 48, 8) },
        { &p.ruleA, R (200, 171, 14, 1) },          { &p.ruleB, R (308, 171, 14, 1) },
    };
    for (const auto& [c, expected] : cells)
        EXPECT_EQ (c->getBounds(), expected) << c->getBounds().toString() << " for " << expected.toString();
    EXPECT_EQ (p.frequency.boxWidthMode, 2);
    EXPECT_EQ (p.typeSelector.getButton (0).fixedFontHeight, 16);
    EXPECT_EQ (p.offButton.getTooltip(), "Turn off filter.");
    // These ends follow from the stored range: 0 / 256 - 64 is -64 and 32512 / 256 - 64 is 63.
    EXPECT_EQ (p.envDepthBar.minimum, -64.0);
    EXPECT_EQ (p.envDepthBar.maximum, 63.0);

    // Written out from the house palette: hue 11 for the headers, markers and rules, the page's own hue for its boxes.
    const auto& eleven = houseLookAndFeel().getHueShades (11);
    EXPECT_EQ (p.envelopeHeading.findColour (SmallLabel::textColourId), eleven.bright);
    EXPECT_EQ (p.typeHeading.findColour (SmallLabel::backgroundColourId), eleven.darkest);
    EXPECT_EQ (p.ruleA.findColour (RectangleWidget::fillColourId), eleven.dark);
    EXPECT_EQ (p.attackBar.dotColour, eleven.darkest);
    // The page's hue is passed on to the OFF button and used for the background boxes, whereas the
    // headings keep hue 11.
    p.setHue (4);
    EXPECT_EQ (p.hue, 4);
    EXPECT_EQ (p.offButton.hue, 4);
    const auto fills = RenderHarness::recordComponent (p).fills();
    // The two background boxes must be painted first, or they would cover what is drawn before
    // them. The count is asserted because both entries are read below.
    ASSERT_GE (fills.size(), 2u);
    EXPECT_EQ (fills[0].bounds, juce::Rectangle<float> (8, 8, 112, 184));
    EXPECT_EQ (fills[1].bounds, juce::Rectangle<float> (128, 8, 276, 184));
    EXPECT_EQ (fills[0].colour, houseLookAndFeel().getHueShades (4).darkest);

    // The sizes cover a reduced page, a tiny one, an empty one and one that is narrow but tall, so
    // width and height run short separately as well as together.
    for (const auto& size : { juce::Point<int> (200, 90), juce::Point<int> (60, 30), juce::Point<int> (0, 0), juce::Point<int> (30, 400) })
    {
        p.setSize (size.x, size.y);
        for (auto* child : p.getChildren())
            EXPECT_TRUE (child->getWidth() >= 0 && child->getHeight() >= 0) << size.toString() << " " << child->getBounds().toString();
    }
}

TEST (FilterPanel, Picture)
{
    Page f;
    auto& p = *f.page;
    p.setHue (14);
    // All values are taken before a single tick. The decay of 127 puts the INF state into the
    // picture, and a depth of 90 << 8 is shown as 26.00 after the offset.
    for (const auto& [id, v] : { std::pair<const juce::Identifier*, int> { &Sound_FilterType, 2 << 8 },
                                 { &Sound_FilterFrequency, 70 << 8 },
                                 { &Sound_FilterResonance, 80 << 8 },
                                 { &Sound_FilterEnvDepth, 90 << 8 },
                                 { &Sound_FilterAttack, 20 << 8 },
                                 { &Sound_FilterDecay, 127 << 8 },
                                 { &Sound_FilterSustain, 70 << 8 },
                                 { &Sound_FilterRelease, 50 << 8 } })
        f.sound().takeValueFromMachine (*id, v, false);
    f.rig->tick();
    // One range goes up from the frequency and one down from the sustain, so the picture covers
    // both directions of a modulation bar.
    f.rig->modulate (track, 55, 0.3f);
    f.rig->modulate (track, 60, -0.2f);
    p.timerCallback();
    const auto image = onWindow (RenderHarness::snapshot (p, 412, 200));
    const auto result = RenderHarness::compareWithGolden (image, goldenFile ("FaltrumFilterPanel"), outputFile ("FaltrumFilterPanel"));
    EXPECT_TRUE (result.matches) << result.message;
}
