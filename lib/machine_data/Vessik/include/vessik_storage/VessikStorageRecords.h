/*
 * Describes byte for byte the records an instrument stores or exchanges, so raw memory can be
 * viewed through typed structures. Small packed pieces such as modulation, setup bytes and
 * performance blocks build up sounds, effect setups and CV setups, and a kit nests one fixed
 * version of each. The unions overlay the versions of one kind, so the version has to be settled
 * before a versioned member is used. Multi-byte fields give usable numbers only once their byte
 * order matches the host. The static assertions near the end pin sizes and offsets, so a layout
 * edit that breaks them stops the build.
 */
#pragma once

// The synthesizers' storage records in every version, as the instrument keeps them: packed, no
// padding, multi-byte fields big-endian on the instrument and little-endian in host order.

#include <cstddef>
#include <cstdint>

namespace Vessik
{

// Versions 3 to 5 of a sound carry this word at offset 0, where older versions keep params[0] and
// params[1]. In little-endian order an older record shows the same word only if those two
// parameters are 0xBABA and 0xBEEF.
constexpr std::uint32_t soundMagic = 0xBEEFBABA;
constexpr std::uint32_t soundEndMagic = 0xBABEFACE;

constexpr int numSoundTracks = 4;
constexpr int numSoundParams = 104;   // version 5
// Sizes several old layouts at once, so changing it moves fields in sound, effect, CV and kit
// versions together. 112 words take 224 bytes, which is why the version of an early sound sits at
// offset 224.
constexpr int numLegacyParams = 112;  // sounds up to version 4, effect and CV setups up to versions 2 and 3
constexpr int numFxParams = 76;       // effect setup versions 3 and 4
constexpr int numCvParams = 72;       // CV setup versions 4 and 5
constexpr int numModDestinations = 5; // A to E
constexpr int numPerfParamsV0 = 10;   // kits up to version 7
constexpr int numPerfParams = 12;     // kits from version 8: macros A to J, IN1, IN2
constexpr int numMultiMapEntries = 128;
constexpr int numCvOutputs = 4;
constexpr int numRealtimeTracks = 6;

// Parameter slots meaning "no destination" in each kind of record.
constexpr int soundNoneSlot = 96;
// These slots lie inside the parameter arrays (73 of 76, 68 of 72), so a bounds check against the
// parameter count does not catch them; "no destination" needs its own comparison, with the
// constant of the right record kind.
constexpr int fxNoneSlot = 73;
constexpr int cvNoneSlot = 68;

#pragma pack(push, 1)

// Only depth needs its bytes swapped between instrument and host order; track and paramId are
// single bytes and must be left alone.
struct modDestination_t
{
    std::int16_t depth;
    std::int8_t track;
    std::int8_t paramId;
};

struct modSource_t
{
    modDestination_t destinations[numModDestinations];
    // Follows the destinations, so the first 20 bytes of a modSource_t match a modDestinationSet
    // and only the last two bytes differ.
    std::uint8_t value;
    std::int8_t bipolar;
};

struct modDestinationSet
{
    modDestination_t destinations[numModDestinations];
};

/** The modulation of a current sound, effect setup or CV setup, 102 bytes. */
struct modulationBlock_t
{
    // The order of these five members repeats the run from velocityMod to aftertouchMod in the
    // records, which lets one block describe that run at offset 244 of a version 5 sound, 156 of a
    // current effect setup and 148 of a current CV setup. It holds 5 x 5 = 25 depths, its only
    // multi-byte fields. Reordering members here or in a record breaks the match.
    modSource_t velocityMod;
    modDestinationSet pitchBendMod;
    modDestinationSet modWheelMod;
    modDestinationSet breathMod;
    modDestinationSet aftertouchMod;
};

struct soundSetupParameters_t
{
    std::uint8_t oscillatorDrift;
    std::uint8_t portamentoMode;
    std::uint8_t legatoMode;
    std::uint8_t velocityVolMode;
    std::uint8_t resonanceBoost;
    // Pads the setup bytes to 8, so the modulation starts 8 bytes after setupParameters.
    // TlAsyncSoundSetupData carries the five bytes before it but not these.
    std::uint8_t spare[3];
};

// ---- sounds

/** Versions 0 to 2: no magic numbers, the version after the parameter words. */
struct soundStorage_v1_t
{
    std::uint16_t params[numLegacyParams];
    // Lies behind the parameters, at offset 224, whereas versions 3 to 5 have it at offset 4. Code
    // must know which family a record belongs to before it reads the version.
    std::uint32_t version;
    soundSetupParameters_t setupParameters;
    modSource_t velocityMod;
    modDestinationSet pitchBendMod;
    modDestinationSet modWheelMod;
    modDestinationSet breathMod;
    modDestinationSet aftertouchMod;
    char name[16];
};
// Same bytes as version 1 under a distinct type, so that upgrade overloads can be told apart by
// their destination. A pointer to this type still converts to a version 1 pointer, so the compiler
// does not stop a record of the wrong version; the stored version word has to decide.
struct soundStorage_v2_t : soundStorage_v1_t
{
};

/** Versions 3 and 4. */
struct soundStorage_v3_t
{
    // The two magic words and the tags add 12 bytes to the earlier layout, 354 to 366, and the
    // name moves from the end to offset 12.
    std::uint32_t magic;
    std::uint32_t version;
    std::uint32_t tags;
    char name[16];
    std::uint16_t params[numLegacyParams];
    soundSetupParameters_t setupParameters;
    modSource_t velocityMod;
    modDestinationSet pitchBendMod;
    modDestinationSet modWheelMod;
    modDestinationSet breathMod;
    modDestinationSet aftertouchMod;
    std::uint32_t endMagic;
};
struct soundStorage_v4_t : soundStorage_v3_t
{
};

// Eight fewer parameters make the record 16 bytes shorter than versions 3 and 4. Magic, version,
// tags and name stay in place, but everything behind the parameters moves: setupParameters from
// 252 to 236, endMagic from 362 to 346. The version must therefore be known before the end magic
// can be located.
struct soundStorage_v5_t
{
    std::uint32_t magic;
    std::uint32_t version;
    std::uint32_t tags;
    char name[16];
    std::uint16_t params[numSoundParams];
    soundSetupParameters_t setupParameters;
    modSource_t velocityMod;
    modDestinationSet pitchBendMod;
    modDestinationSet modWheelMod;
    modDestinationSet breathMod;
    modDestinationSet aftertouchMod;
    std::uint32_t endMagic;
};

// ---- effect setups

/** Versions 0 to 2. */
struct fxSetupStorage_v1_t
{
    std::uint32_t version;
    std::uint16_t params[numLegacyParams];
    std::uint8_t legacyBytes[8];
};
struct fxSetupStorage_v2_t : fxSetupStorage_v1_t
{
};

// Modulation sources take the place of the eight legacy bytes and the parameters shrink from 112
// to 76 words: 4 + 152 + 102 = 258 bytes.
struct fxSetupStorage_v3_t
{
    std::uint32_t version;
    std::uint16_t params[numFxParams];
    modSource_t velocityMod;
    modDestinationSet pitchBendMod;
    modDestinationSet modWheelMod;
    modDestinationSet breathMod;
    modDestinationSet aftertouchMod;
};

struct fxSetupStorage_v4_t
{
    std::uint32_t version;
    std::uint16_t params[numFxParams];
    modSource_t velocityMod;
    modDestinationSet pitchBendMod;
    modDestinationSet modWheelMod;
    modDestinationSet breathMod;
    modDestinationSet aftertouchMod;
    // Appended at the end, so the version 3 fields keep their offsets. Inside a kit the two bytes
    // still push back whatever follows: cvSetup moves from 1690 to 1692.
    std::uint8_t extra[2];
};

// ---- CV setups

/** Versions 0 to 3. */
struct cvSetupStorage_v1_t
{
    std::uint32_t version;
    std::uint16_t params[numLegacyParams];
    std::uint8_t legacyBytes[8];
};
struct cvSetupStorage_v2_t : cvSetupStorage_v1_t
{
};
// Derives from version 1, not from version 2, so a version 3 pointer does not convert to a version
// 2 pointer although the bytes are laid out alike.
struct cvSetupStorage_v3_t : cvSetupStorage_v1_t
{
};

// The CV counterpart of the effect setup's version 3 layout: 4 + 144 + 102 = 250 bytes, with the
// modulation at 148 instead of 156.
struct cvSetupStorage_v4_t
{
    std::uint32_t version;
    std::uint16_t params[numCvParams];
    modSource_t velocityMod;
    modDestinationSet pitchBendMod;
    modDestinationSet modWheelMod;
    modDestinationSet breathMod;
    modDestinationSet aftertouchMod;
};

struct cvSetupStorage_v5_t
{
    std::uint32_t version;
    std::uint16_t params[numCvParams];
    modSource_t velocityMod;
    modDestinationSet pitchBendMod;
    modDestinationSet modWheelMod;
    modDestinationSet breathMod;
    modDestinationSet aftertouchMod;
    std::uint8_t extra[2];
};

// ---- performance blocks and kits

/** A performance macro: a name and the 22 bytes of a modulation source. */
struct perfParamStorage_v0_t
{
    char name[16];
    // From here on the layout equals modSource_t, so the same field order must be kept in both.
    modDestination_t destinations[numModDestinations];
    std::uint8_t value;
    std::int8_t bipolar;
};

/** The poly and voice-routing bytes after a kit's performance blocks (versions 4 to 10). */
struct kitPolySettings_t
{
    std::int8_t polyGroup;
    std::int8_t polyMode;
    std::int8_t polyLayeringEnabled;
    std::int8_t polyUnisonDetune;
    std::int8_t polyUnisonPanSpread;
    // The masks are signed bytes while kit_t holds them as 32-bit integers. A plain widening
    // extends the sign: 0x80 becomes -128, not 128.
    std::int8_t voiceMuteFromMainMask;
    std::int8_t voiceMuteFromFxMask;
};

// The 32 bytes that open each kit version, which keeps the version at offset 0 and the sounds at
// 32. A macro leaves the fields direct members; moving them to a base class would stop the kits
// from being standard-layout types, which offsetof relies on. trackLevel has six entries but there
// are only four sounds, so the two arrays cannot share a loop limit.
#define VESSIK_KIT_HEAD    \
    std::uint32_t version; \
    char name[16];         \
    std::int16_t trackLevel[6]

/** Version 0 has this layout too. */
struct kitStorage_v1_t
{
    VESSIK_KIT_HEAD;
    soundStorage_v1_t sounds[numSoundTracks];
    fxSetupStorage_v1_t fxSetup;
    cvSetupStorage_v1_t cvSetup;
    perfParamStorage_v0_t perfParams[numPerfParamsV0];
};

struct kitStorage_v2_t
{
    VESSIK_KIT_HEAD;
    soundStorage_v2_t sounds[numSoundTracks];
    fxSetupStorage_v2_t fxSetup;
    cvSetupStorage_v2_t cvSetup;
    perfParamStorage_v0_t perfParams[numPerfParamsV0];
};

// Differs from version 2 only in the CV setup type; the size and all offsets stay the same.
struct kitStorage_v3_t
{
    VESSIK_KIT_HEAD;
    soundStorage_v2_t sounds[numSoundTracks];
    fxSetupStorage_v2_t fxSetup;
    cvSetupStorage_v3_t cvSetup;
    perfParamStorage_v0_t perfParams[numPerfParamsV0];
};

// Must list the same bytes in the same order as kitPolySettings_t, which describes this run as one
// block.
#define VESSIK_KIT_POLY                \
    std::int8_t polyGroup;             \
    std::int8_t polyMode;              \
    std::int8_t polyLayeringEnabled;   \
    std::int8_t polyUnisonDetune;      \
    std::int8_t polyUnisonPanSpread;   \
    std::int8_t voiceMuteFromMainMask; \
    std::int8_t voiceMuteFromFxMask

// Grows by 55 bytes: each of the four sounds gains 12, and the poly bytes add 7. Earlier kits hold
// nothing that could fill the poly bytes.
struct kitStorage_v4_t
{
    VESSIK_KIT_HEAD;
    soundStorage_v3_t sounds[numSoundTracks];
    fxSetupStorage_v2_t fxSetup;
    cvSetupStorage_v3_t cvSetup;
    perfParamStorage_v0_t perfParams[numPerfParamsV0];
    VESSIK_KIT_POLY;
};

struct kitStorage_v5_t
{
    VESSIK_KIT_HEAD;
    soundStorage_v4_t sounds[numSoundTracks];
    fxSetupStorage_v2_t fxSetup;
    cvSetupStorage_v3_t cvSetup;
    perfParamStorage_v0_t perfParams[numPerfParamsV0];
    VESSIK_KIT_POLY;
};

// All three nested kinds change version in this step, so a kit upgrade has to convert each of them
// and cannot copy them over. The kit gets smaller: the sounds lose 4 x 16 bytes, the effect setup
// gains 22 and the CV setup 14, so 2355 becomes 2327.
struct kitStorage_v6_t
{
    VESSIK_KIT_HEAD;
    soundStorage_v5_t sounds[numSoundTracks];
    fxSetupStorage_v3_t fxSetup;
    cvSetupStorage_v4_t cvSetup;
    perfParamStorage_v0_t perfParams[numPerfParamsV0];
    VESSIK_KIT_POLY;
};

struct kitStorage_v7_t
{
    VESSIK_KIT_HEAD;
    soundStorage_v5_t sounds[numSoundTracks];
    fxSetupStorage_v4_t fxSetup;
    cvSetupStorage_v5_t cvSetup;
    perfParamStorage_v0_t perfParams[numPerfParamsV0];
    VESSIK_KIT_POLY;
};

// Two more performance blocks of 38 bytes move polyGroup from 2324 to 2400. A copy of the old tail
// in one piece would land in the new blocks.
struct kitStorage_v8_t
{
    VESSIK_KIT_HEAD;
    soundStorage_v5_t sounds[numSoundTracks];
    fxSetupStorage_v4_t fxSetup;
    cvSetupStorage_v5_t cvSetup;
    perfParamStorage_v0_t perfParams[numPerfParams];
    VESSIK_KIT_POLY;
};

struct kitStorage_v9_t
{
    VESSIK_KIT_HEAD;
    soundStorage_v5_t sounds[numSoundTracks];
    fxSetupStorage_v4_t fxSetup;
    cvSetupStorage_v5_t cvSetup;
    perfParamStorage_v0_t perfParams[numPerfParams];
    VESSIK_KIT_POLY;
    std::int8_t quickPerfSelection;
    std::int8_t perfMuteMode;
};

struct kitStorage_v10_t
{
    VESSIK_KIT_HEAD;
    soundStorage_v5_t sounds[numSoundTracks];
    fxSetupStorage_v4_t fxSetup;
    cvSetupStorage_v5_t cvSetup;
    perfParamStorage_v0_t perfParams[numPerfParams];
    VESSIK_KIT_POLY;
    // Widened from the signed byte of version 9, which moves perfMuteMode from 2408 to 2409. The
    // old value must be converted as a number, so that -1 stays -1; copying the two trailing bytes
    // would merge both fields into one.
    std::int16_t quickPerfSelection;
    std::int8_t perfMuteMode;
};

#undef VESSIK_KIT_HEAD
#undef VESSIK_KIT_POLY

/** The kit's name and poly bytes as the editor sends them; bytes only. */
struct TlAsyncKitSetupData
{
    char name[16];
    std::int8_t polyGroup;
    std::int8_t polyMode;
    std::int8_t polyLayeringEnabled;
    std::int8_t polyUnisonDetune;
    std::int8_t polyUnisonPanSpread;
    std::int8_t voiceMuteFromMainMask;
    std::int8_t voiceMuteFromFxMask;
};

/** A sound's name, tags, setup bytes and modulation as the editor sends and reads them. */
struct TlAsyncSoundSetupData
{
    // Two bytes here put tags at the unaligned offset 2. Byte swapping concerns track, tags and
    // the 25 modulation depths; the name and the setup bytes stay as they are.
    std::uint16_t track;
    std::uint32_t tags;
    char name[16];
    std::uint8_t oscillatorDrift;
    std::uint8_t portamentoMode;
    std::uint8_t legatoMode;
    std::uint8_t velocityVolMode;
    std::uint8_t resonanceBoost;
    modulationBlock_t modulation;
};

// ---- project settings, globals, realtime controllers

struct extMidiControlSettings_t
{
    std::int8_t enabled;
    std::int8_t channel;
    std::int8_t channelVolume;
    // Has no counterpart in projectSettings_t, so the block cannot be copied whole into the
    // decoded structure.
    std::uint8_t spare[9];
    // Unsigned here but signed in projectSettings_t, where a stored 255 turns into -1.
    std::uint8_t ccParams[10];
    std::uint8_t ccValues[10];
};

struct projectSettingsStorage_v5_t
{
    std::uint32_t version;
    std::uint16_t tempo;
    std::int8_t activeEditTrack;
    std::int8_t activePlayTrack;
    std::int8_t activeSynthParamPage;
    std::int8_t activeFxParamPage;
    std::int8_t activeCvParamPage;
    std::int8_t activeScalePage;
    std::int8_t activeBankGroup;
    std::uint8_t trackMuteMask;
    std::int16_t activeSong;
    std::int32_t songMode;
    std::int16_t transpose;
    std::int8_t patternChangeMode;
    std::int8_t midiTurboSpeed;
    std::int8_t globalSlot;
    std::int8_t gridMode;
    std::uint8_t trackKbdTransposeMask;
    std::int8_t multiMapMode;
    std::int8_t multiMapOctave;
    extMidiControlSettings_t extMidiControlSettings;
    // Last byte of the record, at offset 61, although the decoded structure lists it right after
    // the tempo.
    std::int8_t patternTempoEnabled;
};

struct cvSettings_t
{
    std::int32_t type;
    std::int32_t note0;
    // Storage alternates note and volt, while cvOutputSettings_t lists both notes and then both
    // volts. The two structures have equal size, so a block copy would compile and exchange volt0
    // with note1; copy field by field.
    std::int32_t volt0;
    std::int32_t note1;
    std::int32_t volt1;
    std::int32_t trigPolarity;
    std::int32_t trigLevel;
    std::int32_t trigLength;
    std::int32_t valueRangeMin;
    std::int32_t valueRangeMax;
};

struct patternStartParams_t
{
    std::int8_t pattern;
    std::int8_t patternIncrement;
    std::int8_t transpose;
    std::int8_t transposeIncrement;
    std::int8_t changeMode;
};

struct noteTrigIntParams_t
{
    std::int8_t track;
    std::int8_t note;
    std::int8_t noteIncrement;
    std::int8_t soundSlot;
    std::int8_t soundSlotIncrement;
    std::int8_t fixedVelocity;
};

struct noteTrigExtParams_t
{
    std::int8_t channel;
    std::int8_t note;
    std::int8_t noteIncrement;
    std::int8_t fixedVelocity;
};

struct multiMapEntry_t
{
    std::int8_t reserved0;
    std::int8_t rangeLen;
    std::int8_t function; // 1 pattern start, 2 internal note trigger, 3 external note trigger
    std::int8_t reserved[5];
    // The function byte tells which view applies. params fixes the size at 8 bytes, though the
    // views use only 5, 6 and 4 of them, so the entry stays 16 bytes whatever its function. All
    // members are single bytes and need no swapping.
    union
    {
        patternStartParams_t patternStartParams;
        noteTrigIntParams_t noteTrigIntParams;
        noteTrigExtParams_t noteTrigExtParams;
        std::int8_t params[8];
    };
};

struct projectGlobalsStorage_v11_t
{
    std::uint32_t version;
    std::int8_t clickEnabled;
    std::int8_t clickNumerator;
    std::int8_t clickDenominator;
    std::int8_t clickPreroll;
    std::int8_t clickVolume;
    std::int8_t clickTonalEnabled;
    std::int8_t clickPitch;
    std::int8_t midiAutoChannel;
    std::int8_t midiChannel[6];
    std::int8_t midiProgramChangeRxChannel;
    std::int8_t midiProgramChangeTxChannel;
    std::int8_t midiPerfChannel;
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
    std::int8_t midiJoystickOutputConf;
    std::int8_t midiArpeggiatorOutputConf;
    std::int8_t midiKeyboardOutputConf;
    std::int8_t midiEncoderOutputConf;
    std::int8_t midiMuteOutputConf;
    std::int8_t midiSequencerOutputConf;
    std::int8_t midiOutputToTrkChannel;
    std::int16_t masterTune;
    // Starts at the odd offset 43, so its 32-bit members are unaligned. Read them through the
    // packed type or copy them out; a plain int32_t pointer into the record is not valid on every
    // platform.
    cvSettings_t cvSettings[numCvOutputs];
    std::int8_t kitReloadOnKitChange;
    std::int8_t quantizedLiveRecord;
    std::int8_t stepRecordMode;
    std::int8_t voiceMuteFromMainMask;
    std::int8_t voiceMuteFromFxMask;
    std::int8_t midiTrkChannelLiveRecording;
    multiMapEntry_t multiMapEntries[numMultiMapEntries];
    char globalSlotName[16];
    std::uint8_t usb_cc_mode_in;
    std::uint8_t usb_cc_mode_out;
    // Unsigned, unlike the other byte settings of this record: 200 must decode as 200, not as -56.
    std::uint8_t usb_to_main_volume;
    std::uint8_t int_to_usb_volume;
};

/** The keyboard controllers of one track, sent to the instrument; 31 words. */
struct realtimeControllerRecord_t
{
    std::uint16_t trackMask;
    struct
    {
        // The bits combine, so 5 marks aftertouch and pitch bend together. The whole record
        // consists of 16-bit words and can be swapped word by word.
        std::uint16_t changed; // 1 aftertouch, 2 mod wheel, 4 pitch bend, 8 breath
        std::uint16_t aftertouch;
        std::uint16_t modWheel;
        std::uint16_t pitchBend;
        std::uint16_t breath;
    } tracks[numRealtimeTracks];
};

// ---- containers: every version of a kind in one union

union kitStorageContainer_t
{
    // Spans the largest version and comes first, so initializing the union with empty braces
    // clears all of it, including bytes that a shorter version does not use. A larger new version
    // needs this count and the size assertion raised.
    std::uint8_t bytes[2410];
    std::uint32_t version;
    kitStorage_v1_t v0;
    kitStorage_v1_t v1;
    kitStorage_v2_t v2;
    kitStorage_v3_t v3;
    kitStorage_v4_t v4;
    kitStorage_v5_t v5;
    kitStorage_v6_t v6;
    kitStorage_v7_t v7;
    kitStorage_v8_t v8;
    kitStorage_v9_t v9;
    kitStorage_v10_t v10;
};

// Has no common version member, unlike the other containers, because the version word is at 224 up
// to version 2 and at 4 from version 3. The largest members are versions 3 and 4 with 366 bytes,
// not the current version with 350, so a buffer sized for the current sound cannot hold every
// older one.
union soundStorageContainer_t
{
    std::uint8_t bytes[366];
    soundStorage_v1_t v0;
    soundStorage_v1_t v1;
    soundStorage_v2_t v2;
    soundStorage_v3_t v3;
    soundStorage_v4_t v4;
    soundStorage_v5_t v5;
};

union fxSetupStorageContainer_t
{
    std::uint8_t bytes[260];
    std::uint32_t version;
    fxSetupStorage_v1_t v0;
    fxSetupStorage_v1_t v1;
    fxSetupStorage_v2_t v2;
    fxSetupStorage_v3_t v3;
    fxSetupStorage_v4_t v4;
};

union cvSetupStorageContainer_t
{
    std::uint8_t bytes[252];
    std::uint32_t version;
    cvSetupStorage_v1_t v0;
    cvSetupStorage_v1_t v1;
    cvSetupStorage_v2_t v2;
    cvSetupStorage_v3_t v3;
    cvSetupStorage_v4_t v4;
    cvSetupStorage_v5_t v5;
};

#pragma pack(pop)

// ---- sizes and offsets

#define VESSIK_SIZE(type, n) static_assert (sizeof (type) == (n), #type " size")
// Offset checks catch what a size check misses, such as two fields of equal size changing places,
// but only for the fields named below. Add one when a new field's position matters.
#define VESSIK_AT(type, field, n) static_assert (offsetof (type, field) == (n), #type "::" #field " offset")

VESSIK_SIZE (modDestination_t, 4);
VESSIK_SIZE (modSource_t, 22);
VESSIK_SIZE (modDestinationSet, 20);
VESSIK_SIZE (modulationBlock_t, 102);
VESSIK_AT (modulationBlock_t, pitchBendMod, 22);
VESSIK_AT (modulationBlock_t, aftertouchMod, 82);

VESSIK_SIZE (soundStorage_v1_t, 354);
VESSIK_SIZE (soundStorage_v2_t, 354);
VESSIK_AT (soundStorage_v1_t, version, 224);
VESSIK_AT (soundStorage_v1_t, setupParameters, 228);
VESSIK_AT (soundStorage_v1_t, velocityMod, 236);
VESSIK_AT (soundStorage_v1_t, pitchBendMod, 258);
VESSIK_AT (soundStorage_v1_t, aftertouchMod, 318);
VESSIK_AT (soundStorage_v1_t, name, 338);
VESSIK_SIZE (soundStorage_v3_t, 366);
VESSIK_SIZE (soundStorage_v4_t, 366);
VESSIK_AT (soundStorage_v3_t, params, 28);
VESSIK_AT (soundStorage_v3_t, setupParameters, 252);
VESSIK_AT (soundStorage_v3_t, velocityMod, 260);
VESSIK_AT (soundStorage_v3_t, pitchBendMod, 282);
VESSIK_AT (soundStorage_v3_t, aftertouchMod, 342);
VESSIK_AT (soundStorage_v3_t, endMagic, 362);
VESSIK_SIZE (soundStorage_v5_t, 350);
VESSIK_AT (soundStorage_v5_t, tags, 8);
VESSIK_AT (soundStorage_v5_t, name, 12);
VESSIK_AT (soundStorage_v5_t, params, 28);
VESSIK_AT (soundStorage_v5_t, setupParameters, 236);
VESSIK_AT (soundStorage_v5_t, velocityMod, 244);
VESSIK_AT (soundStorage_v5_t, pitchBendMod, 266);
VESSIK_AT (soundStorage_v5_t, modWheelMod, 286);
VESSIK_AT (soundStorage_v5_t, breathMod, 306);
VESSIK_AT (soundStorage_v5_t, aftertouchMod, 326);
VESSIK_AT (soundStorage_v5_t, endMagic, 346);

VESSIK_SIZE (fxSetupStorage_v1_t, 236);
VESSIK_SIZE (fxSetupStorage_v2_t, 236);
VESSIK_AT (fxSetupStorage_v1_t, legacyBytes, 228);
VESSIK_SIZE (fxSetupStorage_v3_t, 258);
VESSIK_SIZE (fxSetupStorage_v4_t, 260);
VESSIK_AT (fxSetupStorage_v4_t, velocityMod, 156);
VESSIK_AT (fxSetupStorage_v4_t, pitchBendMod, 178);
VESSIK_AT (fxSetupStorage_v4_t, aftertouchMod, 238);
VESSIK_AT (fxSetupStorage_v4_t, extra, 258);
VESSIK_SIZE (cvSetupStorage_v1_t, 236);
VESSIK_SIZE (cvSetupStorage_v2_t, 236);
VESSIK_SIZE (cvSetupStorage_v3_t, 236);
VESSIK_SIZE (cvSetupStorage_v4_t, 250);
VESSIK_SIZE (cvSetupStorage_v5_t, 252);
VESSIK_AT (cvSetupStorage_v5_t, velocityMod, 148);
VESSIK_AT (cvSetupStorage_v5_t, pitchBendMod, 170);
VESSIK_AT (cvSetupStorage_v5_t, aftertouchMod, 230);
VESSIK_AT (cvSetupStorage_v5_t, extra, 250);

VESSIK_SIZE (perfParamStorage_v0_t, 38);
VESSIK_AT (perfParamStorage_v0_t, destinations, 16);
VESSIK_AT (perfParamStorage_v0_t, value, 36);
VESSIK_SIZE (kitPolySettings_t, 7);

// Worked out as 32 for the head, 4 x 354 for the sounds, 2 x 236 for the two setups and 10 x 38
// for the performance blocks.
VESSIK_SIZE (kitStorage_v1_t, 2300);
VESSIK_SIZE (kitStorage_v2_t, 2300);
VESSIK_SIZE (kitStorage_v3_t, 2300);
VESSIK_AT (kitStorage_v1_t, fxSetup, 1448);
VESSIK_AT (kitStorage_v1_t, cvSetup, 1684);
VESSIK_AT (kitStorage_v1_t, perfParams, 1920);
VESSIK_SIZE (kitStorage_v4_t, 2355);
VESSIK_SIZE (kitStorage_v5_t, 2355);
VESSIK_AT (kitStorage_v4_t, fxSetup, 1496);
VESSIK_AT (kitStorage_v4_t, cvSetup, 1732);
VESSIK_AT (kitStorage_v4_t, perfParams, 1968);
VESSIK_AT (kitStorage_v4_t, polyGroup, 2348);
VESSIK_SIZE (kitStorage_v6_t, 2327);
VESSIK_AT (kitStorage_v6_t, cvSetup, 1690);
VESSIK_AT (kitStorage_v6_t, perfParams, 1940);
VESSIK_AT (kitStorage_v6_t, polyGroup, 2320);
VESSIK_SIZE (kitStorage_v7_t, 2331);
VESSIK_AT (kitStorage_v7_t, polyGroup, 2324);
VESSIK_SIZE (kitStorage_v8_t, 2407);
VESSIK_SIZE (kitStorage_v9_t, 2409);
VESSIK_AT (kitStorage_v9_t, quickPerfSelection, 2407);
VESSIK_AT (kitStorage_v9_t, perfMuteMode, 2408);
VESSIK_SIZE (kitStorage_v10_t, 2410);
VESSIK_AT (kitStorage_v10_t, name, 4);
VESSIK_AT (kitStorage_v10_t, trackLevel, 20);
VESSIK_AT (kitStorage_v10_t, sounds, 32);
VESSIK_AT (kitStorage_v10_t, fxSetup, 1432);
VESSIK_AT (kitStorage_v10_t, cvSetup, 1692);
VESSIK_AT (kitStorage_v10_t, perfParams, 1944);
VESSIK_AT (kitStorage_v10_t, polyGroup, 2400);
VESSIK_AT (kitStorage_v10_t, voiceMuteFromFxMask, 2406);
VESSIK_AT (kitStorage_v10_t, quickPerfSelection, 2407);
VESSIK_AT (kitStorage_v10_t, perfMuteMode, 2409);

VESSIK_SIZE (TlAsyncKitSetupData, 23);
VESSIK_SIZE (TlAsyncSoundSetupData, 129);
VESSIK_AT (TlAsyncSoundSetupData, tags, 2);
VESSIK_AT (TlAsyncSoundSetupData, name, 6);
VESSIK_AT (TlAsyncSoundSetupData, oscillatorDrift, 22);
VESSIK_AT (TlAsyncSoundSetupData, modulation, 27);

VESSIK_SIZE (extMidiControlSettings_t, 32);
VESSIK_SIZE (projectSettingsStorage_v5_t, 62);
VESSIK_AT (projectSettingsStorage_v5_t, tempo, 4);
VESSIK_AT (projectSettingsStorage_v5_t, trackMuteMask, 13);
VESSIK_AT (projectSettingsStorage_v5_t, activeSong, 14);
VESSIK_AT (projectSettingsStorage_v5_t, songMode, 16);
VESSIK_AT (projectSettingsStorage_v5_t, transpose, 20);
VESSIK_AT (projectSettingsStorage_v5_t, multiMapOctave, 28);
VESSIK_AT (projectSettingsStorage_v5_t, extMidiControlSettings, 29);
VESSIK_AT (projectSettingsStorage_v5_t, patternTempoEnabled, 61);

VESSIK_SIZE (cvSettings_t, 40);
VESSIK_SIZE (multiMapEntry_t, 16);
// The tail adds up from cvSettings at 43: 4 x 40 bytes lead to 203, six single bytes to 209, 128 x
// 16 bytes to 2257, the name to 2273 and four bytes to 2277.
VESSIK_SIZE (projectGlobalsStorage_v11_t, 2277);
VESSIK_AT (projectGlobalsStorage_v11_t, midiAutoChannel, 11);
VESSIK_AT (projectGlobalsStorage_v11_t, midiChannel, 12);
VESSIK_AT (projectGlobalsStorage_v11_t, midiOutputToTrkChannel, 40);
VESSIK_AT (projectGlobalsStorage_v11_t, masterTune, 41);
VESSIK_AT (projectGlobalsStorage_v11_t, cvSettings, 43);
VESSIK_AT (projectGlobalsStorage_v11_t, kitReloadOnKitChange, 203);
VESSIK_AT (projectGlobalsStorage_v11_t, multiMapEntries, 209);
VESSIK_AT (projectGlobalsStorage_v11_t, globalSlotName, 2257);
VESSIK_AT (projectGlobalsStorage_v11_t, usb_cc_mode_in, 2273);

VESSIK_SIZE (realtimeControllerRecord_t, 62);
VESSIK_AT (realtimeControllerRecord_t, tracks, 2);

// Ties the union to its byte array: if a version outgrows the array, the union grows with it and
// this assertion fails.
VESSIK_SIZE (kitStorageContainer_t, 2410);
VESSIK_SIZE (soundStorageContainer_t, 366);
VESSIK_SIZE (fxSetupStorageContainer_t, 260);
VESSIK_SIZE (cvSetupStorageContainer_t, 252);

#undef VESSIK_SIZE
#undef VESSIK_AT

// Record sizes of the versions that have no structure of their own.
constexpr std::size_t projectSettingsStorageSize[6] = { 36, 32, 60, 61, 62, 62 };
// Indexed by version, 0 to 11, so the version must be range-checked first. Sizes neither rise
// steadily nor identify a version: 2 to 6 share 217 bytes, 8 and 9 share 2272. The last entry has
// to equal the size of projectGlobalsStorage_v11_t.
constexpr std::size_t projectGlobalsStorageSize[12] = { 220, 220, 217, 217, 217, 217, 217, 2270, 2272, 2272, 2276, 2277 };

} // namespace Vessik
