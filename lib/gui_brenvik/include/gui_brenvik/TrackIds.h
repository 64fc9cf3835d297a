#pragma once
// The kit's per-track level identifiers, shared by the mixer and the amp page.

#include <juce_core/juce_core.h>

namespace Brenvik
{
/** `Kit_TrackLevel1` .. `Kit_TrackLevel8` for tracks 0..7; the empty identifier for any other track. */
const juce::Identifier& getTrackLevelId (int track);
} // namespace Brenvik
