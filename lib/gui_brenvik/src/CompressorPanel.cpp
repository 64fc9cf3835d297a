/*
 * Ties the compressor's knobs, source box, knee graph, filter graph and reduction meter to the
 * parameters of one data object, which must not be null. A parameter keeps its step above the low
 * eight bits, so reading shifts right by 8 and writing shifts left by 8. Incoming changes pass
 * through onDataChanged, which sets the controls without notification; user edits arrive in the
 * control callbacks, refresh the matching graph and leave through setValue. The panel is built
 * without parameter ids, so setParameterIds has to run before either direction can work. A timer
 * polls the meter and fades the knob highlights.
 */
#include "gui_brenvik/CompressorPanel.h"

#include "PageSupport.h"

#include <array>
#include <cstdio>

namespace Brenvik
{
namespace CompressorTexts
{
namespace
{
// The %g format drops trailing zeros, so 4.0 becomes "4" while 1.5 stays "1.5".
juce::String shortNumber (double v)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%g", v);
    return text;
}
} // namespace

// Steps outside 0 to 7 take the nearest end, which keeps the index inside the table: step 3 gives
// 4.0 and step 9 gives 20.0. No entry is zero, so the panel can divide by the result for the knee
// graph.
double ratio (int step)
{
    static constexpr std::array<double, 8> ratios { 1.5, 2.0, 3.0, 4.0, 6.0, 8.0, 16.0, 20.0 };
    return ratios[(size_t) juce::jlimit (0, 7, step)];
}

juce::String ratioText (double step) { return shortNumber (ratio ((int) step)); }

// Spreads steps 0 to 127 evenly over 0 to 24 dB. Step 64 gives (64 * 480 + 127) / 254 = 121
// tenths, so 12.1 dB; step 127 gives 240 tenths, so 24 dB.
double makeupGain (int step)
{
    const int i = juce::jlimit (0, 127, step);
    // Tenths of a dB, rounded half up in integers.
    const int tenths = (i * 240 * 2 + 127) / (2 * 127);
    return tenths / 10.0;
}

juce::String makeupGainText (double step) { return shortNumber (makeupGain ((int) step)) + " dB"; }

// Returns the lower edge and the width of the band, in that order. A positive setting moves the
// edge up by two per step and leaves the width at 127, so 32 gives 64 and 127. A negative one
// holds the edge at 0 and shrinks the width, so -32 gives 0 and 63.
std::pair<int, int> sidechainBand (int bipolar)
{
    const int b = juce::jlimit (-64, 63, bipolar);
    if (b > 0)
        return { 2 * b, 127 };
    if (b < 0)
        return { 0, 2 * b + 127 };
    return { 0, 127 };
}
} // namespace CompressorTexts

//==============================================================================
float ReductionIndicatorComponent::levelFor (std::int16_t reduction) noexcept { return juce::jmin (1.0f, (float) (reduction / 29000.0)); }

// levelFor limits the level to 1 but sets no lower limit, so a negative reduction is turned into
// an empty bar here. A reduction of 14500 is level 0.5, which fills 70 px of a 140 px meter.
int ReductionIndicatorComponent::barHeight() const noexcept { return juce::jmax (0, juce::roundToInt (getHeight() * level)); }

// The bar hangs from the top edge and grows downwards as the reduction rises.
void ReductionIndicatorComponent::paint (juce::Graphics& g)
{
    // The shades come from this look and feel; when there is none, the meter stays unpainted.
    auto* lf = LookAndFeelZandorix::from (*this);
    if (lf == nullptr)
        return;
    g.fillAll (lf->getHueShades (hue).dark);
    g.setColour (lf->getHueShades (hue).bright);
    g.fillRect (0, 0, getWidth(), barHeight());
}

//==============================================================================
CompressorPanel::CompressorPanel (BrenvikAudioProcessor& p, MachineDataObject* dataObject, int menuTrack)
    : MachineDataObject::Listener<int, MachineDataObject> (&p, dataObject, {}),
      processor (p),
      fxObject (dataObject),
      modulationMenu (p.getBrenvikInterface().getKit(), menuTrack),
      ratio ("Ratio", 7, CompressorTexts::ratioText),
      makeupGain ("Make-up Gain", 127, CompressorTexts::makeupGainText),
      rightClick (
          *this, modulationMenu, *dataObject, [this] { return rightClickOrder(); },
          [this] (const juce::Identifier& id, int v) { setValue (id, v); })
{
    for (auto* l : { &attackLabel, &releaseLabel, &makeupLabel, &dryWetLabel, &ratioLabel, &sourceLabel, &frequencyLabel, &levelLabel,
                     &thresholdLabel })
    {
        l->setJustificationType (juce::Justification::centredTop);
        addAndMakeVisible (*l);
    }
    setUpPageKnob (*this, threshold, "Sets the threshold for the compressor.", p, *this);
    setUpPageKnob (*this, attack,
                   "Sets the time, in milliseconds, of the compressor attack phase. This is how quickly the compressor responds to "
                   "loud peaks.",
                   p, *this);
    setUpPageKnob (*this, release,
                   "Sets the time, in seconds, of the compressor release phase. This is how long it takes for the compression to "
                   "recover in quieter moments.",
                   p, *this);
    setUpPageKnob (*this, ratio, "Compression ratio.", p, *this);
    setUpPageKnob (*this, makeupGain,
                   "Sets the makeup gain of the compressor output, in order to compensate for the reduced signal levels caused by "
                   "compression.",
                   p, *this);
    setUpPageKnob (*this, dryWet,
                   "Sets the mix of the uncompressed signal and the compressor output signal. The lowest setting results in an "
                   "uncompressed signal. The highest setting lets only the compressed signal pass through.",
                   p, *this);
    setUpPageKnob (*this, level, "Level of the compressor.", p, *this);
    setUpPageKnob (*this, frequency, "Sidechain filter.", p, *this);

    // Item ids are one above the stored step because a ComboBox uses id 0 for "nothing selected":
    // Main is step 0 with id 1, TR 8 is step 8 with id 9.
    source.addItem ("Main", 1);
    for (int t = 1; t <= 8; ++t)
        source.addItem ("TR " + juce::String (t), t + 1);
    source.setSelectedId (1, juce::dontSendNotification);
    source.setTooltip ("Set the sidechain source.");
    source.addListener (this);
    // The colour of the hue the page has now; later hue changes leave it.
    source.setColour (juce::ComboBox::backgroundColourId, hueShade (*this, hue, 3));
    source.setOpaque (true);
    addAndMakeVisible (source);

    addAndMakeVisible (kneeGraph);
    // Dragging in the knee graph comes back through sourceUpdated.
    kneeGraph.addChangeListener (this);
    kneeGraph.setTooltip ("Click and drag to change the threshold.");
    kneeGraph.useCustomRatio = true;
    // This is the reciprocal of the compression ratio, so 1 stands for 1:1 until a ratio step
    // arrives.
    kneeGraph.customRatio = 1.0f;
    kneeGraph.rounded = false;

    addAndMakeVisible (bandGraph);
    bandGraph.addChangeListener (this);
    // The band follows the frequency knob through showSidechainBand, and sourceUpdated ignores
    // anything this graph reports.
    bandGraph.setEnabled (false);
    bandGraph.setTooltip ("Visual representation of the sidechain filter.");

    meter.setTooltip ("Amount of gain reduction applied to the signal.");
    addAndMakeVisible (meter);
    // Roughly 30 callbacks a second.
    startTimer (33);
}

// The timer stops first and the listeners are detached while the members still exist, so no
// callback can reach a panel that is partly destroyed.
CompressorPanel::~CompressorPanel()
{
    stopTimer();
    kneeGraph.removeChangeListener (this);
    bandGraph.removeChangeListener (this);
    source.removeListener (this);
    for (auto* k : std::initializer_list<BaseKnob*> { &threshold, &attack, &release, &ratio, &makeupGain, &dryWet, &level, &frequency })
        k->removeListener (this);
}

// Stores the ids before registering them, because onDataChanged recognises a parameter only by
// comparing it with these members. Afterwards it gives the knobs their reset values, which a
// double click or an Alt-click restores.
void CompressorPanel::setParameterIds (const juce::Identifier& thresholdToUse, const juce::Identifier& makeupGainToUse,
                                       const juce::Identifier& dryWetToUse, const juce::Identifier& ratioToUse,
                                       const juce::Identifier& sourceToUse, const juce::Identifier& filterToUse,
                                       const juce::Identifier& attackToUse, const juce::Identifier& releaseToUse,
                                       const juce::Identifier& levelToUse)
{
    thresholdId = thresholdToUse;
    makeupGainId = makeupGainToUse;
    dryWetId = dryWetToUse;
    ratioId = ratioToUse;
    sourceId = sourceToUse;
    filterId = filterToUse;
    attackId = attackToUse;
    releaseId = releaseToUse;
    levelId = levelToUse;
    addIds ({ thresholdId, makeupGainId, dryWetId, ratioId, sourceId, filterId, attackId, releaseId, levelId });

    const std::pair<BaseKnob*, juce::Identifier> knobs[] = { { &threshold, thresholdId }, { &makeupGain, makeupGainId },
                                                             { &dryWet, dryWetId },       { &ratio, ratioId },
                                                             { &attack, attackId },       { &release, releaseId },
                                                             { &level, levelId } };
    int v = 0;
    // A parameter without a default leaves its knob's reset behaviour as it was.
    for (const auto& [knob, id] : knobs)
        if (fxObject->getDefaultValue (id, v))
            knob->setDoubleClickReturnValue (true, v >> 8, juce::ModifierKeys::altModifier);
    // The frequency knob is centred on zero, so its default loses the offset of 64 as well: 16384
    // >> 8 is 64, which resets the knob to 0.
    if (fxObject->getDefaultValue (filterId, v))
        frequency.setDoubleClickReturnValue (true, (v >> 8) - 64, juce::ModifierKeys::altModifier);
}

// The list is built afresh on each call and so carries the ids that setParameterIds stored last.
std::vector<RightClickTarget> CompressorPanel::rightClickOrder()
{
    return { { &threshold, thresholdId }, { &makeupGain, makeupGainId }, { &dryWet, dryWetId },
             { &ratio, ratioId },         { &source, sourceId },         { &frequency, filterId },
             { &attack, attackId },       { &release, releaseId },       { &level, levelId } };
}

// Takes the setting with the offset of 64 already removed. For 10 the handle goes to 20 and the
// width is 127. The width is a plain assignment, so the handle update has to come after it.
void CompressorPanel::showSidechainBand (int bipolar)
{
    const auto [lower, width] = CompressorTexts::sidechainBand (bipolar);
    bandGraph.setHandleX (0, lower);
    bandGraph.bandwidth = width;
    bandGraph.updateBandwidthHandle();
}

// Shows a parameter value that came from the data object. Notifications are off throughout;
// otherwise each control would call back and write the same value again, without its low eight
// bits. A source step outside the list clears the selection, and an unknown id changes nothing.
void CompressorPanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int v)
{
    const int step = v >> 8;
    if (id == thresholdId)
    {
        threshold.setKnobValue (step, juce::dontSendNotification);
        kneeGraph.setThreshold ((float) juce::jlimit (0, 127, step));
    }
    else if (id == ratioId)
    {
        ratio.setKnobValue (step, juce::dontSendNotification);
        // Step 3 is 4:1 and gives 0.25. The field is assigned directly, so the repaint must be
        // requested separately.
        kneeGraph.customRatio = (float) (1.0 / CompressorTexts::ratio (step));
        kneeGraph.repaint();
    }
    else if (id == sourceId)
        source.setSelectedId (juce::isPositiveAndBelow (step, numSources) ? step + 1 : 0, juce::dontSendNotification);
    else if (id == filterId)
    {
        // A stored 18944 is step 74, which the knob and the band show as 10.
        frequency.setKnobValue (step - 64, juce::dontSendNotification);
        showSidechainBand (step - 64);
    }
    else
    {
        const std::pair<BaseKnob*, juce::Identifier> knobs[] = {
            { &makeupGain, makeupGainId }, { &dryWet, dryWetId }, { &attack, attackId }, { &release, releaseId }, { &level, levelId }
        };
        for (const auto& [knob, knobId] : knobs)
            if (id == knobId)
                knob->setKnobValue (step, juce::dontSendNotification);
    }
}

// Handles a user's turn of a knob. The graphs are updated here directly, so the picture does not
// depend on the change coming back through onDataChanged.
void CompressorPanel::knobValueChanged (BaseKnob& knob, double k)
{
    // Full highlight on every move; timerCallback fades it again.
    knob.highlight = 1.0f;
    knob.repaint();
    // Parameters are written in whole steps, so a fraction is cut off.
    const int value = static_cast<int> (k);
    if (&knob == &threshold)
    {
        kneeGraph.setThreshold ((float) value);
        setValue (thresholdId, value << 8);
    }
    else if (&knob == &frequency)
    {
        showSidechainBand (value);
        // Reverses the offset used in onDataChanged: knob value 10 is written as 74 << 8 = 18944.
        setValue (filterId, (value + 64) << 8);
    }
    else if (&knob == &ratio)
    {
        kneeGraph.customRatio = (float) (1.0 / CompressorTexts::ratio (value));
        kneeGraph.repaint();
        setValue (ratioId, value << 8);
    }
    else
    {
        const std::pair<BaseKnob*, juce::Identifier> knobs[] = {
            { &makeupGain, makeupGainId }, { &dryWet, dryWetId }, { &attack, attackId }, { &release, releaseId }, { &level, levelId }
        };
        for (const auto& [other, id] : knobs)
            if (&knob == other)
                setValue (id, value << 8);
    }
}

// Turns a drag in the knee graph into a threshold edit. The knob is set silently because
// knobValueChanged would otherwise pass the value back to the graph and write it a second time.
void CompressorPanel::sourceUpdated (SafeChangeBroadcaster& from)
{
    if (&from != &kneeGraph)
        return;
    const int t = juce::jlimit (0, 127, static_cast<int> (kneeGraph.threshold));
    threshold.setKnobValue (t, juce::dontSendNotification);
    setValue (thresholdId, t << 8);
}

void CompressorPanel::comboBoxChanged (juce::ComboBox* box)
{
    // Nothing selected is no choice: it would write -256.
    if (box != &source || source.getSelectedId() <= 0)
        return;
    // TR 3 has id 4 and is written as 3 << 8 = 768.
    setValue (sourceId, (source.getSelectedId() - 1) << 8);
}

void CompressorPanel::showGainReduction (std::int16_t reduction)
{
    const float l = ReductionIndicatorComponent::levelFor (reduction);
    // The timer asks about 30 times a second, so an unchanged level returns before the repaint.
    // Above 29000 the level stays at 1 and further rises cost nothing.
    if (l == meter.level)
        return;
    meter.level = l;
    meter.repaint();
}

void CompressorPanel::timerCallback()
{
    showGainReduction (processor.getRealtimeState().getCompressorGainReduction());
    for (auto* k : std::initializer_list<BaseKnob*> { &threshold, &attack, &release, &ratio, &makeupGain, &dryWet, &level, &frequency })
        fadeHighlight (*k);
}

// Places the heading at the left of a block up to 340 px wide at the right edge. With a panel of
// 700 by 232, h is 216 and tall is 114, so the box starts at x 360 and y 126.
juce::Rectangle<int> CompressorPanel::headingBox() const
{
    const int W = getWidth(), h = juce::jmax (0, getHeight() - 16);
    // paint draws with the same font; changing only one of them would make the measured width
    // wrong for the text.
    const juce::Font font (juce::Font ("Grotesk Text 55", 10.0f, juce::Font::plain).withPointHeight (10.0f));
    const int textWidth = (int) std::ceil (font.getStringWidthFloat ("SIDECHAIN FILTER"));
    const int tall = juce::jmin (114, h);
    return { W - juce::jmin (340, W), 24 + h - tall, juce::jmin (340, textWidth), juce::jmin (21, tall) };
}

void CompressorPanel::paint (juce::Graphics& g)
{
    const int W = getWidth();
    g.setColour (hueShade (*this, hue, 2));
    g.setFont (juce::Font ("Grotesk Text 55", 10.0f, juce::Font::plain).withPointHeight (10.0f));
    const auto box = headingBox();
    g.drawText ("SIDECHAIN FILTER", box, juce::Justification::centredLeft, true);
    // The rule beside the heading is drawn in three pieces with gaps between them, all measured
    // from the end of the text. On a narrow panel the last piece can end before it starts and is
    // skipped.
    const int y = box.getY() + box.getHeight() / 2, t = box.getRight();
    for (const auto& [from, to] : { std::pair<int, int> { t + 5, t + 10 }, { t + 52, t + 65 }, { t + 127, W - 8 } })
        if (to > from)
            g.fillRect (from, y, to - from, 1);

    g.setColour (hueShade (*this, hue, 3));
    // The plate reaches 8 px beyond the graph on each side, which makes it 140 px square and as
    // tall as the meter.
    const auto plate = kneeGraph.getBounds().expanded (8);
    g.fillRect (plate);
    const auto t1 = threshold.getBounds(), r1 = ratio.getBounds();
    // Short 2 px bars join the threshold and ratio knobs to the plate. With the layout from
    // resized they start at x 68, 4 px inside the knob's bounds, and end at the plate's left edge,
    // 76.
    for (const auto& [x, yy] : { std::pair<int, int> { t1.getRight() - 4, t1.getY() + t1.getHeight() / 2 - 6 },
                                 { r1.getRight() - 4, r1.getY() + r1.getHeight() / 2 - 8 } })
        if (plate.getX() > x)
            g.fillRect (x, yy - 1, plate.getX() - x, 2);
    g.fillRect (bandGraph.getBounds().expanded (8));
}

// Lays out two rows of up to 100 px each. The upper row takes the space first, so with little
// height the lower row shrinks before it: an ah of 150 gives 100 and 50.
void CompressorPanel::resized()
{
    const int W = getWidth(), H = getHeight();
    const int ax = 8, ay = 16, aw = juce::jmax (0, W - 16), ah = juce::jmax (0, H - 32);
    const int band1 = juce::jmin (100, ah), band2 = juce::jmin (100, ah - band1);
    const int y1 = ay, y2 = ay + band1;
    const int L1 = juce::jmin (20, band1), L2 = juce::jmin (20, band2);

    thresholdLabel.setBounds (nonNegative (ax, y1, 64, L1));
    threshold.setBounds (nonNegative (ax, y1 + L1, 64, juce::jmin (56, band1 - L1)));
    ratioLabel.setBounds (nonNegative (ax, y2, 64, L2));
    ratio.setBounds (nonNegative (ax, y2 + L2, 64, juce::jmin (58, band2 - L2)));

    const int kneeColumn = ax + 64 + 4;
    // Both offsets centre a 140 px block in the available height. The graph sits 8 px lower than
    // the meter because its plate adds that margin, so plate and meter line up at top and bottom.
    kneeGraph.setBounds (kneeColumn + 8, 24 + (ah - 140) / 2, 124, 124);
    const int meterColumn = kneeColumn + 140;
    meter.setBounds (meterColumn + 20 - 8, 16 + (ah - 140) / 2, 8, 140);

    // The meter ends at x 236 and the first of the 69 px columns starts one pixel later, at 237.
    int x = meterColumn + 20 + 1;
    const std::pair<juce::Component*, BaseKnob*> columns[] = { { &attackLabel, &attack },
                                                               { &releaseLabel, &release },
                                                               { &makeupLabel, &makeupGain },
                                                               { &dryWetLabel, &dryWet },
                                                               { &levelLabel, &level } };
    for (const auto& [label, knob] : columns)
    {
        label->setBounds (nonNegative (x, y1, 69, L1));
        knob->setBounds (nonNegative (x, y1 + L1, 69, juce::jmin (knob == &makeupGain ? 61 : 58, band1 - L1)));
        x += 69;
    }

    const int sx = meterColumn + 20 + 112;
    const int b2 = band2 - 20;
    sourceLabel.setBounds (nonNegative (sx, y2, 60, L2));
    source.setBounds (sx, y2 + 20 + (b2 - 21) / 2 - 13, 60, 21);
    frequencyLabel.setBounds (nonNegative (sx + 60, y2, 68, L2));
    // The frequency knob keeps its 56 px height when the row is too low and moves up by half of
    // what is missing: with b2 at 40 the shortfall is 16 and the knob rises 8 px.
    const int knobShortfall = juce::jmax (0, 56 - b2);
    frequency.setBounds (sx + 60 + (68 - 40) / 2, y2 + 20 - knobShortfall / 2, 40, 56);
    // Centres the band graph in the width left of the right margin. At a panel width of 700, restX
    // is 476 and restW 216, so the graph starts at x 536.
    const int restX = sx + 128, restW = ax + aw - restX;
    bandGraph.setBounds (restX + (restW - 96) / 2, y2 + 20 - 6 + (juce::jmin (b2, 54) - 32) / 2, 96, 32);
}
} // namespace Brenvik
