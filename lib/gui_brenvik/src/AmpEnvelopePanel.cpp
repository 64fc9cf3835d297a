/*
 * Shows and edits the amp envelope, sends, overdrive, pan and volume of one track's sound, plus
 * the track level, which lives in the kit. Reports from the two data objects arrive in the
 * onDataChanged overloads, which set the sliders and knobs without notification so that a report
 * is not written back. User changes run the other way, through the slider, knob and button
 * callbacks into the matching listener's setValue; a drag in the graph goes through the text boxes
 * first. Identifiers come from setParameterIds, so that call has to precede any useful report or
 * edit. A timer adds the modulation spans and fades the highlights.
 */
#include "gui_brenvik/AmpEnvelopePanel.h"

#include "PageSupport.h"
#include "brenvik_model/Sound.h"

#include <cmath>

namespace Brenvik
{
namespace
{
constexpr int barHue = 13;

// A stage is the high byte of its parameter, so 0..127 covers what the boxes, bars and graph can
// show.
int clampStage (int v) { return juce::jlimit (0, 127, v); }

// Leaves a bar alone when it already holds the value, since the same value often arrives twice:
// once from the edit and again from the data object's report.
void setBar (ModulationSlider& bar, double v)
{
    if (bar.value != v)
        bar.setValue (v);
}

// Repaints only when one end of the span has moved. The timer calls this for three sliders about
// 30 times a second, so an unmodulated page causes no repaints here.
void setSpan (DrawnRotarySlider& s, std::pair<float, float> span)
{
    if (s.modulationOffsetA == span.first && s.modulationOffsetB == span.second)
        return;
    s.modulationOffsetA = span.first;
    s.modulationOffsetB = span.second;
    s.repaint();
}

} // namespace

// Two right-click handlers listen to the same page because its parameters belong to two objects:
// each looks up its own controls and writes through its own listener base. The target lists are
// built by lambdas at click time, so they pick up identifiers that setParameterIds assigns after
// construction.
AmpEnvelopePanel::AmpEnvelopePanel (BrenvikAudioProcessor& p, Sound& s, int trackIndex)
    : SoundListener (&p, &s, {}),
      KitListener (&p, &p.getBrenvikInterface().getKit(), {}),
      processor (p),
      track (juce::jlimit (0, numTracks - 1, trackIndex)),
      sound (s),
      kit (p.getBrenvikInterface().getKit()),
      modulationMenu (p.getBrenvikInterface().getKit(), trackIndex),
      soundRightClick (
          *this, modulationMenu, s, [this] { return soundRightClickOrder(); },
          [this] (const juce::Identifier& id, int v) { SoundListener::setValue (id, v); }),
      kitRightClick (
          *this, modulationMenu, p.getBrenvikInterface().getKit(),
          [this] {
              return std::vector<RightClickTarget> { { &trackLevel, trackLevelId } };
          },
          [this] (const juce::Identifier& id, int v) { KitListener::setValue (id, v); })
{
    envelopeGraph.autoText = "Note";
    envelopeGraph.automaticHoldFraction = 1.0f;
    envelopeGraph.setTooltip ("Click and drag the points to change the envelope settings.");
    addAndMakeVisible (envelopeGraph);
    envelopeGraph.addChangeListener (this);

    for (auto* l : { &attackLabel, &holdLabel, &decayLabel, &noteLabel, &infLabel, &overdriveLabel, &panLabel, &delaySendLabel,
                     &reverbSendLabel, &volumeLabel, &trackLevelLabel })
    {
        l->setJustificationType (juce::Justification::centredTop);
        addAndMakeVisible (*l);
    }
    heading.setJustificationType (juce::Justification::centredBottom);
    heading.setColour (SmallLabel::textColourId, hueShade (*this, barHue, 0));
    addAndMakeVisible (heading);

    holdSwitch.setTooltip ("Auto setting means the hold phase lasts as long as the note on event lasts.");
    decaySwitch.setTooltip ("Infinite setting means there is no decay.");
    // With clicking toggles the state, JUCE flips the switch before it calls buttonClicked, which
    // can therefore read the new state from the button.
    for (auto* b : { &holdSwitch, &decaySwitch })
    {
        b->setButtonText ({});
        b->setClickingTogglesState (true);
        b->addListener (this);
        addAndMakeVisible (*b);
    }

    attack.setRange (0.0, 127.0, 1.0);
    attack.setTooltip ("Sets the attack time.");
    // The hold box reaches 127, the special value of its record, so the box alone can select the
    // setting that lasts as long as the note.
    hold.setRange (0.0, 127.0, 1.0);
    hold.setTooltip ("Sets the hold time. Auto setting means the hold phase lasts as long as the note on event lasts.");
    hold.setDisabledText ("Not");
    // The box stops at 126 because 127 means infinite decay; neither typing nor dragging in the
    // box can reach that setting.
    decay.setRange (0.0, 126.0, 1.0);
    decay.setTooltip ("Sets the decay time.");
    decay.setDisabledText ("Inf");
    for (auto* box : { &attack, &hold, &decay })
    {
        box->addListener (this);
        addAndMakeVisible (*box);
    }
    const auto barColour = hueShade (*this, barHue, 3);
    for (auto* bar : { &attackBar, &holdBar, &decayBar })
    {
        bar->setMarkerColour (barColour);
        addAndMakeVisible (*bar);
    }

    overdrive.setTooltip ("Sets the Overdrive value. Non-zero values Introduce distortion into the signal path.");
    delaySend.setTooltip ("Sets the signal level that will be sent to the Delay effect.");
    reverbSend.setTooltip ("Sets the signal level that will be sent to the Reverb effect.");
    delaySend.fixedPointText = true;
    delaySend.setOpaque (true);
    delaySend.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    reverbSend.fixedPointText = true;
    // These three edit the whole parameter, low byte included: 32512 is 127 * 256. The fraction
    // from the 0.01 step is cut off when the value is written.
    for (auto* s : std::initializer_list<DrawnRotarySlider*> { &overdrive, &delaySend, &reverbSend })
    {
        s->setRange (0.0, 32512.0, 0.01);
        s->referToValue (p.getPreferences().getSliderMouseWheelValue());
        s->addListener (this);
        addAndMakeVisible (*s);
    }
    setUpPageKnob (*this, volume, "Sets the volume of the sound. This parameter is separate from the Track gain level.", p, *this);
    setUpPageKnob (*this, trackLevel, "Sets the Track volume. This control can also be found on the Level Mixer (FX/MASTER page).", p,
                   *this);
    setUpPageKnob (*this, pan, "Positions the Sound in the stereo field.", p, *this);
    startTimer (33);
}

// The timer stops first so that no tick reaches the controls while they are being taken apart;
// then the panel leaves each control it registered with.
AmpEnvelopePanel::~AmpEnvelopePanel()
{
    stopTimer();
    envelopeGraph.removeChangeListener (this);
    for (auto* b : { &holdSwitch, &decaySwitch })
        b->removeListener (this);
    for (auto* s : std::initializer_list<juce::Slider*> { &attack, &hold, &decay, &overdrive, &delaySend, &reverbSend })
        s->removeListener (this);
    for (auto* k : std::initializer_list<BaseKnob*> { &volume, &trackLevel, &pan })
        k->removeListener (this);
}

// Takes the identifiers, registers them with the listener of the object that owns them, and sets
// the reset values. The fourth identifier is unnamed and ignored. The members must be assigned
// before addIds and applyBoxDefaults, which read them.
void AmpEnvelopePanel::setParameterIds (const juce::Identifier& attackToUse, const juce::Identifier& holdToUse,
                                        const juce::Identifier& decayToUse, const juce::Identifier&, const juce::Identifier& volumeToUse,
                                        const juce::Identifier& delaySendToUse, const juce::Identifier& reverbSendToUse,
                                        const juce::Identifier& trackLevelToUse, const juce::Identifier& overdriveToUse,
                                        const juce::Identifier& panToUse)
{
    attackId = attackToUse;
    holdId = holdToUse;
    decayId = decayToUse;
    volumeId = volumeToUse;
    delaySendId = delaySendToUse;
    reverbSendId = reverbSendToUse;
    trackLevelId = trackLevelToUse;
    overdriveId = overdriveToUse;
    panId = panToUse;
    SoundListener::addIds ({ attackId, holdId, decayId, volumeId, delaySendId, reverbSendId, overdriveId, panId });
    KitListener::addIds ({ trackLevelId });

    // JUCE takes this as the modifier for a single click: Alt+click resets a control just as a
    // double click does.
    const auto alt = juce::ModifierKeys::altModifier;
    int v = 0;
    applyBoxDefaults();
    const std::pair<juce::Slider*, juce::Identifier> plain[] = {
        { &volume, volumeId }, { &delaySend, delaySendId }, { &reverbSend, reverbSendId }, { &overdrive, overdriveId }
    };
    // These controls work in the parameter's full range, so the default goes in unscaled. A
    // parameter without a default leaves its control's reset setting untouched.
    for (const auto& [control, id] : plain)
        if (sound.getDefaultValue (id, v))
            control->setDoubleClickReturnValue (true, v, alt);
    if (kit.getDefaultValue (trackLevelId, v))
        trackLevel.setDoubleClickReturnValue (true, v >> 8, alt);
    // Pan is shown around zero: a stored 16384 has the high byte 64 and resets the knob to 0, the
    // centre.
    if (sound.getDefaultValue (panId, v))
        pan.setDoubleClickReturnValue (true, (v >> 8) - 64, alt);
}

// The boxes hold whole stages, so a default is reduced to its high byte. Runs from setParameterIds
// and once more on the first report that carries an object.
void AmpEnvelopePanel::applyBoxDefaults()
{
    int v = 0;
    const std::pair<TextBoxSlider*, juce::Identifier> boxes[] = { { &attack, attackId }, { &hold, holdId }, { &decay, decayId } };
    for (const auto& [box, id] : boxes)
        if (sound.getDefaultValue (id, v))
            box->setDoubleClickReturnValue (true, v >> 8, juce::ModifierKeys::altModifier);
}

// The track level is left out because it belongs to the kit and has its own handler.
std::vector<RightClickTarget> AmpEnvelopePanel::soundRightClickOrder()
{
    return { { &attack, attackId },         { &hold, holdId },     { &decay, decayId },         { &delaySend, delaySendId },
             { &reverbSend, reverbSendId }, { &volume, volumeId }, { &overdrive, overdriveId }, { &pan, panId } };
}

// Brings box and switch in line with the record without notifying, so nothing is written back. At
// the special value the box is disabled; the decay box then holds 126, the top of its range, while
// the record keeps 127.
void AmpEnvelopePanel::showSwitchable (SwitchableValue& record, TextBoxSlider& box, LabeledOnOffButton& toggle)
{
    box.setValue (record.value, juce::dontSendNotification);
    box.setEnabled (!record.isSpecial());
    toggle.setToggleState (record.isSpecial(), juce::dontSendNotification);
}

void AmpEnvelopePanel::onDataChanged (MachineDataObject* object, const juce::Identifier& id, int v)
{
    if (object != nullptr && !defaultsApplied)
    {
        applyBoxDefaults();
        defaultsApplied = true;
    }
    // The low byte is dropped: 10368 gives stage 40, as does 10240.
    const int dv = clampStage (v >> 8);
    if (id == attackId)
    {
        setBar (attackBar, dv);
        attack.setValue (dv, juce::dontSendNotification);
        envelopeGraph.setAttack ((float) dv);
    }
    else if (id == holdId)
    {
        // Only the current value is replaced. The record's saved value survives a reported 127, so
        // switching off later still has a value to return to.
        holdRecord.value = dv;
        setBar (holdBar, dv);
        showSwitchable (holdRecord, hold, holdSwitch);
        envelopeGraph.setHold ((float) holdRecord.value);
    }
    else if (id == decayId)
    {
        decayRecord.value = dv;
        setBar (decayBar, dv);
        showSwitchable (decayRecord, decay, decaySwitch);
        envelopeGraph.setDecay ((float) decayRecord.value);
    }
    else if (id == volumeId)
        volume.setKnobValue (v, juce::dontSendNotification);
    else if (id == panId)
        pan.setKnobValue (juce::jlimit (-64, 63, (v >> 8) - 64), juce::dontSendNotification);
    else
    {
        const std::pair<DrawnRotarySlider*, juce::Identifier> drawn[] = { { &delaySend, delaySendId },
                                                                          { &reverbSend, reverbSendId },
                                                                          { &overdrive, overdriveId } };
        for (const auto& [control, controlId] : drawn)
            if (id == controlId)
                control->setValueWithHighlight (v, juce::dontSendNotification);
    }
}

// The kit's overload carries just the track level, which the knob shows in whole steps of 256.
void AmpEnvelopePanel::onDataChanged (Kit*, const juce::Identifier& id, int v)
{
    if (id == trackLevelId)
        trackLevel.setKnobValue (v >> 8, juce::dontSendNotification);
}

// Handles box edits by the user and also those sourceUpdated triggers for a graph drag. Stages are
// written as whole steps, so 40 becomes 10240.
void AmpEnvelopePanel::sliderValueChanged (juce::Slider* s)
{
    const double x = s->getValue();
    const int b = static_cast<int> (x);
    if (s == &attack)
    {
        SoundListener::setValue (attackId, b * 256);
        envelopeGraph.setAttack ((float) x);
        setBar (attackBar, x);
    }
    else if (s == &hold || s == &decay)
    {
        const bool isHold = s == &hold;
        auto& record = isHold ? holdRecord : decayRecord;
        // Keeps the record current, so that switching on later saves the value last set here.
        record.value = b;
        SoundListener::setValue (isHold ? holdId : decayId, record.value * 256);
        isHold ? envelopeGraph.setHold ((float) record.value) : envelopeGraph.setDecay ((float) record.value);
        setBar (isHold ? holdBar : decayBar, x);
    }
    else if (auto* drawn = dynamic_cast<DrawnRotarySlider*> (s))
    {
        drawn->decayHighlight (-1.0f);
        // The boxes were handled above, so of the sliders this panel listens to only the three
        // drawn ones get here, and the last choice needs no test.
        const auto& id = s == &overdrive ? overdriveId : s == &delaySend ? delaySendId : reverbSendId;
        SoundListener::setValue (id, b);
    }
}

// Each knob has its own scale: volume is written as it stands, the track level times 256, and pan
// is shifted by 64 first, so -10 becomes 54 * 256 = 13824. The highlight set here is faded by the
// timer.
void AmpEnvelopePanel::knobValueChanged (BaseKnob& knob, double x)
{
    knob.highlight = 1.0f;
    knob.repaint();
    if (&knob == &volume)
        SoundListener::setValue (volumeId, static_cast<int> (x));
    else if (&knob == &pan)
        SoundListener::setValue (panId, static_cast<int> (x + 64) * 256);
    else if (&knob == &trackLevel)
        KitListener::setValue (trackLevelId, static_cast<int> (x) * 256);
}

void AmpEnvelopePanel::buttonClicked (juce::Button* b)
{
    if (b != &holdSwitch && b != &decaySwitch)
        return;
    const bool isHold = b == &holdSwitch;
    auto& record = isHold ? holdRecord : decayRecord;
    const bool on = b->getToggleState();
    // Switching on at 40 saves 40 and makes the value 127, written as 32512; switching off brings
    // back 40, written as 10240. If the record was loaded at 127 and nothing was saved, off gives
    // the initial 126.
    record.setSwitch (on);
    if (isHold)
        hold.setEnabled (!on);
    else
        decay.setEnabled (!on);
    setBar (isHold ? holdBar : decayBar, record.value);
    // The graph follows when the written value comes back from the data object.
    SoundListener::setValue (isHold ? holdId : decayId, record.value * 256);
}

void AmpEnvelopePanel::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source != &envelopeGraph)
        return;
    const int a = clampStage (static_cast<int> (envelopeGraph.attack));
    // The synchronous notification runs sliderValueChanged before the next line, and that call
    // writes the sound. A drag within one step, say from 40.2 to 40.7, leaves the box at 40 and
    // writes nothing.
    attack.setValue (a, juce::sendNotificationSync);
    setBar (attackBar, envelopeGraph.attack);
    holdRecord.value = clampStage (static_cast<int> (envelopeGraph.hold));
    hold.setValue (holdRecord.value, juce::sendNotificationSync);
    setBar (holdBar, holdRecord.value);
    decayRecord.value = clampStage (static_cast<int> (envelopeGraph.decay));
    decay.setValue (decayRecord.value, juce::sendNotificationSync);
    setBar (decayBar, decayRecord.value);
}

void AmpEnvelopePanel::timerCallback()
{
    // The track index was limited in the constructor, so it is valid here.
    auto& t = processor.getRealtimeState().getTrack (track);
    attackBar.setModulationRange (takeModulationSpan (t, attackSlot));
    decayBar.setModulationRange (takeModulationSpan (t, decaySlot));
    holdBar.setModulationRange (takeModulationSpan (t, holdSlot));
    setSpan (overdrive, takeModulationSpan (t, overdriveSlot));
    setSpan (delaySend, takeModulationSpan (t, delaySendSlot));
    setSpan (reverbSend, takeModulationSpan (t, reverbSendSlot));
    showModulationSpan (pan, takeModulationSpan (t, panSlot));
    showModulationSpan (volume, takeModulationSpan (t, volumeSlot));
    for (auto* s : std::initializer_list<DrawnRotarySlider*> { &overdrive, &delaySend, &reverbSend })
        if (s->highlight >= 0.0f)
            s->decayHighlight (highlightStep);
    // The track level joins only the fading; no modulation span is shown for it, as it is not a
    // sound parameter.
    for (auto* k : std::initializer_list<BaseKnob*> { &pan, &volume, &trackLevel })
        fadeHighlight (*k);
}

// Fills a backing behind the upper half only, 4 pixels taller than the area resized lays out
// there. At height 400 it spans y 8 to 196.
void AmpEnvelopePanel::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const int half = juce::jmin (h, juce::roundToInt (h * 0.5));
    g.setColour (hueShade (*this, hue, 3));
    g.fillRect (8, 8, juce::jmax (w - 16, 0), juce::jmax (half - 16, 0) + 4);
}

// Splits the page into two halves with 8 pixel margins. Sizes are cut with jmin and jmax, so a
// small window shrinks parts to nothing instead of giving negative sizes. The numbers below are
// for a 300 by 400 page: W = 284, half = 200, d = 184.
void AmpEnvelopePanel::resized()
{
    const int w = getWidth(), h = getHeight();
    const int W = juce::jmax (w - 16, 0);
    const int half = juce::jmin (h, juce::roundToInt (h * 0.5));
    const int d = juce::jmax (half - 16, 0);

    // Upper half: heading, graph, the envelope strip.
    const int s = juce::jmin (d, 44), ys = 8 + d - s, s4 = juce::jmax (s - 4, 0);
    // The strip takes up to 44 pixels at the bottom (y 148) and the heading 20 at the top, leaving
    // the graph y 36 to 140.
    const int a = d - s, headingH = juce::jmin (a, 20);
    heading.setBounds (nonNegative (8, 8, W, headingH));
    envelopeGraph.setBounds (nonNegative (16, 16 + headingH, W - 16, a - headingH - 16));

    const int lh = juce::jmin (s4, 12), rest = s4 - lh;
    const int boxH = rest - juce::jmin (rest, 8);
    auto column = [&] (juce::Component& label, juce::Component& box, juce::Component& bar, int cx, int cw)
    {
        label.setBounds (nonNegative (cx, ys, cw, lh));
        box.setBounds (nonNegative (cx, ys + lh, cw, boxH));
        // The bar keeps its fixed 24 by 8 size, centred under the box and overlapping it by 2
        // pixels.
        bar.setBounds (cx + (cw - 24) / 2, ys + lh + boxH - 2 + (juce::jmin (rest, 8) - 8) / 2, 24, 8);
    };
    auto switchColumn = [&] (juce::Component& label, juce::Component& toggle, int cx, int cw)
    {
        label.setBounds (nonNegative (cx, ys, cw, lh));
        toggle.setBounds (cx + (cw - 16) / 2, ys + lh + (juce::jmin (rest, 24) - 8) / 2, 16, 8);
    };
    const int attackW = juce::jmin (W, 60);
    column (attackLabel, attack, attackBar, 8, attackW);
    int x = 8 + attackW, left = W - attackW;
    // Hold and its switch share up to 92 pixels: an 8 pixel gap, 48 for the box and 32 for the
    // switch, leaving 4 before the decay group.
    const int kh = juce::jlimit (0, 92, left);
    const int holdW = juce::jmax (0, juce::jmin (kh - 8, kh - 44));
    column (holdLabel, hold, holdBar, x + juce::jmin (8, kh), holdW);
    switchColumn (noteLabel, holdSwitch, x + juce::jmin (8, kh) + holdW, juce::jlimit (0, 32, kh - 8 - holdW));
    x += kh;
    left -= kh;
    const int kd = juce::jmax (0, juce::jmin (left, 92) - 4);
    const int decayW = juce::jmax (0, kd - 36);
    column (decayLabel, decay, decayBar, x + juce::jmin (4, kd), decayW);
    switchColumn (infLabel, decaySwitch, x + juce::jmin (4, kd) + decayW, juce::jlimit (0, 32, kd - 4 - decayW));

    // Lower half: three columns; the bottom row Pan, Volume, Track Level, the upper row Overdrive, Delay Send, Reverb Send.
    const int y = h - half + 8;
    // Integer division may leave up to 2 pixels unused at the right: 284 gives three columns of
    // 94.
    const int q = W / 3;
    int colX[3], colW[3];
    for (int c = 0, cx = 8, remaining = W; c < 3; ++c)
    {
        colX[c] = cx;
        colW[c] = juce::jmax (0, juce::jmin (q, remaining));
        cx += colW[c];
        remaining -= colW[c];
    }
    // The bottom row claims its 96 pixels first and the upper row gets what remains, here 88, so a
    // low window squeezes the upper row first.
    const int e = juce::jmin (d, 96), m = juce::jmin (d - e, 96);
    const int bottomY = y + d - e, upperY = bottomY - m;
    const int lb = juce::jmin (e, 20);
    const std::tuple<juce::Component*, juce::Component*, int> bottom[] = { { &panLabel, &pan, 56 },
                                                                           { &volumeLabel, &volume, 58 },
                                                                           { &trackLevelLabel, &trackLevel, 56 } };
    for (int c = 0; c < 3; ++c)
    {
        auto [label, knob, tall] = bottom[c];
        label->setBounds (nonNegative (colX[c], bottomY, colW[c], lb));
        knob->setBounds (nonNegative (colX[c], bottomY + lb, colW[c], juce::jmin (e - lb, tall)));
    }
    const int lu = juce::jmin (m, 20);
    overdriveLabel.setBounds (nonNegative (colX[0], upperY, colW[0], lu));
    overdrive.setBounds (nonNegative (colX[0], upperY + lu, colW[0], juce::jmin (m - lu, 59)));
    delaySendLabel.setBounds (nonNegative (colX[1], upperY, colW[1], lu));
    delaySend.setBounds (nonNegative (colX[1], upperY + lu, colW[1], juce::jmin (m - lu, 59)));
    const int lr = juce::jmin (m, 16);
    reverbSendLabel.setBounds (nonNegative (colX[2], upperY, colW[2], lr));
    // This knob keeps its 56 by 60 size. When the row is too low it moves up by half of what is
    // missing, sharing the overlap between top and bottom: 38 missing pixels raise it by 19.
    const int shortfall = juce::jmax (0, 60 - (m - lr));
    reverbSend.setBounds (colX[2] + (q - 56) / 2, upperY + lr + 3 - shortfall / 2, 56, 60);
}
} // namespace Brenvik
