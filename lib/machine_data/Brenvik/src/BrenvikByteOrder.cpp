/*
 * Describes records as tables of byte ranges and converts them by handing such a table, wrapped in
 * a named layout, to the shared convertRecord. A table entry gives an offset, an operation and a
 * count; a nested entry also names the layout of its elements, which is how a kit reuses the
 * sound, FX setup and MIDI-track tables. The typed functions at the end fix which layout goes with
 * which record type. Swapping twice restores the bytes, so one table serves both directions.
 */
#include "brenvik_storage/BrenvikByteOrder.h"

namespace Brenvik
{

namespace byteOrder
{
namespace
{
using ::byteOrder::countOf;
using ::byteOrder::fieldOp_t;
using O = ::byteOrder::op_t;

// The 48 parameter words go through the engine's swap16 (the same conversion as
// byteSwapUint16Array48, which needs aligned words; these sit at unaligned offsets).
const fieldOp_t soundOps[] = {
    { 0, O::swap32, 3 },   // lead word, version, tags
    { 12, O::copy, 16 },   // name
    { 28, O::swap16, 48 }, // parameters
    { 124, O::copy, 3 },   // setup bytes; 127 to 131 are not written
    { 132, O::swap32, 4 }, // sample slot info
    { 148, O::copy, 8 },   // modulation pairs
    { 156, O::swap32, 1 },
};

// The words run from 4 to 100, where the separate 16-bit value follows; the six bytes behind it
// are copied.
const fieldOp_t midiTrackOps[] = { { 0, O::swap32, 1 }, { 4, O::swap16, 48 }, { 100, O::swap16, 1 }, { 102, O::copy, 6 } };

// The nested entries store addresses of layouts, some defined further down. That order works
// because no layout is read while the table is built.
const fieldOp_t kitEarlyOps[] = {
    { 0, O::swap32, 1 },
    { 4, O::copy, 16 },
    { 20, O::swap16, 8 },
    { 36, O::nested, 8, &soundLayout },
    { 1316, O::nested, 1, &fxSetupLayout },
    { 1424, O::nested, 8, &midiTrackLayout },
    { 2288, O::copy, 272 },
};

// Equal to the early table up to 2288; the first four bytes copied there as reserved hold two
// 16-bit masks here.
const fieldOp_t kitMaskedOps[] = {
    { 0, O::swap32, 1 },
    { 4, O::copy, 16 },
    { 20, O::swap16, 8 },
    { 36, O::nested, 8, &soundLayout },
    { 1316, O::nested, 1, &fxSetupLayout },
    { 1424, O::nested, 8, &midiTrackLayout },
    { 2288, O::swap16, 2 }, // the two mute masks
    { 2292, O::copy, 268 },
};

// The 512 words are 128 sample slots of four words, from 70 to 2118. The last copy starts at
// stepRecordMode and takes the 435 reserved bytes with it.
const fieldOp_t projectSettingsOps[] = {
    { 0, O::swap32, 1 },    { 4, O::swap16, 1 },  { 6, O::copy, 6 },      { 12, O::swap16, 2 },   { 16, O::copy, 54 },
    { 70, O::swap32, 512 }, { 2118, O::copy, 2 }, { 2120, O::swap16, 2 }, { 2124, O::copy, 436 },
};

// The 19 copied bytes join the name and the three setup bytes, which leaves the slot info at the
// odd offset 25.
const fieldOp_t soundSetupOps[] = {
    { 0, O::swap16, 1 }, { 2, O::swap32, 1 }, { 6, O::copy, 19 }, { 25, O::swap32, 4 }, { 41, O::copy, 8 },
};

const fieldOp_t kitSetupOps[] = { { 0, O::copy, 16 } };
const fieldOp_t fxResendOps[] = { { 0, O::copy, 8 } };
const fieldOp_t controllerOps[] = { { 0, O::swap16, 81 } };
// The 32 bytes are eight track states of four bytes; the final 25 are the trig mask, 23 unused
// bytes and the end marker.
const fieldOp_t privateDataOps[] = {
    { 0, O::copy, 1 }, { 1, O::swap32, 1 }, { 5, O::swap16, 8 }, { 21, O::copy, 32 }, { 53, O::swap16, 1 }, { 55, O::copy, 25 },
};
} // namespace

// Size and entry count come from the type and the array, so they follow a change by themselves;
// the offsets inside a table do not. The type gives just the size, so one kit version can stand
// for those that share its layout.
#define BRENVIK_LAYOUT(var, name, type, ops) const layout_t var { name, sizeof (type), ops, countOf (ops) };
BRENVIK_LAYOUT (soundLayout, "sound", soundStorage_v0_t, soundOps)
BRENVIK_LAYOUT (midiTrackLayout, "MIDI track", midiTrackStorage_v0_t, midiTrackOps)
BRENVIK_LAYOUT (kitEarlyLayout, "kit v0-v2", kitStorage_v0_t, kitEarlyOps)
BRENVIK_LAYOUT (kitMaskedLayout, "kit v3-v5", kitStorage_v3_t, kitMaskedOps)
BRENVIK_LAYOUT (projectSettingsLayout, "project settings v3", projectSettingsStorage_v3_t, projectSettingsOps)
BRENVIK_LAYOUT (soundSetupLayout, "sound setup", TlAsyncSoundSetupData, soundSetupOps)
BRENVIK_LAYOUT (kitSetupLayout, "kit setup", TlAsyncKitSetupData, kitSetupOps)
BRENVIK_LAYOUT (fxResendLayout, "FX resend", FxResendRecord, fxResendOps)
BRENVIK_LAYOUT (controllerLayout, "controller record", ControllerRecord, controllerOps)
BRENVIK_LAYOUT (privateDataLayout, "private data", PrivateDataRecord, privateDataOps)
#undef BRENVIK_LAYOUT

const layout_t* const* allLayouts (std::size_t& count)
{
    // The array is static, so the returned pointer stays valid. A new layout has to be entered
    // here by hand, or code that walks the list will not meet it.
    static const layout_t* const layouts[] = {
        &soundLayout,           &fxSetupLayout,      &midiTrackLayout,          &kitEarlyLayout, &kitMaskedLayout,
        &projectSettingsLayout, &soundSetupLayout,   &kitSetupLayout,           &fxResendLayout, &controllerLayout,
        &privateDataLayout,     &listingEntryLayout, &sampleFsDirListingLayout,
    };
    count = sizeof (layouts) / sizeof (layouts[0]);
    return layouts;
}
} // namespace byteOrder

using ::byteOrder::convertRecord;

soundStorage_v0_t* byteSwapSoundStorage (const soundStorage_v0_t* src, soundStorage_v0_t* dst)
{
    return convertRecord (byteOrder::soundLayout, src, dst);
}

// The three versions differ in type, not in layout, so the same table serves them. The function
// called decides the table; the version word is not consulted here.
fxSetupStorage_v0_t* byteSwapFxSetupStorage_v0 (const fxSetupStorage_v0_t* src, fxSetupStorage_v0_t* dst)
{
    return convertRecord (byteOrder::fxSetupLayout, src, dst);
}
fxSetupStorage_v1_t* byteSwapFxSetupStorage_v1 (const fxSetupStorage_v1_t* src, fxSetupStorage_v1_t* dst)
{
    return convertRecord (byteOrder::fxSetupLayout, src, dst);
}
fxSetupStorage_v2_t* byteSwapFxSetupStorage_v2 (const fxSetupStorage_v2_t* src, fxSetupStorage_v2_t* dst)
{
    return convertRecord (byteOrder::fxSetupLayout, src, dst);
}

midiTrackStorage_v0_t* byteSwapMidiTrackStorage (const midiTrackStorage_v0_t* src, midiTrackStorage_v0_t* dst)
{
    return convertRecord (byteOrder::midiTrackLayout, src, dst);
}

// A caller with a raw image has to take the version from its first four big-endian bytes before it
// can choose among the kit functions.
kitStorage_v0_t* byteSwapKitStorage_v0 (const kitStorage_v0_t* src, kitStorage_v0_t* dst)
{
    return convertRecord (byteOrder::kitEarlyLayout, src, dst);
}
kitStorage_v1_t* byteSwapKitStorage_v1 (const kitStorage_v1_t* src, kitStorage_v1_t* dst)
{
    return convertRecord (byteOrder::kitEarlyLayout, src, dst);
}
kitStorage_v2_t* byteSwapKitStorage_v2 (const kitStorage_v2_t* src, kitStorage_v2_t* dst)
{
    return convertRecord (byteOrder::kitEarlyLayout, src, dst);
}
kitStorage_v3_t* byteSwapKitStorage_v3 (const kitStorage_v3_t* src, kitStorage_v3_t* dst)
{
    return convertRecord (byteOrder::kitMaskedLayout, src, dst);
}
kitStorage_v4_t* byteSwapKitStorage_v4 (const kitStorage_v4_t* src, kitStorage_v4_t* dst)
{
    return convertRecord (byteOrder::kitMaskedLayout, src, dst);
}
kitStorage_v5_t* byteSwapKitStorage_v5 (const kitStorage_v5_t* src, kitStorage_v5_t* dst)
{
    return convertRecord (byteOrder::kitMaskedLayout, src, dst);
}

projectSettingsStorage_v3_t* byteSwapProjectSettingsStorage_v3 (const projectSettingsStorage_v3_t* src, projectSettingsStorage_v3_t* dst)
{
    return convertRecord (byteOrder::projectSettingsLayout, src, dst);
}

TlAsyncSoundSetupData* byteSwapSoundSetupData (const TlAsyncSoundSetupData* src, TlAsyncSoundSetupData* dst)
{
    return convertRecord (byteOrder::soundSetupLayout, src, dst);
}
TlAsyncKitSetupData* byteSwapKitSetupData (const TlAsyncKitSetupData* src, TlAsyncKitSetupData* dst)
{
    return convertRecord (byteOrder::kitSetupLayout, src, dst);
}
FxResendRecord* byteSwapFxResendRecord (const FxResendRecord* src, FxResendRecord* dst)
{
    return convertRecord (byteOrder::fxResendLayout, src, dst);
}
ControllerRecord* byteSwapControllerRecord (const ControllerRecord* src, ControllerRecord* dst)
{
    return convertRecord (byteOrder::controllerLayout, src, dst);
}
PrivateDataRecord* byteSwapPrivateDataRecord (const PrivateDataRecord* src, PrivateDataRecord* dst)
{
    return convertRecord (byteOrder::privateDataLayout, src, dst);
}

} // namespace Brenvik
