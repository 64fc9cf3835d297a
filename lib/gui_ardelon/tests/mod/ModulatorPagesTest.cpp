// The LFO and MORE pages on the rig: what the buttons and knobs write, what the graph follows and
// when, the live position and modulation ranges from the decoder's table, menus, layout and hostile
// values.
#include "gui_ardelon/LFOPanel.h"
#include "gui_ardelon/ModulationPanel.h"
#include "gui_ardelon/PresetPanelSupport.h"

#include "ControlsTestSupport.h"
#include "ToneTestSupport.h"

#include "gui_harness/RenderHarness.h"

using namespace Ardelon;
using tonetest::ToneRig;

namespace
{
// Holds an LFO page on a simulated instrument, wired to the eight LFO parameters and laid out at
// 700 by 240. The constructor ticks the rig at the end, so a test can read preset values from the
// controls straight away.
struct LfoFixture
{
    // The callback goes to the rig and edits the simulated preset, so a test can choose the values
    // the page starts from. Left empty, the rig's own preset is used.
    explicit LfoFixture (std::function<void (SimArdelon::Preset&)> prepare = {})
        : rig (std::move (prepare)), panel (rig.rig.processor(), rig.sound(), 23)
    {
        panel.setParameterIds (Preset_LfoWaveform, Preset_LfoDepth1, Preset_LfoDest1, Preset_LfoSpeed, Preset_LfoMultiplier,
                               Preset_LfoStartPhase, Preset_LfoFade, Preset_LfoMode);
        panel.setHue (12);
        panel.setBounds (0, 0, 700, 240);
        rig.rig.tick (2);
    }
    // Declared before the panel because the panel is constructed from this rig's processor and
    // sound. Members are destroyed in reverse, so the panel also goes first.
    ToneRig rig;
    LFOPanel panel;
};

// Builds one decoder record by hand and applies it to the table the pages poll. Amounts are
// fractions of full scale, so 0.3 becomes 0.3 * privateDataFullScale cut to 16 bits. The page
// shows nothing of it until its timerCallback runs.
void applyRecord (PrivateDataValues& values, std::initializer_list<std::pair<int, float>> entries, std::int16_t lfoPosition = 0)
{
    PrivateDataRecord r;
    r.endMarker = privateDataEndMarker;
    r.lfoPosition = lfoPosition;
    size_t i = 0;
    // Entries fill the modulation array from index 0 in the order given, and the list must not be
    // longer than that array. The slot is narrowed to 8 bits, so a negative index would arrive as
    // a high slot number, -1 as 255.
    for (const auto& [slot, amount] : entries)
        r.modulation[i++] = { (std::uint8_t) slot, (std::int16_t) (amount * privateDataFullScale) };
    values.apply (r);
}
} // namespace

TEST (LFOPanel, TheMultiplierIsWrittenOneAboveItsStep)
{
    // 767 is one below step 3, which lies at 3 * 256 = 768. The knob must still show 3, so the
    // reading cannot simply divide by 256 and drop the rest, which would give 2.
    LfoFixture f ([] (SimArdelon::Preset& p) { p.value[28] = 767; });
    ASSERT_TRUE (f.rig.ready);
    auto& p = f.panel;
    EXPECT_EQ (p.multiplier->getValue(), 3.0);
    EXPECT_EQ (p.multiplier->getMaximum(), 23.0);
    // The knob already stands at 3, and a slider set to the value it has sends no notification.
    // Moving to 5 first makes the return to 3 a real change, and taking the mark after that keeps
    // the detour out of the checked writes.
    p.multiplier->setValue (5.0, juce::sendNotificationSync);
    auto from = f.rig.settledWrites();
    p.multiplier->setValue (3.0, juce::sendNotificationSync);
    EXPECT_EQ (f.rig.written (from, Preset_LfoMultiplier), std::optional<int> (769));
    f.rig.rig.tick();
    EXPECT_EQ (p.multiplier->getValue(), 3.0); // 769 reads back as index 3

    // The ranges are in the units the knobs show. Speed and fade are signed around zero, start
    // phase begins at zero, and depth covers the raw range around its centre.
    const struct
    {
        BaseKnob* knob;
        double min, max;
    } ranges[] = {
        { p.speed.get(), -64, 63 }, { p.fade.get(), -64, 63 }, { p.depth.get(), -16384, 16256 }, { p.startPhase.get(), 0, 127 }
    };
    for (const auto& r : ranges)
    {
        EXPECT_EQ (r.knob->getMinimum(), r.min) << r.knob->name;
        EXPECT_EQ (r.knob->getMaximum(), r.max) << r.knob->name;
    }
    // Raw values for three scalings. Speed and fade sit around 16384 with 256 per step, so -10
    // gives 16384 - 2560 = 13824. Start phase has 256 per step and no offset, so 64 gives 16384.
    // Depth is offset but not scaled, so 1280 gives 17664.
    const struct
    {
        BaseKnob* knob;
        const juce::Identifier* id;
        double value;
        int raw;
    } writes[] = { { p.speed.get(), &Preset_LfoSpeed, -10.0, 16384 - 2560 },
                   { p.fade.get(), &Preset_LfoFade, 20.0, 16384 + 5120 },
                   { p.startPhase.get(), &Preset_LfoStartPhase, 64.0, 16384 },
                   { p.depth.get(), &Preset_LfoDepth1, 1280.0, 16384 + 1280 } };
    for (const auto& w : writes)
    {
        w.knob->setValue (w.value + 1.0, juce::sendNotificationSync); // away from the preset's value
        // Marked after the detour's write has settled, so a match can come from nothing but the
        // second setValue.
        from = f.rig.settledWrites();
        w.knob->setValue (w.value, juce::sendNotificationSync);
        EXPECT_EQ (f.rig.written (from, *w.id), std::optional<int> (w.raw)) << w.id->toString();
    }
    // The graph took the phase straight from the knob in the last loop. The trigger mode behaves
    // differently and waits for the preset's report, as the button test checks.
    EXPECT_EQ (p.graph.graph.startPhase, 64); // before the preset answers
}

TEST (LFOPanel, ModeAndWaveformButtons)
{
    // Starts the mode at 0, so that choosing button 2 is a change and the graph's old value can be
    // told from the new one.
    LfoFixture f ([] (SimArdelon::Preset& preset) { preset.value[31] = 0; });
    ASSERT_TRUE (f.rig.ready);
    auto& p = f.panel;
    ASSERT_EQ (p.graph.graph.triggerMode, 0);

    // HOLD writes 2; the graph waits for the preset to report it.
    auto from = f.rig.settledWrites();
    // triggerClick delivers its click through the message queue, so nothing has happened when it
    // returns. The write is looked up first; once it is found the click has been handled, and the
    // unchanged graph below really means that it is waiting.
    p.modes.getChoice (2)->triggerClick();
    EXPECT_EQ (f.rig.written (from, Preset_LfoMode), std::optional<int> (2 * 256));
    EXPECT_EQ (p.graph.graph.triggerMode, 0);
    f.rig.fromInstrument (Preset_LfoMode, 2 * 256);
    EXPECT_EQ (p.graph.graph.triggerMode, 2);
    for (int i = 0; i < p.modes.getNumButtons(); ++i)
        EXPECT_EQ (p.modes.getChoice (i)->getToggleState(), i == 2);

    // Waveform button 1 redraws at once and writes 256.
    const auto before = p.graph.graph.getPath().toString();
    from = f.rig.settledWrites();
    p.waveforms.getButton (1).triggerClick();
    EXPECT_EQ (f.rig.written (from, Preset_LfoWaveform), std::optional<int> (256));
    EXPECT_EQ (p.graph.graph.waveform, 1);
    EXPECT_NE (p.graph.graph.getPath().toString(), before);

    // The preset's waveform and start phase reach the buttons and the graph.
    f.rig.fromInstrument (Preset_LfoWaveform, 4 * 256);
    // Reports come in steps of 256, so 1024 selects button 4 here and 25600 sets phase 100 below.
    // The buttons, the knob and the graph must agree after each report.
    EXPECT_EQ (p.waveforms.getWaveform(), 4);
    EXPECT_EQ (p.graph.graph.waveform, 4);
    f.rig.fromInstrument (Preset_LfoStartPhase, 100 * 256);
    EXPECT_EQ (p.graph.graph.startPhase, 100);
    EXPECT_EQ (p.startPhase->getValue(), 100.0);
}

TEST (LFOPanel, LivePositionAndModulationRanges)
{
    LfoFixture f;
    ASSERT_TRUE (f.rig.ready);
    auto& p = f.panel;
    auto& values = f.rig.rig.processor().getPrivateDataValues();
    // With the timer stopped, the one explicit timerCallback below is what reads the table, after
    // the complete record has been applied.
    p.stopTimer();
    // Each amount is different, so a range sent to the wrong knob shows up. Depth is negative to
    // cover a range that extends downwards from zero.
    const struct
    {
        const juce::Identifier* id;
        BaseKnob* knob;
        float amount;
    } rows[] = { { &Preset_LfoStartPhase, p.startPhase.get(), 0.1f },
                 { &Preset_LfoSpeed, p.speed.get(), 0.2f },
                 { &Preset_LfoMultiplier, p.multiplier.get(), 0.3f },
                 { &Preset_LfoFade, p.fade.get(), 0.4f },
                 { &Preset_LfoDepth1, p.depth.get(), -0.5f } };
    std::vector<std::pair<int, float>> entries;
    for (const auto& r : rows)
        entries.push_back ({ tonetest::storageIndexOf (*r.id, f.rig.sound()), r.amount });
    // Filled here and not through applyRecord, which takes an initializer list and so cannot
    // accept entries gathered in a loop.
    PrivateDataRecord record;
    record.endMarker = privateDataEndMarker;
    record.lfoPosition = 16384;
    for (size_t i = 0; i < entries.size(); ++i)
        record.modulation[i] = { (std::uint8_t) entries[i].first, (std::int16_t) (entries[i].second * privateDataFullScale) };
    values.apply (record);
    p.timerCallback();
    EXPECT_NEAR (p.graph.markerPosition, 16384.0f / 32767.0f, 1e-6);
    for (const auto& r : rows)
    {
        // A range runs between zero and the amount, lower end first. 0.2 gives 0 to 0.2, and -0.5
        // gives -0.5 to 0.
        const float low = std::min (0.0f, r.amount), high = std::max (0.0f, r.amount);
        EXPECT_NEAR (r.knob->modulationStart, low, 1e-4) << r.id->toString();
        EXPECT_NEAR (r.knob->modulationEnd, high, 1e-4) << r.id->toString();
    }
    EXPECT_NEAR (p.destination.getDepthKnob().modulationStart, -0.5f, 1e-4);
}

TEST (LFOPanel, MenusLayoutAndHostileValues)
{
    LfoFixture f;
    ASSERT_TRUE (f.rig.ready);
    auto& p = f.panel;
    using R = juce::Rectangle<int>;
    // These must match the size the fixture gives the panel, because the expected bounds below are
    // worked out from them.
    const int W = 700, H = 240;
    // The waveforms, modes and graph hang on the right edge, the rest has fixed positions. At this
    // size the waveforms start at 700 - 241 = 459, and the graph has 240 - 104 = 136 of height but
    // is capped at 132.
    const std::pair<juce::Component*, R> cases[] = {
        { &p.waveforms, R (W - 241, 16, 200, 20) },
        { &p.modes, R (W - 241, H - 36, 200, 20) },
        { &p.graph, R (W - 258, 44, 234, std::min (H - 104, 132)) },
        { &p.destinationLabel, R (28, 8, 250, 16) },
        { &p.destination, R (28, 18, 250, 54) },
        { &p.depthLabel, R (278, 8, 90, 16) },
        { p.depth.get(), R (278, 24, 90, 54) },
        { &p.speedLabel, R (8, 87, 90, 16) },
        { p.speed.get(), R (8, 104, 90, 53) },
        { &p.multiplierLabel, R (83, 87, 120, 16) },
        { p.multiplier.get(), R (98, 104, 90, 55) },
        { &p.startPhaseLabel, R (188, 87, 90, 16) },
        { p.startPhase.get(), R (188, 104, 90, 53) },
        { &p.fadeLabel, R (263, 87, 120, 16) },
        { p.fade.get(), R (278, 104, 90, 54) },
    };
    for (const auto& [c, r] : cases)
        EXPECT_EQ (c->getBounds(), r) << c->getName() << " " << c->getBounds().toString();
    EXPECT_EQ (p.modes.getChoice (0)->getWidth(), 41);
    EXPECT_EQ (p.modes.getChoice (0)->getHeight(), 24);

    // Stands in for the popup menus, counting each one shown and answering it with a reset. The
    // count keeps running through the test, which is why it reaches 3 at the end.
    tonetest::ResetAnsweringMenus menus;
    p.mouseDown (mouseEventOn (*p.depth, { 10.0f, 10.0f }, rightButton()));
    p.mouseDown (mouseEventOn (p.graph, { 30.0f, 30.0f }, rightButton()));
    p.mouseDown (mouseEventOn (*p.speed, { 10.0f, 10.0f }, leftButton()));
    EXPECT_EQ (menus.shown, 0);
    // Moves speed off its default so that the reset has something to write. The expected 24576 is
    // 16384 + 32 * 256, a speed of 32.
    p.speed->setValue (20.0, juce::sendNotificationSync);
    auto from = f.rig.settledWrites();
    p.mouseDown (mouseEventOn (*p.speed, { 10.0f, 10.0f }, rightButton()));
    EXPECT_EQ (menus.shown, 1);
    EXPECT_EQ (f.rig.written (from, Preset_LfoSpeed), std::optional<int> (24576)); // its default
    p.mouseDown (mouseEventOn (p.waveforms, { 5.0f, 5.0f }, rightButton()));
    p.mouseDown (mouseEventOn (p.modes, { 5.0f, 5.0f }, rightButton()));
    EXPECT_EQ (menus.shown, 3);

    // The raw values go straight into onDataChanged, past the instrument, and include 65280, which
    // no 16-bit value could carry. Waveform and mode must remain valid indices, and the closing
    // check requires that none of this was written back.
    from = f.rig.settledWrites();
    for (const auto* id : { &Preset_LfoWaveform, &Preset_LfoMode, &Preset_LfoMultiplier, &Preset_LfoStartPhase, &Preset_LfoSpeed,
                            &Preset_LfoFade, &Preset_LfoDepth1 })
        for (int raw : { 255 * 256, -256, 32767, -32768 })
            p.onDataChanged (&f.rig.sound(), *id, raw);
    EXPECT_TRUE (p.graph.graph.waveform >= 0 && p.graph.graph.waveform < LFOPanel::numWaveforms);
    EXPECT_TRUE (p.graph.graph.triggerMode >= 0 && p.graph.graph.triggerMode < LFOPanel::numModes);
    // -32768 lies just beyond the negative full scale of -32767, so the marker position falls
    // slightly below -1. The page must still render.
    applyRecord (f.rig.rig.processor().getPrivateDataValues(), {}, -32768);
    p.timerCallback();
    EXPECT_TRUE (RenderHarness::snapshot (p, W, H).isValid());
    EXPECT_EQ (f.rig.settledWrites(), from);
}

TEST (ModulationPanel, SixRowsWithTheirLabelsAndPlainKnobs)
{
    ToneRig rig;
    ASSERT_TRUE (rig.ready);
    ModulationPanel panel (rig.rig.processor(), rig.sound(), Preset_EnvDest2, Preset_EnvDepth2, Preset_LfoDest2, Preset_LfoDepth2,
                           Preset_ControlVoltageDestA, Preset_ControlVoltageAmountA, Preset_ControlVoltageDestB,
                           Preset_ControlVoltageAmountB, Preset_ExpressionDestA, Preset_ExpressionAmountA, Preset_ExpressionDestB,
                           Preset_ExpressionAmountB);
    panel.setBounds (0, 0, 400, 300);
    const char* const labels[] = { "Env Dest2", "LFO Dest2", "CV A Dest", "CV B Dest", "Expr A Dest", "Expr B Dest" };
    const int ys[] = { 8, 56, 104, 152, 200, 248 };
    for (int i = 0; i < ModulationPanel::numRows; ++i)
    {
        auto& row = panel.getRow (i);
        EXPECT_EQ (row.label.getText(), labels[i]);
        // Compares addresses, so the depth knob must be the row's own plainKnob and not another
        // knob with equal values. The cast gives both pointers the same type.
        EXPECT_EQ (&row.getDepthKnob(), static_cast<BaseKnob*> (&row.plainKnob)) << labels[i];
        // Rows lie 48 apart, which leaves a gap of 4 below the 44-high ones. The last row is 40
        // high and ends at 288.
        EXPECT_EQ (row.getBounds(), juce::Rectangle<int> (8, ys[i], 384, i < 5 ? 44 : 40)) << labels[i];
    }
    EXPECT_TRUE (panel.getRow (2).label.getTooltip().contains ("port A"));

    // The rows' depths show the decoder's ranges; a changed depth is written.
    panel.stopTimer();
    applyRecord (rig.rig.processor().getPrivateDataValues(),
                 { { tonetest::storageIndexOf (Preset_ExpressionAmountB, rig.sound()), 0.3f } });
    panel.timerCallback();
    // The decoder's table covers slots below numModulationPairs. If this parameter is stored
    // outside it there is no range to show, and the knob must stay at zero.
    const int exprB = tonetest::storageIndexOf (Preset_ExpressionAmountB, rig.sound());
    if (exprB >= 0 && exprB < numModulationPairs)
        EXPECT_NEAR (panel.getRow (5).getDepthKnob().modulationEnd, 0.3f, 1e-4);
    else
        EXPECT_EQ (panel.getRow (5).getDepthKnob().modulationEnd, 0.0f);
    auto& knob = panel.getRow (1).getDepthKnob();
    knob.setValue (5.0, juce::sendNotificationSync);
    const auto from = rig.settledWrites();
    knob.setValue (-20.0, juce::sendNotificationSync);
    // Checks that a write happened for the second LFO depth, without fixing its raw value.
    EXPECT_TRUE (rig.written (from, Preset_LfoDepth2).has_value());
}

TEST (LFOPanel, Picture)
{
    LfoFixture f (
        [] (SimArdelon::Preset& p)
        {
            p.value[26] = 1 * 256;
            p.value[31] = 3 * 256;
            p.value[34] = 32 * 256;
        });
    ASSERT_TRUE (f.rig.ready);
    // Keeps a timer tick from moving the live marker while the picture is taken.
    f.panel.stopTimer();
    const auto image = RenderHarness::snapshot (f.panel, 700, 240);
    const juce::File out (TL_GUI_OUTPUT_DIR);
    out.createDirectory();
    const auto result = RenderHarness::compareWithGolden (image, juce::File (TL_GUI_GOLDEN_DIR).getChildFile ("lfo_page.png"),
                                                          out.getChildFile ("lfo_page_diff.png"), 40, 0.03f);
    EXPECT_TRUE (result.matches) << result.message;
}
