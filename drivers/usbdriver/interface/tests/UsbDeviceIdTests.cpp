/*
 * Checks device identities, the device lists behind them, descriptor parsing and the per-device
 * quirks. The list tests fix each list's size and contents, and the identity tests then take
 * members of those lists and compare each group answer with a table. The quirk tests follow the
 * order in which a DeviceQuirks is used: init with an identity, then the bus speed, then limits
 * and queries. A change to a device list normally needs a change to the expected sizes here.
 */
#include "usbdriver/DeviceGroups.h"
#include "usbdriver/DeviceQuirks.h"
#include "usbdriver/UsbDeviceId.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>
#include <tuple>

using namespace UsbDeviceGroups;

namespace
{
constexpr uint16_t D = VENDOR_DURNAVEL;

// The release is given as 0, which suits rows whose release is negative, as those match any
// release.
UsbDeviceId first (const DeviceIdRow* rows) { return UsbDeviceId (rows[0].vendor, rows[0].product, 0); }
} // namespace

TEST (UsbDeviceId, LinkGenerations)
{
    struct Case
    {
        uint16_t vendor, product, release;
        bool gen1, gen2;
    };
    // The release varies from 0 to 0xFFFF without effect on the generation. Products 18, 2 and 0
    // belong to neither generation, and products 8 and 10 of another vendor do not count either.
    const Case cases[] = {
        { VENDOR_ZANDORIX, 4, 0x0003, true, false },  { VENDOR_ZANDORIX, 6, 0, true, false },   { VENDOR_ZANDORIX, 8, 0xFFFF, true, false },
        { VENDOR_ZANDORIX, 10, 0x0001, false, true }, { VENDOR_ZANDORIX, 12, 0, false, true },  { VENDOR_ZANDORIX, 14, 0, false, true },
        { VENDOR_ZANDORIX, 16, 0, false, true },      { VENDOR_ZANDORIX, 20, 0, false, true },  { VENDOR_ZANDORIX, 22, 0, false, true },
        { VENDOR_ZANDORIX, 28, 0x0200, false, true }, { VENDOR_ZANDORIX, 18, 0, false, false }, { VENDOR_ZANDORIX, 2, 0, false, false },
        { VENDOR_ZANDORIX, 0, 0, false, false },      { VENDOR_DURNAVEL, 8, 0, false, false },  { VENDOR_DURNAVEL, 10, 0, false, false },
    };
    for (const Case& c : cases)
    {
        UsbDeviceId id (c.vendor, c.product, c.release);
        // Prints the vendor and product in hexadecimal when a check in this pass fails.
        SCOPED_TRACE (testing::Message() << std::hex << c.vendor << ":" << c.product);
        EXPECT_EQ (id.isTandemlink1Device(), c.gen1);
        EXPECT_EQ (id.isTandemlink2Device(), c.gen2);
        EXPECT_EQ (id.isTandemlinkDevice(), c.gen1 || c.gen2);
    }
    UsbDeviceId id;
    // set fills an identity that was made without numbers, and is compares vendor and product
    // without asking for a release.
    id.set (VENDOR_ZANDORIX, 8, 1);
    EXPECT_TRUE (id.is (VENDOR_ZANDORIX, 8));
    EXPECT_FALSE (id.is (VENDOR_ZANDORIX, 6));
}

TEST (UsbDeviceGroups, ListsHaveTheirSizesAndNoDuplicates)
{
    // count is measured from the list and expected is written by hand, so a device added or
    // dropped must be entered here too.
    struct List
    {
        const char* name;
        const DeviceIdRow* rows;
        size_t count, expected;
    };
// Takes the name and the length from the array itself, so the two cannot disagree. std::size needs
// a real array and does not compile with a pointer.
#define TL_LIST(rows, n)                \
    {                                   \
#rows, rows, std::size(rows), n \
    }
    const List lists[] = {
        TL_LIST (kKvb20IntDevicesA, 23),
        TL_LIST (kKvb20IntDevicesB, 7),
        TL_LIST (kKvb20IntOnlyDevices, 4),
        TL_LIST (kKvb20OtherDevices, 18),
        TL_LIST (kKvbFamilyDevices, 66),
        TL_LIST (kAjBulkChannelDevices, 39),
        TL_LIST (kHighSpeedInterruptAudioDevices, 25),
        TL_LIST (kHighSpeedInterfacePairDevices, 17),
        TL_LIST (kNoDigitalInputDevices, 47),
        TL_LIST (kFindStreamingSpecialDevices, 13),
    };
#undef TL_LIST
    for (const List& l : lists)
    {
        SCOPED_TRACE (l.name);
        EXPECT_EQ (l.count, l.expected);
        std::set<std::tuple<uint16_t, uint16_t, int32_t>> seen;
        // insert reports false for a key already present. The release is part of the key, so the
        // same product may appear twice with different releases.
        for (size_t i = 0; i < l.count; ++i)
            EXPECT_TRUE (seen.insert ({ l.rows[i].vendor, l.rows[i].product, l.rows[i].release }).second);
    }
    // Group A: 5 of the driver maker, 18 of one other vendor; group B: 2 and 5.
    size_t ownA = 0, ownB = 0;
    // The comparison adds 0 or 1, which counts the rows of the driver maker. With 23 rows in group
    // A, 5 of its own leave 18.
    for (const DeviceIdRow& r : kKvb20IntDevicesA)
        ownA += r.vendor == D;
    for (const DeviceIdRow& r : kKvb20IntDevicesB)
        ownB += r.vendor == D;
    EXPECT_EQ (ownA, 5u);
    EXPECT_EQ (ownB, 2u);
    // Exactly one member compares the release, and it is on the further 2.0 list and the family list.
    int withRelease = 0;
    // A negative release means that the row matches any release, so 0 or more marks a row that
    // compares it.
    for (const DeviceIdRow& r : kKvbFamilyDevices)
        withRelease += r.release >= 0;
    EXPECT_EQ (withRelease, 1);
}

// One table per composite test: the groups it unites, in their order.
TEST (UsbDeviceId, GroupTestsCombineTheirLists)
{
    // The one row that compares its release. The cases below use it with 0x0200, where it matches,
    // and with 0x0100, where the same product drops out of every group.
    const DeviceIdRow releaseMember { D, 0x023A, 0x0200 };
    struct Case
    {
        const char* what;
        UsbDeviceId id;
        bool intA, intB, intOnly, other, family, kvb20, kvb;
    };
    // The two wide groups overlap but neither contains the other. A device only on the further 2.0
    // list is in kvb20 and not in kvb, and a device only on the family list is the reverse.
    const Case cases[] = {
        { "group A", first (kKvb20IntDevicesA), true, false, false, false, false, true, true },
        { "group A other vendor", UsbDeviceId (kVendorGroupA, 0x0112, 7), true, false, false, false, false, true, true },
        { "group B", first (kKvb20IntDevicesB), false, true, false, false, false, true, true },
        { "CV converter", UsbDeviceId (kCvConverter.vendor, kCvConverter.product, 0), false, true, false, false, false, true, true },
        { "interrupt only", first (kKvb20IntOnlyDevices), false, false, true, false, false, true, true },
        { "further 2.0, MixerIfA", UsbDeviceId (kMixerIfA.vendor, kMixerIfA.product, 0), false, false, false, true, true, true, true },
        { "further 2.0 only", UsbDeviceId (kVendorOtherC1, 0x0001, 0), false, false, false, true, false, true, false },
        { "release 0x0200", UsbDeviceId (releaseMember.vendor, releaseMember.product, 0x0200), false, false, false, true, true, true,
          true },
        { "release 0x0100", UsbDeviceId (releaseMember.vendor, releaseMember.product, 0x0100), false, false, false, false, false, false,
          false },
        { "family", first (kKvbFamilyDevices), false, false, false, false, true, false, true },
        { "link gen 2", UsbDeviceId (VENDOR_ZANDORIX, 16, 1), false, false, false, false, false, false, false },
        { "unknown", UsbDeviceId (0x1234, 0x5678, 0), false, false, false, false, false, false, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (c.id.isKvb20IntDeviceA(), c.intA);
        EXPECT_EQ (c.id.isKvb20IntDeviceB(), c.intB);
        EXPECT_EQ (c.id.isKvb20IntDevice(), c.intA || c.intB);
        EXPECT_EQ (c.id.isKvb20IntOnlyDevice(), c.intOnly);
        EXPECT_EQ (c.id.isKvb20OtherDevice(), c.other);
        // isKvb20DeviceC must give the same answer as isKvb20OtherDevice.
        EXPECT_EQ (c.id.isKvb20DeviceC(), c.other);
        EXPECT_EQ (c.id.isKvbFamilyDevice(), c.family);
        EXPECT_EQ (c.id.isKvb20Device(), c.kvb20);
        EXPECT_EQ (c.id.isKvbDevice(), c.kvb);
    }
}

TEST (UsbDeviceId, FlagTestsFoldMembershipAndFlag)
{
    // The last identity is on none of the lists, so it shows that a flag alone never makes a test
    // true.
    const UsbDeviceId a = first (kKvb20IntDevicesA), b = first (kKvb20IntDevicesB), bulk = first (kHighSpeedInterruptAudioDevices),
                      pair = first (kHighSpeedInterfacePairDevices), usb2 = first (kQuirkUsb2Devices), none (0x1234, 1, 0);
    // The value is worked out while the table is built. Tests that return a number are stored as a
    // comparison, so "bulk FS" expects true for a result of 0.
    struct Case
    {
        const char* what;
        bool value, expected;
    };
    // The address of the identity serves as a pipe, since only null or not null matters.
    const Case cases[] = {
        { "A interrupt 1", a.streamsOverInterruptA (true), true },
        { "A interrupt 0", a.streamsOverInterruptA (false), false },
        { "A isoc 0", a.streamsOverIsocA (false), true },
        { "A isoc 1", a.streamsOverIsocA (true), false },
        { "B on A tests", b.streamsOverInterruptA (true) || b.streamsOverIsocA (false), false },
        { "B interrupt 1", b.streamsOverInterruptB (true), true },
        { "B isoc 0", b.streamsOverIsocB (false), true },
        { "B isoc 1", b.streamsOverIsocB (true), false },
        { "none", none.streamsOverInterruptA (true) || none.streamsOverIsocB (false), false },
        { "bulk HS", bulk.usesHighSpeedInterruptAudio (1) == 1, true },
        { "bulk FS", bulk.usesHighSpeedInterruptAudio (0) == 0, true },
        { "bulk other", none.usesHighSpeedInterruptAudio (1) == 0, true },
        { "pair HS", pair.usesHighSpeedInterfacePair (1) == 1, true },
        { "pair FS", pair.usesHighSpeedInterfacePair (0) == 0, true },
        { "usb2 1", usb2.quirkUsb2Flag (true), true },
        { "usb2 0", usb2.quirkUsb2Flag (false), false },
        { "usb2 other", none.quirkUsb2Flag (true), false },
        { "out pipe", bulk.usesInterruptAudioOut (&bulk), true },
        { "no out pipe", bulk.usesInterruptAudioOut (nullptr), false },
    };
    for (const Case& c : cases)
        EXPECT_EQ (c.value, c.expected) << c.what;
}

TEST (DeviceDescriptorRecord, ParsesTheStandardDescriptorAndRefusesShortOrWrongOnes)
{
    // A USB device descriptor is 18 bytes long, has type 1 and stores its 16-bit fields low byte
    // first, so 0x00, 0x02 reads as release 0x0200 and 0x10, 0x00 as product 16.
    const uint8_t bytes[18] = { 18, 1, 0x00, 0x02, 0xEF, 0x02, 0x01, 64, 0x35, 0x19, 0x10, 0x00, 0x01, 0x00, 1, 2, 3, 1 };
    DeviceDescriptorRecord r;
    r.parse (bytes, sizeof (bytes));
    EXPECT_EQ (r.bcdUSB, 0x0200);
    EXPECT_EQ (r.bDeviceClass, 0xEF);
    EXPECT_EQ (r.bMaxPacketSize0, 64);
    EXPECT_EQ (r.idVendor, VENDOR_ZANDORIX);
    EXPECT_EQ (r.idProduct, 16);
    EXPECT_EQ (r.bcdDevice, 1);
    EXPECT_EQ (r.iSerialNumber, 3);
    EXPECT_EQ (r.bNumConfigurations, 1);
    EXPECT_TRUE (r.identity().isTandemlink2Device());

    const uint8_t zero[16] = {};
    uint8_t shortLength[18], wrongType[18];
    std::copy (bytes, bytes + 18, shortLength);
    std::copy (bytes, bytes + 18, wrongType);
    // One copy claims a length of 17 although 18 bytes are passed, and the other claims type 2, a
    // configuration descriptor.
    shortLength[0] = 17;
    wrongType[1] = 2;
    for (const uint8_t* bad : { shortLength, wrongType })
    {
        // A good parse first fills the record, so the refused one has to clear the old values and
        // not merely skip the new ones.
        r.parse (bytes, sizeof (bytes));
        r.parse (bad, 18);
        EXPECT_EQ (std::memcmp (&r, zero, 16), 0);
    }
    // Here the descriptor itself is correct, but the buffer is said to be one byte too short.
    r.parse (bytes, 17); // fewer bytes than a descriptor
    EXPECT_EQ (std::memcmp (&r, zero, 16), 0);
    // A null pointer is refused even when the stated size is right.
    r.parse (nullptr, 18);
    EXPECT_EQ (std::memcmp (&r, zero, 16), 0);
}

TEST (DeviceQuirks, InitSetsGenerationAndRowsOnly)
{
    DeviceQuirks q;
    // The same object is initialised again and again, so each init must also replace what the one
    // before it left.
    q.init (VENDOR_ZANDORIX, 8, 3);
    EXPECT_EQ (q.generation, 1u);
    EXPECT_EQ (q.configDelayMs, 0u);
    EXPECT_EQ (q.codecCount, 0);
    q.init (VENDOR_ZANDORIX, 22, 1);
    EXPECT_EQ (q.generation, 2u);
    // This device is in neither link generation, so the 2 from the previous init returns to 0,
    // while its own quirk rows supply the delay and the codec count.
    q.init (kPhonoIf.vendor, kPhonoIf.product, 0);
    EXPECT_EQ (q.generation, 0u);
    EXPECT_EQ (q.configDelayMs, 600u);
    EXPECT_EQ (q.codecCount, 2);
    EXPECT_EQ (q.hideMidiInterface, 1);
    EXPECT_EQ (q.feature2, 0);

    q.init (VENDOR_ZANDORIX, 8, 3);
    // A release of -1 matches any release; otherwise it must be equal, so 3 matches and 4 does
    // not.
    EXPECT_TRUE (q.matches (VENDOR_ZANDORIX, 8, -1));
    EXPECT_TRUE (q.matches (VENDOR_ZANDORIX, 8, 3));
    EXPECT_FALSE (q.matches (VENDOR_ZANDORIX, 8, 4));
    EXPECT_FALSE (q.matches (VENDOR_ZANDORIX, 6, -1));
}

TEST (DeviceQuirks, ChannelLimitsAndBusSpeed)
{
    struct Case
    {
        DeviceIdRow id;
        bool highSpeed;
        int32_t in, out, expectIn, expectOut;
    };
    // A request of 40 in and 20 out is cut to 32 and 16 at high speed, and to 2 and 2 without it.
    // A device on the four channel list gets 4 and 4 at high speed, but at the lower speed the
    // limit of 2 still wins. Smaller requests pass unchanged and negative ones become 0.
    const Case cases[] = {
        { { 0x1234, 1 }, false, 40, 20, 2, 2 },
        { { 0x1234, 1 }, true, 40, 20, 32, 16 },
        { { 0x1234, 1 }, true, 8, 2, 8, 2 },
        { { 0x1234, 1 }, false, 1, 2, 1, 2 },
        { kFourChannelLimitDevices[0], true, 40, 20, 4, 4 },
        { kFourChannelLimitDevices[1], false, 8, 8, 2, 2 },
        { { 0x1234, 1 }, true, -5, -1, 0, 0 },
    };
    for (const Case& c : cases)
    {
        DeviceQuirks q;
        q.init (c.id.vendor, c.id.product, 0);
        // Calling setBusSpeed at all means at least high speed, and its argument only adds super
        // speed. A device at the lower speed is therefore one for which it was not called.
        if (c.highSpeed)
            q.setBusSpeed (0);
        q.setChannelLimits (c.in, c.out);
        EXPECT_EQ (q.getMaxInputChannels(), c.expectIn) << c.in;
        EXPECT_EQ (q.getMaxOutputChannels(), c.expectOut) << c.out;
    }

    DeviceQuirks q;
    q.init (kClockSource41Devices[1].vendor, kClockSource41Devices[1].product, 0);
    EXPECT_EQ (q.clockSourceId, 0u);
    // The clock source is still 0 after init and is filled in only once the bus speed is known.
    q.setBusSpeed (1);
    EXPECT_EQ (q.highSpeed, 1);
    EXPECT_EQ (q.superSpeed, 1);
    EXPECT_EQ (q.clockSourceId, 41u);
    q.init (kClockSource40Device.vendor, kClockSource40Device.product, 0);
    q.setBusSpeed (0);
    EXPECT_EQ (q.clockSourceId, 40u);

    // The high-speed interrupt-audio test of the record passes its own bus speed.
    q.init (kHighSpeedInterruptAudioDevices[0].vendor, kHighSpeedInterruptAudioDevices[0].product, 0);
    // The previous device was set to high speed, so this also shows that init clears the speed.
    EXPECT_FALSE (q.usesHighSpeedInterruptAudio());
    q.setBusSpeed (0);
    EXPECT_TRUE (q.usesHighSpeedInterruptAudio());
    EXPECT_TRUE (q.isKvbDevice());
}
