#pragma once

// Records of the simulated synthesizer in either byte order, written field by field from the
// record layouts, apart from the editor's storage code, so that a fault in its converters is not
// mirrored here. Every multi-byte field holds bytes that differ from each other, so a field left
// unswapped or swapped with the wrong width shows.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace SimVessik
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
    cvSetup,
    projectSettings,
    projectGlobals,
    perfParam,
    kitSetup,
    soundSetup,
    modSource,
    modulationBlock,
    realtimeController,
};

const char* kindName (Kind kind);
/** Versions that exist of a kind (one, 0, for the records without version). */
std::vector<std::uint32_t> versionsOf (Kind kind);
/** Size of a record of a kind and version; 0 when there is no such version. */
std::size_t recordSize (Kind kind, std::uint32_t version);

/** A record of every field filled: version words and magic numbers hold their real values, every
    other byte a pattern of its offset. The same record in `Order::device` and `Order::host`. */
Bytes makeRecord (Kind kind, std::uint32_t version, Order order);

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
    void value16 (std::size_t at, std::uint16_t value);
    void value32 (std::size_t at, std::uint32_t value);
    void value8 (std::size_t at, std::uint8_t value) { out.at (at) = value; }

    // Composite records at `at`.
    void modDestination (std::size_t at);
    void modSource (std::size_t at);
    void modDestinationSet (std::size_t at);
    void modulationBlock (std::size_t at);
    void sound (std::size_t at, std::uint32_t version);
    void fxSetup (std::size_t at, std::uint32_t version);
    void cvSetup (std::size_t at, std::uint32_t version);
    void perfParam (std::size_t at);
    void kit (std::size_t at, std::uint32_t version);
    void projectSettings (std::size_t at, std::uint32_t version);
    void projectGlobals (std::size_t at, std::uint32_t version);

    static std::uint8_t pattern (std::size_t offset) { return static_cast<std::uint8_t> (offset * 151 + 7); }

private:
    Bytes& out;
    Order order;
};

/** Versions of the sounds, effect setup and CV setup inside a kit of each version. */
struct KitContents
{
    std::uint32_t soundVersion, fxVersion, cvVersion;
    std::size_t soundsAt, fxAt, cvAt, perfAt;
    int perfBlocks;
    std::size_t tailAt, tailBytes;
};
KitContents kitContents (std::uint32_t kitVersion);

// ---- the instrument's default records, in device order

Bytes defaultSound();               // soundStorage_v5_t, 350 bytes, empty name
Bytes defaultFxSetup();             // fxSetupStorage_v4_t, 260 bytes
Bytes defaultCvSetup();             // cvSetupStorage_v5_t, 252 bytes
Bytes defaultPerfParam (int index); // 38 bytes
/** kitStorage_v10_t, 2410 bytes: "NEW KIT", levels 25600, the default sounds, effect and CV setups and
    performance blocks, poly mode 1, unison detune and pan spread 32, both voice masks -1. */
Bytes defaultKit();
/** projectSettingsStorage_v5_t, 62 bytes: tempo 14400, the external MIDI control on channel 15 at
    volume 100 with no controllers, every other field 0. */
Bytes defaultProjectSettings();
/** projectGlobalsStorage_v11_t, 2277 bytes: the click in 3/2 at volume and pitch 64, track i on MIDI
    channel i, the CV outputs at their usual scales, no multi-map entry, the slot named "GLOBAL 1". */
Bytes defaultProjectGlobals();

} // namespace SimVessik
