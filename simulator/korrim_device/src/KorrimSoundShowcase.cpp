/*
 * Gives one track a sampled sound whose parameters, sample slot, sample name and waveform overview
 * belong together, and sets the effect LFO. The sample slot in the settings and the waveform
 * registered with the device share one hash and size, which is what links them. Sound and effect
 * words are written twice, into their own records and into the copies inside the kit, and the kit
 * is stored last, once both sets are in it.
 */
#include "sim_korrim_device/KorrimSoundShowcase.h"

#include <cmath>
#include <utility>

namespace SimKorrim
{
namespace
{
constexpr std::size_t soundWordsAt = 28;       // after magic, version, tags and name
constexpr std::size_t fxWordsAt = 4;           // after the version word
// The twelve sounds of 168 bytes follow a 46-byte head, so the effect block starts at 2062.
constexpr std::size_t kitFxAt = 46 + 12 * 168; // after the twelve sounds
constexpr std::size_t settingsSlotsAt = 31;    // sample slot records, 16 bytes each

void put16 (Bytes& b, std::size_t at, std::uint16_t v)
{
    if (at + 2 > b.size())
        return;
    b[at] = static_cast<std::uint8_t> (v >> 8);
    b[at + 1] = static_cast<std::uint8_t> (v);
}

void put32 (Bytes& b, std::size_t at, std::uint32_t v)
{
    put16 (b, at, static_cast<std::uint16_t> (v >> 16));
    put16 (b, at + 2, static_cast<std::uint16_t> (v));
}

// Puts a plain value in the high byte: 20 becomes 5120.
std::uint16_t shifted (int v) { return static_cast<std::uint16_t> (v << 8); }
// Centres a signed value on 64 first, so -12 becomes 52 << 8 = 13312 and 0 becomes 16384.
std::uint16_t bipolar (int v) { return static_cast<std::uint16_t> ((v + 64) << 8); }

/** Storage words of the sound (by word index) this fixture sets. */
const std::pair<int, std::uint16_t> soundWords[] = {
    { 8, bipolar (5) },   { 9, bipolar (-12) },  { 10, shifted (SoundShowcase::sampleSlot) },
    { 11, shifted (20) }, { 12, shifted (12) },  { 13, shifted (96) },
    { 14, 256 },          { 15, shifted (110) }, { 33, bipolar (20) },
    { 34, shifted (14) }, { 35, bipolar (-16) }, { 36, shifted (20) },
    { 37, shifted (1) },  { 38, shifted (32) },  { 39, shifted (1) },
    { 40, 16384 + 3000 },
};

/** Effect words 29 to 36: the effect LFO. */
const std::pair<int, std::uint16_t> fxWords[] = {
    { 29, bipolar (-10) }, { 30, shifted (3) },  { 31, bipolar (12) }, { 32, shifted (7) },
    { 33, shifted (2) },   { 34, shifted (64) }, { 35, shifted (2) },  { 36, 16384 - 4000 },
};
} // namespace

namespace SoundShowcase
{
// A decaying tom hit: a damped oscillation with an uneven envelope, the lower half slightly deeper.
static double envelope (int i) { return std::exp (-i / 110.0) * (0.35 + 0.65 * std::fabs (std::sin (i * 0.21))); }

// The envelope never exceeds 1, so the lowest possible value is -126 - 2 = -128, which still fits
// the signed byte. Point 0 has envelope 0.35 and gives -44 - 2 = -46.
std::int8_t overviewBelow (int i) { return static_cast<std::int8_t> (-std::lround (126.0 * envelope (i)) - (i < 40 ? 2 : 0)); }
// Reading the envelope 3 points ahead keeps the halves from mirroring each other: point 0 gives 84
// here against -46 below.
std::int8_t overviewAbove (int i) { return static_cast<std::int8_t> (std::lround (118.0 * envelope (i + 3))); }
} // namespace SoundShowcase

void applySoundShowcase (KorrimDevice& device)
{
    using namespace SoundShowcase;
    auto settings = device.record (settingsRecord, 0);
    const std::size_t slotAt = settingsSlotsAt + static_cast<std::size_t> (sampleSlot) * 16;
    put32 (settings, slotAt, 0);
    put32 (settings, slotAt + 4, sampleHash);
    put32 (settings, slotAt + 8, sampleSize);
    put32 (settings, slotAt + 12, 0);
    device.setRecord (settingsRecord, 0, std::move (settings));

    device.setSampleName (sampleHash, sampleSize, SoundShowcase::sampleName);
    Bytes below (overviewLength), above (overviewLength);
    for (int i = 0; i < overviewLength; ++i)
    {
        // The cast keeps the bit pattern of the signed value, so -46 is stored as 210.
        below[static_cast<std::size_t> (i)] = static_cast<std::uint8_t> (overviewBelow (i));
        above[static_cast<std::size_t> (i)] = static_cast<std::uint8_t> (overviewAbove (i));
    }
    // The record carries the upper half first.
    device.setSampleWaveform (sampleHash, above, below);

    auto sound = device.record (soundRecord, static_cast<std::uint16_t> (track));
    // Held until the end of the function, because both the sound loop and the effect loop patch
    // this copy.
    auto kit = device.record (kitRecord, 0);
    const std::size_t kitSoundAt = 46 + static_cast<std::size_t> (track) * 168;
    for (const auto& [word, value] : soundWords)
    {
        // Word 8 lies at 28 + 16 = 44 in the sound record; in the kit the same distance is counted
        // from the start of the track's sound.
        put16 (sound, soundWordsAt + 2 * static_cast<std::size_t> (word), value);
        put16 (kit, kitSoundAt + soundWordsAt + 2 * static_cast<std::size_t> (word), value);
    }
    device.setRecord (soundRecord, static_cast<std::uint16_t> (track), std::move (sound));

    auto fx = device.record (fxRecord, 12);
    for (const auto& [word, value] : fxWords)
    {
        // Word 29 lies at 4 + 58 = 62 in the effect record and at 2062 + 62 = 2124 in the kit.
        put16 (fx, fxWordsAt + 2 * static_cast<std::size_t> (word), value);
        put16 (kit, kitFxAt + fxWordsAt + 2 * static_cast<std::size_t> (word), value);
    }
    device.setRecord (fxRecord, 12, std::move (fx));
    device.setRecord (kitRecord, 0, std::move (kit));
}
} // namespace SimKorrim
