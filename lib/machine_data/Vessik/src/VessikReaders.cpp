/*
 * Turns stored settings, globals, sounds, effect and CV setups and kits into their decoded
 * records, testing many of the values against limits on the way. Most tested fields are rows of
 * constant tables that hold both offsets, the stored width, the limits and the default, and
 * checkField carries out one row. Readers of versioned records test for null and for the version
 * before they write anything, then run their tables and the special cases. readKit sits on top,
 * calling the sound, effect and CV readers and putting defaults in place of a part that fails.
 * Words are read in host byte order, so any swapping has to come first.
 */
#include "vessik_storage/VessikDefaults.h"
#include "vessik_storage/VessikSerializer.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>

namespace Vessik
{

namespace
{
// The width and signedness of a field as stored. The decoded field may be wider, and its size is
// kept separately in field_t.
enum class width_t : std::uint8_t
{
    s8,
    u8,
    s16,
    u16,
    s32
};

// Also the distance between the elements of a stored array.
std::size_t bytesOf (width_t w)
{
    switch (w)
    {
        case width_t::s8:
        case width_t::u8: return 1;
        case width_t::s16:
        case width_t::u16: return 2;
        case width_t::s32: return 4;
    }
    return 1;
}

// Widens a stored field to 32 bits so that one range test serves every type. The width decides the
// sign: the byte 0xFF reads as -1 with s8 and as 255 with u8.
std::int32_t readValue (const std::uint8_t* record, std::size_t offset, width_t w)
{
    switch (w)
    {
        case width_t::s8: return static_cast<std::int8_t> (record[offset]);
        case width_t::u8: return record[offset];
        case width_t::s16:
        {
            // Copied with memcpy because the offset in the byte record need not suit the alignment
            // of the type.
            std::int16_t v;
            std::memcpy (&v, record + offset, sizeof v);
            return v;
        }
        case width_t::u16:
        {
            std::uint16_t v;
            std::memcpy (&v, record + offset, sizeof v);
            return v;
        }
        case width_t::s32:
        {
            std::int32_t v;
            std::memcpy (&v, record + offset, sizeof v);
            return v;
        }
    }
    return 0;
}

/** Stores the value in the decoded field's own width (1, 2 or 4 bytes). */
void writeValue (std::uint8_t* record, std::size_t offset, std::size_t bytes, std::int32_t value)
{
    if (bytes == 1)
        record[offset] = static_cast<std::uint8_t> (value);
    else if (bytes == 2)
    {
        // Only the bit pattern matters here. A tempo of 36000 becomes negative as a signed 16-bit
        // value but is stored as 0x8CA0, which an unsigned field reads as 36000 again.
        const auto v = static_cast<std::int16_t> (value);
        std::memcpy (record + offset, &v, sizeof v);
    }
    else
        std::memcpy (record + offset, &value, sizeof value);
}

/** One range-tested field: `count` elements at consecutive places of storage and decoded record. */
struct field_t
{
    // The name handed to checkRange along with the value; for arrays it says [i] and not the
    // actual index.
    const char* text;
    std::size_t src;
    width_t width;
    std::size_t dst;
    // Size of one decoded element, used both as the write width and as the step through the
    // decoded array.
    std::size_t dstBytes;
    // A bound of noLimit is written as none in the tables.
    std::int32_t min, max, defaultValue;
    // Rows that leave out the last two members describe a single field with a fixed default.
    int count = 1;
    bool defaultIsIndex = false; // each element defaults to its own index
};

// Source and destination advance by their own element sizes. For midiChannel, stored as s8 and
// decoded to four bytes, element 3 is read at offset 3 of the array, written at offset 12, and has
// default 3.
void checkField (const std::uint8_t* src, std::uint8_t* dst, const field_t& f)
{
    for (int i = 0; i < f.count; ++i)
    {
        const auto at = static_cast<std::size_t> (i);
        const auto value = readValue (src, f.src + at * bytesOf (f.width), f.width);
        const auto def = f.defaultIsIndex ? i : f.defaultValue;
        writeValue (dst, f.dst + at * f.dstBytes, f.dstBytes, checkRange (value, f.min, f.max, def, f.text));
    }
}

template <std::size_t N>
void checkFields (const std::uint8_t* src, std::uint8_t* dst, const field_t (&fields)[N])
{
    for (const auto& f : fields)
        checkField (src, dst, f);
}

/** The same fields at a second base offset in both records (one element of an array). */
template <std::size_t N>
void checkFieldsAt (const std::uint8_t* src, std::size_t srcBase, std::uint8_t* dst, std::size_t dstBase, const field_t (&fields)[N])
{
    // The offsets in the fields then count from the start of one element, not from the start of
    // the record.
    checkFields (src + srcBase, dst + dstBase, fields);
}

constexpr std::int32_t none = noLimit;

// The member must have the same name in both structs. The decoded size is taken from D, but the
// stored width w is given by hand and must match the member's type in S; nothing here compares
// them.
#define VESSIK_FIELD(S, D, path, w, lo, hi, def) \
    field_t { "src->" #path, offsetof (S, path), width_t::w, offsetof (D, path), sizeof (std::declval<D&>().path), lo, hi, def }
// As above for n elements; path names the array, and the decoded size is that of its first
// element. Both arrays must have at least n elements.
#define VESSIK_ARRAY(S, D, path, w, n, lo, hi, def) \
    field_t { "src->" #path "[i]", offsetof (S, path), width_t::w, offsetof (D, path), sizeof (std::declval<D&>().path[0]), lo, hi, def, n }

// ---- project settings

using SS = projectSettingsStorage_v5_t;
using SD = projectSettings_t;
// The tempo row shows why widths matter: its upper limit of 36000 doesn't fit a signed 16-bit
// value, so it has to be read as u16.
#define SETTING(path, w, lo, hi, def) VESSIK_FIELD (SS, SD, path, w, lo, hi, def)

// In test order up to extMidiControlSettings.enabled, which can clear multiMapMode.
const field_t settingsFields[] = {
    SETTING (tempo, u16, 3600, 36000, 14400),
    SETTING (patternTempoEnabled, s8, 0, 1, 0),
    SETTING (activeEditTrack, s8, 0, 5, 0),
    SETTING (activePlayTrack, s8, 0, 5, 0),
    SETTING (activeSynthParamPage, s8, 0, 27, 0),
    SETTING (activeFxParamPage, s8, 0, 27, 0),
    SETTING (activeCvParamPage, s8, 0, 27, 0),
    SETTING (activeScalePage, s8, 0, 3, 0),
    SETTING (activeBankGroup, s8, 0, 1, 0),
    SETTING (trackMuteMask, u8, none, 63, 0),
    SETTING (activeSong, s16, 0, 15, 0),
    SETTING (songMode, s32, 0, 2, 0),
    SETTING (transpose, s16, -36, 36, 0),
    SETTING (patternChangeMode, s8, 0, 2, 0),
    SETTING (midiTurboSpeed, s8, 0, 11, 0),
    SETTING (globalSlot, s8, 0, 3, 0),
    SETTING (gridMode, s8, 0, 1, 0),
    SETTING (trackKbdTransposeMask, u8, none, 63, 0),
    SETTING (multiMapMode, s8, 0, 1, 0),
    SETTING (multiMapOctave, s8, -5, 5, 0),
    SETTING (extMidiControlSettings.enabled, s8, 0, 1, 0),
};

// Kept apart from the first table so that readSettings can act on the enabled flag between the
// two.
const field_t settingsFieldsAfterEnabled[] = {
    SETTING (extMidiControlSettings.channel, s8, -1, 15, 15),
    SETTING (extMidiControlSettings.channelVolume, s8, 0, none, 100),
    VESSIK_ARRAY (SS, SD, extMidiControlSettings.ccParams, s8, 10, -1, none, -1),
    VESSIK_ARRAY (SS, SD, extMidiControlSettings.ccValues, s8, 10, 0, none, 0),
};
#undef SETTING

// ---- globals

using GS = projectGlobalsStorage_v11_t;
using GD = projectGlobals_t;
// Every row takes its decoded size from the struct, so a member can be widened there without
// touching the table.
#define GLOBAL(path, w, lo, hi, def) VESSIK_FIELD (GS, GD, path, w, lo, hi, def)

// The midiChannel row is written out in full because the macros can't set defaultIsIndex. Its six
// elements default to 0, 1, 2, 3, 4 and 5.
const field_t globalsFieldsBeforeChannels[] = {
    GLOBAL (clickEnabled, s8, 0, 1, 0),
    GLOBAL (clickNumerator, s8, 0, 15, 3),
    GLOBAL (clickDenominator, s8, 0, 4, 2),
    GLOBAL (clickPreroll, s8, 0, 16, 0),
    GLOBAL (clickVolume, s8, 0, none, 64),
    GLOBAL (clickTonalEnabled, s8, 0, 1, 0),
    GLOBAL (clickPitch, s8, 0, none, 64),
    GLOBAL (midiAutoChannel, s8, -1, 15, 8),
    field_t { "src->midiChannel[i]", offsetof (GS, midiChannel), width_t::s8, offsetof (GD, midiChannel), 4, -1, 15, 0, 6, true },
    GLOBAL (midiProgramChangeRxChannel, s8, -1, 15, -1),
    GLOBAL (midiProgramChangeTxChannel, s8, -1, 15, -1),
    GLOBAL (midiPerfChannel, s8, -1, 15, 7),
    GLOBAL (midiOutPortCfg, s8, 0, 2, 0),
    GLOBAL (midiThruPortCfg, s8, 0, 2, 0),
    GLOBAL (midiInputFilter, s8, 0, 3, 3),
    GLOBAL (midiOutputFilter, s8, 0, 3, 1),
    GLOBAL (midiEncoderOutputType, s8, 0, 1, 1),
    GLOBAL (midiSyncIn, s8, 0, 1, 1),
    GLOBAL (midiSyncOut, s8, 0, 1, 0),
    GLOBAL (midiTransportIn, s8, 0, 1, 1),
    GLOBAL (midiTransportOut, s8, 0, 1, 0),
    GLOBAL (midiProgramChangeIn, s8, 0, 1, 0),
    GLOBAL (midiProgramChangeOut, s8, 0, 1, 0),
    GLOBAL (midiNoteInputEnabled, s8, 0, 1, 1),
    GLOBAL (midiParamInputEnabled, s8, 0, 1, 1),
    GLOBAL (midiJoystickOutputConf, s8, 0, 2, 1),
    GLOBAL (midiArpeggiatorOutputConf, s8, 0, 2, 0),
    GLOBAL (midiKeyboardOutputConf, s8, 0, 2, 1),
    GLOBAL (midiEncoderOutputConf, s8, 0, 2, 0),
    GLOBAL (midiMuteOutputConf, s8, 0, 2, 1),
    GLOBAL (midiSequencerOutputConf, s8, 0, 2, 0),
    GLOBAL (midiOutputToTrkChannel, s8, 0, 1, 0),
    GLOBAL (masterTune, s16, -2200, 4400, 0),
    GLOBAL (kitReloadOnKitChange, s8, 0, 1, 0),
    GLOBAL (quantizedLiveRecord, s8, 0, 1, 0),
    GLOBAL (stepRecordMode, s8, 0, 1, 0),
    GLOBAL (voiceMuteFromMainMask, s8, 0, 15, 0),
    GLOBAL (voiceMuteFromFxMask, s8, 0, 15, 0),
    GLOBAL (midiTrkChannelLiveRecording, s8, 0, 1, 1),
};

// Tested last, after the CV outputs and the multi-map entries.
const field_t globalsFieldsAtEnd[] = {
    GLOBAL (usb_cc_mode_in, s8, 0, 9, 0),
    GLOBAL (usb_cc_mode_out, s8, 0, 10, 0),
    GLOBAL (usb_to_main_volume, s8, 0, 3, 0),
    GLOBAL (int_to_usb_volume, s8, 0, 5, 0),
};
#undef GLOBAL

// One CV output, at its offset in both records.
#define CV(name, lo, hi, def)                                                                                                         \
    field_t                                                                                                                           \
    {                                                                                                                                 \
        "src->cvSettings[i]." #name, offsetof (cvSettings_t, name), width_t::s32, offsetof (cvOutputSettings_t, name), 4, lo, hi, def \
    }
// Both sides are taken as four bytes wide. The type member is missing because its default differs
// from one output to the next, which a row can't express; readGlobals handles it in a loop of its
// own.
const field_t cvOutputFields[] = {
    CV (note0, 0, 127, 60),          CV (volt0, -10000, 10000, 0),         CV (note1, 0, 127, 72),
    CV (volt1, -10000, 10000, 1000), CV (trigPolarity, 0, 1, 0),           CV (trigLevel, 0, 10000, 5000),
    CV (trigLength, 0, 127, 32),     CV (valueRangeMin, -10000, 10000, 0), CV (valueRangeMax, -10000, 10000, 5000),
};
#undef CV

// Indexed by output, so output 0 falls back to type 5 and output 2 to type 1.
constexpr std::int32_t cvTypeDefaults[numCvOutputs] = { 5, 0, 1, 0 };

// One multi-map entry, at its offset in both records (same layout).
#define ENTRY(path, lo, hi, def)                                                                                                          \
    field_t                                                                                                                               \
    {                                                                                                                                     \
        "src->multiMapEntries[i]." #path, offsetof (multiMapEntry_t, path), width_t::s8, offsetof (multiMapEntry_t, path), 1, lo, hi, def \
    }
// These are read for every entry, whatever its function, and have to come before the variant
// because function selects it.
const field_t entryHeadFields[] = { ENTRY (rangeLen, 0, none, 0), ENTRY (function, 0, 3, 0) };

// This table and the next two describe alternative uses of an entry's parameter bytes, so only the
// one chosen by the entry's function may be applied.
const field_t patternStartFields[] = {
    ENTRY (patternStartParams.pattern, -1, none, -1), ENTRY (patternStartParams.patternIncrement, -16, 16, 0),
    ENTRY (patternStartParams.transpose, -36, 36, 0), ENTRY (patternStartParams.transposeIncrement, -12, 12, 0),
    ENTRY (patternStartParams.changeMode, 0, 2, 1),
};
// A track, channel or sound slot of -1 is within the limits and is also the default, so it passes
// unchanged.
const field_t noteTrigIntFields[] = {
    ENTRY (noteTrigIntParams.track, -1, 5, -1),
    ENTRY (noteTrigIntParams.note, 0, none, 64),
    ENTRY (noteTrigIntParams.noteIncrement, -12, 12, 1),
    ENTRY (noteTrigIntParams.soundSlot, -1, none, -1),
    ENTRY (noteTrigIntParams.soundSlotIncrement, -32, 32, 0),
    ENTRY (noteTrigIntParams.fixedVelocity, 0, none, 0),
};
const field_t noteTrigExtFields[] = {
    ENTRY (noteTrigExtParams.channel, -1, 15, -1),
    ENTRY (noteTrigExtParams.note, 0, none, 64),
    ENTRY (noteTrigExtParams.noteIncrement, -12, 12, 1),
    ENTRY (noteTrigExtParams.fixedVelocity, 0, none, 0),
};
#undef ENTRY

/** The parameter variant of each multi-map function; the bytes from `zeroFrom` to 15 stay zero. */
struct multiMapVariant_t
{
    // Null for function 0, which has no parameters; numFields is then 0 and the pointer is never
    // followed.
    const field_t* fields;
    std::size_t numFields;
    std::size_t zeroFrom;
};
// Indexed by the function value, so the order of the rows has to follow the numbers 0 to 3.
const multiMapVariant_t multiMapVariants[4] = {
    { nullptr, 0, 8 },
    { patternStartFields, std::size (patternStartFields), 13 },
    { noteTrigIntFields, std::size (noteTrigIntFields), 14 },
    { noteTrigExtFields, std::size (noteTrigExtFields), 12 },
};

// ---- sounds, effect and CV setups, kits

using MD = modDestination_t;
// The depth has no row, because readModDestination copies it without a test.
const field_t destinationFields[] = {
    VESSIK_FIELD (MD, MD, track, s8, 0, 5, 0),
    VESSIK_FIELD (MD, MD, paramId, s8, 0, 111, 0),
};

// The lower limit is 0 for every row, so only the upper limit and the default are given.
#define SETUP(name, hi, def)                                                                                                             \
    field_t                                                                                                                              \
    {                                                                                                                                    \
        "src->setupParameters." #name, offsetof (soundSetupParameters_t, name), width_t::s8, offsetof (soundSetupParameters_t, name), 1, \
            0, hi, def                                                                                                                   \
    }
// The offsets count from the start of setupParameters, so readSound has to pass pointers to that
// member and not to the whole sound.
const field_t soundSetupFields[] = {
    SETUP (oscillatorDrift, 1, 0), SETUP (portamentoMode, 2, 2), SETUP (legatoMode, 1, 0),
    SETUP (velocityVolMode, 3, 2), SETUP (resonanceBoost, 1, 1),
};
#undef SETUP

using KS = kitStorage_v10_t;
using KD = kit_t;
// A table of its own because readKit tests the levels before it reads the sounds, and the other
// kit fields after everything else.
const field_t kitLevelFields[] = { VESSIK_ARRAY (KS, KD, trackLevel, s16, 6, 0, 32512, 25600) };
#define KIT(path, w, lo, hi, def) VESSIK_FIELD (KS, KD, path, w, lo, hi, def)
// For the two voice mute masks -1 is both allowed and the default, while the fields of the same
// name in the globals start at 0.
const field_t kitEndFields[] = {
    KIT (polyGroup, s8, 0, 15, 0),
    KIT (polyMode, s8, 0, 3, 0),
    KIT (polyLayeringEnabled, s8, 0, 1, 0),
    KIT (polyUnisonDetune, s8, 0, none, 16),
    KIT (polyUnisonPanSpread, s8, 0, none, 64),
    KIT (voiceMuteFromMainMask, s8, -1, 15, -1),
    KIT (voiceMuteFromFxMask, s8, -1, 15, -1),
    KIT (quickPerfSelection, s16, 0, 1023, 1),
    KIT (perfMuteMode, s8, 0, 1, 0),
};
#undef KIT

#undef VESSIK_FIELD
#undef VESSIK_ARRAY

// The pair of overloads keeps a const record const, so a reader can't write to its source by
// mistake.
const std::uint8_t* bytes (const void* p) { return static_cast<const std::uint8_t*> (p); }
std::uint8_t* bytes (void* p) { return static_cast<std::uint8_t*> (p); }

/** Copies a 16-byte name and replaces it by `replacement` when the name check fails. */
void readName (char* dst, const char* src, const char* replacement)
{
    // Both arrays must hold 16 bytes. The check runs on the copy, and the replacement overwrites
    // only its own length and terminator, so bytes of the refused name can remain behind it. A
    // replacement may have at most 15 characters.
    std::memcpy (dst, src, 16);
    if (!checkName (dst))
        std::memcpy (dst, replacement, std::strlen (replacement) + 1);
}

// The offset is a parameter because a sound doesn't have to keep its version at the start, whereas
// the other records read here have it at 0.
std::uint32_t versionAt (const void* record, std::size_t offset)
{
    std::uint32_t v;
    std::memcpy (&v, bytes (record) + offset, sizeof v);
    return v;
}

// Returns true on a mismatch, so callers leave at once. They call it before their first write,
// which means a refused record leaves the destination as it was.
bool wrongVersion (const void* record, std::size_t offset, std::uint32_t expected, const char* reader)
{
    const auto v = versionAt (record, offset);
    if (v == expected)
        return false;
    printStorage ("ERROR! Serializer::%s() Wrong version: %d\n", reader, static_cast<int> (v));
    return true;
}

// Both arrays must have numModDestinations elements; the results can be ignored because the
// element pointers are never null for valid arrays.
void readDestinationSet (modDestination_t* dst, const modDestination_t* src)
{
    for (int k = 0; k < numModDestinations; ++k)
        Serializer::readModDestination (dst + k, src + k);
}

/** The modulation block of an effect or CV setup: destination k of each set, then velocity. */
template <typename Dst, typename Src>
void readSetupModulation (Dst* dst, const Src* src)
{
    // A template because effect and CV setups are different types with the same member names. No
    // destination depends on another, so the decoded result doesn't depend on the order.
    for (int k = 0; k < numModDestinations; ++k)
    {
        Serializer::readModDestination (&dst->pitchBendMod.destinations[k], &src->pitchBendMod.destinations[k]);
        Serializer::readModDestination (&dst->modWheelMod.destinations[k], &src->modWheelMod.destinations[k]);
        Serializer::readModDestination (&dst->breathMod.destinations[k], &src->breathMod.destinations[k]);
        Serializer::readModDestination (&dst->aftertouchMod.destinations[k], &src->aftertouchMod.destinations[k]);
    }
    Serializer::readModSource (&dst->velocityMod, &src->velocityMod);
    // The length is that of the decoded array, so the stored one must be at least as long. The
    // bytes are not tested.
    std::memcpy (dst->extra, src->extra, sizeof dst->extra);
}
} // namespace

bool Serializer::readSettings (projectSettings_t* dst, const projectSettingsStorage_v5_t* src)
{
    if (dst == nullptr || src == nullptr)
        return false;
    if (wrongVersion (src, 0, 5, "readSettings"))
        return false;
    checkFields (bytes (src), bytes (dst), settingsFields);
    // Has to follow the first table, which writes both fields: run earlier, the table would put
    // the stored multiMapMode back. A record with both set to 1 ends with enabled 1 and
    // multiMapMode 0.
    if (dst->extMidiControlSettings.enabled != 0)
        dst->multiMapMode = 0;
    checkFields (bytes (src), bytes (dst), settingsFieldsAfterEnabled);
    return true;
}

bool Serializer::readGlobals (projectGlobals_t* dst, const projectGlobalsStorage_v11_t* src)
{
    if (dst == nullptr || src == nullptr)
        return false;
    if (wrongVersion (src, 0, 11, "readGlobals"))
        return false;
    // The name isn't part of the tables, since it needs a character check and not a range.
    readName (dst->globalSlotName, src->globalSlotName, "GLOBAL SLOT");
    checkFields (bytes (src), bytes (dst), globalsFieldsBeforeChannels);

    // The stored and the decoded output are different structs, so each base advances by its own
    // size.
    for (int i = 0; i < numCvOutputs; ++i)
        checkFieldsAt (bytes (src), offsetof (GS, cvSettings) + sizeof (cvSettings_t) * std::size_t (i), bytes (dst),
                       offsetof (GD, cvSettings) + sizeof (cvOutputSettings_t) * std::size_t (i), cvOutputFields);
    for (int i = 0; i < numCvOutputs; ++i)
    {
        // The text is built for each output so that it carries the real index, such as
        // src->cvSettings[2].type.
        char text[40];
        std::snprintf (text, sizeof text, "src->cvSettings[%d].type", i);
        dst->cvSettings[i].type = checkRange (src->cvSettings[i].type, 0, 6, cvTypeDefaults[i], text);
    }

    for (int i = 0; i < numMultiMapEntries; ++i)
    {
        const auto* in = bytes (&src->multiMapEntries[i]);
        auto* out = bytes (&dst->multiMapEntries[i]);
        // Clears the whole entry first, so bytes that the selected variant doesn't write are zero
        // and not leftovers from storage or from the old destination.
        std::memset (out, 0, sizeof (multiMapEntry_t));
        // The first byte has no row in the tables and is taken over as it is.
        out[0] = in[0];
        checkFields (in, out, entryHeadFields);
        // Uses the tested copy in out and not the stored byte, since the table has only four rows.
        const auto& variant = multiMapVariants[static_cast<std::size_t> (out[2])]; // function is 0 to 3 now
        for (std::size_t f = 0; f < variant.numFields; ++f)
            checkField (in, out, variant.fields[f]);
    }

    checkFields (bytes (src), bytes (dst), globalsFieldsAtEnd);
    return true;
}

bool Serializer::readModDestination (modDestination_t* dst, const modDestination_t* src)
{
    if (dst == nullptr || src == nullptr)
        return false;
    // Any 16-bit depth is accepted.
    dst->depth = src->depth;
    checkFields (bytes (src), bytes (dst), destinationFields);
    return true;
}

bool Serializer::readModSource (modSource_t* dst, const modSource_t* src)
{
    if (dst == nullptr || src == nullptr)
        return false;
    readDestinationSet (dst->destinations, src->destinations);
    // Only bipolar is tested; value is copied as stored.
    dst->bipolar = static_cast<std::int8_t> (checkRange (src->bipolar, 0, 1, 0, "src->bipolar"));
    dst->value = src->value;
    return true;
}

bool Serializer::readModulationBlock (perfParam_t* dst, const perfParamStorage_v0_t* src)
{
    if (dst == nullptr || src == nullptr)
        return false;
    // Unlike the larger records this one has no version test, so the only failure is a null
    // pointer. A bad name becomes three dashes and the rest is still read.
    readName (dst->name, src->name, "---");
    readDestinationSet (dst->destinations, src->destinations);
    dst->value = src->value;
    dst->bipolar = static_cast<std::int8_t> (checkRange (src->bipolar, 0, 1, 0, "src->bipolar"));
    return true;
}

bool Serializer::readSound (sound_t* dst, const soundStorage_v5_t* src)
{
    if (dst == nullptr || src == nullptr)
        return false;
    // The version isn't assumed to be at the start of a sound, so its offset comes from the
    // struct.
    if (wrongVersion (src, offsetof (soundStorage_v5_t, version), 5, "readSound"))
        return false;

    // Parameters are copied without a range test, apart from the slots listed here, whose stored
    // values are ignored.
    for (int k = 0; k < numSoundParams; ++k)
    {
        switch (k)
        {
            case 18:
            case 19:
            case 20:
            case 44:
            case 97:
            case 98:
            // The seven slots above and including this one are always set to 0x4000, which is
            // 16384, whatever was stored.
            case 99: dst->params[k] = 0x4000; break;
            case soundNoneSlot:
            case 102:
            // The None slot, 102 and 103 are always cleared.
            case 103: dst->params[k] = 0; break;
            default: dst->params[k] = src->params[k]; break;
        }
    }
    checkFields (bytes (&src->setupParameters), bytes (&dst->setupParameters), soundSetupFields);

    // The results below are ignored on purpose to get: with both pointers valid, these readers
    // can't fail.
    readModSource (&dst->velocityMod, &src->velocityMod);
    readDestinationSet (dst->pitchBendMod.destinations, src->pitchBendMod.destinations);
    readDestinationSet (dst->modWheelMod.destinations, src->modWheelMod.destinations);
    readDestinationSet (dst->breathMod.destinations, src->breathMod.destinations);
    readDestinationSet (dst->aftertouchMod.destinations, src->aftertouchMod.destinations);

    readName (dst->name, src->name, "NEW SOUND");
    dst->tags = src->tags;
    return true;
}

bool Serializer::readFxParams (fxSetup_t* dst, const fxSetupStorage_v4_t* src)
{
    if (dst == nullptr || src == nullptr)
        return false;
    if (wrongVersion (src, 0, 4, "readFxParams"))
        return false;
    for (int k = 0; k < numFxParams; ++k)
        dst->params[k] = (k <= 9 || (k >= 26 && k <= 72)) ? src->params[k] : 0;
    dst->version = src->version;
    readSetupModulation (dst, src);
    return true;
}

bool Serializer::readCvParams (cvSetup_t* dst, const cvSetupStorage_v5_t* src)
{
    if (dst == nullptr || src == nullptr)
        return false;
    if (wrongVersion (src, 0, 5, "readCvParams"))
        return false;
    // Slots from cvNoneSlot upward are cleared; those below it are copied without a test.
    for (int k = 0; k < numCvParams; ++k)
        dst->params[k] = k < cvNoneSlot ? src->params[k] : 0;
    readSetupModulation (dst, src);
    dst->version = src->version;
    return true;
}

bool Serializer::readKit (kit_t* dst, const kitStorage_v10_t* src)
{
    if (dst == nullptr || src == nullptr)
        return false;
    if (wrongVersion (src, 0, 10, "readKit"))
        return false;

    // Reached only with version 10, so from here on the reader fills the whole kit and returns
    // true, even if some of its parts have to be replaced by defaults.
    readName (dst->name, src->name, "NEW KIT");
    checkFields (bytes (src), bytes (dst), kitLevelFields);

    for (int t = 0; t < numSoundTracks; ++t)
    {
        // Each sound carries its own version, so one that is refused doesn't affect the others.
        if (readSound (&dst->sounds[t], &src->sounds[t]))
            continue;
        initDefaultSound (&dst->sounds[t]);
        std::memset (dst->sounds[t].name, 0, sizeof dst->sounds[t].name);
        // Tracks count from 0 and names from 1, so a refused sound on track 0 is called SOUND 1.
        // This has to come after initDefaultSound, which empties the name.
        std::snprintf (dst->sounds[t].name, sizeof dst->sounds[t].name, "SOUND %d", t + 1);
    }
    // A refused setup leaves its destination unwritten, so without the defaults the kit would keep
    // whatever was there before.
    if (!readFxParams (&dst->fxSetup, &src->fxSetup))
        initDefaultFxSetup (&dst->fxSetup);
    if (!readCvParams (&dst->cvSetup, &src->cvSetup))
        initDefaultCvSetup (&dst->cvSetup);
    // No fallback is needed, since these blocks have no version and their addresses inside the kit
    // are not null.
    for (int b = 0; b < numPerfParams; ++b)
        readModulationBlock (&dst->perfParams[b], &src->perfParams[b]);

    checkFields (bytes (src), bytes (dst), kitEndFields);
    return true;
}

} // namespace Vessik
