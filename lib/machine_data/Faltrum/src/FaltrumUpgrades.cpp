/*
 * Brings stored sounds, effect setups and kits up to the newest version, one version at a time, in
 * the caller's container. Each step reads an old host-order image at fixed byte offsets, fills a
 * zeroed new one, and refuses a record whose version word is not the one it expects. The upgrade
 * functions run their whole list in ascending order and ignore the single results: a record joins
 * at its own version, and the version word left at the end decides the return value. Kit steps run
 * the sound and effect steps on the records embedded in them.
 */
#include "faltrum_storage/FaltrumByteOrder.h"
#include "faltrum_storage/FaltrumSerializer.h"
#include "korrim_storage/KorrimSerializer.h"
#include "storage_common/StorageOutput.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace Faltrum
{

namespace
{
// Host-order words of an image, by byte offset.
std::uint32_t get32 (const std::uint8_t* image, std::size_t at)
{
    std::uint32_t v;
    // memcpy because the offsets need not be aligned: the end magic of a version 1 sound, for one,
    // sits at 279.
    std::memcpy (&v, image + at, sizeof v);
    return v;
}

void put32 (std::uint8_t* image, std::size_t at, std::uint32_t v) { std::memcpy (image + at, &v, sizeof v); }

std::int16_t get16 (const std::uint8_t* image, std::size_t at)
{
    std::int16_t v;
    std::memcpy (&v, image + at, sizeof v);
    return v;
}

void put16 (std::uint8_t* image, std::size_t at, std::int16_t v) { std::memcpy (image + at, &v, sizeof v); }

void copy (std::uint8_t* to, std::size_t toAt, const std::uint8_t* from, std::size_t fromAt, std::size_t count)
{
    std::memcpy (to + toAt, from + fromAt, count);
}

using step_t = bool (*) (std::uint8_t* image, const std::uint8_t* source);

/** Runs one step into a new zeroed image of `imageSize` bytes; only a step that succeeds is copied
    back over the source. */
bool runStep (std::uint8_t* record, std::size_t imageSize, step_t step)
{
    // Fields move both up and down between versions, so a step must not write into the bytes it is
    // still reading. When it fails, the half-built image is dropped and the record keeps its old
    // bytes and version.
    std::vector<std::uint8_t> image (imageSize, 0);
    if (!step (image.data(), record))
        return false;
    // Bytes of the record beyond imageSize stay as they were, so the buffer must be at least that
    // long.
    std::memcpy (record, image.data(), imageSize);
    return true;
}

// ---- sound steps, on sound images (source and target of their versions' sizes)

constexpr std::size_t slotAt (int slot) { return 28 + 2 * static_cast<std::size_t> (slot); }

bool hasMagics (const std::uint8_t* sound, std::size_t endAt)
{
    return get32 (sound, 0) == soundMagic && get32 (sound, endAt) == soundEndMagic;
}

// The layout stays the same; just the transpose and the version change. The magics are not tested
// until sound1To2.
bool sound0To1 (std::uint8_t* image, const std::uint8_t* src)
{
    if (get32 (src, 4) != 0)
        return false;
    copy (image, 0, src, 0, 283);
    image[263] = 0; // transpose
    put32 (image, 4, 1);
    return true;
}

// Version 2 is one byte shorter. Bytes 188, 189 and 232 of the old image are dropped, so fields
// from 190 move down by 2 and those from 233 by 3; transpose goes from 263 to 260.
bool sound1To2 (std::uint8_t* image, const std::uint8_t* src)
{
    if (get32 (src, 4) != 1 || !hasMagics (src, 279))
        return false;
    copy (image, 8, src, 8, 4 + 16 + 2 * numSoundSlots); // tags, name, slots
    // These two slots overwrite what the block copy just brought, so they must follow it. The
    // values are 63 × 256 and 39 × 256.
    put16 (image, slotAt (71), 16128);                   // portamento enabled
    put16 (image, slotAt (72), 9984);                    // portamento time
    copy (image, 188, src, 190, 2);                      // velocityVolMode, envResetMask
    copy (image, 190, src, 192, 40);                     // modulation blocks
    copy (image, 230, src, 233, 31);                     // arp defaults and pattern .. transpose
    image[261] = 0;
    image[262] = 0;
    image[263] = 100; // portamentoAmount
    std::memset (image + 264, 0, 4);
    put32 (image, 0, soundMagic);
    put32 (image, 278, soundEndMagic);
    put32 (image, 4, 2);
    return true;
}

bool sound2To3 (std::uint8_t* image, const std::uint8_t* src)
{
    if (get32 (src, 4) != 2 || !hasMagics (src, 278))
        return false;
    copy (image, 8, src, 8, 4 + 16);
    copy (image, slotAt (1), src, slotAt (1), 2 * 72); // slots 1 to 72
    // Types are stored times 256, so 1024 is type 4: a stored 1280 (type 5) becomes 768, while 512
    // stays.
    if (get16 (image, slotAt (50)) >= 1024)            // filter types 4 and above become type 3
        put16 (image, slotAt (50), 768);
    for (int slot = 73; slot <= 76; ++slot) // the four ratio offsets
        put16 (image, slotAt (slot), 16384);
    copy (image, 188, src, 188, 80);
    put32 (image, 0, soundMagic);
    put32 (image, 278, soundEndMagic);
    put32 (image, 4, 3);
    return true;
}

// Twenty modulation entries grow from 2 to 3 bytes, so what lies behind them moves up by 20: arp
// defaults from 230 to 250, portamento from 263 to 283, the end magic from 278 to 298.
bool sound3To4 (std::uint8_t* image, const std::uint8_t* src)
{
    if (get32 (src, 4) != 3 || !hasMagics (src, 278))
        return false;
    copy (image, 8, src, 8, 4 + 16 + 2 * numSoundSlots);
    copy (image, 188, src, 188, 2);
    for (int e = 0; e < 20; ++e) // modulation entries {depth byte, slot} widen to {depth × 256, slot}
    {
        // The signed reading matters: byte 0xFF is -1 and becomes -256, not 65280. The extremes
        // -128 and 127 give -32768 and 32512, which still fit 16 bits.
        const auto depth = static_cast<std::int8_t> (src[190 + 2 * e]);
        put16 (image, 190 + 3 * static_cast<std::size_t> (e), static_cast<std::int16_t> (depth * 256));
        image[192 + 3 * e] = src[191 + 2 * e];
    }
    copy (image, 250, src, 230, 4);  // arp defaults
    copy (image, 254, src, 234, 27); // arp pattern .. transpose
    copy (image, 283, src, 263, 5);  // portamento
    image[281] = 0;                  // playMode
    image[282] = 0;                  // mono_note_priority
    put32 (image, 0, soundMagic);
    put32 (image, 298, soundEndMagic);
    put32 (image, 4, 4);
    return true;
}

// A sound step inside a kit: the sound at `srcAt` of the source into `imageAt` of the new image.
bool liftSound (std::uint8_t* image, std::size_t imageAt, std::size_t imageSize, const std::uint8_t* src, std::size_t srcAt,
                std::size_t srcSize, step_t step)
{
    std::vector<std::uint8_t> from (src + srcAt, src + srcAt + srcSize);
    // Sound steps use absolute offsets and know no buffer size, so both buffers get the 302 bytes
    // of the largest version; just the first imageSize bytes go into the kit.
    from.resize (302, 0);
    std::vector<std::uint8_t> to (302, 0);
    if (!step (to.data(), from.data()))
        return false;
    copy (image, imageAt, to.data(), 0, imageSize);
    return true;
}

bool liftSounds (std::uint8_t* image, std::size_t imageSoundSize, const std::uint8_t* src, std::size_t srcSoundSize, step_t step)
{
    // The call stands left of && so that each track is converted even after one has failed. A
    // single failure makes the kit step return false, and runStep then discards the whole image.
    bool all = true;
    for (std::size_t t = 0; t < numTracks; ++t)
        all = liftSound (image, 28 + t * imageSoundSize, imageSoundSize, src, 28 + t * srcSoundSize, srcSoundSize, step) && all;
    return all;
}

// ---- effect setup

bool fx0To1 (std::uint8_t* image, const std::uint8_t* src)
{
    if (get32 (src, 0) != 0)
        return false;
    copy (image, 0, src, 0, 108);
    put16 (image, 4 + 2 * 8, 0);
    put16 (image, 4 + 2 * 24, 25600); // pattern volume
    put32 (image, 0, 1);
    return true;
}

// ---- kit steps

void copyNameAndLevels (std::uint8_t* image, const std::uint8_t* src) { copy (image, 4, src, 4, 16 + 8); }

bool kit0To1 (std::uint8_t* image, const std::uint8_t* src)
{
    if (get32 (src, 0) != 0)
        return false;
    copyNameAndLevels (image, src);
    if (!Korrim::checkName (reinterpret_cast<const char*> (src + 4)))
    {
        std::memset (image + 4, 0, nameLength);
        std::memcpy (image + 4, "NEW KIT", 7);
    }
    bool lifted = liftSounds (image, 283, src, 283, sound0To1);
    // The effect setup follows the four sounds, at 28 + 4 × 283 = 1160, and starts with its own
    // version word, so the effect step can run directly on that address.
    lifted = fx0To1 (image + 1160, src + 1160) && lifted;
    copy (image, 1268, src, 1268, 4 * 172);
    put32 (image, 0, 1);
    return lifted;
}

bool kit1To2 (std::uint8_t* image, const std::uint8_t* src)
{
    if (get32 (src, 0) != 1)
        return false;
    copy (image, 0, src, 0, 2048);
    put16 (image, 1978, -1);
    put16 (image, 1980, -1);
    put32 (image, 0, 2);
    return true;
}

bool kit2To3 (std::uint8_t* image, const std::uint8_t* src)
{
    if (get32 (src, 0) != 2)
        return false;
    copyNameAndLevels (image, src);
    // Each sound loses a byte, so the blocks behind the four sounds all move down by 4, the effect
    // setup from 1160 to 1156.
    const bool lifted = liftSounds (image, 282, src, 283, sound1To2);
    copy (image, 1156, src, 1160, 108);     // effect setup
    copy (image, 1264, src, 1268, 4 * 172); // MIDI tracks
    copy (image, 1952, src, 1956, 22);      // voice block
    copy (image, 1974, src, 1978, 4);       // mute masks
    static const std::uint8_t controllers[numMacros] = { 29, 30, 31, 32, 97, 102, 43, 33 };
    image[1978] = 0;
    copy (image, 1979, controllers, 0, numMacros);
    for (int m = 0; m < numMacros; ++m)
    {
        char name[nameLength + 1] = {};
        std::snprintf (name, sizeof name, "MACRO%d", m);
        // A macro takes 25 bytes, 17 for the name and one more byte, then four entries of 2. Just
        // the name is set and the rest stays zero; macro 1 starts at 1978 + 9 + 25 = 2012.
        std::memcpy (image + 1978 + 9 + 25 * m, name, nameLength);
    }
    put32 (image, 0, 3);
    return lifted;
}

bool kit3To4 (std::uint8_t* image, const std::uint8_t* src)
{
    if (get32 (src, 0) != 3)
        return false;
    copy (image, 0, src, 0, 2560);
    const bool lifted = liftSounds (image, 282, src, 282, sound2To3);
    put32 (image, 0, 4);
    return lifted;
}

bool kit4To5 (std::uint8_t* image, const std::uint8_t* src)
{
    if (get32 (src, 0) != 4)
        return false;
    copy (image, 0, src, 0, 2560);
    put32 (image, 0, 5);
    return true;
}

bool kit5To6 (std::uint8_t* image, const std::uint8_t* src)
{
    if (get32 (src, 0) != 5)
        return false;
    copyNameAndLevels (image, src);
    const bool lifted = liftSounds (image, 302, src, 282, sound3To4);
    copy (image, 1236, src, 1156, 108);
    copy (image, 1344, src, 1264, 4 * 172);
    // The 22-byte voice block becomes the 21-byte voice configuration.
    const std::uint8_t* voice = src + 1952;
    // Bytes 0 to 4 of the old block are not carried over. Track t starts at 6 + 4t and grows to 5
    // bytes because layer is added: 1 + 4 × 5 = 21.
    image[2032] = voice[5];
    for (int t = 0; t < numTracks; ++t)
    {
        std::uint8_t* out = image + 2033 + 5 * t;
        const std::uint8_t* in = voice + 6 + 4 * t;
        out[0] = in[0]; // lockedVoices
        out[1] = in[1]; // unison
        out[2] = in[2]; // unisonSpread
        out[3] = 1;     // layer
        out[4] = in[3]; // voice_reuse
    }
    copy (image, 2053, src, 1974, 4);
    // Macros: settings and controllers, then each macro with its depths widened.
    copy (image, 2057, src, 1978, 9);
    for (int m = 0; m < numMacros; ++m)
    {
        const std::uint8_t* in = src + 1978 + 9 + 25 * m;
        // Wider entries make a macro 29 bytes instead of 25, so source and target drift apart:
        // macro 1 goes from 2012 to 2095.
        std::uint8_t* out = image + 2057 + 9 + 29 * m;
        copy (out, 0, in, 0, 17);
        for (int e = 0; e < 4; ++e)
        {
            put16 (out, 17 + 3 * static_cast<std::size_t> (e), static_cast<std::int16_t> (static_cast<std::int8_t> (in[17 + 2 * e]) * 256));
            out[19 + 3 * e] = in[18 + 2 * e];
        }
    }
    put32 (image, 0, 6);
    return lifted;
}

bool kit6To7 (std::uint8_t* image, const std::uint8_t* src)
{
    if (get32 (src, 0) != 6)
        return false;
    copy (image, 4, src, 4, sizeof (kitStorage_v7_t) - 4);
    put32 (image, 0, 7);
    return true;
}
} // namespace

namespace Serializer
{

bool upgradeSound (soundStorageContainer_t* sound)
{
    if (sound == nullptr)
        return false;
    // Each size is that of the version the step produces. When a step fails on the magics, the
    // version stays behind and the later steps refuse the record too, so the check below catches
    // it.
    runStep (sound->raw, 283, sound0To1);
    runStep (sound->raw, 282, sound1To2);
    runStep (sound->raw, 282, sound2To3);
    runStep (sound->raw, 302, sound3To4);
    if (sound->header.version != newestSoundVersion)
    {
        printStorage ("Not fully upgraded! (missing code?)\n");
        return false;
    }
    return true;
}

bool upgradeFxSetup (fxSetupStorageContainer_t* fx)
{
    if (fx == nullptr)
        return false;
    runStep (fx->raw, sizeof fx->raw, fx0To1);
    return fx->version == 1;
}

bool upgradeKit (kitStorageContainer_t* kit)
{
    if (kit == nullptr)
        return false;
    // The first two images are 2048 bytes; the bytes after them stay as they were until kit2To3
    // writes a full image of 2560.
    runStep (kit->raw, 2048, kit0To1);
    runStep (kit->raw, 2048, kit1To2);
    runStep (kit->raw, 2560, kit2To3);
    runStep (kit->raw, 2560, kit3To4);
    runStep (kit->raw, 2560, kit4To5);
    runStep (kit->raw, 2560, kit5To6);
    runStep (kit->raw, 2560, kit6To7);
    if (kit->version != newestKitVersion)
    {
        printStorage ("Not fully upgraded! (missing code?)\n");
        return false;
    }
    return true;
}

} // namespace Serializer

} // namespace Faltrum
