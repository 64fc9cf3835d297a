/*
 * Checks the functions that turn Brenvik records from the device's big-endian bytes into host
 * order and back. A table pairs each record kind and version with its converter behind one untyped
 * signature, so the round-trip test can loop over the table and compare results with images the
 * simulator builds in both orders. The kit tests pick rows from the same table by index, which
 * ties them to its order. Bytes that a converter leaves alone are patched into the expected image
 * first. Further tests use hand-written bytes, walk the layout tables and pass null pointers.
 */
#include "brenvik_storage/BrenvikByteOrder.h"

#include "sim_brenvik/SimBrenvikImages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
using SimBrenvik::Bytes;
using SimBrenvik::Kind;
using SimBrenvik::Order;

using Converter = std::function<void (const void*, void*)>;

// Wraps a typed swap function so that differently typed records fit in one table. Record is
// deduced from both parameters, so source and destination must share a type, while Result is free
// and the returned pointer is dropped. Nothing here checks sizes: the caller must pass buffers
// that hold a whole record.
template <typename Record, typename Result>
Converter converter (Result* (*swap) (const Record*, Record*) )
{
    // The function pointer is captured by value, so the wrapper stays valid after converter()
    // returns. The casts from void pointers assume nothing about alignment, and convertUnaligned
    // relies on that.
    return [swap] (const void* src, void* dst) { swap (static_cast<const Record*> (src), static_cast<Record*> (dst)); };
}

// One kind and version with its converter. The pair is also what makeImage and fieldsOf are asked
// for, so a wrong version here would compare a converter with another record's image.
struct Row
{
    Kind kind;
    std::uint32_t version;
    Converter convert;
};

// The kit rows must stay first and in version order, because KitTailsByVersion reads
// rows()[version] and the sound gap test reads rows()[5] as kit version 5. Other rows may be in
// any order.
const std::vector<Row>& rows()
{
    // Built once on first call, so the references handed out stay valid for the whole run.
    static const std::vector<Row> all {
        { Kind::kit, 0, converter (Brenvik::byteSwapKitStorage_v0) },
        { Kind::kit, 1, converter (Brenvik::byteSwapKitStorage_v1) },
        { Kind::kit, 2, converter (Brenvik::byteSwapKitStorage_v2) },
        { Kind::kit, 3, converter (Brenvik::byteSwapKitStorage_v3) },
        { Kind::kit, 4, converter (Brenvik::byteSwapKitStorage_v4) },
        { Kind::kit, 5, converter (Brenvik::byteSwapKitStorage_v5) },
        { Kind::sound, 0, converter (Brenvik::byteSwapSoundStorage) },
        { Kind::fxSetup, 0, converter (Brenvik::byteSwapFxSetupStorage_v0) },
        { Kind::fxSetup, 1, converter (Brenvik::byteSwapFxSetupStorage_v1) },
        { Kind::fxSetup, 2, converter (Brenvik::byteSwapFxSetupStorage_v2) },
        { Kind::midiTrack, 0, converter (Brenvik::byteSwapMidiTrackStorage) },
        { Kind::projectSettings, 3, converter (Brenvik::byteSwapProjectSettingsStorage_v3) },
        { Kind::soundSetup, 0, converter (Brenvik::byteSwapSoundSetupData) },
        { Kind::kitSetup, 0, converter (Brenvik::byteSwapKitSetupData) },
        { Kind::fxResend, 0, converter (Brenvik::byteSwapFxResendRecord) },
        { Kind::controller, 0, converter (Brenvik::byteSwapControllerRecord) },
        { Kind::privateData, 0, converter (Brenvik::byteSwapPrivateDataRecord) },
    };
    return all;
}

std::string nameOf (const Row& row) { return std::string (SimBrenvik::kindName (row.kind)) + " v" + std::to_string (row.version); }

// The image with its unwritten bytes set to what a destination filled with `fill` keeps.
Bytes withUnwritten (const Row& row, Bytes image, std::uint8_t fill)
{
    // The image parameter is a copy, so the caller's image is unchanged. One byte is set for each
    // unwritten entry, so the field list has to describe a gap byte by byte. An offset past the
    // end throws from at().
    for (const auto& field : SimBrenvik::fieldsOf (row.kind, row.version))
        if (!field.written)
            image.at (field.offset) = fill;
    // The patched copy is what a correct conversion into a buffer filled with the same value must
    // equal.
    return image;
}

// Converts `src` into a buffer that starts at an odd address and was filled with `fill`.
Bytes convertUnaligned (const Row& row, const Bytes& src, std::uint8_t fill)
{
    // Both buffers have one spare byte in front, so the record begins at index 1, off the
    // allocation's alignment. The output is filled beforehand so that bytes the converter skips
    // can be recognised.
    std::vector<std::uint8_t> in (src.size() + 1), out (src.size() + 1, fill);
    std::memcpy (in.data() + 1, src.data(), src.size());
    row.convert (in.data() + 1, out.data() + 1);
    // The spare byte is dropped, so the result has the size of the source and compares directly
    // with an image.
    return Bytes (out.begin() + 1, out.end());
}

// The total comes from the simulator's own lists of kinds and versions. A version added there
// raises it, and this test fails until rows() has a row for it.
TEST (BrenvikByteOrder, EveryRecordKindAndVersionHasAConverter)
{
    std::size_t expected = 0;
    for (auto kind : SimBrenvik::allKinds())
        expected += SimBrenvik::versionsOf (kind).size();
    EXPECT_EQ (rows().size(), expected);
}

TEST (BrenvikByteOrder, DeviceImagesConvertToHostImagesAndBack)
{
    // Both images of a pair are made from the same seed, so they hold the same values in two byte
    // orders. The same converter is run in both directions, because swapping bytes is its own
    // inverse.
    for (const auto& row : rows())
        for (std::uint32_t seed : { 0u, 7u, 1234u })
        {
            SCOPED_TRACE (nameOf (row) + " seed " + std::to_string (seed));
            const auto device = SimBrenvik::makeImage (row.kind, row.version, Order::device, seed);
            const auto host = SimBrenvik::makeImage (row.kind, row.version, Order::host, seed);
            // The size is asserted first because the conversions below size their buffers from the
            // image.
            ASSERT_EQ (device.size(), SimBrenvik::recordSize (row.kind));

            // The fill is expected back at the unwritten bytes, so a converter that stores
            // something else there fails. The reverse direction uses another fill value for the
            // same check.
            EXPECT_EQ (convertUnaligned (row, device, 0xA5), withUnwritten (row, host, 0xA5));
            EXPECT_EQ (convertUnaligned (row, host, 0x5A), withUnwritten (row, device, 0x5A));

            // Converting twice gives the first image back.
            Bytes once (device.size(), 0), twice (device.size(), 0);
            row.convert (device.data(), once.data());
            row.convert (once.data(), twice.data());
            // Both buffers began as zeros, so an unwritten byte is 0 after either pass, whatever
            // the device image held there.
            EXPECT_EQ (twice, withUnwritten (row, device, 0));
        }
}

// Checks the end of the kit record, which is where its versions differ. Up to version 2 the bytes
// from 2288 on are copied as they are; from version 3 on two 16-bit values sit at 2288 and 2290.
TEST (BrenvikByteOrder, KitTailsByVersion)
{
    for (std::uint32_t version = 0; version <= 5; ++version)
    {
        SCOPED_TRACE ("kit v" + std::to_string (version));
        // The version doubles as the row index, which holds while the kit rows lead the table.
        const Row& row = rows()[version];
        const auto device = SimBrenvik::makeImage (Kind::kit, version, Order::device);
        Bytes host (device.size());
        row.convert (device.data(), host.data());
        // Two 16-bit values take 4 bytes, so the plain copy starts at 2288 + 4 = 2292 from version
        // 3 on.
        const std::size_t copiedFrom = version <= 2 ? 2288 : 2292;
        EXPECT_TRUE (std::equal (device.begin() + long (copiedFrom), device.end(), host.begin() + long (copiedFrom)));
        if (version >= 3)
            for (std::size_t at : { 2288u, 2290u })
            {
                // Within a 16-bit value the two bytes trade places: host byte 2288 is device byte
                // 2289 and the reverse, and likewise for 2290 and 2291.
                EXPECT_EQ (host[at], device[at + 1]);
                EXPECT_EQ (host[at + 1], device[at]);
            }
        else
            EXPECT_EQ (host[2288], device[2288]);
        // The embedded records sit at their offsets whatever the version.
        const auto& kit = *reinterpret_cast<const Brenvik::kitStorage_v0_t*> (host.data());
        EXPECT_EQ (kit.version, version);
        // The version of the embedded FX setup depends on the kit version, while the last sound
        // and the last MIDI track checked below carry version 0 in all six.
        EXPECT_EQ (kit.fxSetup.version, SimBrenvik::fxVersionInKit (version));
        EXPECT_EQ (kit.sounds[7].version, 0u);
        EXPECT_EQ (kit.midiTracks[7].version, 0u);
    }
}

TEST (BrenvikByteOrder, SoundBytes127To131KeepTheDestination)
{
    const auto device = SimBrenvik::makeImage (Kind::sound, 0, Order::device);
    // The destination holds a known pattern before the call, so a byte that still reads 0xC3 was
    // not written.
    Bytes host (160, 0xC3);
    Brenvik::byteSwapSoundStorage (reinterpret_cast<const Brenvik::soundStorage_v0_t*> (device.data()),
                                   reinterpret_cast<Brenvik::soundStorage_v0_t*> (host.data()));
    for (std::size_t at = 127; at <= 131; ++at)
        EXPECT_EQ (host[at], 0xC3) << at;
    // Bytes on both sides of the gap are converted. Byte 126 is copied, and 132 opens a 32-bit
    // value, so it receives that value's last device byte, 135.
    EXPECT_EQ (host[126], device[126]);
    EXPECT_EQ (host[132], device[135]);

    // Inside a kit, every sound keeps them too.
    const auto kitDevice = SimBrenvik::makeImage (Kind::kit, 5, Order::device);
    // Offset 129 lies in the middle of the gap, so one probe for each of the eight sounds shows
    // that the kit converter goes through the same sound layout.
    Bytes kitHost (2560, 0x3C);
    rows()[5].convert (kitDevice.data(), kitHost.data());
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ (kitHost[SimBrenvik::kitSoundAt (t) + 129], 0x3C) << t;
}

// Hand-written device bytes with their host values.
TEST (BrenvikByteOrder, GoldenSoundSetupSettingsAndPrivateRecord)
{
    // Sound setup: track 3, tags 0x11223344, "BASS", type 0, mode 1, mask 3, slot info {0, hash, size, 0}.
    Bytes setup (49, 0);
    // Big-endian input: 0x00 0x03 is track 3, the next four bytes are the tags, and the name
    // starts at byte 6. Its 16 bytes end at 21, which puts the setup parameters at 22 to 24.
    const std::uint8_t head[] = { 0x00, 0x03, 0x11, 0x22, 0x33, 0x44, 'B', 'A', 'S', 'S' };
    std::memcpy (setup.data(), head, sizeof head);
    setup[22] = 0;
    setup[23] = 1;
    setup[24] = 3;
    const std::uint8_t slot[] = { 0, 0, 0, 0, 0xCA, 0xFE, 0xBA, 0xBE, 0x00, 0x01, 0x02, 0x03, 0, 0, 0, 0 };
    // The slot info takes 16 bytes from 25, so the modulation pairs start at 41 and fill the
    // record up to its 49 bytes.
    std::memcpy (setup.data() + 25, slot, sizeof slot);
    setup[41] = 0xFB; // modulation amount -5
    setup[42] = 18;
    Brenvik::TlAsyncSoundSetupData s {};
    Brenvik::byteSwapSoundSetupData (reinterpret_cast<const Brenvik::TlAsyncSoundSetupData*> (setup.data()), &s);
    EXPECT_EQ (s.track, 3);
    EXPECT_EQ (s.tags, 0x11223344u);
    EXPECT_EQ (std::string (s.name, 4), "BASS");
    EXPECT_EQ (s.setupParameters.velocityVolMode, 1);
    EXPECT_EQ (s.setupParameters.envResetMask, 3);
    EXPECT_EQ (s.sampleSlotInfo.sampleId, 0u);
    EXPECT_EQ (s.sampleSlotInfo.fileHash, 0xCAFEBABEu);
    EXPECT_EQ (s.sampleSlotInfo.fileSize, 0x00010203u);
    EXPECT_EQ (s.modulation[0].amount, -5);
    EXPECT_EQ (s.modulation[0].destination, 18);
    Bytes back (49);
    Brenvik::byteSwapSoundSetupData (&s, reinterpret_cast<Brenvik::TlAsyncSoundSetupData*> (back.data()));
    // Going back to device order must give all 49 bytes again, including the ones not checked one
    // by one above.
    EXPECT_EQ (back, setup);

    // Settings: tempo 14400, mute mask 0x0105, sample slot 2 hash, the two masks.
    Bytes settings (2560, 0);
    settings[3] = 3;
    // 0x3840 is 56 * 256 + 64 = 14400.
    settings[4] = 0x38;
    settings[5] = 0x40;
    settings[12] = 0x01;
    settings[13] = 0x05;
    // Sample slots start at byte 70 and take 16 bytes each, so slot 2 starts at 70 + 32 and its
    // hash 4 bytes later. Setting the first and last hash byte gives 0x12000034, which a wrong
    // byte order would turn around.
    settings[70 + 32 + 4] = 0x12;
    settings[70 + 32 + 7] = 0x34;
    settings[2118] = 0x21;
    // 0x03FF is 1023, and the 0xFFFF after it reads as -1 because the mask is signed.
    settings[2120] = 0x03;
    settings[2121] = 0xFF;
    settings[2122] = 0xFF;
    settings[2123] = 0xFF;
    settings[2124] = 1;
    Brenvik::projectSettingsStorage_v3_t p {};
    Brenvik::byteSwapProjectSettingsStorage_v3 (reinterpret_cast<const Brenvik::projectSettingsStorage_v3_t*> (settings.data()), &p);
    EXPECT_EQ (p.version, 3u);
    EXPECT_EQ (p.globalTempo, 14400);
    EXPECT_EQ (p.trackMuteMask, 0x0105);
    EXPECT_EQ (p.sampleSlots[2].fileHash, 0x12000034u);
    EXPECT_EQ (p.pre_post_and_internal_output_mode, 0x21);
    EXPECT_EQ (p.track_mute_from_main_mask, 1023);
    EXPECT_EQ (p.track_mute_from_fx_mask, -1);
    EXPECT_EQ (p.stepRecordMode, 1);

    // Private record: number 0x01020304, track 1 position 0x0A0B, gain reduction 0x0102, trig mask 0x81.
    Bytes rec (80, 0);
    // The markers are the first and last of the record's 80 bytes. Track positions start at the
    // odd offset 5, so 16-bit values here are not aligned.
    rec[0] = 0xE0;
    rec[1] = 1;
    rec[2] = 2;
    rec[3] = 3;
    rec[4] = 4;
    rec[5] = 0x0A;
    rec[6] = 0x0B;
    rec[21] = 40;
    // 0xF0 is 240 unsigned and 240 - 256 = -16 as the signed modulation byte.
    rec[22] = 0xF0;
    rec[53] = 0x01;
    rec[54] = 0x02;
    rec[55] = 0x81;
    rec[79] = 0xEF;
    Brenvik::PrivateDataRecord r {};
    Brenvik::byteSwapPrivateDataRecord (reinterpret_cast<const Brenvik::PrivateDataRecord*> (rec.data()), &r);
    EXPECT_EQ (r.startMarker, Brenvik::privateDataStartMarker);
    EXPECT_EQ (r.recordNumber, 0x01020304u);
    EXPECT_EQ (r.playPosition[0], 0x0A0B);
    EXPECT_EQ (r.tracks[0].lfoDestination, 40);
    EXPECT_EQ (r.tracks[0].lfoModulation, -16);
    EXPECT_EQ (r.compressorGainReduction, 0x0102);
    EXPECT_EQ (r.trigMask, 0x81);
    EXPECT_EQ (r.endMarker, Brenvik::privateDataEndMarker);
}

// Walks the operations of each layout with a running end position. An operation may not start
// before the previous one ends, so no byte is converted twice, and the last one must end inside
// the record. Gaps pass, because the comparison allows a later start.
TEST (BrenvikByteOrder, LayoutsCoverTheirRecordsOnceInOrder)
{
    std::size_t count = 0;
    const auto* layouts = Brenvik::byteOrder::allLayouts (count);
    ASSERT_GT (count, 0u);
    for (std::size_t i = 0; i < count; ++i)
    {
        const auto& layout = *layouts[i];
        SCOPED_TRACE (layout.name);
        std::size_t at = 0;
        for (std::size_t k = 0; k < layout.numOps; ++k)
        {
            const auto& op = layout.ops[k];
            EXPECT_GE (op.offset, at);
            // Width of one element; a nested layout counts with its whole size. A swap16 operation
            // at 2288 with count 2, for example, would move the end to 2288 + 2 * 2 = 2292.
            std::size_t width = op.op == ::byteOrder::op_t::copy     ? 1
                                : op.op == ::byteOrder::op_t::swap16 ? 2
                                : op.op == ::byteOrder::op_t::swap32 ? 4
                                                                     : op.layout->size;
            at = op.offset + width * op.count;
        }
        EXPECT_LE (at, layout.size);
    }
    // Only the sound leaves a gap: bytes 127 to 131.
    EXPECT_EQ (Brenvik::byteOrder::soundLayout.size, 160u);
}

// The return value is the destination pointer as passed in, not a success flag: with a null source
// it still points to the sound, and it is null when the destination is null.
TEST (BrenvikByteOrder, NullPointersConvertNothing)
{
    Brenvik::soundStorage_v0_t sound {};
    EXPECT_EQ (Brenvik::byteSwapSoundStorage (nullptr, &sound), &sound);
    EXPECT_EQ (Brenvik::byteSwapKitStorage_v5 (nullptr, nullptr), nullptr);
}

} // namespace
