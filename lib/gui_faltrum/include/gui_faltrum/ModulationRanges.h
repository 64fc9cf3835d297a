#pragma once
// The live modulation of a track's sound parameters as the FM pages read it.

#include <utility>

namespace Faltrum
{
class FaltrumAudioProcessor;

/** A parameter number's first row of the parameter table, -1 when no row has it. */
int rowOfNumber (int number);

/** The modulation range {low, max (low, high)} of a track's parameter number, marking it read;
    {0, 0} for a number without a row, a track outside 0 to 3 or values that are not finite. */
std::pair<float, float> readModulationRange (FaltrumAudioProcessor& processor, int track, int number);
} // namespace Faltrum
