/*
 * Shows the chorus settings as knobs, sends and a volume slider around two graphs that mirror some
 * of them. The width knob drives chorusGraph in one direction. The two filter knobs and
 * inputFilter drive each other: the knob callbacks move the graph's handles, and the graph's
 * change messages return through sourceUpdated, which sets the knobs silently and writes their
 * slots. paint works from the bounds that resized gave the graphs.
 */
#include "gui_vessik/ChorusPanel.h"

#include "gui_machine/LookAndFeelZandorix.h"

namespace Vessik
{
namespace
{
// Clamps a size to zero, since the subtractions in resized go negative when the panel is small.
int nn (int v) { return juce::jmax (0, v); }

/** A graph's box and its two 8-pixel side lines at the box's middle. */
void fillBox (juce::Graphics& g, juce::Rectangle<int> box)
{
    g.fillRect (box);
    // The line is 2 pixels high, so starting 1 above the middle centres it: a box at y = 20 with
    // height 100 gets its lines on rows 69 and 70.
    const int mid = box.getY() + box.getHeight() / 2 - 1;
    g.fillRect (box.getX() - 8, mid, 8, 2);
    g.fillRect (box.getRight(), mid, 8, 2);
}
} // namespace

ChorusPanel::ChorusPanel (VessikAudioProcessor& p) : EffectPage (p), volume ("Volume", std::make_unique<VerticalSlider::ExtendedSlider>())
{
    addKnob (preDelay, "Sets the pre-delay time of the Glissane Chorus.").label = &preDelayLabel;
    addKnob (speed, "Sets the low frequency modulation speed of the chorus taps.").label = &speedLabel;
    addKnob (depth, "Sets the depth of modulation of the chorus taps.").label = &depthLabel;
    auto& w = addKnob (width, "Sets the stereo width of the Glissane Chorus.");
    w.label = &widthLabel;
    // Both callbacks feed the graph, so it follows the knob whether the value is shown from
    // outside or edited by hand.
    w.shown = [this] (int, double x) { chorusGraph.setValue (x); };
    w.edited = [this] (double x) { chorusGraph.setValue (x); };
    auto& hp = addKnob (hpFilter, "Sets the highpass filtering of the input signal.");
    hp.label = &hpFilterLabel;
    hp.shown = [this] (int, double x) { inputFilter.setHandleX (0, x); };
    hp.edited = [this] (double x) { inputFilter.setHandleX (0, x); };
    auto& lp = addKnob (lpFilter, "Sets the lowpass filtering of the delay taps.");
    lp.label = &lpFilterLabel;
    lp.edited = [this] (double x)
    {
        inputFilter.bandwidth = truncated (x);
        inputFilter.updateBandwidthHandle();
    };
    // Captures a copy of edited and drops the int argument. edited must be assigned first, or an
    // empty callback would be copied; replacing it later would not change shown.
    lp.shown = [edited = lp.edited] (int, double x) { edited (x); };
    addKnob (feedback, "Sets the feedback of the chorus taps.", bipolar()).label = &feedbackLabel;
    addDrawnSlider (delaySend, "Sets how much of the wet Glissane Chorus signal to send through to the Divedovir Delay.").label =
        &delayLabel;
    addDrawnSlider (reverbSend, "Sets how much of the Glissane Chorus signal to send through to the Umbrafold Reverb.").label =
        &reverbLabel;
    addVerticalSlider (volume, "Adjusts the volume of the Glissane Chorus signal.");
    // This order differs from the one in which the controls are added: feedback, for instance,
    // comes third here but is added seventh.
    setRightClickOrder ({ preDelaySlot, speedSlot, feedbackSlot, widthSlot, depthSlot, hpFilterSlot, lpFilterSlot, delaySendSlot,
                          reverbSendSlot, sendLevelSlot });

    addLabels ({ &preDelayLabel, &speedLabel, &depthLabel, &widthLabel, &hpFilterLabel, &lpFilterLabel, &feedbackLabel, &delayLabel,
                 &reverbLabel });
    addAndMakeVisible (inputFilter);
    inputFilter.addChangeListener (this);
    addAndMakeVisible (chorusGraph);
    listenToMouse();
    startTimer (highlightIntervalMs);
}

ChorusPanel::~ChorusPanel()
{
    // Stops the timer and leaves the listener list while inputFilter still exists, as members are
    // destroyed only after this body has run.
    stopTimer();
    inputFilter.removeChangeListener (this);
}

void ChorusPanel::setParameterIds (const juce::Identifier& preDelayId, const juce::Identifier& speedId, const juce::Identifier& depthId,
                                   const juce::Identifier& widthId, const juce::Identifier& hpFilterId, const juce::Identifier& lpFilterId,
                                   const juce::Identifier& feedbackId, const juce::Identifier& delaySendId,
                                   const juce::Identifier& reverbSendId, const juce::Identifier& sendLevelId)
{
    // The ids are in the order of the add calls in the constructor, from preDelay to volume, and
    // not in the right-click order.
    bind ({ preDelayId, speedId, depthId, widthId, hpFilterId, lpFilterId, feedbackId, delaySendId, reverbSendId, sendLevelId });
}

void ChorusPanel::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source != &inputFilter)
        return;
    const int h = inputFilter.nodes[0].x;
    // Without dontSendNotification the knob would report this as an edit of its own and push the
    // value back into the graph.
    hpFilter.setKnobValue (h, juce::dontSendNotification);
    // Slots are written at 256 per knob step, so a handle at 64 becomes 16384.
    writeSlot (hpFilterSlot, h * 256);
    // Holds the bandwidth to the knob's span before it is scaled: 140 becomes 127 and is written
    // as 32512.
    const int b = juce::jlimit (0, 127, inputFilter.bandwidth);
    lpFilter.setKnobValue (b, juce::dontSendNotification);
    writeSlot (lpFilterSlot, b * 256);
}

void ChorusPanel::paint (juce::Graphics& g)
{
    auto* lf = LookAndFeelZandorix::from (*this);
    if (lf == nullptr)
        return;
    const auto& shades = lf->getHueShades (hue);
    const auto f = inputFilter.getBounds(), c = chorusGraph.getBounds();
    g.setColour (shades.darkest);
    // Grows the graph by 8 pixels at each side, 24 above for the title and 16 below. The chorus
    // box below differs only in having 10 at the bottom, which leaves a gap between the two boxes.
    fillBox (g, { f.getX() - 8, f.getY() - 24, f.getWidth() + 16, f.getHeight() + 40 });
    fillBox (g, { c.getX() - 8, c.getY() - 24, c.getWidth() + 16, c.getHeight() + 34 });
    g.setColour (shades.bright);
    g.drawText ("Input Filtering", f.getX() - 8, f.getY() - 16, f.getWidth() + 16, f.getHeight() + 24, juce::Justification::centredTop,
                true);
    g.drawText ("Chorus Width", c.getX() - 8, c.getY() - 16, c.getWidth() + 16, c.getHeight() + 24, juce::Justification::centredTop, true);
}

void ChorusPanel::resized()
{
    // Columns count from 1. With iw = 725, col is 90 and column 4 starts at 278; the volume slider
    // is placed from the right edge instead, so the 5 spare pixels fall to its left.
    const int iw = nn (getWidth() - 16), ih = nn (getHeight() - 16), col = iw / 8;
    auto left = [col] (int column) { return 8 + (column - 1) * col; };
    volume.setBounds (8 + iw - col, 8, col, ih + 4);

    const int th = juce::jmin (ih, 78);
    const int labelH = juce::jmin (16, th), knobH = nn (juce::jmin (56, th - 16));
    auto top = [&] (int column, SmallLabel& label, BaseKnob& knob)
    {
        label.setBounds (left (column), 8, col, labelH);
        knob.setBounds (left (column), 8 + labelH, col, knobH);
    };
    top (1, depthLabel, depth);
    top (2, speedLabel, speed);
    top (3, widthLabel, width);
    top (6, preDelayLabel, preDelay);
    top (7, feedbackLabel, feedback);
    chorusGraph.setBounds (left (4) + 8, 32, nn (2 * col - 16), nn (th - 40));

    const int y0 = th + 12, bh = nn (ih - th - 4);
    const int delayLabelH = juce::jmin (18, bh);
    delayLabel.setBounds (left (1), y0, col, delayLabelH);
    delaySend.setBounds (7, y0 + delayLabelH, col + 2, nn (juce::jmin (56, bh - 18)) + 5);
    const int reverbLabelH = juce::jmin (20, bh);
    reverbLabel.setBounds (left (2), y0, col, reverbLabelH);
    // The slider keeps its 56 by 58 size and is centred in the space it has, even if that is
    // smaller. With bh = 60 only 40 pixels remain under the label, so it moves up by 9.
    reverbSend.setBounds (left (2) + (col - 56) / 2, y0 + 20 + (juce::jmin (58, bh - 20) - 58) / 2, 56, 58);
    const int smallLabelH = juce::jmin (16, bh), bottomKnobH = nn (juce::jmin (54, bh - 16));
    hpFilterLabel.setBounds (left (3), y0, col, smallLabelH);
    hpFilter.setBounds (left (3), y0 + smallLabelH, col, bottomKnobH);
    // Leaves room for the box that paint draws: its top edge falls at th + 4, just under the
    // chorus box, and its bottom edge 8 pixels above the panel's end.
    inputFilter.setBounds (left (4) + 8, th + 28, nn (2 * col - 16), nn (bh - 32));
    lpFilterLabel.setBounds (left (6), y0, col, smallLabelH);
    lpFilter.setBounds (left (6), y0 + smallLabelH, col, bottomKnobH);
}
} // namespace Vessik
