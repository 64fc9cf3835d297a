/*
 * Converts between a parameter's raw value, the number a panel shows and a knob's value, and holds
 * small helpers for knobs and table rows. The three conversions share offsetAndStep, which takes
 * offset and step from the parameter table, so both directions use the same scale.
 */
#include "gui_ardelon/PresetPanelSupport.h"

#include "ardelon_storage/ArdelonParameterTable.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace Ardelon
{
namespace
{
/** Offset and step of an identifier's row; false for an identifier without a row. */
bool offsetAndStep (const MachineDataObject& object, const juce::Identifier& id, int& offset, int& step)
{
    int logicalId = 0;
    if (!object.getParameterNumber (id, logicalId))
        return false;
    const auto& row = getParameter (logicalId);
    offset = row.getKind() == kindBipolar ? 16384 : 0;
    step = row.isHighResolution() ? 1 : row.getRange().step;
    // A step of 0 is refused, since shownFromRaw divides by it.
    return step != 0;
}
} // namespace

int shownFromRaw (const MachineDataObject& object, const juce::Identifier& id, int raw)
{
    int offset = 0, step = 1;
    if (!offsetAndStep (object, id, offset, step))
        return raw;
    // For a bipolar row with step 256, raw 16896 is shown as 2. The division cuts toward zero, so
    // 16000 gives -1. Subtracting as long long can't overflow.
    return (int) (((long long) raw - offset) / step);
}

int rawFromShown (const MachineDataObject& object, const juce::Identifier& id, int shown)
{
    int offset = 0, step = 1;
    if (!offsetAndStep (object, id, offset, step))
        return shown;
    const long long raw = (long long) offset + (long long) shown * step;
    return (int) juce::jlimit ((long long) std::numeric_limits<int>::min(), (long long) std::numeric_limits<int>::max(), raw);
}

int rawFromKnobValue (const MachineDataObject& object, const juce::Identifier& id, double value)
{
    int offset = 0, step = 1;
    const bool known = offsetAndStep (object, id, offset, step);
    // A refused row may have left a step of 0 behind, so both are reset.
    if (!known)
        offset = 0, step = 1;
    const double raw = std::trunc ((double) offset + value * (double) step);
    // NaN and infinity can't be converted to int, so the offset is returned for them.
    if (!std::isfinite (raw))
        return offset;
    return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), raw);
}

int storageIndexOfRow (const char* longName)
{
    for (const auto& row : parameterTable)
        if (row.getLongName() == longName)
            return row.getStorageIndex();
    return -1;
}

void setKnobModulationRange (BaseKnob& knob, float low, float high)
{
    if (knob.modulationStart == low && knob.modulationEnd == high)
        return;
    knob.modulationStart = low;
    knob.modulationEnd = high;
    knob.repaint();
}

void fadeHighlights (std::initializer_list<BaseKnob*> knobs)
{
    // The pointers are used unchecked and must not be null.
    for (auto* knob : knobs)
        knob->decayHighlight (highlightFadeStep);
}
} // namespace Ardelon
