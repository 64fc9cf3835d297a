// Every converter against the simulated instrument's records of every version, in both directions.

#include "vessik_storage/VessikByteOrder.h"

#include "VessikTestSupport.h"

#include <cstring>
#include <functional>

namespace
{
using namespace VessikTest;
using SimVessik::Kind;
using SimVessik::Order;
using Converter = std::function<void (const std::uint8_t*, std::uint8_t*)>;

// Wraps a converter for a record type in a function on plain bytes, so that converters of
// different types fit in one table. Record is deduced from the function passed in, and the
// converter's returned pointer is ignored.
template <typename Record>
Converter typed (Record* (*convert) (const Record*, Record*) )
{
    return [convert] (const std::uint8_t* s, std::uint8_t* d)
    { convert (reinterpret_cast<const Record*> (s), reinterpret_cast<Record*> (d)); };
}

// The counterpart of typed for converters that already work on bytes, as most of the project
// records' converters do.
Converter raw (std::uint8_t* (*convert) (const std::uint8_t*, std::uint8_t*) )
{
    return [convert] (const std::uint8_t* s, std::uint8_t* d) { convert (s, d); };
}

// Ties a converter to the simulator's kind and version, which together select the records it is
// tested with.
struct Row
{
    Kind kind;
    std::uint32_t version;
    Converter convert;
};

// A new record version needs a row here. Without it the count check in the first test fails,
// provided the simulator knows the version.
std::vector<Row> everyConverter()
{
    using namespace Vessik;
    return {
        { Kind::kit, 0, typed (byteSwapKitStorage_v0) },
        { Kind::kit, 1, typed (byteSwapKitStorage_v1) },
        { Kind::kit, 2, typed (byteSwapKitStorage_v2) },
        { Kind::kit, 3, typed (byteSwapKitStorage_v3) },
        { Kind::kit, 4, typed (byteSwapKitStorage_v4) },
        { Kind::kit, 5, typed (byteSwapKitStorage_v5) },
        { Kind::kit, 6, typed (byteSwapKitStorage_v6) },
        { Kind::kit, 7, typed (byteSwapKitStorage_v7) },
        { Kind::kit, 8, typed (byteSwapKitStorage_v8) },
        { Kind::kit, 9, typed (byteSwapKitStorage_v9) },
        { Kind::kit, 10, typed (byteSwapKitStorage_v10) },
        { Kind::sound, 0, typed (byteSwapSoundStorage_v0) },
        { Kind::sound, 1, typed (byteSwapSoundStorage_v1) },
        { Kind::sound, 2, typed (byteSwapSoundStorage_v2) },
        { Kind::sound, 3, typed (byteSwapSoundStorage_v3) },
        { Kind::sound, 4, typed (byteSwapSoundStorage_v4) },
        { Kind::sound, 5, typed (byteSwapSoundStorage_v5) },
        { Kind::fxSetup, 0, typed (byteSwapFxSetupStorage_v0) },
        { Kind::fxSetup, 1, typed (byteSwapFxSetupStorage_v1) },
        { Kind::fxSetup, 2, typed (byteSwapFxSetupStorage_v2) },
        { Kind::fxSetup, 3, typed (byteSwapFxSetupStorage_v3) },
        { Kind::fxSetup, 4, typed (byteSwapFxSetupStorage_v4) },
        { Kind::cvSetup, 0, typed (byteSwapCvSetupStorage_v0) },
        { Kind::cvSetup, 1, typed (byteSwapCvSetupStorage_v1) },
        { Kind::cvSetup, 2, typed (byteSwapCvSetupStorage_v2) },
        { Kind::cvSetup, 3, typed (byteSwapCvSetupStorage_v3) },
        { Kind::cvSetup, 4, typed (byteSwapCvSetupStorage_v4) },
        { Kind::cvSetup, 5, typed (byteSwapCvSetupStorage_v5) },
        { Kind::projectSettings, 0, raw (byteSwapProjectSettingsStorage_v0) },
        { Kind::projectSettings, 1, raw (byteSwapProjectSettingsStorage_v1) },
        { Kind::projectSettings, 2, raw (byteSwapProjectSettingsStorage_v2) },
        { Kind::projectSettings, 3, raw (byteSwapProjectSettingsStorage_v3) },
        { Kind::projectSettings, 4, raw (byteSwapProjectSettingsStorage_v4) },
        { Kind::projectSettings, 5, typed (byteSwapProjectSettingsStorage_v5) },
        { Kind::projectGlobals, 0, raw (byteSwapProjectGlobalsStorage_v0) },
        { Kind::projectGlobals, 1, raw (byteSwapProjectGlobalsStorage_v1) },
        { Kind::projectGlobals, 2, raw (byteSwapProjectGlobalsStorage_v2) },
        { Kind::projectGlobals, 3, raw (byteSwapProjectGlobalsStorage_v3) },
        { Kind::projectGlobals, 4, raw (byteSwapProjectGlobalsStorage_v4) },
        { Kind::projectGlobals, 5, raw (byteSwapProjectGlobalsStorage_v5) },
        { Kind::projectGlobals, 6, raw (byteSwapProjectGlobalsStorage_v6) },
        { Kind::projectGlobals, 7, raw (byteSwapProjectGlobalsStorage_v7) },
        { Kind::projectGlobals, 8, raw (byteSwapProjectGlobalsStorage_v8) },
        { Kind::projectGlobals, 9, raw (byteSwapProjectGlobalsStorage_v9) },
        { Kind::projectGlobals, 10, raw (byteSwapProjectGlobalsStorage_v10) },
        { Kind::projectGlobals, 11, typed (byteSwapProjectGlobalsStorage_v11) },
        { Kind::perfParam, 0, typed (byteSwapNamedModulation) },
        { Kind::kitSetup, 0, typed (copyNameAndFlags) },
        { Kind::soundSetup, 0, typed (byteSwapSoundSetupData) },
        { Kind::modSource, 0, typed (byteSwapModSource) },
        { Kind::modulationBlock, 0, typed (byteSwapModulationBlock) },
        { Kind::realtimeController, 0, typed (byteSwapRealtimeControllerRecord) },
    };
}

// Each converter is run three times: on the device record, on the host record and on its own first
// output. One function serves both directions, since swapping the same bytes twice restores them.
TEST (VessikByteOrder, EveryConverterTurnsDeviceRecordsIntoHostRecordsAndBack)
{
    const auto rows = everyConverter();
    // Every record kind and version the simulator knows has its converter in the table.
    std::size_t simulated = 0;
    // A kind missing from this list would make the sum too small, so a new kind has to be added
    // both here and in the table.
    for (auto kind : { Kind::kit, Kind::sound, Kind::fxSetup, Kind::cvSetup, Kind::projectSettings, Kind::projectGlobals, Kind::perfParam,
                       Kind::kitSetup, Kind::soundSetup, Kind::modSource, Kind::modulationBlock, Kind::realtimeController })
        simulated += SimVessik::versionsOf (kind).size();
    EXPECT_EQ (rows.size(), simulated);

    for (const auto& row : rows)
    {
        // Names the kind and version in each failure message, as all rows share the same checks.
        SCOPED_TRACE (std::string (SimVessik::kindName (row.kind)) + " v" + std::to_string (row.version));
        const auto device = SimVessik::makeRecord (row.kind, row.version, Order::device);
        const auto host = SimVessik::makeRecord (row.kind, row.version, Order::host);
        // One byte past the record shows a converter that writes beyond its layout.
        Bytes out (device.size() + 1, 0xA5);

        row.convert (device.data(), out.data());
        EXPECT_TRUE (sameBytes (out.data(), host));
        // The guard byte must still have its fill value after the conversion.
        EXPECT_EQ (out.back(), 0xA5);

        Bytes back (device.size(), 0);
        row.convert (host.data(), back.data());
        EXPECT_TRUE (sameBytes (back.data(), device));

        // Starts from the converter's own output instead of the simulator's host record, so this
        // checks that the converter undoes itself.
        Bytes twice (device.size(), 0);
        row.convert (out.data(), twice.data());
        EXPECT_TRUE (sameBytes (twice.data(), device));
    }
}

// Byte 2407 is where the two versions part: version 9 has single bytes there, while version 10 has
// a 16-bit quickPerfSelection that pushes perfMuteMode on to 2409.
TEST (VessikByteOrder, KitTrailingBytesOfVersionsNineAndTen)
{
    auto v9 = SimVessik::makeRecord (Kind::kit, 9, Order::device);
    // Two different values, so that a converter treating them as one 16-bit word would swap them
    // and fail the comparison.
    v9[2407] = 0x12;
    v9[2408] = 0x34;
    Vessik::kitStorage_v9_t k9;
    Vessik::byteSwapKitStorage_v9 (reinterpret_cast<const Vessik::kitStorage_v9_t*> (v9.data()), &k9);
    const auto* b9 = reinterpret_cast<const std::uint8_t*> (&k9);
    // The run starts at polyGroup and reaches the end of the kit; all of it must arrive unswapped.
    for (std::size_t i = 2400; i < 2409; ++i)
        EXPECT_EQ (b9[i], v9[i]) << i;

    auto v10 = SimVessik::makeRecord (Kind::kit, 10, Order::device);
    v10[2407] = 0x01; // quickPerfSelection 0x0123
    v10[2408] = 0x23;
    v10[2409] = 0x45;
    Vessik::kitStorage_v10_t k10;
    Vessik::byteSwapKitStorage_v10 (reinterpret_cast<const Vessik::kitStorage_v10_t*> (v10.data()), &k10);
    // The device stores the high byte first, so 0x01 followed by 0x23 has to read as 0x0123,
    // although the field begins at an odd offset.
    EXPECT_EQ (k10.quickPerfSelection, 0x0123);
    EXPECT_EQ (k10.perfMuteMode, 0x45);
    EXPECT_EQ (k10.polyGroup, static_cast<std::int8_t> (v10[2400]));
}

// The layout of the nested sounds must follow from the kit's version alone. A converter that
// looked at the sound's contents would choose the version 5 layout here and swap the wrong widths.
TEST (VessikByteOrder, KitThreeConvertsItsSoundsAsVersionTwoWhateverTheirVersionWords)
{
    // The first sound of a version-3 kit claims to be a version-5 sound with its magic number.
    auto device = SimVessik::makeRecord (Kind::kit, 3, Order::device);
    auto host = SimVessik::makeRecord (Kind::kit, 3, Order::host);
    const std::uint8_t claim[8] = { 0xBE, 0xEF, 0xBA, 0xBA, 0x00, 0x00, 0x00, 0x05 };
    // The first sound starts at byte 32 of the kit.
    std::memcpy (&device[32], claim, 8);
    // As parameter words of a version-2 sound, these are four 16-bit words.
    const std::uint8_t asWords[8] = { 0xEF, 0xBE, 0xBA, 0xBA, 0x00, 0x00, 0x05, 0x00 };
    // The widths make the difference: as a 32-bit word the last four bytes would become 05 00 00
    // 00, but as two 16-bit words they become 00 00 05 00.
    std::memcpy (&host[32], asWords, 8);
    // The sound's own version word at 224 says 4; it is still one 32-bit word of the 354-byte layout.
    const std::uint8_t version4[4] = { 0, 0, 0, 4 };
    std::memcpy (&device[32 + 224], version4, 4);
    const std::uint8_t version4Host[4] = { 4, 0, 0, 0 };
    std::memcpy (&host[32 + 224], version4Host, 4);

    Vessik::kitStorage_v3_t kit;
    Vessik::byteSwapKitStorage_v3 (reinterpret_cast<const Vessik::kitStorage_v3_t*> (device.data()), &kit);
    EXPECT_TRUE (sameBytes (reinterpret_cast<const std::uint8_t*> (&kit), host));
}

// The fields before byte 209 include words at odd offsets that need swapping, while the bytes from
// 209 to 2276 are copied as they are.
TEST (VessikByteOrder, GlobalsOddOffsetsAndCopiedRuns)
{
    auto device = SimVessik::makeRecord (Kind::projectGlobals, 11, Order::device);
    // As a signed 16-bit value with the high byte first, FF FE is -2.
    device[41] = 0xFF; // masterTune -2
    device[42] = 0xFE;
    device[43] = 0x00; // cvSettings[0].type 0x00010203
    device[44] = 0x01;
    device[45] = 0x02;
    device[46] = 0x03;
    // The 16 bytes are 15 digits and the terminator. Any swap inside the name would change the
    // order of the digits and show up in the string comparison.
    std::memcpy (&device[2257], "0123456789ABCDE", 16); // a name made of digits

    Vessik::projectGlobalsStorage_v11_t g;
    Vessik::byteSwapProjectGlobalsStorage_v11 (reinterpret_cast<const Vessik::projectGlobalsStorage_v11_t*> (device.data()), &g);
    EXPECT_EQ (g.masterTune, -2);
    EXPECT_EQ (g.cvSettings[0].type, 0x00010203);
    EXPECT_STREQ (g.globalSlotName, "0123456789ABCDE");
    const auto* b = reinterpret_cast<const std::uint8_t*> (&g);
    // ASSERT_EQ ends the test at the first difference, where EXPECT_EQ could report more than two
    // thousand.
    for (std::size_t i = 209; i < 2277; ++i)
        ASSERT_EQ (b[i], device[i]) << i;
}

// Checks the simulator's record against literal bytes first, so the converter is not judged only
// by data from the same simulator.
TEST (VessikByteOrder, SoundFiveInDeviceOrderBeginsAndEndsWithItsMagicNumbers)
{
    const auto device = SimVessik::makeRecord (Kind::sound, 5, Order::device);
    const Bytes begin = { 0xBE, 0xEF, 0xBA, 0xBA, 0x00, 0x00, 0x00, 0x05 };
    EXPECT_TRUE (sameBytes (device.data(), begin));
    const Bytes end = { 0xBA, 0xBE, 0xFA, 0xCE };
    // The end number takes bytes 346 to 349, the last four of the record.
    EXPECT_TRUE (sameBytes (device.data() + 346, end));

    Vessik::soundStorage_v5_t s;
    Vessik::byteSwapSoundStorage_v5 (reinterpret_cast<const Vessik::soundStorage_v5_t*> (device.data()), &s);
    EXPECT_EQ (s.magic, Vessik::soundMagic);
    EXPECT_EQ (s.version, 5u);
    EXPECT_EQ (s.endMagic, Vessik::soundEndMagic);
    // The 8 setup bytes at offset 236 are single values and must come through unswapped.
    EXPECT_EQ (0, std::memcmp (&s.setupParameters, &device[236], 8));
}

TEST (VessikByteOrder, RealtimeControllerRecordOfTrackThree)
{
    const auto record = Vessik::makeRealtimeControllerRecord (3, 0x0F, 0x7F00, 0x4000, 0x3FFE, 0x0100);
    const auto* b = reinterpret_cast<const std::uint8_t*> (&record);
    // Track 3 is bit 3 of the mask, and 1 << 3 is 8.
    EXPECT_EQ (record.trackMask, 8);
    // Behind the 2-byte mask each of the six tracks has five 16-bit words, so track 3 starts at 2
    // + 3 * 10 = 32 and ends at 41. Everything outside that range must be zero.
    for (std::size_t i = 2; i < 62; ++i)
    {
        if (i < 32 || i > 41)
        {
            EXPECT_EQ (b[i], 0) << i;
        }
    }

    Vessik::realtimeControllerRecord_t device;
    Vessik::byteSwapRealtimeControllerRecord (&record, &device);
    const Bytes expected = { 0x00, 0x08 };
    EXPECT_TRUE (sameBytes (reinterpret_cast<const std::uint8_t*> (&device), expected));
    // The five arguments in order, each with its high byte first.
    const Bytes track3 = { 0x00, 0x0F, 0x7F, 0x00, 0x40, 0x00, 0x3F, 0xFE, 0x01, 0x00 };
    EXPECT_TRUE (sameBytes (reinterpret_cast<const std::uint8_t*> (&device) + 32, track3));

    // No track outside 0 to 5 gets a record.
    for (int track : { -1, 6 })
    {
        // The mask has to be zero as well, so the check covers all 62 bytes from offset 0.
        const auto none = Vessik::makeRealtimeControllerRecord (track, 1, 2, 3, 4, 5);
        EXPECT_TRUE (zeroFrom (reinterpret_cast<const std::uint8_t*> (&none), 0, 62)) << track;
    }
}

} // namespace
