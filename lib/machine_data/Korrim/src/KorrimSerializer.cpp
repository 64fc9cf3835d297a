/*
 * Converts stored sounds, effects and kits into in-memory parameters, and performance and scene
 * entries in both directions. Storage orders parameters as words while memory orders them as
 * slots, so the lookup maps translate positions and also any field that names a parameter. readKit
 * is the widest path: it builds the maps, then reads name, levels, sounds, effects, entries and
 * assign blocks. A sound or effect block that cannot be read gets defaults instead of failing the
 * kit, and out-of-range fields are replaced through the clamp helpers.
 */
#include "korrim_storage/KorrimSerializer.h"
#include "korrim_storage/KorrimParamDescriptors.h"
#include "korrim_storage/KorrimStorageLog.h"

#include <cstring>

namespace Korrim
{

namespace detail
{
// Returns the default for a value outside the limits, not the nearest limit: with limits 0 to 15
// and default 3, a 16 becomes 3. Both limits are themselves accepted. The default is returned
// untested, so a caller may pass one that lies outside the range.
std::int32_t clampField (std::int32_t value, std::int32_t lowest, std::int32_t highest, std::int32_t defaultValue, const char* label)
{
    if (value > highest)
    {
        printStorageLine ("WARNING: '%s' > max value %d", label, highest);
        return defaultValue;
    }
    if (value < lowest)
    {
        printStorageLine ("WARNING: '%s' < min value %d", label, lowest);
        return defaultValue;
    }
    return value;
}

// Variant for fields without an upper limit, so large values pass through unchanged.
std::int32_t clampFieldLowest (std::int32_t value, std::int32_t lowest, std::int32_t defaultValue, const char* label)
{
    if (value < lowest)
    {
        printStorageLine ("WARNING: '%s' < min value %d", label, lowest);
        return defaultValue;
    }
    return value;
}
} // namespace detail

using detail::clampField;

namespace
{
// Takes a signed index so that a stored byte such as 0xFF, read as -1, falls out of range and
// gives slot 0 instead of reading outside the map.
std::uint8_t soundSlotOfStorageIndex (std::int32_t index)
{
    return index >= 0 && index < numSoundStorageWords ? soundStorageToSlot[static_cast<std::size_t> (index)] : 0;
}

std::uint8_t fxSlotOfStorageIndex (std::int32_t index)
{
    return index >= 0 && index < numFxStorageWords ? fxStorageToSlot[static_cast<std::size_t> (index)] : 0;
}

// Puts the stored byte in the high half of a 16-bit value. Going through unsigned types keeps sign
// bits from spreading and avoids shifting a negative number: -3 is 0xFD, becomes 0xFD00 and reads
// back as -768.
std::int16_t depthFromByte (std::int8_t depth)
{
    return static_cast<std::int16_t> (static_cast<std::uint16_t> (static_cast<std::uint8_t> (depth) << 8));
}

// Copies the terminator too, so name needs room for the text plus one byte. Anything after that
// keeps its old content.
void writeNameOver (char* name, const char* text) { std::memcpy (name, text, std::strlen (text) + 1); }

// The track decides which map translates the parameter, since the same number means different
// things for drum and effect tracks. A track that is neither, or a parameter beyond its map, gives
// slot 0, while the track number itself is kept as stored.
void convertEntriesFromStorage (perfSceneEntry_t* dst, const perfSceneStorageEntry_t* src)
{
    for (int i = 0; i < numPerfSceneEntries; ++i)
    {
        const auto& in = src[i];
        auto& out = dst[i];
        out.value = depthFromByte (in.value);
        out.track = in.track;
        if (in.track == fxTrack)
            out.slot = in.param < numFxStorageWords ? fxStorageToSlot[in.param] : 0;
        else if (in.track < numDrumTracks)
            out.slot = in.param < numSoundStorageWords ? soundStorageToSlot[in.param] : 0;
        else
            out.slot = 0;
        out.index = in.index;
    }
}

// Reverse of convertEntriesFromStorage. Only the high byte of the value is stored, so -768
// (0xFD00) returns to -3, but anything in the low byte is lost: 0x1234 is stored as 0x12 and reads
// back as 0x1200.
void convertEntriesToStorage (perfSceneStorageEntry_t* dst, const perfSceneEntry_t* src)
{
    for (int i = 0; i < numPerfSceneEntries; ++i)
    {
        const auto& in = src[i];
        auto& out = dst[i];
        out.value = static_cast<std::int8_t> (static_cast<std::uint16_t> (in.value) >> 8);
        out.track = in.track;
        if (in.track < numDrumTracks)
            out.param = in.slot < numParamSlots ? soundSlotToStorage[in.slot] : 0;
        else if (in.track == fxTrack)
            out.param = in.slot < numFxStorageWords ? fxSlotToStorage[in.slot] : 0;
        else
            out.param = 0;
        out.index = in.index;
    }
}
} // namespace

// Accepts a name that ends within nameLength bytes and uses nothing but the characters in
// nameCharacters. An empty name passes. Callers substitute their own default when this returns
// false.
bool checkName (const char* name)
{
    if (name == nullptr)
        return false;
    int length = 0;
    while (length < nameLength && name[length] != '\0')
        ++length;
    // No terminator was found, so the log format limits the text to 16 characters instead of
    // running on past the array.
    if (length == nameLength)
    {
        printStorageLine ("String too long: %.16s", name);
        return false;
    }
    // The size is reduced by one to leave the table's own terminator out of the allowed set.
    for (int i = 0; i < length; ++i)
        if (std::memchr (nameCharacters, name[i], sizeof (nameCharacters) - 1) == nullptr)
            return false;
    return true;
}

// Fills a sound with the defaults of its machine type. readKit uses it when a track's stored sound
// is refused.
void initDefaultTrackSound (soundParams_t* sound, int track, int machineType)
{
    if (sound == nullptr)
        return;
    ensureParameterMapsBuilt();

    sound->tags = 0;
    std::memset (sound->name, 0, sizeof (sound->name));
    sound->machineType = static_cast<std::int8_t> (machineType);
    sound->velocityVolMode = 1;
    sound->chromaticEnableMask = 3;
    sound->legacyFxSend = 0;

    // A slot with no logical parameter for this machine type starts at 0. Other defaults are cut
    // to 16 bits, so a negative one is kept as its two's complement pattern.
    for (int s = 0; s < numParamSlots; ++s)
    {
        const auto id = getSoundSlotLogicalParamId (machineType, s);
        sound->params[s] = id != 0 ? static_cast<std::uint16_t> (getParamRange (id).defaultValue & 0xFFFF) : 0;
    }

    // The three toms share one machine and differ by their tuning.
    if (machineType == 8)
    {
        struct offset_t
        {
            int slot;
            int delta;
        };
        static constexpr offset_t highTom[] = { { 10, 1536 }, { 11, 4864 }, { 12, 2048 }, { 13, -512 } };
        static constexpr offset_t lowTom[] = { { 10, -2560 }, { 11, -4608 }, { 12, -1536 }, { 13, 1280 }, { 15, -3840 } };
        // Adds to the defaults written by the loop above, so it must run after it. The cast back
        // to 16 bits makes the sum wrap: 16384 with a delta of -2560 gives 13824.
        auto apply = [sound] (const auto& offsets)
        {
            for (const auto& o : offsets)
                sound->params[o.slot] = static_cast<std::uint16_t> (sound->params[o.slot] + o.delta);
        };
        // Any other track with this machine type keeps the plain defaults.
        if (track == 7)
            apply (highTom);
        else if (track == 5)
            apply (lowTom);
    }

    // The same value that readSound stores when a sound has no sample selected.
    sound->sampleFile = { { 0xFFFFFFFFu, 0, 0, 0 } };
    sound->velocityMod[0] = { 0, 0 };
    sound->velocityMod[1] = { 0, 30 };
    sound->velocityMod[2] = { 0, 31 };
    sound->velocityMod[3] = { 0, 0 };
    // 4096 is on the in-memory depth scale, where depthFromByte would produce it from a stored 16.
    sound->aftertouchMod[0] = { 4096, 30 };
    sound->aftertouchMod[1] = { 0, 0 };
    sound->aftertouchMod[2] = { 0, 0 };
    sound->aftertouchMod[3] = { 0, 0 };
}

bool convertPerformanceEntries (perfSceneEntry_t* dst, const perfParamStorage_v0_t* src)
{
    if (dst == nullptr || src == nullptr)
        return false;
    convertEntriesFromStorage (dst, src->entries);
    return true;
}

bool convertSceneEntries (perfSceneEntry_t* dst, const sceneStorage_v0_t* src)
{
    if (dst == nullptr || src == nullptr)
        return false;
    convertEntriesFromStorage (dst, src->entries);
    return true;
}

bool convertPerformanceEntriesToStorage (perfParamStorage_v0_t* dst, const perfSceneEntry_t* src)
{
    if (dst == nullptr || src == nullptr)
        return false;
    convertEntriesToStorage (dst->entries, src);
    return true;
}

bool convertSceneEntriesToStorage (sceneStorage_v0_t* dst, const perfSceneEntry_t* src)
{
    if (dst == nullptr || src == nullptr)
        return false;
    convertEntriesToStorage (dst->entries, src);
    return true;
}

// Destinations are stored as word indexes and come out as slots. A byte of 0x80 or more turns
// negative in the cast and so gives slot 0.
bool Serializer::readModulationEntries (modulationEntry_t* dst, const modulationStorageEntry_t* src)
{
    if (dst == nullptr || src == nullptr)
        return false;
    for (int i = 0; i < numModulationEntries; ++i)
    {
        dst[i].depth = depthFromByte (src[i].depth);
        dst[i].destination = soundSlotOfStorageIndex (static_cast<std::int8_t> (src[i].destination));
    }
    return true;
}

// Refuses null pointers and versions other than 3 before touching dst, which lets readKit fill the
// same sound with defaults afterwards.
bool Serializer::readSound (soundParams_t* dst, const soundStorage_v3_t* src)
{
    if (dst == nullptr || src == nullptr)
        return false;
    if (src->version != 3)
    {
        printStorageLine ("ERROR! Serializer::readSound() Wrong version: %d", static_cast<int> (src->version));
        return false;
    }

    dst->tags = src->tags;
    std::memcpy (dst->name, src->name, sizeof (dst->name));

    // Clearing first gives slots that no storage word maps to a defined value of 0.
    std::memset (dst->params, 0, sizeof (dst->params));
    for (int w = 0; w < numSoundStorageWords; ++w)
        dst->params[soundStorageToSlot[static_cast<std::size_t> (w)]] = src->params[w];

    // The LFO destination names a storage word in its high byte.
    const auto lfoDestination = static_cast<std::int8_t> (dst->params[4] >> 8);
    // The index becomes a slot number and goes back into the high byte, leaving the low byte 0. A
    // stored 0x0500 looks up word 5; if that maps to slot 9, the result is 0x0900. This has to
    // follow the copy loop, which fills params[4].
    dst->params[4] = static_cast<std::uint16_t> (soundSlotOfStorageIndex (lfoDestination) * 256);

    const auto& setup = src->setupParameters;
    dst->machineType = static_cast<std::int8_t> (clampField (setup.machineType, -1, 47, 0, "src->setupParameters.machineType"));
    dst->velocityVolMode = static_cast<std::uint8_t> (clampField (setup.velocityVolMode, 0, 1, 1, "src->setupParameters.velocityVolMode"));
    dst->chromaticEnableMask =
        static_cast<std::uint8_t> (clampField (setup.chromaticEnabledMask, 0, 3, 3, "src->setupParameters.chromaticEnabledMask"));
    dst->legacyFxSend = static_cast<std::uint8_t> (clampField (setup.legacyFxSend, 0, 1, 0, "src->setupParameters.legacyFxSend"));
    dst->envResetMask = static_cast<std::uint8_t> (clampField (setup.envResetMask, 0, 3, 0, "src->setupParameters.envResetMask"));

    readModulationEntries (dst->velocityMod, src->velocityMod);
    readModulationEntries (dst->aftertouchMod, src->aftertouchMod);

    // The stored sample file counts only when slot 19 is non-zero; otherwise the empty marker
    // replaces whatever the record holds. The test needs the parameters already in slot order.
    if (dst->params[19] != 0)
        dst->sampleFile = src->sampleFile;
    else
        dst->sampleFile = { { 0xFFFFFFFFu, 0, 0, 0 } };
    return true;
}

bool Serializer::readFxParams (fxParams_t* dst, const fxSetupStorage_v0_t* src)
{
    if (dst == nullptr || src == nullptr)
        return false;
    if (src->version != 0)
    {
        printStorageLine ("ERROR! Serializer::readFxParams() Wrong version: %d", static_cast<int> (src->version));
        return false;
    }

    for (int w = 0; w < numFxStorageWords; ++w)
        dst->params[fxStorageToSlot[static_cast<std::size_t> (w)]] = src->params[w];

    // Same rewrite of the destination as in readSound, but through the effect map, because the
    // index refers to effect words here.
    const auto lfoDestination = static_cast<std::int8_t> (dst->params[4] >> 8);
    dst->params[4] = static_cast<std::uint16_t> (fxSlotOfStorageIndex (lfoDestination) * 256);
    return true;
}

// Fails only on null pointers or a version other than 5, both tested before dst is written. Past
// that point every problem is repaired in place and the result is true.
bool Serializer::readKit (kitParams_t* dst, const kitStorage_v5_t* src)
{
    if (dst == nullptr || src == nullptr)
        return false;
    if (src->version != 5)
    {
        printStorageLine ("ERROR! Serializer::readKit() Wrong version: %d", static_cast<int> (src->version));
        return false;
    }
    // Must come before the sounds, effects and entries below, which all look up the maps.
    ensureParameterMapsBuilt();

    std::memcpy (dst->name, src->name, sizeof (dst->name));
    if (!checkName (src->name))
        writeNameOver (dst->name, "NEW KIT");

    // The limit 32512 is 127 * 256 and the default 25600 is 100 * 256.
    for (int i = 0; i < numTrackLevels; ++i)
        dst->trackLevel[i] = static_cast<std::uint16_t> (clampField (src->trackLevel[i], 0, 32512, 25600, "src->trackLevel[i]"));

    // Each track is judged alone, so one sound with a wrong version leaves the other tracks as
    // stored.
    for (int t = 0; t < numDrumTracks; ++t)
        if (!readSound (&dst->sounds[t], &src->sounds[t]))
            initDefaultTrackSound (&dst->sounds[t], t, trackDefaultMachineType[static_cast<std::size_t> (t)]);

    if (!readFxParams (&dst->fxParams, &src->fxParams))
        setFxParamsToDefaults (&dst->fxParams);

    convertPerformanceEntries (dst->perfEntries, &src->perfParams);
    convertSceneEntries (dst->sceneEntries, &src->scenes);

    // Only the low byte counts, read as signed: 0xFF means -1, and 12 is out of range and also
    // becomes -1.
    const auto activeScene = static_cast<std::int8_t> (src->activeScene & 0xFF);
    dst->activeScene = static_cast<std::int8_t> (clampField (activeScene, -1, 11, -1, "src->activeScene"));
    // -1 is a legal value for these two masks and also their default, distinct from 0, which has
    // no bits set. The retrig mask below does not allow it.
    dst->trackMuteFromMainMask = clampField (src->trackMuteFromMainMask, -1, 4095, -1, "src->trackMuteFromMainMask");
    dst->trackMuteFromFxMask = clampField (src->trackMuteFromFxMask, -1, 4095, -1, "src->trackMuteFromFxMask");
    dst->retrigAlwaysActiveMask = clampField (src->retrigAlwaysActiveMask, 0, 8191, 0, "src->retrigAlwaysActiveMask");
    std::memcpy (dst->reservedBlock, src->reservedBlock, sizeof (dst->reservedBlock));
    dst->quickPerfSelection = clampField (src->quickPerfSelection, 0, 4095, 1, "src->quickPerfSelection");
    dst->followingByte = src->followingByte;

    for (int b = 0; b < 2; ++b)
    {
        const auto& in = src->assignBlocks[b];
        auto& out = dst->assignBlocks[b];
        for (int i = 0; i < 4; ++i)
        {
            // Values are copied as stored, without the scaling that scene entries get; only the
            // parameter index is translated to a slot.
            out.entries[i].value = in.pairs[i].value;
            out.entries[i].slot = soundSlotOfStorageIndex (static_cast<std::int8_t> (in.pairs[i].param));
        }
        for (int i = 0; i < 4; ++i)
            out.tracks[i] = static_cast<std::uint8_t> (clampField (in.tracks[i], 0, 12, 0, "src->tracks[i]"));
    }
    return true;
}

} // namespace Korrim
