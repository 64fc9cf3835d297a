/*
 * Decodes versioned storage records for sounds, kits, effect setups, MIDI tracks and project
 * settings into the structs used in memory. Constant tables give the offsets, widths, limits and
 * default of range-tested fields, and one generic loop passes those values through checkRange on
 * the way to the decoded struct. Parameter values arrive in storage slot order and are scattered
 * to parameter numbers through slot tables, which also translate modulation destinations. The
 * versioned readers test pointers and version before they write, so a refused record leaves the
 * destination untouched. readKit goes further and gives default contents to a nested sound, effect
 * setup or MIDI track that is refused.
 */
#include "faltrum_storage/FaltrumSerializer.h"
#include "korrim_storage/KorrimSerializer.h"
#include "storage_common/StorageOutput.h"

#include <cstddef>
#include <cstring>
#include <utility>

namespace Faltrum
{

namespace
{
// Width and signedness of a value in the stored record only; the decoded width is held separately,
// so a field may change size between the two.
enum class width_t : std::uint8_t
{
    s8,
    u8,
    s16,
    u16,
};

// Widens the stored value to 32 bits so that one range test serves both signs: the byte 0xFF comes
// back as -1 for s8 and as 255 for u8.
std::int32_t readValue (const std::uint8_t* record, std::size_t offset, width_t w)
{
    switch (w)
    {
        case width_t::s8: return static_cast<std::int8_t> (record[offset]);
        case width_t::u8: return record[offset];
        case width_t::s16:
        {
            // memcpy avoids a misaligned 16-bit access, since the offset is just a byte count; the
            // two bytes are taken in the host's byte order.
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
    }
    // Reached only if w holds a value outside the four enumerators.
    return 0;
}

// Also the distance between neighbouring elements when a stored array is walked.
std::size_t bytesOf (width_t w) { return w == width_t::s8 || w == width_t::u8 ? 1 : 2; }

/** Stores the value in the decoded field's own width (1, 2 or 4 bytes). */
void writeValue (std::uint8_t* record, std::size_t offset, std::size_t bytes, std::int32_t value)
{
    // Narrowing keeps the low byte, so -1 is stored as 0xFF and a signed field reads it back as
    // -1. Any size other than 1 or 2 writes four bytes, so a table row must not describe a decoded
    // field of another size.
    if (bytes == 1)
        record[offset] = static_cast<std::uint8_t> (value);
    else if (bytes == 2)
    {
        // The cast keeps the bit pattern: 36000 turns into -29536 here, yet an unsigned 16-bit
        // field holding the same bytes reads 36000.
        const auto v = static_cast<std::int16_t> (value);
        std::memcpy (record + offset, &v, sizeof v);
    }
    else
        std::memcpy (record + offset, &value, sizeof value);
}

// Fills both limit columns of a row that has no bounds to give, as for trackMuteMask.
constexpr std::int32_t none = noLimit;

/** One range-tested field: `count` consecutive elements in the stored and the decoded record. */
struct field_t
{
    // The macros below fill these members by position, so their order must not change. The text
    // goes to checkRange; in array rows it keeps a literal [i], because one string serves the
    // whole array.
    const char* text;
    // Byte offset from the start of the struct whose address the caller passes, which for nested
    // records is the single element and not the enclosing record.
    std::size_t src;
    width_t width;
    std::size_t dst;
    std::size_t dstBytes;
    std::int32_t min, max, defaultValue;
    // The last two members have initialisers because FALTRUM_FIELD leaves them out; a plain row is
    // thus an array of one.
    int count = 1;
    bool defaultIsIndex = false; // each element defaults to its own index
};

// The default is a separate argument so that a caller can work it out at run time, as readSettings
// does for lastSelectedTrack. It is ignored when defaultIsIndex is set: element 3 of midiChannel
// then gets 3 as its default.
void checkField (const std::uint8_t* src, std::uint8_t* dst, const field_t& f, std::int32_t defaultValue)
{
    for (int i = 0; i < f.count; ++i)
    {
        const auto at = static_cast<std::size_t> (i);
        // Source and destination advance by their own element sizes. Element 5 of trackLevel,
        // stored as s16, is read 10 bytes after f.src.
        const auto value = readValue (src, f.src + at * bytesOf (f.width), f.width);
        const auto def = f.defaultIsIndex ? i : defaultValue;
        writeValue (dst, f.dst + at * f.dstBytes, f.dstBytes, checkRange (value, f.min, f.max, def, f.text));
    }
}

// The void pointers hide the types from the compiler: src and dst must point to the very structs
// whose offsets the table was built from. Rows run in table order, and members without a row keep
// what dst held.
template <std::size_t N>
void checkFields (const void* src, void* dst, const field_t (&fields)[N])
{
    for (const auto& f : fields)
        checkField (static_cast<const std::uint8_t*> (src), static_cast<std::uint8_t*> (dst), f, f.defaultValue);
}

// The decoded size follows the struct by itself, but the stored width w is typed by hand and has
// to match the storage member. std::declval is fine here because sizeof does not evaluate its
// operand.
#define FALTRUM_FIELD(S, D, path, text, w, lo, hi, def) \
    field_t { text, offsetof (S, path), width_t::w, offsetof (D, path), sizeof (std::declval<D&>().path), lo, hi, def }
// Indexing with [0] yields the size of one element rather than of the whole array.
#define FALTRUM_ARRAY(S, D, path, text, w, n, lo, hi, def, byIndex) \
    field_t { text, offsetof (S, path), width_t::w, offsetof (D, path), sizeof (std::declval<D&>().path[0]), lo, hi, def, n, byIndex }

// ---- sound

#define SOUND(path, w, lo, hi, def) FALTRUM_FIELD (soundStorage_v4_t, sound_t, path, "src->" #path, w, lo, hi, def)
// The default of 2 for velocityVolMode is also written in initSound, so a change belongs in both
// places.
const field_t soundModeFields[] = {
    SOUND (velocityVolMode, s8, 0, 3, 2),
    SOUND (envResetMask, s8, 0, 3, 0),
};
const field_t soundArpFields[] = {
    SOUND (defaultArpMode, s8, 0, 4, 0),       SOUND (defaultArpSpeed, s8, 0, 17, 9),    SOUND (defaultArpRange, s8, 0, 7, 0),
    SOUND (defaultArpNoteLen, s8, 0, 127, 14), SOUND (arpPattern.length, s8, 0, 15, 15),
};
const field_t soundKeyFields[] = {
    SOUND (keyScalingA, s8, 0, 127, 0),        SOUND (keyScalingB1, s8, 0, 127, 0),       SOUND (keyScalingB2, s8, 0, 127, 0),
    SOUND (filterKeytracking1, s8, 0, 100, 0), SOUND (filterKeytracking2, s8, 0, 100, 0), SOUND (pitchbend_depth, s8, 0, 60, 2),
};
const field_t soundPlayFields[] = {
    SOUND (playMode, s8, 0, 3, 0),         SOUND (mono_note_priority, s8, 0, 2, 0), SOUND (portamentoAmount, s8, 0, 100, 100),
    SOUND (portamentoType, s8, 0, 2, 0),   SOUND (portamentoStyle, s8, 0, 1, 0),    SOUND (portamentoSlope, s8, 0, 1, 1),
    SOUND (portamentoGating, s8, 0, 1, 0),
};
#undef SOUND

/** The slot in the high byte of an LFO destination, as a parameter number × 256. */
template <std::size_t N>
std::int16_t destinationFromHighByte (std::int16_t value, const std::array<std::int8_t, N>& table)
{
    // The unsigned cast makes the shift independent of the sign. 0x0512 gives slot 5 and drops the
    // low byte; 0xFF00 gives -1, which the next test turns into destination 0.
    const auto slot = static_cast<std::int8_t> (static_cast<std::uint16_t> (value) >> 8);
    if (slot < 0 || static_cast<std::size_t> (slot) >= N)
        return 0;
    // The product fits in 16 bits for every int8 entry, from -128 × 256 = -32768 to 127 × 256 =
    // 32512.
    return static_cast<std::int16_t> (table[static_cast<std::size_t> (slot)] * 256);
}

// Shared by sounds, kit macros and project modulation, so destinations in all three are translated
// through the sound slot table. The int8 cast turns slot bytes from 0x80 up into negative numbers,
// which soundParamFromSlot maps to 0.
void readModEntries (modEntry_t (&dst)[4], const modStorageEntry_t (&src)[4])
{
    for (int e = 0; e < 4; ++e)
    {
        dst[e].depth = src[e].depth;
        dst[e].destination = soundParamFromSlot (static_cast<std::int8_t> (src[e].slot));
    }
}

// ---- kit

const field_t kitLevelFields[] = {
    FALTRUM_ARRAY (kitStorage_v7_t, kit_t, trackLevel, "src->trackLevel[i]", s16, numTracks, 0, 32512, 25600, false),
};
// Here -1 is both an accepted value and the default, unlike the settings rows of the same names,
// which start at 0 and default to 0.
const field_t kitMaskFields[] = {
    FALTRUM_FIELD (kitStorage_v7_t, kit_t, track_mute_from_main_mask, "src->track_mute_from_main_mask", s16, -1, 127, -1),
    FALTRUM_FIELD (kitStorage_v7_t, kit_t, track_mute_from_fx_mask, "src->track_mute_from_fx_mask", s16, -1, 63, -1),
};

// Stored and decoded type are the same struct, so the two offsets of a row are equal; this also
// holds for the per-track table below.
const field_t voiceStealField[] = {
    FALTRUM_FIELD (kitVoiceConfigStorage_t, kitVoiceConfigStorage_t, voiceSteal, "src->voiceSteal", s8, 0, 3, 0),
};
#define VOICE(path, lo, hi) \
    FALTRUM_FIELD (voicePerTrackStorage_t, voicePerTrackStorage_t, path, "src->voicePerTrack[i]." #path, s8, lo, hi, 0)
const field_t voicePerTrackFields[] = {
    VOICE (lockedVoices, 0, 8), VOICE (unison, 0, 7), VOICE (unisonSpread, 0, 127), VOICE (layer, 0, 15), VOICE (voice_reuse, 0, 1),
};
#undef VOICE

// ---- settings

#define SET(path, w, lo, hi, def) FALTRUM_FIELD (projectSettingsStorage_v5_t, projectSettings_t, path, "src->" #path, w, lo, hi, def)
// globalTempo has to be read as u16, since its upper limit of 36000 would come out negative as
// s16. The table also decodes midiMode, which must happen before lastSelectedTrack is handled.
const field_t settingsHeadFields[] = {
    SET (globalTempo, u16, 3600, 36000, 14400),
    SET (patternTempoEnabled, s8, 0, 1, 1),
    SET (activeTrack, s8, 0, 7, 0),
    SET (activeParamPage, s8, 0, 10, 0),
    SET (activeScalePage, s8, 0, 3, 0),
    SET (activeBank, s8, 0, 7, 0),
    SET (activePattern, s8, 0, 127, 0),
    SET (trackMuteMask, s16, none, none, 0),
    SET (midiTurboSpeed, s8, 0, 11, 0),
    SET (gridMode, s8, 0, 1, 0),
    SET (clickEnabled, s8, 0, 1, 0),
    SET (clickNumerator, s8, 0, 15, 3),
    SET (clickDenominator, s8, 0, 4, 2),
    SET (clickPreroll, s8, 0, 16, 0),
    SET (clickVolume, s8, 0, 127, 64),
    SET (clickTonalEnabled, s8, 0, 1, 0),
    SET (clickPitch, s8, 0, 127, 64),
    SET (midiFxChannel, s8, -1, 15, 8),
    SET (midiAutoChannel, s8, -1, 15, 9),
    FALTRUM_ARRAY (projectSettingsStorage_v5_t, projectSettings_t, midiChannel, "src->midiChannel[i]", s8, 8, -1, 15, 0, true),
    SET (midiProgramChangeRxChannel, s8, -1, 15, -1),
    SET (midiProgramChangeTxChannel, s8, -1, 15, -1),
    SET (midiChannel_MultiMap, s8, -1, 15, -1),
    SET (midiOutPortCfg, s8, 0, 2, 0),
    SET (midiThruPortCfg, s8, 0, 2, 0),
    SET (midiInputFilter, s8, 0, 3, 3),
    SET (midiOutputFilter, s8, 0, 3, 1),
    SET (midiEncoderOutputType, s8, 0, 1, 0),
    SET (midiSyncIn, s8, 0, 1, 1),
    SET (midiSyncOut, s8, 0, 1, 0),
    SET (midiTransportIn, s8, 0, 1, 1),
    SET (midiTransportOut, s8, 0, 1, 0),
    SET (midiProgramChangeIn, s8, 0, 1, 0),
    SET (midiProgramChangeOut, s8, 0, 1, 0),
    SET (midiNoteInputEnabled, s8, 0, 1, 1),
    SET (midiParamInputEnabled, s8, 0, 1, 1),
    SET (midiNoteOutputConf, s8, 0, 2, 1),
    SET (midiEncoderOutputConf, s8, 0, 2, 1),
    SET (midiMuteOutputConf, s8, 0, 2, 1),
    SET (midiAnalogOutputConf, s8, 0, 2, 1),
    SET (midiOutputToTrkChannel, s8, 0, 1, 0),
    SET (midiMode, s8, 0, 1, 0),
};
// Its replacement depends on the decoded midiMode: 4 in mode 0, else 0.
const field_t lastSelectedTrackField = SET (lastSelectedTrack, s8, 0, 7, 0);
// The remaining settings tables are split where readSettings decodes nested records between them.
const field_t settingsMiddleFields[] = {
    SET (quantizedLiveRecord, s8, 0, 1, 0),       SET (internal_output_mode, s8, 0, 2, 1), SET (track_mute_from_main_mask, s16, 0, 127, 0),
    SET (track_mute_from_fx_mask, s16, 0, 63, 0), SET (usb_to_main_volume, s8, 0, 3, 0),
};
const field_t settingsMultiMapFields[] = {
    SET (multiMapSlot, s8, 0, 7, 0),   SET (multiMapOctave, s8, -4, 4, 0), SET (multiMapEnabled, s8, 0, 1, 0),
    SET (midiExtEnabled, s8, 0, 1, 0), SET (midiExtSlot, s8, 0, 7, 0),
};
const field_t pitchModTargetField[] = { SET (pitchModTarget, s8, 0, 1, 0) };
const field_t settingsTailFields[] = {
    SET (midiExtKbOutputConf, s8, 0, 2, 1),
    SET (masterTune, s16, 4000, 4999, 4400),
    SET (stepRecordMode, s8, 0, 1, 0),
};
#undef SET

#define ENTRY(path, lo, hi, def) \
    FALTRUM_FIELD (multiMapStorageEntry_t, multiMapEntry_t, path, "src->multiMapEntries[id][i]." #path, s8, lo, hi, def)
// The limits 0 to 3 for function match the cases in readMultiMapEntry; a new function needs a
// wider limit, a parameter table and a case.
const field_t multiMapHeadFields[] = { ENTRY (rangeLen, 0, 127, 0), ENTRY (function, 0, 3, 0) };
#undef ENTRY

// Parameter bytes 3 to 10 of an entry, by function; offsets relative to the parameter bytes.
#define PARAM(S, group, path, lo, hi, def) \
    field_t { "src->multiMapEntries[id][i]." #group "." #path, offsetof (S, path), width_t::s8, offsetof (S, path), 1, lo, hi, def }
// PARAM fixes both sides at one byte and uses one offset for both, so a parameter struct listed
// this way needs single-byte members laid out alike in storage and memory.
const field_t patternStartFields[] = {
    PARAM (patternStartParams_t, patternStartParams, pattern, -1, 127, -1),
    PARAM (patternStartParams_t, patternStartParams, patternIncrement, -16, 16, 0),
};
// For track and soundSlot, -1 lies inside the range and is the default as well, so a stored -1 is
// a legal value and not an error.
const field_t noteTrigIntFields[] = {
    PARAM (noteTrigIntParams_t, noteTrigIntParams, track, -1, 7, -1),
    PARAM (noteTrigIntParams_t, noteTrigIntParams, note, 0, 127, 64),
    PARAM (noteTrigIntParams_t, noteTrigIntParams, noteIncrement, -12, 12, 1),
    PARAM (noteTrigIntParams_t, noteTrigIntParams, soundSlot, -1, 127, -1),
    PARAM (noteTrigIntParams_t, noteTrigIntParams, soundSlotIncrementNote, -32, 32, 0),
    PARAM (noteTrigIntParams_t, noteTrigIntParams, fixedVelocity, 0, 127, 0),
    PARAM (noteTrigIntParams_t, noteTrigIntParams, soundSlotIncrementVel, -32, 32, 0),
};
const field_t noteTrigExtFields[] = {
    PARAM (noteTrigExtParams_t, noteTrigExtParams, channel, -1, 15, -1),
    PARAM (noteTrigExtParams_t, noteTrigExtParams, note, 0, 127, 64),
    PARAM (noteTrigExtParams_t, noteTrigExtParams, noteIncrement, -12, 12, 1),
    PARAM (noteTrigExtParams_t, noteTrigExtParams, fixedVelocity, 0, 127, 0),
};
#undef PARAM

#define EXT(path, lo, hi, def) \
    FALTRUM_FIELD (midiExtSettingsStorage_t, midiExtSettingsStorage_t, path, "src->midiExtSettings[i]." #path, s8, lo, hi, def)
// Offsets are relative to one midiExtSettings element. ccParams admits -1 and defaults to it,
// while ccValues starts at 0.
const field_t midiExtFields[] = {
    EXT (channel, -1, 15, 15),
    EXT (octave, 0, 8, 4),
    FALTRUM_ARRAY (midiExtSettingsStorage_t, midiExtSettingsStorage_t, ccParams, "src->midiExtSettings[i].ccParams[j]", s8, 16, -1, 127, -1,
                   false),
    FALTRUM_ARRAY (midiExtSettingsStorage_t, midiExtSettingsStorage_t, ccValues, "src->midiExtSettings[i].ccValues[j]", s8, 16, 0, 127, 0,
                   false),
    EXT (keyboardOutputConf, 0, 2, 2),
    EXT (userKnobsOutputConf, 0, 2, 2),
    EXT (dataKnobsOutputConf, 0, 2, 0),
    EXT (mwpbOutputConf, 0, 2, 2),
    EXT (transportOutputConf, 0, 2, 0),
};
#undef EXT

const field_t modTrackField[] = {
    FALTRUM_ARRAY (settingsModStorageBlock_t, settingsModBlock_t, tracks, "src->tracks[i]", s8, 4, 0, 7, 0, false),
};

#undef FALTRUM_FIELD
#undef FALTRUM_ARRAY

void readMultiMapEntry (multiMapEntry_t& dst, const multiMapStorageEntry_t& src)
{
    dst.first = src.first;
    // Must precede the switch, which selects the parameter table by the decoded function and not
    // by the raw byte.
    checkFields (&src, &dst, multiMapHeadFields);
    // The tables cover different sets of bytes, so clearing first keeps leftovers of an earlier
    // entry out. With function 1 only pattern and patternIncrement are filled in and the rest
    // stays zero.
    std::memset (dst.params, 0, sizeof dst.params);
    switch (dst.function)
    {
        case 1: checkFields (src.params, dst.params, patternStartFields); break;
        case 2: checkFields (src.params, dst.params, noteTrigIntFields); break;
        case 3: checkFields (src.params, dst.params, noteTrigExtFields); break;
        default: break; // no function: no parameters
    }
}

// Taking the array by reference keeps sizeof at the full name length; a pointer parameter would
// clear only the size of a pointer.
void writeNewKitName (char (&name)[nameLength])
{
    std::memset (name, 0, sizeof name);
    // Copies the seven letters without a terminator; the zeros written just before supply it and
    // the padding.
    std::memcpy (name, "NEW KIT", 7);
}

// A map entry of 0 marks a number without a parameter, which gets 0. The maps must be built
// beforehand, so callers run ensureParameterMapsBuilt first, and map must hold at least
// numBlockNumbers entries.
void fillDefaults (std::int16_t (&params)[numBlockNumbers], const std::int32_t* map)
{
    for (int n = 0; n < numBlockNumbers; ++n)
        params[n] = map[n] != 0 ? static_cast<std::int16_t> (getParameterRange (map[n]).defaultValue) : std::int16_t { 0 };
}
} // namespace

// Slots below zero or past the table's end give 0 instead of reading outside it, so callers can
// pass stored bytes unchecked.
std::int16_t soundParamFromSlot (std::int32_t slot)
{
    if (slot < 0 || slot >= static_cast<std::int32_t> (soundSlotToParam.size()))
        return 0;
    return soundSlotToParam[static_cast<std::size_t> (slot)];
}

// Any source without a case of its own, velocity included, yields the velocity block, so the
// reference is always valid, even for an unknown number.
modBlock_t& modulationBlock (sound_t& sound, int source)
{
    switch (source)
    {
        case modPitchBend: return sound.pitchBend;
        case modModWheel: return sound.modWheel;
        case modBreath: return sound.breath;
        case modAftertouch: return sound.aftertouch;
        default: return sound.velocity;
    }
}

// The const_cast is harmless because the other overload merely picks a member and writes nothing;
// the result is const again on return.
const modBlock_t& modulationBlock (const sound_t& sound, int source) { return modulationBlock (const_cast<sound_t&> (sound), source); }

// A null pointer is ignored. The order matters: the whole struct is cleared, then parameter
// defaults are filled in, then the members whose starting value is not zero are set.
void initSound (sound_t* sound)
{
    if (sound == nullptr)
        return;
    ensureParameterMapsBuilt();
    std::memset (sound, 0, sizeof *sound);
    fillDefaults (sound->params, soundParamMap);
    sound->velocityVolMode = 2;
    sound->pitchbend_depth = 2;
    sound->defaultArpSpeed = 9;
    sound->defaultArpNoteLen = 14;
    sound->arpPattern.length = 15;
    sound->arpPattern.mask = 0xFFFF;
    sound->defaultRecord = 1;
    sound->portamentoAmount = 100;
}

// Writes only params; a caller that wants the rest of the struct in a known state has to clear it
// first, as readKit does.
void initFxParams (fxParams_t* fx)
{
    if (fx == nullptr)
        return;
    ensureParameterMapsBuilt();
    fillDefaults (fx->params, fxParamMap);
}

void initMidiTrack (midiTrack_t* track)
{
    if (track == nullptr)
        return;
    ensureParameterMapsBuilt();
    fillDefaults (track->params, midiParamMap);
    track->value = 0;
}

namespace Serializer
{

bool readSound (sound_t* dst, const soundStorage_v4_t* src)
{
    if (dst == nullptr || src == nullptr)
        return false;
    if (src->version != 4)
    {
        printStorage ("ERROR! Serializer::readSound() Wrong version: %d\n", static_cast<int> (src->version));
        return false;
    }

    dst->tags = src->tags;
    std::memcpy (dst->name, src->name, sizeof dst->name);
    // Parameters that no slot maps to end up as 0 rather than keeping a value from the sound held
    // here before.
    std::memset (dst->params, 0, sizeof dst->params);
    for (std::size_t k = 0; k < soundSlotToParam.size(); ++k)
        dst->params[soundSlotToParam[k]] = src->slots[k];
    // Both values still carry a storage slot in their high byte, so this runs after the scatter
    // loop and exactly once; a second pass would take the parameter number for a slot.
    dst->params[4] = destinationFromHighByte (dst->params[4], soundSlotToParam);
    dst->params[12] = destinationFromHighByte (dst->params[12], soundSlotToParam);
    // 1024 is 4 × 256 and 768 is 3 × 256: a high byte of 4 or more becomes 3 with a zero low byte,
    // while 1000 passes unchanged.
    if (dst->params[54] >= 1024)
        dst->params[54] = 768;

    checkFields (src, dst, soundModeFields);

    // The same index picks the stored block and the decoded one, so the order of the stored blocks
    // must agree with the mod source constants.
    for (int b = 0; b < numModSources; ++b)
        readModEntries (modulationBlock (*dst, b).entries, src->modulation[b].entries);
    dst->velocityReserved = 0;

    checkFields (src, dst, soundArpFields);
    // Mask and notes are copied as stored, without a range test.
    dst->arpPattern.mask = src->arpPattern.mask;
    std::memcpy (dst->arpPattern.notes, src->arpPattern.notes, sizeof dst->arpPattern.notes);

    checkFields (src, dst, soundKeyFields);
    dst->transpose = src->transpose;

    checkFields (src, dst, soundPlayFields);
    return true;
}

// Writes only the parameters named in fxSlotToParam; others keep what dst held.
bool readFxParams (fxParams_t* dst, const fxSetupStorage_v1_t* src)
{
    if (dst == nullptr || src == nullptr)
        return false;
    if (src->version != 1)
    {
        printStorage ("ERROR! Serializer::readFxParams() Wrong version: %d\n", static_cast<int> (src->version));
        return false;
    }
    for (std::size_t k = 0; k < fxSlotToParam.size(); ++k)
        dst->params[fxSlotToParam[k]] = src->slots[k];
    return true;
}

// The expected version is 0, so a zero-filled record passes the test. Destinations in parameters 4
// and 12 go through the MIDI slot table here, not the sound one.
bool readFxParams (midiTrack_t* dst, const midiTrackStorage_t* src)
{
    if (dst == nullptr || src == nullptr)
        return false;
    if (src->version != 0)
    {
        printStorage ("ERROR! Serializer::readFxParams() Wrong version: %d\n", static_cast<int> (src->version));
        return false;
    }
    for (std::size_t k = 0; k < midiSlotToParam.size(); ++k)
        dst->params[midiSlotToParam[k]] = src->slots[k];
    dst->params[4] = destinationFromHighByte (dst->params[4], midiSlotToParam);
    dst->params[12] = destinationFromHighByte (dst->params[12], midiSlotToParam);
    dst->value = src->value;
    return true;
}

// The record is read without a version test, so only a null pointer makes this fail.
bool readKitVoiceConfig (kitVoiceConfigStorage_t* dst, const kitVoiceConfigStorage_t* src)
{
    if (dst == nullptr || src == nullptr)
        return false;
    checkFields (src, dst, voiceStealField);
    for (int t = 0; t < numTracks; ++t)
        checkFields (&src->voicePerTrack[t], &dst->voicePerTrack[t], voicePerTrackFields);
    return true;
}

bool readKit (kit_t* dst, const kitStorage_v7_t* src)
{
    if (dst == nullptr || src == nullptr)
        return false;
    if (src->version != 7)
    {
        printStorage ("ERROR! Serializer::readKit() Wrong version: %d\n", static_cast<int> (src->version));
        return false;
    }

    std::memcpy (dst->name, src->name, sizeof dst->name);
    // The test looks at the stored name, and a rejected one is replaced after the copy, so the kit
    // still loads under a default name.
    if (!Korrim::checkName (src->name))
        writeNewKitName (dst->name);

    checkFields (src, dst, kitLevelFields);

    // A refused sound costs only its own track: that one gets the default sound and the kit
    // continues to load.
    for (int t = 0; t < numTracks; ++t)
        if (!readSound (&dst->sounds[t], &src->sounds[t]))
            initSound (&dst->sounds[t]);

    if (!readFxParams (&dst->fxParams, &src->fx))
    {
        // Needed because initFxParams sets nothing but the parameters.
        std::memset (&dst->fxParams, 0, sizeof dst->fxParams);
        initFxParams (&dst->fxParams);
    }

    for (int t = 0; t < numTracks; ++t)
        if (!readFxParams (&dst->midiTracks[t], &src->midiTracks[t]))
            initMidiTrack (&dst->midiTracks[t]);

    // The result can be ignored, as the addresses of members are not null.
    readKitVoiceConfig (&dst->voiceConfig, &src->voiceConfig);
    checkFields (src, dst, kitMaskFields);

    // Macro settings, cc data, names and the extra byte are taken over unchecked; only the
    // modulation entries are translated.
    dst->macros.settings = src->macros.settings;
    std::memcpy (dst->macros.cc, src->macros.cc, sizeof dst->macros.cc);
    for (int m = 0; m < numMacros; ++m)
    {
        auto& out = dst->macros.macros[m];
        const auto& in = src->macros.macros[m];
        std::memcpy (out.name, in.name, sizeof out.name);
        out.byte = in.byte;
        readModEntries (out.entries, in.entries);
    }
    return true;
}

bool readSettings (projectSettings_t* dst, const projectSettingsStorage_v5_t* src)
{
    if (dst == nullptr || src == nullptr)
        return false;
    if (src->version != 5)
    {
        printStorage ("ERROR! Serializer::readSettings() Wrong version: %d\n", static_cast<int> (src->version));
        return false;
    }

    checkFields (src, dst, settingsHeadFields);
    dst->trackSoloMask = 0; // the record's solo bits are not taken
    // Must follow the head table, since the default depends on the midiMode decoded there.
    // checkField is called directly because checkFields would use the fixed default in the row.
    checkField (reinterpret_cast<const std::uint8_t*> (src), reinterpret_cast<std::uint8_t*> (dst), lastSelectedTrackField,
                dst->midiMode == 0 ? 4 : 0);
    checkFields (src, dst, settingsMiddleFields);

    // Goes through 8 × 128 = 1024 entries, each decoded independently with its own function and
    // parameters.
    for (int id = 0; id < 8; ++id)
        for (int i = 0; i < 128; ++i)
            readMultiMapEntry (dst->multiMapEntries[id][i], src->multiMapEntries[id][i]);

    checkFields (src, dst, settingsMultiMapFields);
    for (int i = 0; i < 8; ++i)
        checkFields (&src->midiExtSettings[i], &dst->midiExtSettings[i], midiExtFields);

    checkFields (src, dst, pitchModTargetField);
    // Both halves are needed per block: the entries require slot translation, while the track
    // numbers are plain range-tested bytes.
    for (int b = 0; b < 2; ++b)
    {
        readModEntries (dst->modulation[b].entries, src->modulation[b].entries);
        checkFields (&src->modulation[b], &dst->modulation[b], modTrackField);
    }

    checkFields (src, dst, settingsTailFields);
    return true;
}

} // namespace Serializer

} // namespace Faltrum
