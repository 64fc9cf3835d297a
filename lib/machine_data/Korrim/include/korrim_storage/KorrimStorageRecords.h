#pragma once

// Byte layouts of the drum machine's storage records, setup messages and listings. Records are
// packed; their offsets are part of the format. On the wire every 16- and 32-bit field is
// big-endian; the structs below hold them in host order after conversion (KorrimByteOrder.h).

#include "storage_common/ListingRecords.h"

#include <cstddef>
#include <cstdint>

namespace Korrim
{

// A sound record opens with a magic word and closes with a trailer word, at offset 164 in version
// 3 and 168 in versions 0 to 2. Kit and effect records start directly with their version.
constexpr std::uint32_t soundMagic = 0xBEEFBACE;
constexpr std::uint32_t soundTrailer = 0xBACEF00C;
constexpr int numDrumTracks = 12;
// Follows the drum tracks 0 to 11. Index 12 is valid in trackLevel, which has 13 entries, but out
// of range in the arrays of 12 sounds.
constexpr int fxTrack = 12;
constexpr int numTrackLevels = 13;
// Counts the terminating NUL, which leaves room for 15 characters.
constexpr int nameLength = 16;
// Both sound and effect records reserve 48 words (96 bytes), more than either uses. The spare
// words still count towards every later offset.
constexpr int numStorageParams = 48;
constexpr int numSoundStorageWords = 42; // storage words 0 to 41 are read
constexpr int numFxStorageWords = 38;    // storage words 0 to 37 are read
// Equals numSoundStorageWords because soundStorageToSlot maps the 42 words one to one onto 42
// slots: word 0 goes to slot 9, word 41 to slot 0. Effect records have only 38 words, so four
// slots have no source there.
constexpr int numParamSlots = 42;
constexpr int numPerfSceneEntries = 48;
constexpr int numModulationEntries = 4;

#pragma pack(push, 1)

// Used unchanged in the unpacked structs too, so it keeps its packed 16 bytes everywhere.
struct sampleFileRecord_t
{
    std::uint32_t words[4]; // word 1 file hash, word 2 file size; 0 and 3 carried
};

struct modulationStorageEntry_t
{
    std::int8_t depth;
    // Must be mapped before use as a slot: in the sound table word 0 is slot 9, so the two
    // numberings are not interchangeable.
    std::uint8_t destination; // storage word index
};

// Version 3 form of the setup bytes. The first four match versions 0 to 2 in order, and
// envResetMask is the fifth, which the older layout has no field for.
struct soundSetupParameters_t
{
    std::int8_t machineType;
    std::int8_t velocityVolMode;
    std::int8_t chromaticEnabledMask;
    std::int8_t legacyFxSend;
    std::int8_t envResetMask;
};

// Four bytes shorter than the older layout: five setup bytes plus three reserved replace four
// setup bytes plus the eight dropped ones. The sample file record therefore moves from offset 136
// to 132, and an upgrade has to move the tail, not just rewrite the version.
struct soundStorage_v3_t
{
    std::uint32_t magic;
    std::uint32_t version;
    std::uint32_t tags;
    char name[nameLength];
    std::uint16_t params[numStorageParams];
    soundSetupParameters_t setupParameters;
    std::uint8_t reserved[3];
    sampleFileRecord_t sampleFile;
    modulationStorageEntry_t velocityMod[numModulationEntries];
    modulationStorageEntry_t aftertouchMod[numModulationEntries];
    std::uint32_t trailer;
};

// Versions 0 to 2 share one layout.
struct soundStorage_v0_t
{
    std::uint32_t magic;
    std::uint32_t version;
    std::uint32_t tags;
    char name[nameLength];
    std::uint16_t params[numStorageParams];
    std::int8_t machineType;
    std::int8_t velocityVolMode;
    std::int8_t chromaticEnabledMask;
    // Sits at the same offset, 127, as in version 3.
    std::int8_t legacyFxSend; // written by the step to version 2
    std::uint8_t droppedBlock[8];
    sampleFileRecord_t sampleFile; // becomes the sample file record of version 3
    modulationStorageEntry_t velocityMod[numModulationEntries];
    modulationStorageEntry_t aftertouchMod[numModulationEntries];
    std::uint32_t trailer;
};
using soundStorage_v1_t = soundStorage_v0_t;
using soundStorage_v2_t = soundStorage_v0_t;

// Has its own version field, separate from the version of the kit that contains it.
struct fxSetupStorage_v0_t
{
    std::uint32_t version;
    std::uint16_t params[numStorageParams];
    std::uint8_t reserved[8];
};

// Made of single bytes only, so an entry reads the same in either byte order.
struct perfSceneStorageEntry_t
{
    std::int8_t value;
    std::uint8_t track;
    std::uint8_t param;
    std::uint8_t index;
};

// The entries start at offset 16, and 16 + 48 * 4 + 21 gives the 229 bytes. The odd size puts the
// scenes that follow it in a kit at an odd offset.
struct perfParamStorage_v0_t
{
    std::uint8_t unused0[16];
    perfSceneStorageEntry_t entries[numPerfSceneEntries];
    std::uint8_t unused1[21];
};

// The same 48 entries as in the performance record but with no bytes around them, so the two
// records cannot stand in for each other.
struct sceneStorage_v0_t
{
    perfSceneStorageEntry_t entries[numPerfSceneEntries];
};

// Packed to 3 bytes, so the value of every second pair lies at an odd offset within the block.
struct kitAssignPair_t
{
    std::uint16_t value;
    std::uint8_t param;
};

// Four pairs of 3 bytes, then four track bytes: 16 bytes in all.
struct kitAssignBlock_t
{
    kitAssignPair_t pairs[4];
    std::uint8_t tracks[4];
};

// Kit versions 0 to 2 share one layout (sounds of 172 bytes).
struct kitStorage_v0_t
{
    std::uint32_t version;
    char name[nameLength];
    std::int16_t trackLevel[numTrackLevels];
    soundStorage_v0_t sounds[numDrumTracks];
    fxSetupStorage_v0_t fxParams;
    perfParamStorage_v0_t perfParams;
    sceneStorage_v0_t scenes;
    std::uint16_t activeScene;
    std::int16_t trackMuteFromMainMask;
    std::int16_t trackMuteFromFxMask;
    std::int16_t retrigAlwaysActiveMask;
    std::uint8_t reservedBlock[48];
};
using kitStorage_v1_t = kitStorage_v0_t;
using kitStorage_v2_t = kitStorage_v0_t;

// Same fields as versions 0 to 2, but with the 168-byte sounds. Twelve sounds at 4 bytes less each
// move everything behind them down by 48, for example fxParams from 2110 to 2062.
struct kitStorage_v3_t
{
    std::uint32_t version;
    char name[nameLength];
    std::int16_t trackLevel[numTrackLevels];
    soundStorage_v3_t sounds[numDrumTracks];
    fxSetupStorage_v0_t fxParams;
    perfParamStorage_v0_t perfParams;
    sceneStorage_v0_t scenes;
    std::uint16_t activeScene;
    std::int16_t trackMuteFromMainMask;
    std::int16_t trackMuteFromFxMask;
    std::int16_t retrigAlwaysActiveMask;
    std::uint8_t reservedBlock[48];
};

// Version 3 with 34 bytes appended, so the first 2647 bytes keep their offsets.
struct kitStorage_v4_t
{
    std::uint32_t version;
    char name[nameLength];
    std::int16_t trackLevel[numTrackLevels];
    soundStorage_v3_t sounds[numDrumTracks];
    fxSetupStorage_v0_t fxParams;
    perfParamStorage_v0_t perfParams;
    sceneStorage_v0_t scenes;
    std::uint16_t activeScene;
    std::int16_t trackMuteFromMainMask;
    std::int16_t trackMuteFromFxMask;
    std::int16_t retrigAlwaysActiveMask;
    std::uint8_t reservedBlock[48];
    // One byte here but a 16-bit field in version 5. That widening is what shifts followingByte
    // and the assignment blocks by one byte.
    std::int8_t quickPerfIndex;
    std::int8_t followingByte;
    kitAssignBlock_t assignBlocks[2];
};

// The layout the kit reader takes. It is smaller than the version 0 layout (2682 against 2695
// bytes), so the newest version is not the one that sets the container size.
struct kitStorage_v5_t
{
    std::uint32_t version;
    char name[nameLength];
    std::int16_t trackLevel[numTrackLevels];
    soundStorage_v3_t sounds[numDrumTracks];
    fxSetupStorage_v0_t fxParams;
    perfParamStorage_v0_t perfParams;
    sceneStorage_v0_t scenes;
    std::uint16_t activeScene; // the reader takes the low byte as a signed number
    std::int16_t trackMuteFromMainMask;
    std::int16_t trackMuteFromFxMask;
    std::int16_t retrigAlwaysActiveMask;
    std::uint8_t reservedBlock[48];
    std::int16_t quickPerfSelection;
    std::int8_t followingByte;
    kitAssignBlock_t assignBlocks[2];
};

// With 31 bytes ahead of them, the sample slots start at an odd offset. Copy values out of such
// packed fields rather than keeping pointers to them, since their addresses need not be aligned.
struct projectSettingsStorage_v2_t
{
    std::uint32_t version;
    std::uint16_t tempo;
    std::int8_t activeEditTrack;
    std::int8_t activePlayTrack;
    std::int8_t activeSynthParamPage;
    std::int8_t activeFxParamPage;
    std::int8_t activeScalePage;
    std::int8_t activeBankGroup;
    std::int16_t trackMuteMask;
    std::int16_t trackSoloMask;
    std::int16_t activeSong;
    std::int32_t songMode;
    std::int8_t patternChangeMode;
    std::int8_t midiTurboSpeed;
    std::int8_t globalSlot;
    std::int8_t gridMode;
    std::int8_t fixedVelocityEnabled;
    std::int8_t fixedVelocity;
    std::int8_t samplerSource;
    std::int8_t samplerThreshold;
    std::int8_t samplerMonitor;
    // 128 records of 16 bytes, which puts patternTempoEnabled at 31 + 2048 = 2079.
    sampleFileRecord_t sampleSlots[128];
    std::int8_t patternTempoEnabled;
    std::uint8_t reserved[7];
};

// Single bytes apart from the version and the two mute masks. The masks come at offset 50, after
// the 46 bytes that begin with clickEnabled.
struct projectGlobalsStorage_v2_t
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
    // Thirteen entries, the same number as numTrackLevels.
    std::int8_t midiChannel[13];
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
    std::int8_t midiArpeggiatorOutputConf;
    std::int8_t midiPadTrigOutputConf;
    std::int8_t midiPadPressureOutputConf;
    std::int8_t midiEncoderOutputConf;
    std::int8_t midiMuteOutputConf;
    std::int8_t midiOutputToTrkChannel;
    std::int8_t kitReloadOnKitChange;
    std::int8_t quantizedLiveRecord;
    std::int8_t stepRecordMode;
    std::int16_t trackMuteFromMainMask;
    std::int16_t trackMuteFromFxMask;
    char name[nameLength];
    std::int8_t auto_trk_switch;
    std::uint8_t usb_cc_mode_in;
    std::uint8_t usb_cc_mode_out;
    std::int8_t usb_to_main_volume;
    std::int8_t int_to_usb_volume;
    std::uint8_t reserved[5];
};

// Containers: one image of any version, sized for the largest; the version field says which.
union kitStorageContainer_t
{
    // Sized by the oldest layout, the largest one. Every kit layout has its version at offset 0,
    // so it can be read before it is known which member applies.
    std::uint8_t bytes[2695];
    kitStorage_v0_t v0; // also versions 1 and 2
    kitStorage_v3_t v3;
    kitStorage_v4_t v4;
    kitStorage_v5_t v5;
};

// Here the version follows the magic word at offset 4, in the old and the new layout alike.
union soundStorageContainer_t
{
    std::uint8_t bytes[172];
    soundStorage_v0_t v0; // also versions 1 and 2
    soundStorage_v3_t v3;
};

// Holds the single known version, so it is exactly as large as that record.
union fxSetupStorageContainer_t
{
    std::uint8_t bytes[108];
    fxSetupStorage_v0_t v0;
};

// Setup messages.
struct TlAsyncKitSetupData
{
    char name[nameLength];
    // A single byte, unlike the 16-bit field of the kit records. It puts the three masks at the
    // odd offsets 17, 19 and 21.
    std::int8_t activeScene;
    std::int16_t trackMuteFromMainMask;
    std::int16_t trackMuteFromFxMask;
    std::int16_t retrigAlwaysActiveMask;
};

// Carries the content of a sound without magic, version, parameter words or trailer, and names the
// track it belongs to.
struct TlAsyncSoundSetupData
{
    std::uint16_t track;
    std::uint32_t tags;
    char name[nameLength];
    // The same five setup bytes as soundSetupParameters_t, but without the three reserved bytes
    // behind them, so the sample file follows at once: 2 + 4 + 16 + 5 = 27. Part of a stored sound
    // cannot be copied over this message as one block.
    std::int8_t machineType;
    std::int8_t velocityVolMode;
    std::uint8_t chromaticEnabledMask;
    std::uint8_t legacyFxSend;
    std::uint8_t envResetMask;
    sampleFileRecord_t sampleFile;
    modulationStorageEntry_t velocityMod[numModulationEntries];
    modulationStorageEntry_t aftertouchMod[numModulationEntries];
};

// Listings (the pool, bank and kit-name listings are those every instrument sends).
using ::TlAsyncKitNameListing;
using ::TlAsyncListingEntry;
using ::TlAsyncSoundBankListing;
using ::TlAsyncSoundPoolListing;

// 18 bytes when packed. Without the packing it would be padded to 20 and the listing would no
// longer match the format.
struct TlAsyncSampleFsDirEntry
{
    std::uint32_t words[4]; // id, file hash, file size, reserved
    std::uint8_t bytes[2];  // kind, not used
};

struct TlAsyncSampleFsDirListing
{
    // The array below has a fixed size of 512, so the count word must be checked against it before
    // it is used as a loop limit.
    std::uint32_t header[2]; // directory identifier, entry count
    TlAsyncSampleFsDirEntry entries[512];
};

// The name of a sample file or directory entry.
struct TlAsyncSampleFsFileInfo
{
    std::uint32_t header[4];
    char name[256];
    // Lies directly behind the 256 name bytes, at offset 272.
    std::uint8_t trailingByte;
};

// A sample's waveform overview.
struct TlAsyncSampleWaveformInfo
{
    std::uint32_t header[4];
    std::uint8_t first[360];
    std::uint8_t second[360];
};

#pragma pack(pop)

// Size checks alone would miss two fields that trade places, so offsets are checked as well. A
// change to a packed struct that trips one of these also calls for a change to the matching
// operation table in KorrimByteOrder.cpp, which spells out the same offsets as plain numbers.
static_assert (sizeof (sampleFileRecord_t) == 16, "record layout");
static_assert (sizeof (modulationStorageEntry_t) == 2, "record layout");
static_assert (sizeof (soundStorage_v3_t) == 168, "record layout");
// 12 bytes of leading words, 16 of name and 48 * 2 of parameters: 124.
static_assert (offsetof (soundStorage_v3_t, setupParameters) == 124, "record layout");
static_assert (offsetof (soundStorage_v3_t, sampleFile) == 132, "record layout");
static_assert (offsetof (soundStorage_v3_t, velocityMod) == 148, "record layout");
static_assert (offsetof (soundStorage_v3_t, aftertouchMod) == 156, "record layout");
static_assert (offsetof (soundStorage_v3_t, trailer) == 164, "record layout");
static_assert (sizeof (soundStorage_v0_t) == 172, "record layout");
static_assert (offsetof (soundStorage_v0_t, droppedBlock) == 128, "record layout");
static_assert (offsetof (soundStorage_v0_t, sampleFile) == 136, "record layout");
static_assert (offsetof (soundStorage_v0_t, velocityMod) == 152, "record layout");
static_assert (offsetof (soundStorage_v0_t, trailer) == 168, "record layout");
static_assert (sizeof (fxSetupStorage_v0_t) == 108, "record layout");
static_assert (sizeof (perfSceneStorageEntry_t) == 4, "record layout");
static_assert (sizeof (perfParamStorage_v0_t) == 229, "record layout");
static_assert (sizeof (sceneStorage_v0_t) == 192, "record layout");
static_assert (sizeof (kitAssignBlock_t) == 16, "record layout");
// 46 bytes before the sounds, 12 * 172 of sounds, then 108 + 229 + 192 + 8 + 48 gives 2695.
static_assert (sizeof (kitStorage_v0_t) == 2695, "record layout");
static_assert (offsetof (kitStorage_v0_t, fxParams) == 2110, "record layout");
static_assert (offsetof (kitStorage_v0_t, perfParams) == 2218, "record layout");
static_assert (offsetof (kitStorage_v0_t, scenes) == 2447, "record layout");
static_assert (offsetof (kitStorage_v0_t, activeScene) == 2639, "record layout");
static_assert (offsetof (kitStorage_v0_t, reservedBlock) == 2647, "record layout");
// The same sum with sounds of 168 bytes: 46 + 2016 + 108 + 229 + 192 + 8 + 48 = 2647.
static_assert (sizeof (kitStorage_v3_t) == 2647, "record layout");
static_assert (offsetof (kitStorage_v3_t, fxParams) == 2062, "record layout");
static_assert (offsetof (kitStorage_v3_t, activeScene) == 2591, "record layout");
static_assert (sizeof (kitStorage_v4_t) == 2681, "record layout");
static_assert (offsetof (kitStorage_v4_t, assignBlocks) == 2649, "record layout");
// One byte more than version 4, from the wider quickPerfSelection.
static_assert (sizeof (kitStorage_v5_t) == 2682, "record layout");
static_assert (offsetof (kitStorage_v5_t, fxParams) == 2062, "record layout");
static_assert (offsetof (kitStorage_v5_t, perfParams) == 2170, "record layout");
static_assert (offsetof (kitStorage_v5_t, scenes) == 2399, "record layout");
static_assert (offsetof (kitStorage_v5_t, activeScene) == 2591, "record layout");
static_assert (offsetof (kitStorage_v5_t, reservedBlock) == 2599, "record layout");
static_assert (offsetof (kitStorage_v5_t, quickPerfSelection) == 2647, "record layout");
static_assert (offsetof (kitStorage_v5_t, followingByte) == 2649, "record layout");
static_assert (offsetof (kitStorage_v5_t, assignBlocks) == 2650, "record layout");
static_assert (sizeof (projectSettingsStorage_v2_t) == 2087, "record layout");
static_assert (offsetof (projectSettingsStorage_v2_t, songMode) == 18, "record layout");
static_assert (offsetof (projectSettingsStorage_v2_t, sampleSlots) == 31, "record layout");
static_assert (offsetof (projectSettingsStorage_v2_t, patternTempoEnabled) == 2079, "record layout");
static_assert (sizeof (projectGlobalsStorage_v2_t) == 80, "record layout");
static_assert (offsetof (projectGlobalsStorage_v2_t, midiChannel) == 12, "record layout");
static_assert (offsetof (projectGlobalsStorage_v2_t, midiProgramChangeRxChannel) == 25, "record layout");
static_assert (offsetof (projectGlobalsStorage_v2_t, stepRecordMode) == 49, "record layout");
static_assert (offsetof (projectGlobalsStorage_v2_t, name) == 54, "record layout");
static_assert (offsetof (projectGlobalsStorage_v2_t, auto_trk_switch) == 70, "record layout");
static_assert (offsetof (projectGlobalsStorage_v2_t, int_to_usb_volume) == 74, "record layout");
// Fails if a member outgrows the byte array, since the union would then be larger than the buffer
// that raw bytes are copied into.
static_assert (sizeof (kitStorageContainer_t) == 2695, "container size");
static_assert (sizeof (soundStorageContainer_t) == 172, "container size");
static_assert (sizeof (fxSetupStorageContainer_t) == 108, "container size");
static_assert (sizeof (TlAsyncKitSetupData) == 23, "message layout");
static_assert (sizeof (TlAsyncSoundSetupData) == 59, "message layout");
static_assert (offsetof (TlAsyncSoundSetupData, sampleFile) == 27, "message layout");
static_assert (offsetof (TlAsyncSoundSetupData, velocityMod) == 43, "message layout");
// 8 + 512 * 18 = 9224. This also pins the size of a directory entry, which has no check of its
// own.
static_assert (sizeof (TlAsyncSampleFsDirListing) == 9224, "listing layout");
static_assert (sizeof (TlAsyncSampleFsFileInfo) == 273, "record layout");
static_assert (sizeof (TlAsyncSampleWaveformInfo) == 736, "record layout");

// Unpacked records in host memory, filled by the serializer. The caller allocates them zero-filled.

struct modulationEntry_t
{
    // The shift fills the signed 16-bit range without overflow: 64 becomes 16384, -1 becomes -256
    // and -128 becomes -32768.
    std::int16_t depth;       // storage depth byte << 8
    std::uint8_t destination; // slot
};

// Has no magic, version or trailer, so an unpacked sound no longer tells which storage version it
// came from.
struct soundParams_t
{
    std::uint32_t tags;
    char name[nameLength];
    // Indexed by slot, not by storage word: what storage keeps in word 41 is found here at index
    // 0. Copying the words across in one block would scramble them.
    std::uint16_t params[numParamSlots]; // slot order
    std::int8_t machineType;
    std::uint8_t velocityVolMode;
    std::uint8_t chromaticEnableMask;
    std::uint8_t legacyFxSend;
    std::uint8_t envResetMask;
    modulationEntry_t velocityMod[numModulationEntries];
    // Stands between the two modulation lists, whereas storage keeps it ahead of both. Fields have
    // to be carried over one by one.
    sampleFileRecord_t sampleFile;
    modulationEntry_t aftertouchMod[numModulationEntries];
};

struct fxParams_t
{
    std::uint16_t params[numParamSlots]; // effect slot order; slots 38 to 41 stay as the caller left them
};

// Serves performance and scene entries alike. Unlike the 4-byte storage entry it has a 16-bit
// value and may contain padding, so the two arrays differ in stride.
struct perfSceneEntry_t
{
    std::int16_t value;
    std::uint8_t track;
    std::uint8_t slot;
    std::uint8_t index; // performance macro or scene number
};

// The slot takes the place of the storage pair's param byte.
struct kitAssignEntry_t
{
    std::uint16_t value;
    std::uint8_t slot;
};

struct kitAssignParams_t
{
    kitAssignEntry_t entries[4];
    std::uint8_t tracks[4];
};

// Gathers what a version 5 kit holds, without the version. The 48 reserved bytes are kept, while
// the spare bytes of the effect and performance records have no field here.
struct kitParams_t
{
    char name[nameLength];
    std::uint16_t trackLevel[numTrackLevels];
    soundParams_t sounds[numDrumTracks];
    fxParams_t fxParams;
    perfSceneEntry_t perfEntries[numPerfSceneEntries];
    perfSceneEntry_t sceneEntries[numPerfSceneEntries];
    // Holds the low byte of the 16-bit storage field as a signed number, so a stored 0x00FF
    // becomes -1.
    std::int8_t activeScene;
    std::int32_t trackMuteFromMainMask;
    std::int32_t trackMuteFromFxMask;
    std::int32_t retrigAlwaysActiveMask;
    std::uint8_t reservedBlock[48];
    std::int32_t quickPerfSelection;
    std::int32_t followingByte;
    kitAssignParams_t assignBlocks[2];
};

// Fields are 32 bits wide whatever their storage width, the type that detail::clampField takes and
// returns.
struct projectSettings_t
{
    std::int32_t tempo;
    // Next to the tempo here, but near the end of the storage record, behind the sample slots.
    std::int32_t patternTempoEnabled;
    std::int32_t activeEditTrack;
    std::int32_t activePlayTrack;
    std::int32_t activeSynthParamPage;
    std::int32_t activeFxParamPage;
    std::int32_t activeScalePage;
    std::int32_t activeBankGroup;
    std::int32_t trackMuteMask;
    std::int32_t trackSoloMask;
    std::int32_t activeSong;
    std::int32_t songMode;
    std::int32_t patternChangeMode;
    std::int32_t midiTurboSpeed;
    std::int32_t globalSlot;
    std::int32_t gridMode;
    std::int32_t fixedVelocityEnabled;
    std::int32_t fixedVelocity;
    std::int32_t samplerSource;
    std::int32_t samplerThreshold;
    std::int32_t samplerMonitor;
    sampleFileRecord_t sampleSlots[128];
};

// Follows the field order of the storage record, but leaves out the version and the five reserved
// bytes.
struct projectGlobals_t
{
    std::int32_t clickEnabled;
    std::int32_t clickNumerator;
    std::int32_t clickDenominator;
    std::int32_t clickPreroll;
    std::int32_t clickVolume;
    std::int32_t clickTonalEnabled;
    std::int32_t clickPitch;
    std::int32_t midiAutoChannel;
    std::int32_t midiChannel[13];
    std::int32_t midiProgramChangeRxChannel;
    std::int32_t midiProgramChangeTxChannel;
    std::int32_t midiPerfChannel;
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
    std::int32_t midiArpeggiatorOutputConf;
    std::int32_t midiPadTrigOutputConf;
    std::int32_t midiPadPressureOutputConf;
    std::int32_t midiEncoderOutputConf;
    std::int32_t midiMuteOutputConf;
    std::int32_t midiOutputToTrkChannel;
    std::int32_t kitReloadOnKitChange;
    std::int32_t quantizedLiveRecord;
    std::int32_t stepRecordMode;
    std::int32_t trackMuteFromMainMask;
    std::int32_t trackMuteFromFxMask;
    char name[nameLength];
    std::int32_t auto_trk_switch;
    std::int32_t usb_cc_mode_in;
    std::int32_t usb_cc_mode_out;
    std::int32_t usb_to_main_volume;
    std::int32_t int_to_usb_volume;
};

} // namespace Korrim
