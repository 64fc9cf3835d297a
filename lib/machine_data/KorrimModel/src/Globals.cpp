/*
 * Registers the click, MIDI and routing values with their starting values, then overwrites them
 * from the globals record the instrument reports. The constructor has to register each identifier
 * before a record can fill it. Both steps share one table of track channel identifiers, so
 * registration and filling use the same track order. Two values have no counterpart in the record
 * and are left untouched when one is taken.
 */
#include "korrim_model/Globals.h"

#include "korrim_storage/KorrimParameterIds.h"

namespace Korrim
{
namespace
{
// The record's fields are bytes and 16-bit words; this range holds each of them unchanged, so
// every value the instrument reports is taken.
constexpr MachineDataObject::Range kFieldRange { -32768, 32767 };

// The position is the track number: 0 to 11 are the drum tracks and 12 is the effect track,
// matching the index into the record's midiChannel. Both loops below count to 13 by hand, so a
// change in length must be made there too. Holding addresses means no identifier is copied when
// the table is set up.
const juce::Identifier* const trackChannelIds[] = { &Midi_Track1Channel, &Midi_Track2Channel,  &Midi_Track3Channel,  &Midi_Track4Channel,
                                                    &Midi_Track5Channel, &Midi_Track6Channel,  &Midi_Track7Channel,  &Midi_Track8Channel,
                                                    &Midi_Track9Channel, &Midi_Track10Channel, &Midi_Track11Channel, &Midi_Track12Channel,
                                                    &Midi_TrackFxChannel };
} // namespace

Globals::Globals()
{
    auto field = [this] (const juce::Identifier& id, int32_t initial) { addRangedParameter (id, initial, kFieldRange, -1, -1, -1, 0); };
    field (Click_Denominator, 4);
    field (Click_Numerator, 4);
    field (Click_Pitch, 1300);
    field (Click_Volume, 64);
    field (Click_Enabled, 0);
    field (Click_Preroll, 0);
    field (Click_Tonal_Enabled, 0);
    field (Midi_AutoChannel, 9);
    // Each track starts on the channel equal to its index, so track 1 starts at 0 and the effect
    // track at 12.
    for (int i = 0; i < 13; ++i)
        field (*trackChannelIds[i], i);
    // The starting value of -1 is one reason the common range has to reach below zero.
    field (Midi_ProgramChangeRxChannel, -1);
    field (Midi_ProgramChangeTxChannel, -1);
    field (Midi_PerfChannel, 8);
    field (Midi_OutPortCfg, 0);
    field (Midi_ThruPortCfg, 0);
    field (Midi_InputFilter, 3);
    field (Midi_OutputFilter, 3);
    field (Midi_EncoderOutputType, 0);
    field (Midi_OutputToTrkChannel, 1);
    for (const auto* id : { &Midi_SyncIn, &Midi_SyncOut, &Midi_TransportIn, &Midi_TransportOut, &Midi_ProgramChangeIn,
                            &Midi_ProgramChangeOut, &Midi_NoteInputEnabled, &Midi_ParamInputEnabled })
        field (*id, 1);
    for (const auto* id : { &Midi_ArpeggiatorOutputConf, &Midi_EncoderOutputConf, &Midi_MuteOutputConf })
        field (*id, 0);
    addValue (Midi_SequencerOutputConf, 0); // the record has no such field
    field (Globals_KitReloadOnKitChange, 0);
    field (Globals_QuantizedLiveRecord, 0);
    field (Midi_PadDestinationOutputConf, 0);
    field (Midi_PressureDestinationOutputConf, 0);
    // 4095 is 0xFFF, room for twelve bits: the highest bit alone is 2048, and all twelve together
    // give 4095.
    addRangedParameter (Globals_VoiceMuteFromMainMask, 0, { 0, 4095 }, 0, 0, 0, 0);
    addRangedParameter (Globals_VoiceMuteFromFxMask, 0, { 0, 4095 }, 0, 0, 0, 0);
    addValue (Midi_TrkChannelLiveRecording, 0); // nor this one
}

// The thread is stopped here, while the object is still a Globals; once this body ends, virtual
// calls no longer reach its transmitToMachine and resendToMachine overrides.
Globals::~Globals() { stopThread (5000); }

// Values are taken as they stand, with no byte swapping, so the record must already be in host
// order. The result is true for every record, as nothing is checked here.
bool Globals::setFromGlobalsStorage (const projectGlobals_t& r)
{
    // Pairing identifiers with values widened to 32 bits lets one loop store bytes and words
    // alike. A field added to the record needs a row here and a registration in the constructor.
    // Some names differ between the sides: midiPadTrigOutputConf fills
    // Midi_PadDestinationOutputConf.
    const std::pair<const juce::Identifier*, int32_t> fields[] = {
        { &Click_Denominator, r.clickDenominator },
        { &Click_Numerator, r.clickNumerator },
        { &Click_Pitch, r.clickPitch },
        { &Click_Volume, r.clickVolume },
        { &Click_Enabled, r.clickEnabled },
        { &Click_Preroll, r.clickPreroll },
        { &Click_Tonal_Enabled, r.clickTonalEnabled },
        { &Midi_AutoChannel, r.midiAutoChannel },
        { &Midi_ProgramChangeRxChannel, r.midiProgramChangeRxChannel },
        { &Midi_ProgramChangeTxChannel, r.midiProgramChangeTxChannel },
        { &Midi_PerfChannel, r.midiPerfChannel },
        { &Midi_OutPortCfg, r.midiOutPortCfg },
        { &Midi_ThruPortCfg, r.midiThruPortCfg },
        { &Midi_InputFilter, r.midiInputFilter },
        { &Midi_OutputFilter, r.midiOutputFilter },
        { &Midi_OutputToTrkChannel, r.midiOutputToTrkChannel },
        { &Midi_PadDestinationOutputConf, r.midiPadTrigOutputConf },
        { &Midi_PressureDestinationOutputConf, r.midiPadPressureOutputConf },
        { &Midi_EncoderOutputType, r.midiEncoderOutputType },
        { &Midi_SyncIn, r.midiSyncIn },
        { &Midi_SyncOut, r.midiSyncOut },
        { &Midi_TransportIn, r.midiTransportIn },
        { &Midi_TransportOut, r.midiTransportOut },
        { &Midi_ProgramChangeIn, r.midiProgramChangeIn },
        { &Midi_ProgramChangeOut, r.midiProgramChangeOut },
        { &Midi_NoteInputEnabled, r.midiNoteInputEnabled },
        { &Midi_ParamInputEnabled, r.midiParamInputEnabled },
        { &Midi_ArpeggiatorOutputConf, r.midiArpeggiatorOutputConf },
        { &Midi_EncoderOutputConf, r.midiEncoderOutputConf },
        { &Midi_MuteOutputConf, r.midiMuteOutputConf },
        { &Globals_KitReloadOnKitChange, r.kitReloadOnKitChange },
        { &Globals_QuantizedLiveRecord, r.quantizedLiveRecord },
        { &Globals_VoiceMuteFromMainMask, r.trackMuteFromMainMask },
        { &Globals_VoiceMuteFromFxMask, r.trackMuteFromFxMask },
    };
    for (const auto& [id, value] : fields)
        setValueFromMachine (*id, value, true);
    // Track channels are an array in the record, so they are filled by index: midiChannel[12] goes
    // to Midi_TrackFxChannel.
    for (int i = 0; i < 13; ++i)
        setValueFromMachine (*trackChannelIds[i], r.midiChannel[i], true);
    return true;
}
} // namespace Korrim
