/*
 * Draws the response curve of a modelled equalizer circuit and lets two knobs edit it. Four filter
 * sections turn component values and a control gain into polynomial coefficients, and the circuit
 * model multiplies their magnitudes at a given frequency. The model caches those coefficients, so
 * a change to L, H or k shows only after the matching update call, which the graph's setters make
 * before they repaint. Edits travel from knob to graph and on to the preset, while preset changes
 * arrive through onDataChanged() and move both. A timer shows modulation on the knobs.
 */
#include "gui_ardelon/EqualizerPanel.h"

#include "gui_ardelon/PresetPanelSupport.h"

#include "gui_machine/LookAndFeelZandorix.h"

#include <cmath>

namespace Ardelon
{
// Coefficients enter squared, so the negative b0 and b1 produced by some update() methods count by
// size alone. At w = 0 the value is |b0 / a0|. A zero denominator gives infinity or NaN here, and
// EqualizerGraph::buildModelPath() catches both.
double TransferFunctionCommon::getMagnitude (double w) const noexcept
{
    const double w2 = w * w;
    const double numerator = (w * b1) * (w * b1) + (w2 * b2) * (w2 * b2) + b0 * b0;
    const double denominator = (w * a1) * (w * a1) + (w2 * a2) * (w2 * a2) + a0 * a0;
    return std::sqrt (numerator / denominator);
}

// With b0 equal to a0 and b2 equal to a2, the magnitude is 1 at w = 0 and tends to 1 at high w, so
// x shapes only the middle through b1. updateLowSide() passes a negated gain, which turns the
// subtraction into an addition.
void BunFilterTransferFunction::update (double x)
{
    b0 = a0 = R1 + R2;
    a1 = R1 * 2 * R2 * C1;
    b1 = a1 - R2 * x * R3 * C1;
    b2 = a2 = R1 * R2 * R3 * C1 * C1;
}

// b1 and a1 have the same size, so x leaves the high end at 1 and acts on the low end. At x = 1
// both b0 and a0 have size 2 * R1 + R2 and the response is flat; as x nears 0, |b0 / a0| nears (R1
// + R2) / R1.
void LowShelfFilterTransferFunction::update (double x)
{
    b0 = -R1 - R2 - R1 * x;
    b1 = -(C1 * R1 * R2) - C1 * x * R1 * R2;
    a0 = R1 * x + R1 + R2 * x;
    a1 = C1 * x * R1 * R2 + C1 * R1 * R2;
}

// x moves the corner but keeps the level at w = 0 at 1. The two denominator terms are equal at w =
// x / (R * C1), so doubling x doubles the corner frequency.
void LowPassFilterTransferFunction::update (double x)
{
    b0 = -(R * x);
    a0 = R * x;
    a1 = R * R * C1;
}

// Here b0 and a0 match in size, so the low end stays at 1 and x acts on the high end. At x = 1
// both b1 and a1 have size (R1 + 2 * R2) * C1, which is flat; as x grows, |b1 / a1| nears (R1 +
// R2) / R2.
void HighShelfFilterTransferFunction::update (double x)
{
    b0 = -(x + 1);
    a0 = x + 1;
    b1 = -((R2 + R1) * x * C1 + C1 * R2);
    a1 = R2 * x * C1 + (R2 + R1) * C1;
}

// Multiplying by Vmax / Nmax undoes the scaling used in the voltage methods, and dividing by Vdb
// gives decibels. A v of 0 gives gain 1; a v worth 20 * Vdb gives 10.
double EqualizerCircuitModel::gainOf (double v) noexcept { return std::pow (10.0, (v / Nmax * Vmax / Vdb) / 20.0); }

// Returns the band control first and the low shelf control second, the order in which
// updateLowSide() unpacks them. A k outside 0 to 7 gives zeros, which gainOf() turns into gain 1.
std::pair<double, double> EqualizerCircuitModel::lowSideVoltages() const noexcept
{
    switch (k)
    {
        case 0:
        case 2:
        case 4: return { (3.3 / Vmax) * Nmax, (1 / Vmax) * L - (0.5 / Vmax) * Nmax };
        case 1:
            // Once gainOf() has cancelled the scaling, the first value falls as 3.3 - 4.8 * L /
            // Nmax and then goes on from 0.9. With Nmax = 32512 the pieces join at L = 16256,
            // since 3.3 - 4.8 * 0.5 = 0.9, so the constants have to change together.
            if (L < 16256)
                return { (3.3 / Vmax) * Nmax - (4.8 / Vmax) * L, (1 / Vmax) * L - (0.5 / Vmax) * Nmax };
            return { (0.9 / Vmax) * Nmax - (L - 16256) * (2.15 / Vmax), 0.0 };
        case 3:
        case 5: return { (3.3 / Vmax) * Nmax, (1.32 / Vmax) * L - (0.66 / Vmax) * Nmax };
        case 6: return { 0.0, (1 / Vmax) * L - (0.5 / Vmax) * Nmax };
        case 7: return { (-0.2 / Vmax) * Nmax, (1 / Vmax) * L - (0.5 / Vmax) * Nmax };
        default: return { 0.0, 0.0 };
    }
}

std::pair<double, double> EqualizerCircuitModel::highSideVoltages() const noexcept
{
    switch (k)
    {
        case 0:
        case 1:
        case 2: return { (-0.66 / Vmax) * Nmax, (0.5 / Vmax) * Nmax - (1 / Vmax) * H };
        case 3:
        {
            const double p = (1.37 / Vmax) * Nmax - (0.6200000000000001 / Vmax) * H;
            if (H < 16256)
                return { p, (0.394 / Vmax) * H - (0.197 / Vmax) * Nmax };
            return { p, (H - 16256) * (-0.236 / Vmax) };
        }
        case 4:
        case 5:
        case 6:
        case 7:
            // With Nmax = 32512 the three pieces join: 1.6 - 1.56 * 0.5 = 0.82 at H = 16256, then
            // 0.82 - 4.08 * 0.25 = -0.2 at H = 24384. Beyond that the low-pass control holds still
            // and the high shelf control starts to move.
            if (H <= 16256)
                return { (1.6 / Vmax) * Nmax - (1.5600000000000003 / Vmax) * H, 0.0 };
            if (H < 24384)
                return { (0.82 / Vmax) * Nmax - (4.08 / Vmax) * (H - 16256), 0.0 };
            return { (-0.2 / Vmax) * Nmax, (-0.8 / Vmax) * (H - 24384) };
        default: return { 0.0, 0.0 };
    }
}

void EqualizerCircuitModel::updateLowSide()
{
    const auto [e, d] = lowSideVoltages();
    band.update (-gainOf (e));
    lowShelf.update (gainOf (d));
}

void EqualizerCircuitModel::updateHighSide()
{
    const auto [p, q] = highSideVoltages();
    lowPass.update (gainOf (p));
    highShelf.update (gainOf (q));
}

double EqualizerCircuitModel::getMagnitude (double f) const noexcept
{
    // The sections work in angular frequency, so f in Hz is multiplied by 2 * pi.
    const double w = f * 6.283185307179586;
    return lowShelf.getMagnitude (w) * band.getMagnitude (w) * lowPass.getMagnitude (w) * highShelf.getMagnitude (w);
}

EqualizerGraph::EqualizerGraph()
{
    model.updateLowSide();
    model.updateHighSide();
    grid.columns = 3;
    grid.linesPerColumn = 9;
    grid.rows = 1;
    grid.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (grid);
    setOpaque (true);
}

void EqualizerGraph::setLowValue (int raw)
{
    model.L = raw;
    model.updateLowSide();
    repaint();
}

void EqualizerGraph::setHighValue (int raw)
{
    model.H = raw;
    model.updateHighSide();
    repaint();
}

juce::Path EqualizerGraph::buildModelPath() const
{
    juce::Path path;
    path.startNewSubPath (lowestFrequency - highestFrequency, lowestLevel);
    // Each step multiplies f by 1 + frequencyStep, which spaces the points evenly on the log10
    // axis. The limit lies one step past highestFrequency, so the last point is at or beyond the
    // right edge. A frequencyStep of 0 would never end the loop.
    for (float f = lowestFrequency; f < (frequencyStep + 1.0f) * highestFrequency; f += f * frequencyStep)
    {
        // A magnitude of 0, an overflow or a NaN from extreme values stays a finite point off the view.
        double y = std::log10 (model.getMagnitude ((double) f));
        // A magnitude of 0 gives minus infinity and lands one unit under lowestLevel, as does a
        // NaN; plus infinity lands one unit above highestLevel.
        if (!std::isfinite (y))
            y = std::isnan (y) || y < 0 ? (double) lowestLevel - 1.0 : (double) highestLevel + 1.0;
        path.lineTo (std::log10 (f), (float) juce::jlimit (-100.0, 100.0, y));
    }
    path.lineTo (std::log10 (40000.0f), lowestLevel);
    return path;
}

void EqualizerGraph::paint (juce::Graphics& g)
{
    auto* lf = dynamic_cast<LookAndFeelZandorix*> (&getLookAndFeel());
    if (lf == nullptr)
        return;
    const auto& shades = lf->getHueShades (hue);
    g.fillAll (shades.darkest);
    auto path = buildModelPath();
    path.applyTransform (view);
    g.setColour (shades.bright);
    g.strokePath (path, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void EqualizerGraph::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float x0 = std::log10 (lowestFrequency), x1 = std::log10 (highestFrequency);
    // Three point pairs fix the whole mapping from (log10 of frequency, log10 of magnitude) to
    // pixels, with the highest level at y = 0. buildModelPath() has to keep using these same
    // units.
    view = juce::AffineTransform::fromTargetPoints (juce::Point<float> (x0, highestLevel), juce::Point<float> (0.0f, 0.0f),
                                                    juce::Point<float> (x0, lowestLevel), juce::Point<float> (0.0f, h),
                                                    juce::Point<float> (x1, highestLevel), juce::Point<float> (w, 0.0f));
    grid.setBounds (0, 0, getWidth(), getHeight());
}

EqualizerPanel::EqualizerPanel (ArdelonAudioProcessor& p, MachineDataObject& presetObject)
    : MachineDataObject::Listener<int, MachineDataObject> (&p, &presetObject, {}),
      processor (p),
      preset (presetObject),
      menu (presetObject),
      lowSlot (storageIndexOfRow ("EQ Low")),
      highSlot (storageIndexOfRow ("EQ High"))
{
    const std::pair<BaseKnob*, const char*> knobs[] = { { &low, "Sets the low control for the equalizer." },
                                                        { &high, "Sets the high control for the equalizer." } };
    for (const auto& [knob, tip] : knobs)
    {
        addAndMakeVisible (knob);
        knob->setTooltip (tip);
        knob->referToValue (processor.getPreferences().getSliderMouseWheelValue());
        knob->addListener (this);
    }
    for (auto* label : { &lowLabel, &highLabel })
    {
        label->setJustificationType (juce::Justification::centredTop);
        addAndMakeVisible (label);
    }
    addAndMakeVisible (graph);
    // Listening to the children as well lets mouseDown() see clicks that land on the knobs.
    addMouseListener (this, true);
    startTimer (33);
}

EqualizerPanel::~EqualizerPanel()
{
    stopTimer();
    removeMouseListener (this);
    low.removeListener (this);
    high.removeListener (this);
}

void EqualizerPanel::setParameterIds (const juce::Identifier& lowParameter, const juce::Identifier& highParameter,
                                      const juce::Identifier& circuit)
{
    // onDataChanged() tells the parameters apart by comparing with these members, so they are set
    // before addIds().
    lowId = lowParameter;
    highId = highParameter;
    circuitId = circuit;
    setKnobRangeFromParameter (static_cast<HighResKnob&> (low), preset, lowId);
    setKnobRangeFromParameter (static_cast<HighResKnob&> (high), preset, highId);
    addIds ({ lowId, highId, circuitId });
}

void EqualizerPanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int raw)
{
    const int v = shownFromRaw (preset, id, raw);
    if (id == lowId)
    {
        graph.setLowValue (raw);
        low.setHighResValue ((double) v);
    }
    else if (id == highId)
    {
        graph.setHighValue (raw);
        high.setHighResValue ((double) v);
    }
    else if (id == circuitId)
    {
        // k selects the mapping for both halves of the circuit, so both sets of coefficients are
        // recomputed.
        graph.model.k = v;
        graph.model.updateLowSide();
        graph.model.updateHighSide();
        graph.repaint();
    }
}

void EqualizerPanel::knobValueChanged (BaseKnob& knob, double value)
{
    knob.highlight = 1.0f;
    knob.repaint();
    if (&knob == &low)
    {
        // The model counts from 16384 below the knob's zero: a knob value of 0 becomes 16384.
        graph.setLowValue ((int) value + 16384);
        setValue (lowId, rawFromKnobValue (preset, lowId, value));
    }
    else if (&knob == &high)
    {
        graph.setHighValue ((int) value + 16384);
        setValue (highId, rawFromKnobValue (preset, highId, value));
    }
}

void EqualizerPanel::timerCallback()
{
    auto& table = processor.getPrivateDataValues();
    showModulation (low, table, lowSlot);
    showModulation (high, table, highSlot);
    fadeHighlights ({ &low, &high });
}

void EqualizerPanel::mouseDown (const juce::MouseEvent& event)
{
    if (!event.mods.isRightButtonDown())
        return;
    // The event may be in a knob's coordinates, so it is converted before the bounds are tested.
    // Null ids, as before setParameterIds(), open no menu.
    const auto at = event.getEventRelativeTo (this).getPosition();
    if (low.getBounds().contains (at) && !lowId.isNull())
        menu.showMenu (lowId);
    else if (high.getBounds().contains (at) && !highId.isNull())
        menu.showMenu (highId);
}

void EqualizerPanel::paint (juce::Graphics& g)
{
    if (auto* lf = LookAndFeelZandorix::from (*this))
    {
        g.setColour (lf->getHueShades (hue).darkest);
        g.fillRect (graph.getBounds().expanded (8));
    }
}

void EqualizerPanel::resized()
{
    // The right column gets only what the left one leaves. At 200 by 200, w and h are 184, both
    // columns are 60 wide, x is 132 and the graph takes 168 by 76 at (16, 108). At w = 100 the
    // right column shrinks to 40.
    const int w = std::max (0, getWidth() - 16), h = std::max (0, getHeight() - 16);
    const int wl = std::min (w, 60), wr = std::min (w - wl, 60), t = std::min (h / 2, 16), x = 8 + w - wr;
    lowLabel.setBounds (8, 8, wl, t);
    low.setBounds (8, 8 + t, wl, std::min (h / 2 - t, 54));
    highLabel.setBounds (x, 8, wr, t);
    high.setBounds (x, 8 + t, wr, 54);
    graph.setBounds (16, h / 2 + 16, std::max (0, w - 16), std::max (0, h - h / 2 - 16));
}
} // namespace Ardelon
