/*
 * Lays out the reverb page and keeps its knobs and graphs in step. A knob that has a graph moves
 * it through the edited and shown callbacks set up in the constructor, and a drag in one of the
 * two filter graphs comes back through sourceUpdated, which sets the knobs silently and writes the
 * slots. setParameterIds binds the ids in the order in which the constructor adds the controls, so
 * the two must change together. resized places the graphs, and paint derives the boxes and
 * connecting lines from their bounds.
 */
#include "gui_vessik/ReverbPanel.h"

#include "gui_machine/LookAndFeelZandorix.h"

namespace Vessik
{
namespace
{
int nn (int v) { return juce::jmax (0, v); }
constexpr int pageHue = 7;
// The instrument holds the decay as 0..127 (0..32512 in the effects object): no step beyond.
constexpr int longestDecay = 127;
} // namespace

juce::String ReverbPanel::decayText (double x) { return juce::String (truncated (x)); }

ReverbPanel::ReverbPanel (VessikAudioProcessor& p)
    : EffectPage (p),
      volume ("Volume", std::make_unique<VerticalSlider::ExtendedSlider>()),
      decayTime ("DecayTime", longestDecay, decayText)
{
    addKnob (preDelay, "Sets the pre-delay time of the Umbrafold Reverb.").label = &preDelayLabel;
    auto& d = addKnob (decayTime, "Sets the decay time of the reverb.");
    d.label = &decayLabel;
    d.shown = [this] (int, double x) { decayGraph.setValue (x); };
    d.edited = [this] (double) { decayGraph.setValue (decayTime.getValue()); };
    auto& f = addKnob (frequency, "Sets the filter shelving frequency. Use together with the Gain parameter to control the damping of the "
                                  "reverberating signal at the set frequency.");
    f.label = &frequencyLabel;
    f.edited = [this] (double x) { shelving.setHandlePosition (truncated (x)); };
    // The capture copies edited, so edited must be assigned before this line; shown then does the
    // same work on its own copy.
    f.shown = [edited = f.edited] (int, double x) { edited (x); };
    auto& g = addKnob (gain, "Affects the damping of the reverberating signal at the shelving frequency. At its highest value, the treble "
                             "is included in the reverberations. Lowering the value gradually dampens it.");
    g.label = &gainLabel;
    g.edited = [this] (double x) { shelving.setHandleY (0, truncated (x)); };
    g.shown = [edited = g.edited] (int, double x) { edited (x); };
    auto& hp = addKnob (hpFilter, "Sets the highpass filtering of the input to the reverb.");
    hp.label = &hpFilterLabel;
    hp.edited = [this] (double x) { inputFilter.setHandleX (0, x); };
    hp.shown = [edited = hp.edited] (int, double x) { edited (x); };
    auto& lp = addKnob (lpFilter, "Sets the lowpass filtering of the input to the reverb.");
    lp.label = &lpFilterLabel;
    lp.edited = [this] (double x)
    {
        inputFilter.bandwidth = truncated (x);
        inputFilter.updateBandwidthHandle();
    };
    lp.shown = [edited = lp.edited] (int, double x) { edited (x); };
    addVerticalSlider (volume, "Adjusts the volume of the Umbrafold Reverb.");
    // The casts give the list one element type whatever the class of each knob.
    for (auto* knob : { (BaseKnob*) &preDelay, (BaseKnob*) &frequency, (BaseKnob*) &gain, (BaseKnob*) &hpFilter, (BaseKnob*) &lpFilter,
                        (BaseKnob*) &decayTime })
        knob->setComponentID ("ParameterKnob");
    setRightClickOrder (
        { preDelaySlot, shelvingFrequencySlot, shelvingGainSlot, hpFilterSlot, lpFilterSlot, decayTimeSlot, sendLevelSlot });

    addLabels ({ &preDelayLabel, &frequencyLabel, &gainLabel, &hpFilterLabel, &lpFilterLabel, &decayLabel });
    addAndMakeVisible (decayGraph);
    decayGraph.setValue (0.0);
    // At 0 the first tick still passes the >= 0 test in timerCallback, repaints once and takes the
    // value below zero, after which the graph rests.
    decayGraph.highlight = 0.0f;
    shelving.setHandleY (0, 127);
    shelving.setTooltip ("Click and drag vertically to change the gain of the shelving filter. Horizontally will change the cutoff "
                         "frequency.");
    addAndMakeVisible (shelving);
    addAndMakeVisible (inputFilter);
    // Listening begins after the starting gain of 127 is set, so an immediate notice from that
    // step does not reach the slots.
    shelving.addChangeListener (this);
    inputFilter.addChangeListener (this);
    listenToMouse();
    setHue (pageHue);
    startTimer (highlightIntervalMs);
}

ReverbPanel::~ReverbPanel()
{
    stopTimer();
    shelving.removeChangeListener (this);
    inputFilter.removeChangeListener (this);
}

void ReverbPanel::setParameterIds (const juce::Identifier& preDelayId, const juce::Identifier& decayTimeId,
                                   const juce::Identifier& shelvingFrequencyId, const juce::Identifier& shelvingGainId,
                                   const juce::Identifier& hpFilterId, const juce::Identifier& lpFilterId,
                                   const juce::Identifier& sendLevelId)
{
    bind ({ preDelayId, decayTimeId, shelvingFrequencyId, shelvingGainId, hpFilterId, lpFilterId, sendLevelId });
}

void ReverbPanel::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source == &inputFilter)
    {
        const int h = inputFilter.nodes[0].x;
        // Set silently, or the knob could report back and move the handle that is being dragged.
        hpFilter.setKnobValue (h, juce::dontSendNotification);
        // Slots take the 0..127 steps times 256: 64 is written as 16384 and 127 as 32512.
        writeSlot (hpFilterSlot, h * 256);
        // The limit keeps the written product within 0 to 32512, whatever bandwidth holds.
        const int b = juce::jlimit (0, 127, inputFilter.bandwidth);
        lpFilter.setKnobValue (b, juce::dontSendNotification);
        writeSlot (lpFilterSlot, b * 256);
    }
    else if (&source == &shelving)
    {
        // Both coordinates are written, whichever of them moved.
        const int x = shelving.nodes[0].x, y = shelving.nodes[1].level;
        frequency.setKnobValue (x, juce::dontSendNotification);
        writeSlot (shelvingFrequencySlot, x * 256);
        gain.setKnobValue (y, juce::dontSendNotification);
        writeSlot (shelvingGainSlot, y * 256);
    }
}

void ReverbPanel::timerCallback()
{
    // This override replaces the base callback, so the base must be called for its own timed work
    // to go on.
    EffectPage::timerCallback();
    if (decayGraph.highlight >= 0.0f)
    {
        decayGraph.highlight -= highlightStep;
        decayGraph.repaint();
    }
}

void ReverbPanel::paint (juce::Graphics& g)
{
    auto* lf = LookAndFeelZandorix::from (*this);
    if (lf == nullptr)
        return;
    const auto& shades = lf->getHueShades (hue);
    g.setColour (shades.darkest);
    // Fills the backing of a graph and draws a line, 12 pixels long and 2 thick, to its left and
    // on request to its right, centred on lineY. The graphs are children and are painted later, so
    // they appear on top of the boxes.
    auto box = [&g] (juce::Rectangle<int> b, bool rightLine, int lineY)
    {
        g.fillRect (b);
        g.fillRect (b.getX() - 12, lineY - 1, 12, 2);
        if (rightLine)
            g.fillRect (b.getRight(), lineY - 1, 12, 2);
    };
    const auto f = inputFilter.getBounds(), s = shelving.getBounds(), d = decayGraph.getBounds();
    const juce::Rectangle<int> filterBox (f.getX() - 8, f.getY() - 20, f.getWidth() + 16, f.getHeight() + 36);
    const juce::Rectangle<int> shelvingBox (s.getX() - 8, s.getY() - 25, s.getWidth() + 16, s.getHeight() + 37);
    const juce::Rectangle<int> decayBox (d.getX() - 8, d.getY() - 8, d.getWidth() + 16, d.getHeight() + 16);
    box (filterBox, true, filterBox.getCentreY());
    box (shelvingBox, true, shelvingBox.getCentreY());
    box (decayBox, false, decayBox.getY() + decayBox.getHeight() / 4);
    g.setColour (shades.bright);
    g.drawText ("Input Filtering", f.getX() - 8, f.getY() - 18, f.getWidth() + 16, f.getHeight() + 30, juce::Justification::centredTop,
                true);
    g.drawText ("Feedback Shelving", s.getX() - 8, s.getY() - 18, s.getWidth() + 16, s.getHeight() + 30, juce::Justification::centredTop,
                true);
}

void ReverbPanel::resized()
{
    const int iw = nn (getWidth() - 16), ih = nn (getHeight() - 16), col = iw / 8, half = ih / 2;
    // Columns count from 1, so with col 100 column 5 starts at 408.
    auto left = [col] (int column) { return 8 + (column - 1) * col; };
    // Measured from the right edge, so the remainder of the division falls to its left: with iw
    // 806 the slider starts at 714, not at 708.
    volume.setBounds (8 + iw - col, 8, col, ih + 4);

    const int topLabelH = juce::jmin (16, half), topKnobH = nn (juce::jmin (54, half - 16));
    // Small panels shrink the knobs: with ih 120 half is 60, the upper knobs get 60 - 16 = 44 and
    // the lower ones 120 - 60 - 4 - 16 = 40.
    const int lowY = half + 12, lowLabelH = nn (juce::jmin (16, ih - half - 4)), lowKnobH = nn (juce::jmin (54, ih - half - 4 - 16));
    decayLabel.setBounds (left (1), 8, col, topLabelH);
    // Not capped at 54 like the other knobs: with ih 200 this one is 84 high.
    decayTime.setBounds (left (1), 8 + topLabelH, col, nn (half - 16));
    preDelayLabel.setBounds (left (1), lowY, col, lowLabelH);
    preDelay.setBounds (left (1), lowY + lowLabelH, col, lowKnobH);

    // The inset of 8 on each side leaves room for the box drawn in paint, which then spans exactly
    // columns 2 and 3.
    decayGraph.setBounds (left (2) + 8, 16, nn (2 * col - 16), nn (ih - 16));

    frequencyLabel.setBounds (left (4), 8, col, topLabelH);
    frequency.setBounds (left (4), 8 + topLabelH, col, topKnobH);
    hpFilterLabel.setBounds (left (4), lowY, col, lowLabelH);
    hpFilter.setBounds (left (4), lowY + lowLabelH, col, lowKnobH);

    // paint adds 25 pixels above and 12 below this graph, and 20 above the one beneath. With half
    // at 40 or more, the upper box ends at half + 4 and the lower starts at half + 12, so 8 pixels
    // stay between them.
    shelving.setBounds (left (5) + 8, 32, nn (2 * col - 16), nn (half - 40));
    inputFilter.setBounds (left (5) + 8, half + 32, nn (2 * col - 16), nn (ih - half - 40));

    gainLabel.setBounds (left (7), 8, col, topLabelH);
    gain.setBounds (left (7), 8 + topLabelH, col, topKnobH);
    lpFilterLabel.setBounds (left (7), lowY, col, lowLabelH);
    lpFilter.setBounds (left (7), lowY + lowLabelH, col, lowKnobH);
}
} // namespace Vessik
