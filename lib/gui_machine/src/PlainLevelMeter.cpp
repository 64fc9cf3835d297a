/*
 * Measures sample peaks and draws them as a bar with an optional held peak line and dB label.
 * receiveSamples leaves the highest peak in the atomic pendingPeak; timerCallback takes it, turns
 * it into a length in pixels and repaints the bar if it moved. The vertical and horizontal
 * versions set length in resized, and level and peakHold are in that same unit. The timer needs
 * both a rate from startMeterTimer and a top-level component on the desktop.
 */
#include "gui_machine/PlainLevelMeter.h"

#include <chrono>
#include <cmath>

#include "gui_machine/LookAndFeelZandorix.h"

using namespace juce;

PlainLevelMeter::MeterBase::MeterBase (PlainLevelMeter& o) : owner (o) { setOpaque (true); }

Colour PlainLevelMeter::MeterBase::barColourNow() const
{
    const auto& o = owner;
    if (peakHold >= (float) o.length && !o.clipColour.isTransparent())
        return o.clipColour;
    // peakHold is in pixels, so the dB limit is converted: with minDb -60, maxDb 0, warningDb -12
    // and length 100, the warning starts at 80.
    const float warningAt = (o.warningDb - o.minDb) * (float) o.length / (o.maxDb - o.minDb);
    if (peakHold >= warningAt && !o.warningColour.isTransparent())
        return o.warningColour;
    return o.barColour;
}

void PlainLevelMeter::MeterBase::paint (Graphics& g)
{
    g.fillAll (owner.backgroundColour);
    g.setColour (barColourNow());
}

//==============================================================================
PlainLevelMeter::PlainLevelMeter (const std::function<std::unique_ptr<MeterBase> (PlainLevelMeter&)>& makeBar)
{
    if (auto* lf = LookAndFeelZandorix::from (*this))
    {
        backgroundColour = lf->getHouseColourScheme().getUIColour (LookAndFeel_V4::ColourScheme::UIColour::widgetBackground);
        barColour = lf->getHueShades (hue).bright;
    }
    peakLabel.setTooltip ("This label displays the peak signal level attained (in dB).\n"
                          "Click on it at any time to reset its value.");
    addChildComponent (peakLabel);
    // The derived class supplies its bar through a factory, since a virtual call made here would
    // not reach it; it adds the bar as a child in its own constructor.
    meter = makeBar (*this);
}

PlainLevelMeter::~PlainLevelMeter() { stopTimer(); }

int64 PlainLevelMeter::steadyNanoseconds()
{
    return (int64) std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

void PlainLevelMeter::startMeterTimer()
{
    refreshRate = 30;
    parentHierarchyChanged();
}

void PlainLevelMeter::parentHierarchyChanged()
{
    auto* top = getTopLevelComponent();
    if (top != nullptr && top->isOnDesktop() && refreshRate > 0)
        startTimer (1000 / refreshRate);
    else
        stopTimer();
}

void PlainLevelMeter::receiveSamples (const float* samples, int count)
{
    if (samples == nullptr || count <= 0)
        return;
    float lo = samples[0], hi = samples[0];
    for (int i = 1; i < count; ++i)
    {
        lo = jmin (lo, samples[i]);
        hi = jmax (hi, samples[i]);
    }
    // Takes the larger swing of either sign: samples from -0.8 to 0.5 give 0.8.
    const float p = jmax (hi, -lo);
    if (pendingPeak.load (std::memory_order_relaxed) < p)
        pendingPeak.exchange (p);
}

void PlainLevelMeter::timerCallback()
{
    // Below zero means no samples came since the last tick, so level and hold stay as they are.
    if (pendingPeak.load() < 0.0f)
        return;
    const float v = pendingPeak.exchange (-1.0f);

    float l = 1.0f;
    if (v > 0.0f)
    {
        const float db = 20.0f * std::log10 (v);
        if (db > peakDb)
        {
            peakDb = db;
            setPeakText (db);
        }
        // With minDb -60, maxDb 0 and length 100, a peak of 0.5 is about -6 dB and gives a bar of
        // about 90.
        l = dbScale ? (db - minDb) * (float) length / (maxDb - minDb) : (float) length * v;
        l = jmax (l, 1.0f);
    }
    // Applied last, so a bar with no room gets 0 in spite of the minimum of 1.
    l = jmin (l, (float) length);

    const int64 now = clock();
    const float h = meter->peakHold;
    float hold = h;
    // A held peak stays for 1.5 s, counted in nanoseconds, then sinks one pixel per tick until the
    // level meets it.
    if (l >= h)
    {
        lastPeakTime = now;
        hold = l;
    }
    else if (now - lastPeakTime > 1500000000)
        hold = h - 1.0f;

    // Skips the repaint when nothing has moved.
    if (l == meter->level && hold == meter->peakHold)
        return;
    meter->level = l;
    meter->peakHold = hold;
    meter->repaint();
}

void PlainLevelMeter::setPeakText (float db)
{
    if (!showPeakLabel)
        return;
    auto* lf = LookAndFeelZandorix::from (*this);
    if (lf == nullptr)
        return;
    peakLabel.setColour (SmallLabel::textColourId,
                         db > maxDb ? Colour (0xffff0000)
                                    : lf->getHouseColourScheme().getUIColour (LookAndFeel_V4::ColourScheme::UIColour::defaultText));
    // A peak of 0.5 shows as -6.0 and a peak of 2 as +6.0.
    const auto text = db <= -100.0f ? String ("-Inf.") : (db > 0.0f ? "+" : "") + String (db, 1);
    peakLabel.setText (text, dontSendNotification);
}

void PlainLevelMeter::colourChanged() { setPeakText (peakDb); }

//==============================================================================
PlainVerticalLevelMeter::PlainVerticalLevelMeter() : PlainLevelMeter ([] (PlainLevelMeter& o) { return std::make_unique<Meter> (o); })
{
    peakLabel.setJustificationType (Justification::centredTop);
    addAndMakeVisible (*meter);
}

void PlainVerticalLevelMeter::resized()
{
    const int w = getWidth();
    int h = getHeight(), top = 0;
    if (showPeakLabel)
    {
        top = jmin (h, 16);
        peakLabel.setBounds (0, 0, w, top);
        h -= top;
    }
    meter->setBounds ((w - barThickness) / 2, top, barThickness, h);
    length = h;
}

void PlainVerticalLevelMeter::Meter::paint (Graphics& g)
{
    MeterBase::paint (g);
    const int w = getWidth(), h = getHeight();
    const int l = (int) level, p = (int) peakHold;
    if (fromTop)
    {
        g.fillRect (0, 0, w, l);
        if (showPeakHold)
            g.fillRect (0, p - 1, w, 1);
    }
    else
    {
        g.fillRect (0, h - l, w, l);
        if (showPeakHold)
            g.fillRect (0, h - p + 1, w, 1);
    }
}

//==============================================================================
PlainHorizontalLevelMeter::PlainHorizontalLevelMeter() : PlainLevelMeter ([] (PlainLevelMeter& o) { return std::make_unique<Meter> (o); })
{
    peakLabel.setJustificationType (Justification::centredLeft);
    addAndMakeVisible (*meter);
}

void PlainHorizontalLevelMeter::resized()
{
    int w = getWidth();
    const int h = getHeight();
    if (showPeakLabel)
    {
        // A width of 100 gives the label 30 at the right, a gap of 4 and the bar 66.
        const int lw = jmin (w, 30);
        w -= lw;
        peakLabel.setBounds (w, -1, lw, h);
        w -= jmin (w, 4);
    }
    meter->setBounds (0, (h - barThickness) / 2, w, barThickness);
    length = w;
}

void PlainHorizontalLevelMeter::Meter::paint (Graphics& g)
{
    MeterBase::paint (g);
    const int l = (int) level, p = (int) peakHold;
    g.fillRect (0, 0, l, getHeight());
    if (showPeakHold)
        g.fillRect (p - 1, 0, 1, getHeight());
}
