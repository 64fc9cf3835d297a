#pragma once
// What every preset panel does with its values: the conversion between a parameter's raw value and
// the value its control shows, the modulation range a knob draws from the processor's table, and the
// fade of the change highlight on the panel's timer.

#include "gui_machine/BaseKnob.h"

#include "machine_data/MachineDataObject.h"

#include <initializer_list>
#include <utility>

namespace Ardelon
{
/** The shown value of a raw value: (raw - offset) / step in integer arithmetic, offset 16384 for
    bipolar rows and step 1 for high-resolution rows; the raw value for an identifier without a row. */
int shownFromRaw (const MachineDataObject& object, const juce::Identifier& id, int raw);
/** The raw value of a shown value: offset + shown x step; the shown value for an identifier without
    a row. */
int rawFromShown (const MachineDataObject& object, const juce::Identifier& id, int shown);
/** The raw value of a knob's value: offset + value x step truncated toward zero, kept inside int. */
int rawFromKnobValue (const MachineDataObject& object, const juce::Identifier& id, double value);

/** The storage index (the modulation slot) of the parameter row with this long name; -1 when no row
    has it. */
int storageIndexOfRow (const char* longName);

constexpr int numModulationPairs = 48;
/** The change highlight falls by this much per timer tick (1/30 as a float). */
constexpr float highlightFadeStep = 0.033333335f;

/** Gives the knob its drawn modulation range, repainting only on a change. */
void setKnobModulationRange (BaseKnob& knob, float low, float high);

/** The modulation of slot n as a control draws it: the pair (low, high) of the table's entry n, read
    once, becomes (low, max(low, high)); a pair other than (0, 0) asks the table for a fresh range. A
    slot outside 0..47 gives (0, 0) and reads nothing. `Table` offers getRange (n) -> {minimum,
    maximum} and requestRangeReset (n). */
template <typename Table>
std::pair<float, float> takeModulation (Table& table, int n)
{
    if (n < 0 || n >= numModulationPairs)
        return { 0.0f, 0.0f };
    const auto pair = table.getRange (n);
    const float low = pair.minimum, high = pair.maximum;
    if (low != 0.0f || high != 0.0f)
        table.requestRangeReset (n);
    return { low, high > low ? high : low };
}

/** Shows the modulation of slot n on the knob (takeModulation). */
template <typename Table>
void showModulation (BaseKnob& knob, Table& table, int n)
{
    const auto [low, high] = takeModulation (table, n);
    setKnobModulationRange (knob, low, high);
}

/** Lowers each knob's highlight by one step while it is not below zero, and repaints it. */
void fadeHighlights (std::initializer_list<BaseKnob*> knobs);
} // namespace Ardelon
