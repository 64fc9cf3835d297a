#pragma once

#include <juce_core/juce_core.h>

namespace Faltrum
{

/** Operator C, B1 and B2 ratio (0..18) as text, "0.25" to "16.00". */
juce::String ratioValueToText (double value);
/** Operator A ratio (0..35) as text, "0.25" to "16.00" in finer steps. */
juce::String ratioAValueToText (double value);
/** Ratio offset (0..32766, centre 16384) as text, "-1.000" to "+0.999". */
juce::String ratioOffsetToText (double value);

} // namespace Faltrum
