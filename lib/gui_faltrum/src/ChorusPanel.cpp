/*
 * Keeps the chorus knobs, send sliders and two small graphs in step with the stored effect
 * parameters, in both directions. Stored changes arrive in onDataChanged, which moves the controls
 * silently; user moves arrive in knobValueChanged, sliderValueChanged or sourceUpdated, which pass
 * the result to setValue. Width and high pass are stored as whole knob units times 256, while
 * speed, depth and the two sends use the stored number directly. The constructor registers no
 * parameter ids, so setParameterIds has to run before values can flow either way. A timer fades
 * the highlights that user moves light up.
 */
#include "gui_faltrum/ChorusPanel.h"

#include "faltrum_storage/FaltrumParameterIds.h"
#include "gui_machine/LookAndFeelZandorix.h"
#include "plugin_base/Faltrum/FaltrumAudioProcessor.h"

namespace Faltrum
{
namespace
{
// Matched to the 33 ms timer: thirty steps add up to 1.0, so a full highlight takes about a second
// to run down.
constexpr float highlightStep = 1.0f / 30.0f;

// Drops the low eight bits of a stored value to get whole units: 16384 gives 64 and 32512 gives
// 127. The clamp keeps stray data within 0 to 127.
int unitsOf (int deviceValue) { return juce::jlimit (0, 127, deviceValue >> 8); }

// Falls back to default-constructed shades when no LookAndFeelZandorix is found for the component,
// so callers need no null check.
HueShades shadesOf (juce::Component& c, int hue)
{
    const auto* lf = LookAndFeelZandorix::from (c);
    return lf != nullptr ? lf->getHueShades (hue) : HueShades {};
}
} // namespace

ChorusPanel::ChorusPanel (FaltrumAudioProcessor& p)
    : MachineDataObject::Listener<int, MachineDataObject> (&p, &p.getKit().getFx(), {}),
      highPassGraph ({ { 1, 1, 2, 0 }, { 1, 1, 1, 1 } }, 15.0f),
      effects (p.getKit().getFx())
{
    chorusGraph.setHue (9);
    chorusGraph.setOpaque (true);

    highPassGraph.setHandleY (0, -10);
    highPassGraph.setHandleY (1, 64);

    const std::pair<BaseKnob*, const char*> knobs[] = {
        { &speed, "Sets the low frequency modulation speed of the chorus taps." },
        { &depth, "Sets the depth of modulation of the chorus taps." },
        { &width, "Sets the stereo width of the Chorus." },
        { &highPass, "Sets the highpass filtering of the input signal." },
    };
    for (const auto& [knob, tooltip] : knobs)
    {
        addAndMakeVisible (*knob);
        knob->referToValue (p.getPreferences().getSliderMouseWheelValue());
        // The cast selects the BaseKnob::Listener base of the panel, which is also a listener of
        // other kinds. The destructor uses the same cast so that it removes the same pointer.
        knob->addListener (static_cast<BaseKnob::Listener*> (this));
        knob->setTooltip (tooltip);
        knob->setSizeMode (1);
    }

    const std::pair<DrawnRotarySlider*, const char*> sends[] = {
        { &delaySend, "Sets how much of the wet Chorus signal to send through to the Delay." },
        { &reverbSend, "Sets how much of the Chorus signal to send through to the Reverb." },
    };
    for (const auto& [send, tooltip] : sends)
    {
        addAndMakeVisible (*send);
        send->fixedPointText = true;
        // The upper end is 127 * 256, so a send works in stored units and needs no scaling on the
        // way in or out.
        send->setRange (0.0, 32512.0, 0.01);
        send->setTooltip (tooltip);
        send->addListener (this);
    }
    addAndMakeVisible (chorusGraph);

    for (auto* label :
         { &speedLabel, &depthLabel, &widthLabel, &highPassLabel, &delayLabel, &reverbLabel, &chorusHeading, &highPassHeading })
    {
        addAndMakeVisible (*label);
        label->setJustificationType (juce::Justification::centredTop);
    }
    addAndMakeVisible (highPassGraph);
    highPassGraph.addChangeListener (this);

    const auto shades = shadesOf (*this, pageHue);
    // The label loop above has already set the headings to centredTop, so this pass must come
    // after it for centredBottom to hold.
    for (auto* heading : { &chorusHeading, &highPassHeading })
    {
        heading->setColour (SmallLabel::textColourId, shades.bright);
        heading->setJustificationType (juce::Justification::centredBottom);
    }
    for (auto* line : { &upperLine, &lowerLine })
    {
        addAndMakeVisible (*line);
        line->setColour (RectangleWidget::fillColourId, shades.dark);
    }

    startTimer (33);
}

ChorusPanel::~ChorusPanel()
{
    // The timer stops and the listeners are removed while the controls still exist; member
    // destruction starts only after this body ends.
    stopTimer();
    highPassGraph.removeChangeListener (this);
    for (BaseKnob* k : { (BaseKnob*) &speed, (BaseKnob*) &depth, (BaseKnob*) &width, (BaseKnob*) &highPass })
        k->removeListener (static_cast<BaseKnob::Listener*> (this));
    delaySend.removeListener (this);
    reverbSend.removeListener (this);
}

void ChorusPanel::setParameterIds()
{
    speedId = FX_ChorusSpeed;
    depthId = FX_ChorusDepth;
    widthId = FX_ChorusWidth;
    highPassId = FX_ChorusHighPass;
    delaySendId = FX_ChorusDelaySend;
    reverbSendId = FX_ChorusReverbSend;
    addIds ({ speedId, depthId, widthId, highPassId, delaySendId, reverbSendId });

    // The divisor converts a stored default into the units of its control: 16384 for width becomes
    // 64, while a divisor of 1 leaves the number as it is.
    const std::tuple<const juce::Identifier*, juce::Slider*, int> defaults[] = {
        { &speedId, &speed, 1 },         { &depthId, &depth, 1 },         { &widthId, &width, 256 },
        { &highPassId, &highPass, 256 }, { &delaySendId, &delaySend, 1 }, { &reverbSendId, &reverbSend, 1 },
    };
    for (const auto& [id, control, divisor] : defaults)
    {
        int v = 0;
        // Integer division drops any remainder. The modifier argument makes an alt-click reset the
        // control as well as a double-click. Without a stored default the control is left alone.
        if (effects.getDefaultValue (*id, v))
            control->setDoubleClickReturnValue (true, v / divisor, juce::ModifierKeys::altModifier);
    }
}

void ChorusPanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int value)
{
    // An id member that is still unset would compare equal to a null id, so a null id must not
    // reach the comparisons.
    if (id.isNull())
        return;
    if (id == speedId)
        speed.setKnobValue (value, juce::dontSendNotification);
    else if (id == depthId)
        depth.setKnobValue (value, juce::dontSendNotification);
    else if (id == widthId)
    {
        // The graph gets the clamped unit value. The knob is set without notification, so the
        // change does not come back through knobValueChanged and get stored again.
        chorusGraph.setValue (unitsOf (value));
        width.setKnobValue (value >> 8, juce::dontSendNotification);
    }
    else if (id == highPassId)
    {
        highPass.setKnobValue (value >> 8, juce::dontSendNotification);
        highPassGraph.setHandlePosition (unitsOf (value));
    }
    else if (id == delaySendId)
        delaySend.setValueWithHighlight (value, juce::dontSendNotification);
    else if (id == reverbSendId)
        reverbSend.setValueWithHighlight (value, juce::dontSendNotification);
}

void ChorusPanel::knobValueChanged (BaseKnob& knob, double x)
{
    // The last branch below takes whatever is left to be the high pass knob, so unknown knobs have
    // to be turned away here.
    if (&knob != &speed && &knob != &depth && &knob != &width && &knob != &highPass)
        return;
    knob.highlight = 1.0f;
    knob.repaint();
    if (&knob == &speed)
        setValue (speedId, (int) x);
    else if (&knob == &depth)
        setValue (depthId, (int) x);
    else if (&knob == &width)
    {
        chorusGraph.setValue (x);
        // The cast applies before the multiplication, so only whole units are stored: 64.7 becomes
        // 64 and then 16384, which onDataChanged shifts back to 64.
        setValue (widthId, (int) x * 256);
    }
    else
    {
        highPassGraph.setHandlePosition ((int) x);
        setValue (highPassId, (int) x * 256);
    }
}

void ChorusPanel::sliderValueChanged (juce::Slider* s)
{
    if (s == &delaySend)
        setValue (delaySendId, (int) delaySend.getValue());
    else if (s == &reverbSend)
        setValue (reverbSendId, (int) reverbSend.getValue());
}

void ChorusPanel::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source != &highPassGraph || highPassGraph.nodes.empty())
        return;
    // Takes over a drag on the filter graph. The clamp limits the stored result to 127 * 256 =
    // 32512, and since the knob moves silently, the value has to be stored here explicitly.
    const int x = juce::jlimit (0, 127, highPassGraph.nodes[0].x);
    highPass.setKnobValue (x, juce::dontSendNotification);
    setValue (highPassId, x * 256);
}

void ChorusPanel::timerCallback()
{
    for (BaseKnob* k : { (BaseKnob*) &speed, (BaseKnob*) &depth, (BaseKnob*) &width, (BaseKnob*) &highPass })
        k->decayHighlight (highlightStep);
    delaySend.decayHighlight (highlightStep);
    reverbSend.decayHighlight (highlightStep);
}

void ChorusPanel::paint (juce::Graphics& g)
{
    g.setColour (shadesOf (*this, pageHue).darkest);
    const auto graph = chorusGraph.getBounds();
    // Undoes the insets from resized: 8 on each side, 24 above to take in the heading, and 32 in
    // height, which is those 24 plus 8 below.
    g.fillRect (graph.getX() - 8, graph.getY() - 24, graph.getWidth() + 16, graph.getHeight() + 32);
    const auto filter = highPassGraph.getBounds();
    g.fillRect (filter.getX() - 8, filter.getY() - 28, filter.getWidth() + 16, filter.getHeight() + 36);
}

void ChorusPanel::resized()
{
    auto area = getLocalBounds().reduced (8);
    const int top = getHeight() - 16;

    auto right = area.removeFromRight (112);
    // The shift of 4 moves the heading down into the 8 pixel margin above the graph, closing part
    // of the gap.
    chorusHeading.setBounds (right.removeFromTop (16).translated (0, 4));
    chorusGraph.setBounds (right.removeFromTop (52).reduced (8));
    right.removeFromTop (16);
    highPassHeading.setBounds (right.removeFromTop (16).translated (0, 4));
    highPassGraph.setBounds (right.removeFromTop (56).reduced (8));

    auto upper = area.removeFromTop (juce::jmax (0, top / 2));
    for (auto [label, knob] :
         { std::pair<SmallLabel*, BaseKnob*> { &speedLabel, &speed }, { &depthLabel, &depth }, { &widthLabel, &width } })
    {
        auto column = upper.removeFromLeft (72);
        label->setBounds (column.removeFromTop (16));
        knob->setBounds (column.removeFromTop (54));
    }

    area.removeFromTop (7);
    auto sends = area;
    auto delayColumn = sends.removeFromLeft (72);
    delayLabel.setBounds (delayColumn.removeFromTop (16));
    delaySend.setBounds (delayColumn.translated (0, 2).withHeight (juce::jmin (61, delayColumn.getHeight())));

    auto reverbColumn = sends.removeFromLeft (72);
    reverbLabel.setBounds (reverbColumn.removeFromTop (16));
    const int side = juce::jmin (56, reverbColumn.getWidth());
    // Centres the slider in its column: with the full 72 pixels, side is 56 and the offset is 8.
    reverbSend.setBounds (reverbColumn.getX() + (reverbColumn.getWidth() - side) / 2, reverbColumn.getY() + 1, side, 56);

    auto highPassColumn = sends.removeFromLeft (72);
    highPassLabel.setBounds (highPassColumn.removeFromTop (16));
    highPass.setBounds (highPassColumn.removeFromTop (53));

    // These positions are fixed and do not follow the columns. The third column spans x 152 to
    // 224, so a line from 208 to 232 crosses its right edge; changing the column widths means
    // changing these too.
    upperLine.setBounds (208, 44, 24, 1);
    lowerLine.setBounds (208, 129, 24, 1);
}

} // namespace Faltrum
