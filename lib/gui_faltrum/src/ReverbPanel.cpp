/*
 * Runs the reverb page, keeping six knobs, three graphs and the effect data in step. Data changes
 * enter through onDataChanged and update knobs and graphs silently; knob moves and graph drags go
 * through knobValueChanged and sourceUpdated, which update the partner control and write the data.
 * Device values carry 256 steps per unit, and each path converts between them and the knob's own
 * scale. setParameterIds has to run after construction, since until then the ids are null and no
 * data is matched.
 */
#include "gui_faltrum/ReverbPanel.h"

#include "faltrum_storage/FaltrumParameterIds.h"
#include "gui_machine/LookAndFeelZandorix.h"
#include "plugin_base/Faltrum/FaltrumAudioProcessor.h"

namespace Faltrum
{
namespace
{
constexpr float highlightStep = 1.0f / 30.0f;

// Keeps the whole units of a device value: 32512 >> 8 = 127, and negative values become 0.
int unitsOf (int deviceValue) { return juce::jlimit (0, 127, deviceValue >> 8); }

// Falls back to default shades when the component has no look and feel of this type.
HueShades shadesOf (juce::Component& c, int hue)
{
    const auto* lf = LookAndFeelZandorix::from (c);
    return lf != nullptr ? lf->getHueShades (hue) : HueShades {};
}

// Fixed positions that join the knobs to the graph boxes. They fit one panel size: y = 44 and y =
// 122 are 78 apart, the band height that resized works out for a panel 172 high. There must be at
// least as many entries as lines, because resized uses the same index for both.
const juce::Rectangle<int> lineBounds[] = {
    { 62, 44, 14, 1 }, { 295, 44, 15, 1 }, { 295, 122, 15, 1 }, { 536, 44, 14, 1 }, { 536, 122, 14, 1 }
};
} // namespace

// The knob's top step, 128, stands for an endless decay; lower steps are shown as whole numbers.
juce::String ReverbPanel::decayText (double step) { return step >= 128.0 ? juce::String ("Infinite") : juce::String ((int) step); }

ReverbPanel::ReverbPanel (FaltrumAudioProcessor& p, MachineDataObject& fx, int menuFlags)
    : MachineDataObject::Listener<int, MachineDataObject> (&p, &fx, {}), effects (fx), menu (&p.getKit(), menuFlags, 0)
{
    for (auto* label : { &preDelayLabel, &decayLabel, &frequencyLabel, &gainLabel, &lowPassLabel, &highPassLabel })
    {
        addAndMakeVisible (*label);
        label->setJustificationType (juce::Justification::centredTop);
    }

    auto& wheel = p.getPreferences().getSliderMouseWheelValue();
    const std::pair<BaseKnob*, const char*> knobs[] = {
        { &preDelay, "Sets the predelay time of the Reverb." },
        { &frequency, "Sets the filter shelving frequency. Use together with the Gain parameter to control the damping of the "
                      "reverberating signal at the set frequency." },
        { &gain, "Affects the damping of the reverberating signal at the shelving frequency. At its highest value, the treble is "
                 "included in the reverberations. Lowering the value gradually dampens it." },
        { &highPass, "Sets the highpass filtering of the input to the reverb." },
        { &lowPass, "Sets the lowpass filtering of the input to the reverb." },
        { &decay, "Sets the decay time of the reverberated signal." },
    };
    for (const auto& [knob, tooltip] : knobs)
    {
        addAndMakeVisible (*knob);
        knob->referToValue (wheel);
        // The cast states which of the panel's listener bases is meant.
        knob->addListener (static_cast<BaseKnob::Listener*> (this));
        knob->setTooltip (tooltip);
    }
    highPass.setSizeMode (1);
    lowPass.setSizeMode (1);
    // Decay runs from 1 to 128 while the stored units run from 0 to 127, so the conversions below
    // add or take away 1.
    decay.setRange (1.0, 128.0, 1.0);

    decayGraph.setHue (9);
    decayGraph.minimum = 1.0;
    // Together with the minimum of 1 this spans 1 .. 128, the same as the decay knob.
    decayGraph.range = 127.0;
    decayGraph.setOpaque (true);
    addAndMakeVisible (decayGraph);

    // The qualified name calls FilterGraph's own version directly. Handle 0 is set to level 127
    // here; the gain moves handle 1.
    shelvingGraph.FilterGraph::setHandleY (0, 127);
    addAndMakeVisible (inputGraph);
    inputGraph.setTooltip ("Click and drag to change the filter cutoff frequency of the low pass filter.");
    addAndMakeVisible (shelvingGraph);
    shelvingGraph.setTooltip ("Click and drag to change the shelving cutoff frequency and gain.");

    const auto shades = shadesOf (*this, pageHue);
    for (auto* heading : { &shelvingHeading, &inputHeading })
    {
        addAndMakeVisible (*heading);
        heading->setColour (SmallLabel::textColourId, shades.bright);
        heading->setJustificationType (juce::Justification::centred);
    }
    inputGraph.addChangeListener (this);
    shelvingGraph.addChangeListener (this);
    for (auto& line : lines)
    {
        addAndMakeVisible (line);
        line.setColour (RectangleWidget::fillColourId, shades.dark);
    }

    // Passing true also brings in presses on the children, which mouseDown needs to open the menu
    // for a knob.
    addMouseListener (this, true);
    startTimer (33);
}

ReverbPanel::~ReverbPanel()
{
    // The timer and the listener links end before the members they refer to are destroyed.
    stopTimer();
    removeMouseListener (this);
    inputGraph.removeChangeListener (this);
    shelvingGraph.removeChangeListener (this);
    for (BaseKnob* k : { (BaseKnob*) &preDelay, (BaseKnob*) &frequency, (BaseKnob*) &gain, (BaseKnob*) &lowPass, (BaseKnob*) &highPass,
                         (BaseKnob*) &decay })
        k->removeListener (static_cast<BaseKnob::Listener*> (this));
}

void ReverbPanel::setParameterIds()
{
    preDelayId = FX_ReverbPreDelay;
    decayId = FX_ReverbDecayTime;
    frequencyId = FX_ReverbShelvingFrequency;
    gainId = FX_ReverbShelvingGain;
    lowPassId = FX_ReverbLpFilter;
    highPassId = FX_ReverbHpFilter;
    addIds ({ preDelayId, decayId, frequencyId, gainId, lowPassId, highPassId });

    // Each row holds the divisor and offset that turn a device default into the knob's scale.
    // Pre-delay and gain knobs hold device values, hence 1; the others hold whole units. A decay
    // default of 16128 gives 16128 / 256 + 1 = 64.
    const std::tuple<const juce::Identifier*, juce::Slider*, int, int> defaults[] = {
        { &preDelayId, &preDelay, 1, 0 }, { &gainId, &gain, 1, 0 },           { &frequencyId, &frequency, 256, 0 },
        { &lowPassId, &lowPass, 256, 0 }, { &highPassId, &highPass, 256, 0 }, { &decayId, &decay, 256, 1 },
    };
    for (const auto& [id, control, divisor, offset] : defaults)
    {
        int v = 0;
        // A double click, or a single click with Alt, returns the knob to this value. Without a
        // known default the knob's setting is left alone.
        if (effects.getDefaultValue (*id, v))
            control->setDoubleClickReturnValue (true, v / divisor + offset, juce::ModifierKeys::altModifier);
    }
}

void ReverbPanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int value)
{
    // A null id would equal the ids that setParameterIds has not filled in yet, and so match the
    // first branch.
    if (id.isNull())
        return;
    if (id == preDelayId)
        preDelay.setKnobValue (value, juce::dontSendNotification);
    else if (id == decayId)
    {
        // A stored 32512 gives 127 + 1 = 128, the endless setting, and a stored 0 gives step 1.
        const int step = unitsOf (value) + 1;
        decay.setKnobValue (step, juce::dontSendNotification);
        decayGraph.setValue (step);
    }
    else if (id == frequencyId)
    {
        shelvingGraph.setHandlePosition (unitsOf (value));
        frequency.setKnobValue (value / 256, juce::dontSendNotification);
    }
    else if (id == gainId)
    {
        // The graph takes whole units while the knob keeps the full value: 16700 puts the handle
        // at 65 and the knob at 16700.
        shelvingGraph.setHandleY (1, unitsOf (value));
        gain.setKnobValue (value, juce::dontSendNotification);
    }
    else if (id == lowPassId)
    {
        inputGraph.bandwidth = unitsOf (value);
        // The bandwidth is a plain field, so the handle has to be told to follow it.
        inputGraph.updateBandwidthHandle();
        lowPass.setKnobValue (value / 256, juce::dontSendNotification);
    }
    else if (id == highPassId)
    {
        inputGraph.setHandleX (0, unitsOf (value));
        highPass.setKnobValue (value / 256, juce::dontSendNotification);
    }
}

// The reverse of onDataChanged: moves the matching graph, then stores the device value. The graph
// is set here directly because the knob's move reaches it by no other route in this method.
void ReverbPanel::knobValueChanged (BaseKnob& knob, double x)
{
    if (&knob == &preDelay)
        setValue (preDelayId, (int) x);
    else if (&knob == &decay)
    {
        decayGraph.setValue (x);
        // Undoes the shift by one: step 64 is stored as 63 * 256 = 16128.
        setValue (decayId, ((int) x - 1) * 256);
    }
    else if (&knob == &frequency)
    {
        shelvingGraph.setHandlePosition ((int) x);
        setValue (frequencyId, (int) x * 256);
    }
    else if (&knob == &gain)
    {
        // The gain knob already holds a device value, so only the graph needs the division.
        shelvingGraph.setHandleY (1, (int) (x / 256.0));
        setValue (gainId, (int) x);
    }
    else if (&knob == &lowPass)
    {
        inputGraph.bandwidth = (int) x;
        inputGraph.updateBandwidthHandle();
        setValue (lowPassId, (int) x * 256);
    }
    else if (&knob == &highPass)
    {
        inputGraph.setHandleX (0, (int) x);
        setValue (highPassId, (int) x * 256);
    }
    else
        return;
    knob.highlight = 1.0f;
    knob.repaint();
}

void ReverbPanel::sourceUpdated (SafeChangeBroadcaster& source)
{
    // The graph's node list is checked first because node 0 supplies the high-pass value; the
    // low-pass value comes from the bandwidth.
    if (&source == &inputGraph && !inputGraph.nodes.empty())
    {
        // Knobs are set without notification, since otherwise knobValueChanged would move the
        // graph that is being dragged.
        lowPass.setKnobValue (juce::jlimit (0, 127, inputGraph.bandwidth), juce::dontSendNotification);
        highPass.setKnobValue (juce::jlimit (0, 127, inputGraph.nodes[0].x), juce::dontSendNotification);
        setValue (lowPassId, (int) lowPass.getValue() * 256);
        setValue (highPassId, (int) highPass.getValue() * 256);
    }
    else if (&source == &shelvingGraph && shelvingGraph.nodes.size() > 1)
    {
        // Node 0 carries the frequency and node 1 the gain, so two nodes are needed. A gain level
        // of 64 is stored as 64 * 256 = 16384.
        frequency.setKnobValue (juce::jlimit (0, 127, shelvingGraph.nodes[0].x), juce::dontSendNotification);
        gain.setKnobValue (juce::jlimit (0, 127, shelvingGraph.nodes[1].level) * 256, juce::dontSendNotification);
        setValue (frequencyId, (int) frequency.getValue() * 256);
        setValue (gainId, (int) gain.getValue());
    }
}

void ReverbPanel::timerCallback()
{
    for (BaseKnob* k : { (BaseKnob*) &preDelay, (BaseKnob*) &frequency, (BaseKnob*) &gain, (BaseKnob*) &lowPass, (BaseKnob*) &highPass,
                         (BaseKnob*) &decay })
        k->decayHighlight (highlightStep);
    // The graph fades at the knobs' rate and stops repainting once its highlight is below zero.
    if (decayGraph.highlight >= 0.0f)
    {
        decayGraph.highlight -= highlightStep;
        decayGraph.repaint();
    }
}

// Takes a point in the panel's coordinates, as the children's bounds are relative to the panel.
// The first match in the list wins, and a point on no knob gives a null id.
juce::Identifier ReverbPanel::controlAt (juce::Point<int> pt) const
{
    const std::pair<const juce::Component*, const juce::Identifier*> order[] = {
        { &preDelay, &preDelayId }, { &decay, &decayId },     { &frequency, &frequencyId },
        { &gain, &gainId },         { &lowPass, &lowPassId }, { &highPass, &highPassId },
    };
    for (const auto& [c, id] : order)
        if (c->getBounds().contains (pt))
            return *id;
    return {};
}

void ReverbPanel::mouseDown (const juce::MouseEvent& e)
{
    // Presses on children arrive through the nested listener; one on the page itself would come twice.
    if (!e.mods.isRightButtonDown() || e.originalComponent == this)
        return;
    // The event may come from a child with its own coordinates, so it is converted to the panel's
    // first.
    const auto id = controlAt (e.getEventRelativeTo (this).getPosition());
    if (id.isNull())
        return;
    // The data is written only if the menu hands back a value.
    if (const auto d = menu.showForParameter (effects, id))
        setValue (id, *d);
}

void ReverbPanel::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (boxColour));
    g.fillRect (decayGraph.getBounds());
    for (const auto* graph : { (const juce::Component*) &shelvingGraph, (const juce::Component*) &inputGraph })
    {
        const auto b = graph->getBounds();
        // The box reaches 8 pixels past the graph at the sides and below, and 28 above to take in
        // the heading. A 210 wide graph therefore fills its 226 wide column.
        g.fillRect (b.getX() - 8, b.getY() - 28, b.getWidth() + 16, b.getHeight() + 36);
    }
}

void ReverbPanel::resized()
{
    const int H = getHeight();
    // The 8 pixel margins come off before halving: a height of 172 gives two bands of 78.
    const int bandHeight = juce::jmax (0, (H - 16) / 2);
    auto area = getLocalBounds().reduced (8);
    auto upper = area.removeFromTop (bandHeight);
    auto lower = area;

    // The column is passed by value, so cutting it up here does not shrink the band it came from.
    const auto labelAndKnob =
        [] (juce::Rectangle<int> column, juce::Component& label, int labelGrowth, juce::Component& knob, int knobHeight)
    {
        label.setBounds (column.removeFromTop (16).expanded (labelGrowth, 0));
        knob.setBounds (column.removeFromTop (knobHeight));
    };

    labelAndKnob (upper.removeFromLeft (68), decayLabel, 0, decay, 54);
    labelAndKnob (lower.removeFromLeft (68), preDelayLabel, 0, preDelay, 54);

    // The decay graph is centred over both bands, so it is placed from the panel height, and each
    // band then skips its 148 pixels plus a gap of 16.
    decayGraph.setBounds (upper.getX(), (H - 148) / 2, juce::jmin (148, juce::jmax (0, upper.getWidth())), 148);
    upper.removeFromLeft (148 + 16);
    lower.removeFromLeft (148 + 16);

    // The growth widens the label on both sides for longer text: 70 + 2 * 18 = 106 pixels, with
    // the knob still 70.
    labelAndKnob (upper.removeFromLeft (70), frequencyLabel, 18, frequency, 58);
    labelAndKnob (lower.removeFromLeft (70), highPassLabel, 0, highPass, 58);

    const auto graphIn = [] (juce::Rectangle<int> column, juce::Component& heading, juce::Component& graph)
    {
        heading.setBounds (column.withTrimmedTop (4).removeFromTop (16));
        // Starts 28 down, the same distance that paint extends the box upwards, so the box begins
        // at the top of the column.
        graph.setBounds (column.withTrimmedTop (28).reduced (8, 0).withHeight (juce::jmin (36, juce::jmax (0, column.getHeight() - 28))));
    };
    graphIn (upper.removeFromLeft (226), shelvingHeading, shelvingGraph);
    graphIn (lower.removeFromLeft (226), inputHeading, inputGraph);

    labelAndKnob (upper.removeFromLeft (70), gainLabel, 10, gain, 58);
    labelAndKnob (lower.removeFromLeft (70), lowPassLabel, 0, lowPass, 58);

    for (std::size_t i = 0; i < lines.size(); ++i)
        lines[i].setBounds (lineBounds[i]);
}

} // namespace Faltrum
