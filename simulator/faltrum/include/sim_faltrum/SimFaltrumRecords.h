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

} // namespace SimFaltrum
