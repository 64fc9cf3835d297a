// The preset panels' shared rules: shown values and raw values both ways for the tone parameters, and
// the modulation pair a knob draws, with the reset request it leaves in the table.
#include "gui_ardelon/PresetPanelSupport.h"

#include "ardelon_model/ArdelonDataObjects.h"
#include "ardelon_storage/ArdelonParameterIds.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

using namespace Ardelon;

TEST (PresetPanelSupport, ShownAndRawValuesOfTheToneParameters)
{
    Sound sound { nullptr };
    const struct
    {
        const juce::Identifier* id;
        int raw, shown;
    } cases[] = {
        { &Preset_DistDrive, 32512, 32512 },      { &Preset_DistDryWetMix, 0, -16384 },         { &Preset_DistDryWetMix, 32512, 16128 },
        { &Preset_DistPresetVolume, 25600, 100 }, { &Preset_DistCircuitSelect, 1024, 4 },       { &Preset_DistCircuitSelect, 1792, 7 },
        { &Preset_FilterMode, 3328, 13 },         { &Preset_FilterDirt, 32512, 127 },           { &Preset_EnvFilterDepth, 32640, 16256 },
        { &Preset_LfoFilterDepth, 0, -16384 },    { &Preset_FilterFrequencyPan, 32512, 16128 }, { &Preset_EqualizerLow, 16384, 0 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (shownFromRaw (sound, *c.id, c.raw), c.shown) << c.id->toString();
        EXPECT_EQ (rawFromShown (sound, *c.id, c.shown), c.raw) << c.id->toString();
    }
    // Integer division truncates toward zero; a knob value is truncated after scaling.
    EXPECT_EQ (shownFromRaw (sound, Preset_DistPresetVolume, 25855), 100);
    EXPECT_EQ (rawFromKnobValue (sound, Preset_DistDryWetMix, -0.9), 16383);
    EXPECT_EQ (rawFromKnobValue (sound, Preset_FilterFrequency, 16563.9), 16563);
    EXPECT_EQ (rawFromKnobValue (sound, Preset_DistPresetVolume, 100.0), 25600);
    // An identifier without a row passes unchanged; values beyond int stay inside it.
    EXPECT_EQ (shownFromRaw (sound, "NoSuchValue", 1234), 1234);
    EXPECT_EQ (rawFromShown (sound, Preset_DistPresetVolume, std::numeric_limits<int>::max()), std::numeric_limits<int>::max());
    EXPECT_EQ (rawFromKnobValue (sound, Preset_DistPresetVolume, std::numeric_limits<double>::quiet_NaN()), 0);
}

namespace
{
/** A modulation table that hands out chosen pairs and records the reset requests. */
struct FakeTable
{
    struct Pair
    {
        float minimum = 0.0f, maximum = 0.0f;
    };
    Pair getRange (int n)
    {
        reads.insert (n);
        return pairs[n];
    }
    void requestRangeReset (int n) { resets.insert (n); }
    Pair pairs[48] {};
    std::set<int> reads, resets;
};
} // namespace

TEST (PresetPanelSupport, AKnobDrawsTheLowEndAndTheLargerOfBothEnds)
{
    const struct
    {
        float low, high;
        float start, end;
        bool reset;
    } cases[] = {
        { 0.25f, -0.1f, 0.25f, 0.25f, true }, { -0.5f, 0.75f, -0.5f, 0.75f, true }, { 0.0f, 0.0f, 0.0f, 0.0f, false },
        { 0.0f, 0.3f, 0.0f, 0.3f, true },     { -0.2f, 0.0f, -0.2f, 0.0f, true },
    };
    for (const auto& c : cases)
    {
        FakeTable table;
        table.pairs[7] = { c.low, c.high };
        UnidirectionalKnob knob ("Drive");
        knob.modulationStart = 0.9f; // a stale range is replaced
        showModulation (knob, table, 7);
        EXPECT_EQ (knob.modulationStart, c.start) << c.low << " " << c.high;
        EXPECT_EQ (knob.modulationEnd, c.end) << c.low << " " << c.high;
        EXPECT_EQ (table.resets.count (7), c.reset ? 1u : 0u) << c.low << " " << c.high;
    }
    // A slot outside the table reads nothing and shows no range.
    for (int n : { -1, 48, 1000 })
    {
        FakeTable table;
        UnidirectionalKnob knob ("Drive");
        knob.modulationEnd = 0.5f;
        showModulation (knob, table, n);
        EXPECT_TRUE (table.reads.empty());
        EXPECT_EQ (knob.modulationEnd, 0.0f);
    }
}

TEST (PresetPanelSupport, HighlightsFadeByAThirtiethUntilBelowZero)
{
    UnidirectionalKnob a ("A"), b ("B");
    a.highlight = 1.0f;
    b.highlight = -0.01f;
    int ticks = 0;
    while (a.highlight >= 0.0f && ticks < 100)
    {
        fadeHighlights ({ &a, &b });
        ++ticks;
    }
    // About a second of 33 ms ticks (float steps reach below zero after 30 or 31 of them).
    EXPECT_GE (ticks, 30);
    EXPECT_LE (ticks, 31);
    EXPECT_EQ (b.highlight, -0.01f);
}

TEST (PresetPanelSupport, RowsFindTheirModulationSlots)
{
    EXPECT_EQ (storageIndexOfRow ("Drive"), 2);
    EXPECT_EQ (storageIndexOfRow ("EQ High"), 11);
    EXPECT_EQ (storageIndexOfRow ("Filter Pan"), 14);
    EXPECT_EQ (storageIndexOfRow ("No Such Row"), -1);
}
