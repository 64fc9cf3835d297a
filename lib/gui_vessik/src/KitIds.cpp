/*
 * Maps a zero-based index to a level parameter: 0 to 3 are the tracks, 4 is FX, and anything
 * larger returns an empty identifier.
 */
#include "gui_vessik/KitIds.h"

#include "vessik_model/VessikParameterIds.h"

#include <array>

namespace Vessik
{
const juce::Identifier& getTrackLevelId (std::size_t index)
{
    static const std::array<juce::Identifier, 5> levels { Kit_TrackLevel1, Kit_TrackLevel2, Kit_TrackLevel3, Kit_TrackLevel4,
                                                          Kit_TrackLevelFx };
    static const juce::Identifier none;
    return index < levels.size() ? levels[index] : none;
}
} // namespace Vessik
