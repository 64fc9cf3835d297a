/*
 * Holds the host-side counterparts of the packed storage records, with natural alignment and often
 * wider fields. Values that storage keeps by slot are kept here by parameter number, so the two
 * sides differ in order as well as size and have to be transferred field by field. A kit nests its
 * sounds, effect block, MIDI tracks, voice configuration and macros, while the project settings
 * stand alone. A few records made up of single bytes are reused from the storage header unchanged.
 */
#pragma once

// The decoded records the FM storage readers fill for the data objects: host values, checked,
// destination slots turned into sound parameter numbers. Callers hand the readers zeroed records.

#include "faltrum_storage/FaltrumParameterTable.h"
#include "faltrum_storage/FaltrumStorageRecords.h"

#include <cstdint>

namespace Faltrum
{

// Storage keeps the destination as a one-byte slot. Slot 2, for example, is parameter 9 in
// soundSlotToParam, and a slot outside 0 to 76 gives 0, the same value as no destination.
struct modEntry_t
{
    std::int16_t depth;
    std::int16_t destination; // sound parameter number, 0 for none
};

struct modBlock_t
{
    modEntry_t entries[4];
};

struct arpPattern_t
{
    std::uint8_t length;
    std::uint16_t mask;
    std::int8_t notes[16];
};

struct sound_t
{
    std::uint32_t tags;
    char name[nameLength];
    // Storage has 80 slots but there are only 77 numbers, so slots 77 to 79 have no element here.
    // Slot 4 belongs at params[10], not params[4].
    std::int16_t params[numBlockNumbers]; // by sound parameter number, stored form
    std::int8_t keyScalingA;
    std::int8_t keyScalingB1;
    std::int8_t keyScalingB2;
    std::int8_t velocityVolMode;
    std::int8_t envResetMask;
    std::int8_t filterKeytracking1;
    std::int8_t filterKeytracking2;
    std::int8_t pitchbend_depth;
    std::int8_t transpose;
    // The five blocks do not form an array, because velocityReserved lies between the first and
    // the second. Select one with modulationBlock() and not by stepping a pointer from this
    // member.
    modBlock_t velocity;
    std::int32_t velocityReserved; // always 0
    modBlock_t pitchBend;
    modBlock_t modWheel;
    modBlock_t breath;
    modBlock_t aftertouch;
    std::int8_t defaultArpMode;
    std::int8_t defaultArpSpeed;
    std::int8_t defaultArpRange;
    std::int8_t defaultArpNoteLen;
    arpPattern_t arpPattern;
    std::int32_t defaultRecord; // 1 only in the default sound
    std::int32_t playMode;
    std::int32_t mono_note_priority;
    // Unsigned here but signed in storage: the byte 0x80 is -128 there and 128 here.
    std::uint8_t portamentoAmount;
    std::int32_t portamentoType;
    std::int32_t portamentoStyle;
    std::int32_t portamentoSlope;
    std::int32_t portamentoGating;
};

enum modSource_t
{
    // These values double as indices into soundStorage_v4_t::modulation, from velocity at 0 to
    // aftertouch at 4, so the order is tied to the storage format and numModSources comes out as
    // 5.
    modVelocity,
    modPitchBend,
    modModWheel,
    modBreath,
    modAftertouch,
    numModSources
};

/** The modulation block of a source, in the storage order. */
modBlock_t& modulationBlock (sound_t& sound, int source);
const modBlock_t& modulationBlock (const sound_t& sound, int source);

struct fxParams_t
{
    // Sized like the sound block although fxSlotToParam reaches no number above 47; effect slot 1,
    // for instance, is number 17.
    std::int16_t params[numBlockNumbers]; // by effect parameter number
};

struct midiTrack_t
{
    std::int16_t params[numBlockNumbers]; // by MIDI track parameter number
    std::int32_t value;                   // from offset 164 of the record
};

struct macro_t
{
    char name[nameLength];
    std::uint8_t byte;
    modEntry_t entries[4];
};

struct kitMacros_t
{
    std::uint8_t settings;
    std::uint8_t cc[numMacros];
    macro_t macros[numMacros];
};

struct kit_t
{
    char name[nameLength];
    std::int16_t trackLevel[numTracks];
    sound_t sounds[numTracks];
    fxParams_t fxParams;
    midiTrack_t midiTracks[numTracks];
    // The storage type serves as the decoded type because it holds nothing but single bytes, which
    // have no byte order.
    kitVoiceConfigStorage_t voiceConfig;
    std::int16_t track_mute_from_main_mask;
    std::int16_t track_mute_from_fx_mask;
    kitMacros_t macros;
};

struct patternStartParams_t
{
    std::int8_t pattern;
    std::int8_t patternIncrement;
};

struct noteTrigIntParams_t
{
    std::int8_t track;
    std::int8_t note;
    std::int8_t noteIncrement;
    std::int8_t soundSlot;
    std::int8_t soundSlotIncrementNote;
    std::int8_t fixedVelocity;
    std::int8_t soundSlotIncrementVel;
};

struct noteTrigExtParams_t
{
    std::int8_t channel;
    std::int8_t note;
    std::int8_t noteIncrement;
    std::int8_t fixedVelocity;
};

/** A decoded multi-map entry, 11 bytes as stored; parameter bytes its function does not use are 0. */
struct multiMapEntry_t
{
    std::uint8_t first;
    std::int8_t rangeLen;
    std::int8_t function;
    union
    {
        // The largest view, which fixes the union at 8 bytes. The function field tells which named
        // view applies: 1 pattern start, 2 internal note, 3 external note. With function 2,
        // params[3] and soundSlot are the same byte.
        std::int8_t params[8];
        patternStartParams_t patternStartParams;
        noteTrigIntParams_t noteTrigIntParams;
        noteTrigExtParams_t noteTrigExtParams;
    };
};

struct settingsModBlock_t
{
    modEntry_t entries[4];
    std::int8_t tracks[4];
};

struct projectSettings_t
{
    std::int32_t globalTempo;
    std::int32_t patternTempoEnabled;
    std::int32_t activeTrack;
    std::int32_t activeParamPage;
    std::int32_t activeScalePage;
    std::int32_t activeBank;
    std::int32_t activePattern;
    std::int32_t trackMuteMask;
    std::int32_t trackSoloMask;
    std::int32_t midiTurboSpeed;
    std::int32_t gridMode;
    std::int32_t clickEnabled;
    std::int32_t clickNumerator;
    std::int32_t clickDenominator;
    std::int32_t clickPreroll;
    std::int32_t clickVolume;
    std::int32_t clickTonalEnabled;
    std::int32_t clickPitch;
    std::int32_t midiFxChannel;
    std::int32_t midiAutoChannel;
    std::int32_t midiChannel[8];
    std::int32_t midiProgramChangeRxChannel;
    std::int32_t midiProgramChangeTxChannel;
    std::int32_t midiChannel_MultiMap;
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
    std::int32_t midiExtKbOutputConf;
    std::int32_t midiEncoderOutputConf;
    std::int32_t midiMuteOutputConf;
    std::int32_t midiAnalogOutputConf;
    std::int32_t midiOutputToTrkChannel;
    std::int32_t midiMode;
    std::int32_t lastSelectedTrack;
    std::int32_t quantizedLiveRecord;
    std::int32_t stepRecordMode;
    std::int32_t internal_output_mode;
    std::int32_t usb_to_main_volume;
    std::int32_t track_mute_from_main_mask;
    std::int32_t track_mute_from_fx_mask;
    multiMapEntry_t multiMapEntries[8][128];
    std::int32_t multiMapSlot;
    std::int32_t multiMapOctave;
    std::int32_t multiMapEnabled;
    std::int32_t midiExtEnabled;
    std::int32_t midiExtSlot;
    midiExtSettingsStorage_t midiExtSettings[8];
    std::int32_t pitchModTarget;
    settingsModBlock_t modulation[2];
    std::int32_t masterTune;
};

// Three leading bytes plus the 8-byte union make 11. A wider member in one of the views would add
// size or padding and fail here.
static_assert (sizeof (multiMapEntry_t) == 11, "decoded multi-map entry");

} // namespace Faltrum
