/*
 * Edits the amp settings of one track's sound: envelope, effect sends, overdrive, pan and volume.
 * Stored values reach the controls through onDataChanged, which sets them silently; user edits
 * come back through the slider, knob, button and graph callbacks, which call setValue. Envelope
 * times and pan use only the high byte of the stored number, whereas sends, overdrive and volume
 * use the whole of it. A timer adds the live modulation ranges and fades the highlights.
 * setParameterIds must be called after construction, as the listener starts with no identifiers.
 */
#include "gui_faltrum/AmpPanel.h"

#include "faltrum_storage/FaltrumParameterIds.h"
#include "gui_faltrum/ModulationRanges.h"
#include "gui_machine/LookAndFeelZandorix.h"
#include "plugin_base/Faltrum/FaltrumAudioProcessor.h"

#include <algorithm>

namespace Faltrum
{
namespace
{
// Stops a page smaller than its margins from producing negative sizes.
int nn (int v) { return std::max (0, v); }

// Whatever the page's own hue, its colours are these.
constexpr int ampHue = 13;

// Runs on every timer tick, so an unchanged range returns early and costs no repaint. The exact
// float comparison is enough, as it only looks for a repeat of the same reading.
void setKnobRange (BaseKnob& knob, std::pair<float, float> range)
{
    if (knob.modulationStart == range.first && knob.modulationEnd == range.second)
        return;
    knob.modulationStart = range.first;
    knob.modulationEnd = range.second;
    knob.repaint();
}

void setSliderRange (DrawnRotarySlider& s, std::pair<float, float> range)
{
    if (s.modulationOffsetA == range.first && s.modulationOffsetB == range.second)
        return;
    s.modulationOffsetA = range.first;
    s.modulationOffsetB = range.second;
    s.repaint();
}
} // namespace

// The data listener is given an empty identifier list, so no values arrive until setParameterIds
// adds them. The track number is clamped before it is used to read modulation.
AmpPanel::AmpPanel (FaltrumAudioProcessor& p, MachineDataObject& soundToEdit, int track)
    : MachineDataObject::Listener<int, MachineDataObject> (&p, &soundToEdit, {}),
      volume (std::make_unique<UniHighResKnob> ("Amp")),
      delay (std::make_unique<CircleSlider>()),
      reverb (std::make_unique<CubeSlider>()),
      processor (p),
      sound (soundToEdit),
      trackIndex (juce::jlimit (0, numTracks - 1, track)),
      menu (&p.getKit(), 0xffff, trackIndex)
{
    graph.setTooltip ("Click and drag to edit the control points of the envelope.");
    decayInf.setTooltip ("Enable or disable infinite decay time.");
    releaseInf.setTooltip ("Enable or disable infinite release time.");
    reset.setTooltip ("Enable or disable reset of the envelope on note trig.");
    for (auto* b : { &decayInf, &releaseInf, &reset })
    {
        b->setClickingTogglesState (true);
        b->addListener (this);
    }
    for (auto* box : { &attack, &decay, &sustain, &release })
        box->setRange (0.0, 127.0, 1.0);
    // Narrows the range the loop above gave these two: 127 means infinite time, so the box offers
    // only 0 to 126 and shows INF while it is disabled.
    decay.setRange (0.0, 126.0, 1.0);
    release.setRange (0.0, 126.0, 1.0);
    decay.setDisabledText ("INF");
    release.setDisabledText ("INF");
    attack.setTooltip ("Sets the amp envelope attack time.");

    drive.setTooltip ("Sets the Overdrive value. Non-zero values Introduce distortion into the signal path.");
    chorus.setTooltip ("Sets the Chorus value. Non-zero values Introduce chorus into the signal path.");
    delay->setTooltip ("Sets the signal level that will be sent to the Delay effect.");
    reverb->setTooltip ("Sets the signal level that will be sent to the Reverb effect.");
    pan.setTooltip ("Positions the Sound in the stereo field.");
    volume->setTooltip ("Sets the volume of the sound. This parameter is separate from the Track gain level.");
    // The sends show fixed point: the flag comes first, so the range's first text has it too.
    delay->fixedPointText = true;
    reverb->fixedPointText = true;
    // 32512 is 127 << 8, so the range runs from zero to the stored value whose high byte is 127.
    for (juce::Slider* s : { (juce::Slider*) &drive, (juce::Slider*) &chorus, (juce::Slider*) delay.get(), (juce::Slider*) reverb.get() })
        s->setRange (0.0, 32512.0, 0.01);

    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &graph,      &attackLabel, &decayLabel, &sustainLabel, &releaseLabel, &decayInfLabel, &releaseInfLabel,
             &resetLabel, &decayInf,    &releaseInf, &reset,        &lineA,        &lineB,         &attack,
             &attackBar,  &decay,       &decayBar,   &sustain,      &sustainBar,   &release,       &releaseBar,
             &heading,    &volumeLabel, &driveLabel, &panLabel,     &delayLabel,   &reverbLabel,   &chorusLabel,
             &drive,      &chorus,      &pan,        volume.get(),  delay.get(),   reverb.get() })
        addAndMakeVisible (c);
    for (juce::Slider* s : { (juce::Slider*) &attack, (juce::Slider*) &decay, (juce::Slider*) &sustain, (juce::Slider*) &release,
                             (juce::Slider*) &drive, (juce::Slider*) &chorus, (juce::Slider*) delay.get(), (juce::Slider*) reverb.get() })
        s->addListener (this);
    pan.addListener (this);
    volume->addListener (this);
    graph.addChangeListener (this);
    // These controls are tied to the shared preference value instead of a copy of its present
    // setting.
    auto& wheel = p.getPreferences().getSliderMouseWheelValue();
    for (MouseWheelValueChangeEnabler* m :
         std::initializer_list<MouseWheelValueChangeEnabler*> { &drive, delay.get(), reverb.get(), &pan, volume.get() })
        m->referToValue (wheel);

    for (auto* l : { &attackLabel, &decayLabel, &sustainLabel, &releaseLabel, &decayInfLabel, &releaseInfLabel, &resetLabel, &volumeLabel,
                     &driveLabel, &panLabel, &delayLabel, &reverbLabel, &chorusLabel })
        l->setJustificationType (juce::Justification::centredTop);
    heading.setJustificationType (juce::Justification::centred);
    if (auto* lf = LookAndFeelZandorix::from (*this))
    {
        const auto& shades = lf->getHueShades (ampHue);
        heading.setColour (SmallLabel::textColourId, shades.bright);
        for (auto* line : { &lineA, &lineB })
            line->setColour (RectangleWidget::fillColourId, shades.dark);
        for (auto* bar : { &attackBar, &decayBar, &sustainBar, &releaseBar })
            bar->setMarkerColour (shades.darkest);
    }
    // The second argument includes nested children, which is how a right click on a knob or box
    // reaches mouseDown.
    addMouseListener (this, true);
    // About 30 ticks a second; the highlight step of 1/30 in timerCallback relies on this rate to
    // fade in roughly one second.
    startTimer (33);
}

// The timer and listeners are detached while the controls still exist, so no callback can reach a
// half-destroyed page.
AmpPanel::~AmpPanel()
{
    stopTimer();
    removeMouseListener (this);
    graph.removeChangeListener (this);
    for (juce::Slider* s : { (juce::Slider*) &attack, (juce::Slider*) &decay, (juce::Slider*) &sustain, (juce::Slider*) &release,
                             (juce::Slider*) &drive, (juce::Slider*) &chorus, (juce::Slider*) delay.get(), (juce::Slider*) reverb.get() })
        s->removeListener (this);
    pan.removeListener (this);
    volume->removeListener (this);
    for (auto* b : { &decayInf, &releaseInf, &reset })
        b->removeListener (this);
}

// Starts the flow of data and gives each control its reset value, reached by a double click or an
// alt-click. The units must match the control: a stored default of 16384 becomes 64 in an envelope
// box (16384 >> 8), 0 on the pan knob (64 - 64), and stays 16384 on a send. Where getDefaultValue
// fails, the control's reset value is left alone.
void AmpPanel::setParameterIds()
{
    addIds ({ Sound_AmpAttack, Sound_AmpDecay, Sound_AmpSustain, Sound_AmpRelease, Sound_AmpEnvelopeReset, Sound_AmpVolume,
              Sound_AmpDelaySend, Sound_AmpReverbSend, Sound_AmpChorusSend, Sound_AmpOverdrive, Sound_AmpPan });
    int d = 0;
    const std::pair<juce::Slider*, juce::Identifier> stages[] = {
        { &attack, Sound_AmpAttack }, { &decay, Sound_AmpDecay }, { &sustain, Sound_AmpSustain }, { &release, Sound_AmpRelease }
    };
    for (const auto& [box, id] : stages)
        if (sound.getDefaultValue (id, d))
            box->setDoubleClickReturnValue (true, d >> 8, juce::ModifierKeys::altModifier);
    const std::pair<juce::Slider*, juce::Identifier> plain[] = { { &drive, Sound_AmpOverdrive },
                                                                 { &chorus, Sound_AmpChorusSend },
                                                                 { delay.get(), Sound_AmpDelaySend },
                                                                 { reverb.get(), Sound_AmpReverbSend },
                                                                 { volume.get(), Sound_AmpVolume } };
    for (const auto& [s, id] : plain)
        if (sound.getDefaultValue (id, d))
            s->setDoubleClickReturnValue (true, d, juce::ModifierKeys::altModifier);
    if (sound.getDefaultValue (Sound_AmpPan, d))
        pan.setDoubleClickReturnValue (true, (d >> 8) - 64, juce::ModifierKeys::altModifier);
}

// Brings the graph, box, bar and toggle of decay or release in line with one stored value. A
// finite 40 appears everywhere as 40 with the box enabled. At 127 the graph and bar get 127, while
// the box is held at 126, its maximum; when b equals stage.infinite the toggle is on and the box
// is disabled.
void AmpPanel::showStage (InfiniteStage& stage, TextBoxSlider& box, ModulationSlider& bar, LabeledOnOffButton& toggle, int b, bool isDecay)
{
    stage.value = b;
    isDecay ? graph.setDecay (b) : graph.setRelease (b);
    box.setValue (std::min (b, 126), juce::dontSendNotification);
    bar.setValue (b);
    toggle.setToggleState (b == stage.infinite, juce::dontSendNotification);
    box.setEnabled (b != stage.infinite);
}

// Controls are set with dontSendNotification, because a notification would send the value just
// received back through sliderValueChanged or knobValueChanged as if the user had edited it.
void AmpPanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int v)
{
    // The high byte, limited to 0..127: 12800 gives 50. Pan subtracts 64 from it, so the knob
    // covers -64 to 63. Volume and the sends use v itself and keep the low byte.
    const int b = juce::jlimit (0, 127, v >> 8);
    if (id == Sound_AmpVolume)
    {
        volume->setKnobValue (v, juce::dontSendNotification);
        volume->valueChanged();
    }
    else if (id == Sound_AmpDelaySend)
        delay->setValueWithHighlight (v, juce::dontSendNotification);
    else if (id == Sound_AmpReverbSend)
        reverb->setValueWithHighlight (v, juce::dontSendNotification);
    else if (id == Sound_AmpOverdrive)
        drive.setValueWithHighlight (v, juce::dontSendNotification);
    else if (id == Sound_AmpChorusSend)
        chorus.setValueWithHighlight (v, juce::dontSendNotification);
    else if (id == Sound_AmpPan)
        pan.setKnobValue (b - 64, juce::dontSendNotification);
    else if (id == Sound_AmpAttack)
    {
        graph.setAttack (b);
        attack.setValue (b, juce::dontSendNotification);
        attackBar.setValue (b);
    }
    else if (id == Sound_AmpSustain)
    {
        graph.setSustain (b);
        sustain.setValue (b, juce::dontSendNotification);
        sustainBar.setValue (b);
    }
    else if (id == Sound_AmpDecay)
        showStage (decayStage, decay, decayBar, decayInf, b, true);
    else if (id == Sound_AmpRelease)
        showStage (releaseStage, release, releaseBar, releaseInf, b, false);
    else if (id == Sound_AmpEnvelopeReset)
    {
        // Any positive value counts as on, though buttonClicked writes exactly 256.
        reset.setToggleState (v > 0, juce::dontSendNotification);
        graph.restart = reset.getToggleState();
        graph.repaint();
    }
}

void AmpPanel::sliderValueChanged (juce::Slider* s)
{
    // The sends and overdrive move in steps of 0.01, but the data holds integers, so the fraction
    // is dropped here.
    const int v = (int) s->getValue();
    if (s == &drive || s == delay.get() || s == reverb.get())
    {
        // The negative amount works against the timer's positive fade steps, so a control being
        // moved lights up and then dims.
        static_cast<DrawnRotarySlider*> (s)->decayHighlight (-1.0f);
        setValue (s == &drive ? Sound_AmpOverdrive : s == delay.get() ? Sound_AmpDelaySend : Sound_AmpReverbSend, v);
    }
    else if (s == &chorus)
        setValue (Sound_AmpChorusSend, v);
    else if (s == &attack)
    {
        graph.setAttack (v);
        attackBar.setValue (v);
        // Puts the box value in the high byte and clears the low one: 50 is stored as 12800.
        // Sustain, decay and release do the same.
        setValue (Sound_AmpAttack, v << 8);
    }
    else if (s == &sustain)
    {
        graph.setSustain (v);
        sustainBar.setValue (v);
        setValue (Sound_AmpSustain, v << 8);
    }
    else if (s == &decay || s == &release)
    {
        // stage.value has to follow the box, because switchInfinity works on the stage and then
        // writes stage.value. The toggle needs no update, as the box cannot go above 126.
        auto& stage = s == &decay ? decayStage : releaseStage;
        stage.value = v;
        s == &decay ? graph.setDecay (v) : graph.setRelease (v);
        (s == &decay ? decayBar : releaseBar).setValue (v);
        setValue (s == &decay ? Sound_AmpDecay : Sound_AmpRelease, v << 8);
    }
}

// Full highlight is set here and faded by timerCallback. Pan is shifted back by 64 before the
// conversion to int: -64 stores 0, the centre stores 16384, and 63 stores 32512. Adding first also
// keeps the truncation in one direction on both sides of the centre.
void AmpPanel::knobValueChanged (BaseKnob& knob, double value)
{
    knob.highlight = 1.0f;
    knob.repaint();
    if (&knob == volume.get())
        setValue (Sound_AmpVolume, (int) value);
    else if (&knob == &pan)
        setValue (Sound_AmpPan, ((int) (value + 64.0)) << 8);
}

// The button has already flipped its state when this runs, so the toggle gives the new state. The
// stage must switch first, since the graph, the box and the stored value are all taken from
// stage.value afterwards. When infinity is turned on the box is only disabled and keeps its
// number.
void AmpPanel::switchInfinity (InfiniteStage& stage, TextBoxSlider& box, LabeledOnOffButton& toggle, const juce::Identifier& id,
                               bool isDecay)
{
    const bool on = toggle.getToggleState();
    stage.switchInfinity (on);
    isDecay ? graph.setDecay (stage.value) : graph.setRelease (stage.value);
    box.setEnabled (!on);
    if (!on)
        box.setValue (stage.value, juce::dontSendNotification);
    setValue (id, stage.value << 8);
    repaint();
}

void AmpPanel::buttonClicked (juce::Button* b)
{
    if (b == &decayInf)
        switchInfinity (decayStage, decay, decayInf, Sound_AmpDecay, true);
    else if (b == &releaseInf)
        switchInfinity (releaseStage, release, releaseInf, Sound_AmpRelease, false);
    else if (b == &reset)
    {
        graph.restart = reset.getToggleState();
        graph.repaint();
        // 256 is 1 << 8, a one in the high byte like the other coarse values.
        setValue (Sound_AmpEnvelopeReset, reset.getToggleState() ? 256 : 0);
    }
}

// Takes over an edit made by dragging in the graph. The broadcast does not say which point moved,
// so all four stages are shown and written. An infinite stage arrives as 127: its box stays at
// 126, while the toggle, bar and stored value get the full number.
void AmpPanel::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source != &graph)
        return;
    const auto& e = graph.envelope;
    attack.setValue (e.attack, juce::dontSendNotification);
    decay.setValue (std::min (e.decay, 126), juce::dontSendNotification);
    sustain.setValue (e.sustain, juce::dontSendNotification);
    release.setValue (std::min (e.release, 126), juce::dontSendNotification);
    attackBar.setValue (e.attack);
    decayBar.setValue (e.decay);
    sustainBar.setValue (e.sustain);
    releaseBar.setValue (e.release);
    decayInf.setToggleState (e.decay == 127, juce::dontSendNotification);
    releaseInf.setToggleState (e.release == 127, juce::dontSendNotification);
    setValue (Sound_AmpAttack, e.attack << 8);
    setValue (Sound_AmpDecay, e.decay << 8);
    setValue (Sound_AmpSustain, e.sustain << 8);
    setValue (Sound_AmpRelease, e.release << 8);
}

// Returns the first visible control in this order that contains the point. Screen coordinates are
// used because the press may come from any depth of child. The graph, toggles and labels are not
// listed, so a point on them gives a null identifier and mouseDown does nothing.
juce::Identifier AmpPanel::controlAt (juce::Point<int> screenPoint) const
{
    const std::pair<const juce::Component*, juce::Identifier> order[] = {
        { delay.get(), Sound_AmpDelaySend }, { reverb.get(), Sound_AmpReverbSend },
        { &chorus, Sound_AmpChorusSend },    { volume.get(), Sound_AmpVolume },
        { &drive, Sound_AmpOverdrive },      { &pan, Sound_AmpPan },
        { &attack, Sound_AmpAttack },        { &decay, Sound_AmpDecay },
        { &sustain, Sound_AmpSustain },      { &release, Sound_AmpRelease },
    };
    for (const auto& [c, id] : order)
        if (c->isVisible() && c->getScreenBounds().contains (screenPoint))
            return id;
    return {};
}

void AmpPanel::mouseDown (const juce::MouseEvent& e)
{
    // Presses on children arrive through the nested listener; one on the page itself would come twice.
    if (!e.mods.isRightButtonDown() || e.originalComponent == this)
        return;
    const auto id = controlAt (e.getScreenPosition());
    if (id.isNull())
        return;
    // The menu hands back a value only when there is one to store; an empty result leaves the
    // parameter untouched.
    if (const auto d = menu.showForParameter (sound, id))
        setValue (id, *d);
}

std::pair<float, float> AmpPanel::readModulation (int number) { return readModulationRange (processor, trackIndex, number); }

// Polls the live ranges for this track. The parameter numbers do not follow the layout: reverb is
// 71 and delay 72, though delay is drawn first. Chorus gets no range here and takes part only in
// the highlight fade.
void AmpPanel::timerCallback()
{
    attackBar.setModulationRange (readModulation (64));
    decayBar.setModulationRange (readModulation (65));
    sustainBar.setModulationRange (readModulation (66));
    releaseBar.setModulationRange (readModulation (67));
    setSliderRange (drive, readModulation (68));
    setKnobRange (pan, readModulation (69));
    setKnobRange (*volume, readModulation (70));
    setSliderRange (*reverb, readModulation (71));
    setSliderRange (*delay, readModulation (72));
    // A highlight below zero means idle. The step that takes it under zero still repaints, which
    // clears the last trace, and after that the control is skipped.
    for (DrawnRotarySlider* s :
         { (DrawnRotarySlider*) &drive, (DrawnRotarySlider*) delay.get(), (DrawnRotarySlider*) reverb.get(), (DrawnRotarySlider*) &chorus })
        if (s->highlight >= 0.0f)
        {
            s->decayHighlight (1.0f / 30.0f);
            s->repaint();
        }
    for (BaseKnob* k : { (BaseKnob*) &pan, (BaseKnob*) volume.get() })
        if (k->highlight >= 0.0f)
        {
            k->highlight -= 1.0f / 30.0f;
            k->repaint();
        }
}

void AmpPanel::paint (juce::Graphics& g)
{
    if (auto* lf = LookAndFeelZandorix::from (*this))
    {
        // Backs the heading and the envelope section, so 20 and 132 must match the first two cuts
        // in resized. The 36 is both margins plus the heading: a page 300 high gets a block of
        // 152, from y = 8 to 160.
        g.setColour (lf->getHueShades (ampHue).darkest);
        g.fillRect (8, 8, nn (getWidth() - 16), 20 + std::min (nn (getHeight() - 36), 132));
    }
}

void AmpPanel::resized()
{
    // The area inside an 8 pixel margin. It is handed out by cut from top to bottom and by column
    // from left to right; each gives no more than what is left, so on a small page the later parts
    // shrink to zero instead of overlapping.
    const int A = nn (getWidth() - 16), H = nn (getHeight() - 16);
    int y = 8, left = H;
    auto cut = [&] (int want)
    {
        const int h = std::min (left, want);
        const int at = y;
        y += h;
        left -= h;
        return std::make_pair (at, h);
    };
    const auto head = cut (20);
    heading.setBounds (8, head.first, A, head.second);

    const auto section = cut (132);
    const int S = section.second, y0 = section.first;
    graph.setBounds (12, y0 + 4, nn (A - 8), nn (nn (S - 40) - 8));
    // The lowest 40 pixels of the section hold labels (12), boxes (16) and bars (8). With the
    // section at y = 28 and 132 high, these rows start at 120, 132 and 148, and the graph above
    // gets 84.
    const int E = std::min (S, 40), ys = y0 + S - E, lh = std::min (E, 12), bh = std::min (E - lh, 16), yb = ys + lh, ym = yb + bh;
    int x = 8, widthLeft = A;
    auto column = [&] (int want)
    {
        const int w = std::min (widthLeft, want);
        const int at = x;
        x += w;
        widthLeft -= w;
        return std::make_pair (at, w);
    };
    // labelWiden spreads a label evenly past its column: the 8 passed for release moves it 4
    // pixels left and makes it 8 wider.
    auto valueColumn = [&] (std::pair<int, int> c, juce::Label& label, TextBoxSlider& box, ModulationSlider& bar, int labelWiden)
    {
        label.setBounds (c.first - labelWiden / 2, ys, c.second + labelWiden, lh);
        box.setBounds (c.first, yb, c.second, bh);
        bar.setBounds (c.first + (c.second - 28) / 2, ym, 28, 8);
    };
    auto toggleColumn = [&] (std::pair<int, int> c, juce::Label& label, juce::Component& toggle)
    {
        label.setBounds (c.first, ys, c.second, lh);
        toggle.setBounds (c.first + (c.second - 16) / 2, yb + (bh - 8) / 2, 16, 8);
    };
    // Reserves the right 28 pixels for the infinity toggle: 68 splits into 40 and 28. A column
    // narrower than 28 goes entirely to the toggle.
    auto split = [] (std::pair<int, int> c)
    {
        const int part = nn (c.second - 28);
        return std::make_pair (std::make_pair (c.first, part), std::make_pair (c.first + part, c.second - part));
    };
    valueColumn (column (40), attackLabel, attack, attackBar, 0);
    const auto decayParts = split (column (68));
    valueColumn (decayParts.first, decayLabel, decay, decayBar, 0);
    toggleColumn (decayParts.second, decayInfLabel, decayInf);
    column (4);
    valueColumn (column (40), sustainLabel, sustain, sustainBar, 0);
    column (8);
    const auto releaseParts = split (column (68));
    valueColumn (releaseParts.first, releaseLabel, release, releaseBar, 8);
    toggleColumn (releaseParts.second, releaseInfLabel, releaseInf);
    column (4);
    // Reset is aligned to the right edge. The columns before it use 232 pixels, so it has its full
    // 32 once A is at least 264.
    const int rw = std::min (widthLeft, 32);
    toggleColumn ({ 8 + A - rw, rw }, resetLabel, reset);
    // Fixed positions that fit the unshrunk layout: y = 140 is the middle of the box row, and the
    // lines end at x = 94 and 214, where the two infinity toggles begin. Changing a column width
    // means changing these too.
    lineA.setBounds (80, 140, 14, 1);
    lineB.setBounds (200, 140, 14, 1);

    cut (4);
    const auto first = cut (72);
    const int F = first.second, y1 = first.first, Q = A / 4, la = std::min (F, 16);
    // column works on x and widthLeft by reference, so both are reset before a new row is divided.
    x = 8;
    widthLeft = A;
    const auto driveColumn = column (Q), chorusColumn = column (Q), delayColumn = column (Q), reverbColumn = column (Q);
    const std::pair<juce::Label*, std::pair<int, int>> firstLabels[] = {
        { &driveLabel, driveColumn }, { &chorusLabel, chorusColumn }, { &delayLabel, delayColumn }, { &reverbLabel, reverbColumn }
    };
    for (const auto& [label, c] : firstLabels)
        label->setBounds (c.first, y1, c.second, la);
    // With the full 72 pixel row, 16 go to the label and 56 remain. Reverb ignores this and keeps
    // a fixed 56 x 56 square, centred in its column.
    const int below = std::min (F - la, 59);
    drive.setBounds (driveColumn.first, y1 + la, driveColumn.second, below);
    chorus.setBounds (chorusColumn.first, y1 + la, chorusColumn.second, below);
    delay->setBounds (delayColumn.first, y1 + la, delayColumn.second, below);
    reverb->setBounds (reverbColumn.first + (reverbColumn.second - 56) / 2, y1 + la, 56, 56);

    // Pan and volume sit under drive and chorus and take whatever height remains. On a page 300
    // high, left is 56, so h2 is 52 and space is 36: pan gets 36 and volume 39, since volume is
    // given 3 pixels more than the space.
    const int y2 = y1 + F + 4, h2 = nn (std::min (left, 72) - 4), l2 = std::min (h2, 16), space = h2 - l2;
    panLabel.setBounds (driveColumn.first, y2, driveColumn.second, l2);
    pan.setBounds (driveColumn.first, y2 + l2, driveColumn.second, std::min (space, 56));
    volumeLabel.setBounds (chorusColumn.first, y2, chorusColumn.second, l2);
    volume->setBounds (chorusColumn.first, y2 + l2, chorusColumn.second, space < 58 ? space + 3 : 61);
}
} // namespace Faltrum
