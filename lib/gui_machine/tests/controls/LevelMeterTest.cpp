/*
 * Feeds the vertical and horizontal level meters with sample blocks and checks the bar length,
 * hold line, peak text and painted colours that follow. Samples enter through receiveSamples,
 * which gathers the largest magnitude in pendingPeak, and timerCallback then takes that peak and
 * updates what is shown. A tick with no block waiting moves nothing, so the tests feed first and
 * tick second. Rig supplies a settable clock and calls the timer callback directly, which keeps
 * the hold timing exact without a running message loop.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "../GuiTestEnvironment.h"
#include "gui_machine/PlainLevelMeter.h"
#include "gui_harness/RenderHarness.h"

using juce::Rectangle;

namespace
{
/** A meter on a manual clock, fed blocks as the publisher's thread would. */
template <typename Meter>
struct Rig
{
    // The clock lambda keeps a pointer to this Rig, so a copied or moved Rig would leave its meter
    // reading the old object's time.
    Rig()
    {
        meter.clock = [this] { return now; };
    }

    // One non-zero sample sits in the middle of a silent block. n must be at least 1, since an
    // empty vector has no middle element to write.
    void block (float peak, int n = 64)
    {
        std::vector<float> samples ((size_t) n, 0.0f);
        samples[(size_t) n / 2] = -peak; // the magnitude counts, whatever its sign
        meter.receiveSamples (samples.data(), n);
    }

    // Time is kept in nanoseconds, so the default 33 ms adds 33,000,000. That step equals the
    // interval of the meter's own 30 Hz timer.
    void tick (juce::int64 advanceMs = 33)
    {
        now += advanceMs * 1000000;
        meter.timerCallback();
    }

    // Declared before the meter, so the time exists before the meter is built and until after it
    // is destroyed.
    juce::int64 now = 5'000'000'000;
    Meter meter;
};

TEST (PlainLevelMeter, Layouts)
{
    // The label takes the top 16 px and leaves 84 for the bar, which is 4 px wide and centred: (10
    // - 4) / 2 = 3. The length field follows the bar's long side.
    PlainVerticalLevelMeter v;
    v.showPeakLabel = true;
    v.setSize (10, 100);
    EXPECT_EQ (v.peakLabel.getBounds(), Rectangle<int> (0, 0, 10, 16));
    EXPECT_EQ (v.meter->getBounds(), Rectangle<int> (3, 16, 4, 84));
    EXPECT_EQ (v.length, 84);

    // The 30 px label sits at the right end, at 200 - 30 = 170, and a 4 px gap leaves 166 for the
    // bar. Its thickness of 5 is centred with integer division: (12 - 5) / 2 = 3.
    PlainHorizontalLevelMeter h;
    h.showPeakLabel = true;
    h.barThickness = 5;
    h.setSize (200, 12);
    EXPECT_EQ (h.peakLabel.getBounds(), Rectangle<int> (170, -1, 30, 12));
    EXPECT_EQ (h.meter->getBounds(), Rectangle<int> (0, 3, 166, 5));
    EXPECT_EQ (h.length, 166);

    PlainVerticalLevelMeter plain;
    plain.setSize (10, 100);
    EXPECT_EQ (plain.meter->getBounds(), Rectangle<int> (3, 0, 4, 100));
    EXPECT_FALSE (plain.peakLabel.isVisible());
}

TEST (PlainLevelMeter, PeaksInDbAndTheirText)
{
    Rig<PlainVerticalLevelMeter> rig;
    auto& m = rig.meter.meter;
    rig.meter.dbScale = true;
    rig.meter.minDb = -60.0f;
    rig.meter.showPeakLabel = true;
    // The extra 16 px go to the label, so 120 px cover 60 dB, which is 2 px per dB.
    rig.meter.setSize (10, 120 + 16);
    ASSERT_EQ (rig.meter.length, 120);

    rig.block (1.0f);
    rig.tick();
    EXPECT_FLOAT_EQ (m->level, 120.0f);
    EXPECT_FLOAT_EQ (m->peakHold, 120.0f);
    EXPECT_EQ (rig.meter.peakLabel.getText(), "0.0");
    EXPECT_EQ (rig.meter.peakLabel.findColour (SmallLabel::textColourId).getARGB(), 0xfff0f0f0u);

    // 20 * log10 (1.5) is about 3.52 dB, hence "+3.5". A peak above full scale also turns the text
    // red, while the bar cannot grow past its length.
    rig.block (1.5f);
    rig.tick();
    EXPECT_FLOAT_EQ (m->level, 120.0f); // limited to the bar
    EXPECT_EQ (rig.meter.peakLabel.getText(), "+3.5");
    EXPECT_EQ (rig.meter.peakLabel.findColour (SmallLabel::textColourId).getARGB(), 0xffff0000u);

    // Lower peaks leave the highest text; a reset reads "-Inf.".
    rig.block (0.1f);
    rig.tick();
    EXPECT_EQ (rig.meter.peakLabel.getText(), "+3.5");
    // The stored maximum and the label are separate, so a reset has to write both.
    rig.meter.peakDb = -std::numeric_limits<float>::infinity();
    rig.meter.setPeakText (rig.meter.peakDb);
    EXPECT_EQ (rig.meter.peakLabel.getText(), "-Inf.");
}

TEST (PlainLevelMeter, LinearAndDbLengths)
{
    Rig<PlainVerticalLevelMeter> rig;
    rig.meter.dbScale = true;
    rig.meter.setSize (10, 100);
    // The default floor is -70 dB here, so -60 dB lies 10 dB up the scale: 100 * 10 / 70 is about
    // 14.3 px.
    rig.block (0.001f); // -60 dB on the -70 ... 0 scale
    rig.tick();
    EXPECT_NEAR (rig.meter.meter->level, 100.0f * 10.0f / 70.0f, 0.01f);

    // Without dbScale the length is simply peak times length: 0.25 * 200 = 50. For 0.0001 that
    // gives 0.02 px, which is raised to 1.
    Rig<PlainHorizontalLevelMeter> lin;
    lin.meter.setSize (200, 10);
    lin.block (0.25f);
    lin.tick();
    EXPECT_FLOAT_EQ (lin.meter.meter->level, 50.0f);
    lin.block (0.0001f); // below one pixel: the bar keeps one pixel
    lin.tick();
    EXPECT_FLOAT_EQ (lin.meter.meter->level, 1.0f);
}

TEST (PlainLevelMeter, HoldStaysThenFallsOnePixelPerTick)
{
    Rig<PlainVerticalLevelMeter> rig;
    rig.meter.setSize (10, 100);
    auto& m = rig.meter.meter;
    rig.block (0.5f);
    rig.tick();
    EXPECT_FLOAT_EQ (m->peakHold, 50.0f);

    // Silence: the bar shows one pixel, the hold line waits 1.5 s.
    juce::int64 waited = 0;
    // The loop makes 45 ticks, up to 1485 ms. The next tick lands at 1518 ms, past the hold time,
    // and is the first to lower the line. Silent blocks are still fed because the hold only
    // advances on ticks that have data.
    while (waited + 33 <= 1500)
    {
        rig.block (0.0f);
        rig.tick();
        waited += 33;
        EXPECT_FLOAT_EQ (m->level, 1.0f);
        EXPECT_FLOAT_EQ (m->peakHold, 50.0f) << waited;
    }
    rig.block (0.0f);
    rig.tick();
    EXPECT_FLOAT_EQ (m->peakHold, 49.0f);
    rig.block (0.0f);
    rig.tick();
    EXPECT_FLOAT_EQ (m->peakHold, 48.0f);

    // No blocks: nothing moves, however long it waits.
    rig.tick (5000);
    rig.tick (5000);
    EXPECT_FLOAT_EQ (m->peakHold, 48.0f);
    EXPECT_FLOAT_EQ (m->level, 1.0f);

    // A new peak raises the hold at once.
    rig.block (0.8f);
    rig.tick();
    EXPECT_FLOAT_EQ (m->peakHold, 80.0f);
}

TEST (PlainLevelMeter, BlockPeakKeepsTheLargestUntilTheTick)
{
    PlainHorizontalLevelMeter meter;
    const float a[] = { 0.1f, -0.7f, 0.3f };
    const float b[] = { 0.2f, 0.4f };
    meter.receiveSamples (a, 3);
    meter.receiveSamples (b, 2);
    // The -0.7 in the first block outlasts the second block's 0.4, since a later, quieter block
    // must not hide a peak that has not been shown yet.
    EXPECT_FLOAT_EQ (meter.pendingPeak.load(), 0.7f);
    meter.receiveSamples (nullptr, 5);
    meter.receiveSamples (a, 0);
    EXPECT_FLOAT_EQ (meter.pendingPeak.load(), 0.7f);
    meter.timerCallback();
    // -1 marks that no block is waiting. A magnitude cannot be negative, so silence, with peak 0,
    // stays distinct from no data.
    EXPECT_FLOAT_EQ (meter.pendingPeak.load(), -1.0f);
}

TEST (PlainLevelMeter, BarPaintAndColours)
{
    Rig<PlainVerticalLevelMeter> rig;
    rig.meter.setSize (10, 100);
    rig.meter.warningColour = juce::Colour (0xffffff00);
    rig.meter.clipColour = juce::Colour (0xffff0000);
    auto& bar = *rig.meter.meter;
    const auto barColour = rig.meter.barColour;
    EXPECT_EQ (barColour, houseLookAndFeel().getHueShades (9).bright);

    struct Case
    {
        float peak;
        juce::uint32 colour;
    };
    // The warning from -3 dB on the -70 ... 0 scale sits at 95.7 px.
    const Case cases[] = { { 0.5f, barColour.getARGB() }, { 0.97f, 0xffffff00 }, { 1.0f, 0xffff0000 } };
    for (const auto& c : cases)
    {
        // A fresh meter per case keeps an earlier peak or hold line from affecting the next one.
        Rig<PlainVerticalLevelMeter> r;
        r.meter.setSize (10, 100);
        r.meter.warningColour = juce::Colour (0xffffff00);
        r.meter.clipColour = juce::Colour (0xffff0000);
        r.block (c.peak);
        r.tick();
        const auto fills = RenderHarness::recordComponent (*r.meter.meter).fills();
        // The fills come in paint order: background, bar, hold line.
        ASSERT_EQ (fills.size(), 3u);
        EXPECT_EQ (fills[0].colour.getARGB(), 0xff1e1e1eu);
        EXPECT_EQ (fills[1].colour.getARGB(), c.colour) << c.peak;
    }

    rig.block (0.5f);
    rig.tick();
    auto fills = RenderHarness::recordComponent (bar).fills();
    ASSERT_EQ (fills.size(), 3u);
    EXPECT_EQ (fills[1].bounds, Rectangle<float> (0, 50, 4, 50));
    EXPECT_EQ (fills[2].bounds, Rectangle<float> (0, 51, 4, 1)); // one row below the top of the bar
    // With fromTop the bar grows down from y 0, so the hold line moves to the last row inside its
    // other end, 50 - 1 = 49.
    bar.fromTop = true;
    fills = RenderHarness::recordComponent (bar).fills();
    EXPECT_EQ (fills[1].bounds, Rectangle<float> (0, 0, 4, 50));
    EXPECT_EQ (fills[2].bounds, Rectangle<float> (0, 49, 4, 1));

    Rig<PlainHorizontalLevelMeter> h;
    h.meter.setSize (100, 10);
    h.block (0.3f);
    h.tick();
    fills = RenderHarness::recordComponent (*h.meter.meter).fills();
    ASSERT_EQ (fills.size(), 3u);
    EXPECT_EQ (fills[1].bounds, Rectangle<float> (0, 0, 30, 4));
    EXPECT_EQ (fills[2].bounds, Rectangle<float> (29, 0, 1, 4));
}

TEST (PlainLevelMeter, TimerRunsThirtyTimesASecondOnlyInAWindow)
{
    juce::Component parent;
    parent.setSize (40, 100);
    PlainVerticalLevelMeter meter;
    parent.addAndMakeVisible (meter);
    // The start request is made while no window exists, so the timer stays off until the parent is
    // put on the desktop. 1000 / 30 is then cut to 33 ms.
    meter.startMeterTimer();
    EXPECT_EQ (meter.refreshRate, 30);
    EXPECT_FALSE (meter.isTimerRunning());

    parent.addToDesktop (0);
    EXPECT_EQ (meter.getTimerInterval(), 33);
}

// The meter is a publisher subscriber: the publisher's thread may call it while the message thread ticks.
TEST (PlainLevelMeter, FedFromAnotherThread)
{
    PlainHorizontalLevelMeter meter;
    meter.setSize (200, 10);
    std::thread feeder (
        [&meter]
        {
            std::vector<float> samples (1024, 0.5f);
            for (int i = 0; i < 2000; ++i)
                meter.receiveSamples (samples.data(), (int) samples.size());
        });
    for (int i = 0; i < 2000; ++i)
        meter.timerCallback();
    // The join must come before the last tick and before the meter goes out of scope, because the
    // feeder holds a reference to it.
    feeder.join();
    meter.timerCallback();
    // Only an upper bound is checked, as the threads interleave differently on each run. A peak of
    // 0.5 on 200 px can never give more than 100.
    EXPECT_LE (meter.meter->level, 100.0f);
}
} // namespace
