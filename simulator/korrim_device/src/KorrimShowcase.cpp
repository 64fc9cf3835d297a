/*
 * Both entry points take working copies of three records from the device, patch 16-bit words,
 * single bytes and name fields in them, and store them back at the end. One writes fixed,
 * recognisable values; the other mixes seeded noise with values outside the usual ranges. Numbers
 * are stored high byte first, and a field that does not fit its record is skipped, so record sizes
 * stay as the device gave them. The per-track sound records and the two listings are stored along
 * the way, separately from those three.
 */
#include "sim_korrim_device/KorrimShowcase.h"

#include <cstring>
#include <random>
#include <tuple>

namespace SimKorrim
{
namespace
{
// Checks both bytes before touching either, so a word that would straddle the end is dropped
// whole. 0x1234 at 4 gives b[4] = 0x12 and b[5] = 0x34.
void put16 (Bytes& b, std::size_t at, std::uint16_t v)
{
    if (at + 2 > b.size())
        return;
    b[at] = static_cast<std::uint8_t> (v >> 8);
    b[at + 1] = static_cast<std::uint8_t> (v);
}

void putName (Bytes& b, std::size_t at, const char* text)
{
    if (at + 16 > b.size())
        return;
    // The zeroed field and the 15-character limit guarantee a terminating zero and wipe the tail
    // of a longer old name: "TECHNO #2" is 9 characters followed by 7 zeros.
    char field[16] {};
    std::strncpy (field, text, sizeof (field) - 1);
    std::memcpy (b.data() + at, field, sizeof (field));
}

struct Project
{
    Bytes kit, setup, settings;
};

Project read (KorrimDevice& d) { return { d.record (kitRecord), d.record (kitSetup), d.record (settingsRecord) }; }

// Takes the project by value so that a caller can move it in. The three records go back whole, so
// a change made to them on the device after read() would be overwritten.
void write (KorrimDevice& d, Project p)
{
    d.setRecord (kitRecord, 0, std::move (p.kit));
    d.setRecord (kitSetup, 0, std::move (p.setup));
    d.setRecord (settingsRecord, 0, std::move (p.settings));
}
} // namespace

namespace
{
void putListingEntry (Bytes& listing, int index, std::uint8_t slot, bool flag, std::uint16_t position, std::uint32_t value,
                      const char* name)
{
    // An entry is 8 bytes of numbers and a 16-byte name. Index 5 covers bytes 120 to 143, and a
    // listing shorter than 144 bytes leaves that entry out entirely.
    const std::size_t at = static_cast<std::size_t> (index) * 24;
    if (at + 24 > listing.size())
        return;
    listing[at] = slot;
    listing[at + 1] = flag ? 1 : 0;
    put16 (listing, at + 2, position);
    put16 (listing, at + 4, static_cast<std::uint16_t> (value >> 16));
    put16 (listing, at + 6, static_cast<std::uint16_t> (value));
    putName (listing, at + 8, name);
}

void putSampleSlot (Bytes& settings, int slot, std::uint32_t hash, std::uint32_t size)
{
    // Slot 1 starts at byte 47 and slot 2 at byte 63. The bounds checks are those of put16, made
    // word by word.
    const std::size_t at = 31 + static_cast<std::size_t> (slot) * 16;
    put16 (settings, at, 0);
    put16 (settings, at + 2, 0);
    put16 (settings, at + 4, static_cast<std::uint16_t> (hash >> 16));
    put16 (settings, at + 6, static_cast<std::uint16_t> (hash));
    put16 (settings, at + 8, static_cast<std::uint16_t> (size >> 16));
    put16 (settings, at + 10, static_cast<std::uint16_t> (size));
    put16 (settings, at + 12, 0);
    put16 (settings, at + 14, 0);
}

// A tagged pool, library bank A with write-protected sounds, and filled sample slots.
void addStores (KorrimDevice& device, Bytes& settings)
{
    auto pool = device.record (soundPoolListing, 0);
    static constexpr const char* poolNames[] = { "KICK", "SNARE", "CLAP TAPE", "HAT CLOSED", "HAT OPEN", "RIDE DUST" };
    // The shift gives each entry a different single bit: 0, 3, 6, 9, 12 and 15.
    for (int i = 0; i < 6; ++i)
        putListingEntry (pool, i, static_cast<std::uint8_t> (i), false, static_cast<std::uint16_t> (i), 1u << (i * 3 % 32), poolNames[i]);
    device.setRecord (soundPoolListing, 0, std::move (pool));

    auto bankA = device.record (soundBankListing, 0);
    static constexpr const char* libraryNames[] = { "FACTORY BD", "FACTORY SD", "FACTORY RS", "FACTORY CP", "MY BD", "MY SD" };
    // The flag is set for the first four entries and clear for the two "MY" sounds, so both cases
    // appear in one bank.
    for (int i = 0; i < 6; ++i)
        putListingEntry (bankA, i, static_cast<std::uint8_t> (i), i < 4, static_cast<std::uint16_t> (i), static_cast<std::uint32_t> (i),
                         libraryNames[i]);
    device.setRecord (soundBankListing, 0, std::move (bankA));

    // This changes the caller's copy of the settings; nothing reaches the device until the caller
    // stores it.
    putSampleSlot (settings, 1, 0x0BADF00D, 96000);
    putSampleSlot (settings, 2, 0x12345678, 48000);
}
} // namespace

void applyShowcase (KorrimDevice& device)
{
    auto p = read (device);
    putName (p.kit, Offsets::kitName, "TECHNO #2");
    putName (p.setup, Offsets::setupName, "TECHNO #2");
    static constexpr int levels[13] = { 120, 96, 80, 64, 110, 48, 100, 90, 70, 127, 30, 60, 88 };
    // The level sits in the high byte, so 120 becomes 0x7800. There are 13 levels, one more than
    // the 12 tracks that get a pan below.
    for (std::size_t t = 0; t < 13; ++t)
        put16 (p.kit, Offsets::kitLevels + 2 * t, static_cast<std::uint16_t> (levels[t] << 8));
    // A single byte bypasses put16, so it needs its own bounds check.
    if (Offsets::setupScene < p.setup.size())
        p.setup[Offsets::setupScene] = 2;
    // Tracks 3 and 6 off the main output, tracks 9 to 12 off the effects; in the kit and its setup alike.
    for (auto [rec, main, fx] : { std::tuple { &p.setup, Offsets::setupMainMask, Offsets::setupFxMask },
                                  std::tuple { &p.kit, Offsets::kitMainMask, Offsets::kitFxMask } })
    {
        // Bit 0 stands for track 1: 0x0024 has bits 2 and 5 set, 0x0f00 bits 8 to 11.
        put16 (*rec, main, 0x0024);
        put16 (*rec, fx, 0x0f00);
    }
    put16 (p.kit, Offsets::kitScene, 2);
    static constexpr int pans[12] = { -64, -40, -20, 0, 10, 20, 30, 40, 50, 63, -10, 5 };
    for (int t = 0; t < 12; ++t)
    {
        // The offset of 64 makes the signed pan unsigned before it moves to the high byte: -64
        // gives 0, 0 gives 0x4000 and 63 gives 0x7f00.
        const auto value = static_cast<std::uint16_t> ((pans[t] + 64) << 8);
        auto sound = device.record (soundRecord, static_cast<std::uint16_t> (t));
        put16 (sound, Offsets::soundPan, value);
        device.setRecord (soundRecord, static_cast<std::uint16_t> (t), std::move (sound));
        // The kit embeds a copy of each sound, so the same pan goes there too; otherwise the kit
        // and the sound record would disagree.
        put16 (p.kit, Offsets::kitFirstSound + Offsets::soundSize * static_cast<std::size_t> (t) + Offsets::soundPan, value);
    }
    put16 (p.settings, Offsets::settingsMuteMask, 0x0012);
    put16 (p.settings, Offsets::settingsSoloMask, 0x0100);
    // Must come before write(), which moves the settings away; the sample slots would otherwise
    // miss the device.
    addStores (device, p.settings);
    write (device, std::move (p));
}

void applyRandomFixture (KorrimDevice& device, std::uint32_t seed)
{
    // The same seed repeats the same fixture. The values depend on the order of the draws, so an
    // extra draw shifts all that follow.
    std::mt19937 random (seed);
    auto byte = [&] { return static_cast<std::uint8_t> (random() & 0xff); };
    auto p = read (device);
    for (auto* rec : { &p.kit, &p.setup })
    {
        const std::size_t at = rec == &p.kit ? Offsets::kitName : Offsets::setupName;
        // All 16 bytes are filled, each 0x80 or above, so the name has no terminating zero within
        // its field.
        for (std::size_t i = 0; i < 16 && at + i < rec->size(); ++i)
            (*rec)[at + i] = static_cast<std::uint8_t> (byte() | 0x80); // outside 1..127
    }
    for (std::size_t t = 0; t < 13; ++t)
        put16 (p.kit, Offsets::kitLevels + 2 * t, static_cast<std::uint16_t> (random() & 0xffff)); // past 127 << 8 too
    if (Offsets::setupScene < p.setup.size())
        p.setup[Offsets::setupScene] = 37;
    // The OR forces bits 12 to 14 on, above the 12 tracks, and leaves the rest to chance. Both
    // masks are drawn once and kept, so that the setup and the kit receive equal values.
    const auto mainMask = static_cast<std::uint16_t> (0x7000 | (random() & 0xffff));
    const auto fxMask = static_cast<std::uint16_t> (0xf000 | (random() & 0xffff));
    put16 (p.setup, Offsets::setupMainMask, mainMask);
    put16 (p.setup, Offsets::setupFxMask, fxMask);
    put16 (p.kit, Offsets::kitMainMask, mainMask);
    put16 (p.kit, Offsets::kitFxMask, fxMask);
    put16 (p.kit, Offsets::kitScene, 37);
    put16 (p.settings, Offsets::settingsMuteMask, static_cast<std::uint16_t> (0xf000 | (random() & 0xffff)));
    put16 (p.settings, Offsets::settingsSoloMask, static_cast<std::uint16_t> (0xf000 | (random() & 0xffff)));
    if (Offsets::settingsEditTrack < p.settings.size())
        p.settings[Offsets::settingsEditTrack] = 200;
    if (Offsets::settingsGlobalSlot < p.settings.size())
        p.settings[Offsets::settingsGlobalSlot] = 9;
    write (device, std::move (p));
}
} // namespace SimKorrim
