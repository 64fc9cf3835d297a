#include "faltrum_model/Settings.h"

#include "faltrum_storage/FaltrumParameterIds.h"

namespace Faltrum
{

namespace
{
const juce::Identifier& muteId (int track) { return *allParameterIds()[(std::size_t) (68 + track)]; } // Settings_TrackMute1..8
const juce::Identifier& soloId (int track) { return *allParameterIds()[(std::size_t) (76 + track)]; } // Settings_TrackSolo1..8
} // namespace

Settings::Settings (FaltrumInterface* i) : FaltrumDataObject (i)
{
    addTableParameter (*this, Settings_ActiveEditTrack, 14, false);
    addValue (Settings_ActiveSynthParamPage, 0);
    addValue (Settings_ActiveScalePage, 0);
    addValue (Settings_ActiveBank, 0);
    addValue (Settings_GridMode, 0);
    for (int t = 0; t < 8; ++t)
        addTableParameter (*this, muteId (t), 7, true, t);
    for (int t = 0; t < 8; ++t)
        addTableParameter (*this, soloId (t), 6, true, t);
    addValue (Settings_MidiTurboSpeed, 0);
}

Settings::~Settings() { stopThread (5000); }

void Settings::setFromSettingsStorage (const projectSettings_t& r)
{
    takeValueFromMachine (Settings_ActiveSynthParamPage, r.activeParamPage, false);
    takeValueFromMachine (Settings_ActiveScalePage, r.activeScalePage, false);
    takeValueFromMachine (Settings_ActiveBank, r.activeBank, false);
    takeValueFromMachine (Settings_ActiveEditTrack, r.activeTrack * trackSettingStep, false);
    // 256 is "on" in these 0..256 parameters.
    for (int t = 0; t < numTracks; ++t)
    {
        takeValueFromMachine (muteId (t), ((r.trackMuteMask >> t) & 1) != 0 ? 256 : 0, false);
        takeValueFromMachine (soloId (t), ((r.trackSoloMask >> t) & 1) != 0 ? 256 : 0, false);
    }
    takeValueFromMachine (Settings_MidiTurboSpeed, r.midiTurboSpeed, false);
    takeValueFromMachine (Settings_GridMode, r.gridMode, false);
    sendChangeMessage (juce::Identifier());
}

bool Settings::transmitToMachine (const juce::Identifier& id, int32_t value)
{
    if (id.isNull())
        return false;
    int track = 0;
    if (!getParameterIndex (id, track))
        track = 0;
    return queueChange (id, 26, 0, track, value);
}

bool Settings::resendToMachine (const juce::Identifier& id)
{
    int value = 0;
    return !id.isNull() && getValue (id, value) && transmitToMachine (id, value);
}

} // namespace Faltrum
