/*
 * Drives the two oscillator pages, the per-oscillator tune panel and the common page, against a
 * sound held by a test rig. Values are reported as if they came from the instrument and must
 * appear on the controls; controls are then edited and the sound must hold the encoded result.
 * Most knob values travel as the shown number times 256, with 64 added first when the range runs
 * below zero. The fixtures size the page, stop its fade timer and tick the rig before a test body
 * starts. Clicks and broadcasts arrive as posted messages, so these have to be delivered before
 * the outcome is read.
 */
#include "SoundPageFixture.h"

#include "GuiTestEnvironment.h"
#include "gui_vessik/OscillatorCommon.h"
#include "gui_vessik/OscillatorTunePanel.h"
#include "vessik_model/VessikParameterIds.h"

namespace tltest
{
using namespace Vessik;

namespace
{
// The slots are told apart by position alone, so the order here must match the panel's: level,
// tune, waveform, pulse width, sub oscillator, detune, pitch modulation, AM, keytrack, PWM speed,
// PWM depth. A swap would still compile and tie a control to the wrong parameter.
void bindFirst (OscillatorTunePanel& page)
{
    page.setParameterIds (Sound_Osc1Level, Sound_Osc1Tune, Sound_Osc1Waveform, Sound_Osc1PulseWidth, Sound_Osc1SubOscillator,
                          Sound_Osc1Detune, Sound_Osc1PitchMod, Sound_Osc1Am, Sound_Osc1Keytrack, Sound_Osc1PwmSpeed, Sound_Osc1PwmDepth);
}

// Same slot order as bindFirst. A second panel bound this way can share one sound with the first
// without the two writing to the same parameters.
void bindSecond (OscillatorTunePanel& page)
{
    page.setParameterIds (Sound_Osc2Level, Sound_Osc2Tune, Sound_Osc2Waveform, Sound_Osc2PulseWidth, Sound_Osc2SubOscillator,
                          Sound_Osc2Detune, Sound_Osc2PitchMod, Sound_Osc2Am, Sound_Osc2Keytrack, Sound_Osc2PwmSpeed, Sound_Osc2PwmDepth);
}

/** Track 1's first oscillator page, bound, at 900 x 100; the tests run the fade steps themselves. */
struct TuneFixture : SoundPageFixture
{
    // The sound member is declared before the page, so the reference is set by the time the page's
    // constructor takes its address; keep that order. Passing false leaves the page unbound, which
    // lets a test see what edits do before setParameterIds has run.
    explicit TuneFixture (bool bind = true) : sound (kit().getSound (0)), page (rig->processor(), &sound, true)
    {
        page.setBounds (0, 0, 900, 100);
        // With the timer running, a highlight could fade between an edit and its check, and the
        // exact comparisons with 1.0 would depend on timing.
        page.stopTimer();
        if (bind)
            bindFirst (page);
        rig->tick();
    }
    // This overload hides the base class's report inside the fixture, so the call has to name
    // SoundPageFixture explicitly.
    void report (const juce::Identifier& id, int v) { SoundPageFixture::report (sound, id, v); }
    // Reads what the sound holds now, whether it came from an edit on the page or from report. A
    // test for "no write" therefore needs a starting value that a write would have changed.
    int written (const juce::Identifier& id) { return valueOf (sound, id); }
    /** A click whose broadcast reaches the page. */
    void click (juce::Button& b)
    {
        // triggerClick only posts the click, so the button has not changed yet when it returns.
        // Delivering the messages runs the click and whatever it broadcasts.
        b.triggerClick();
        EXPECT_TRUE (deliverPostedMessages());
    }
    Vessik::Sound& sound;
    OscillatorTunePanel page;
};

// Counterpart of TuneFixture for the common page. There is no bind step, because this page takes
// its identifiers during construction.
struct CommonFixture : SoundPageFixture
{
    CommonFixture() : sound (kit().getSound (0)), page (rig->processor(), &sound)
    {
        page.setBounds (0, 0, 900, 120);
        page.stopTimer();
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
    OscillatorCommon page;
};

/** Right clicks at points of a page: the target found, and its menu shown when the parameter has a
    modulation destination number (none for an empty identifier); the number of menus shown. */
template <typename Page>
int expectRightClicks (Page& page, MachineDataObject& object, const std::vector<std::pair<juce::Point<int>, juce::Identifier>>& cases)
{
    // One recorder serves the whole run and collects the menus the page asks for, so nothing has
    // to be opened on screen.
    MenuRecorder menus (page);
    int shown = 0;
    for (const auto& [at, id] : cases)
    {
        EXPECT_EQ (page.findRightClickTarget (at), id) << at.toString();
        int number = -1;
        // The null check comes first, so an empty identifier is never looked up. Starting number
        // at -1 means a lookup that succeeds but gives no usable number still counts as "no menu".
        const bool hasMenu = !id.isNull() && object.getModulationDestination (id, number) && number >= 0;
        // Cleared for each point, so that entry 0 below belongs to this press and not to an
        // earlier one.
        menus.shown.clear();
        pressAt (page, at);
        EXPECT_EQ (menus.shown.size(), hasMenu ? 1u : 0u) << at.toString() << " " << id.toString();
        if (!menus.shown.empty())
        {
            ++shown;
            EXPECT_EQ (menus.shown[0].id, id);
            // The menu carries the destination number in the high byte, so number 5 would be
            // expected as 1280.
            EXPECT_EQ (menus.shown[0].destinationValue, number << 8);
            EXPECT_EQ (menus.shown[0].mask, 0x3e00);
        }
    }
    return shown;
}

juce::Point<int> centre (const juce::Component& c) { return c.getBounds().getCentre(); }
} // namespace

// The tune value is (coarse + 64) * 256 + fine * 2. For 5 and -20 that is 69 * 256 - 40 = 17624.
// Fine adds -128 to 126, so neighbouring coarse steps do not overlap: coarse -1 ends at 16254 and
// coarse 0 starts at 16256. That is why each table row can be decoded back to the same pair.
TEST (OscillatorTune, EncodingAndDecoding)
{
    const struct
    {
        int coarse, fine, tune;
    } cases[] = {
        { 12, 0, 19456 }, { -63, -64, 128 }, { 63, 63, 32638 }, { 0, -1, 16382 }, { -1, 63, 16254 }, { 0, 0, 16384 }, { 5, -20, 17624 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (encodeTune (c.coarse, c.fine), c.tune) << c.coarse << " " << c.fine;
        const auto t = decodeTune (c.tune);
        EXPECT_EQ (t.coarse, c.coarse) << c.tune;
        EXPECT_EQ (t.fine, c.fine) << c.tune;
    }
    // Values from the instrument outside the range show the nearest end.
    for (const auto& [device, coarse, fine] : { std::tuple { 0, -63, -64 }, std::tuple { -5000, -63, -64 }, std::tuple { 40000, 63, 63 } })
    {
        // The lowest tune is 64 + 64 = 128 and the highest 127 * 256 + 126 = 32638, so 0 and -5000
        // land on the bottom pair and 40000 on the top one.
        EXPECT_EQ (decodeTune (device).coarse, coarse) << device;
        EXPECT_EQ (decodeTune (device).fine, fine) << device;
    }
}

// Covers binding in three stages: an unbound page leaves the sound alone, a bound one watches its
// slots in argument order, and the double-click values come from the sound's registered defaults
// instead of its current values.
TEST (OscillatorTune, BindingWatchesTheElevenSlotsAndSetsTheRegisteredDefaults)
{
    TuneFixture f (false);
    // Before binding, edits write nothing.
    const int tune = f.written (Sound_Osc1Tune), level = f.written (Sound_Osc1Level), keytrack = f.written (Sound_Osc1Keytrack);
    // Synchronous notification runs the page's handler inside setValue, so a wrong write would
    // already be in the sound when the checks below read it.
    f.page.coarseKnob.setValue (12, juce::sendNotificationSync);
    f.page.levelKnob.setValue (3, juce::sendNotificationSync);
    f.click (f.page.keytrackButton);
    EXPECT_EQ (f.written (Sound_Osc1Tune), tune);
    EXPECT_EQ (f.written (Sound_Osc1Level), level);
    EXPECT_EQ (f.written (Sound_Osc1Keytrack), keytrack);

    // The derived struct exists to reach the page's list of watched identifiers, which the test
    // cannot read from outside the class.
    struct Probe : OscillatorTunePanel
    {
        using OscillatorTunePanel::OscillatorTunePanel;
        const std::vector<juce::Identifier>& watched() const { return ids; }
    } probe (f.rig->processor(), &f.sound, false);
    bindSecond (probe);
    const std::vector<juce::Identifier> order = { Sound_Osc2Level,         Sound_Osc2Tune,     Sound_Osc2Waveform, Sound_Osc2PulseWidth,
                                                  Sound_Osc2SubOscillator, Sound_Osc2Detune,   Sound_Osc2PitchMod, Sound_Osc2Am,
                                                  Sound_Osc2Keytrack,      Sound_Osc2PwmSpeed, Sound_Osc2PwmDepth };
    EXPECT_EQ (probe.watched(), order);

    // The instrument's current values are not the double-click values.
    f.report (Sound_Osc1Tune, 19456);
    // Level 20, like coarse 12 and detune 6 around it, gives the page current values to pick up by
    // mistake if binding used them as defaults.
    f.report (Sound_Osc1Level, 20 << 8);
    f.report (Sound_Osc1Detune, 70 << 8);
    bindFirst (f.page);
    // Fails the test at once if the sound has no default for the identifier, instead of quietly
    // comparing with 0.
    const auto registered = [&] (const juce::Identifier& id)
    {
        int v = 0;
        EXPECT_TRUE (f.sound.getDefaultValue (id, v)) << id.toString();
        return v;
    };
    // The expected values use integer division, so the low byte is dropped before the cast to
    // double. A registered tune of 16384 would give 16384 / 256 - 64 = 0 for Coarse. Fine is
    // expected to return to 0 whatever the registered tune is.
    const struct
    {
        juce::Slider* control;
        double expected;
    } cases[] = {
        { &f.page.levelKnob, (double) (registered (Sound_Osc1Level) / 256) },
        { &f.page.coarseKnob, (double) (registered (Sound_Osc1Tune) / 256 - 64) },
        { &f.page.fineKnob, 0.0 },
        { &f.page.detuneKnob, (double) (registered (Sound_Osc1Detune) / 256 - 64) },
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE (c.control->isDoubleClickReturnEnabled()) << c.control->getName();
        EXPECT_EQ (c.control->getDoubleClickReturnValue(), c.expected) << c.control->getName();
    }

    // Bound to a tune the sound does not hold: Coarse and Fine keep the knobs' own double-click values.
    f.report (Sound_Osc1Tune, 16384 + 20 * 256);
    OscillatorTunePanel stray (f.rig->processor(), &f.sound, true);
    // The value 7 is a marker. The sound's tune was just set to 21504, which decodes to coarse 20,
    // so taking the current value instead would show up as a change from 7.
    stray.coarseKnob.setDoubleClickReturnValue (true, 7.0);
    stray.fineKnob.setDoubleClickReturnValue (true, 7.0);
    // The second argument, the tune slot, receives an LFO identifier in place of an oscillator
    // tune, while the other slots are bound as usual.
    stray.setParameterIds (Sound_Osc1Level, CV_Lfo1Speed, Sound_Osc1Waveform, Sound_Osc1PulseWidth, Sound_Osc1SubOscillator,
                           Sound_Osc1Detune, Sound_Osc1PitchMod, Sound_Osc1Am, Sound_Osc1Keytrack, Sound_Osc1PwmSpeed, Sound_Osc1PwmDepth);
    EXPECT_EQ (stray.coarseKnob.getDoubleClickReturnValue(), 7.0);
    EXPECT_EQ (stray.fineKnob.getDoubleClickReturnValue(), 7.0);
}

// Each row goes through both directions. Detune 32512 shows 32512 / 256 - 64 = 63, and turning it
// to 10 writes (10 + 64) * 256 = 18944. Level, PWM speed and PWM depth have no offset, so level 64
// writes 16384.
TEST (OscillatorTune, KnobsBothWays)
{
    TuneFixture f;
    auto& p = f.page;
    // {knob, identifier, device value, shown value, value turned to, value written}
    const struct
    {
        BaseKnob* knob;
        const juce::Identifier* id;
        int device, shown, turnedTo, writtenValue;
    } cases[] = {
        { &p.levelKnob, &Sound_Osc1Level, 25600, 100, 64, 16384 },        { &p.levelKnob, &Sound_Osc1Level, 32512, 127, 0, 0 },
        { &p.detuneKnob, &Sound_Osc1Detune, 16384, 0, -64, 0 },           { &p.detuneKnob, &Sound_Osc1Detune, 32512, 63, 10, 18944 },
        { &p.pwmSpeedKnob, &Sound_Osc1PwmSpeed, 2560, 10, 127, 32512 },   { &p.pwmDepthKnob, &Sound_Osc1PwmDepth, 12800, 50, 1, 256 },
        { &p.pulseWidthKnob, &Sound_Osc1PulseWidth, 0, -64, -10, 13824 },
    };
    for (const auto& c : cases)
    {
        // Reporting first gives the knob a known position, so the later setValue is a real change
        // and its handler runs.
        f.report (*c.id, c.device);
        EXPECT_EQ ((int) c.knob->getValue(), c.shown) << c.id->toString() << " " << c.device;
        c.knob->setValue (c.turnedTo, juce::sendNotificationSync);
        EXPECT_EQ (f.written (*c.id), c.writtenValue) << c.id->toString() << " " << c.turnedTo;
        EXPECT_FLOAT_EQ (c.knob->highlight, 1.0f) << "a user edit lights " << c.id->toString();
    }
    // Relies on the pulse width row being last in the table, which leaves the knob at -10.
    EXPECT_EQ (p.display.getValue(), -10) << "the Pulse Width knob moves the display";

    // A device pulse width reaches both the display and the knob.
    f.report (Sound_Osc1PulseWidth, 30 << 8);
    // 30 - 64 = -34.
    EXPECT_EQ (p.display.getValue(), -34);
    EXPECT_EQ ((int) p.pulseWidthKnob.getValue(), -34);

    // Coarse and Fine write one tune together.
    f.report (Sound_Osc1Tune, 16382);
    // 16382 is two below the centre value 16384, and one fine step is worth 2, so this is coarse 0
    // with fine -1 and not coarse -1.
    EXPECT_EQ ((int) p.coarseKnob.getValue(), 0);
    EXPECT_EQ ((int) p.fineKnob.getValue(), -1);
    // Fine is cleared first and Coarse moved second. The final write must combine the new coarse
    // with the fine already on the other knob: 76 * 256 + 0 = 19456.
    p.fineKnob.setValue (0, juce::sendNotificationSync);
    p.coarseKnob.setValue (12, juce::sendNotificationSync);
    EXPECT_EQ (f.written (Sound_Osc1Tune), 19456);
    p.fineKnob.setValue (-64, juce::sendNotificationSync);
    p.coarseKnob.setValue (-63, juce::sendNotificationSync);
    EXPECT_EQ (f.written (Sound_Osc1Tune), 128);
    // Fine is still at -64 here, so a coarse of -64 would encode to 0 * 256 - 128, a negative
    // tune. The knob's range stops one step earlier to rule that out.
    p.coarseKnob.setValue (-64, juce::sendNotificationSync);
    EXPECT_EQ ((int) p.coarseKnob.getValue(), -63) << "Coarse ends at -63";
    f.report (Sound_Osc1Tune, 16254);
    // 16254 is 63 * 256 + 126, the top of coarse -1, with the fine part at its maximum.
    EXPECT_EQ ((int) p.coarseKnob.getValue(), -1);
    EXPECT_EQ ((int) p.fineKnob.getValue(), 63);

    // The pitch modulation slot is watched for its menu only.
    p.onDataChanged (&f.sound, Sound_Osc1PitchMod, 1234);
    // Read as a tune, 1234 would have moved Coarse to -59.
    EXPECT_EQ ((int) p.coarseKnob.getValue(), -1);
}

// The display's slider and the knob are two views of one parameter. Moving either must update the
// other and store the same encoding: 20 becomes 84 * 256 = 21504 and -10 becomes 54 * 256 = 13824.
TEST (OscillatorTune, DisplayAndPulseWidthKnobFollowEachOther)
{
    TuneFixture f;
    f.page.display.slider.setValue (20, juce::sendNotificationSync);
    EXPECT_EQ ((int) f.page.pulseWidthKnob.getValue(), 20);
    EXPECT_EQ (f.written (Sound_Osc1PulseWidth), 21504);
    f.page.pulseWidthKnob.setValue (-10, juce::sendNotificationSync);
    EXPECT_EQ (f.page.display.getValue(), -10);
    // The display's inner slider is checked as well as its value, because the slider is what the
    // user drags next.
    EXPECT_EQ ((int) f.page.display.slider.getValue(), -10);
    EXPECT_EQ (f.written (Sound_Osc1PulseWidth), 13824);
}

TEST (OscillatorTune, WaveformAndSubOscillatorRows)
{
    TuneFixture f;
    auto& row = f.page.waveformRow;
    // 0..1792 select the row's button without a broadcast back.
    for (int w : { 0, 3, 7 })
    {
        f.report (Sound_Osc1Waveform, w << 8);
        // A broadcast caused by the selection would arrive later as a message, so pending messages
        // are delivered before the state is compared.
        EXPECT_TRUE (deliverPostedMessages());
        EXPECT_EQ (row.getSelectedIndex(), w);
        EXPECT_EQ (f.page.display.getWaveform(), w);
        // Walks all buttons to show that the earlier selection was released, not just that the new
        // one was set.
        for (int k = 0; k < SelectOscillatorWaveform::numWaveforms; ++k)
            EXPECT_EQ (row.buttons[(size_t) k]->getToggleState(), k == w) << w << " " << k;
        EXPECT_EQ (f.written (Sound_Osc1Waveform), w << 8);
    }
    // 2048 (index 8) from the instrument changes only the display.
    f.page.onDataChanged (&f.sound, Sound_Osc1Waveform, 2048);
    EXPECT_EQ (f.page.display.getWaveform(), 8);
    // The row keeps index 7 from the loop's last pass, since index 8 has no button to select.
    EXPECT_EQ (row.getSelectedIndex(), 7);
    EXPECT_TRUE (row.buttons[7]->getToggleState());

    // A click writes the index and shows it.
    f.click (*row.buttons[4]);
    // Index 4 is stored in the high byte: 4 * 256 = 1024.
    EXPECT_EQ (f.written (Sound_Osc1Waveform), 1024);
    EXPECT_EQ (f.page.display.getWaveform(), 4);

    auto& sub = f.page.subRow;
    EXPECT_EQ (sub.getButtonBounds().getWidth(), 38);
    EXPECT_EQ (sub.getButtonBounds().getHeight(), 20);
    // The change is handed straight to onDataChanged and not through report, so the sound's stored
    // value is left alone and a write back by the page can be told from it.
    const int before = f.written (Sound_Osc1SubOscillator);
    f.page.onDataChanged (&f.sound, Sound_Osc1SubOscillator, 768);
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (sub.selectedIndex, 3);
    for (int i = 0; i < sub.getNumButtons(); ++i)
        EXPECT_EQ (sub.getChoice (i)->getToggleState(), i == 3) << i;
    EXPECT_EQ (f.written (Sound_Osc1SubOscillator), before) << "no broadcast back";
    // The sub oscillator choices use the same encoding as the waveforms, so choice 1 stores 256
    // and choice 4 stores 1024.
    f.click (*sub.getChoice (1));
    EXPECT_EQ (f.written (Sound_Osc1SubOscillator), 256);
    f.click (*sub.getChoice (4));
    EXPECT_EQ (f.written (Sound_Osc1SubOscillator), 1024);
}

TEST (OscillatorTune, KeytrackAndAmButtons)
{
    TuneFixture f;
    for (const auto& [button, id] :
         { std::pair { &f.page.keytrackButton, &Sound_Osc1Keytrack }, std::pair { &f.page.amButton, &Sound_Osc1Am } })
    {
        EXPECT_TRUE (button->vertical) << "label above";
        // Starts from off, so the first click must switch on and the second off.
        f.report (*id, 0);
        f.click (*button);
        EXPECT_EQ (f.written (*id), 256) << id->toString();
        f.click (*button);
        EXPECT_EQ (f.written (*id), 0) << id->toString();
        f.report (*id, 256);
        EXPECT_TRUE (button->getToggleState());
        // One below 256 still has a high byte of 0, so it counts as off. The common page's buttons
        // differ: there a device value of 1 is already on.
        f.report (*id, 255);
        EXPECT_FALSE (button->getToggleState());
        // A click would have stored 0 or 256, so an untouched 255 proves that showing the state
        // did not write.
        EXPECT_EQ (f.written (*id), 255) << "shown without a write";
    }
}

TEST (OscillatorTune, FeedbackModeNamesWaveformSix)
{
    TuneFixture f;
    // The fixture's page was built with true as its last constructor argument and this one with
    // false. With both waveforms at 6 * 256 = 1536, the two displays give that index different
    // names.
    OscillatorTunePanel second (f.rig->processor(), &f.sound, false);
    bindSecond (second);
    f.report (Sound_Osc1Waveform, 6 << 8);
    f.report (Sound_Osc2Waveform, 6 << 8);
    EXPECT_EQ (f.page.display.waveformText(), "Filter 1 Feedback");
    EXPECT_EQ (second.display.waveformText(), "Neighbour");
    EXPECT_EQ (f.page.display.getTooltip(), "Click and drag horizontally to change pulse width.");
    EXPECT_EQ (f.page.coarseKnob.getComponentID(), "CoarseTune");
    EXPECT_EQ (f.page.coarseKnob.name, "Coarse");
}

// Right clicks resolve to the parameter a modulation can target, so Coarse and Fine both lead to
// pitch modulation and not to tune. The display is split by height: offsets up to 19 pixels from
// its top mean waveform, and from 20 on pulse width. The waveform row and the captions have no
// target.
TEST (OscillatorTune, RightClickOrder)
{
    TuneFixture f;
    auto& p = f.page;
    const auto d = p.display.getBounds();
    const int shown = expectRightClicks (p, f.sound,
                                         { { centre (p.coarseKnob), Sound_Osc1PitchMod },
                                           { centre (p.fineKnob), Sound_Osc1PitchMod },
                                           { centre (p.detuneKnob), Sound_Osc1Detune },
                                           { centre (p.subRow), Sound_Osc1SubOscillator },
                                           { centre (p.levelKnob), Sound_Osc1Level },
                                           { centre (p.pulseWidthKnob), Sound_Osc1PulseWidth },
                                           { centre (p.pwmSpeedKnob), Sound_Osc1PwmSpeed },
                                           { centre (p.pwmDepthKnob), Sound_Osc1PwmDepth },
                                           { centre (p.keytrackButton), Sound_Osc1Keytrack },
                                           { centre (p.amButton), Sound_Osc1Am },
                                           { { d.getCentreX(), d.getY() + 19 }, Sound_Osc1Waveform },
                                           { { d.getCentreX(), d.getY() + 20 }, Sound_Osc1PulseWidth },
                                           { centre (p.waveformRow), {} },
                                           { centre (p.coarseCaption), {} },
                                           { centre (p.levelCaption), {} } });
    // Twelve of the fifteen points have a target. Without this minimum the helper would also pass
    // if no parameter had a destination number, since it would then expect no menus at all.
    EXPECT_GE (shown, 10) << "the controls' parameters carry destination numbers";
}

TEST (OscillatorTune, HighlightsFadeOnTheTimerStep)
{
    TuneFixture f;
    // If each step takes 1/30 off, as the first one does below, 30 steps empty a full highlight
    // and 40 leave room for rounding.
    for (int i = 0; i < 40; ++i)
        f.page.fadeHighlights();
    EXPECT_EQ (f.page.fadeHighlights(), 0);
    // The casts give the braced list a single element type, which the loop needs when the knobs
    // are of different classes.
    for (auto* k : { static_cast<BaseKnob*> (&f.page.coarseKnob), static_cast<BaseKnob*> (&f.page.fineKnob),
                     static_cast<BaseKnob*> (&f.page.detuneKnob), static_cast<BaseKnob*> (&f.page.pulseWidthKnob),
                     static_cast<BaseKnob*> (&f.page.pwmSpeedKnob), static_cast<BaseKnob*> (&f.page.pwmDepthKnob),
                     static_cast<BaseKnob*> (&f.page.levelKnob) })
        k->highlight = 1.0f;
    // The return value counts the knobs that were still lit, here all seven.
    EXPECT_EQ (f.page.fadeHighlights(), 7);
    EXPECT_NEAR (f.page.levelKnob.highlight, 1.0f - 1.0f / 30.0f, 1e-6);
    EXPECT_EQ (f.page.getTimerInterval(), 0) << "stopped by the fixture";
    // A panel outside the fixture keeps its timer. At 33 ms a step and 1/30 per step, a highlight
    // takes about one second to go out.
    OscillatorTunePanel running (f.rig->processor(), &f.sound, true);
    EXPECT_EQ (running.getTimerInterval(), 33);
}

// Both settings are tried, so a knob that merely started in the right state cannot pass.
TEST (OscillatorTune, KnobsFollowTheMouseWheelPreference)
{
    TuneFixture f;
    for (bool on : { true, false })
    {
        f.rig->preferences->setSliderMouseWheel (on);
        // The preference reaches the knobs with a delay, so the test waits up to 2000 ms for the
        // level knob before it looks at the other six.
        waitUntil ([&] { return f.page.levelKnob.isScrollWheelEnabled() == on; }, 2000);
        for (auto* k : { static_cast<BaseKnob*> (&f.page.coarseKnob), static_cast<BaseKnob*> (&f.page.fineKnob),
                         static_cast<BaseKnob*> (&f.page.detuneKnob), static_cast<BaseKnob*> (&f.page.pulseWidthKnob),
                         static_cast<BaseKnob*> (&f.page.pwmSpeedKnob), static_cast<BaseKnob*> (&f.page.pwmDepthKnob) })
            EXPECT_EQ (k->isScrollWheelEnabled(), on) << k->getName();
    }
}

// Level is anchored to the right edge: 900 - 8 - 56 = 836. The other columns start at 208 and are
// 78 wide, so the eighth, AM, begins at 208 + 7 * 78 = 754 and ends at 832, just before Level.
TEST (OscillatorTune, Layout)
{
    TuneFixture f;
    auto& p = f.page;
    expectBounds (p.waveformRow, { 8, 8, 188, 20 }, "waveform row");
    expectBounds (p.display, { 16, 28, 172, 44 }, "display");
    expectBounds (p.subRow, { 12, 72, 184, 20 }, "sub oscillator row");
    expectBounds (p.coarseCaption, { 208, 14, 78, 20 }, "Coarse Tune caption");
    expectBounds (p.coarseKnob, { 208, 34, 78, 54 }, "Coarse Tune knob");
    expectBounds (p.fineKnob, { 286, 34, 78, 54 }, "Fine Tune knob");
    expectBounds (p.pwmDepthCaption, { 598, 14, 78, 20 }, "PWM Depth caption");
    expectBounds (p.keytrackButton, { 676, 14, 78, 54 }, "Keytrack");
    expectBounds (p.amButton, { 754, 14, 78, 54 }, "AM");
    expectBounds (p.levelCaption, { 836, 14, 56, 20 }, "Level caption");
    expectBounds (p.levelKnob, { 836, 34, 56, 54 }, "Level knob");
    // The backdrop reaches from the top of the waveform row to the bottom of the sub oscillator
    // row, 8 to 92.
    EXPECT_EQ (p.backdropArea(), juce::Rectangle<int> (8, 8, 188, 84));

    // Narrower: the columns get what remains before Level, down to 0; nothing is negative.
    p.setSize (600, 100);
    // Level moves to 600 - 64 = 536. PWM Speed still starts at 520 and is cut to the 16 pixels
    // before it, and AM, further right, has nothing left.
    expectBounds (p.levelKnob, { 536, 34, 56, 54 }, "narrow Level");
    EXPECT_EQ (p.pwmSpeedKnob.getBounds(), juce::Rectangle<int> (520, 34, 16, 54));
    EXPECT_EQ (p.amButton.getWidth(), 0);
    // Sizes below the fixed margins and column starts make plain subtraction go negative, so the
    // layout has to stop each width and height at 0.
    for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (30, 20), juce::Point<int> (250, 60) })
    {
        p.setSize (size.x, size.y);
        for (auto* child : p.getChildren())
            EXPECT_TRUE (child->getWidth() >= 0 && child->getHeight() >= 0) << size.toString() << " " << child->getBounds().toString();
    }
}

// Nothing is reported or bound before the checks, so the watch list, the OFF texts and the running
// timer must all come from the constructor.
TEST (OscillatorCommonPage, WatchesItsFifteenIdentifiersFromConstruction)
{
    CommonFixture f;
    struct Probe : OscillatorCommon
    {
        using OscillatorCommon::OscillatorCommon;
        const std::vector<juce::Identifier>& watched() const { return ids; }
    } probe (f.rig->processor(), &f.sound);
    const std::vector<juce::Identifier> order = {
        Sound_NoiseSampleAndHold, Sound_NoiseFade,    Sound_NoiseLevel,     Sound_NoiseColor,      Sound_OscVibratoSpeed,
        Sound_OscVibratoDepth,    Sound_OscBendDepth, Sound_OscSlideTime,   Sound_OscillatorDrift, Sound_OscSyncMode,
        Sound_OscSyncAmount,      Sound_OscNoteSync,  Sound_OscVibratoFade, Sound_LegatoMode,      Sound_PortamentoMode,
    };
    EXPECT_EQ (probe.watched(), order);
    EXPECT_EQ (probe.portamentoCombo.getText(), "OFF");
    EXPECT_EQ (probe.syncCombo.getText(), "OFF");
    EXPECT_EQ (probe.getTimerInterval(), 33);
    juce::StringArray items;
    for (int i = 0; i < probe.syncCombo.getNumItems(); ++i)
        items.add (juce::String (probe.syncCombo.getItemId (i)) + " " + probe.syncCombo.getItemText (i));
    // Item IDs start at 1 because a JUCE combo box uses 0 for "nothing selected". The parameter
    // index is therefore the ID minus 1.
    EXPECT_EQ (items.joinIntoString (", "), "1 OFF, 2 1->2, 3 2->1, 4 METAL");
    EXPECT_EQ (probe.portamentoCombo.getNumItems(), 3);
    EXPECT_EQ (probe.portamentoCombo.getItemText (2), "LEGATO");
}

// The two combos encode differently. Portamento stores the index as it is, while sync stores it
// times 256, so ID 2 writes 1 in the first and 256 in the second.
TEST (OscillatorCommonPage, CombosBothWays)
{
    CommonFixture f;
    auto& p = f.page;
    f.report (Sound_PortamentoMode, 2);
    EXPECT_EQ (p.portamentoCombo.getText(), "LEGATO");
    EXPECT_EQ (f.written (Sound_PortamentoMode), 2) << "shown without a write";
    p.portamentoCombo.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (f.written (Sound_PortamentoMode), 1) << "plain, not shifted";

    f.report (Sound_OscSyncMode, 768);
    EXPECT_EQ (p.syncCombo.getText(), "METAL");
    EXPECT_EQ (f.written (Sound_OscSyncMode), 768);
    p.syncCombo.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (f.written (Sound_OscSyncMode), 256);

    // Nothing selected is no choice: nothing is written.
    p.portamentoCombo.setSelectedId (0, juce::sendNotificationSync);
    // With ID 0, the "ID minus 1" step would give -1 for portamento and -256 for sync, so the page
    // must leave the sound unchanged.
    p.syncCombo.setSelectedId (0, juce::sendNotificationSync);
    EXPECT_EQ (f.written (Sound_PortamentoMode), 1);
    EXPECT_EQ (f.written (Sound_OscSyncMode), 256);
}

// The stored "on" value depends on the parameter, 256 for restart and 1 for drift and legato, but
// for showing the state both 1 and 256 count as on for all three.
TEST (OscillatorCommonPage, ButtonsBothWays)
{
    CommonFixture f;
    auto& p = f.page;
    // {button, identifier, written on}
    const struct
    {
        LabeledOnOffButton* button;
        const juce::Identifier* id;
        int on;
    } cases[] = { { &p.restartButton, &Sound_OscNoteSync, 256 },
                  { &p.driftButton, &Sound_OscillatorDrift, 1 },
                  { &p.legatoButton, &Sound_LegatoMode, 1 } };
    for (const auto& c : cases)
    {
        EXPECT_TRUE (c.button->vertical);
        f.report (*c.id, 0);
        EXPECT_FALSE (c.button->getToggleState());
        f.click (*c.button);
        EXPECT_EQ (f.written (*c.id), c.on) << c.id->toString();
        f.click (*c.button);
        EXPECT_EQ (f.written (*c.id), 0) << c.id->toString();
        for (int device : { 1, 256 })
        {
            // The button is put back to off before each device value; otherwise the second value
            // would find it already on and prove nothing.
            f.report (*c.id, 0);
            f.report (*c.id, device);
            EXPECT_TRUE (c.button->getToggleState()) << c.id->toString() << " " << device;
        }
    }
}

// Same round trip as on the tune page, now with both ends of Bend Depth: 0 shows -64 and 32512
// shows 63. Colour 19200 shows 75 - 64 = 11, and noise fade 20 writes 84 * 256 = 21504.
TEST (OscillatorCommonPage, KnobsBothWays)
{
    CommonFixture f;
    auto& p = f.page;
    // {knob, identifier, device value, shown value, value turned to, value written}
    const struct
    {
        BaseKnob* knob;
        const juce::Identifier* id;
        int device, shown, turnedTo, writtenValue;
    } cases[] = {
        { &p.vibratoSpeedKnob, &Sound_OscVibratoSpeed, 25600, 100, 1, 256 },
        { &p.vibratoDepthKnob, &Sound_OscVibratoDepth, 256, 1, 127, 32512 },
        { &p.vibratoFadeSlider, &Sound_OscVibratoFade, 16384, 0, -64, 0 },
        { &p.bendDepthKnob, &Sound_OscBendDepth, 0, -64, 63, 32512 },
        { &p.bendDepthKnob, &Sound_OscBendDepth, 32512, 63, -64, 0 },
        { &p.slideTimeKnob, &Sound_OscSlideTime, 8192, 32, 10, 2560 },
        { &p.syncAmountKnob, &Sound_OscSyncAmount, 12800, 50, 0, 0 },
        { &p.sampleAndHoldKnob, &Sound_NoiseSampleAndHold, 512, 2, 64, 16384 },
        { &p.colorKnob, &Sound_NoiseColor, 19200, 11, -10, 13824 },
        { &p.noiseFadeSlider, &Sound_NoiseFade, 8192, -32, 20, 21504 },
        { &p.noiseLevelKnob, &Sound_NoiseLevel, 32512, 127, 100, 25600 },
    };
    for (const auto& c : cases)
    {
        f.report (*c.id, c.device);
        EXPECT_EQ ((int) c.knob->getValue(), c.shown) << c.id->toString() << " " << c.device;
        c.knob->setValue (c.turnedTo, juce::sendNotificationSync);
        EXPECT_EQ (f.written (*c.id), c.writtenValue) << c.id->toString() << " " << c.turnedTo;
        EXPECT_FLOAT_EQ (c.knob->highlight, 1.0f) << "a user edit lights " << c.id->toString();
    }
    // Puts out the highlights left by the edits above, so that the count below starts from none.
    for (int i = 0; i < 40; ++i)
        p.fadeHighlights();
    EXPECT_EQ (p.fadeHighlights(), 0);
    for (const auto& c : cases)
        c.knob->highlight = 1.0f;
    // The table has eleven rows but Bend Depth appears twice, so ten different knobs are lit.
    EXPECT_EQ (p.fadeHighlights(), 10) << "the ten knobs and sliders fade";
}

TEST (OscillatorCommonPage, KnobsKeepTheirOwnMouseWheelSetting)
{
    CommonFixture f;
    OscillatorTunePanel other (f.rig->processor(), &f.sound, true); // its knobs show when the preference has been told
    BaseKnob* knobs[] = { &f.page.vibratoSpeedKnob, &f.page.bendDepthKnob, &f.page.noiseFadeSlider, &f.page.noiseLevelKnob };
    // One knob is switched on by hand, so a page that did follow the preference would be caught
    // when it goes to false.
    f.page.bendDepthKnob.setScrollWheelEnabled (true);
    std::vector<bool> own;
    // The starting states are recorded and not assumed, because what matters is that they do not
    // change.
    for (auto* k : knobs)
        own.push_back (k->isScrollWheelEnabled());
    for (bool on : { true, false, true })
    {
        f.rig->preferences->setSliderMouseWheel (on);
        // The tune panel's knob is the witness that the preference has gone out. Without it,
        // unchanged knobs might only mean that the news had not arrived yet.
        EXPECT_TRUE (waitUntil ([&] { return other.levelKnob.isScrollWheelEnabled() == on; }, 2000));
        // Flushes what is still queued, so a late change to this page's knobs would land before
        // the comparison.
        EXPECT_TRUE (deliverPostedMessages());
        for (size_t i = 0; i < own.size(); ++i)
            EXPECT_EQ (knobs[i]->isScrollWheelEnabled(), own[i]) << knobs[i]->getName() << " preference " << on;
    }
}

TEST (OscillatorCommonPage, RightClickOrder)
{
    CommonFixture f;
    auto& p = f.page;
    int number = 0;
    // An assertion that ends the test, because the last check, a target without a menu, makes
    // sense only while this parameter has no destination number.
    ASSERT_FALSE (f.sound.getModulationDestination (Sound_PortamentoMode, number) && number >= 0)
        << "the portamento mode has no modulation destination number";
    EXPECT_EQ (p.findRightClickTarget (centre (p.portamentoCombo)), Sound_PortamentoMode);
    const std::vector<std::pair<juce::Point<int>, juce::Identifier>> cases = {
        { centre (p.vibratoFadeSlider), Sound_OscVibratoFade },
        { centre (p.bendDepthKnob), Sound_OscBendDepth },
        { centre (p.vibratoSpeedKnob), Sound_OscVibratoSpeed },
        { centre (p.vibratoDepthKnob), Sound_OscVibratoDepth },
        { centre (p.slideTimeKnob), Sound_OscSlideTime },
        { centre (p.legatoButton), Sound_LegatoMode },
        { centre (p.restartButton), Sound_OscNoteSync },
        { centre (p.driftButton), Sound_OscillatorDrift },
        { centre (p.syncAmountKnob), Sound_OscSyncAmount },
        { centre (p.sampleAndHoldKnob), Sound_NoiseSampleAndHold },
        { centre (p.colorKnob), Sound_NoiseColor },
        { centre (p.noiseLevelKnob), Sound_NoiseLevel },
        { centre (p.noiseFadeSlider), Sound_NoiseFade },
        { centre (p.vibratoTitle), {} },
        { centre (p.slideTimeCaption), {} },
        { centre (p.sampleAndHoldCaption), {} },
        { centre (p.portamentoCombo), Sound_PortamentoMode },
        { centre (p.syncCombo), Sound_OscSyncMode },
    };
    // Fifteen of the eighteen points have a target, and at least eight must open a menu, so the
    // helper cannot pass by expecting none.
    EXPECT_GE (expectRightClicks (p, f.sound, cases), 8) << "the knobs' parameters carry destination numbers";

    // The combo has a target, as checked above, yet the press opens nothing: finding a parameter
    // and having a menu for it are separate conditions.
    MenuRecorder menus (p);
    pressAt (p, centre (p.portamentoCombo));
    EXPECT_TRUE (menus.shown.empty()) << "no destination number, no menu";
}

// The four titles span the width between 8 pixel margins, with Noise ending at 672 + 220 = 892.
// Knobs run from 48 to 112, which leaves the same margin at the bottom of the 120 pixel page.
TEST (OscillatorCommonPage, Layout)
{
    CommonFixture f;
    auto& p = f.page;
    expectBounds (p.vibratoTitle, { 8, 8, 158, 20 }, "VIBRATO");
    expectBounds (p.slideTitle, { 168, 8, 252, 20 }, "SLIDE");
    expectBounds (p.syncTitle, { 420, 8, 252, 20 }, "SYNC");
    expectBounds (p.noiseTitle, { 672, 8, 220, 20 }, "NOISE");
    expectBounds (p.vibratoSpeedCaption, { 8, 28, 52, 20 }, "Speed caption");
    expectBounds (p.vibratoFadeSlider, { 112, 48, 52, 64 }, "vibrato Fade");
    expectBounds (p.bendDepthKnob, { 168, 48, 62, 64 }, "Bend Depth");
    expectBounds (p.legatoButton, { 284, 28, 54, 54 }, "Legato");
    // Combos 70 x 21 centred on their Mode columns, top 48 + (104 - 40 - 21) / 2 - 5 = 64.
    expectBounds (p.portamentoCombo, { 339, 64, 70, 21 }, "portamento combo");
    // The caption is wider than its knob and shares its centre, 418 + 36 = 420 + 34 = 454, so it
    // sticks out by 2 pixels on each side.
    expectBounds (p.syncAmountCaption, { 418, 28, 72, 20 }, "Sync Amount caption");
    expectBounds (p.syncAmountKnob, { 420, 48, 68, 64 }, "Sync Amount");
    expectBounds (p.restartButton, { 488, 28, 54, 54 }, "Osc. Restart");
    expectBounds (p.driftButton, { 546, 28, 54, 54 }, "Osc. Drift");
    expectBounds (p.syncCombo, { 592, 64, 70, 21 }, "sync combo");
    expectBounds (p.sampleAndHoldCaption, { 664, 28, 74, 20 }, "Sample & Hold caption");
    expectBounds (p.sampleAndHoldKnob, { 674, 48, 54, 64 }, "Sample & Hold");
    expectBounds (p.noiseLevelKnob, { 836, 48, 54, 64 }, "noise Level");
    // This page has no backdrop, unlike the tune page.
    EXPECT_TRUE (p.backdropArea().isEmpty());

    for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (30, 20), juce::Point<int> (400, 60) })
    {
        p.setSize (size.x, size.y);
        for (auto* child : p.getChildren())
            EXPECT_TRUE (child->getWidth() >= 0 && child->getHeight() >= 0) << size.toString() << " " << child->getBounds().toString();
    }
}

TEST (OscillatorCommonPage, TitleDrawsItsTextBetweenTwoLines)
{
    houseLookAndFeel();
    OscillatorCommon::Title title ("VIBRATO");
    title.setSize (158, 20);
    const auto text = title.textArea();
    // The width is rounded up so that the last letter's fraction of a pixel still fits inside the
    // text box.
    const int t = (int) std::ceil (OscillatorCommon::Title::titleFont().getStringWidthFloat ("VIBRATO"));
    EXPECT_EQ (text, juce::Rectangle<int> ((158 - t) / 2, 0, t, 20));
    EXPECT_EQ (OscillatorCommon::Title::titleFont().getTypefaceName(), "Grotesk Text 75");
    const auto image = RenderHarness::snapshot (title, 158, 20);
    const juce::Colour line (0xff787878);
    const int d = text.getX();
    // Both lines, two pixels thick at half height, with 4 px gaps at the ends and beside the text.
    for (auto at : { juce::Point<int> (4, 9), juce::Point<int> (4, 10), juce::Point<int> (d - 5, 10), juce::Point<int> (d + t + 4, 9),
                     juce::Point<int> (153, 10) })
        EXPECT_LE (RenderHarness::channelDistance (image.getPixelAt (at.x, at.y), line), 4) << at.toString();
    // These points lie just outside the lines: columns 2 and 155 in the end gaps, rows 8 and 11
    // above and below, and d - 3 and d + t + 2 in the gaps beside the text. Together with the
    // points above they fix the thickness and the ends.
    for (auto at : { juce::Point<int> (2, 9), juce::Point<int> (4, 8), juce::Point<int> (4, 11), juce::Point<int> (d - 3, 10),
                     juce::Point<int> (d + t + 2, 9), juce::Point<int> (155, 10) })
        EXPECT_GT (RenderHarness::channelDistance (image.getPixelAt (at.x, at.y), line), 4) << at.toString();
    // The text itself is drawn in the title colour somewhere inside its box.
    bool inked = false;
    // An alpha above 128 counts as ink, so faint smoothed edges alone do not pass. Both loops stop
    // at the first such pixel.
    for (int x = d; x < d + t && !inked; ++x)
        for (int y = 0; y < 20 && !inked; ++y)
            inked = image.getPixelAt (x, y).getAlpha() > 128;
    EXPECT_TRUE (inked);
}

// Renders both pages in a fixed state and compares them with stored pictures. A few single pixels
// are checked first, so a missing backdrop or line is reported by name and not just as a picture
// mismatch.
TEST (OscillatorPagesPictures, TunePagesAndCommonPage)
{
    TuneFixture f;
    f.sound.setValueFromMachine (Sound_Osc1Waveform, 1 << 8, false);
    // Shown as 90 - 64 = 26, off centre, so the picture depends on the pulse width.
    f.sound.setValueFromMachine (Sound_Osc1PulseWidth, 90 << 8, false);
    f.sound.setValueFromMachine (Sound_Osc1SubOscillator, 2 << 8, false);
    f.sound.setValueFromMachine (Sound_Osc1Keytrack, 256, false);
    f.page.setHue (14);
    const auto tune = pictureOf (f.page, *f.rig, 900, 100);
    const auto shade = houseLookAndFeel().getHueShades (14).darkest;
    // Columns 10 and rows 50 and 90 are inside the backdrop, which covers 8 to 196 across and 8 to
    // 92 down. The points (4, 4) and (198, 50) below are just outside it.
    EXPECT_LE (RenderHarness::channelDistance (tune.getPixelAt (10, 50), shade), 4) << "the backdrop";
    EXPECT_LE (RenderHarness::channelDistance (tune.getPixelAt (10, 90), shade), 4) << "the backdrop";
    EXPECT_GT (RenderHarness::channelDistance (tune.getPixelAt (4, 4), shade), 4);
    EXPECT_GT (RenderHarness::channelDistance (tune.getPixelAt (198, 50), shade), 4);
    expectMatchesGolden (tune, "VessikOsc1Panel");

    OscillatorCommon common (f.rig->processor(), &f.sound);
    // Set after the page is built, so the picture also depends on the page taking up later
    // changes: METAL in the sync combo and restart switched on.
    f.sound.setValueFromMachine (Sound_OscSyncMode, 3 << 8, false);
    f.sound.setValueFromMachine (Sound_OscNoteSync, 256, false);
    common.setHue (14);
    const auto picture = pictureOf (common, *f.rig, 900, 120);
    // The title sits at (8, 8) and its line begins at (4, 9) inside it, which makes (12, 17) the
    // line's first pixel on the page.
    EXPECT_LE (RenderHarness::channelDistance (picture.getPixelAt (12, 17), juce::Colour (0xff787878)), 4) << "the VIBRATO line";
    expectMatchesGolden (picture, "VessikOscCommonPanel");
}
} // namespace tltest
