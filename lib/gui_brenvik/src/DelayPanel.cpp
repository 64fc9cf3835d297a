/*
 * Ties the delay's knobs, ping-pong button, reverb slider and ring graph to the parameters of one
 * data object, which must not be null. Most controls work on the full parameter value with its low
 * eight bits, while feedback uses whole steps of 256 and ping-pong is an on/off value. Incoming
 * changes go through onDataChanged and set the controls silently; user edits come in through the
 * knob, slider and button callbacks and go out through setValue. Both directions also update the
 * ring, so their conversions have to agree. setParameterIds supplies the ids that both directions
 * rely on.
 */
#include "gui_brenvik/DelayPanel.h"

#include "PageSupport.h"
#include "gui_machine/ValueTexts.h"

namespace Brenvik
{
namespace
{
constexpr double fine = 0.01;
// Distance between a stored value and what the knob shows. Stored values 0 to 32512 become 256 to
// 32768 for time and -16384 to 16128 for width, which are the ranges set in the constructor.
constexpr int timeOffset = 256, widthOffset = 16384;
} // namespace

DelayPanel::DelayPanel (BrenvikAudioProcessor& p, MachineDataObject* dataObject, int menuTrack)
    : MachineDataObject::Listener<int, MachineDataObject> (&p, dataObject, {}),
      processor (p),
      fxObject (dataObject),
      modulationMenu (p.getBrenvikInterface().getKit(), menuTrack),
      feedback ("Feedback", 127, delayFeedbackToText),
      rightClick (
          *this, modulationMenu, *dataObject, [this] { return rightClickOrder(); },
          [this] (const juce::Identifier& id, int v) { setValue (id, v); })
{
    ringGraph.setHue (9);
    ringGraph.setOpaque (true);
    ringGraph.setTooltip ("Spacing is determined by the Time parameter, gradual decrease or increase depends on the Feedback, and "
                          "clarity or distortion is set using the Overdrive parameter.");
    addAndMakeVisible (ringGraph);
    ringGraph.addChangeListener (this);

    for (auto* l : { &timeLabel, &hpLabel, &lpLabel, &feedbackLabel, &widthLabel, &volumeLabel, &reverbLabel })
    {
        l->setJustificationType (juce::Justification::centredTop);
        addAndMakeVisible (*l);
    }

    // The step of 0.01 lets the knobs move almost continuously; the fraction is dropped when
    // knobValueChanged writes an integer.
    time.setRange (256.0, 32768.0, fine);
    highPass.setRange (0.0, 32512.0, fine);
    lowPass.setRange (0.0, 32512.0, fine);
    width.setRange (-16384.0, 16128.0, fine);
    volume.setRange (0.0, 32512.0, fine);
    highPass.setSizeMode (1);
    lowPass.setSizeMode (1);
    setUpPageKnob (*this, time,
                   "Sets the delay time relative to the current BPM. Measured in 128th notes. A setting of 32 equals a one beat "
                   "delay (four 1/16th notes).",
                   p, *this);
    setUpPageKnob (*this, feedback,
                   "Sets the amount of delay output that will be fed back into the input of the delay. High values may result in rapidly "
                   "increasing, even infinite delays. Note that high feedback can lead to a very loud signal.",
                   p, *this);
    setUpPageKnob (*this, highPass, "Sets the highpass filtering of the delay.", p, *this);
    setUpPageKnob (*this, lowPass, "Sets the lowpass filtering of the delay.", p, *this);
    setUpPageKnob (*this, width, "Sets the location in the stereo field of the delay signal.", p, *this);
    setUpPageKnob (*this, volume, "Adjusts the volume of the delay signal.", p, *this);
    // The knobs show their lowest value until the instrument's arrive.
    showHighRes (time, 256.0);
    showHighRes (width, -16384.0);

    addAndMakeVisible (pingPong);
    pingPong.setTooltip ("Sets the delay signal to alternate, \"ping pong\", across the stereo field.");
    pingPong.addListener (this);

    reverbSend.setRange (0.0, 32512.0, fine);
    reverbSend.setTooltip ("Sets the amount of delay signal to send through to the reverb.");
    reverbSend.referToValue (p.getPreferences().getSliderMouseWheelValue());
    reverbSend.addListener (this);
    addAndMakeVisible (reverbSend);

    startTimer (33);
}

// Stops the timer and detaches the listeners while the controls still exist, so nothing calls into
// a panel that is being destroyed.
DelayPanel::~DelayPanel()
{
    stopTimer();
    ringGraph.removeChangeListener (this);
    pingPong.removeListener (this);
    reverbSend.removeListener (this);
    for (auto* k : std::initializer_list<BaseKnob*> { &time, &feedback, &highPass, &lowPass, &width, &volume })
        k->removeListener (this);
}

// Stores the ids before registering them, since onDataChanged tells parameters apart by these
// members. noneId is registered too, but onDataChanged has no branch for it, so its changes have
// no effect.
void DelayPanel::setParameterIds (const juce::Identifier& timeToUse, const juce::Identifier& feedbackToUse,
                                  const juce::Identifier& highPassToUse, const juce::Identifier& lowPassToUse,
                                  const juce::Identifier& widthToUse, const juce::Identifier& pingPongToUse,
                                  const juce::Identifier& reverbSendToUse, const juce::Identifier& volumeToUse,
                                  const juce::Identifier& noneToUse)
{
    timeId = timeToUse;
    feedbackId = feedbackToUse;
    highPassId = highPassToUse;
    lowPassId = lowPassToUse;
    widthId = widthToUse;
    pingPongId = pingPongToUse;
    reverbSendId = reverbSendToUse;
    volumeId = volumeToUse;
    noneId = noneToUse;
    addIds ({ timeId, feedbackId, highPassId, lowPassId, widthId, pingPongId, reverbSendId, volumeId, noneId });

    // Runs the given step only if the parameter has a default; without one, the control's reset
    // value is not touched. Each caller converts the default to its knob's own scale, so a time
    // default of 7936 resets the knob to 8192.
    auto withDefault = [this] (const juce::Identifier& id, auto apply)
    {
        int v = 0;
        if (fxObject->getDefaultValue (id, v))
            apply (v);
    };
    const auto alt = juce::ModifierKeys::altModifier;
    withDefault (timeId, [&] (int v) { time.setDoubleClickReturnValue (true, v + timeOffset, alt); });
    withDefault (feedbackId, [&] (int v) { feedback.setDoubleClickReturnValue (true, v >> 8, alt); });
    withDefault (highPassId, [&] (int v) { highPass.setDoubleClickReturnValue (true, v, alt); });
    withDefault (lowPassId, [&] (int v) { lowPass.setDoubleClickReturnValue (true, v, alt); });
    withDefault (widthId, [&] (int v) { width.setDoubleClickReturnValue (true, v - widthOffset, alt); });
    withDefault (reverbSendId, [&] (int v) { reverbSend.setDoubleClickReturnValue (true, v, alt); });
    withDefault (volumeId, [&] (int v) { volume.setDoubleClickReturnValue (true, v, alt); });
    int current = 0;
    // The toggle takes the parameter's current value, not its default, and takes it silently so
    // that buttonClicked does not write it back.
    if (fxObject->getValue (pingPongId, current))
        pingPong.setToggleState (current != 0, juce::dontSendNotification);
}

// The reverb send and volume come before the ping-pong button here, unlike the order in which the
// ids are registered.
std::vector<RightClickTarget> DelayPanel::rightClickOrder()
{
    return { { &time, timeId },   { &feedback, feedbackId },     { &highPass, highPassId }, { &lowPass, lowPassId },
             { &width, widthId }, { &reverbSend, reverbSendId }, { &volume, volumeId },     { &pingPong, pingPongId } };
}

void DelayPanel::showHighRes (UniHighResKnob& knob, double value) { knob.setKnobValue (value, juce::dontSendNotification); }

// The ring gets the whole number at the start of the knob's display text, so the drawing matches
// the figure the user reads. The argument is a knob step, not a stored value.
void DelayPanel::showFeedbackOnRing (double feedbackValue) { ringGraph.setFeedback (delayFeedbackToText (feedbackValue).getIntValue()); }

// Shows a value from the data object on the control and, where the ring depicts it, on the ring.
// Notifications are off so that a change is not written straight back.
void DelayPanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int v)
{
    if (id == timeId)
    {
        showHighRes (time, v + timeOffset);
        // Gives the same result as knobValueChanged does from the knob: a stored 7936 is 31 + 1 =
        // 32 here, and the knob's 8192 / 256 is also 32.
        ringGraph.setTime (v / 256.0 + 1.0);
    }
    else if (id == feedbackId)
    {
        feedback.setKnobValue (v >> 8, juce::dontSendNotification);
        // Reads the knob after it has been set, so the ring follows the value the knob accepted.
        showFeedbackOnRing (feedback.getValue());
    }
    else if (id == highPassId)
        showHighRes (highPass, v);
    else if (id == lowPassId)
        showHighRes (lowPass, v);
    else if (id == widthId)
    {
        showHighRes (width, v - widthOffset);
        // The ring gets whole steps around a centre of 0: a stored 24576 is step 96 and gives 32.
        ringGraph.setWidth ((v >> 8) - 64);
    }
    else if (id == pingPongId)
    {
        // Values from 0 to 255 are off. The unsigned cast turns a negative value into a large one,
        // which therefore counts as on.
        const bool on = static_cast<juce::uint32> (v) > 255;
        pingPong.setToggleState (on, juce::dontSendNotification);
        ringGraph.pingPong = on;
        ringGraph.repaint();
    }
    else if (id == reverbSendId)
        reverbSend.setValueWithHighlight (v, juce::dontSendNotification);
    else if (id == volumeId)
        showHighRes (volume, v);
}

// Writes a knob's new value after undoing the offset of its scale, and updates the ring directly
// where the parameter is drawn there. The highlight set here is faded by timerCallback.
void DelayPanel::knobValueChanged (BaseKnob& knob, double k)
{
    knob.highlight = 1.0f;
    knob.repaint();
    if (&knob == &time)
    {
        ringGraph.setTime (k / 256.0);
        // Knob value 8192.75 is cut to 8192 and written as 7936.
        setValue (timeId, static_cast<int> (k) - timeOffset);
    }
    else if (&knob == &feedback)
    {
        showFeedbackOnRing (k);
        // Feedback is the one knob here that counts in steps, so it alone is shifted: 100 is
        // written as 25600.
        setValue (feedbackId, static_cast<int> (k) << 8);
    }
    else if (&knob == &highPass)
        setValue (highPassId, static_cast<int> (k));
    else if (&knob == &lowPass)
        setValue (lowPassId, static_cast<int> (k));
    else if (&knob == &width)
    {
        ringGraph.setWidth (k / 256.0);
        // The offset is added before the cast because a cast rounds towards zero. For -100.5 the
        // sum 16283.5 becomes 16283; casting first would give -100 and then 16284, so negative
        // values would round the other way from positive ones.
        setValue (widthId, static_cast<int> (k + widthOffset));
    }
    else if (&knob == &volume)
        setValue (volumeId, static_cast<int> (k));
}

void DelayPanel::sliderValueChanged (juce::Slider* s)
{
    if (s != &reverbSend)
        return;
    reverbSend.decayHighlight (-1.0f);
    setValue (reverbSendId, static_cast<int> (reverbSend.getValue()));
}

void DelayPanel::buttonClicked (juce::Button* b)
{
    if (b != &pingPong)
        return;
    const bool on = pingPong.getToggleState();
    // 256 is the smallest value that onDataChanged reads as on.
    setValue (pingPongId, on ? 256 : 0);
    ringGraph.pingPong = on;
    ringGraph.repaint();
}

void DelayPanel::timerCallback()
{
    for (auto* k : std::initializer_list<BaseKnob*> { &time, &feedback, &highPass, &lowPass, &width, &volume })
        fadeHighlight (*k);
    // The reverb slider keeps its own highlight and is not in the knob list. Once the highlight is
    // negative it has faded out and needs no more work.
    if (reverbSend.highlight >= 0.0f)
        reverbSend.decayHighlight (highlightStep);
}

void DelayPanel::paint (juce::Graphics& g)
{
    g.setColour (hueShade (*this, hue, 3));
    g.fillRect (ringGraph.getBounds().expanded (8));
}

// The ring column takes up to 150 px at the right before the controls share what is left, so a
// narrowing panel squeezes the control columns first.
void DelayPanel::resized()
{
    const int W = getWidth(), H = getHeight();
    const int a = juce::jmax (0, W - 16), b = juce::jmax (0, H - 24);
    const int ringColumn = juce::jmin (150, a);
    // One size limited by both column and height keeps the ring square.
    const int ringSize = juce::jmin (147, juce::jmin (ringColumn, b));
    ringGraph.setBounds (nonNegative ((a - ringColumn) + (ringColumn - 147) / 2, 12 + (b - 147) / 2, ringSize, ringSize));

    // Four columns of up to 82 px left of the ring.
    int columnX[4], columnW[4];
    // Columns are filled from the left, so the last ones shrink first: 200 px gives widths of 82,
    // 82, 36 and 0. The remainder cannot go below zero, because ringColumn is at most a.
    int x = 8, remaining = a - ringColumn;
    for (int c = 0; c < 4; ++c)
    {
        columnX[c] = x;
        columnW[c] = juce::jmax (0, juce::jmin (82, remaining));
        x += columnW[c];
        remaining -= columnW[c];
    }

    const int r1 = juce::jmin (100, b), L1 = juce::jmin (20, r1), k1 = juce::jmin (57, r1 - L1);
    // Puts a knob directly under its label. widen extends only the label, by that many pixels on
    // each side; the stereo width label uses 4 and becomes 90 px wide over an 82 px column.
    auto labelAndKnob = [] (juce::Component& label, juce::Component& knob, int cx, int cw, int y, int lh, int kh, int widen = 0)
    {
        label.setBounds (nonNegative (cx - widen, y, cw + 2 * widen, lh));
        knob.setBounds (nonNegative (cx, y + lh, cw, kh));
    };
    labelAndKnob (timeLabel, time, columnX[0], columnW[0], 12, L1, k1);
    pingPong.setBounds (nonNegative (columnX[1], 12, columnW[1], juce::jmin (52, r1)));
    labelAndKnob (widthLabel, width, columnX[2], columnW[2], 12, L1, k1, 4);
    labelAndKnob (feedbackLabel, feedback, columnX[3], columnW[3], 12, L1, k1);

    // The upper row starts at y 12, so this leaves 5 px between the rows: with r1 at 100 it ends
    // at 112 and the lower row starts at 117.
    const int y2 = r1 + 17;
    const int r2 = juce::jmax (0, juce::jmin (100, b - r1)), L2 = juce::jmin (20, r2), k2 = juce::jmin (57, r2 - L2);
    labelAndKnob (hpLabel, highPass, columnX[0], columnW[0], y2, L2, k2);
    labelAndKnob (lpLabel, lowPass, columnX[1], columnW[1], y2, L2, k2);
    reverbLabel.setBounds (nonNegative (columnX[2], y2, columnW[2], L2));
    // The slider keeps its 53 px height in a low row and moves up by half of what is missing. With
    // 40 px under the label the shortfall is 13, so it rises 6 px.
    const int shortfall = juce::jmax (0, 53 - (r2 - L2));
    reverbSend.setBounds (columnX[2] + (columnW[2] - 50) / 2, y2 + L2 + 5 - shortfall / 2, 50, 53);
    labelAndKnob (volumeLabel, volume, columnX[3], columnW[3], y2, L2, k2);
}
} // namespace Brenvik
