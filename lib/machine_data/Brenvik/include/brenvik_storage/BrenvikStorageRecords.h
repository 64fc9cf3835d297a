/*
 * Fixes, byte by byte, the shapes in which kits, sounds, FX setups and project settings are stored
 * and in which track, kit, controller and private records are sent. Smaller blocks are nested by
 * value in a kit, so a change in one of them moves what follows it. The container unions lay the
 * versions of an image over one buffer, which lets a reader look at the version before it picks a
 * view. Nothing in a record tells whether it has been converted yet, so the caller has to keep
 * track of that.
 */
#pragma once

// The sampler's storage images and payload records. Big-endian on the device; after conversion the
// same layouts hold host values. The layouts have no implicit alignment: every field sits at the
// offset the format gives, aligned or not.

#include <cstddef>
#include <cstdint>

namespace Brenvik
{

// A 16-character name fills the field, so strlen or a plain string copy would run on into the next
// field: the track levels in a kit, the parameters in a sound. Bound reads by this length.
constexpr int nameLength = 16;       // NUL-padded; a full name has no terminator
constexpr int numStorageParams = 48; // parameter words of a sound, FX setup or MIDI-track block
constexpr int numTracks = 8;         // audio tracks, and MIDI tracks
constexpr int numSampleSlots = 128;
constexpr int FX_TRACK = 16; // midiChannel index of the FX track

#pragma pack(push, 1)

// Four 32-bit words, so conversion can treat a slot as four equal swaps. Stored sounds, the sound
// setup message and the project's slot table share this record.
struct SampleSlotInfo
{
    std::uint32_t sampleId; // 0xFFFFFFFF when no sample is referenced
    std::uint32_t fileHash;
    std::uint32_t fileSize;
    std::uint32_t reserved;
};

struct soundSetupParameters_t
{
    std::int8_t machineType;
    std::int8_t velocityVolMode;
    // For example 3 restarts both envelopes and 2 the filter envelope alone.
    std::int8_t envResetMask; // bit 0 amp envelope restart, bit 1 filter envelope restart
};

struct modulationAssignment_t
{
    std::int8_t amount;      // whole parameter units
    // Signed, so a stored 0xFF reads as -1 and a range check has to test the lower end too.
    std::int8_t destination; // storage parameter index 0..32
};

// The version is the second word here, behind the lead word; kits, FX setups and project settings
// begin with theirs.
struct soundStorage_v0_t
{
    std::uint32_t leadWord;
    std::uint32_t version; // 0
    std::uint32_t tags;
    char name[nameLength];
    std::int16_t params[numStorageParams]; // index k = sound record slot k for k = 0..32
    soundSetupParameters_t setupParameters;
    // These five bytes bring the slot info to offset 132. Conversion leaves them unwritten in the
    // destination, so a byte-wise comparison of two converted images can differ here.
    std::uint8_t reserved[5];
    SampleSlotInfo sampleSlotInfo;
    modulationAssignment_t modulation[4];
    std::uint32_t tailWord;
};

/** The FX setup block; versions 0, 1 and 2 share the layout and differ in content. */
template <int Version>
struct fxSetupStorage_t
{
    // The template argument makes separate types for overloads but does not set this field: code
    // that builds a version 2 image has to store the 2 itself.
    std::uint32_t version;
    std::int16_t params[numStorageParams]; // 0 None, 1-8 delay, 9-16 reverb, 17-25 compressor, 26 slot 34
    std::uint8_t reserved[8];
};
using fxSetupStorage_v0_t = fxSetupStorage_t<0>;
using fxSetupStorage_v1_t = fxSetupStorage_t<1>;
using fxSetupStorage_v2_t = fxSetupStorage_t<2>;

// Same size as an FX setup, but offset 100 holds a 16-bit value instead of reserved bytes, so it
// needs a swap table of its own.
struct midiTrackStorage_v0_t
{
    std::uint32_t version;                 // 0
    std::int16_t params[numStorageParams]; // index k = MIDI-track record slot k for k = 0..32
    std::int16_t value;
    std::uint8_t reserved[6];
};

/** Kit versions 0 to 2: they differ only in the version of the embedded FX setup. */
template <typename FxSetup>
struct kitStorageEarly_t
{
    std::uint32_t version;
    char name[nameLength];
    std::int16_t trackLevel[numTracks];
    soundStorage_v0_t sounds[numTracks];
    FxSetup fxSetup;
    midiTrackStorage_v0_t midiTracks[numTracks];
    // Versions 3 to 5 keep the two mute masks in the first four of these bytes, so reading an
    // early image through the later layout would show reserved content as masks.
    std::uint8_t reserved[272];
};

/** Kit versions 3 to 5 (one layout). */
template <int Version>
struct kitStorageMasked_t
{
    std::uint32_t version;
    char name[nameLength];
    std::int16_t trackLevel[numTracks];
    soundStorage_v0_t sounds[numTracks];
    fxSetupStorage_v2_t fxSetup;
    midiTrackStorage_v0_t midiTracks[numTracks];
    // Needs a 16-bit swap. If it were copied as plain bytes, a stored 0x0001 would read as 0x0100
    // on a little-endian host.
    std::int16_t track_mute_from_main_mask;
    std::int16_t track_mute_from_fx_mask;
    std::uint8_t reserved[268];
};

using kitStorage_v0_t = kitStorageEarly_t<fxSetupStorage_v0_t>;
using kitStorage_v1_t = kitStorageEarly_t<fxSetupStorage_v1_t>;
using kitStorage_v2_t = kitStorageEarly_t<fxSetupStorage_v2_t>;
using kitStorage_v3_t = kitStorageMasked_t<3>;
using kitStorage_v4_t = kitStorageMasked_t<4>;
using kitStorage_v5_t = kitStorageMasked_t<5>;

// Fields follow one another without regard to alignment: sampleSlots starts at 70, so its 32-bit
// words are misaligned. Access them through the struct; a plain pointer to such a member may fault
// on some platforms.
struct projectSettingsStorage_v3_t
{
    std::uint32_t version; // 3
    std::uint16_t globalTempo;
    std::int8_t patternTempoEnabled;
    std::int8_t activeTrack;
    std::int8_t activeParamPage;
    std::int8_t activeScalePage;
    std::int8_t activeBank;
    std::int8_t activePattern;
    // With bit 15 set the value is negative, so convert it to an unsigned 16-bit value before
    // shifting; a right shift of the signed value can bring in ones.
    std::int16_t trackMuteMask; // bit i: track i + 1 muted
    // Named by its byte offset, as are bytes58, byte61 and byte65 further down.
    std::int16_t word14;
    std::int8_t midiTurboSpeed;
    std::int8_t gridMode;
    std::int8_t clickEnabled;
    std::int8_t clickNumerator;
    std::int8_t clickDenominator;
    std::int8_t clickPreroll;
    std::int8_t clickVolume;
    std::int8_t clickTonalEnabled;
    std::int8_t clickPitch;
    std::int8_t midiAutoChannel;
    std::int8_t midiChannel[17]; // 8 audio tracks, 8 MIDI tracks, then FX_TRACK
    std::int8_t midiProgramChangeRxChannel;
    std::int8_t midiProgramChangeTxChannel;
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
    std::uint8_t bytes58[2];
    std::int8_t midiNoteOutputConf;
    std::uint8_t byte61;
    std::int8_t midiEncoderOutputConf;
    std::int8_t midiMuteOutputConf;
    std::int8_t midiOutputToTrkChannel;
    std::uint8_t byte65;
    std::int8_t quantizedLiveRecord;
    std::int8_t samplerSource;
    std::int8_t samplerThreshold;
    std::int8_t samplerMonitor;
    // Slot n starts at 70 + 16 * n: slot 127 at 2102, and the table ends at 2118.
    SampleSlotInfo sampleSlots[numSampleSlots];
    // For example 0x21 holds 2 for pre/post and 1 for the internal output. A change to one half
    // has to keep the other.
    std::uint8_t pre_post_and_internal_output_mode; // high nibble pre/post, low nibble internal output
    std::int8_t usb_to_main_volume;
    std::int16_t track_mute_from_main_mask;
    std::int16_t track_mute_from_fx_mask;
    std::int8_t stepRecordMode;
    // Fills the image from 2125 to its full 2560 bytes. A new field must take its bytes from here,
    // and one wider than a byte also needs its own swap entry, since this range is copied as plain
    // bytes.
    std::uint8_t reserved[435];
};

// Upgrades happen in place in this buffer, and since a single step refuses the same buffer as
// source and target, the old image has to be held elsewhere during a step.
union kitStorageContainer_t
{
    std::uint8_t bytes[2560];
    // Overlays the first word of each kit view. Read it after conversion: on a little-endian host
    // a big-endian 5 still shows as 0x05000000 before that.
    std::uint32_t version;
    kitStorage_v0_t v0;
    kitStorage_v1_t v1;
    kitStorage_v2_t v2;
    kitStorage_v3_t v3;
    kitStorage_v4_t v4;
    kitStorage_v5_t v5;
};

// Offers no version member, because the first word of a sound is the lead word; the version is
// read through v0.
union soundStorageContainer_t
{
    std::uint8_t bytes[160];
    soundStorage_v0_t v0;
};

union fxSetupStorageContainer_t
{
    std::uint8_t bytes[108];
    std::uint32_t version;
    fxSetupStorage_v0_t v0;
    fxSetupStorage_v1_t v1;
    fxSetupStorage_v2_t v2;
};

// Payload records.

/** A track's sound setup, sent and received on its own. */
struct TlAsyncSoundSetupData
{
    // A stored sound does not say which track it belongs to, so the message adds it. The parameter
    // words are not part of this message.
    std::uint16_t track;
    std::uint32_t tags;
    char name[nameLength];
    soundSetupParameters_t setupParameters;
    SampleSlotInfo sampleSlotInfo;
    modulationAssignment_t modulation[4];
};

/** The kit name. */
struct TlAsyncKitSetupData
{
    char name[nameLength];
};

/** What the FX object sends with command 16 on data type 9. */
struct FxResendRecord
{
    std::uint8_t bytes[8];
};

/** The per-track controller record the IO processor sends with command 50 on data type 2. */
struct ControllerRecord
{
    std::uint16_t words[81];
};

struct privateTrackState_t
{
    std::uint8_t lfoDestination; // device sound parameter number, 0 none
    std::int8_t lfoModulation;
    std::uint8_t lfoDisplayValue;
    std::int8_t filterEnvModulation;
};

/** The device-to-host private data record. */
struct PrivateDataRecord
{
    std::uint8_t startMarker; // 0xE0
    std::uint32_t recordNumber;
    std::uint16_t playPosition[numTracks];
    privateTrackState_t tracks[numTracks];
    std::uint16_t compressorGainReduction;
    // Track numbers count from zero here: 0x05 means tracks 0 and 2.
    std::uint8_t trigMask; // bit i: track i
    std::uint8_t unused[23];
    std::uint8_t endMarker; // 0xEF
};

#pragma pack(pop)

// Both markers are single bytes, so they can be compared before the record is converted.
constexpr std::uint8_t privateDataStartMarker = 0xE0;
constexpr std::uint8_t privateDataEndMarker = 0xEF;

// The byte order tables name offsets as plain numbers. Without these checks a moved field would
// still compile and then be swapped in the wrong place.
static_assert (sizeof (SampleSlotInfo) == 16, "record layout");

static_assert (sizeof (soundStorage_v0_t) == 160, "record layout");
static_assert (offsetof (soundStorage_v0_t, version) == 4, "record layout");
static_assert (offsetof (soundStorage_v0_t, tags) == 8, "record layout");
static_assert (offsetof (soundStorage_v0_t, name) == 12, "record layout");
static_assert (offsetof (soundStorage_v0_t, params) == 28, "record layout");
static_assert (offsetof (soundStorage_v0_t, setupParameters) == 124, "record layout");
static_assert (offsetof (soundStorage_v0_t, reserved) == 127, "record layout");
static_assert (offsetof (soundStorage_v0_t, sampleSlotInfo) == 132, "record layout");
static_assert (offsetof (soundStorage_v0_t, modulation) == 148, "record layout");
static_assert (offsetof (soundStorage_v0_t, tailWord) == 156, "record layout");

static_assert (sizeof (fxSetupStorage_v0_t) == 108 && sizeof (fxSetupStorage_v1_t) == 108 && sizeof (fxSetupStorage_v2_t) == 108,
               "record layout");
static_assert (offsetof (fxSetupStorage_v2_t, params) == 4, "record layout");
static_assert (offsetof (fxSetupStorage_v2_t, reserved) == 100, "record layout");

static_assert (sizeof (midiTrackStorage_v0_t) == 108, "record layout");
static_assert (offsetof (midiTrackStorage_v0_t, params) == 4, "record layout");
static_assert (offsetof (midiTrackStorage_v0_t, value) == 100, "record layout");

static_assert (sizeof (kitStorage_v0_t) == 2560 && sizeof (kitStorage_v1_t) == 2560 && sizeof (kitStorage_v2_t) == 2560, "record layout");
static_assert (sizeof (kitStorage_v3_t) == 2560 && sizeof (kitStorage_v4_t) == 2560 && sizeof (kitStorage_v5_t) == 2560, "record layout");
static_assert (offsetof (kitStorage_v0_t, name) == 4, "record layout");
static_assert (offsetof (kitStorage_v0_t, trackLevel) == 20, "record layout");
// Eight sounds of 160 bytes lead from 36 to 1316, the FX setup of 108 to 1424, and eight MIDI
// tracks of 108 to 2288.
static_assert (offsetof (kitStorage_v0_t, sounds) == 36, "record layout");
static_assert (offsetof (kitStorage_v0_t, fxSetup) == 1316, "record layout");
static_assert (offsetof (kitStorage_v0_t, midiTracks) == 1424, "record layout");
static_assert (offsetof (kitStorage_v0_t, reserved) == 2288, "record layout");
static_assert (offsetof (kitStorage_v2_t, reserved) == 2288, "record layout");
static_assert (offsetof (kitStorage_v5_t, fxSetup) == 1316, "record layout");
static_assert (offsetof (kitStorage_v5_t, midiTracks) == 1424, "record layout");
static_assert (offsetof (kitStorage_v5_t, track_mute_from_main_mask) == 2288, "record layout");
static_assert (offsetof (kitStorage_v5_t, track_mute_from_fx_mask) == 2290, "record layout");
static_assert (offsetof (kitStorage_v5_t, reserved) == 2292, "record layout");

static_assert (sizeof (projectSettingsStorage_v3_t) == 2560, "record layout");
static_assert (offsetof (projectSettingsStorage_v3_t, globalTempo) == 4, "record layout");
static_assert (offsetof (projectSettingsStorage_v3_t, activeBank) == 10, "record layout");
static_assert (offsetof (projectSettingsStorage_v3_t, trackMuteMask) == 12, "record layout");
static_assert (offsetof (projectSettingsStorage_v3_t, midiTurboSpeed) == 16, "record layout");
static_assert (offsetof (projectSettingsStorage_v3_t, midiAutoChannel) == 25, "record layout");
static_assert (offsetof (projectSettingsStorage_v3_t, midiChannel) == 26, "record layout");
static_assert (offsetof (projectSettingsStorage_v3_t, midiChannel) + FX_TRACK == 42, "record layout");
static_assert (offsetof (projectSettingsStorage_v3_t, midiProgramChangeRxChannel) == 43, "record layout");
static_assert (offsetof (projectSettingsStorage_v3_t, midiParamInputEnabled) == 57, "record layout");
static_assert (offsetof (projectSettingsStorage_v3_t, midiNoteOutputConf) == 60, "record layout");
static_assert (offsetof (projectSettingsStorage_v3_t, midiEncoderOutputConf) == 62, "record layout");
static_assert (offsetof (projectSettingsStorage_v3_t, midiOutputToTrkChannel) == 64, "record layout");
static_assert (offsetof (projectSettingsStorage_v3_t, quantizedLiveRecord) == 66, "record layout");
static_assert (offsetof (projectSettingsStorage_v3_t, samplerMonitor) == 69, "record layout");
static_assert (offsetof (projectSettingsStorage_v3_t, sampleSlots) == 70, "record layout");
static_assert (offsetof (projectSettingsStorage_v3_t, pre_post_and_internal_output_mode) == 2118, "record layout");
static_assert (offsetof (projectSettingsStorage_v3_t, usb_to_main_volume) == 2119, "record layout");
static_assert (offsetof (projectSettingsStorage_v3_t, track_mute_from_main_mask) == 2120, "record layout");
static_assert (offsetof (projectSettingsStorage_v3_t, track_mute_from_fx_mask) == 2122, "record layout");
static_assert (offsetof (projectSettingsStorage_v3_t, stepRecordMode) == 2124, "record layout");

// A union is at least as large as its largest view, so these show that no view outgrows the byte
// array.
static_assert (sizeof (kitStorageContainer_t) == 2560, "container layout");
static_assert (sizeof (soundStorageContainer_t) == 160, "container layout");
static_assert (sizeof (fxSetupStorageContainer_t) == 108, "container layout");

// Natural alignment would move tags to offset 4 and make the record 52 bytes long; packing keeps
// it at 49.
static_assert (sizeof (TlAsyncSoundSetupData) == 49, "message layout");
static_assert (offsetof (TlAsyncSoundSetupData, tags) == 2, "message layout");
static_assert (offsetof (TlAsyncSoundSetupData, name) == 6, "message layout");
static_assert (offsetof (TlAsyncSoundSetupData, setupParameters) == 22, "message layout");
static_assert (offsetof (TlAsyncSoundSetupData, sampleSlotInfo) == 25, "message layout");
static_assert (offsetof (TlAsyncSoundSetupData, modulation) == 41, "message layout");
static_assert (sizeof (TlAsyncKitSetupData) == 16, "message layout");
static_assert (sizeof (FxResendRecord) == 8, "message layout");
static_assert (sizeof (ControllerRecord) == 162, "message layout");
static_assert (sizeof (PrivateDataRecord) == 80, "message layout");
static_assert (offsetof (PrivateDataRecord, recordNumber) == 1, "message layout");
static_assert (offsetof (PrivateDataRecord, playPosition) == 5, "message layout");
static_assert (offsetof (PrivateDataRecord, tracks) == 21, "message layout");
static_assert (offsetof (PrivateDataRecord, compressorGainReduction) == 53, "message layout");
static_assert (offsetof (PrivateDataRecord, trigMask) == 55, "message layout");
static_assert (offsetof (PrivateDataRecord, endMarker) == 79, "message layout");

} // namespace Brenvik
