#pragma once

#include <juce_core/juce_core.h>

namespace Korrim
{
/** "Kit_TrackLevel1" .. "Kit_TrackLevel12" for 0..11, "Kit_TrackLevelFx" for 12, empty otherwise. */
juce::Identifier getTrackLevelId (int track);
/** "Kit_Performance1Value" .. "Kit_Performance12Value" for 0..11, empty otherwise. */
juce::Identifier getPerformanceValueId (int macro);
} // namespace Korrim
