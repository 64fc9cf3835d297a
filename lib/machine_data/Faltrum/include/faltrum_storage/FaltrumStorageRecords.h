/*
 * Defines byte-exact images of the kit, sound, effect, MIDI track, voice and settings records,
 * plus unions that let one buffer be seen as raw bytes, as a version word or as the newest record.
 * Received bytes are converted into such a union, upgraded in place according to the version word,
 * and then read through the newest view. Packing to one byte removes all padding, so multi-byte
 * fields may sit at odd addresses and should be accessed through the struct, not through a plain
 * pointer or reference to the field. The assertions at the end pin the offsets, so an inserted or
 * resized field stops the build.
 */
#pragma once

// The FM synthesizer's storage records as the instrument lays them out (big-endian on the device,
// host order after conversion). Every offset is part of the format.

#include <cstddef>
#include <cstdint>

namespace Faltrum
{

// Compared in host order: on the device the bytes run BE EF BA CE, and they equal this constant
// only after conversion.
constexpr std::uint32_t soundMagic = 0xBEEFBACE;
constexpr std::uint32_t soundEndMagic = 0xBACEF00C;
constexpr int nameLength = 16;
constexpr int numTracks = 4;
// Room in the record, not the number of parameters: soundSlotToParam covers 77 of these 80 slots.
constexpr int numSoundSlots = 80;
// fxSlotToParam covers the first 33 of these slots, which leaves 15 without a parameter.
constexpr int numFxSlots = 48;
// midiSlotToParam covers the first 41 of these slots.
constexpr int numMidiSlots = 80;
constexpr int numMacros = 8;

#pragma pack(push, 1)

/** One modulation assignment: a depth in stored form and a destination slot of the sound slot table. */
struct modStorageEntry_t
{
    std::int16_t depth;
    // Follows the 16-bit depth directly, so an entry takes 3 bytes and the depth of every second
    // entry in a block starts at an odd distance from the block's start.
    std::uint8_t slot;
};

struct modStorageBlock_t
{
    modStorageEntry_t entries[4];
};

/** The arpeggiator pattern: length, step mask, one note offset per step. */
struct arpPatternStorage_t
{
    std::uint8_t length;
    // Sits one byte into the pattern, at offset 255 of a sound. Without packing it would move to
    // the next even offset and the pattern would grow from 19 to 20 bytes.
    std::uint16_t mask;
    std::uint8_t notes[16];
};

// The record opens and closes with a magic number around a fixed 302 bytes. The same struct is
// embedded four times in a kit, so a change in its size also moves everything behind the sounds
// there.
struct soundStorage_v4_t
{
    std::uint32_t magic;
    std::uint32_t version;
    std::uint32_t tags;
    char name[nameLength];
    // 80 slots of 2 bytes fill offsets 28 to 187, which puts velocityVolMode at 188.
    std::int16_t slots[numSoundSlots];
    std::int8_t velocityVolMode;
    std::int8_t envResetMask;
    // Five blocks of four 3-byte entries take 60 bytes, from offset 190 up to defaultArpMode at
    // 250. The index is a modSource_t value.
    modStorageBlock_t modulation[5]; // velocity, pitch bend, mod wheel, breath, aftertouch
    std::int8_t defaultArpMode;
    std::int8_t defaultArpSpeed;
    std::int8_t defaultArpRange;
    std::int8_t defaultArpNoteLen;
    arpPatternStorage_t arpPattern;
    std::uint8_t unnamed;
    std::int8_t keyScalingA;
    std::int8_t keyScalingB1;
    std::int8_t keyScalingB2;
    std::int8_t filterKeytracking1;
    std::int8_t filterKeytracking2;
    std::int8_t pitchbend_depth;
    std::int8_t transpose;
    std::int8_t playMode;
    std::int8_t mono_note_priority;
    std::int8_t portamentoAmount;
    std::int8_t portamentoType;
    std::int8_t portamentoStyle;
    std::int8_t portamentoSlope;
    std::int8_t portamentoGating;
    // Fills offsets 288 to 297 so that the end magic lands at 298. A new field taken from here has
    // to shrink this array by its own size.
    std::uint8_t reserved[10];
    std::uint32_t endMagic;
};

// Just the leading words, so the version can be examined before the layout of the rest is known.
struct soundStorageHeader_t
{
    std::uint32_t magic;
    std::uint32_t version;
};

union soundStorageContainer_t
{
    // Version 4 is the largest sound at 302 bytes; the older sizes of 282 and 283 fit as well,
    // which is what allows an upgrade within the same buffer.
    std::uint8_t raw[302];
    soundStorageHeader_t header;
    soundStorage_v4_t v4;
};

struct fxSetupStorage_v1_t
{
    std::uint32_t version;
    // 4 bytes of version plus 48 slots of 2 bytes end at offset 100, where the unread bytes begin.
    std::int16_t slots[numFxSlots];
    std::uint8_t unread[8];
};

union fxSetupStorageContainer_t
{
    std::uint8_t raw[108];
    // Overlays the first field of v1, so both names give the same word.
    std::uint32_t version;
    fxSetupStorage_v1_t v1;
};

struct midiTrackStorage_t
{
    std::uint32_t version;
    std::int16_t slots[numMidiSlots];
    // Comes after all 80 slots, at 4 + 160 = 164, and is not itself a slot with a parameter
    // number.
    std::int16_t value;
    std::uint8_t unread[6];
};

struct voicePerTrackStorage_t
{
    std::int8_t lockedVoices;
    std::int8_t unison;
    std::int8_t unisonSpread;
    std::int8_t layer;
    std::int8_t voice_reuse;
};

/** The kit's voice allocation; also the payload of TlAsyncKitVoiceConfigData. */
struct kitVoiceConfigStorage_t
{
    std::int8_t voiceSteal;
    // One byte of voiceSteal and four tracks of 5 bytes give 21, so track t starts at offset 1 +
    // 5t; track 2 is at 11.
    voicePerTrackStorage_t voicePerTrack[numTracks];
};

struct macroStorage_t
{
    char name[nameLength];
    std::uint8_t byte;
    // Begins at offset 17, after the 16 name bytes and the single byte, and ends the macro at 29
    // bytes.
    modStorageEntry_t entries[4];
};

struct kitMacroStorage_t
{
    std::uint8_t settings;
    std::uint8_t cc[numMacros];
    // Macro i starts at 9 + 29i within this block; the last one, i = 7, starts at 212 and ends at
    // 241.
    macroStorage_t macros[numMacros];
};

// Each nested sound, effect block and MIDI track carries its own version word in addition to the
// kit's. The odd 21-byte voice configuration puts every 16-bit field behind it at an odd offset,
// starting with the main mute mask at 2053.
struct kitStorage_v7_t
{
    std::uint32_t version;
    char name[nameLength];
    std::int16_t trackLevel[numTracks];
    // Sound t starts at 28 + 302t, so the fourth is at 934 and the effect block follows at 1236.
    soundStorage_v4_t sounds[numTracks];
    fxSetupStorage_v1_t fx;
    midiTrackStorage_t midiTracks[numTracks];
    kitVoiceConfigStorage_t voiceConfig;
    std::int16_t track_mute_from_main_mask;
    std::int16_t track_mute_from_fx_mask;
    kitMacroStorage_t macros;
};

union kitStorageContainer_t
{
    // Larger than the 2298 bytes of a version 7 kit by 262, so the size of the union is set by
    // this array and not by the v7 view.
    std::uint8_t raw[2560];
    std::uint32_t version;
    kitStorage_v7_t v7;
};

/** One trigger of the MIDI multi-map; the parameter bytes depend on the function. */
struct multiMapStorageEntry_t
{
    std::uint8_t first;
    std::int8_t rangeLen;
    std::int8_t function; // 0 none, 1 pattern start, 2 internal note trig, 3 external note trig
    // Eight bytes are stored whatever the function is, which keeps entries at a fixed 11 bytes and
    // lets them be indexed directly.
    std::int8_t params[8];
};

struct midiExtSettingsStorage_t
{
    std::int8_t channel;
    std::int8_t octave;
    std::int8_t ccParams[16];
    std::int8_t ccValues[16];
    std::int8_t keyboardOutputConf;
    std::int8_t userKnobsOutputConf;
    std::int8_t dataKnobsOutputConf;
    std::int8_t mwpbOutputConf;
    std::int8_t transportOutputConf;
};

struct settingsModStorageBlock_t
{
    modStorageEntry_t entries[4];
    std::int8_t tracks[4];
};

// Mostly single bytes, with 16-bit fields in between that must be swapped individually. The order
// follows the format and not the subject, so related fields such as the output configurations are
// spread across the record.
struct projectSettingsStorage_v5_t
{
    std::uint32_t version;
    // Unsigned, unlike the other 16-bit fields of this record, so values above 32767 stay positive
    // when widened.
    std::uint16_t globalTempo;
    std::int8_t patternTempoEnabled;
    std::int8_t activeTrack;
    std::int8_t activeParamPage;
    std::int8_t activeScalePage;
    std::int8_t activeBank;
    std::int8_t activePattern;
    std::int16_t trackMuteMask;
    std::int16_t trackSoloMask;
    std::int8_t midiTurboSpeed;
    std::int8_t gridMode;
    std::int8_t clickEnabled;
    std::int8_t clickNumerator;
    std::int8_t clickDenominator;
    std::int8_t clickPreroll;
    std::int8_t clickVolume;
    std::int8_t clickTonalEnabled;
    std::int8_t clickPitch;
    std::int8_t midiFxChannel;
    std::int8_t midiAutoChannel;
    std::int8_t midiChannel[8];
    std::int8_t midiProgramChangeRxChannel;
    std::int8_t midiProgramChangeTxChannel;
    std::int8_t midiChannel_MultiMap;
    std::int8_t midiOutPortCfg;
    std::int8_t midiThruPortCfg;
    std::int8_t midiInputFilter;
    std::int8_t midiOutputFilter;
    std::int8_t midiEncoderOutputType;
    std::int8_t midiSyncIn;
    std::int8_t midiSyncOut;
    std::int8_t midiTransportIn;
    std::int8_t midiTransportOut;
    std::int8_t midiProgramChangeIn;
    std::int8_t midiProgramChangeOut;
    std::int8_t midiNoteInputEnabled;
    std::int8_t midiParamInputEnabled;
    // The digits in this name and the other unread names are the offset of the first byte. These
    // bytes hold the place of the fields after them: midiNoteOutputConf must stay at 53.
    std::uint8_t unread51[2];
    std::int8_t midiNoteOutputConf;
    std::uint8_t unread54;
    std::int8_t midiEncoderOutputConf;
    std::int8_t midiMuteOutputConf;
    std::int8_t midiAnalogOutputConf;
    std::int8_t midiOutputToTrkChannel;
    std::int8_t midiMode;
    std::int8_t lastSelectedTrack;
    std::uint8_t unread61;
    std::int8_t quantizedLiveRecord;
    std::int8_t internal_output_mode;
    std::int16_t track_mute_from_main_mask;
    std::int16_t track_mute_from_fx_mask;
    std::int8_t usb_to_main_volume;
    // 8 maps of 128 entries of 11 bytes take 11264 bytes, which is nearly the whole record. Entry
    // e of map m is at 69 + 1408m + 11e, so the first entry of map 1 is at 1477.
    multiMapStorageEntry_t multiMapEntries[8][128];
    std::int8_t multiMapSlot;
    std::int8_t multiMapOctave;
    std::int8_t multiMapEnabled;
    std::int8_t midiExtEnabled;
    std::int8_t midiExtSlot;
    // Eight blocks of 39 bytes fill 11338 to 11649, right up to pitchModTarget.
    midiExtSettingsStorage_t midiExtSettings[8];
    std::int8_t pitchModTarget;
    settingsModStorageBlock_t modulation[2];
    std::int8_t midiExtKbOutputConf;
    // A 16-bit field between two single bytes, at 11684; its neighbours are copied while this one
    // is swapped.
    std::int16_t masterTune;
    std::int8_t stepRecordMode;
    // Brings the record to 11776 bytes: 11687 + 89. A field added in front of it has to be taken
    // out of this count.
    std::uint8_t reserved[89];
};

#pragma pack(pop)

static_assert (sizeof (modStorageEntry_t) == 3, "sound layout");
static_assert (sizeof (arpPatternStorage_t) == 19, "sound layout");
static_assert (offsetof (soundStorage_v4_t, version) == 4, "sound layout");
static_assert (offsetof (soundStorage_v4_t, tags) == 8, "sound layout");
static_assert (offsetof (soundStorage_v4_t, name) == 12, "sound layout");
static_assert (offsetof (soundStorage_v4_t, slots) == 28, "sound layout");
static_assert (offsetof (soundStorage_v4_t, velocityVolMode) == 188, "sound layout");
static_assert (offsetof (soundStorage_v4_t, envResetMask) == 189, "sound layout");
static_assert (offsetof (soundStorage_v4_t, modulation) == 190, "sound layout");
static_assert (offsetof (soundStorage_v4_t, defaultArpMode) == 250, "sound layout");
static_assert (offsetof (soundStorage_v4_t, defaultArpNoteLen) == 253, "sound layout");
static_assert (offsetof (soundStorage_v4_t, arpPattern) == 254, "sound layout");
// The sum gives the position within the whole sound, 254 + 1, since offsetof on the nested struct
// counts from the pattern's own start.
static_assert (offsetof (soundStorage_v4_t, arpPattern) + offsetof (arpPatternStorage_t, mask) == 255, "sound layout");
static_assert (offsetof (soundStorage_v4_t, arpPattern) + offsetof (arpPatternStorage_t, notes) == 257, "sound layout");
static_assert (offsetof (soundStorage_v4_t, unnamed) == 273, "sound layout");
static_assert (offsetof (soundStorage_v4_t, keyScalingA) == 274, "sound layout");
static_assert (offsetof (soundStorage_v4_t, keyScalingB2) == 276, "sound layout");
static_assert (offsetof (soundStorage_v4_t, filterKeytracking1) == 277, "sound layout");
static_assert (offsetof (soundStorage_v4_t, filterKeytracking2) == 278, "sound layout");
static_assert (offsetof (soundStorage_v4_t, pitchbend_depth) == 279, "sound layout");
static_assert (offsetof (soundStorage_v4_t, transpose) == 280, "sound layout");
static_assert (offsetof (soundStorage_v4_t, playMode) == 281, "sound layout");
static_assert (offsetof (soundStorage_v4_t, mono_note_priority) == 282, "sound layout");
static_assert (offsetof (soundStorage_v4_t, portamentoAmount) == 283, "sound layout");
static_assert (offsetof (soundStorage_v4_t, portamentoGating) == 287, "sound layout");
static_assert (offsetof (soundStorage_v4_t, reserved) == 288, "sound layout");
static_assert (offsetof (soundStorage_v4_t, endMagic) == 298, "sound layout");
static_assert (sizeof (soundStorage_v4_t) == 302, "sound layout");
// Fails if a view outgrows the raw array, as the union would then take the size of that view.
static_assert (sizeof (soundStorageContainer_t) == 302, "sound layout");

static_assert (offsetof (fxSetupStorage_v1_t, slots) == 4, "effect layout");
static_assert (offsetof (fxSetupStorage_v1_t, unread) == 100, "effect layout");
static_assert (sizeof (fxSetupStorage_v1_t) == 108, "effect layout");
static_assert (sizeof (fxSetupStorageContainer_t) == 108, "effect layout");
static_assert (offsetof (midiTrackStorage_t, slots) == 4, "MIDI track layout");
static_assert (offsetof (midiTrackStorage_t, value) == 164, "MIDI track layout");
static_assert (sizeof (midiTrackStorage_t) == 172, "MIDI track layout");
static_assert (sizeof (kitVoiceConfigStorage_t) == 21, "voice layout");
static_assert (offsetof (kitVoiceConfigStorage_t, voicePerTrack) == 1 && sizeof (voicePerTrackStorage_t) == 5, "voice layout");
static_assert (offsetof (macroStorage_t, entries) == 17, "macro layout");
static_assert (sizeof (macroStorage_t) == 29, "macro layout");
static_assert (offsetof (kitMacroStorage_t, cc) == 1, "macro layout");
static_assert (offsetof (kitMacroStorage_t, macros) == 9, "macro layout");
static_assert (sizeof (kitMacroStorage_t) == 241, "macro layout");

static_assert (offsetof (kitStorage_v7_t, name) == 4, "kit layout");
static_assert (offsetof (kitStorage_v7_t, trackLevel) == 20, "kit layout");
static_assert (offsetof (kitStorage_v7_t, sounds) == 28, "kit layout");
static_assert (offsetof (kitStorage_v7_t, fx) == 1236, "kit layout");
static_assert (offsetof (kitStorage_v7_t, midiTracks) == 1344, "kit layout");
static_assert (offsetof (kitStorage_v7_t, voiceConfig) == 2032, "kit layout");
static_assert (offsetof (kitStorage_v7_t, track_mute_from_main_mask) == 2053, "kit layout");
static_assert (offsetof (kitStorage_v7_t, track_mute_from_fx_mask) == 2055, "kit layout");
static_assert (offsetof (kitStorage_v7_t, macros) == 2057, "kit layout");
// Adds up as 28 bytes of header, 1208 of sounds, 108 of effects, 688 of MIDI tracks, 21 of voices,
// 4 of masks and 241 of macros.
static_assert (sizeof (kitStorage_v7_t) == 2298, "kit layout");
static_assert (sizeof (kitStorageContainer_t) == 2560, "kit layout");

static_assert (sizeof (multiMapStorageEntry_t) == 11, "settings layout");
static_assert (sizeof (midiExtSettingsStorage_t) == 39, "settings layout");
static_assert (sizeof (settingsModStorageBlock_t) == 16, "settings layout");
static_assert (offsetof (projectSettingsStorage_v5_t, globalTempo) == 4, "settings layout");
static_assert (offsetof (projectSettingsStorage_v5_t, activePattern) == 11, "settings layout");
static_assert (offsetof (projectSettingsStorage_v5_t, trackMuteMask) == 12, "settings layout");
static_assert (offsetof (projectSettingsStorage_v5_t, trackSoloMask) == 14, "settings layout");
static_assert (offsetof (projectSettingsStorage_v5_t, midiTurboSpeed) == 16, "settings layout");
static_assert (offsetof (projectSettingsStorage_v5_t, clickPitch) == 24, "settings layout");
static_assert (offsetof (projectSettingsStorage_v5_t, midiChannel) == 27, "settings layout");
static_assert (offsetof (projectSettingsStorage_v5_t, midiProgramChangeRxChannel) == 35, "settings layout");
static_assert (offsetof (projectSettingsStorage_v5_t, midiParamInputEnabled) == 50, "settings layout");
static_assert (offsetof (projectSettingsStorage_v5_t, midiNoteOutputConf) == 53, "settings layout");
static_assert (offsetof (projectSettingsStorage_v5_t, midiEncoderOutputConf) == 55, "settings layout");
static_assert (offsetof (projectSettingsStorage_v5_t, midiMode) == 59, "settings layout");
static_assert (offsetof (projectSettingsStorage_v5_t, lastSelectedTrack) == 60, "settings layout");
static_assert (offsetof (projectSettingsStorage_v5_t, quantizedLiveRecord) == 62, "settings layout");
static_assert (offsetof (projectSettingsStorage_v5_t, track_mute_from_main_mask) == 64, "settings layout");
static_assert (offsetof (projectSettingsStorage_v5_t, track_mute_from_fx_mask) == 66, "settings layout");
static_assert (offsetof (projectSettingsStorage_v5_t, usb_to_main_volume) == 68, "settings layout");
static_assert (offsetof (projectSettingsStorage_v5_t, multiMapEntries) == 69, "settings layout");
static_assert (sizeof (projectSettingsStorage_v5_t::multiMapEntries[0]) == 1408, "settings layout");
static_assert (offsetof (projectSettingsStorage_v5_t, multiMapSlot) == 11333, "settings layout");
static_assert (offsetof (projectSettingsStorage_v5_t, multiMapOctave) == 11334, "settings layout");
static_assert (offsetof (projectSettingsStorage_v5_t, multiMapEnabled) == 11335, "settings layout");
static_assert (offsetof (projectSettingsStorage_v5_t, midiExtEnabled) == 11336, "settings layout");
static_assert (offsetof (projectSettingsStorage_v5_t, midiExtSlot) == 11337, "settings layout");
static_assert (offsetof (projectSettingsStorage_v5_t, midiExtSettings) == 11338, "settings layout");
static_assert (offsetof (projectSettingsStorage_v5_t, pitchModTarget) == 11650, "settings layout");
static_assert (offsetof (projectSettingsStorage_v5_t, modulation) == 11651, "settings layout");
// Checks where the second modulation block starts, 16 bytes after the first at 11651.
static_assert (offsetof (projectSettingsStorage_v5_t, modulation) + sizeof (settingsModStorageBlock_t) == 11667, "settings layout");
static_assert (offsetof (projectSettingsStorage_v5_t, midiExtKbOutputConf) == 11683, "settings layout");
static_assert (offsetof (projectSettingsStorage_v5_t, masterTune) == 11684, "settings layout");
static_assert (offsetof (projectSettingsStorage_v5_t, stepRecordMode) == 11686, "settings layout");
static_assert (offsetof (projectSettingsStorage_v5_t, reserved) == 11687, "settings layout");
static_assert (sizeof (projectSettingsStorage_v5_t) == 11776, "settings layout");

} // namespace Faltrum
