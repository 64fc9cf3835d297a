#pragma once

// The host records the serializer fills from the current storage images and the data objects read.
// Callers clear a record before it is filled; what the serializer does not write stays zero.

#include "brenvik_storage/BrenvikParameterTable.h"
#include "brenvik_storage/BrenvikStorageRecords.h"

#include <array>
#include <cstdint>

namespace Brenvik
{

struct ModulationAssignment
{
    std::int16_t amount;      // scaled by 256
    std::uint8_t destination; // sound record slot
};

struct SoundRecord
{
    std::uint32_t tags;
    char name[nameLength];
    std::int16_t params[numRecordSlots];
    std::int8_t machineType;
    std::int8_t velocityVolMode;
    std::int8_t envResetMask; // bit 0 amp, bit 1 filter envelope restart
    ModulationAssignment modulation[4];
    SampleSlotInfo sample;
};

struct FxRecord
{
    std::int16_t params[numRecordSlots];
};

struct MidiTrackRecord
{
    std::int16_t params[numRecordSlots];
    std::int32_t value;
};

struct KitRecord
{
    char name[nameLength];
    std::int16_t trackLevel[numTracks];
    SoundRecord sounds[numTracks];
    FxRecord fx;
    MidiTrackRecord midiTracks[numTracks];
    std::int16_t track_mute_from_main_mask;
    std::int16_t track_mute_from_fx_mask;
};

struct SettingsRecord
{
    std::int32_t globalTempo;
    std::int32_t patternTempoEnabled;
    std::int32_t activeTrack;
    std::int32_t activeParamPage;
    std::int32_t activeScalePage;
    std::int32_t activeBank;
    std::int32_t activePattern;
    std::int32_t trackMuteMask;
    std::int32_t trackSoloMask; // always 0 after reading
    std::int32_t midiTurboSpeed;
    std::int32_t gridMode;
    std::int32_t clickEnabled;
    std::int32_t clickNumerator;
    std::int32_t clickDenominator;
    std::int32_t clickPreroll;
    std::int32_t clickVolume;
    std::int32_t clickTonalEnabled;
    std::int32_t clickPitch;
    std::int32_t midiAutoChannel;
    std::int32_t midiChannel[17]; // 8 audio tracks, 8 MIDI tracks, then FX_TRACK
    std::int32_t midiProgramChangeRxChannel;
    std::int32_t midiProgramChangeTxChannel;
    std::int32_t midiOutPortCfg;
    std::int32_t midiThruPortCfg;
    std::int32_t midiInputFilter;
    std::int32_t midiOutputFilter;
    std::int32_t midiEncoderOutputType;
    std::int32_t midiSyncIn;
    std::int32_t midiSyncOut;
    std::int32_t midiTransportIn;
    std::int32_t midiTransportOut;
    std::int32_t midiProgramChangeIn;
    std::int32_t midiProgramChangeOut;
    std::int32_t midiNoteInputEnabled;
    std::int32_t midiParamInputEnabled;
    std::int32_t midiNoteOutputConf;
    std::int32_t midiEncoderOutputConf;
    std::int32_t midiMuteOutputConf;
    std::int32_t midiOutputToTrkChannel;
    std::int32_t quantizedLiveRecord;
    std::int32_t stepRecordMode;
    SampleSlotInfo sampleSlots[numSampleSlots];
    std::int32_t samplerSource;
    std::int32_t samplerThreshold;
    std::int32_t samplerMonitor;
    std::int32_t prePostMode;        // high nibble of the stored byte
    std::int32_t internalOutputMode; // its low nibble
    std::int32_t usb_to_main_volume;
    std::int32_t track_mute_from_main_mask;
    std::int32_t track_mute_from_fx_mask;
};

/** Storage parameter index to record slot: the identity for sounds and MIDI tracks (0..32). */
inline constexpr std::array<std::uint8_t, 33> soundSlotByStorageIndex = []
{
    std::array<std::uint8_t, 33> slots {};
    for (std::size_t k = 0; k < slots.size(); ++k)
        slots[k] = static_cast<std::uint8_t> (k);
    return slots;
}();
inline constexpr std::array<std::uint8_t, 33> midiTrackSlotByStorageIndex = soundSlotByStorageIndex;

/** FX storage index j to FX record slot: 0 for j = 0, j + 8 for j = 1..26. */
inline constexpr std::array<std::uint8_t, 27> fxSlotByStorageIndex = []
{
    std::array<std::uint8_t, 27> slots {};
    for (std::size_t j = 1; j < slots.size(); ++j)
        slots[j] = static_cast<std::uint8_t> (j + 8);
    return slots;
}();

/** The sample of a sound or slot that references none. */
inline constexpr SampleSlotInfo noSample { 0xFFFFFFFFu, 0, 0, 0 };

} // namespace Brenvik
