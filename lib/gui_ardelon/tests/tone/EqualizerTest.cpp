// The tone-circuit model (section gains per circuit and control value, magnitudes), the graph's path
// and view, and the equalizer section on the rig: the curve following a drag at once, the circuit
// from the preset, the layout, menus and hostile values.
#include "gui_ardelon/EqualizerPanel.h"

#include "ControlsTestSupport.h"
#include "ToneTestSupport.h"

#include "gui_harness/RenderHarness.h"

#include <cmath>

using namespace Ardelon;
using tonetest::ToneRig;

namespace
{
// Turns hertz into radians per second. The single sections take angular frequency, while the whole
// model's getMagnitude takes hertz, so only calls on a section multiply by it.
constexpr double twoPi = 6.283185307179586;

/** The gain of a control voltage in volts: 0.033 V per decibel, falling. */
double gainOfVolts (double volts) { return std::pow (10.0, volts / -0.033 / 20.0); }

/** The control gains the four sections were last updated with, read back from their coefficients. */
struct SectionGains
{
    // Linear gains, not decibels or volts. The band value comes back with the negative sign the
    // model gave it.
    double band, lowShelf, lowPass, highShelf;
};

// Solves each section's coefficient formula for the gain. For the low shelf, a0 = R1 + gain * (R1
// + R2), so subtracting R1 and dividing by the sum gives the gain back; the high shelf has a0 = 1
// + gain.
SectionGains gainsOf (const EqualizerCircuitModel& m)
{
    using B = BunFilterTransferFunction;
    using S = LowShelfFilterTransferFunction;
    return { (m.band.a1 - m.band.b1) / (B::R2 * B::R3 * B::C1), (m.lowShelf.a0 - S::R1) / (S::R1 + S::R2),
             m.lowPass.a0 / LowPassFilterTransferFunction::R, m.highShelf.a0 - 1.0 };
}

// Setting the fields alone leaves the coefficients as they were, so both sides are updated after
// all three are in place. The circuit number matters to both sides, L only to the low one and H
// only to the high one.
EqualizerCircuitModel modelAt (int k, double L, double H)
{
    EqualizerCircuitModel m;
    m.k = k;
    m.L = L;
    m.H = H;
    m.updateLowSide();
    m.updateHighSide();
    return m;
}
} // namespace

TEST (EqualizerCircuitModel, SectionGainsFollowTheCircuitsVoltageLaws)
{
    // The full control value. Laws written as (value - 0.5 * N) / N run from -0.5 V to 0.5 V
    // across the control's travel.
    const double N = 32767.0;
    // Voltages in volts as the circuits' laws give them; the band section takes the negated gain.
    const struct
    {
        int k;
        double L, H;
        // Expected control voltages of the band, low shelf, low-pass and high shelf sections. The
        // first two belong to the low side and the last two to the high side. Neighbouring rows
        // such as 16255 and 16256, or 24383 and 24384, sit on either side of a point where the law
        // changes.
        double e, d, p, q;
    } cases[] = {
        { 0, 16384, 16384, 3.3, (16384 - 0.5 * N) / N, -0.66, (0.5 * N - 16384) / N },
        { 2, 0, 32767, 3.3, -0.5, -0.66, -0.5 },
        { 1, 0, 0, 3.3, -0.5, -0.66, 0.5 },
        { 1, 16255, 0, 3.3 - 4.8 * 16255 / N, (16255 - 0.5 * N) / N, -0.66, 0.5 },
        { 1, 16256, 0, 0.9, 0.0, -0.66, 0.5 },
        { 1, 32767, 0, 0.9 - (32767 - 16256) * 2.15 / N, 0.0, -0.66, 0.5 },
        { 3, 0, 0, 3.3, -0.66, 1.37, -0.197 },
        { 3, 0, 16256, 3.3, -0.66, 1.37 - 0.62 * 16256 / N, 0.0 },
        { 3, 0, 32767, 3.3, -0.66, 1.37 - 0.62, -0.236 * (32767 - 16256) / N },
        { 4, 0, 0, 3.3, -0.5, 1.6, 0.0 },
        { 4, 0, 16256, 3.3, -0.5, 1.6 - 1.56 * 16256 / N, 0.0 },
        { 6, 16384, 16257, 0.0, (16384 - 0.5 * N) / N, 0.82 - 4.08 / N, 0.0 },
        { 7, 0, 24383, -0.2, -0.5, 0.82 - 4.08 * (24383 - 16256) / N, 0.0 },
        { 7, 0, 24384, -0.2, -0.5, -0.2, 0.0 },
        { 5, 0, 32767, 3.3, -0.66, -0.2, -0.8 * (32767 - 24384) / N },
        { 8, 1000, 1000, 0.0, 0.0, 0.0, 0.0 },
        { -1, 1000, 1000, 0.0, 0.0, 0.0, 0.0 },
        { 200, 32767, 32767, 0.0, 0.0, 0.0, 0.0 },
    };
    // Gains are compared as ratios because they span many decades: 3.3 V is -100 dB, a gain of
    // 0.00001, while -0.66 V is +20 dB, a gain of 10. An absolute tolerance would let the small
    // ones pass unchecked.
    for (const auto& c : cases)
    {
        // For a circuit outside 0 .. 7 all four voltages are expected to be 0, which is a gain of
        // 1 and not of 0.
        const auto m = modelAt (c.k, c.L, c.H);
        const auto g = gainsOf (m);
        const auto what = ::testing::Message() << "k " << c.k << " L " << c.L << " H " << c.H;
        EXPECT_NEAR (g.band / -gainOfVolts (c.e), 1.0, 1e-9) << what;
        EXPECT_NEAR (g.lowShelf / gainOfVolts (c.d), 1.0, 1e-9) << what;
        EXPECT_NEAR (g.lowPass / gainOfVolts (c.p), 1.0, 1e-9) << what;
        EXPECT_NEAR (g.highShelf / gainOfVolts (c.q), 1.0, 1e-9) << what;
    }

    // The two laws keep their constants just above 0.62 and 1.56.
    const auto three = modelAt (3, 0, 32767);
    // Voltages are returned on a scale where 4.7 V equals N, so 1.6 V is about 11155. The
    // comparison is exact on purpose: a difference in the last digits of a constant is far below
    // the 1e-9 allowed above.
    EXPECT_NE (three.highSideVoltages().first, (1.37 / 4.7) * N - (0.62 / 4.7) * 32767);
    const auto four = modelAt (4, 0, 10000);
    // Exact equality also depends on the order of the operations; regrouping the law in the model
    // can change the last bit and fail this line.
    EXPECT_EQ (four.highSideVoltages().first, (1.6 / 4.7) * N - (1.5600000000000003 / 4.7) * 10000);
    EXPECT_NE (modelAt (4, 0, 16256).highSideVoltages().first, (1.6 / 4.7) * N - (1.56 / 4.7) * 16256);

    // Coefficients a section does not set keep 1, 0, 0, 1, 0, 0.
    EXPECT_EQ (three.lowPass.b1, 0.0);
    EXPECT_EQ (three.lowPass.b2, 0.0);
    EXPECT_EQ (three.lowPass.a2, 0.0);
    EXPECT_EQ (three.lowShelf.b2, 0.0);
    EXPECT_EQ (three.highShelf.a2, 0.0);
}

TEST (EqualizerCircuitModel, MagnitudesOfTheNamedCases)
{
    // Circuit 4 with High at 0: the low-pass gain 10^(1.6 / -0.033 / 20) puts its corner near 182 Hz.
    const auto dark = modelAt (4, 16384, 0);
    const double x = gainOfVolts (1.6);
    EXPECT_NEAR (x, 0.00376, 0.00001);
    // The corner is gain / (2 pi R C) with R = 33000 and C = 1e-10. At a gain of 1 it would lie
    // near 48.2 kHz, and 0.00376 times that is about 182 Hz.
    const double corner = x / (twoPi * 33000.0 * 1e-10);
    EXPECT_NEAR (corner, 182.0, 2.0);
    // A first-order low-pass is down to the square root of one half at its corner, so this
    // confirms the computed frequency against the section itself.
    EXPECT_NEAR (dark.lowPass.getMagnitude (twoPi * corner), std::sqrt (0.5), 1e-9);
    EXPECT_LT (dark.getMagnitude (2000.0), dark.getMagnitude (100.0) / 5.0);

    // Circuit 1 with Low at 0: the band section's gain is 0.00001, no visible effect.
    const auto band = modelAt (1, 0, 16384);
    EXPECT_NEAR (-gainsOf (band).band, 0.00001, 1e-9);
    for (double f : { 20.0, 400.0, 5000.0 })
        EXPECT_NEAR (band.band.getMagnitude (twoPi * f), 1.0, 1e-3) << f;

    // Circuit 0 with both controls centred stays close to the 0 line.
    const auto flat = modelAt (0, 16384, 16384);
    // Steps of 1.5 give 18 frequencies from 20 Hz to about 19.7 kHz. The allowed 0.05 in log10 is
    // 1 dB.
    for (double f = 20.0; f < 20000.0; f *= 1.5)
        EXPECT_NEAR (std::log10 (flat.getMagnitude (f)), 0.0, 0.05) << f;

    // A magnitude adds the terms' squares without their cross products.
    LowPassFilterTransferFunction section;
    section.b0 = 3.0;
    section.b1 = 4.0;
    section.a0 = 5.0;
    // At 1 rad/s the terms are plain squares: (9 + 16) / 25 = 1.
    EXPECT_DOUBLE_EQ (section.getMagnitude (1.0), 1.0);
    section.b2 = 1.0;
    section.a2 = 2.0;
    // At 2 rad/s the first-order terms are weighted by 4 and the second-order ones by 16: b1 gives
    // 64, b2 gives 16, a2 gives 64. With cross products the result would be the root of 65 / 9, so
    // these numbers tell the two forms apart.
    EXPECT_DOUBLE_EQ (section.getMagnitude (2.0), std::sqrt ((64.0 + 16.0 + 9.0) / (64.0 + 25.0)));
}

TEST (EqualizerGraph, PathAndViewCoverThreeDecades)
{
    EqualizerGraph graph;
    EXPECT_EQ (graph.hue, 9);
    // One column per decade, from 20 Hz to 20 kHz.
    EXPECT_EQ (graph.grid.columns, 3);
    EXPECT_EQ (graph.grid.rows, 1);
    const auto path = graph.buildModelPath();
    std::vector<juce::Point<float>> points;
    for (juce::Path::Iterator it (path); it.next();)
        points.push_back ({ it.x1, it.y1 });
    // A start point, 74 frequencies and an end point. The frequencies grow by a factor of 1.1 from
    // 20 Hz, so the 74th is 20 * 1.1^73, about 21 kHz, and the next would pass 22 kHz.
    ASSERT_EQ (points.size(), 1u + 74u + 1u);
    // Both end points lie on the bottom line, y = -1.5, and outside the visible x range of about
    // 1.3 to 4.3, which keeps the outline's closing edges out of view.
    EXPECT_EQ (points.front(), juce::Point<float> (-19980.0f, -1.5f));
    EXPECT_EQ (points.back(), juce::Point<float> (std::log10 (40000.0f), -1.5f));
    EXPECT_FLOAT_EQ (points[1].x, std::log10 (20.0f));
    EXPECT_FLOAT_EQ (points[2].x, std::log10 (22.0f));
    EXPECT_LT (points[74].x, std::log10 (22000.0f));
    EXPECT_GT (points[74].x, std::log10 (19000.0f));

    graph.setSize (300, 150);
    EXPECT_EQ (graph.grid.getBounds(), juce::Rectangle<int> (0, 0, 300, 150));
    const struct
    {
        // x and y are log10 of frequency and magnitude, vx and vy the pixels they map to. The view
        // spans 0.75 (+15 dB) at the top to -1.5 (-30 dB) at the bottom, so the 0 line is at 150 *
        // 0.75 / 2.25 = 50. 632.45 Hz is the geometric middle of 20 and 20000.
        float x, y, vx, vy;
    } corners[] = { { std::log10 (20.0f), 0.75f, 0.0f, 0.0f },
                    { std::log10 (20.0f), -1.5f, 0.0f, 150.0f },
                    { std::log10 (20000.0f), 0.75f, 300.0f, 0.0f },
                    { std::log10 (632.45f), 0.0f, 150.0f, 50.0f } };
    for (const auto& c : corners)
    {
        // Copies, because transformPoint overwrites its arguments.
        float x = c.x, y = c.y;
        graph.view.transformPoint (x, y);
        EXPECT_NEAR (x, c.vx, 0.05f);
        EXPECT_NEAR (y, c.vy, 0.05f);
    }

    // Extreme values keep every point finite.
    graph.model.k = 200;
    graph.setLowValue (-32768);
    graph.setHighValue (32767);
    for (int k : { 1, 3, 4 })
    {
        // The circuit is assigned before the two setters, so what they work out already belongs to
        // the new circuit.
        graph.model.k = k;
        for (int raw : { -32768, 32767 })
        {
            graph.setLowValue (raw);
            graph.setHighValue (raw);
            const auto path = graph.buildModelPath();
            for (juce::Path::Iterator it (path); it.next();)
                EXPECT_TRUE (std::isfinite (it.x1) && std::isfinite (it.y1)) << k << " " << raw;
        }
    }
}

namespace
{
// Same member order as in any fixture built on the rig: the panel is constructed from the rig and
// must be destroyed before it.
struct EqualizerFixture
{
    explicit EqualizerFixture (std::function<void (SimArdelon::Preset&)> prepare = {})
        : rig (std::move (prepare)), panel (rig.rig.processor(), rig.sound())
    {
        panel.setParameterIds (Preset_EqualizerLow, Preset_EqualizerHigh, Preset_DistCircuitSelect);
        panel.setHue (10);
        panel.setBounds (0, 0, 300, 200);
        rig.rig.tick (2);
    }
    ToneRig rig;
    EqualizerPanel panel;
};
} // namespace

TEST (EqualizerPanel, TheCurveFollowsBothSidesAndADragAtOnce)
{
    EqualizerFixture f (
        [] (SimArdelon::Preset& p)
        {
            p.value[1] = 4 * 256;
            p.value[10] = 20000;
            p.value[11] = 0;
        });
    ASSERT_TRUE (f.rig.ready);
    auto& p = f.panel;
    EXPECT_EQ (p.graph.model.k, 4);
    // The model keeps the raw control value, while the knob shows it around a centre of 16384: raw
    // 20000 is 3616 on the knob.
    EXPECT_EQ (p.graph.model.L, 20000.0);
    EXPECT_EQ (p.graph.model.H, 0.0);
    EXPECT_EQ (p.low.fineValue, 20000.0 - 16384.0);
    EXPECT_EQ (p.high.fineValue, -16384.0);
    EXPECT_EQ (p.low.getMinimum(), -16384.0);
    EXPECT_EQ (p.low.getMaximum(), 16128.0);
    EXPECT_EQ (p.graph.hue, 10);

    // The drag moves the model before anything is written.
    const auto from = f.rig.settledWrites();
    // 8000 on the knob is raw 8000 + 16384 = 24384. The synchronous notification means the model
    // must have followed by the time this call returns.
    p.high.setValue (8000.0, juce::sendNotificationSync);
    EXPECT_EQ (p.graph.model.H, 24384.0);
    EXPECT_EQ (p.high.highlight, 1.0f);
    EXPECT_EQ (f.rig.written (from, Preset_EqualizerHigh), std::optional<int> (24384));

    // The circuit updates both sides: circuit 1 takes the low side's second law.
    f.rig.fromInstrument (Preset_DistCircuitSelect, 1 * 256);
    EXPECT_EQ (p.graph.model.k, 1);
    // The low control is still at 20000, above the switch at 16256, so the band voltage is 0.9 -
    // 3744 * 2.15 / 32767, about 0.654 V.
    EXPECT_NEAR (-gainsOf (p.graph.model).band, gainOfVolts (0.9 - (20000 - 16256) * 2.15 / 32767.0), 1e-12);
    // Circuit 1 holds the low-pass at -0.66 V whatever High says, whereas circuit 4 had it depend
    // on High; the new gain shows that the high side was updated as well.
    EXPECT_NEAR (gainsOf (p.graph.model).lowPass, gainOfVolts (-0.66), 1e-12);
}

TEST (EqualizerPanel, LayoutMenusAndHostileValues)
{
    EqualizerFixture f;
    ASSERT_TRUE (f.rig.ready);
    auto& p = f.panel;
    using R = juce::Rectangle<int>;
    EXPECT_EQ (p.lowLabel.getBounds(), R (8, 8, 60, 16));
    EXPECT_EQ (p.low.getBounds(), R (8, 24, 60, 54));
    EXPECT_EQ (p.highLabel.getBounds(), R (232, 8, 60, 16));
    EXPECT_EQ (p.high.getBounds(), R (232, 24, 60, 54));
    EXPECT_EQ (p.graph.getBounds(), R (16, 108, 268, 76));
    p.setBounds (0, 0, 100, 60);
    // In a panel this small the sizes give way differently: the low knob shrinks to 6 high, the
    // high knob keeps its 54 but gets only the 24 left of the inner 84 beside the low one, and the
    // graph still has 6.
    EXPECT_EQ (p.low.getBounds(), R (8, 24, 60, 6));
    EXPECT_EQ (p.high.getBounds(), R (68, 24, 24, 54));
    EXPECT_EQ (p.graph.getBounds(), R (16, 38, 68, 6));
    // Back to full size, so that the clicks and the snapshot below do not run on the squeezed
    // layout.
    p.setBounds (0, 0, 300, 200);

    tonetest::ResetAnsweringMenus menus;
    p.mouseDown (mouseEventOn (p.graph, { 30.0f, 30.0f }, rightButton()));
    p.mouseDown (mouseEventOn (p.low, { 10.0f, 10.0f }, leftButton()));
    EXPECT_EQ (menus.shown, 0);
    // Off centre first, so the reset to 0 is a change that gets written, as raw 16384.
    p.high.setValue (-100.0, juce::sendNotificationSync);
    const auto from = f.rig.settledWrites();
    p.mouseDown (mouseEventOn (p.high, { 10.0f, 10.0f }, rightButton()));
    EXPECT_EQ (menus.shown, 1);
    EXPECT_EQ (f.rig.written (from, Preset_EqualizerHigh), std::optional<int> (16384));

    const auto before = f.rig.settledWrites();
    // Called directly on the panel, so the values arrive unclamped, including 51200, which does
    // not even fit in 16 bits.
    for (int raw : { 200 * 256, -256, 32767, -32768 })
        p.onDataChanged (&f.rig.sound(), Preset_DistCircuitSelect, raw);
    for (int raw : { 32767, -32768 })
    {
        p.onDataChanged (&f.rig.sound(), Preset_EqualizerLow, raw);
        p.onDataChanged (&f.rig.sound(), Preset_EqualizerHigh, raw);
    }
    p.timerCallback();
    // Drawn with the extreme values still in place; only a valid image is asked for, not
    // particular pixels.
    EXPECT_TRUE (RenderHarness::snapshot (p, 300, 200).isValid());
    EXPECT_EQ (f.rig.settledWrites(), before);
}

TEST (EqualizerPanel, Picture)
{
    EqualizerFixture f (
        [] (SimArdelon::Preset& p)
        {
            p.value[1] = 4 * 256;
            // Low at 24000 and High at 20000 put the knobs at 7616 and 3616, so neither is drawn
            // at its centre or at an end.
            p.value[10] = 24000;
            p.value[11] = 20000;
        });
    ASSERT_TRUE (f.rig.ready);
    const auto image = RenderHarness::snapshot (f.panel, 300, 200);
    const juce::File out (TL_GUI_OUTPUT_DIR);
    out.createDirectory();
    const auto result = RenderHarness::compareWithGolden (image, juce::File (TL_GUI_GOLDEN_DIR).getChildFile ("equalizer_panel.png"),
                                                          out.getChildFile ("equalizer_panel_diff.png"), 40, 0.03f);
    EXPECT_TRUE (result.matches) << result.message;
}
