#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace Vessik
{
/** The kit's level parameter of a track: `Kit_TrackLevel1` .. `4` for 0..3, `Kit_TrackLevelFx` for 4,
    the null identifier above. */
const juce::Identifier& getTrackLevelId (std::size_t index);
} // namespace Vessik
