/*
 * Links the delay knobs, ping-pong button and reverb send to the stored effect parameters, and
 * mirrors them in a filter graph and a ring graph. Stored changes enter through onDataChanged and
 * set the controls silently, while user input enters through the knob, button, slider, graph and
 * mouse callbacks and leaves through setValue. Each direction has its own conversion between
 * stored and control units, so the two must be changed together. setParameterIds has to run first,
 * because the ids used for storing and comparing are assigned there. Right presses on a control
 * open a parameter menu whose result is stored the same way.
 */
#include "gui_faltrum/DelayPanel.h"

#include "faltrum_storage/FaltrumParameterIds.h"
#include "gui_machine/LookAndFeelZandorix.h"
#include "plugin_base/Faltrum/FaltrumAudioProcessor.h"

namespace Faltrum
{
namespace
{
constexpr float highlightStep = 1.0f / 30.0f;

// Whole units from a stored value, limited to 0 to 127; 32512 is the smallest input that gives
// 127.
int unitsOf (int deviceValue) { return juce::jlimit (0, 127, deviceValue >> 8); }

HueShades shadesOf (juce::Component& c, int hue)
{
    const auto* lf = LookAndFeelZandorix::from (c);
    return lf != nullptr ? lf->getHueShades (hue) : HueShades {};
}

// Fixed panel coordinates that meet the column edges produced by resized: 76 and 224 are the left
// and right sides of the ring, 384 and 508 those of the filter column. The first entry, for
// instance, runs from 62 to 76 and ends at the ring. Moving a column means editing this table.
const juce::Rectangle<int> lineBounds[] = { { 62, 44, 14, 1 },   { 224, 44, 16, 1 }, { 46, 122, 30, 1 },
                                            { 224, 122, 16, 1 }, { 368, 44, 16, 1 }, { 508, 44, 14, 1 } };
} // namespace

// Gives feedback as a percentage in which 64 units are 100; the fraction is cut off, so 127 gives
// 198. The ring graph is fed by parsing this text back to a number, so it gets the same truncated
// figure.
juce::String DelayPanel::feedbackText (double step) { return juce::String ((int) (step * 100.0 / 64.0)); }

DelayPanel::DelayPanel (FaltrumAudioProcessor& p, MachineDataObject& fx, int menuFlags)
    : MachineDataObject::Listener<int, MachineDataObject> (&p, &fx, {}), effects (fx), menu (&p.getKit(), menuFlags, 0)
{
    ringGraph.setHue (9);
    ringGraph.setOpaque (true);
    // Presses over the ring fall through to the panel itself, where mouseDown ignores them.
    ringGraph.setInterceptsMouseClicks (false, false);

    auto& wheel = p.getPreferences().getSliderMouseWheelValue();
    const std::pair<BaseKnob*, const char*> knobs[] = {
        { &time, "Sets the delay time relative to the current BPM. Measured in 128th notes. A setting of 32 equals a one beat delay "
                 "(four 1/16th notes)." },
        { &highPass, "Sets the highpass filtering of the delay." },
        { &lowPass, "Sets the lowpass filtering of the delay." },
        { &feedback, "Sets the amount of delay output that will be fed back into the input of the delay. High values may result in "
                     "rapidly increasing, even infinite delays. Note that high feedback can lead to a very loud signal, and the "
                     "Overdrive parameter can further increase the feedback." },
        { &width, "Sets the location in the stereo field of the delay signal." },
    };
    for (const auto& [knob, tooltip] : knobs)
    {
        addAndMakeVisible (*knob);
        knob->referToValue (wheel);
        knob->addListener (static_cast<BaseKnob::Listener*> (this));
        knob->setTooltip (tooltip);
    }
    // Both ranges are the stored span 0 to 32512 moved by an offset. Time adds 256, so the lowest
    // setting is one step of 256 and the highest is 128 steps. Width subtracts 16384, which puts a
    // stored 16384 at zero.
    time.setRange (256.0, 32768.0, 0.01);
    width.setRange (-16384.0, 16128.0, 0.01);

    addAndMakeVisible (pingPong);
    pingPong.setTooltip ("Sets the delay signal to alternate, \"ping pong\", across the stereo field.");
    pingPong.vertical = true;
    pingPong.addListener (this);

    addAndMakeVisible (reverbSend);
    reverbSend.setTooltip ("Sets the amount of delay signal to send through to the reverb.");
    reverbSend.referToValue (wheel);
    reverbSend.addListener (this);
    reverbSend.fixedPointText = true;
    reverbSend.setRange (0.0, 32512.0, 0.01);

    addAndMakeVisible (filterGraph);
    filterGraph.setTooltip ("Click and drag to change the filter cutoff frequency of the high pass filter.");
    addAndMakeVisible (ringGraph);
    ringGraph.setTooltip ("Spacing is determined by the Time parameter, gradual decrease or increase depends on the Feedback, and "
                          "clarity or distortion is set using the Overdrive parameter.");
    filterGraph.addChangeListener (this);
    ringGraph.addChangeListener (this);

    for (auto* label : { &timeLabel, &highPassLabel, &lowPassLabel, &feedbackLabel, &widthLabel, &reverbLabel })
    {
        addAndMakeVisible (*label);
        label->setJustificationType (juce::Justification::centredTop);
    }
    const auto shades = shadesOf (*this, pageHue);
    addAndMakeVisible (filterHeading);
    filterHeading.setJustificationType (juce::Justification::centredBottom);
    filterHeading.setColour (SmallLabel::textColourId, shades.bright);
    for (auto& line : lines)
    {
        addAndMakeVisible (line);
        line.setColour (RectangleWidget::fillColourId, shades.dark);
    }

    // The second argument asks for events from nested children too, which is how a press on a knob
    // reaches mouseDown.
    addMouseListener (this, true);
    startTimer (33);
}

DelayPanel::~DelayPanel()
{
    // Callbacks are cut off before the members they use are destroyed.
    stopTimer();
    removeMouseListener (this);
    filterGraph.removeChangeListener (this);
    ringGraph.removeChangeListener (this);
    for (BaseKnob* k : { (BaseKnob*) &time, (BaseKnob*) &highPass, (BaseKnob*) &lowPass, (BaseKnob*) &feedback, (BaseKnob*) &width })
        k->removeListener (static_cast<BaseKnob::Listener*> (this));
    pingPong.removeListener (this);
    reverbSend.removeListener (this);
}

void DelayPanel::setParameterIds()
{
    timeId = FX_DelayTime;
    feedbackId = FX_DelayFeedback;
    highPassId = FX_DelayHpFilter;
    lowPassId = FX_DelayLpFilter;
    widthId = FX_DelayWidth;
    pingPongId = FX_DelayPingPong;
    reverbSendId = FX_DelayReverbSend;
    noneId = FX_None;
    addIds ({ timeId, feedbackId, highPassId, lowPassId, widthId, pingPongId, reverbSendId, noneId });

    // Looks up the stored default and converts it with toUnits, since the reset value must be in
    // the control's own units. If there is no default, the control keeps its present reset
    // behaviour.
    const auto setDefault = [this] (const juce::Identifier& id, juce::Slider& control, const std::function<double (int)>& toUnits)
    {
        int v = 0;
        if (effects.getDefaultValue (id, v))
            control.setDoubleClickReturnValue (true, toUnits (v), juce::ModifierKeys::altModifier);
    };
    // A stored 7936 becomes 8192 on the knob, which is 32 steps of 256. The offsets here and for
    // width must match the ranges set in the constructor.
    setDefault (timeId, time, [] (int v) { return v + 256.0; });
    setDefault (feedbackId, feedback, [] (int v) { return v / 256; });
    setDefault (highPassId, highPass, [] (int v) { return v / 256; });
    setDefault (lowPassId, lowPass, [] (int v) { return v / 256; });
    setDefault (widthId, width, [] (int v) { return v - 16384.0; });
    setDefault (reverbSendId, reverbSend, [] (int v) { return (double) v; });

    // The button has no reset value, so it takes the current stored state instead, silently, so
    // that buttonClicked does not store it again.
    int on = 0;
    if (effects.getValue (pingPongId, on))
        pingPong.setToggleState (on != 0, juce::dontSendNotification);
}

void DelayPanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int value)
{
    // noneId is registered along with the others but has no control, so its changes stop here.
    if (id.isNull() || id == noneId)
        return;
    if (id == timeId)
    {
        // The graph counts steps from 1: a stored 7936 gives 31 + 1 = 32, in agreement with the
        // knob's 8192.
        ringGraph.setTime (value / 256 + 1);
        time.setKnobValue (value + 256.0, juce::dontSendNotification);
    }
    else if (id == feedbackId)
    {
        feedback.setKnobValue (value / 256, juce::dontSendNotification);
        ringGraph.setFeedback (feedbackText (unitsOf (value)).getIntValue());
    }
    else if (id == highPassId)
    {
        filterGraph.setHandleX (0, unitsOf (value));
        highPass.setKnobValue (value / 256, juce::dontSendNotification);
    }
    else if (id == lowPassId)
    {
        // bandwidth is a plain field, so the handle has to be brought up to date by the call that
        // follows the assignment.
        filterGraph.bandwidth = unitsOf (value);
        filterGraph.updateBandwidthHandle();
        lowPass.setKnobValue (value / 256, juce::dontSendNotification);
    }
    else if (id == widthId)
    {
        // Centres the value for the graph: stored 0 gives -64, 16384 gives 0 and 32512 gives 63.
        ringGraph.setWidth (value / 256 - 64);
        width.setKnobValue (value - 16384.0, juce::dontSendNotification);
    }
    else if (id == pingPongId)
    {
        // The threshold fits what buttonClicked stores, 256 for on and 0 for off.
        const bool on = value > 255;
        ringGraph.pingPong = on;
        ringGraph.repaint();
        pingPong.setToggleState (on, juce::dontSendNotification);
    }
    else if (id == reverbSendId)
        reverbSend.setValueWithHighlight (value, juce::dontSendNotification);
}

void DelayPanel::knobValueChanged (BaseKnob& knob, double x)
{
    if (&knob == &time)
    {
        ringGraph.setTime (x / 256.0);
        // Takes off the offset that onDataChanged adds, so the knob's range of 256 to 32768 is
        // stored as 0 to 32512.
        setValue (timeId, (int) x - 256);
    }
    else if (&knob == &feedback)
    {
        ringGraph.setFeedback (feedbackText (x).getIntValue());
        setValue (feedbackId, (int) x * 256);
    }
    else if (&knob == &highPass)
    {
        filterGraph.setHandleX (0, (int) x);
        setValue (highPassId, (int) x * 256);
    }
    else if (&knob == &lowPass)
    {
        filterGraph.bandwidth = (int) x;
        filterGraph.updateBandwidthHandle();
        setValue (lowPassId, (int) x * 256);
    }
    else if (&knob == &width)
    {
        ringGraph.setWidth (x / 256.0);
        // The offset is added before the cast, so the sum is never negative and truncation rounds
        // down on both sides of the centre: -0.5 is stored as 16383, where casting first would
        // have given 16384.
        setValue (widthId, (int) (x + 16384.0));
    }
    else
        return;
    // Reached only for the five known knobs, as the last branch returns. The timer then fades the
    // highlight.
    knob.highlight = 1.0f;
    knob.repaint();
}

void DelayPanel::buttonClicked (juce::Button* b)
{
    if (b != &pingPong)
        return;
    const bool on = pingPong.getToggleState();
    setValue (pingPongId, on ? 256 : 0);
    ringGraph.pingPong = on;
    ringGraph.repaint();
}

void DelayPanel::sliderValueChanged (juce::Slider* s)
{
    if (s != &reverbSend)
        return;
    reverbSend.decayHighlight (-1.0f);
    setValue (reverbSendId, (int) reverbSend.getValue());
}

void DelayPanel::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source != &filterGraph || filterGraph.nodes.empty())
        return;
    // Both handles are read before anything is stored. onDataChanged writes to these same graph
    // fields, so a store that called back at once could otherwise change the second reading. A
    // drag stores both parameters, even if only one handle moved.
    const int lp = juce::jlimit (0, 127, filterGraph.bandwidth);
    const int hp = juce::jlimit (0, 127, filterGraph.nodes[0].x);
    lowPass.setKnobValue (lp, juce::dontSendNotification);
    highPass.setKnobValue (hp, juce::dontSendNotification);
    setValue (lowPassId, lp * 256);
    setValue (highPassId, hp * 256);
}

void DelayPanel::timerCallback()
{
    for (BaseKnob* k : { (BaseKnob*) &time, (BaseKnob*) &highPass, (BaseKnob*) &lowPass, (BaseKnob*) &feedback, (BaseKnob*) &width })
        k->decayHighlight (highlightStep);
    reverbSend.decayHighlight (highlightStep);
}

// Hit-tests the bounds of the controls in panel coordinates; the first match in the table wins.
// The graphs and labels are not listed, so a point on them gives a null id, which mouseDown treats
// as nothing to do.
juce::Identifier DelayPanel::controlAt (juce::Point<int> pt) const
{
    const std::pair<const juce::Component*, const juce::Identifier*> order[] = {
        { &time, &timeId },   { &feedback, &feedbackId },     { &highPass, &highPassId }, { &lowPass, &lowPassId },
        { &width, &widthId }, { &reverbSend, &reverbSendId }, { &pingPong, &pingPongId },
    };
    for (const auto& [c, id] : order)
        if (c->getBounds().contains (pt))
            return *id;
    return {};
}

void DelayPanel::mouseDown (const juce::MouseEvent& e)
{
    // Presses on children arrive through the nested listener; one on the page itself would come twice.
    if (!e.mods.isRightButtonDown() || e.originalComponent == this)
        return;
    // The event position is relative to the child that was pressed, whereas controlAt compares
    // with bounds in this panel, hence the conversion.
    const auto id = controlAt (e.getEventRelativeTo (this).getPosition());
    if (id.isNull())
        return;
    // An empty result from the menu leaves the parameter as it was.
    if (const auto d = menu.showForParameter (effects, id))
        setValue (id, *d);
}

void DelayPanel::paint (juce::Graphics& g)
{
    g.setColour (shadesOf (*this, pageHue).darkest);
    const auto filter = filterGraph.getBounds();
    // Extends the graph's bounds by 8 at the sides and below and by 24 above, which covers the
    // whole filter column including its heading.
    g.fillRect (filter.getX() - 8, filter.getY() - 24, filter.getWidth() + 16, filter.getHeight() + 32);
    g.fillRect (ringGraph.getBounds());
}

void DelayPanel::resized()
{
    const int W = getWidth(), H = getHeight();
    // Half the height inside the 8 pixel margins; the clamp stops a very small panel from giving a
    // negative band.
    const int bandHeight = juce::jmax (0, (H - 16) / 2);
    auto area = getLocalBounds().reduced (8);
    auto upper = area.removeFromTop (bandHeight);
    auto lower = area;

    const auto labelAndKnob = [] (juce::Rectangle<int> column, juce::Component& label, juce::Component& knob)
    {
        label.setBounds (column.removeFromTop (16));
        knob.setBounds (column.removeFromTop (57));
    };

    // The time column, with ping-pong in the lower band.
    labelAndKnob (upper.removeFromLeft (68), timeLabel, time);
    pingPong.setBounds (lower.removeFromLeft (68).removeFromTop (52));

    // The ring, centred on the page's height.
    const int ringSide = juce::jmin (148, juce::jmax (0, upper.getWidth()));
    // The ring spans both bands, so it is placed from the panel height rather than from either
    // band.
    ringGraph.setBounds (upper.getX(), (H - 148) / 2, ringSide, 148);
    // The same width is taken from both bands to keep the feedback and width columns lined up,
    // even when ringSide came out smaller than 148.
    upper.removeFromLeft (148);
    lower.removeFromLeft (148);

    // Feedback above, stereo width below.
    const auto feedbackColumn = upper.removeFromLeft (72);
    labelAndKnob (feedbackColumn, feedbackLabel, feedback);
    auto widthColumn = lower.removeFromLeft (72);
    // The label is wider than its column: (72 - 80) / 2 is -4, so it sticks out 4 pixels on each
    // side.
    widthLabel.setBounds (juce::Rectangle<int> (widthColumn.getX() + (widthColumn.getWidth() - 80) / 2, widthColumn.getY(), 80, 16));
    widthColumn.removeFromTop (16);
    width.setBounds (widthColumn.removeFromTop (57));
    upper.removeFromLeft (16);

    labelAndKnob (upper.removeFromLeft (72), highPassLabel, highPass);

    auto filterColumn = upper.removeFromLeft (124);
    filterHeading.setBounds (filterColumn.removeFromTop (16).translated (0, 4));
    filterGraph.setBounds (filterColumn.reduced (8));

    labelAndKnob (upper.removeFromLeft (68), lowPassLabel, lowPass);

    // The reverb send at the right of the lower band.
    auto reverbColumn = getLocalBounds().reduced (8).withTrimmedTop (bandHeight).removeFromRight (juce::jmin (72, juce::jmax (0, W - 16)));
    // This column is measured from the right edge of the panel, so unlike the others it moves when
    // the panel gets wider.
    reverbLabel.setBounds (reverbColumn.withTrimmedTop (4).removeFromTop (16));
    const auto below = reverbColumn.withTrimmedTop (20);
    // Centring alone would push the slider's top above the area when less than 54 pixels are left,
    // over the label. withY therefore sets the top again and never lets it rise above the area.
    reverbSend.setBounds (below.withSizeKeepingCentre (juce::jmin (50, below.getWidth()), 54)
                              .withY (below.getY() + juce::jmax (0, (below.getHeight() - 54) / 2)));

    // The count comes from lines but the index also goes into lineBounds, so lines must not hold
    // more than the six entries of that table.
    for (std::size_t i = 0; i < lines.size(); ++i)
        lines[i].setBounds (lineBounds[i]);
}

} // namespace Faltrum
