// The kit tab's "COMPRESSOR (MASTER)" on the sampler's rig: the ratio and make-up tables, device values
// on knobs and graphs, what the controls and the knee write, the gain reduction meter, the layout.
#include "KitPageFixture.h"

#include "brenvik_storage/BrenvikParameterIds.h"
#include "gui_brenvik/CompressorPanel.h"
#include "gui_machine/MenuRunner.h"

namespace tltest
{
namespace
{
using namespace Brenvik;

// Runs a CompressorPanel, bound to the kit's effects, through both directions of its data path.
// Inbound, fromInstrument delivers a device value and the test reads the knobs, texts and graphs.
// Outbound, a control or graph is changed and the test reads the data object, then what the
// instrument received. Most device values here carry the step in the high byte, so step 90 travels
// as 90 << 8. A count from sentSoFar has to be taken before the action it covers, because the
// sending checks only look past that mark. Every test builds its own page, so nothing carries over
// between tests.
struct Compressor : KitPageFixture<CompressorPanel>
{
    Compressor()
        : KitPageFixture (
              [] (BrenvikAudioProcessor& p)
              {
                  auto page =
                      std::make_unique<CompressorPanel> (p, &p.getBrenvikInterface().getKit().getFx(), ModulationPopupMenu::effectsTrack);
                  // The ids are matched by position, so the order here decides which control
                  // drives which parameter. The right click test below catches two that are
                  // swapped.
                  page->setParameterIds (FX_CompressorThreshold, FX_CompressorMakeupGain, FX_CompressorDryWetMix, FX_CompressorRatio,
                                         FX_CompressorSidechainSource, FX_CompressorSidechainFilter, FX_CompressorAttack,
                                         FX_CompressorRelease, FX_CompressorLevel);
                  // The meter and picture tests compare pixels with getHueShades (12), so this
                  // number and theirs have to change together.
                  page->setHue (12);
                  return page;
              },
              { 0, 0, 594, 242 })
    {
    }
};
} // namespace

TEST (BrenvikCompressor, RatioAndMakeupGainTables)
{
    // The slope checks further down use the same table: a ratio of 20 is drawn with slope 1 / 20.
    const std::pair<int, const char*> ratios[] = { { 0, "1.5" }, { 1, "2" }, { 2, "3" },  { 3, "4" },
                                                   { 4, "6" },   { 5, "8" }, { 6, "16" }, { 7, "20" } };
    for (const auto& [step, text] : ratios)
        EXPECT_EQ (CompressorTexts::ratioText (step), text) << step;
    // The rows fit step * 24 / 127 shown with one decimal: step 64 gives 12.09 and reads "12.1
    // dB". The last row passes 6.9 and expects the text of step 6, so a fractional step is cut,
    // not rounded up.
    const std::pair<double, const char*> gains[] = { { 0, "0 dB" },     { 1, "0.2 dB" },    { 5, "0.9 dB" },  { 6, "1.1 dB" },
                                                     { 64, "12.1 dB" }, { 126, "23.8 dB" }, { 127, "24 dB" }, { 6.9, "1.1 dB" } };
    for (const auto& [step, text] : gains)
        EXPECT_EQ (CompressorTexts::makeupGainText (step), text) << step;
    // Stops at 126 because each pass also reads i + 1, and 127 is the last step. Neighbours may be
    // equal, but the gain must not fall as the knob goes up.
    for (int i = 0; i < 127; ++i)
        EXPECT_LE (CompressorTexts::makeupGain (i), CompressorTexts::makeupGain (i + 1)) << i;
    // Hostile steps read the nearest entry, never outside the tables.
    EXPECT_EQ (CompressorTexts::ratioText (200), "20");
    EXPECT_EQ (CompressorTexts::ratioText (-3), "1.5");
    EXPECT_EQ (CompressorTexts::makeupGainText (400), "24 dB");
}

TEST (BrenvikCompressor, DeviceValuesOnKnobsGraphsAndSelector)
{
    Compressor c;
    auto& p = *c.page;
    // One inbound row: the parameter, the raw device value and the checks to run once it has
    // arrived. The lambdas capture the page by reference, so the rows must not outlive it.
    struct Case
    {
        const char* what;
        juce::Identifier id;
        int device;
        std::function<void()> check;
    };
    // Checks both ends of the band drawn for the sidechain filter. From step 64 up the lower edge
    // is 2 * (step - 64) with width 127, so 65 gives 2 and 127 gives 126. Below 64 the edge stays
    // at 0 and the width is 2 * step - 1, so 63 gives 125.
    auto band = [&] (int lower, int width)
    {
        EXPECT_EQ (p.bandGraph.nodes[0].x, lower);
        EXPECT_EQ (p.bandGraph.bandwidth, width);
    };
    const Case cases[] = {
        { "filter flat", FX_CompressorSidechainFilter, 64 << 8,
          [&]
          {
              // The knob is centred: it shows the device step minus 64, so the flat setting reads
              // 0.
              EXPECT_EQ (p.frequency.getValue(), 0.0);
              band (0, 127);
          } },
        { "filter 65", FX_CompressorSidechainFilter, 65 << 8,
          [&]
          {
              EXPECT_EQ (p.frequency.getValue(), 1.0);
              band (2, 127);
          } },
        { "filter 127", FX_CompressorSidechainFilter, 127 << 8, [&] { band (126, 127); } },
        { "filter 63", FX_CompressorSidechainFilter, 63 << 8, [&] { band (0, 125); } },
        { "filter 0, handed on", FX_CompressorSidechainFilter, 0,
          [&]
          {
              // At step 0 the width formula gives 2 * 0 - 1 = -1, and that value reaches the graph
              // as it is, without being held at 0.
              EXPECT_EQ (p.frequency.getValue(), -64.0);
              band (0, -1);
          } },
        { "ratio 7", FX_CompressorRatio, 7 << 8,
          [&]
          {
              EXPECT_EQ (p.ratio.valueToText (p.ratio.getValue()), "20");
              // The slope is one over the ratio: 1 / 20 = 0.05.
              EXPECT_FLOAT_EQ (p.kneeGraph.slope(), 0.05f);
          } },
        { "ratio 0", FX_CompressorRatio, 0,
          [&]
          {
              EXPECT_EQ (p.ratio.valueToText (p.ratio.getValue()), "1.5");
              // 1 / 1.5 = 0.6666667, the steepest slope in the table.
              EXPECT_FLOAT_EQ (p.kneeGraph.slope(), 0.6666667f);
          } },
        { "make-up 127", FX_CompressorMakeupGain, 127 << 8,
          [&] { EXPECT_EQ (p.makeupGain.valueToText (p.makeupGain.getValue()), "24 dB"); } },
        { "make-up 5", FX_CompressorMakeupGain, 5 << 8, [&] { EXPECT_EQ (p.makeupGain.valueToText (p.makeupGain.getValue()), "0.9 dB"); } },
        { "threshold", FX_CompressorThreshold, 90 << 8,
          [&]
          {
              EXPECT_EQ (p.threshold.getValue(), 90.0);
              // The graph holds the threshold in steps, the same unit as the knob, and has to
              // follow it.
              EXPECT_EQ (p.kneeGraph.threshold, 90.0f);
          } },
        { "source Main", FX_CompressorSidechainSource, 0, [&] { EXPECT_EQ (p.source.getText(), "Main"); } },
        { "source TR 8", FX_CompressorSidechainSource, 8 << 8, [&] { EXPECT_EQ (p.source.getText(), "TR 8"); } },
        { "attack", FX_CompressorAttack, 3 << 8, [&] { EXPECT_EQ (p.attack.getValue(), 3.0); } },
        { "release", FX_CompressorRelease, 4 << 8, [&] { EXPECT_EQ (p.release.getValue(), 4.0); } },
        { "dry/wet", FX_CompressorDryWetMix, 100 << 8, [&] { EXPECT_EQ (p.dryWet.getValue(), 100.0); } },
        { "pattern volume", FX_CompressorLevel, 127 << 8, [&] { EXPECT_EQ (p.level.getValue(), 127.0); } },
    };
    // Taken before the first row, so the check after the loop covers everything the page did while
    // it was receiving.
    const auto from = c.sentSoFar();
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.what);
        c.fromInstrument (c.fx(), k.id, k.device);
        k.check();
    }
    // Showing a received value must not send it back; otherwise the instrument and the page could
    // keep answering each other.
    EXPECT_TRUE (c.nothingSentSince (from, c.fx(), FX_CompressorAttack, 2 << 8)) << "nothing written back";

    // Values the data object would not hold, handed to the page as they come.
    p.onDataChanged (&c.fx(), FX_CompressorSidechainSource, 200 << 8);
    // The list has nine entries with ids 1 to 9, the source index plus one. Id 0 is how a JUCE
    // combo box says that nothing is selected.
    EXPECT_EQ (p.source.getSelectedId(), 0) << "a source index of 200 selects nothing";
    // -256 is index -1, one below "Main", and it also ends with no selection rather than with the
    // first entry.
    p.onDataChanged (&c.fx(), FX_CompressorSidechainSource, -256);
    EXPECT_EQ (p.source.getSelectedId(), 0);
    // 40000 / 256 is about 156, past the top step. It is held to 127, so the knob shows 127 - 64 =
    // 63 and the band is the one for step 127.
    p.onDataChanged (&c.fx(), FX_CompressorSidechainFilter, 40000);
    EXPECT_EQ (p.frequency.getValue(), 63.0);
    band (126, 127);
    // Held to step 0 at the other end, which gives the same band as the "handed on" row.
    p.onDataChanged (&c.fx(), FX_CompressorSidechainFilter, -40000);
    band (0, -1);
    // Step 200 uses the last ratio, 20, for the slope as well as for the text.
    p.onDataChanged (&c.fx(), FX_CompressorRatio, 200 << 8);
    EXPECT_FLOAT_EQ (p.kneeGraph.slope(), 0.05f);
    // Step -1 is held to 0 on the knob and on the graph alike, so the two cannot drift apart.
    p.onDataChanged (&c.fx(), FX_CompressorThreshold, -256);
    EXPECT_EQ (p.threshold.getValue(), 0.0);
    EXPECT_EQ (p.kneeGraph.threshold, 0.0f);
    // This is step 65536, far beyond the table, and it still shows the last entry.
    p.onDataChanged (&c.fx(), FX_CompressorMakeupGain, 1 << 24);
    EXPECT_EQ (p.makeupGain.valueToText (p.makeupGain.getValue()), "24 dB");
}

TEST (BrenvikCompressor, ControlsAndKneeWriteWhatTheInstrumentReceives)
{
    Compressor c;
    auto& p = *c.page;
    // One outbound row: the action, the parameter it should write and the raw value expected.
    struct Case
    {
        const char* what;
        std::function<void()> act;
        juce::Identifier id;
        int expected;
    };
    // The rows share one page and run in order. JUCE sends no change when a control is set to the
    // value it already has, so each row needs a value that differs from the current one; "source
    // Main" comes after "source TR 8" for that reason. The last filter, source and threshold rows
    // also leave the state that the checks after the loop read. sendNotificationSync calls the
    // listeners before setValue returns, so the result can be read at once.
    const Case cases[] = {
        { "filter to 63", [&] { p.frequency.setValue (63.0, juce::sendNotificationSync); }, FX_CompressorSidechainFilter, 127 << 8 },
        { "filter to -64", [&] { p.frequency.setValue (-64.0, juce::sendNotificationSync); }, FX_CompressorSidechainFilter, 0 },
        { "ratio", [&] { p.ratio.setValue (3.0, juce::sendNotificationSync); }, FX_CompressorRatio, 3 << 8 },
        { "make-up", [&] { p.makeupGain.setValue (77.0, juce::sendNotificationSync); }, FX_CompressorMakeupGain, 77 << 8 },
        { "threshold", [&] { p.threshold.setValue (50.0, juce::sendNotificationSync); }, FX_CompressorThreshold, 50 << 8 },
        { "attack", [&] { p.attack.setValue (2.0, juce::sendNotificationSync); }, FX_CompressorAttack, 2 << 8 },
        { "release", [&] { p.release.setValue (5.0, juce::sendNotificationSync); }, FX_CompressorRelease, 5 << 8 },
        { "dry/wet", [&] { p.dryWet.setValue (64.0, juce::sendNotificationSync); }, FX_CompressorDryWetMix, 64 << 8 },
        { "pattern volume", [&] { p.level.setValue (99.0, juce::sendNotificationSync); }, FX_CompressorLevel, 99 << 8 },
        { "source TR 8", [&] { p.source.setSelectedId (9, juce::sendNotificationSync); }, FX_CompressorSidechainSource, 8 << 8 },
        { "source Main", [&] { p.source.setSelectedId (1, juce::sendNotificationSync); }, FX_CompressorSidechainSource, 0 },
        { "knee threshold dragged",
          [&]
          {
              // Setting the field and calling sourceUpdated stands in for a mouse drag. The
              // graph's fraction is dropped before the shift: 71.8 is written as 71 << 8 = 18176.
              p.kneeGraph.threshold = 71.8f;
              p.sourceUpdated (p.kneeGraph);
          },
          FX_CompressorThreshold, 71 << 8 },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.what);
        // A fresh mark for each row, so a value sent by an earlier row cannot satisfy this one.
        const auto from = c.sentSoFar();
        k.act();
        // The data object is checked first and the instrument second, which tells a value that was
        // never stored from one that was stored but not sent.
        EXPECT_EQ (Compressor::valueOf (c.fx(), k.id), k.expected);
        EXPECT_TRUE (c.instrumentReceived (c.fx(), k.id, k.expected, from));
    }
    EXPECT_EQ (p.threshold.getValue(), 71.0) << "the knee moved the knob";
    // Left over from "filter to -64", the last filter row: the band is redrawn on the page's own
    // writes too, not only on received values.
    EXPECT_EQ (p.bandGraph.nodes[0].x, 0) << "the filter knob moved the band";
    EXPECT_EQ (p.bandGraph.bandwidth, -1);

    // Nothing selected writes nothing (it would be -256).
    const auto from = c.sentSoFar();
    p.source.setSelectedId (0, juce::sendNotificationSync);
    EXPECT_TRUE (c.nothingSentSince (from, c.fx(), FX_CompressorRelease, 1 << 8));
    // "source Main" was the last source written, so its 0 must still stand after the selection is
    // cleared.
    EXPECT_EQ (Compressor::valueOf (c.fx(), FX_CompressorSidechainSource), 0);
}

TEST (BrenvikCompressor, GainReductionMeter)
{
    Compressor c;
    auto& p = *c.page;
    // The level is reduction / 29000, so 14500 gives 0.5. It is capped at 1 above that, but a
    // negative reading passes through as a small negative level.
    const std::pair<int, float> levels[] = { { 0, 0.0f }, { 14500, 0.5f }, { 29000, 1.0f }, { 32767, 1.0f }, { -5, -5 / 29000.0f } };
    for (const auto& [reduction, level] : levels)
        EXPECT_FLOAT_EQ (ReductionIndicatorComponent::levelFor ((std::int16_t) reduction), level) << reduction;

    auto& lf = houseLookAndFeel();
    // Expected bar heights on a meter 140 pixels high: 14500 gives 0.5 * 140 = 70, and 30000 is
    // capped at the full 140. A reading of -300 has a negative level, yet the bar height is held
    // at 0.
    const struct
    {
        int reduction, bar;
    } bars[] = { { 14500, 70 }, { 30000, 140 }, { -300, 0 }, { 0, 0 } };
    for (const auto& b : bars)
    {
        SCOPED_TRACE (b.reduction);
        p.showGainReduction ((std::int16_t) b.reduction);
        EXPECT_EQ (p.meter.barHeight(), b.bar);
        const auto image = p.meter.createComponentSnapshot (p.meter.getLocalBounds(), true, 1.0f);
        // The bar grows downwards from the top, so row bar - 1 is the last bright one. With a
        // height of 0 that row would be -1, outside the image.
        if (b.bar > 0)
        {
            EXPECT_EQ (image.getPixelAt (4, b.bar - 1), lf.getHueShades (12).bright);
        }
        // Row b.bar is the first dark one. A full bar of 140 leaves no such row to look at.
        if (b.bar < 140)
        {
            EXPECT_EQ (image.getPixelAt (4, b.bar), lf.getHueShades (12).dark);
        }
    }
    EXPECT_EQ (p.meter.getTooltip(), "Amount of gain reduction applied to the signal.");
}

TEST (BrenvikCompressor, HighlightsAndRightClickOrder)
{
    Compressor c;
    auto& p = *c.page;
    // Forty ticks outlast a full fade of about thirty, so a highlight raised while the page was
    // being set up is gone before the test starts.
    for (int i = 0; i < 40; ++i)
        p.timerCallback();
    // Picks whichever of 3 and 4 is not the current value, because an unchanged value would send
    // no change and raise no highlight.
    p.attack.setValue (p.attack.getValue() == 3 ? 4.0 : 3.0, juce::sendNotificationSync);
    EXPECT_EQ (p.attack.highlight, 1.0f);
    // Below zero means settled. Only the control that was touched lights up.
    EXPECT_LT (p.release.highlight, 0.0f);
    // 29 of 30 steps leave roughly 0.03, still visible. Two more ticks are then allowed, because
    // rounding can leave the thirtieth at or just above zero.
    for (int i = 0; i < 29; ++i)
        p.timerCallback();
    EXPECT_GT (p.attack.highlight, 0.0f);
    p.timerCallback();
    p.timerCallback();
    EXPECT_LT (p.attack.highlight, 0.0f) << "faded in 30 ticks";

    int shown = 0;
    // Takes the place of showing a real menu, so the test does not block. It answers 0, JUCE's
    // result for a menu closed without a choice, and so no parameter changes here.
    const ScopedMenuRunner runner (
        [&] (juce::PopupMenu&)
        {
            ++shown;
            return 0;
        });
    const std::pair<juce::Component*, juce::Identifier> order[] = {
        { &p.threshold, FX_CompressorThreshold },
        { &p.makeupGain, FX_CompressorMakeupGain },
        { &p.dryWet, FX_CompressorDryWetMix },
        { &p.ratio, FX_CompressorRatio },
        { &p.source, FX_CompressorSidechainSource },
        { &p.frequency, FX_CompressorSidechainFilter },
        { &p.attack, FX_CompressorAttack },
        { &p.release, FX_CompressorRelease },
        { &p.level, FX_CompressorLevel },
    };
    for (const auto& [control, id] : order)
    {
        SCOPED_TRACE (id.toString());
        // Reset for each control, so the count of 1 proves that this click opened exactly one
        // menu.
        shown = 0;
        p.rightClick.handleRightClick (control->getScreenBounds().getCentre());
        EXPECT_EQ (shown, 1);
        EXPECT_EQ (p.modulationMenu.getParameterId(), id);
    }
    // The graphs and the meter belong to no single menu entry, so a click on them must open
    // nothing, not the menu of a neighbouring control.
    for (auto* none : std::initializer_list<juce::Component*> { &p.kneeGraph, &p.bandGraph, &p.meter })
    {
        shown = 0;
        p.rightClick.handleRightClick (none->getScreenBounds().getCentre());
        EXPECT_EQ (shown, 0);
    }
}

TEST (BrenvikCompressor, GraphModesAndLayout)
{
    Compressor c;
    auto& p = *c.page;
    EXPECT_TRUE (p.kneeGraph.useCustomRatio);
    EXPECT_FALSE (p.kneeGraph.rounded);
    EXPECT_FALSE (p.bandGraph.isEnabled()) << "the band only displays";
    // Item ids start at 1 while getItemText takes an index from 0. Id 1 is "Main" and id n is "TR
    // n-1", so id 9 reads "TR 8".
    for (int id = 1; id <= 9; ++id)
        EXPECT_EQ (p.source.getItemText (id - 1), id == 1 ? juce::String ("Main") : "TR " + juce::String (id - 1));

    // 594 x 242: work area (8, 16, 578, 210).
    EXPECT_EQ (p.thresholdLabel.getBounds(), juce::Rectangle<int> (8, 16, 64, 20));
    // The label is 20 high, so a control begins 20 below it: 16 + 20 = 36 in the upper row and 116
    // + 20 = 136 in the lower.
    EXPECT_EQ (p.threshold.getBounds(), juce::Rectangle<int> (8, 36, 64, 56));
    EXPECT_EQ (p.ratioLabel.getBounds(), juce::Rectangle<int> (8, 116, 64, 20));
    EXPECT_EQ (p.ratio.getBounds(), juce::Rectangle<int> (8, 136, 64, 58));
    EXPECT_EQ (p.kneeGraph.getBounds(), juce::Rectangle<int> (84, 59, 124, 124));
    // Knee and meter share the work area's vertical centre, 16 + 210 / 2 = 121: the knee is 59 +
    // 62 and the meter 51 + 70. The height of 140 is also the full bar in the meter test.
    EXPECT_EQ (p.meter.getBounds(), juce::Rectangle<int> (228, 51, 8, 140));
    EXPECT_EQ (p.attack.getBounds(), juce::Rectangle<int> (237, 36, 69, 58));
    EXPECT_EQ (p.makeupGain.getBounds(), juce::Rectangle<int> (375, 36, 69, 61));
    EXPECT_EQ (p.levelLabel.getBounds(), juce::Rectangle<int> (513, 16, 69, 20));
    EXPECT_EQ (p.sourceLabel.getBounds(), juce::Rectangle<int> (348, 116, 60, 20));
    // The division is on integers: (80 - 21) / 2 is 29, which puts the box at y 152.
    EXPECT_EQ (p.source.getBounds(), juce::Rectangle<int> (348, 116 + 20 + (80 - 21) / 2 - 13, 60, 21));
    EXPECT_EQ (p.frequency.getBounds(), juce::Rectangle<int> (422, 136, 40, 56));
    EXPECT_EQ (p.bandGraph.getBounds(), juce::Rectangle<int> (483, 116 + 14 + 11, 96, 32));
    EXPECT_EQ (p.headingBox().getX(), 594 - 340);
    EXPECT_EQ (p.headingBox().getY(), 24 + 226 - 114);

    // Too narrow, too low, tiny and empty. These come last because every setSize lays the page out
    // again and the bounds checked above would no longer hold.
    for (const auto size : { juce::Point<int> (300, 242), juce::Point<int> (594, 60), juce::Point<int> (20, 20), juce::Point<int> (0, 0) })
    {
        p.setSize (size.x, size.y);
        expectNoNegativeSizes (p, size.toString());
    }
}

TEST (BrenvikCompressor, Picture)
{
    Compressor c;
    c.fromInstrument (c.fx(), FX_CompressorThreshold, 60 << 8);
    c.fromInstrument (c.fx(), FX_CompressorRatio, 4 << 8);
    c.fromInstrument (c.fx(), FX_CompressorSidechainFilter, 80 << 8);
    // Lets the highlights raised by the three values fade out, so the picture does not depend on
    // how far a fade has got.
    for (int i = 0; i < 40; ++i)
        c.page->timerCallback();
    // Half of the meter's range, so the picture holds both the bright and the dark part of the
    // bar.
    c.page->showGainReduction (14500);
    auto& lf = houseLookAndFeel();
    const auto image = c.page->createComponentSnapshot (c.page->getLocalBounds(), true, 1.0f);
    // x 78 lies between the threshold column, which ends at 72, and the knee graph, which begins
    // at 84, so the plate itself is visible there.
    EXPECT_EQ (image.getPixelAt (78, 120), lf.getHueShades (12).darkest) << "the knee's backing plate";
    expectMatchesGolden (*c.page, "BrenvikCompressor");
}
} // namespace tltest
