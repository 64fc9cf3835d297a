/*
 * Turns a track or macro index into the identifier of its kit parameter, with a null identifier
 * for an index out of range, which callers can test with isNull().
 */
#include "gui_korrim/VoiceIds.h"

#include "korrim_storage/KorrimParameterIds.h"

namespace Korrim
{
juce::Identifier getTrackLevelId (int track)
{
    static const juce::Identifier* const ids[] = { &Kit_TrackLevel1, &Kit_TrackLevel2,  &Kit_TrackLevel3,  &Kit_TrackLevel4,
                                                   &Kit_TrackLevel5, &Kit_TrackLevel6,  &Kit_TrackLevel7,  &Kit_TrackLevel8,
                                                   &Kit_TrackLevel9, &Kit_TrackLevel10, &Kit_TrackLevel11, &Kit_TrackLevel12,
                                                   &Kit_TrackLevelFx };
    // Index 12 is valid here and gives the effects level, so the table has 13 entries and the
    // upper bound is inclusive.
    return track >= 0 && track <= 12 ? *ids[track] : juce::Identifier();
}

juce::Identifier getPerformanceValueId (int macro)
{
    static const juce::Identifier* const ids[] = { &Kit_Performance1Value,  &Kit_Performance2Value,  &Kit_Performance3Value,
                                                   &Kit_Performance4Value,  &Kit_Performance5Value,  &Kit_Performance6Value,
                                                   &Kit_Performance7Value,  &Kit_Performance8Value,  &Kit_Performance9Value,
                                                   &Kit_Performance10Value, &Kit_Performance11Value, &Kit_Performance12Value };
    // Macro 0 gives Kit_Performance1Value and 11 gives Kit_Performance12Value; 12 is already out
    // of range.
    return macro >= 0 && macro < 12 ? *ids[macro] : juce::Identifier();
}
} // namespace Korrim
