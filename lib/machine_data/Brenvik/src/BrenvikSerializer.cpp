/*
 * Converts stored settings, sounds, FX setups and kits, already in host byte order, into the
 * records used at run time. Single fields are driven by tables of Check rows, which applyChecks()
 * reads, range-checks and writes one after another, while parameter arrays are moved from storage
 * order to record slots through index tables. The readers accept one version only, so older kits
 * and FX setups must be upgraded first. readKit() combines the other readers and puts defaults in
 * place of parts that cannot be read. Those defaults come from the parameter maps, so
 * buildParameterMaps() has to run before.
 */
#include "brenvik_storage/BrenvikSerializer.h"

#include "storage_common/StorageOutput.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace Brenvik
{

namespace
{
enum class Stored
{
    s8,
    s16,
    u16,
    s8HighNibble, // the byte as signed, shifted right arithmetically by 4
    u8LowNibble,
};

/** One checked field: where it is stored and how, its range (noLimit for an open end), its default,
    and where its value goes in the record (a 1-, 2- or 4-byte signed field). */
struct Check
{
    // Owned text, since some names are put together at run time; applyChecks() passes it on for
    // the message.
    std::string name;
    std::size_t from;
    Stored stored;
    std::int32_t min, max, defaultValue;
    std::size_t to;
    int toBytes;
};

// Two-byte values go through memcpy because the offset need not be aligned for them. The nibble
// forms split one byte: 0x12 gives 1 and 2. A high nibble of 15 comes out as -1, so it fails a
// range that starts at 0 instead of passing as a large number.
std::int32_t readStored (const std::uint8_t* src, std::size_t at, Stored stored)
{
    switch (stored)
    {
        case Stored::s8: return static_cast<std::int8_t> (src[at]);
        case Stored::s8HighNibble: return static_cast<std::int8_t> (src[at]) >> 4;
        case Stored::u8LowNibble: return src[at] & 15;
        case Stored::s16:
        {
            std::int16_t v;
            std::memcpy (&v, src + at, 2);
            return v;
        }
        // Unsigned because the tempo limit of 36000 does not fit a signed 16-bit value; it would
        // read as -29536.
        case Stored::u16:
        {
            std::uint16_t v;
            std::memcpy (&v, src + at, 2);
            return v;
        }
    }
    return 0;
}

// The value is narrowed without a test, so a row's range and default must fit its target width. A
// width other than 1 or 2 writes four bytes.
void writeField (std::uint8_t* dst, std::size_t at, int bytes, std::int32_t value)
{
    if (bytes == 1)
    {
        const auto v = static_cast<std::int8_t> (value);
        std::memcpy (dst + at, &v, 1);
    }
    else if (bytes == 2)
    {
        const auto v = static_cast<std::int16_t> (value);
        std::memcpy (dst + at, &v, 2);
    }
    else
        std::memcpy (dst + at, &value, 4);
}

/** The one checker: every field of the table in order, warnings as they come. */
void applyChecks (const std::vector<Check>& checks, const void* src, void* dst)
{
    // Offsets count bytes from the start of each struct. With void pointers the compiler cannot
    // check the pairing, so src and dst must be the very types whose offsets built the table.
    const auto* s = static_cast<const std::uint8_t*> (src);
    auto* d = static_cast<std::uint8_t*> (dst);
    for (const auto& c : checks)
        writeField (d, c.to, c.toBytes, checkRange (readStored (s, c.from, c.stored), c.min, c.max, c.defaultValue, c.name.c_str()));
}

using S = projectSettingsStorage_v3_t;
using R = SettingsRecord;

// Builds the common row of the settings tables: a signed byte in storage, widened to a four-byte
// field in the record.
Check settingsByte (const char* field, std::size_t from, std::int32_t min, std::int32_t max, std::int32_t def, std::size_t to)
{
    return { std::string ("src->") + field, from, Stored::s8, min, max, def, to, 4 };
}

// The settings rows are split into three tables because readSettings() copies masks and sample
// slots between them. A table is built on the first call and kept for the life of the process, so
// the returned reference stays valid.
const std::vector<Check>& settingsChecksBeforeMasks()
{
    static const std::vector<Check> checks {
        { "src->globalTempo", offsetof (S, globalTempo), Stored::u16, 3600, 36000, 14400, offsetof (R, globalTempo), 4 },
        settingsByte ("patternTempoEnabled", offsetof (S, patternTempoEnabled), 0, 1, 1, offsetof (R, patternTempoEnabled)),
        settingsByte ("activeTrack", offsetof (S, activeTrack), 0, 15, 0, offsetof (R, activeTrack)),
        settingsByte ("activeParamPage", offsetof (S, activeParamPage), 0, 7, 0, offsetof (R, activeParamPage)),
        settingsByte ("activeScalePage", offsetof (S, activeScalePage), 0, 3, 0, offsetof (R, activeScalePage)),
        settingsByte ("activeBank", offsetof (S, activeBank), 0, 7, 0, offsetof (R, activeBank)),
        settingsByte ("activePattern", offsetof (S, activePattern), 0, noLimit, 0, offsetof (R, activePattern)),
    };
    return checks;
}

const std::vector<Check>& settingsChecksAfterMasks()
{
    static const std::vector<Check> checks = []
    {
        std::vector<Check> c {
            settingsByte ("midiTurboSpeed", offsetof (S, midiTurboSpeed), 0, 11, 0, offsetof (R, midiTurboSpeed)),
            settingsByte ("gridMode", offsetof (S, gridMode), 0, 1, 0, offsetof (R, gridMode)),
            settingsByte ("clickEnabled", offsetof (S, clickEnabled), 0, 1, 0, offsetof (R, clickEnabled)),
            settingsByte ("clickNumerator", offsetof (S, clickNumerator), 0, 15, 3, offsetof (R, clickNumerator)),
            settingsByte ("clickDenominator", offsetof (S, clickDenominator), 0, 4, 2, offsetof (R, clickDenominator)),
            settingsByte ("clickPreroll", offsetof (S, clickPreroll), 0, 16, 0, offsetof (R, clickPreroll)),
            settingsByte ("clickVolume", offsetof (S, clickVolume), 0, noLimit, 64, offsetof (R, clickVolume)),
            settingsByte ("clickTonalEnabled", offsetof (S, clickTonalEnabled), 0, 1, 0, offsetof (R, clickTonalEnabled)),
            settingsByte ("clickPitch", offsetof (S, clickPitch), 0, noLimit, 64, offsetof (R, clickPitch)),
            settingsByte ("midiAutoChannel", offsetof (S, midiAutoChannel), -1, 15, 9, offsetof (R, midiAutoChannel)),
        };
        // Storage advances one byte per track and the record four: track 3 is read at midiChannel
        // + 3 and written at midiChannel + 12. The first eight tracks default to their own number,
        // the others to -1, which the range also admits.
        for (int i = 0; i < 16; ++i)
            c.push_back ({ "src->midiChannel[" + std::to_string (i) + "]", offsetof (S, midiChannel) + static_cast<std::size_t> (i),
                           Stored::s8, -1, 15, i < 8 ? i : -1, offsetof (R, midiChannel) + 4 * static_cast<std::size_t> (i), 4 });
        // This row reads the stored byte afresh, so if FX_TRACK is one of the indexes above, its
        // result replaces the one written there, now with 8 as the default.
        c.push_back ({ "src->midiChannel[FX_TRACK]", offsetof (S, midiChannel) + FX_TRACK, Stored::s8, -1, 15, 8,
                       offsetof (R, midiChannel) + 4 * FX_TRACK, 4 });
        const Check rest[] = {
            settingsByte ("midiProgramChangeRxChannel", offsetof (S, midiProgramChangeRxChannel), -1, 15, -1,
                          offsetof (R, midiProgramChangeRxChannel)),
            settingsByte ("midiProgramChangeTxChannel", offsetof (S, midiProgramChangeTxChannel), -1, 15, -1,
                          offsetof (R, midiProgramChangeTxChannel)),
            settingsByte ("midiOutPortCfg", offsetof (S, midiOutPortCfg), 0, 2, 0, offsetof (R, midiOutPortCfg)),
            settingsByte ("midiThruPortCfg", offsetof (S, midiThruPortCfg), 0, 2, 0, offsetof (R, midiThruPortCfg)),
            settingsByte ("midiInputFilter", offsetof (S, midiInputFilter), 0, 3, 3, offsetof (R, midiInputFilter)),
            settingsByte ("midiOutputFilter", offsetof (S, midiOutputFilter), 0, 3, 1, offsetof (R, midiOutputFilter)),
            settingsByte ("midiEncoderOutputType", offsetof (S, midiEncoderOutputType), 0, 1, 0, offsetof (R, midiEncoderOutputType)),
            settingsByte ("midiSyncIn", offsetof (S, midiSyncIn), 0, 1, 1, offsetof (R, midiSyncIn)),
            settingsByte ("midiSyncOut", offsetof (S, midiSyncOut), 0, 1, 0, offsetof (R, midiSyncOut)),
            settingsByte ("midiTransportIn", offsetof (S, midiTransportIn), 0, 1, 1, offsetof (R, midiTransportIn)),
            settingsByte ("midiTransportOut", offsetof (S, midiTransportOut), 0, 1, 0, offsetof (R, midiTransportOut)),
            settingsByte ("midiProgramChangeIn", offsetof (S, midiProgramChangeIn), 0, 1, 0, offsetof (R, midiProgramChangeIn)),
            settingsByte ("midiProgramChangeOut", offsetof (S, midiProgramChangeOut), 0, 1, 0, offsetof (R, midiProgramChangeOut)),
            settingsByte ("midiNoteInputEnabled", offsetof (S, midiNoteInputEnabled), 0, 1, 1, offsetof (R, midiNoteInputEnabled)),
            settingsByte ("midiParamInputEnabled", offsetof (S, midiParamInputEnabled), 0, 1, 1, offsetof (R, midiParamInputEnabled)),
            settingsByte ("midiNoteOutputConf", offsetof (S, midiNoteOutputConf), 0, 2, 1, offsetof (R, midiNoteOutputConf)),
            settingsByte ("midiEncoderOutputConf", offsetof (S, midiEncoderOutputConf), 0, 2, 1, offsetof (R, midiEncoderOutputConf)),
            settingsByte ("midiMuteOutputConf", offsetof (S, midiMuteOutputConf), 0, 2, 1, offsetof (R, midiMuteOutputConf)),
            settingsByte ("midiOutputToTrkChannel", offsetof (S, midiOutputToTrkChannel), 0, 1, 0, offsetof (R, midiOutputToTrkChannel)),
            settingsByte ("quantizedLiveRecord", offsetof (S, quantizedLiveRecord), 0, 1, 0, offsetof (R, quantizedLiveRecord)),
            settingsByte ("stepRecordMode", offsetof (S, stepRecordMode), 0, 1, 0, offsetof (R, stepRecordMode)),
        };
        // Appended after the channel rows, because table order is also the order in which warnings
        // appear.
        c.insert (c.end(), std::begin (rest), std::end (rest));
        return c;
    }();
    return checks;
}

const std::vector<Check>& settingsChecksAfterSlots()
{
    // Two rows read the same packed byte and fill two record fields: 0x12 gives prePostMode 1 and
    // internalOutputMode 2. The upper limits of the masks are bit patterns, 1023 for ten tracks'
    // worth of low bits and 511 for nine.
    static const std::vector<Check> checks {
        settingsByte ("samplerSource", offsetof (S, samplerSource), 0, 8, 2, offsetof (R, samplerSource)),
        settingsByte ("samplerThreshold", offsetof (S, samplerThreshold), 0, noLimit, 0, offsetof (R, samplerThreshold)),
        settingsByte ("samplerMonitor", offsetof (S, samplerMonitor), 0, 1, 0, offsetof (R, samplerMonitor)),
        { "src->pre_post_and_internal_output_mode >> 4", offsetof (S, pre_post_and_internal_output_mode), Stored::s8HighNibble, 0, 1, 0,
          offsetof (R, prePostMode), 4 },
        { "src->pre_post_and_internal_output_mode & 15", offsetof (S, pre_post_and_internal_output_mode), Stored::u8LowNibble, 0, 2, 1,
          offsetof (R, internalOutputMode), 4 },
        settingsByte ("usb_to_main_volume", offsetof (S, usb_to_main_volume), 0, 3, 0, offsetof (R, usb_to_main_volume)),
        { "src->track_mute_from_main_mask", offsetof (S, track_mute_from_main_mask), Stored::s16, 0, 1023, 0,
          offsetof (R, track_mute_from_main_mask), 4 },
        { "src->track_mute_from_fx_mask", offsetof (S, track_mute_from_fx_mask), Stored::s16, 0, 511, 0,
          offsetof (R, track_mute_from_fx_mask), 4 },
    };
    return checks;
}

// The targets are single bytes here, unlike the settings. A machineType of -1 is within range and
// is kept.
const std::vector<Check>& soundSetupChecks()
{
    using Src = soundStorage_v0_t;
    using Dst = SoundRecord;
    static const std::vector<Check> checks {
        { "src->setupParameters.machineType", offsetof (Src, setupParameters.machineType), Stored::s8, -1, 1, 0,
          offsetof (Dst, machineType), 1 },
        { "src->setupParameters.velocityVolMode", offsetof (Src, setupParameters.velocityVolMode), Stored::s8, 0, 1, 1,
          offsetof (Dst, velocityVolMode), 1 },
        { "src->setupParameters.envResetMask", offsetof (Src, setupParameters.envResetMask), Stored::s8, 0, 3, 0,
          offsetof (Dst, envResetMask), 1 },
    };
    return checks;
}

// Source and target both step by two bytes, so track 3 sits at offset 6 in either array. The limit
// 32512 is 127 * 256 and the default 25600 is 100 * 256: levels carry their main value in the
// upper byte.
const std::vector<Check>& kitLevelChecks()
{
    static const std::vector<Check> checks = []
    {
        std::vector<Check> c;
        for (std::size_t i = 0; i < numTracks; ++i)
            c.push_back ({ "src->trackLevel[" + std::to_string (i) + "]", offsetof (kitStorage_v5_t, trackLevel) + 2 * i, Stored::s16, 0,
                           32512, 25600, offsetof (KitRecord, trackLevel) + 2 * i, 2 });
        return c;
    }();
    return checks;
}

// In a kit -1 is a legal mask and also the default, whereas the settings masks start at 0. The
// upgrade to kit version 3 relies on this when it sets both masks to -1.
const std::vector<Check>& kitMaskChecks()
{
    static const std::vector<Check> checks {
        { "src->track_mute_from_main_mask", offsetof (kitStorage_v5_t, track_mute_from_main_mask), Stored::s16, -1, 1023, -1,
          offsetof (KitRecord, track_mute_from_main_mask), 2 },
        { "src->track_mute_from_fx_mask", offsetof (kitStorage_v5_t, track_mute_from_fx_mask), Stored::s16, -1, 511, -1,
          offsetof (KitRecord, track_mute_from_fx_mask), 2 },
    };
    return checks;
}

// A null or unacceptable name is replaced as a whole, not repaired character by character. The
// target is cleared first, so bytes after the stored terminator do not travel along. A name of
// full nameLength leaves no zero within those bytes.
void copyName (char* dst, const char* stored, const char* replacement)
{
    const char* from = checkName (stored) ? stored : replacement;
    std::size_t n = 0;
    while (n < static_cast<std::size_t> (nameLength) && from[n] != 0)
        ++n;
    std::memset (dst, 0, nameLength);
    std::memcpy (dst, from, n);
}

constexpr int lfoDestinationSlot = 4;
constexpr int sampleSlotSlot = 12;

// Slot 4 holds an LFO destination (a storage index) in its upper byte. Destinations the
// translation covers are translated; any other value is kept as it stands.
std::int16_t translateLfoDestination (std::int16_t value, const std::array<std::uint8_t, 33>& table)
{
    // The unsigned cast keeps a negative value from giving a negative index. Destinations 0 to 32
    // are looked up and the lower byte is kept: if table[5] were 20, 0x0540 would become 0x1440.
    const int destination = static_cast<std::uint16_t> (value) >> 8;
    if (destination >= static_cast<int> (table.size()))
        return value;
    return static_cast<std::int16_t> ((table[static_cast<std::size_t> (destination)] << 8) | (value & 0xFF));
}

// The row goes through getParameterRange(), which reads the parameter table itself and needs no
// maps.
std::int16_t defaultOfRow (std::int32_t row) { return static_cast<std::int16_t> (getParameterRange (row).defaultValue); }

// A track with another version is not an error: it becomes a default track, and the kit around it
// stays readable.
bool readMidiTrack (MidiTrackRecord* dst, const midiTrackStorage_v0_t* src)
{
    if (src->version != 0)
        return makeDefaultMidiTrackRecord (dst);
    // Slots the table does not name keep what the record held before, so callers should hand over
    // a cleared one.
    for (std::size_t k = 0; k < midiTrackSlotByStorageIndex.size(); ++k)
        dst->params[midiTrackSlotByStorageIndex[k]] = src->params[k];
    // Has to follow the loop, since it reworks the value that the loop has just put into slot 4.
    dst->params[lfoDestinationSlot] = translateLfoDestination (dst->params[lfoDestinationSlot], midiTrackSlotByStorageIndex);
    dst->value = src->value;
    return true;
}
} // namespace

// Tests at most nameLength characters and stops at the first zero, so an empty name passes and
// whatever lies behind the terminator is ignored. Lower-case letters are not in the set, and null
// is refused.
bool checkName (const char* name)
{
    if (name == nullptr)
        return false;
    static const std::array<bool, 256> accepted = []
    {
        std::array<bool, 256> set {};
        for (const char* c = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789~!@#$%^&()_+-= "; *c != 0; ++c)
            set[static_cast<unsigned char> (*c)] = true;
        for (unsigned char c : { 0xC5, 0xC4, 0xD6, 0xDC, 0xDF, 0xC6, 0xD8, 0xC7, 0xD1 })
            set[c] = true;
        return set;
    }();
    // Plain char may be signed, so without the cast a byte such as 0xC5 would index before the
    // array.
    for (int i = 0; i < nameLength && name[i] != 0; ++i)
        if (!accepted[static_cast<unsigned char> (name[i])])
            return false;
    return true;
}

// Fills a whole record for the given machine. The type is stored even when it is neither 0 nor 1,
// but the machine slots are then 0. Returns false only for a null record.
bool makeDefaultSoundRecord (SoundRecord* dst, int machineType)
{
    if (dst == nullptr)
        return false;
    dst->tags = 0;
    std::memset (dst->name, 0, sizeof dst->name);
    dst->machineType = static_cast<std::int8_t> (machineType);
    dst->velocityVolMode = 1;
    for (int k = 0; k < static_cast<int> (numRecordSlots); ++k)
    {
        std::int32_t row = 0;
        // Slots 9 to 16 belong to the machine and the others to the sound. For machine 1, slot 10
        // looks up entry 8 + 10 - 9 = 9, the index putMachineRow() wrote.
        if (k < 9 || k > 16)
            row = soundParamIds[static_cast<std::size_t> (k)];
        else if (machineType >= 0 && machineType <= 1)
            row = machineParamIds[static_cast<std::size_t> (8 * machineType + k - 9)];
        // Row 0 stands for a slot without a parameter; asking for its range would put the default
        // of table row 0 there.
        dst->params[k] = row != 0 ? defaultOfRow (row) : 0;
    }
    dst->sample = noSample;
    // These are record slots, the form readModulationAssignments() also writes, and not storage
    // indexes. The amounts all start at 0.
    const std::uint8_t destinations[4] = { 0, 18, 19, 0 };
    for (int i = 0; i < 4; ++i)
        dst->modulation[i] = { 0, destinations[i] };
    return true;
}

bool makeDefaultFxRecord (FxRecord* dst)
{
    if (dst == nullptr)
        return false;
    for (std::size_t k = 0; k < numRecordSlots; ++k)
        dst->params[k] = fxParamIds[k] != 0 ? defaultOfRow (fxParamIds[k]) : 0;
    return true;
}

// Also serves readMidiTrack() as its fallback, so it sets value as well as the parameters and
// leaves nothing of an earlier track in them.
bool makeDefaultMidiTrackRecord (MidiTrackRecord* dst)
{
    if (dst == nullptr)
        return false;
    for (std::size_t k = 0; k < numRecordSlots; ++k)
        dst->params[k] = midiTrackParamIds[k] != 0 ? defaultOfRow (midiTrackParamIds[k]) : 0;
    dst->value = 0;
    return true;
}

namespace Serializer
{

// Fails only on a null pointer or a version other than 3, and then leaves dst untouched. A field
// out of range does not make the read fail; checkRange() settles its value.
bool readSettings (SettingsRecord* dst, const projectSettingsStorage_v3_t* src)
{
    if (dst == nullptr || src == nullptr)
        return false;
    if (src->version != 3)
    {
        printStorage ("ERROR! Serializer::readSettings() Wrong version: %d\n", static_cast<int> (src->version));
        return false;
    }
    applyChecks (settingsChecksBeforeMasks(), src, dst);
    dst->trackMuteMask = src->trackMuteMask;
    // The solo state is not taken from storage; reading settings resets it.
    dst->trackSoloMask = 0;
    applyChecks (settingsChecksAfterMasks(), src, dst);
    // Sample slots are copied as raw bytes with no range check, and the size is that of the
    // record's array.
    std::memcpy (dst->sampleSlots, src->sampleSlots, sizeof dst->sampleSlots);
    applyChecks (settingsChecksAfterSlots(), src, dst);
    return true;
}

// Both pointers must lead to four entries. The amount moves to the upper byte, so 64 becomes
// 16384. An unknown destination becomes 0 here, while translateLfoDestination() keeps unknown
// values.
bool readModulationAssignments (ModulationAssignment* dst, const modulationAssignment_t* src)
{
    if (dst == nullptr || src == nullptr)
        return false;
    for (int i = 0; i < 4; ++i)
    {
        dst[i].amount = static_cast<std::int16_t> (src[i].amount * 256);
        const int destination = src[i].destination;
        dst[i].destination = destination >= 0 && destination < static_cast<int> (soundSlotByStorageIndex.size())
                                 ? soundSlotByStorageIndex[static_cast<std::size_t> (destination)]
                                 : 0;
    }
    return true;
}

// A wrong version is found before anything is written, so readKit() can still fill the same record
// with defaults.
bool readSound (SoundRecord* dst, const soundStorage_v0_t* src)
{
    if (dst == nullptr || src == nullptr)
        return false;
    if (src->version != 0)
    {
        printStorage ("ERROR! Serializer::readSound() Wrong version: %d\n", static_cast<int> (src->version));
        return false;
    }
    dst->tags = src->tags;
    copyName (dst->name, src->name, "SOUND");
    // Cleared because the table need not name every slot; the ones left out would otherwise keep
    // old values.
    std::memset (dst->params, 0, sizeof dst->params);
    for (std::size_t k = 0; k < soundSlotByStorageIndex.size(); ++k)
        dst->params[soundSlotByStorageIndex[k]] = src->params[k];
    dst->params[lfoDestinationSlot] = translateLfoDestination (dst->params[lfoDestinationSlot], soundSlotByStorageIndex);
    applyChecks (soundSetupChecks(), src, dst);
    // The result can be ignored, since both arguments are arrays inside structs already tested for
    // null.
    readModulationAssignments (dst->modulation, src->modulation);
    // Slot 12 decides whether the stored sample information counts: at 0 the sound has no sample,
    // whatever sampleSlotInfo holds. The test uses record order and so must come after the
    // remapping.
    if (dst->params[sampleSlotSlot] != 0)
        dst->sample = src->sampleSlotInfo;
    else
        dst->sample = noSample;
    return true;
}

// Writes only the slots named in the index table, so on success the rest of the record is as the
// caller left it.
bool readFxParams (FxRecord* dst, const fxSetupStorageContainer_t* src)
{
    if (dst == nullptr || src == nullptr)
        return false;
    if (src->v2.version != 2)
    {
        printStorage ("ERROR! Serializer::readFxParams() Wrong version: %d\n", static_cast<int> (src->v2.version));
        return false;
    }
    for (std::size_t j = 0; j < fxSlotByStorageIndex.size(); ++j)
        dst->params[fxSlotByStorageIndex[j]] = src->v2.params[j];
    return true;
}

// Reads version 5 only; upgradeKit() brings older images there. Once the version is accepted the
// result is true, even if sounds, FX or MIDI tracks had to be replaced by defaults.
bool readKit (KitRecord* dst, const kitStorageContainer_t* src)
{
    if (dst == nullptr || src == nullptr)
        return false;
    const auto& kit = src->v5;
    if (kit.version != 5)
    {
        printStorage ("ERROR! Serializer::readKit() Wrong version: %d\n", static_cast<int> (kit.version));
        return false;
    }
    copyName (dst->name, kit.name, "KIT");
    applyChecks (kitLevelChecks(), &kit, dst);
    // One unreadable sound costs only itself: it becomes a default sound of machine 0 and the loop
    // goes on.
    for (int t = 0; t < numTracks; ++t)
        if (!readSound (&dst->sounds[t], &kit.sounds[t]))
            makeDefaultSoundRecord (&dst->sounds[t], 0);
    // The kit embeds the bare FX struct while readFxParams() takes the container, so the bytes
    // pass through a local one.
    fxSetupStorageContainer_t fx;
    std::memcpy (fx.bytes, &kit.fxSetup, sizeof fx.bytes);
    if (!readFxParams (&dst->fx, &fx))
        makeDefaultFxRecord (&dst->fx);
    // No fallback is needed here, because readMidiTrack() supplies its own defaults.
    for (int t = 0; t < numTracks; ++t)
        readMidiTrack (&dst->midiTracks[t], &kit.midiTracks[t]);
    applyChecks (kitMaskChecks(), &kit, dst);
    return true;
}

} // namespace Serializer

} // namespace Brenvik
