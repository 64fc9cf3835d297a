/*
 * Maps a track number counted from 0 to the identifier of its level in the kit: 5 gives
 * Kit_TrackLevel6, and numbers outside 0 to 7 give a null identifier.
 */
#include "gui_brenvik/TrackIds.h"

#include "brenvik_storage/BrenvikParameterIds.h"

#include <array>

namespace Brenvik
{
const juce::Identifier& getTrackLevelId (int track)
{
    // Static, because the function returns a reference.
    static const std::array<juce::Identifier, 8> ids { Kit_TrackLevel1, Kit_TrackLevel2, Kit_TrackLevel3, Kit_TrackLevel4,
                                                       Kit_TrackLevel5, Kit_TrackLevel6, Kit_TrackLevel7, Kit_TrackLevel8 };
    static const juce::Identifier none;
    return juce::isPositiveAndBelow (track, (int) ids.size()) ? ids[(size_t) track] : none;
}
} // namespace Brenvik
