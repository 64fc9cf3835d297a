/*
 * Checks findStreamingAlternate against a small device record held in memory. makeRecord builds
 * the record from an identity and two endpoint sizes, and a table of requests is run against it,
 * comparing both the match and the request values repeated in the result. After the table, records
 * are altered by hand to check the interface number rule, configuration indexes past the count,
 * and counts larger than the arrays.
 */
#include "usbdriver/DeviceData.h"
#include "usbdriver/DeviceGroups.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{
// A record with one configuration: interface 0 (OUT endpoint 0x02) and interface 1 (IN endpoint 0x81),
// each with one alternate of 2 channels, 24 bits at 48000 Hz.
std::unique_ptr<DeviceDataRecord> makeRecord (UsbDeviceId id, uint16_t outSize, uint16_t inSize)
{
    auto r = std::make_unique<DeviceDataRecord>();
    // Interfaces, alternates and endpoints that are not filled in below read as zero, so they look
    // empty to a search.
    std::memset (r.get(), 0, sizeof (*r));
    r->idVendor = id.idVendor;
    r->idProduct = id.idProduct;
    r->bcdDevice = id.bcdDevice;
    r->configurationCount = 1;
    ConfigurationInfo& c = r->configurations[0];
    c.bConfigurationValue = 1;
    c.interfaceCount = 2;
    for (uint8_t i = 0; i < 2; ++i)
    {
        InterfaceInfo& f = c.interfaces[i];
        f.bInterfaceNumber = i;
        f.bInterfaceSubClass = 2;
        f.alternateCount = 1;
        AlternateInfo& a = f.alternates[0];
        a.bAlternateSetting = 1;
        a.endpointCount = 1;
        a.formatKind = kFormatKindPcm;
        a.bNrChannels = 2;
        a.subframeSize = 3;
        a.bitResolution = 24;
        // Bit 2 of the mask, the place of 48000 in the rate table.
        a.rateMask = 4;
        // The order is packet size, then address. Bit 7 of a USB endpoint address marks the IN
        // direction, so 0x81 is an input and 0x02 an output.
        a.endpoints[0] = { i == 0 ? outSize : inSize, uint8_t (i == 0 ? 0x02 : 0x81), 0 };
    }
    return r;
}
} // namespace

TEST (DeviceData, FindStreamingAlternate)
{
    const UsbDeviceId gen1 (VENDOR_ZANDORIX, 8, 3), gen2 (VENDOR_ZANDORIX, 16, 1), other (0x1234, 1, 0);
    const DeviceIdRow special = UsbDeviceGroups::kFindStreamingSpecialDevices[0];
    const DeviceIdRow hsList = UsbDeviceGroups::kHighSpeedInterruptAudioDevices[0];
    struct Case
    {
        const char* what;
        UsbDeviceId id;
        uint16_t outSize, inSize;
        bool output;
        int32_t rate;
        uint32_t bits, channels;
        bool isFloat;
        bool found;
        uint16_t interfaceIndex;
    };
    // The size cases fix the smallest output endpoint accepted: an unlisted device passes at 16
    // bytes and fails at 15, a first generation link device passes at 3 and fails at 2, and a
    // second generation one fails at 3. The special group passes even at size 0.
    const Case cases[] = {
        { "output", other, 294, 294, true, 48000, 24, 2, false, true, 0 },
        { "input", other, 294, 294, false, 48000, 24, 2, false, true, 1 },
        { "any rate", other, 294, 294, false, 0, 24, 2, false, true, 1 },
        { "wrong rate", other, 294, 294, true, 44100, 24, 2, false, false, 0 },
        { "wrong bits", other, 294, 294, true, 48000, 16, 2, false, false, 0 },
        { "wrong channels", other, 294, 294, true, 48000, 24, 4, false, false, 0 },
        { "float asked", other, 294, 294, true, 48000, 24, 2, true, false, 0 },
        { "16-byte out", other, 16, 16, true, 48000, 24, 2, false, true, 0 },
        { "15-byte out", other, 15, 15, true, 48000, 24, 2, false, false, 0 },
        { "3-byte out, gen 1", gen1, 3, 3, true, 48000, 24, 2, false, true, 0 },
        { "3-byte out, gen 2", gen2, 3, 3, true, 48000, 24, 2, false, false, 0 },
        { "2-byte out, gen 1", gen1, 2, 2, true, 48000, 24, 2, false, false, 0 },
        { "special group out", UsbDeviceId (special.vendor, special.product, 0), 0, 0, true, 48000, 24, 2, false, true, 0 },
        { "special group in", UsbDeviceId (special.vendor, special.product, 0), 0, 0, false, 48000, 24, 2, false, true, 1 },
        { "interrupt-audio list in", UsbDeviceId (hsList.vendor, hsList.product, 0), 294, 294, false, 48000, 24, 2, false, true, 1 },
    };
    for (const Case& c : cases)
    {
        auto r = makeRecord (c.id, c.outSize, c.inSize);
        StreamingAlternateMatch m = findStreamingAlternate (*r, 0, c.rate, c.bits, c.channels, c.output, c.isFloat);
        EXPECT_EQ (m.found != 0, c.found) << c.what;
        // The result repeats the request even when nothing was found, and a request for any rate
        // comes back as 0, not as the 48000 of the match.
        EXPECT_EQ (m.rate, c.rate);
        EXPECT_EQ (m.bits, c.bits);
        EXPECT_EQ (m.channels, c.channels);
        if (c.found)
        {
            EXPECT_EQ (m.interfaceIndex, c.interfaceIndex) << c.what;
            EXPECT_EQ (m.alternateIndex, 0);
        }
    }

    // An input endpoint of a high-speed interrupt-audio device counts only on interface 1.
    const UsbDeviceId hs (hsList.vendor, hsList.product, 0);
    auto r = makeRecord (hs, 294, 294);
    // Only the number in the descriptor changes and the array position stays 1, so the rule must
    // read bInterfaceNumber and not the index.
    r->configurations[0].interfaces[1].bInterfaceNumber = 2;
    EXPECT_FALSE (findStreamingAlternate (*r, 0, 48000, 24, 2, false, false).found);
    r = makeRecord (other, 294, 294);
    r->configurations[0].interfaces[1].bInterfaceNumber = 2;
    // The same change does no harm to an unlisted device.
    EXPECT_TRUE (findStreamingAlternate (*r, 0, 48000, 24, 2, false, false).found);

    // Configuration index at or beyond the count; counts beyond the arrays stay inside them.
    r = makeRecord (other, 294, 294);
    EXPECT_FALSE (findStreamingAlternate (*r, 1, 48000, 24, 2, true, false).found);
    // The refused index is still reported back as it was asked for.
    EXPECT_EQ (findStreamingAlternate (*r, 1, 48000, 24, 2, true, false).configurationIndex, 1);
    r->configurationCount = 255;
    r->configurations[0].interfaceCount = 255;
    r->configurations[0].interfaces[0].alternateCount = 255;
    r->configurations[0].interfaces[0].alternates[0].endpointCount = 255;
    EXPECT_TRUE (findStreamingAlternate (*r, 0, 48000, 24, 2, true, false).found);
    // Index 4 is below the count of 255, so the comparison with the count alone cannot refuse it.
    EXPECT_FALSE (findStreamingAlternate (*r, 4, 48000, 24, 2, true, false).found);
}
