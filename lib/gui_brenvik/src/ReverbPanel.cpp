/*
 * Shows the reverb's parameters as knobs and two draggable graphs, and keeps knobs, graphs and
 * data object in step. Device values carry a 0..127 step above eight fractional bits; most knobs
 * hold that full value, the graphs take just the step, and the decay knob runs one step higher.
 * Incoming data enters at onDataChanged, knob moves at knobValueChanged or sliderValueChanged, and
 * graph drags at sourceUpdated; controls that follow are updated without notification to avoid
 * write loops. setParameterIds has to run before the controls are tied to any parameter.
 */
#include "gui_brenvik/ReverbPanel.h"

#include "PageSupport.h"
#include "brenvik_storage/BrenvikParameterIds.h"

namespace Brenvik
{
namespace
{
constexpr int knobW = 48, knobH = 58;
} // namespace

//==============================================================================
ReverbDecayKnob::ReverbDecayKnob()
{
    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    setOpaque (true);
    setRange (1.0, (double) infinite, 1.0);
    setTextBoxStyle (juce::Slider::TextBoxBelow, false, boxWidth, boxHeight);
    // A highlight below zero means at rest, so the panel's timer leaves the knob alone until a
    // change sets it to 1.
    highlight = -1.0f;
}

void ReverbDecayKnob::updateTextBox()
{
    // At the top value the text box shrinks to nothing, which leaves its place to the \"Inf\" that
    // paint draws.
    const bool inf = juce::roundToInt (getValue()) >= infinite;
    const int w = inf ? 0 : boxWidth, h = inf ? 0 : boxHeight;
    // Changing the style makes the slider rebuild its text box, so it is done just when the size
    // really differs.
    if (getTextBoxWidth() != w || getTextBoxHeight() != h)
        setTextBoxStyle (juce::Slider::TextBoxBelow, false, w, h);
}

juce::Rectangle<int> ReverbDecayKnob::infTextBox() const
{
    // With a height of 121, a is 101 and h is 20, so the box starts at y = 82. A knob 20 pixels
    // high or less gets an empty box.
    const int a = juce::jmax (0, getHeight() - 20);
    const int h = juce::jmin (20, a);
    return { -42, a - h + 1, getWidth(), h };
}

void ReverbDecayKnob::paint (juce::Graphics& g)
{
    CircleSlider::paint (g);
    if (juce::roundToInt (getValue()) < infinite)
        return;
    g.setColour (juce::Colour (infColour));
    g.setFont (juce::Font ("Grotesk Text 55", 13.0f, juce::Font::plain));
    g.drawText ("Inf", infTextBox(), juce::Justification::centred, false);
}

//==============================================================================
ReverbPanel::Title::Title (const juce::String& t)
    : text (t), font (juce::Font ("Grotesk Text 75", 10.0f, juce::Font::plain).withPointHeight (10.0f))
{
}

juce::Rectangle<int> ReverbPanel::Title::textBox() const
{
    // The width is rounded up so that the text is not cut short, and capped at the component's own
    // width. A text 40.2 wide in a 100 pixel title gives a box from 29 to 70.
    const int w = juce::jmin (getWidth(), (int) std::ceil (font.getStringWidthFloat (text)));
    return { (getWidth() - w) / 2, 0, w, getHeight() };
}

void ReverbPanel::Title::paint (juce::Graphics& g)
{
    auto* lf = LookAndFeelZandorix::from (*this);
    g.setColour (lf != nullptr ? lf->getHueShades (hue).dark : juce::Colour (0xff787878));
    g.setFont (font);
    // The same box places the text and the two rules beside it, so the rules follow the text's
    // width.
    const auto box = textBox();
    g.drawText (text, box, juce::Justification::centred, true);
    const float y = getHeight() / 2.0f;
    // Each rule is drawn when there is room for it, with 4 pixels of air at both ends. For a box
    // from 29 to 70 in a width of 100 they run from 4 to 25 and from 74 to 96.
    if (box.getX() - 4 > 4)
        g.drawLine (4.0f, y, (float) (box.getX() - 4), y, 2.0f);
    if (getWidth() - 4 > box.getRight() + 4)
        g.drawLine ((float) (box.getRight() + 4), y, (float) (getWidth() - 4), y, 2.0f);
}

//==============================================================================
ReverbPanel::ReverbPanel (BrenvikAudioProcessor& p, MachineDataObject* dataObject, int menuTrack)
    : MachineDataObject::Listener<int, MachineDataObject> (&p, dataObject, {}),
      processor (p),
      fxObject (dataObject),
      modulationMenu (p.getBrenvikInterface().getKit(), menuTrack),
      prePost (&p, dataObject, "Compressor"),
      rightClick (
          *this, modulationMenu, *dataObject, [this] { return rightClickOrder(); },
          [this] (const juce::Identifier& id, int v) { setValue (id, v); })
{
    for (auto* l : { &preDelayLabel, &decayLabel, &frequencyLabel, &gainLabel, &lpLabel, &hpLabel, &volumeLabel })
    {
        l->setJustificationType (juce::Justification::centredTop);
        addAndMakeVisible (*l);
    }
    highPass.setSizeMode (1);
    lowPass.setSizeMode (1);
    setUpPageKnob (*this, preDelay, "Sets the predelay time of the Reverb.", p, *this);
    setUpPageKnob (*this, shelvingFrequency,
                   "Sets the filter shelving frequency. Use together with the Gain parameter to control the damping of the "
                   "reverberating signal at the set frequency.",
                   p, *this);
    setUpPageKnob (*this, shelvingGain,
                   "Affects the damping of the reverberating signal at the shelving frequency. At its highest value, the treble is "
                   "included in the reverberations. Lowering the value gradually dampens it.",
                   p, *this);
    setUpPageKnob (*this, highPass, "Sets the highpass filtering of the input to the reverb.", p, *this);
    setUpPageKnob (*this, lowPass, "Sets the lowpass filtering of the input to the reverb.", p, *this);
    setUpPageKnob (*this, volume, "Adjusts the volume of the Reverb.", p, *this);

    // The decay knob reports through sliderValueChanged instead of knobValueChanged, so it is
    // wired by hand with the same steps that setUpPageKnob performs.
    decay.setTooltip ("Sets the decay time of the reverberated signal.");
    decay.addListener (this);
    decay.referToValue (p.getPreferences().getSliderMouseWheelValue());
    addAndMakeVisible (decay);

    bandGraph.setTooltip ("Click and drag to change the filter cutoff frequency of the low pass filter.");
    shelvingGraph.setTooltip ("Click and drag to change the shelving cutoff frequency and gain.");
    // Handle 0 gets its level once, here; the later setHandleY calls in this panel address handle
    // 1, which carries the gain.
    shelvingGraph.FilterGraph::setHandleY (0, 127);
    for (auto* graph : std::initializer_list<FilterGraph*> { &bandGraph, &shelvingGraph })
    {
        addAndMakeVisible (*graph);
        graph->addChangeListener (this);
    }
    addAndMakeVisible (prePost);
    addAndMakeVisible (shelvingTitle);
    addAndMakeVisible (filterTitle);
    // At 33 ms a tick, the 30 steps of a highlight fade take about one second.
    startTimer (33);
}

ReverbPanel::~ReverbPanel()
{
    // Undoes what the constructor registered; a knob or graph added there with this panel as
    // listener needs its counterpart here.
    stopTimer();
    bandGraph.removeChangeListener (this);
    shelvingGraph.removeChangeListener (this);
    decay.removeListener (this);
    for (auto* k : std::initializer_list<BaseKnob*> { &preDelay, &shelvingFrequency, &shelvingGain, &lowPass, &highPass, &volume })
        k->removeListener (this);
}

void ReverbPanel::setParameterIds (const juce::Identifier& preDelayToUse, const juce::Identifier& decayToUse,
                                   const juce::Identifier& shelvingFrequencyToUse, const juce::Identifier& shelvingGainToUse,
                                   const juce::Identifier& lowPassToUse, const juce::Identifier& highPassToUse,
                                   const juce::Identifier& volumeToUse)
{
    preDelayId = preDelayToUse;
    decayId = decayToUse;
    shelvingFrequencyId = shelvingFrequencyToUse;
    shelvingGainId = shelvingGainToUse;
    lowPassId = lowPassToUse;
    highPassId = highPassToUse;
    volumeId = volumeToUse;
    prePost.setParameter (FX_ReverbPrePost);
    addIds ({ preDelayId, decayId, shelvingFrequencyId, shelvingGainId, lowPassId, highPassId, volumeId });

    // Alt is the modifier with which a single click resets the control, besides the double click.
    const auto alt = juce::ModifierKeys::altModifier;
    int v = 0;
    // The knob runs 1..128 for the device's 0..127: a reset lands on the default's own step.
    if (fxObject->getDefaultValue (decayId, v))
        decay.setDoubleClickReturnValue (true, (v >> 8) + 1, alt);
    // These knobs work in full device values, so their defaults are passed on unconverted, unlike
    // that of the decay knob. A parameter without a default leaves its knob's reset setting as it
    // was.
    const std::pair<UniHighResKnob*, juce::Identifier> knobs[] = {
        { &preDelay, preDelayId },         { &shelvingFrequency, shelvingFrequencyId },
        { &shelvingGain, shelvingGainId }, { &lowPass, lowPassId },
        { &highPass, highPassId },         { &volume, volumeId }
    };
    for (const auto& [knob, id] : knobs)
        if (fxObject->getDefaultValue (id, v))
            knob->setDoubleClickReturnValue (true, v, alt);
}

std::vector<RightClickTarget> ReverbPanel::rightClickOrder()
{
    // The first control containing the click wins, so the order matters should two controls
    // overlap.
    return { { &preDelay, preDelayId },
             { &decay, decayId },
             { &shelvingFrequency, shelvingFrequencyId },
             { &shelvingGain, shelvingGainId },
             { &lowPass, lowPassId },
             { &highPass, highPassId },
             { &volume, volumeId } };
}

// A negative argument leaves that side of the band as it is: showBand (-1, 40) changes just the
// width. The high-pass value is the band's lower edge and the low-pass value its width, not an
// absolute upper edge.
void ReverbPanel::showBand (int lowerEdge, int width)
{
    if (lowerEdge >= 0)
        bandGraph.setHandleX (0, lowerEdge);
    if (width >= 0)
    {
        // The width is stored directly, so the handle that represents it has to be brought up to
        // date afterwards.
        bandGraph.bandwidth = width;
        bandGraph.updateBandwidthHandle();
    }
}

void ReverbPanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int v)
{
    const std::pair<UniHighResKnob*, juce::Identifier> knobs[] = {
        { &preDelay, preDelayId },         { &shelvingFrequency, shelvingFrequencyId },
        { &shelvingGain, shelvingGainId }, { &lowPass, lowPassId },
        { &highPass, highPassId },         { &volume, volumeId }
    };
    if (id == decayId)
    {
        // The device's 0..127 becomes 1..128 on the knob: 10752 >> 8 is 42 and shows as 43.
        const int k = juce::jlimit (1, (int) ReverbDecayKnob::infinite, (v >> 8) + 1);
        // The highlight must be decided before setValue replaces the old value. A change within
        // the same step, such as 10752 to 10800, does not light the knob.
        if (k != juce::roundToInt (decay.getValue()))
            decay.highlight = 1.0f;
        decay.setValue (k, juce::dontSendNotification);
        decay.updateTextBox();
        return;
    }
    // The knob keeps the fraction that the graph drops: 10880 goes to the knob whole, while the
    // graph gets step 42.
    for (const auto& [knob, knobId] : knobs)
        if (id == knobId)
            knob->setKnobValue (v, juce::dontSendNotification);
    // The graphs take the instrument's 0..127 step.
    const int step = juce::jlimit (0, 127, v >> 8);
    if (id == shelvingFrequencyId)
        shelvingGraph.setHandlePosition (step);
    else if (id == shelvingGainId)
        shelvingGraph.setHandleY (1, step);
    else if (id == lowPassId)
        showBand (-1, step);
    else if (id == highPassId)
        showBand (step, -1);
}

void ReverbPanel::knobValueChanged (BaseKnob& knob, double k)
{
    knob.highlight = 1.0f;
    knob.repaint();
    const int value = static_cast<int> (k);
    // The matching graph handle is moved here along with the write, so the drawing follows the
    // knob; a value of 10900 puts it at step 42.
    const int step = juce::jlimit (0, 127, value / 256);
    if (&knob == &preDelay)
        setValue (preDelayId, value);
    else if (&knob == &shelvingFrequency)
    {
        shelvingGraph.setHandlePosition (step);
        setValue (shelvingFrequencyId, value);
    }
    else if (&knob == &shelvingGain)
    {
        shelvingGraph.setHandleY (1, step);
        setValue (shelvingGainId, value);
    }
    else if (&knob == &lowPass)
    {
        showBand (-1, step);
        setValue (lowPassId, value);
    }
    else if (&knob == &highPass)
    {
        showBand (step, -1);
        setValue (highPassId, value);
    }
    else if (&knob == &volume)
        setValue (volumeId, value);
}

void ReverbPanel::sliderValueChanged (juce::Slider* s)
{
    if (s != &decay)
        return;
    decay.highlight = 1.0f;
    decay.repaint();
    // Reverses the shift made in onDataChanged: knob value 1 is written as 0 and 128 as 127 << 8 =
    // 32512.
    setValue (decayId, (static_cast<int> (decay.getValue()) - 1) << 8);
}

void ReverbPanel::sourceUpdated (SafeChangeBroadcaster& source)
{
    // Setting the knob silently keeps knobValueChanged from running as well. The value written is
    // read back from the knob, so what is stored agrees with what is shown.
    auto showAndWrite = [this] (UniHighResKnob& knob, const juce::Identifier& id, int value)
    {
        knob.setKnobValue (value, juce::dontSendNotification);
        setValue (id, static_cast<int> (knob.getValue()));
    };
    if (&source == &bandGraph)
    {
        const int width = juce::jlimit (0, 127, bandGraph.bandwidth);
        const int lower = juce::jlimit (0, 127, bandGraph.nodes[0].x);
        // The change message does not tell which handle moved, so both of the graph's parameters
        // are written. A width of 42 becomes 10752.
        showAndWrite (lowPass, lowPassId, width * 256);
        showAndWrite (highPass, highPassId, lower * 256);
    }
    else if (&source == &shelvingGraph)
    {
        showAndWrite (shelvingFrequency, shelvingFrequencyId, juce::jlimit (0, 127, shelvingGraph.nodes[0].x) * 256);
        showAndWrite (shelvingGain, shelvingGainId, juce::jlimit (0, 127, shelvingGraph.nodes[1].level) * 256);
    }
}

void ReverbPanel::timerCallback()
{
    for (auto* k : std::initializer_list<BaseKnob*> { &preDelay, &shelvingFrequency, &shelvingGain, &lowPass, &highPass, &volume })
        fadeHighlight (*k);
    // fadeHighlight takes a BaseKnob, so the decay knob repeats its test and step here.
    if (decay.highlight >= 0.0f)
        decay.decayHighlight (highlightStep);
}

void ReverbPanel::paint (juce::Graphics& g)
{
    g.setColour (hueShade (*this, hue, 3));
    for (auto* graph : std::initializer_list<juce::Component*> { &shelvingGraph, &bandGraph })
    {
        const auto r = graph->getBounds();
        // The backing reaches 28 pixels above the graph to take in its title: at full size the
        // graph starts at 34, the backing at 6 and the title at 11.
        g.fillRect (r.getX() - 8, r.getY() - 28, r.getWidth() + 16, r.getHeight() + 36);
    }
    const auto d = decay.getBounds();
    g.fillRect (d.getX(), d.getY() - 16, d.getWidth(), d.getHeight() + 20);
}

void ReverbPanel::resized()
{
    const int W = getWidth(), H = getHeight();
    // Two rows of up to 100 pixels with a gap of 4 fit fully from a height of 228: b is then 204,
    // the second row starts at y2 = 116 and r2 is 100. In a lower panel the second row gives way
    // first.
    const int a = juce::jmax (0, W - 16), b = juce::jmax (0, H - 24);
    const int r1 = juce::jmin (100, b), L = juce::jmin (20, r1);
    const int y2 = r1 + 12 + juce::jmin (4, b - r1);
    const int r2 = juce::jmax (0, juce::jmin (100, b - r1 - 4)), L2 = juce::jmin (20, r2);

    // Centred horizontally in a column, raised by half of what the band lacks.
    auto knobIn = [] (juce::Component& knob, int cx, int cw, int top, int room)
    {
        // The knob keeps its size even when the row is too low. With 50 pixels of room the
        // shortfall is 8 and the knob moves up by 4; in a column 70 wide it is inset by 11.
        const int shortfall = juce::jmax (0, knobH - room);
        knob.setBounds (cx + (cw - knobW) / 2, top - shortfall / 2, knobW, knobH);
    };

    // Columns are dealt out from the left, each taking its full width or whatever remains.
    // Together they need 640 pixels, so a panel narrower than 656 squeezes the rightmost columns
    // first.
    int x = 8, rest = a;
    const int c1 = juce::jmin (64, rest);
    preDelayLabel.setBounds (nonNegative (x, 12, c1, L));
    preDelay.setBounds (nonNegative (x, 12 + L, c1, juce::jmin (58, r1 - L)));
    volumeLabel.setBounds (nonNegative (x, y2, c1, L2));
    volume.setBounds (nonNegative (x, y2 + L2, c1, juce::jmin (58, r2 - L2)));
    x += c1;
    rest -= c1;

    const int c2 = juce::jmin (200, rest);
    decayLabel.setBounds (nonNegative (x, 12, c2, L));
    // The decay knob and the switch below it keep their width of 148 and are centred, 26 pixels in
    // from each side of a full column.
    decay.setBounds (x + (c2 - 148) / 2, L + 27, 148, 121);
    prePost.setBounds (x + (c2 - 148) / 2, L + 149, 148, 32);
    x += c2;
    rest -= c2;

    const int c3 = juce::jmin (70, rest);
    // The label reaches 18 pixels past its column on both sides, giving its text more width than
    // the knob below.
    frequencyLabel.setBounds (nonNegative (x - 18, 12, c3 + 36, L));
    knobIn (shelvingFrequency, x, c3, 12 + L, r1 - L);
    hpLabel.setBounds (nonNegative (x, y2, c3, L2));
    knobIn (highPass, x, c3, y2 + L2, r2 - L2);
    x += c3;
    rest -= c3;

    const int c4 = juce::jmin (236, rest);
    const int t1 = juce::jmin (12, r1), t2 = juce::jmin (12, r2);
    shelvingTitle.setBounds (nonNegative (x - 4, 11, c4 + 8, t1));
    shelvingGraph.setBounds (nonNegative (x, 12 + t1 + 10, c4, juce::jmin (52, r1 - t1)));
    filterTitle.setBounds (nonNegative (x - 4, y2 - 1, c4 + 8, t2));
    bandGraph.setBounds (nonNegative (x, y2 + t2 + 10, c4, juce::jmin (52, r2 - t2)));
    x += c4;
    rest -= c4;

    const int c5 = juce::jmin (70, rest);
    gainLabel.setBounds (nonNegative (x - 10, 12, c5 + 20, L));
    knobIn (shelvingGain, x, c5, 12 + L, r1 - L);
    lpLabel.setBounds (nonNegative (x, y2, c5, L2));
    knobIn (lowPass, x, c5, y2 + L2, r2 - L2);
}
} // namespace Brenvik
