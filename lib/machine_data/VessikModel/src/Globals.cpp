/*
 * Holds a project's global settings as values that are filled from a storage record and not sent
 * to the instrument: both send hooks return false. Two tables tie each identifier to its initial
 * value and to the record field it is loaded from, so the constructor and setFromGlobalsStorage
 * walk the same rows. The multi map entries are no ordinary values; they sit in an array guarded
 * by the mutex, and the Globals_MultiMap value counts their loads.
 */
#include "vessik_model/Globals.h"

#include "vessik_model/VessikParameterIds.h"

#include <mutex>

namespace Vessik
{
namespace
{
using OutputLookup = const juce::Identifier& (*) (std::uint64_t);

// Per CV output, in registration (and loading) order, with the initial values.
struct OutputValue
{
    // A lookup instead of an identifier, since one row serves every CV output: the output index
    // picks the identifier.
    OutputLookup id;
    std::int32_t initial;
    // Pointer to member, applied to cvSettings[output] on loading, so one row reads the same field
    // for each output.
    std::int32_t cvOutputSettings_t::*field;
};

const OutputValue outputValues[] = {
    { getCvOutputTypeId, 0, &cvOutputSettings_t::type },
    { getCvOutputNote1Id, 60, &cvOutputSettings_t::note0 },
    { getCvOutputNote2Id, 72, &cvOutputSettings_t::note1 },
    { getCvOutputNoteVoltage1Id, 0, &cvOutputSettings_t::volt0 },
    { getCvOutputNoteVoltage2Id, 1000, &cvOutputSettings_t::volt1 },
    { getCvOutputTrigLengthId, 32, &cvOutputSettings_t::trigLength },
    { getCvOutputTrigLevelId, 5000, &cvOutputSettings_t::trigLevel },
    { getCvOutputTrigPolarityId, 1, &cvOutputSettings_t::trigPolarity },
    { getCvOutputValueVoltageMixId, 0, &cvOutputSettings_t::valueRangeMin },
    { getCvOutputValueVoltageMaxId, 5000, &cvOutputSettings_t::valueRangeMax },
};

struct RecordValue
{
    const juce::Identifier* id;
    std::int32_t initial;
    // Null for the six track channels, which the record keeps in the midiChannel array instead of
    // in named fields.
    std::int32_t projectGlobals_t::*field;
};

const RecordValue recordValues[] = {
    { &Click_Denominator, 4, &projectGlobals_t::clickDenominator },
    { &Click_Numerator, 4, &projectGlobals_t::clickNumerator },
    { &Click_Pitch, 1300, &projectGlobals_t::clickPitch },
    { &Click_Volume, 64, &projectGlobals_t::clickVolume },
    { &Click_Enabled, 0, &projectGlobals_t::clickEnabled },
    { &Click_Preroll, 0, &projectGlobals_t::clickPreroll },
    { &Click_Tonal_Enabled, 0, &projectGlobals_t::clickTonalEnabled },
    { &Midi_AutoChannel, 9, &projectGlobals_t::midiAutoChannel },
    { &Midi_Track1Channel, 0, nullptr },
    { &Midi_Track2Channel, 1, nullptr },
    { &Midi_Track3Channel, 2, nullptr },
    { &Midi_Track4Channel, 3, nullptr },
    { &Midi_TrackFxChannel, 4, nullptr },
    { &Midi_TrackCvChannel, 5, nullptr },
    { &Midi_ProgramChangeRxChannel, -1, &projectGlobals_t::midiProgramChangeRxChannel },
    { &Midi_ProgramChangeTxChannel, -1, &projectGlobals_t::midiProgramChangeTxChannel },
    { &Midi_PerfChannel, 8, &projectGlobals_t::midiPerfChannel },
    { &Midi_OutPortCfg, 0, &projectGlobals_t::midiOutPortCfg },
    { &Midi_ThruPortCfg, 0, &projectGlobals_t::midiThruPortCfg },
    { &Midi_InputFilter, 3, &projectGlobals_t::midiInputFilter },
    { &Midi_OutputFilter, 3, &projectGlobals_t::midiOutputFilter },
    { &Midi_EncoderOutputType, 0, &projectGlobals_t::midiEncoderOutputType },
    { &Midi_SyncIn, 1, &projectGlobals_t::midiSyncIn },
    { &Midi_SyncOut, 1, &projectGlobals_t::midiSyncOut },
    { &Midi_TransportIn, 1, &projectGlobals_t::midiTransportIn },
    { &Midi_TransportOut, 1, &projectGlobals_t::midiTransportOut },
    { &Midi_ProgramChangeIn, 1, &projectGlobals_t::midiProgramChangeIn },
    { &Midi_ProgramChangeOut, 1, &projectGlobals_t::midiProgramChangeOut },
    { &Midi_NoteInputEnabled, 1, &projectGlobals_t::midiNoteInputEnabled },
    { &Midi_ParamInputEnabled, 1, &projectGlobals_t::midiParamInputEnabled },
    { &Midi_JoystickOutputConf, 0, &projectGlobals_t::midiJoystickOutputConf },
    { &Midi_ArpeggiatorOutputConf, 0, &projectGlobals_t::midiArpeggiatorOutputConf },
    { &Midi_KeyboardOutputConf, 0, &projectGlobals_t::midiKeyboardOutputConf },
    { &Midi_EncoderOutputConf, 0, &projectGlobals_t::midiEncoderOutputConf },
    { &Midi_MuteOutputConf, 0, &projectGlobals_t::midiMuteOutputConf },
    { &Midi_SequencerOutputConf, 0, &projectGlobals_t::midiSequencerOutputConf },
    { &Midi_OutputToTrkChannel, 0, &projectGlobals_t::midiOutputToTrkChannel },
    { &Globals_MasterTune, 4400, &projectGlobals_t::masterTune },
    { &Globals_KitReloadOnKitChange, 0, &projectGlobals_t::kitReloadOnKitChange },
    { &Globals_QuantizedLiveRecord, 0, &projectGlobals_t::quantizedLiveRecord },
    { &Globals_VoiceMuteFromMainMask, 0, &projectGlobals_t::voiceMuteFromMainMask },
    { &Globals_VoiceMuteFromFxMask, 0, &projectGlobals_t::voiceMuteFromFxMask },
    { &Midi_TrkChannelLiveRecording, 0, &projectGlobals_t::midiTrkChannelLiveRecording },
};
// Depends on row positions: adding or removing a row above Midi_Track1Channel shifts the channels
// unless this number changes too. Midi_TrackFxChannel is row 12, so it takes midiChannel[12 - 8],
// which is midiChannel[4].
constexpr int firstTrackChannel = 8; // recordValues[8..13] take midiChannel[0..5]
} // namespace

Globals::Globals (VessikInterface* interface) : VessikDataObject (interface)
{
    // Registers all ten values of one output before the next output starts, then the record
    // values, then the load counter.
    for (std::uint64_t output = 0; output < numCvOutputs; ++output)
        for (const auto& v : outputValues)
            addValue (v.id (output), v.initial);
    for (const auto& v : recordValues)
        addValue (*v.id, v.initial);
    addValue (Globals_MultiMap, 0);
}

Globals::~Globals() { stopThread (5000); }

bool Globals::transmitToMachine (const juce::Identifier&, std::int32_t) { return false; }

bool Globals::resendToMachine (const juce::Identifier&) { return false; }

// Tries the normal setter first and stores the value plainly if that one refuses. A false result
// therefore means that the fallback was used, not that the value was lost.
bool Globals::setValueFromStorage (const juce::Identifier& id, std::int32_t value)
{
    if (setValueFromMachine (id, value, false))
        return true;
    setPlainValueFromMachine (id, value);
    return false;
}

bool Globals::setFromGlobalsStorage (const projectGlobals_t& record)
{
    for (std::uint64_t output = 0; output < numCvOutputs; ++output)
        for (const auto& v : outputValues)
            setValueFromStorage (v.id (output), record.cvSettings[output].*v.field);
    for (size_t i = 0; i < std::size (recordValues); ++i)
    {
        const auto& v = recordValues[i];
        // Only meaningful for rows with a null field. Row 0 gives -8, which does no harm because
        // the conditional below then reads the named field and leaves midiChannel alone.
        const auto channel = static_cast<int> (i) - firstTrackChannel;
        setValueFromStorage (*v.id, v.field != nullptr ? record.*v.field : record.midiChannel[channel]);
    }
    {
        // The braces end the lock before the value calls below. A std::mutex cannot be taken twice
        // by one thread, so nothing that locks it may be called inside this block.
        const std::lock_guard<std::mutex> lock (mutex);
        for (size_t e = 0; e < multiMapEntries.size(); ++e)
            multiMapEntries[e] = record.multiMapEntries[e];
    }
    // Raises the counter after the entries are in place, so whoever sees the new number can fetch
    // the new entries. It changes on each load even if the entries are equal: 0 becomes 1, then 2.
    // An unreadable counter restarts at 1.
    int updates = 0;
    if (!getValue (Globals_MultiMap, updates))
        updates = 0;
    setValueFromStorage (Globals_MultiMap, updates + 1);
    return true;
}

// Returns a copy made under the lock, so the caller can read it while another load replaces the
// entries.
Globals::MultiMap Globals::getMultiMapEntries() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return multiMapEntries;
}

} // namespace Vessik
