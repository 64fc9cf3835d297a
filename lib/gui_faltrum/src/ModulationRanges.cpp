/*
 * Turns a modulation number into a parameter row through a table built on first use, then asks the
 * processor for that row's range on one track, giving { 0, 0 } for anything out of bounds or not
 * finite.
 */
#include "gui_faltrum/ModulationRanges.h"

#include "faltrum_storage/FaltrumParameterTable.h"
#include "plugin_base/Faltrum/FaltrumAudioProcessor.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Faltrum
{
int rowOfNumber (int number)
{
    static const auto rows = []
    {
        std::array<int, numModulationNumbers> r {};
        r.fill (-1);
        for (int i = 0; i < numParameters; ++i)
        {
            const int n = parameterTable[(std::size_t) i].number;
            // The first row with a given number keeps it; a number no row uses stays at -1.
            if (n >= 0 && n < numModulationNumbers && r[(std::size_t) n] < 0)
                r[(std::size_t) n] = i;
        }
        return r;
    }();
    return number >= 0 && number < numModulationNumbers ? rows[(std::size_t) number] : -1;
}

std::pair<float, float> readModulationRange (FaltrumAudioProcessor& processor, int track, int number)
{
    const int row = rowOfNumber (number);
    if (row < 0 || track < 0 || track >= numTracks)
        return { 0.0f, 0.0f };
    const auto p = processor.getParameterModulation (track, row);
    if (!std::isfinite (p.first) || !std::isfinite (p.second))
        return { 0.0f, 0.0f };
    // The second value is raised to the first if it is lower: (0.6, 0.2) becomes (0.6, 0.6).
    return { p.first, std::max (p.second, p.first) };
}
} // namespace Faltrum
