#pragma once

// Records of the simulated FM synthesizer in either byte order, written field by field from the
// record layouts, apart from the editor's storage code, so that a fault in its converters is not
// mirrored here. Every multi-byte field holds bytes that differ from each other, so a field left
// unswapped or swapped with the wrong width shows. Bytes a record's converter leaves out are 0.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace SimFaltrum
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
    voiceConfig,
    projectSettings,
    soundSetup,
    controllerRecord,
    listingEntry,
    soundPoolListing,
    soundBankListing,
};

const char* kindName (Kind kind);
/** Versions that exist of a kind (one, 0, for the records without versions of their own). */
std::vector<std::uint32_t> versionsOf (Kind kind);
/** Size of a record of a kind and version (a kit is its 2560-byte container); 0 when there is no
    such version. */
std::size_t recordSize (Kind kind, std::uint32_t version);

/** A record of every converted field filled: version words and magic numbers hold their real
    values, every other byte a pattern of its offset. The same record in either order. */
Bytes makeRecord (Kind kind, std::uint32_t version, Order order);

/** Where the blocks of a kit of each version lie, and the versions of what it embeds. */
struct KitContents
{
    std::uint32_t soundVersion;
    std::size_t soundsAt, soundSize, fxAt, midiAt, voiceAt, masksAt, macrosAt, usedBytes;
};
KitContents kitContents (std::uint32_t kitVersion);

constexpr std::uint32_t soundMagic = 0xBEEFBACE;
constexpr std::uint32_t soundEndMagic = 0xBACEF00C;

/** Writes fields of records into a buffer in one byte order. */
class Writer
{
public:
    Writer (Bytes& bytes, Order order) : out (bytes), order (order) {}

    /** A pattern byte for each of `count` bytes from `at` (copied fields). */
    void bytes (std::size_t at, std::size_t count);
    /** `count` 16-bit words from `at`, each of two pattern bytes in host order. */
    void words16 (std::size_t at, std::size_t count);
    void words32 (std::size_t at, std::size_t count);
    void value8 (std::size_t at, std::uint8_t value) { out.at (at) = value; }
    void value16 (std::size_t at, std::uint16_t value);
    void value32 (std::size_t at, std::uint32_t value);
    /** A name field of 16 bytes, zero-padded (not terminated when the text fills it). */
    void name (std::size_t at, const std::string& text);

    // Composite records at `at`.
    void sound (std::size_t at, std::uint32_t version);
    void fxSetup (std::size_t at, std::uint32_t version);
    void midiTrack (std::size_t at);
    void kit (std::uint32_t version); // at 0
    void projectSettings();           // at 0
    void soundSetup (std::size_t at);
    void listingEntry (std::size_t at);

    static std::uint8_t pattern (std::size_t offset) { return static_cast<std::uint8_t> (offset * 151 + 7); }

private:
    void modEntries (std::size_t at, int count); // {16-bit depth, slot byte}
    void arpPattern (std::size_t at);            // {byte, 16-bit mask, 16 bytes}

    Bytes& out;
    Order order;
};

// ---- a new instrument's records, in device order, every field inside its range

/** soundStorage_v4_t, 302 bytes: every parameter at its default, velocity volume mode 2, the
    arpeggiator at speed 9, note length 14 and a full pattern of 16 steps, pitch bend depth 2, full
    portamento, no modulation. */
Bytes defaultSound (const std::string& name);
/** kitStorage_v7_t, 2560 bytes: named `name`, track levels 25600, four default sounds named
    "SOUND 1" to "SOUND 4", the effect setup and MIDI tracks at their defaults, no voice locked, both
    mute masks -1, macros "MACRO 1" to "MACRO 8" without modulation. */
Bytes defaultKit (const std::string& name);
/** The sound setup record (119 bytes) of a track holding `sound` (a version-4 sound): its name,
    tags, single bytes and modulation. */
Bytes soundSetupOf (int track, const Bytes& sound);
/** projectSettingsStorage_v5_t, 11776 bytes: tempo 14400 with the pattern tempo on, the click in
    3/2 at volume and pitch 64, track i on MIDI channel i, the usual MIDI routing, no multi-map
    entry, the external MIDI slots on channel 15 in octave 4 without controllers, master tune 4400. */
Bytes defaultProjectSettings();

} // namespace SimFaltrum
