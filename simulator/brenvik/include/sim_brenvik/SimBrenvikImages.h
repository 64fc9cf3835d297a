#pragma once

// Images of the simulated sampling drum machine in either byte order, written field by field from
// the image layouts, apart from the editor's storage code, so that a fault in its converters is
// not mirrored here. In a pattern image every multi-byte field holds bytes that differ from each
// other, so a field left unswapped or swapped with the wrong width shows.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace SimBrenvik
{

using Bytes = std::vector<std::uint8_t>;

enum class Order
{
    device, // big-endian, as the instrument sends it
    host,   // little-endian
};

enum class Kind
{
    kit,
    sound,
    fxSetup,
    midiTrack,
    projectSettings,
    soundSetup,
    kitSetup,
    fxResend,
    controller,
    privateData,
};

const std::vector<Kind>& allKinds();
const char* kindName (Kind kind);
std::size_t recordSize (Kind kind);
/** The versions that exist of a kind (0 alone for the records without one; settings only 3). */
std::vector<std::uint32_t> versionsOf (Kind kind);
/** Where the version word stands, or -1 for records without one. */
int versionOffset (Kind kind);
/** The FX setup version a kit of this version holds. */
std::uint32_t fxVersionInKit (std::uint32_t kitVersion);

/** One field of an image: 1 (a byte, copied), 2 or 4 bytes. A field that is not written keeps,
    after a conversion, what the destination held. */
struct Field
{
    std::size_t offset;
    int width;
    bool written = true;
};

std::vector<Field> fieldsOf (Kind kind, std::uint32_t version);

/** An image of a kind and version: the version words set (a kit's sounds 0, its FX setup the one
    of its version, its MIDI tracks 0; the private record's markers 0xE0 and 0xEF), every other
    field a pattern (seed 0) or seeded random bytes. */
Bytes makeImage (Kind kind, std::uint32_t version, Order order, std::uint32_t seed = 0);

/** The same image in the other byte order (fields swapped; unwritten fields kept). */
Bytes reorder (Kind kind, std::uint32_t version, const Bytes& image);

// Field writers in an image of either order.
void put8 (Bytes& image, std::size_t at, std::uint8_t value);
void put16 (Bytes& image, std::size_t at, std::uint16_t value, Order order);
void put32 (Bytes& image, std::size_t at, std::uint32_t value, Order order);
std::uint16_t get16 (const Bytes& image, std::size_t at, Order order);
std::uint32_t get32 (const Bytes& image, std::size_t at, Order order);
/** A 16-byte name field: the text, NUL-padded (a 16-character text fills it). */
void putName (Bytes& image, std::size_t at, const std::string& text);

// Offsets of the images.
constexpr std::size_t kitSoundAt (int track) { return 36 + 160 * static_cast<std::size_t> (track); }
constexpr std::size_t kitFxAt = 1316;
constexpr std::size_t kitMidiTrackAt (int track) { return 1424 + 108 * static_cast<std::size_t> (track); }
constexpr std::size_t kitTailAt = 2288;
constexpr std::size_t settingsSampleSlotAt (int slot) { return 70 + 16 * static_cast<std::size_t> (slot); }

/** An image the readers take without a warning: every checked field inside its range (mostly
    not its default), names of device characters, the sound's sample referenced (Sample Slot not
    0), LFO and modulation destinations within 0..32. Kits 0 to 5, sounds, FX setups 0 to 2 and
    settings 3; other kinds as makeImage. */
Bytes makeReadableImage (Kind kind, std::uint32_t version, Order order, std::uint32_t seed = 0);

/** The values makeReadableImage stores in the settings' checked byte fields, by offset. */
struct SettingsByte
{
    std::size_t offset;
    std::int8_t value;
};
const std::vector<SettingsByte>& readableSettingsBytes();
constexpr std::uint16_t readableTempo = 12000;
constexpr std::int16_t readableMainMask = 1000, readableFxMask = 300;

/** Images that later stages must refuse or mend. */
enum class Fault
{
    kitVersion6,
    soundVersion1,
    fxVersion3,
    kitV1HoldingFxV0,
    settingsOutOfRange, // tempo 36001, midiChannel[3] 17, FX channel -2, pre/post 0x25
    lowerCaseNames,     // "Kick drum" as the kit's and every sound's name
    kitV1ThirdSound,    // a readable kit v5 whose third sound has version 1
    kitMidiTrack5V2,    // a readable kit v5 whose MIDI-track block 5 has version 2
    soundWithoutSlot,   // a readable sound with Sample Slot 0 and a sample in its slot info
    soundModulationOut, // a readable sound with modulation destinations 40 and -3, amount -5
};

Bytes makeFaultImage (Fault fault, Order order);
Kind faultKind (Fault fault);

} // namespace SimBrenvik
