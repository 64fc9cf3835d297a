#include "vessik_model/Settings.h"

#include "machine_data/TlAsyncDataHeader.h"
#include "vessik_model/TableParameters.h"
#include "vessik_model/VessikParameterIds.h"

namespace Vessik
{
namespace
{
constexpr int activeTrackRow = 36;
constexpr int trackMuteRow = 31;
constexpr int numMutes = 6;
} // namespace

Settings::Settings (VessikInterface* interface) : VessikDataObject (interface)
{
    addTableParameter (*this, Settings_ActiveEditTrack, activeTrackRow, false);
    for (int t = 0; t < numMutes; ++t)
        addTableParameter (*this, getTrackMuteId (static_cast<std::uint64_t> (t)), trackMuteRow, true, t);
    addValue (Settings_GlobalSlot, 0);
}

Settings::~Settings() { stopThread (5000); }

bool Settings::transmitToMachine (const juce::Identifier& id, std::int32_t value)
{
    int track = 0;
    if (!getParameterIndex (id, track))
        track = 0;
    return queueController (TlAsync::dtSettingsParameter, 0, track, id, value);
}

bool Settings::resendToMachine (const juce::Identifier& id)
{
    int value = 0, transmitNumber = 0;
    if (id.isNull() || !getValue (id, value) || !getTransmitNumber (id, transmitNumber))
        return false;
    return transmitToMachine (id, value);
}

bool Settings::setFromSettingsStorage (const projectSettings_t& record)
{
    setValueFromMachine (Settings_ActiveEditTrack, record.activeEditTrack, false);
    // A set bit is a muted track, held as the top of the mute's range: a stored 1 would read as
    // playing on the mixer (muted above 128) and go back to the instrument as "unmuted".
    for (int t = 0; t < numMutes; ++t)
        setValueFromMachine (getTrackMuteId (static_cast<std::uint64_t> (t)), (record.trackMuteMask >> t) & 1 ? mutedValue : 0, false);
    setPlainValueFromMachine (Settings_GlobalSlot, record.globalSlot);
    // The record's other fields have no value in this object.
    return true;
}

} // namespace Vessik
