/*
 * Checks the conversion between the instrument's big-endian records and the host's structs. Two
 * tests run over the layout tables as a whole; the others place bytes at hand-written offsets with
 * DeviceBytes, convert them and compare single fields, and many also convert back and compare the
 * complete byte image. Because the offsets are spelled out here, an error in a struct or a table
 * cannot confirm itself. The expected values hold for a little-endian host.
 */
#include "KorrimTestBytes.h"
#include "LayoutChecks.h"

#include "korrim_storage/KorrimByteOrder.h"
#include "korrim_storage/KorrimSerializer.h"

#include <gtest/gtest.h>

#include <memory>

using KorrimTest::bytesOf;
using KorrimTest::DeviceBytes;
using KorrimTest::zeroed;

namespace
{

// The factor 37 is odd, so 256 bytes in a row are all different: 11, 48, 85 and so on. Two bytes
// exchanged within a field therefore show up.
std::vector<std::uint8_t> pattern (std::size_t size)
{
    std::vector<std::uint8_t> bytes (size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t> (i * 37 + 11);
    return bytes;
}

TEST (KorrimByteOrder, EveryLayoutCoversItsRecordOnce)
{
    std::size_t count = 0;
    const auto* const* layouts = Korrim::byteOrder::allLayouts (count);
    // Without this check an empty table would let the loop pass with nothing tested.
    ASSERT_GT (count, 0u);
    for (std::size_t l = 0; l < count; ++l)
    {
        KorrimTest::expectCoversRecordOnce (*layouts[l]);
    }
}

// Swapping is its own inverse, so one function serves both directions. A plain copy would pass
// this test too, which is why the fixtures below check actual field values.
TEST (KorrimByteOrder, ConvertingTwiceGivesTheOriginal)
{
    std::size_t count = 0;
    const auto* const* layouts = Korrim::byteOrder::allLayouts (count);
    for (std::size_t l = 0; l < count; ++l)
    {
        const auto& layout = *layouts[l];
        const auto original = pattern (layout.size);
        // The buffers start as zeros, so a byte the layout leaves out differs from the pattern in
        // nearly every position.
        std::vector<std::uint8_t> once (layout.size, 0), twice (layout.size, 0);
        Korrim::byteOrder::convert (layout, original.data(), once.data());
        Korrim::byteOrder::convert (layout, once.data(), twice.data());
        EXPECT_EQ (twice, original) << layout.name;
    }
}

TEST (KorrimByteOrder, Uint16Array48)
{
    std::uint16_t src[48], dst[48];
    // Both bytes differ in the checked words: the first is 0x0102, and the last is 0x0102 + 47 *
    // 0x0101 = 0x3031, which must come out as 0x3130.
    for (int i = 0; i < 48; ++i)
        src[i] = static_cast<std::uint16_t> (0x0102 + i * 0x0101);
    Korrim::byteSwapUint16Array48 (src, dst);
    EXPECT_EQ (+dst[0], 0x0201);
    EXPECT_EQ (+dst[47], static_cast<std::uint16_t> (((0x0102 + 47 * 0x0101) >> 8) | ((0x0102 + 47 * 0x0101) << 8)));
}

// A version-3 sound as the instrument sends it.
DeviceBytes soundV3Fixture()
{
    // The 48 params words fill 28 to 123, the setup bytes start at 124, the sample file's four
    // words at 132, the two lists of modulation pairs at 148 and 156, and the trailer ends the
    // record at 168.
    DeviceBytes d (168);
    d.u32 (0, 0xBEEFBACE).u32 (4, 3).u32 (8, 0x00000105).text (12, "SNARE");
    d.u16 (28, 0x1234).u16 (28 + 2 * 10, 0x0100).u16 (28 + 2 * 47, 0xBEEF);
    d.u8 (124, 2).u8 (125, 1).u8 (126, 3).u8 (127, 0).u8 (128, 1).u8 (129, 0xA1);
    d.u32 (132, 0x01020304).u32 (136, 0xDEADBEEF).u32 (140, 65536).u32 (144, 0x0A0B0C0D);
    d.u8 (148, 0x10).u8 (149, 20).u8 (163, 0x7F);
    d.u32 (164, 0xBACEF00C);
    return d;
}

TEST (KorrimByteOrder, SoundVersion3FixtureBothWays)
{
    const auto device = soundV3Fixture();
    const auto container = Korrim::makeSoundStorageContainer (device.data(), device.size());
    const auto& s = container->v3;
    // The unary plus passes a copy of the field. The records are packed, so a field may be
    // misaligned and cannot be bound to the reference that EXPECT_EQ takes; 8-bit fields also
    // print as numbers this way.
    EXPECT_EQ (+s.magic, Korrim::soundMagic);
    EXPECT_EQ (+s.version, 3u);
    EXPECT_EQ (+s.tags, 0x105u);
    EXPECT_STREQ (s.name, "SNARE");
    EXPECT_EQ (+s.params[0], 0x1234);
    EXPECT_EQ (+s.params[10], 0x0100);
    EXPECT_EQ (+s.params[47], 0xBEEF);
    EXPECT_EQ (+s.setupParameters.machineType, 2);
    EXPECT_EQ (+s.setupParameters.envResetMask, 1);
    EXPECT_EQ (+s.reserved[0], 0xA1);
    EXPECT_EQ (+s.sampleFile.words[0], 0x01020304u);
    EXPECT_EQ (+s.sampleFile.words[1], 0xDEADBEEFu);
    EXPECT_EQ (+s.sampleFile.words[2], 65536u);
    EXPECT_EQ (+s.velocityMod[0].depth, 0x10);
    EXPECT_EQ (+s.velocityMod[0].destination, 20);
    // The last pair sits at 156 + 2 * 3, so its destination is byte 163, right before the trailer.
    EXPECT_EQ (+s.aftertouchMod[3].destination, 0x7F);
    EXPECT_EQ (+s.trailer, Korrim::soundTrailer);
    EXPECT_EQ (+container->bytes[168], 0); // the container's spare bytes stay zero

    Korrim::soundStorage_v3_t wire;
    Korrim::byteSwapSoundStorage_v3 (&s, &wire);
    // Comparing the whole image also covers the bytes that have no expectation of their own above.
    EXPECT_EQ (bytesOf (wire), device.bytes);
}

TEST (KorrimByteOrder, OldSoundKeepsItsSampleReference)
{
    // Versions 0 to 2: the 16 bytes at 136 become the sample file record of version 3.
    for (std::uint32_t version : { 0u, 1u, 2u })
    {
        // The records of these versions are 172 bytes long: 128 to 135 hold a block that version 3
        // no longer has, and the sample file follows at 136, not at 132.
        DeviceBytes d (172);
        d.u32 (0, 0xBEEFBACE).u32 (4, version).text (12, "OLD");
        d.u16 (28 + 2 * 20, 0x4000);
        d.u8 (124, 1).u8 (127, 1); // legacy effect send
        d.u8 (128, 0x11).u8 (135, 0x22);
        d.u32 (136, 0xFFFFFFFF).u32 (140, 0xCAFEF00D).u32 (144, 0x00010000).u32 (148, 7);
        d.u8 (152, 0x05).u8 (153, 0x06);
        d.u32 (168, 0xBACEF00C);
        const auto container = Korrim::makeSoundStorageContainer (d.data(), d.size());
        // One member reads all three versions, as their layout is the same.
        const auto& s = container->v0;
        EXPECT_EQ (+s.version, version);
        EXPECT_EQ (+s.legacyFxSend, 1);
        EXPECT_EQ (+s.params[20], 0x4000);
        EXPECT_EQ (+s.droppedBlock[0], 0x11);
        EXPECT_EQ (+s.sampleFile.words[1], 0xCAFEF00Du);
        EXPECT_EQ (+s.sampleFile.words[2], 0x10000u);
        EXPECT_EQ (+s.velocityMod[0].depth, 5);
        EXPECT_EQ (+s.trailer, Korrim::soundTrailer);

        Korrim::soundStorage_v0_t wire;
        Korrim::byteSwapSoundStorage_v0 (&s, &wire);
        EXPECT_EQ (bytesOf (wire), d.bytes);

        // Through the chain the reference reaches the newest version.
        auto upgradable = *container;
        // The upgrade works in place, so it gets a copy. It must succeed before v3 is read, since
        // until then the bytes are still in the old layout.
        ASSERT_TRUE (Korrim::Serializer::upgradeSound (&upgradable));
        EXPECT_EQ (+upgradable.v3.sampleFile.words[1], 0xCAFEF00Du);
        EXPECT_EQ (+upgradable.v3.sampleFile.words[2], 0x10000u);
    }
}

TEST (KorrimByteOrder, KitVersion5FixtureBothWays)
{
    // The thirteen track levels run from 20 to 45, the twelve sounds from 46 to 2061, as 46 + 12 *
    // 168 = 2062, and the effect record starts there.
    DeviceBytes d (2682);
    d.u32 (0, 5).text (4, "KIT").u16 (20, 25600).u16 (44, 0x7F00);
    const auto sound = soundV3Fixture();
    for (int t = 0; t < 12; ++t)
        std::copy (sound.bytes.begin(), sound.bytes.end(), d.bytes.begin() + 46 + 168 * t);
    d.u32 (2062, 0).u16 (2066, 0x1600).u8 (2162, 0x99);                         // effect: version, word 0, reserved
    d.u8 (2170, 0x33).u8 (2186, 0x40).u8 (2187, 12).u8 (2188, 21).u8 (2189, 1); // performance entry 0
    d.u8 (2399, 0x20).u8 (2400, 3).u8 (2401, 8).u8 (2402, 7);                   // scene entry 0
    d.u8 (2591, 0x00).u8 (2592, 0x05);                                          // active scene 5
    d.u16 (2593, 0x0FFF).u16 (2595, 0xFFFF).u16 (2597, 0x1FFF).u8 (2599, 0x5A).u8 (2646, 0xA5);
    d.u16 (2647, 0x0003).u8 (2649, 0xFE);
    // An assign block takes 16 bytes: four pairs of a 16-bit value and a param byte, then four
    // track bytes. So pairs[3] of block 0 is at 2650 + 3 * 3 = 2659, block 1 starts at 2666, and
    // its last track is byte 2681, the end of the record.
    d.u16 (2650, 0x1234).u8 (2652, 20).u16 (2659, 0x0102).u8 (2661, 5).u8 (2662, 1).u8 (2665, 12);
    d.u16 (2666, 0xFEDC).u8 (2681, 4);

    const auto container = Korrim::makeKitStorageContainer (d.data(), d.size());
    const auto& k = container->v5;
    EXPECT_EQ (+k.version, 5u);
    EXPECT_EQ (+k.trackLevel[0], 25600);
    EXPECT_EQ (+k.trackLevel[12], 0x7F00);
    EXPECT_EQ (+k.sounds[11].sampleFile.words[1], 0xDEADBEEFu);
    EXPECT_EQ (+k.fxParams.params[0], 0x1600);
    EXPECT_EQ (+k.fxParams.reserved[0], 0x99);
    EXPECT_EQ (+k.perfParams.unused0[0], 0x33);
    EXPECT_EQ (+k.perfParams.entries[0].value, 0x40);
    EXPECT_EQ (+k.perfParams.entries[0].param, 21);
    EXPECT_EQ (+k.scenes.entries[0].index, 7);
    EXPECT_EQ (+k.activeScene, 5);
    EXPECT_EQ (+k.trackMuteFromMainMask, 0x0FFF);
    // The masks are signed fields, so 0xFFFF reads as -1; in the same way the byte 0xFE reads as
    // -2 below.
    EXPECT_EQ (+k.trackMuteFromFxMask, -1);
    EXPECT_EQ (+k.retrigAlwaysActiveMask, 0x1FFF);
    EXPECT_EQ (+k.reservedBlock[0], 0x5A);
    EXPECT_EQ (+k.reservedBlock[47], 0xA5);
    EXPECT_EQ (+k.quickPerfSelection, 3);
    EXPECT_EQ (+k.followingByte, -2);
    EXPECT_EQ (+k.assignBlocks[0].pairs[0].value, 0x1234);
    EXPECT_EQ (+k.assignBlocks[0].pairs[0].param, 20);
    EXPECT_EQ (+k.assignBlocks[0].pairs[3].value, 0x0102);
    EXPECT_EQ (+k.assignBlocks[0].pairs[3].param, 5);
    EXPECT_EQ (+k.assignBlocks[0].tracks[0], 1);
    EXPECT_EQ (+k.assignBlocks[0].tracks[3], 12);
    EXPECT_EQ (+k.assignBlocks[1].pairs[0].value, 0xFEDC);
    EXPECT_EQ (+k.assignBlocks[1].tracks[3], 4);

    auto wire = std::make_unique<Korrim::kitStorage_v5_t>();
    // The same fixture must come back byte for byte, including the reserved parts and the scene
    // entry bytes not checked above.
    Korrim::byteSwapKitStorage_v5 (&k, wire.get());
    EXPECT_EQ (bytesOf (*wire), d.bytes);

    auto unpacked = std::make_unique<Korrim::kitParams_t>();
    // Zeroed first, so that the values checked below can only come from readKit.
    std::memset (unpacked.get(), 0, sizeof (Korrim::kitParams_t));
    ASSERT_TRUE (Korrim::Serializer::readKit (unpacked.get(), &k));
    EXPECT_EQ (+unpacked->activeScene, 5);
    EXPECT_EQ (+unpacked->perfEntries[0].slot, 30); // effect word 21: compressor threshold
}

TEST (KorrimByteOrder, OlderKitLayouts)
{
    // Offsets of the sections that move between versions: fx is the effect record, block the 48
    // reserved bytes behind the mute and retrig masks.
    struct Case
    {
        std::uint32_t version;
        std::size_t size, fx, activeScene, block;
    };
    // The shift comes from the sound size. Twelve sounds of 172 bytes end at 46 + 2064 = 2110,
    // twelve of 168 at 2062. The active scene follows 529 bytes after fx and the block 8 bytes
    // after that; version 4 adds 34 bytes behind the block.
    const Case cases[] = {
        { 0, 2695, 2110, 2639, 2647 }, { 2, 2695, 2110, 2639, 2647 }, { 3, 2647, 2062, 2591, 2599 }, { 4, 2681, 2062, 2591, 2599 }
    };
    for (const auto& c : cases)
    {
        DeviceBytes d (c.size);
        // fx + 4 skips the effect record's own version and lands on its first word; block + 47 is
        // the last reserved byte.
        d.u32 (0, c.version).u16 (c.fx + 4, 0x0203).u16 (c.activeScene, 0x00FF).u8 (c.block + 47, 0x44);
        // In version 4 the macro index is a single byte at 2647, so what follows it lies one byte
        // earlier than in version 5.
        if (c.version == 4)
            d.u8 (2647, 3).u8 (2648, 0x81).u16 (2649, 0xABCD).u8 (2680, 9);
        const auto container = Korrim::makeKitStorageContainer (d.data(), d.size());
        std::uint16_t fxWord, activeScene;
        // Read by offset from the raw bytes, so that one piece of code serves the different record
        // types. memcpy copes with odd offsets such as 2639.
        std::memcpy (&fxWord, container->bytes + c.fx + 4, 2);
        std::memcpy (&activeScene, container->bytes + c.activeScene, 2);
        EXPECT_EQ (fxWord, 0x0203) << c.version;
        EXPECT_EQ (activeScene, 0x00FF) << c.version;
        EXPECT_EQ (+container->bytes[c.block + 47], 0x44) << c.version;
        if (c.version == 4)
        {
            EXPECT_EQ (+container->v4.quickPerfIndex, 3);
            EXPECT_EQ (+container->v4.followingByte, -127);
            EXPECT_EQ (+container->v4.assignBlocks[0].pairs[0].value, 0xABCD);
            EXPECT_EQ (+container->v4.assignBlocks[1].tracks[3], 9);
        }
    }
}

// The sources are filled with a non-zero byte, so anything copied beyond the version would be
// seen.
TEST (KorrimByteOrder, ContainersOfUnknownVersionsHoldOnlyTheVersion)
{
    DeviceBytes kit (2695, 0xAB);
    kit.u32 (0, 7);
    const auto k = Korrim::makeKitStorageContainer (kit.data(), kit.size());
    EXPECT_EQ (+k->v0.version, 7u);
    // The first four bytes are the kit's version; from there to the end of the container there
    // must be zeros.
    for (std::size_t i = 4; i < sizeof (k->bytes); ++i)
        ASSERT_EQ (k->bytes[i], 0) << i;

    DeviceBytes sound (172, 0xCD);
    // A sound has its version at offset 4, behind the magic, and the magic must be zero in the
    // result although the source bytes there are 0xCD.
    sound.u32 (4, 4);
    const auto s = Korrim::makeSoundStorageContainer (sound.data(), sound.size());
    EXPECT_EQ (+s->v0.version, 4u);
    EXPECT_EQ (+s->v0.magic, 0u);

    DeviceBytes fx (108, 0xEF);
    fx.u32 (0, 1);
    const auto f = Korrim::makeFxSetupStorageContainer (fx.data(), fx.size());
    EXPECT_EQ (+f->v0.version, 1u);
    EXPECT_EQ (+f->v0.params[0], 0);

    // Short device data counts as zero-padded; nothing past it is read.
    const std::uint8_t shortKit[] = { 0, 0, 0, 5, 'A' };
    const auto padded = Korrim::makeKitStorageContainer (shortKit, sizeof shortKit);
    EXPECT_EQ (+padded->v5.version, 5u);
    EXPECT_EQ (+padded->v5.name[0], 'A');
    EXPECT_EQ (+padded->v5.name[1], 0);
    // A null pointer with size 0 counts as an empty source and gives version 0.
    const auto empty = Korrim::makeSoundStorageContainer (nullptr, 0);
    EXPECT_EQ (+empty->v0.version, 0u);
}

TEST (KorrimByteOrder, ProjectRecordsBothWays)
{
    DeviceBytes settings (2087);
    // These records are swapped directly and without a container. The 128 sample slots of 16 bytes
    // start at the odd offset 31 and end at 31 + 2048 = 2079, so the last word of the last slot is
    // at 31 + 16 * 127 + 12 = 2075.
    settings.u32 (0, 2).u16 (4, 14400).u8 (6, 3).u8 (11, 1).u16 (12, 0x1001).u16 (14, 0x0002).u16 (16, 15);
    settings.u32 (18, 2).u8 (22, 1).u8 (27, 100).u8 (30, 1);
    settings.u32 (31, 0xFFFFFFFF).u32 (35, 0x11223344).u32 (31 + 16 * 127 + 12, 0x55667788);
    settings.u8 (2079, 1).u8 (2086, 0x7E);
    Korrim::projectSettingsStorage_v2_t host, wire;
    std::memcpy (&wire, settings.data(), sizeof wire);
    Korrim::byteSwapProjectSettingsStorage_v2 (&wire, &host);
    EXPECT_EQ (+host.version, 2u);
    EXPECT_EQ (+host.tempo, 14400);
    EXPECT_EQ (+host.activeEditTrack, 3);
    EXPECT_EQ (+host.activeBankGroup, 1);
    EXPECT_EQ (+host.trackMuteMask, 0x1001);
    EXPECT_EQ (+host.trackSoloMask, 2);
    EXPECT_EQ (+host.activeSong, 15);
    EXPECT_EQ (+host.songMode, 2);
    EXPECT_EQ (+host.patternChangeMode, 1);
    EXPECT_EQ (+host.fixedVelocity, 100);
    EXPECT_EQ (+host.samplerMonitor, 1);
    EXPECT_EQ (+host.sampleSlots[0].words[0], 0xFFFFFFFFu);
    EXPECT_EQ (+host.sampleSlots[0].words[1], 0x11223344u);
    EXPECT_EQ (+host.sampleSlots[127].words[3], 0x55667788u);
    EXPECT_EQ (+host.patternTempoEnabled, 1);
    EXPECT_EQ (+host.reserved[6], 0x7E);
    Korrim::projectSettingsStorage_v2_t back;
    Korrim::byteSwapProjectSettingsStorage_v2 (&host, &back);
    // Equal images mean that the bytes set above but not checked, and the zeros between them, also
    // survived both directions.
    EXPECT_EQ (bytesOf (back), settings.bytes);

    DeviceBytes globals (80);
    // The 13 MIDI channel bytes run from 12 to 24, so byte 24 is midiChannel[12]. The 0xFF at 11
    // is a signed byte and reads as -1, and the 200 at 71 stays positive because that field is
    // unsigned.
    globals.u32 (0, 2).u8 (4, 1).u8 (11, 0xFF).u8 (12, 0).u8 (24, 12).u8 (49, 1).u16 (50, 0x0FFF).u16 (52, 0x0001);
    globals.text (54, "GLOBAL SLOT").u8 (70, 1).u8 (71, 200).u8 (74, 5).u8 (79, 0x3C);
    Korrim::projectGlobalsStorage_v2_t gHost, gWire;
    std::memcpy (&gWire, globals.data(), sizeof gWire);
    Korrim::byteSwapProjectGlobalsStorage_v2 (&gWire, &gHost);
    EXPECT_EQ (+gHost.version, 2u);
    EXPECT_EQ (+gHost.clickEnabled, 1);
    EXPECT_EQ (+gHost.midiAutoChannel, -1);
    EXPECT_EQ (+gHost.midiChannel[12], 12);
    EXPECT_EQ (+gHost.stepRecordMode, 1);
    EXPECT_EQ (+gHost.trackMuteFromMainMask, 0x0FFF);
    EXPECT_EQ (+gHost.trackMuteFromFxMask, 1);
    EXPECT_STREQ (gHost.name, "GLOBAL SLOT");
    EXPECT_EQ (+gHost.usb_cc_mode_in, 200);
    EXPECT_EQ (+gHost.int_to_usb_volume, 5);
    Korrim::projectGlobalsStorage_v2_t gBack;
    Korrim::byteSwapProjectGlobalsStorage_v2 (&gHost, &gBack);
    EXPECT_EQ (bytesOf (gBack), globals.bytes);
}

TEST (KorrimByteOrder, SetupMessagesOnTheWire)
{
    // Here the test runs from host to wire: the struct is filled by field name and the expected
    // bytes are written by offset.
    auto sound = zeroed<Korrim::TlAsyncSoundSetupData>();
    sound.track = 3;
    sound.tags = 0x01020304;
    std::memcpy (sound.name, "CLAP", 5);
    sound.machineType = 6;
    sound.velocityVolMode = 1;
    sound.chromaticEnabledMask = 3;
    sound.envResetMask = 2;
    sound.sampleFile = { { 0, 0xA1B2C3D4, 0x100, 0 } };
    sound.velocityMod[0] = { -2, 20 };
    sound.aftertouchMod[3] = { 4, 5 };
    Korrim::TlAsyncSoundSetupData soundWire;
    Korrim::byteSwapSoundSetupData (&sound, &soundWire);
    DeviceBytes expected (59);
    expected.u16 (0, 3).u32 (2, 0x01020304).text (6, "CLAP").u8 (22, 6).u8 (23, 1).u8 (24, 3).u8 (26, 2);
    // The sample file starts at 27, so words[1] is at 31 and words[2] at 35. The depth -2 goes out
    // as 0xFE, and the last aftertouch pair ends the 59-byte message.
    expected.u32 (31, 0xA1B2C3D4).u32 (35, 0x100).u8 (43, 0xFE).u8 (44, 20).u8 (57, 4).u8 (58, 5);
    EXPECT_EQ (bytesOf (soundWire), expected.bytes);
    // Spelled out once without the helper's arithmetic: track 3 goes out with its high byte first.
    EXPECT_EQ (bytesOf (soundWire)[0], 0x00);
    EXPECT_EQ (bytesOf (soundWire)[1], 0x03);

    auto kit = zeroed<Korrim::TlAsyncKitSetupData>();
    std::memcpy (kit.name, "KIT", 4);
    kit.activeScene = -1;
    kit.trackMuteFromMainMask = 0x0102;
    kit.trackMuteFromFxMask = -1;
    kit.retrigAlwaysActiveMask = 0x1FFF;
    Korrim::TlAsyncKitSetupData kitWire;
    Korrim::byteSwapKitSetupData (&kit, &kitWire);
    DeviceBytes kitExpected (23);
    // The active scene is a single byte in this message, so -1 is one 0xFF and the masks start at
    // the odd offset 17; in the kit record it takes two bytes.
    kitExpected.text (0, "KIT").u8 (16, 0xFF).u16 (17, 0x0102).u16 (19, 0xFFFF).u16 (21, 0x1FFF);
    EXPECT_EQ (bytesOf (kitWire), kitExpected.bytes);
}

TEST (KorrimByteOrder, Listings)
{
    // 128 entries of 24 bytes: slot, flag, a 16-bit position, a 32-bit value and the name from
    // byte 8 on. Entry 1 therefore starts at 24 and its name at 32.
    DeviceBytes pool (3072);
    pool.u8 (0, 0xFF);
    pool.u8 (24, 3).u8 (25, 1).u16 (26, 0x0102).u32 (28, 0x00000102).text (32, "KICK");
    auto wirePool = std::make_unique<Korrim::TlAsyncSoundPoolListing>();
    auto hostPool = std::make_unique<Korrim::TlAsyncSoundPoolListing>();
    std::memcpy (wirePool.get(), pool.data(), pool.size());
    Korrim::byteSwapSoundPoolListing (wirePool.get(), hostPool.get());
    EXPECT_EQ (+hostPool->entries[0].slot, 0xFF);
    EXPECT_EQ (+hostPool->entries[1].slot, 3);
    EXPECT_EQ (+hostPool->entries[1].flag, 1);
    EXPECT_EQ (+hostPool->entries[1].position, 0x0102);
    EXPECT_EQ (+hostPool->entries[1].value, 258u);
    EXPECT_STREQ (hostPool->entries[1].name, "KICK");

    DeviceBytes bank (6144);
    // The bank has 256 entries of the same size; 6144 - 24 is the last one, which shows that the
    // conversion reaches the end.
    bank.u16 (6144 - 24 + 2, 4095).u32 (6144 - 24 + 4, 0x01000000);
    auto wireBank = std::make_unique<Korrim::TlAsyncSoundBankListing>();
    auto hostBank = std::make_unique<Korrim::TlAsyncSoundBankListing>();
    std::memcpy (wireBank.get(), bank.data(), bank.size());
    Korrim::byteSwapSoundBankListing (wireBank.get(), hostBank.get());
    EXPECT_EQ (+hostBank->entries[255].position, 4095);
    EXPECT_EQ (+hostBank->entries[255].value, 0x01000000u);

    DeviceBytes dir (9224);
    // Two header words come first, then 512 entries of 18 bytes, four words and two single bytes
    // each: 8 + 512 * 18 = 9224. Entry 511 is checked as the last.
    dir.u32 (0, 2).u32 (4, 512).u32 (8, 9).u32 (12, 0x1234).u32 (16, 77).u32 (20, 1).u8 (24, 1).u8 (25, 0xEE);
    dir.u32 (8 + 18 * 511, 0xABCDEF01).u8 (8 + 18 * 511 + 16, 2);
    auto wireDir = std::make_unique<Korrim::TlAsyncSampleFsDirListing>();
    auto hostDir = std::make_unique<Korrim::TlAsyncSampleFsDirListing>();
    std::memcpy (wireDir.get(), dir.data(), dir.size());
    Korrim::byteSwapSampleFsDirListing (wireDir.get(), hostDir.get());
    EXPECT_EQ (+hostDir->header[0], 2u);
    EXPECT_EQ (+hostDir->header[1], 512u);
    EXPECT_EQ (+hostDir->entries[0].words[0], 9u);
    EXPECT_EQ (+hostDir->entries[0].words[1], 0x1234u);
    EXPECT_EQ (+hostDir->entries[0].words[3], 1u);
    EXPECT_EQ (+hostDir->entries[0].bytes[0], 1);
    EXPECT_EQ (+hostDir->entries[0].bytes[1], 0xEE);
    EXPECT_EQ (+hostDir->entries[511].words[0], 0xABCDEF01u);
    EXPECT_EQ (+hostDir->entries[511].bytes[0], 2);
    auto backDir = std::make_unique<Korrim::TlAsyncSampleFsDirListing>();
    Korrim::byteSwapSampleFsDirListing (hostDir.get(), backDir.get());
    EXPECT_EQ (bytesOf (*backDir), dir.bytes);

    Korrim::TlAsyncKitNameListing names, namesOut;
    std::memset (&names, 0, sizeof names);
    // Names are plain bytes and must pass unchanged; the last of the 128 shows that the list is
    // handled to its end.
    std::memcpy (names.names[127], "LAST KIT", 9);
    Korrim::byteSwapKitNameListing (&names, &namesOut);
    EXPECT_STREQ (namesOut.names[127], "LAST KIT");
}

} // namespace
