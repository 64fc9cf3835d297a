/*
 * Turns a version 2 settings or globals record into its in-memory struct, replacing a
 * table-checked value that is out of range with that field's default. The tables carry the rules:
 * each row gives offset, stored type, limits, default and destination member, and checkFields
 * walks a table, reads with readField and passes the value to the clamp helpers. readSettings and
 * readGlobals test pointers and version first, then run the tables and handle by hand what a row
 * cannot express, such as names, sample slots and per-track channels. The records must already be
 * in host byte order.
 */
#include "korrim_storage/KorrimSerializer.h"
#include "korrim_storage/KorrimStorageLog.h"

#include <cstring>
#include <limits>

namespace Korrim
{

namespace
{
// How a field is stored, which decides its width and whether the top bit is a sign. The same byte
// 0xFF reads as -1 under s8 and as 255 under u8.
enum class fieldType_t
{
    s8,
    u8,
    s16,
    u16,
    s32
};

// Marks a row that has no upper limit of its own. checkFields then tests the lowest value alone,
// so an s8 row is still held to 127 by its storage type.
constexpr std::int32_t noHighest = std::numeric_limits<std::int32_t>::max();

/** One checked field of a record: where it is, how wide, its range and default, and where it goes. */
template <typename Unpacked>
struct checkedField_t
{
    const char* label;
    std::size_t offset;
    fieldType_t type;
    std::int32_t lowest;
    std::int32_t highest; // noHighest: only a lowest value
    std::int32_t defaultValue;
    std::int32_t Unpacked::*destination;
};

// Widens one stored field to 32 bits so that a single clamp routine can serve all types. The
// multi-byte cases go through memcpy because a byte pointer plus an offset need not be aligned for
// the wider type. No byte swapping happens here, and the offset is not checked against the
// record's size, so it has to come from offsetof on the matching struct.
std::int32_t readField (const std::uint8_t* record, std::size_t offset, fieldType_t type)
{
    switch (type)
    {
        case fieldType_t::s8: return static_cast<std::int8_t> (record[offset]);
        case fieldType_t::u8: return record[offset];
        case fieldType_t::s16:
        {
            std::int16_t v;
            std::memcpy (&v, record + offset, sizeof v);
            return v;
        }
        case fieldType_t::u16:
        {
            std::uint16_t v;
            std::memcpy (&v, record + offset, sizeof v);
            return v;
        }
        case fieldType_t::s32:
        {
            std::int32_t v;
            std::memcpy (&v, record + offset, sizeof v);
            return v;
        }
    }
    return 0;
}

// Runs one table over a record, top to bottom, so row order is also the order in which warnings
// appear. A bad value never stops the loop: a tempo of 40000 exceeds 36000, so 14400 is stored and
// the next row follows. N is deduced from the array, so adding a row needs no count to be updated.
template <typename Unpacked, std::size_t N>
void checkFields (Unpacked* dst, const std::uint8_t* record, const checkedField_t<Unpacked> (&fields)[N])
{
    for (const auto& f : fields)
    {
        const auto value = readField (record, f.offset, f.type);
        dst->*(f.destination) = f.highest == noHighest ? detail::clampFieldLowest (value, f.lowest, f.defaultValue, f.label)
                                                       : detail::clampField (value, f.lowest, f.highest, f.defaultValue, f.label);
    }
}

using S = projectSettingsStorage_v2_t;
using PS = projectSettings_t;
// Builds a row from one name, which must therefore exist in both the storage struct and the
// in-memory struct, where it has to be a std::int32_t member. The name also becomes the log label,
// for example "src->tempo".
#define KORRIM_SETTING(name, type, lo, hi, def)                                      \
    {                                                                                \
        "src->" #name, offsetof (S, name), fieldType_t::type, lo, hi, def, &PS::name \
    }

// In the order they are checked.
const checkedField_t<PS> settingsFields[] = {
    KORRIM_SETTING (tempo, u16, 3600, 36000, 14400),    KORRIM_SETTING (patternTempoEnabled, s8, 0, 1, 0),
    KORRIM_SETTING (activeEditTrack, s8, 0, 12, 0),     KORRIM_SETTING (activePlayTrack, s8, 0, 12, 0),
    KORRIM_SETTING (activeSynthParamPage, s8, 0, 5, 0), KORRIM_SETTING (activeFxParamPage, s8, 0, 5, 0),
    KORRIM_SETTING (activeScalePage, s8, 0, 3, 0),      KORRIM_SETTING (activeBankGroup, s8, 0, 1, 0),
    KORRIM_SETTING (trackMuteMask, s16, 0, 8191, 0),    KORRIM_SETTING (trackSoloMask, s16, 0, 8191, 0),
    KORRIM_SETTING (activeSong, s16, 0, 15, 0),         KORRIM_SETTING (songMode, s32, 0, 2, 0),
    KORRIM_SETTING (patternChangeMode, s8, 0, 2, 0),    KORRIM_SETTING (midiTurboSpeed, s8, 0, 11, 0),
    KORRIM_SETTING (globalSlot, s8, 0, 3, 0),           KORRIM_SETTING (gridMode, s8, 0, 1, 0),
    KORRIM_SETTING (fixedVelocityEnabled, s8, 0, 1, 0), KORRIM_SETTING (fixedVelocity, s8, 0, noHighest, 100),
    KORRIM_SETTING (samplerSource, s8, 0, 14, 0),       KORRIM_SETTING (samplerThreshold, s8, 0, noHighest, 0),
    KORRIM_SETTING (samplerMonitor, s8, 0, 1, 0),
};
#undef KORRIM_SETTING

using G = projectGlobalsStorage_v2_t;
using PG = projectGlobals_t;
// Same scheme for the globals structs. Channel rows use a lowest value of -1, which works because
// they are read as s8. A u8 row with limits 0 and 255 accepts whatever byte is stored.
#define KORRIM_GLOBAL(name, type, lo, hi, def)                                       \
    {                                                                                \
        "src->" #name, offsetof (G, name), fieldType_t::type, lo, hi, def, &PG::name \
    }

// clickEnabled to midiAutoChannel; the per-track MIDI channels follow separately.
const checkedField_t<PG> globalsFieldsBeforeChannels[] = {
    KORRIM_GLOBAL (clickEnabled, s8, 0, 1, 0),         KORRIM_GLOBAL (clickNumerator, s8, 0, 15, 3),
    KORRIM_GLOBAL (clickDenominator, s8, 0, 4, 2),     KORRIM_GLOBAL (clickPreroll, s8, 0, 16, 0),
    KORRIM_GLOBAL (clickVolume, s8, 0, noHighest, 64), KORRIM_GLOBAL (clickTonalEnabled, s8, 0, 1, 0),
    KORRIM_GLOBAL (clickPitch, s8, 0, noHighest, 64),  KORRIM_GLOBAL (midiAutoChannel, s8, -1, 15, 8),
};

// midiProgramChangeRxChannel to trackMuteFromFxMask.
const checkedField_t<PG> globalsFieldsAfterChannels[] = {
    KORRIM_GLOBAL (midiProgramChangeRxChannel, s8, -1, 15, -1),
    KORRIM_GLOBAL (midiProgramChangeTxChannel, s8, -1, 15, -1),
    KORRIM_GLOBAL (midiPerfChannel, s8, -1, 15, 7),
    KORRIM_GLOBAL (midiOutPortCfg, s8, 0, 2, 0),
    KORRIM_GLOBAL (midiThruPortCfg, s8, 0, 2, 0),
    KORRIM_GLOBAL (midiInputFilter, s8, 0, 3, 3),
    KORRIM_GLOBAL (midiOutputFilter, s8, 0, 3, 1),
    KORRIM_GLOBAL (midiEncoderOutputType, s8, 0, 1, 1),
    KORRIM_GLOBAL (midiSyncIn, s8, 0, 1, 1),
    KORRIM_GLOBAL (midiSyncOut, s8, 0, 1, 0),
    KORRIM_GLOBAL (midiTransportIn, s8, 0, 1, 1),
    KORRIM_GLOBAL (midiTransportOut, s8, 0, 1, 0),
    KORRIM_GLOBAL (midiProgramChangeIn, s8, 0, 1, 0),
    KORRIM_GLOBAL (midiProgramChangeOut, s8, 0, 1, 0),
    KORRIM_GLOBAL (midiNoteInputEnabled, s8, 0, 1, 1),
    KORRIM_GLOBAL (midiParamInputEnabled, s8, 0, 1, 1),
    KORRIM_GLOBAL (midiArpeggiatorOutputConf, s8, 0, 2, 0),
    KORRIM_GLOBAL (midiPadTrigOutputConf, s8, 0, 2, 1),
    KORRIM_GLOBAL (midiPadPressureOutputConf, s8, 0, 2, 1),
    KORRIM_GLOBAL (midiEncoderOutputConf, s8, 0, 2, 0),
    KORRIM_GLOBAL (midiMuteOutputConf, s8, 0, 2, 1),
    KORRIM_GLOBAL (midiOutputToTrkChannel, s8, 0, 1, 0),
    KORRIM_GLOBAL (kitReloadOnKitChange, s8, 0, 1, 0),
    KORRIM_GLOBAL (quantizedLiveRecord, s8, 0, 1, 0),
    KORRIM_GLOBAL (stepRecordMode, s8, 0, 1, 0),
    KORRIM_GLOBAL (trackMuteFromMainMask, s16, 0, 4095, 0),
    KORRIM_GLOBAL (trackMuteFromFxMask, s16, 0, 4095, 0),
};

// After the global slot name.
const checkedField_t<PG> globalsFieldsAfterName[] = {
    KORRIM_GLOBAL (auto_trk_switch, s8, 0, 1, 1),   KORRIM_GLOBAL (usb_cc_mode_in, u8, 0, 255, 0),
    KORRIM_GLOBAL (usb_cc_mode_out, u8, 0, 255, 0), KORRIM_GLOBAL (usb_to_main_volume, s8, 0, 3, 0),
    KORRIM_GLOBAL (int_to_usb_volume, s8, 0, 5, 0),
};
#undef KORRIM_GLOBAL
} // namespace

// Returns false before writing anything to dst when a pointer is null or the version is not 2.
// Out-of-range fields do not make it fail.
bool Serializer::readSettings (projectSettings_t* dst, const projectSettingsStorage_v2_t* src)
{
    if (dst == nullptr || src == nullptr)
        return false;
    if (src->version != 2)
    {
        printStorageLine ("ERROR! Serializer::readSettings() Wrong version: %d", static_cast<int> (src->version));
        return false;
    }
    checkFields (dst, reinterpret_cast<const std::uint8_t*> (src), settingsFields);
    // The slots are copied as raw bytes with no range check. The size comes from the destination,
    // so both arrays must keep the same layout.
    std::memcpy (dst->sampleSlots, src->sampleSlots, sizeof (dst->sampleSlots));
    return true;
}

// Has the same failure rule as readSettings. The table is split in three so that the channels and
// the name are handled at their place in the checking order.
bool Serializer::readGlobals (projectGlobals_t* dst, const projectGlobalsStorage_v2_t* src)
{
    if (dst == nullptr || src == nullptr)
        return false;
    if (src->version != 2)
    {
        printStorageLine ("ERROR! Serializer::readGlobals() Wrong version: %d", static_cast<int> (src->version));
        return false;
    }
    const auto* record = reinterpret_cast<const std::uint8_t*> (src);
    checkFields (dst, record, globalsFieldsBeforeChannels);
    // The default depends on the index, which a table row cannot say: a bad channel for entry 4
    // becomes 4. The label is fixed text, so a warning does not tell which entry was bad.
    for (int i = 0; i < 13; ++i)
        dst->midiChannel[i] = detail::clampField (src->midiChannel[i], -1, 15, i, "src->midiChannel[i]");
    checkFields (dst, record, globalsFieldsAfterChannels);

    // The stored name is copied first and overwritten if checkName rejects it. The replacement
    // includes its terminator, so bytes after it may still hold the old name, but they lie beyond
    // the end of the string. An empty name passes the check and is kept.
    std::memcpy (dst->name, src->name, sizeof (dst->name));
    if (!checkName (src->name))
        std::memcpy (dst->name, "GLOBAL SLOT", sizeof ("GLOBAL SLOT"));

    checkFields (dst, record, globalsFieldsAfterName);
    return true;
}

} // namespace Korrim
