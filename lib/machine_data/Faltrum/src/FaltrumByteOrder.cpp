/*
 * Reverses the byte order of sound, kit, effect, MIDI track, voice, project and controller records
 * by means of op tables, whose entries give a byte offset, an operation, a count and, for nested
 * parts, another layout. Layouts nest, so a change to a sound's size moves the parts behind it in
 * the kit tables too. The lookup functions turn a version into a layout or nullptr. The byteSwap
 * functions convert between two records the caller owns, while the make functions read the version
 * from received bytes, pick the layout and hand over a new container.
 */
#include "faltrum_storage/FaltrumByteOrder.h"
#include "korrim_storage/KorrimByteOrder.h"
#include "vessik_storage/VessikNamedSlot.h"
#include "zandorix/ByteOrder.h"

#include <cstring>

namespace Faltrum
{

namespace byteOrder
{
namespace
{
using ::byteOrder::countOf;
using ::byteOrder::fieldOp_t;
using O = ::byteOrder::op_t;

// Both layouts belong to other modules, and the ops below store their addresses, so a change there
// reaches the sounds and kits here. The offsets leave 19 bytes for arpLayout (237 to 255 in sound
// v0) and 108 for fxLayout (1160 to 1267 in kit v1).
const layout_t& fxLayout = Korrim::byteOrder::fxSetupLayout;
const layout_t& arpLayout = Vessik::byteOrder::namedSlotLayout;

// Three bytes per entry, packed without padding, so entry 1 starts at offset 3 and its 16-bit
// value can't be treated as aligned.
const fieldOp_t modEntryOps[] = { { 0, O::swap16, 1 }, { 2, O::copy, 1 } };

// Sounds: magic, version and tags, the name, the 80 slots; then what each version keeps.
const fieldOp_t soundV0Ops[] = {
    { 0, O::swap32, 3 }, { 12, O::copy, 16 },   { 28, O::swap16, numSoundSlots }, { 192, O::copy, 45 }, { 237, O::nested, 1, &arpLayout },
    { 256, O::copy, 4 }, { 279, O::swap32, 1 },
};
// As long as v0, but the copies are wider: 49 bytes from 188 instead of 45 from 192, and 8 from
// 256 instead of 4. No op names bytes 264 to 278.
const fieldOp_t soundV1Ops[] = {
    { 0, O::swap32, 3 }, { 12, O::copy, 16 },   { 28, O::swap16, numSoundSlots }, { 188, O::copy, 49 }, { 237, O::nested, 1, &arpLayout },
    { 256, O::copy, 8 }, { 279, O::swap32, 1 },
};
// The nested arp block starts at 188 + 46 = 234, three bytes earlier than in v1, and the closing
// word one byte earlier, which gives 282 bytes instead of 283.
const fieldOp_t soundV2Ops[] = {
    { 0, O::swap32, 3 },  { 12, O::copy, 16 },   { 28, O::swap16, numSoundSlots }, { 188, O::copy, 46 }, { 234, O::nested, 1, &arpLayout },
    { 253, O::copy, 15 }, { 278, O::swap32, 1 },
};
// Twenty 3-byte modulation entries start at 190, so copying resumes at 190 + 60 = 250.
// modEntryLayout is defined further down; taking its address needs no more than its declaration.
const fieldOp_t soundV4Ops[] = {
    { 0, O::swap32, 3 },
    { 12, O::copy, 16 },
    { 28, O::swap16, numSoundSlots },
    { 188, O::copy, 2 },
    { 190, O::nested, 20, &modEntryLayout },
    { 250, O::copy, 4 },
    { 254, O::nested, 1, &arpLayout },
    { 273, O::copy, 15 },
    { 298, O::swap32, 1 },
};

// The space from 4 to 166 holds 81 words of 16 bits, one more than the slots. With the last 6
// bytes a track takes 172, the step between tracks in the kit tables.
const fieldOp_t midiTrackOps[] = { { 0, O::swap32, 1 }, { 4, O::swap16, numMidiSlots + 1 }, { 166, O::copy, 6 } };
const fieldOp_t voiceConfigOps[] = { { 0, O::copy, 21 } };
// A macro takes 17 + 4 * 3 = 29 bytes. sizeof (macroStorage_t) has to agree, because it becomes
// the size of the layout nested in macroBlockOps.
const fieldOp_t macroOps[] = { { 0, O::copy, 17 }, { 17, O::nested, 4, &modEntryLayout } };
} // namespace

const layout_t modEntryLayout { "modulation entry", 3, modEntryOps, countOf (modEntryOps) };
const layout_t midiTrackLayout { "MIDI track", sizeof (midiTrackStorage_t), midiTrackOps, countOf (midiTrackOps) };
const layout_t voiceConfigLayout { "voice configuration", sizeof (kitVoiceConfigStorage_t), voiceConfigOps, countOf (voiceConfigOps) };

namespace
{
const layout_t macroLayout { "macro", sizeof (macroStorage_t), macroOps, countOf (macroOps) };
const fieldOp_t macroBlockOps[] = { { 0, O::copy, 9 }, { 9, O::nested, numMacros, &macroLayout } };
} // namespace
const layout_t macroBlockLayout { "macro block", sizeof (kitMacroStorage_t), macroBlockOps, countOf (macroBlockOps) };

namespace
{
// These sizes fix where a kit's effects start behind its four sounds: 28 + 4 * 283 = 1160, 28 + 4
// * 282 = 1156 and 28 + 4 * 302 = 1236. soundSize() returns them as well.
const layout_t soundV0Layout { "sound v0", 283, soundV0Ops, countOf (soundV0Ops) };
const layout_t soundV1Layout { "sound v1", 283, soundV1Ops, countOf (soundV1Ops) };
const layout_t soundV2Layout { "sound v2", 282, soundV2Ops, countOf (soundV2Ops) }; // also version 3
const layout_t soundV4Layout { "sound v4", 302, soundV4Ops, countOf (soundV4Ops) };

// Kits: version word, name, track levels, then the blocks of each version.
const fieldOp_t kitV0Ops[] = {
    { 0, O::swap32, 1 }, { 4, O::copy, 16 }, { 20, O::swap16, 4 }, { 28, O::nested, 4, &soundV0Layout }, { 1160, O::nested, 1, &fxLayout },
};
// The four MIDI tracks end at 1268 + 4 * 172 = 1956. The ops leave out the next 5 bytes, hence
// 1956 + 5, and the copy ends at 1978, where v2 adds two words.
const fieldOp_t kitV1Ops[] = {
    { 0, O::swap32, 1 },
    { 4, O::copy, 16 },
    { 20, O::swap16, 4 },
    { 28, O::nested, 4, &soundV1Layout },
    { 1160, O::nested, 1, &fxLayout },
    { 1268, O::nested, 4, &midiTrackLayout },
    { 1956 + 5, O::copy, 17 },
};
const fieldOp_t kitV2Ops[] = {
    { 0, O::swap32, 1 },
    { 4, O::copy, 16 },
    { 20, O::swap16, 4 },
    { 28, O::nested, 4, &soundV1Layout },
    { 1160, O::nested, 1, &fxLayout },
    { 1268, O::nested, 4, &midiTrackLayout },
    { 1956 + 5, O::copy, 17 },
    { 1978, O::swap16, 2 },
};
// Four sounds, one byte shorter apiece, move the parts behind them down by 4, so 1160 becomes 1156
// and 1268 becomes 1264.
const fieldOp_t kitV3Ops[] = {
    { 0, O::swap32, 1 },
    { 4, O::copy, 16 },
    { 20, O::swap16, 4 },
    { 28, O::nested, 4, &soundV2Layout },
    { 1156, O::nested, 1, &fxLayout },
    { 1264, O::nested, 4, &midiTrackLayout },
    { 1952 + 5, O::copy, 17 },
    { 1974, O::swap16, 2 },
    { 1978, O::copy, 209 },
};
// The voice block is now nested from its first byte: 2032 + 21 = 2053 for the two words, then 2053
// + 4 = 2057 for the macros.
const fieldOp_t kitV6Ops[] = {
    { 0, O::swap32, 1 },
    { 4, O::copy, 16 },
    { 20, O::swap16, 4 },
    { 28, O::nested, 4, &soundV4Layout },
    { 1236, O::nested, 1, &fxLayout },
    { 1344, O::nested, 4, &midiTrackLayout },
    { 2032, O::nested, 1, &voiceConfigLayout },
    { 2053, O::swap16, 2 },
    { 2057, O::nested, 1, &macroBlockLayout },
};
// The size given for the kit layouts is that of the container, not the end of their ops, so a
// buffer holding just one version's record must not be passed to them directly.
const layout_t kitV0Layout { "kit v0", sizeof (kitStorageContainer_t), kitV0Ops, countOf (kitV0Ops) };
const layout_t kitV1Layout { "kit v1", sizeof (kitStorageContainer_t), kitV1Ops, countOf (kitV1Ops) };
const layout_t kitV2Layout { "kit v2", sizeof (kitStorageContainer_t), kitV2Ops, countOf (kitV2Ops) };
const layout_t kitV3Layout { "kit v3", sizeof (kitStorageContainer_t), kitV3Ops, countOf (kitV3Ops) }; // sounds as version 2
const layout_t kitV4Layout { "kit v4", sizeof (kitStorageContainer_t), kitV3Ops, countOf (kitV3Ops) }; // and 5: sounds as version 3
const layout_t kitV6Layout { "kit v6", sizeof (kitStorageContainer_t), kitV6Ops, countOf (kitV6Ops) }; // and 7

// A block takes 4 * 3 + 4 = 16 bytes, so the two at 11651 end at 11683, where projectSettingsOps
// goes on.
const fieldOp_t settingsModOps[] = { { 0, O::nested, 4, &modEntryLayout }, { 12, O::copy, 4 } };
const layout_t settingsModLayout { "settings modulation", sizeof (settingsModStorageBlock_t), settingsModOps, countOf (settingsModOps) };
const fieldOp_t projectSettingsOps[] = {
    { 0, O::swap32, 1 },   { 4, O::swap16, 1 },     { 6, O::copy, 6 },           { 12, O::swap16, 2 },
    { 16, O::copy, 48 },   { 64, O::swap16, 2 },    { 68, O::copy, 11651 - 68 }, { 11651, O::nested, 2, &settingsModLayout },
    { 11683, O::copy, 1 }, { 11684, O::swap16, 1 }, { 11686, O::copy, 1 },
};

// Sound setup record: track, tags, name and single bytes, arp mask, arp notes and bytes, then the
// five modulation blocks of four entries.
const fieldOp_t soundSetupOps[] = {
    { 0, O::swap16, 1 },  { 2, O::swap32, 1 }, { 6, O::copy, 28 },
    { 34, O::swap16, 1 }, { 36, O::copy, 23 }, { 59, O::nested, 20, &modEntryLayout },
};
const fieldOp_t controllerRecordOps[] = { { 0, O::swap16, 41 } };
} // namespace

const layout_t projectSettingsLayout { "project settings v5", sizeof (projectSettingsStorage_v5_t), projectSettingsOps,
                                       countOf (projectSettingsOps) };
// The ops end at 59 + 20 * 3 = 119. byteSwapSoundSetupRecord() takes untyped pointers, so its
// caller answers for the length of both buffers.
const layout_t soundSetupLayout { "sound setup", soundSetupRecordSize, soundSetupOps, countOf (soundSetupOps) };
const layout_t controllerRecordLayout { "controller record", controllerRecordSize, controllerRecordOps, countOf (controllerRecordOps) };

// An unknown version gives nullptr, which soundSize() reports as 0 and makeSoundStorageContainer()
// answers by leaving the body at zero.
const layout_t* soundLayout (std::uint32_t version)
{
    switch (version)
    {
        case 0: return &soundV0Layout;
        case 1: return &soundV1Layout;
        case 2:
        case 3: return &soundV2Layout;
        case 4: return &soundV4Layout;
        default: return nullptr;
    }
}

// Versions 3 to 5 run the same ops; the layouts for 3 and 4 differ in their label alone.
const layout_t* kitLayout (std::uint32_t version)
{
    switch (version)
    {
        case 0: return &kitV0Layout;
        case 1: return &kitV1Layout;
        case 2: return &kitV2Layout;
        case 3: return &kitV3Layout;
        case 4:
        case 5: return &kitV4Layout;
        case 6:
        case 7: return &kitV6Layout;
        default: return nullptr;
    }
}

const layout_t* fxSetupLayout (std::uint32_t version) { return version <= 1 ? &fxLayout : nullptr; }

} // namespace byteOrder

std::size_t soundSize (std::uint32_t version)
{
    const auto* layout = byteOrder::soundLayout (version);
    return layout != nullptr ? layout->size : 0;
}

soundStorage_v4_t* byteSwapSoundStorage_v4 (const soundStorage_v4_t* src, soundStorage_v4_t* dst)
{
    // Dereferenced without a test because soundLayout() has a case for 4; that case must stay.
    return ::byteOrder::convertRecord (*byteOrder::soundLayout (4), src, dst);
}

kitStorage_v7_t* byteSwapKitStorage_v7 (const kitStorage_v7_t* src, kitStorage_v7_t* dst)
{
    if (src == nullptr || dst == nullptr)
        return dst;
    // The layout covers the whole container; a bare record is converted through one.
    kitStorageContainer_t from {}, to {};
    // src is copied out before dst is written, so both may point to the same record.
    std::memcpy (from.raw, src, sizeof *src);
    // Starting from dst instead of zeros means that bytes the conversion leaves alone return to
    // dst with their old values.
    std::memcpy (to.raw, dst, sizeof *dst);
    ::byteOrder::convert (*byteOrder::kitLayout (7), from.raw, to.raw);
    std::memcpy (dst, to.raw, sizeof *dst);
    return dst;
}

midiTrackStorage_t* byteSwapMidiTrack (const midiTrackStorage_t* src, midiTrackStorage_t* dst)
{
    return ::byteOrder::convertRecord (byteOrder::midiTrackLayout, src, dst);
}

kitVoiceConfigStorage_t* byteSwapKitVoiceConfig (const kitVoiceConfigStorage_t* src, kitVoiceConfigStorage_t* dst)
{
    return ::byteOrder::convertRecord (byteOrder::voiceConfigLayout, src, dst);
}

projectSettingsStorage_v5_t* byteSwapProjectSettings_v5 (const projectSettingsStorage_v5_t* src, projectSettingsStorage_v5_t* dst)
{
    return ::byteOrder::convertRecord (byteOrder::projectSettingsLayout, src, dst);
}

void* byteSwapSoundSetupRecord (const void* src, void* dst)
{
    if (src != nullptr && dst != nullptr)
        ::byteOrder::convert (byteOrder::soundSetupLayout, static_cast<const std::uint8_t*> (src), static_cast<std::uint8_t*> (dst));
    return dst;
}

void* byteSwapControllerRecord (const void* src, void* dst)
{
    if (src != nullptr && dst != nullptr)
        ::byteOrder::convert (byteOrder::controllerRecordLayout, static_cast<const std::uint8_t*> (src), static_cast<std::uint8_t*> (dst));
    return dst;
}

namespace
{
/** The first `at + 4` bytes of the received ones, zero-padded, as a big-endian word at `at`. */
std::uint32_t receivedWord (const void* bytes, std::size_t size, std::size_t at)
{
    std::uint8_t word[4] = {};
    // Testing size > at first keeps the unsigned size - at from wrapping. With size 6 and at 4,
    // two bytes arrive and form the upper half of the word. Null or too short input gives 0, which
    // the callers then take as version 0.
    if (bytes != nullptr && size > at)
        std::memcpy (word, static_cast<const std::uint8_t*> (bytes) + at, std::min<std::size_t> (4, size - at));
    return Zandorix::readBe32 (word);
}

template <typename Container>
std::unique_ptr<Container> zeroedContainer()
{
    auto c = std::make_unique<Container>();
    // Overwrites any default member initialisers, so whatever a conversion doesn't reach reads as
    // 0.
    std::memset (c.get(), 0, sizeof (Container));
    return c;
}
} // namespace

std::unique_ptr<kitStorageContainer_t> makeKitStorageContainer (const void* deviceBytes, std::size_t size)
{
    auto container = zeroedContainer<kitStorageContainer_t>();
    const auto version = receivedWord (deviceBytes, size, 0);
    if (const auto* layout = byteOrder::kitLayout (version))
        ::byteOrder::convertPadded (*layout, deviceBytes, size, container->raw);
    // Stored whether or not a layout was found: version 8 leaves the body at zero, yet the caller
    // can still see the 8.
    container->version = version;
    return container;
}

std::unique_ptr<soundStorageContainer_t> makeSoundStorageContainer (const void* deviceBytes, std::size_t size)
{
    auto container = zeroedContainer<soundStorageContainer_t>();
    // A sound starts with its magic, so the version is the second word here, not the first as in
    // kits and effects.
    const auto version = receivedWord (deviceBytes, size, 4);
    if (const auto* layout = byteOrder::soundLayout (version))
        ::byteOrder::convertPadded (*layout, deviceBytes, size, container->raw);
    container->header.magic = receivedWord (deviceBytes, size, 0);
    container->header.version = version;
    return container;
}

std::unique_ptr<fxSetupStorageContainer_t> makeFxSetupStorageContainer (const void* deviceBytes, std::size_t size)
{
    auto container = zeroedContainer<fxSetupStorageContainer_t>();
    const auto version = receivedWord (deviceBytes, size, 0);
    if (const auto* layout = byteOrder::fxSetupLayout (version))
        ::byteOrder::convertPadded (*layout, deviceBytes, size, container->raw);
    container->version = version;
    return container;
}

std::unique_ptr<kitVoiceConfigStorage_t> makeKitVoiceConfig (const void* deviceBytes, std::size_t size)
{
    auto config = zeroedContainer<kitVoiceConfigStorage_t>();
    ::byteOrder::convertPadded (byteOrder::voiceConfigLayout, deviceBytes, size, config.get());
    return config;
}

} // namespace Faltrum
