#include "DescriptorBuilder.h"
#include "usbdescriptors.h"

#include "usbdriver/DeviceQuirks.h"

#include "kernel/Simulation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{
const UsbDeviceId kOther (0x1234, 0x0001, 0x0100);

// A small Audio Class 1 device: control, one output and one input streaming interface, a HID one.
std::vector<uint8_t> uac1Set()
{
    DescriptorBuilder b (4, 1, 5);
    b.association (0, 3);
    b.interface (0, 0, 0, 1, 1).raw ({ 9, 0x24, 1, 0, 1, 0x1E, 0, 1, 1 });
    b.interface (1, 0, 0, 1, 2);
    b.interface (1, 1, 1, 1, 2).uac1General (1, 1).uac1Format (2, 3, 24, { 44100, 48000 });
    b.endpoint (0x01, 0x09, 294, 1, true).classEndpoint (0x81, 2, 0x0102);
    b.interface (1, 2, 1, 1, 2).uac1General (1, 1).uac1Format (2, 2, 16, { 44100, 96000 }, true);
    b.endpoint (0x01, 0x09, 196, 1, true).classEndpoint (0, 0, 0);
    b.interface (2, 0, 0, 1, 2);
    b.interface (2, 1, 1, 1, 2).uac1General (3, 1).uac1Format (2, 4, 24, { 48000 });
    b.endpoint (0x82, 0x05, 392, 1, true);
    b.interface (3, 0, 1, 3, 0).hid (63).endpoint (0x83, 3, 8, 10);
    return b.finish();
}

AlternateInfo alternate (uint8_t number, uint8_t terminal, uint8_t channels, uint8_t subframe, uint8_t bits, uint32_t mask, uint16_t size,
                         uint8_t address)
{
    AlternateInfo a {};
    a.bAlternateSetting = number;
    a.endpointCount = 1;
    a.bTerminalLink = terminal;
    a.formatKind = kFormatKindPcm;
    a.bNrChannels = channels;
    a.subframeSize = subframe;
    a.bitResolution = bits;
    a.rateMask = mask;
    a.endpoints[0] = { size, address, 0 };
    return a;
}

std::unique_ptr<ConfigurationInfo> zeroInfo()
{
    auto info = std::make_unique<ConfigurationInfo>();
    std::memset (info.get(), 0, sizeof (*info));
    return info;
}

std::unique_ptr<QVConfigurationDescriptor> parsed (const std::vector<uint8_t>& bytes, const UsbDeviceId& id = kOther)
{
    auto c = std::unique_ptr<QVConfigurationDescriptor> (new QVConfigurationDescriptor());
    EXPECT_TRUE (c->parse (bytes.data(), uint32_t (bytes.size()), id));
    return c;
}

AlternateInfo describeAlternate (QVInterfaceDescriptor* f)
{
    AlternateInfo a;
    f->describeAlternate (a);
    return a;
}
} // namespace

TEST (UsbDescriptors, Uac1SetDescribesAsTheHandWrittenDeviceData)
{
    auto c = parsed (uac1Set());
    auto expected = zeroInfo();
    expected->iConfiguration = 5;
    expected->bConfigurationValue = 1;
    expected->interfaceCount = 4;
    expected->interfaces[0] = { 0, 1, 0, 0, {} };
    expected->interfaces[1].bInterfaceNumber = 1;
    expected->interfaces[1].bInterfaceSubClass = 2;
    expected->interfaces[1].alternateCount = 2;
    expected->interfaces[1].alternates[0] = alternate (1, 1, 2, 3, 24, 2 | 4, 294, 0x01);
    expected->interfaces[1].alternates[1] = alternate (2, 1, 2, 2, 16, 2 | 4 | 8 | 16, 196, 0x01);
    expected->interfaces[2].bInterfaceNumber = 2;
    expected->interfaces[2].bInterfaceSubClass = 2;
    expected->interfaces[2].alternateCount = 1;
    expected->interfaces[2].alternates[0] = alternate (1, 3, 2, 4, 32, 4, 392, 0x82);
    expected->interfaces[3] = { 3, 0, 0, 0, {} };
    auto info = zeroInfo();
    c->describe (*info);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (std::memcmp (&info->interfaces[i], &expected->interfaces[i], sizeof (InterfaceInfo)), 0) << "interface " << i;
    EXPECT_EQ (std::memcmp (info.get(), expected.get(), sizeof (ConfigurationInfo)), 0);

    // The same description as bytes on the wire: interface 2's first alternate at 4 + 2 x 516 + 4.
    const uint8_t golden[32] = { 1, 1, 3, 0, 1, 0, 0, 0, 2, 4, 32, 0, 4, 0, 0, 0, 0x88, 0x01, 0x82, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    EXPECT_EQ (std::memcmp (reinterpret_cast<const uint8_t*> (info.get()) + 4 + 2 * 516 + 4, golden, 32), 0);
    EXPECT_EQ (reinterpret_cast<const uint8_t*> (info.get())[4 + 516 + 2], 2); // alternate count of interface 1
}

TEST (UsbDescriptors, TreeQueriesAndPipeFields)
{
    auto c = parsed (uac1Set());
    EXPECT_EQ (c->configurationValue(), 1);
    EXPECT_EQ (c->numInterfaces(), 4);
    EXPECT_EQ (c->maxPower(), 50);
    ASSERT_EQ (c->interfaceCount(), 4);
    EXPECT_EQ (c->findAudioControlInterface(), c->interfaceAt (0));
    EXPECT_EQ (c->findIsocOutInterface(), c->interfaceAt (1));
    EXPECT_EQ (c->findIsocInInterface(), c->interfaceAt (2));
    EXPECT_EQ (c->findHidInterface(), c->interfaceAt (3));
    EXPECT_EQ (c->findMidiStreamingInterface(), nullptr);
    EXPECT_EQ (c->findVendorSpecificInterface(), nullptr);
    EXPECT_EQ (c->findInterface (2), c->interfaceAt (2));
    EXPECT_EQ (c->findInterface (7), nullptr);

    QVInterfaceDescriptor* out = c->interfaceAt (1);
    EXPECT_EQ (out->alternateCount(), 2);
    EXPECT_EQ (out->findAlternate (0), out);
    QVInterfaceDescriptor* a1 = out->findAlternate (1);
    ASSERT_NE (a1, nullptr);
    EXPECT_EQ (a1->parent(), out);
    EXPECT_EQ (a1->alternateCount(), 0);
    EXPECT_EQ (out->findAlternate (3), nullptr);
    EXPECT_EQ (a1->channelCount(), 2);
    EXPECT_EQ (a1->bitResolution(), 24);
    UsbPipe* pipe = a1->findIsocOutPipe();
    ASSERT_NE (pipe, nullptr);
    EXPECT_EQ (pipe->endpointNumber(), 1);
    EXPECT_EQ (pipe->maxPacketSize(), 294);
    EXPECT_EQ (pipe->syncType(), 2);
    EXPECT_EQ (pipe->classControls(), 1);
    EXPECT_EQ (pipe->maxPacketsOnly(), 1);
    EXPECT_EQ (pipe->lockDelayUnits(), 2);
    EXPECT_EQ (pipe->lockDelay(), 0x0102);
    EXPECT_EQ (a1->findPipeByAddress (0x01), pipe);
    EXPECT_EQ (a1->findIsocOutPipeInRange (100, 293), nullptr);
    EXPECT_EQ (a1->findIsocOutPipeInRange (294, 294), pipe);
    EXPECT_EQ (a1->findIsocInPipe(), nullptr);
    EXPECT_EQ (out->findAlternate (2)->findIsocOutPipe()->maxPacketsOnly(), 0);

    QVInterfaceDescriptor* hid = c->interfaceAt (3);
    ASSERT_EQ (hid->hidCount(), 1);
    EXPECT_EQ (hid->hidAt (0)->mDescriptorLength, 63);
    EXPECT_EQ (hid->hidAt (0)->mBcdHID, 0x0111);
    UsbPipe* interrupt = hid->findInterruptInPipe();
    ASSERT_NE (interrupt, nullptr);
    EXPECT_EQ (interrupt->interval(), 10);
    EXPECT_EQ (interrupt->maxPacketsOnly(), 1); // seven-byte form, no class-specific endpoint
    EXPECT_EQ (hid->findBulkInPipe(), nullptr);

    // wMaxPacketSize keeps the transaction bits; the size and the transaction count are split out.
    auto hs = parsed (DescriptorBuilder (1).interface (0, 0, 1, 255, 0).endpoint (0x81, 1, 0x1000 | 0x0200, 1).finish());
    UsbPipe* p = hs->interfaceAt (0)->pipeAt (0);
    EXPECT_EQ (p->wMaxPacketSize(), 0x1200);
    EXPECT_EQ (p->maxPacketSize(), 0x200);
    EXPECT_EQ (p->transactions(), 3);
    auto over = parsed (DescriptorBuilder (1).interface (0, 0, 1, 255, 0).endpoint (0x81, 1, 0x1800 | 16, 1).finish());
    EXPECT_EQ (over->interfaceAt (0)->pipeAt (0)->transactions(), 3);
}

TEST (UsbDescriptors, ConfigurationLengthsAndHeaders)
{
    std::vector<uint8_t> big = DescriptorBuilder (1).interface (0, 0, 0, 255, 0).finish();
    big.resize (4096, 0);
    big[2] = 0x00;
    big[3] = 0x10;
    QVConfigurationDescriptor c;
    EXPECT_TRUE (c.parse (big.data(), 4096, kOther));
    EXPECT_EQ (c.interfaceCount(), 1);
    EXPECT_NE (c.header(), nullptr);
    big.push_back (0);
    EXPECT_FALSE (c.parse (big.data(), 4097, kOther));
    EXPECT_EQ (c.interfaceCount(), 0);
    EXPECT_EQ (c.length(), 0);
    EXPECT_FALSE (c.parse (nullptr, 9, kOther));

    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        bool accepted, header;
    };
    std::vector<uint8_t> longTotal = DescriptorBuilder (1).interface (0, 0, 0, 255, 0).finish();
    longTotal[2] = uint8_t (longTotal.size() + 1);
    std::vector<uint8_t> longHeader = { 12, 2, 21, 0, 1, 1, 0, 0x80, 50, 0xAA, 0xBB, 0xCC, 9, 4, 0, 0, 0, 255, 0, 0, 0 };
    const Case cases[] = {
        { "interface first", { 9, 4, 0, 0, 0, 255, 0, 0, 0 }, false, false },
        { "eight-byte header", { 8, 2, 8, 0, 0, 1, 0, 0 }, false, false },
        { "empty", {}, false, false },
        { "total above the copy", longTotal, true, false },
        { "longer header", longHeader, true, false },
    };
    for (const Case& t : cases)
    {
        QVConfigurationDescriptor d;
        EXPECT_EQ (d.parse (t.bytes.data(), uint32_t (t.bytes.size()), kOther), t.accepted) << t.what;
        EXPECT_EQ (d.header() != nullptr, t.header) << t.what;
        if (!t.header)
        {
            EXPECT_EQ (d.configurationValue(), 0) << t.what;
        }
        if (t.accepted)
        {
            EXPECT_EQ (d.interfaceCount(), 1) << t.what;
        }
    }
}

TEST (UsbDescriptors, AssociationsAndMalformedDescriptorsNeverStall)
{
    // An association before an interface is skipped; one after the last interface ends the parse.
    auto c =
        parsed (DescriptorBuilder (2).association (0, 2).interface (0, 0, 0, 1, 1).association (1, 1).interface (1, 0, 0, 1, 2).finish());
    EXPECT_EQ (c->interfaceCount(), 2); // interface 0's scan consumes the second association
    c = parsed (DescriptorBuilder (1).association (0, 1).interface (0, 0, 0, 1, 1).association (1, 1).finish());
    EXPECT_EQ (c->interfaceCount(), 1);

    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        int interfaces, pipes;
    };
    const Case cases[] = {
        { "class descriptor of length 0",
          DescriptorBuilder (1).interface (0, 0, 1, 1, 2).raw ({ 0, 0x24, 0, 0, 0 }).endpoint (0x81, 1, 64, 1).finish(), 1, 0 },
        { "zero bytes after the interface", DescriptorBuilder (1).interface (0, 0, 0, 1, 2).raw ({ 0, 0, 0, 0, 0, 0, 0 }).finish(), 1, 0 },
        { "endpoint of length 0", DescriptorBuilder (1).interface (0, 0, 1, 255, 0).raw ({ 0, 5, 0x81, 1, 64, 0, 1 }).finish(), 1, 0 },
        { "short endpoint then a good one",
          DescriptorBuilder (1).interface (0, 0, 1, 255, 0).raw ({ 4, 5, 0x81, 1 }).endpoint (0x82, 2, 64, 0).finish(), 1, 1 },
        { "short interface descriptor", DescriptorBuilder (2).raw ({ 5, 4, 0, 0, 0 }).interface (1, 0, 0, 255, 0).finish(), 1, 0 },
        { "interface cut by the end", DescriptorBuilder (1).raw ({ 9, 4, 0, 0 }).finish(), 0, 0 },
        { "short alternate", DescriptorBuilder (1).interface (0, 0, 0, 255, 0).raw ({ 5, 4, 0, 1, 0 }).endpoint (0x81, 2, 64, 0).finish(),
          1, 1 },
        { "trailing single byte", DescriptorBuilder (1).interface (0, 0, 0, 255, 0).raw ({ 9 }).finish(), 1, 0 },
    };
    for (const Case& t : cases)
    {
        QVConfigurationDescriptor d;
        EXPECT_TRUE (d.parse (t.bytes.data(), uint32_t (t.bytes.size()), kOther)) << t.what;
        EXPECT_EQ (d.interfaceCount(), t.interfaces) << t.what;
        if (t.interfaces > 0)
        {
            EXPECT_EQ (d.interfaceAt (0)->pipeCount(), t.pipes) << t.what;
        }
    }
}

TEST (UsbDescriptors, AudioEndpointsNeedAOneMillisecondInterval)
{
    struct Case
    {
        uint8_t address, attributes;
        uint16_t size;
        uint8_t interval;
        bool kept;
    };
    const Case cases[] = {
        { 0x81, 1, 192, 2, false }, { 0x81, 1, 192, 4, true }, { 0x81, 1, 192, 1, true }, { 0x81, 1, 3, 2, true },
        { 0x01, 1, 16, 2, false },  { 0x01, 1, 15, 2, true },  { 0x02, 2, 64, 0, true },  { 0x83, 3, 64, 8, true },
    };
    for (const Case& t : cases)
    {
        auto c = parsed (DescriptorBuilder (1).interface (0, 0, 1, 1, 2).endpoint (t.address, t.attributes, t.size, t.interval).finish());
        EXPECT_EQ (c->interfaceAt (0)->pipeCount(), t.kept ? 1 : 0) << int (t.address) << " " << t.size << " " << int (t.interval);
    }
}

TEST (UsbDescriptors, OfTwoEqualSingleFormatAlternatesTheLargerStays)
{
    struct Case
    {
        const char* what;
        uint16_t size1, size2;
        bool twoRates;
        std::vector<int> alternates;
    };
    const Case cases[] = {
        { "second smaller", 294, 288, false, { 1 } },
        { "first smaller", 288, 294, false, { 2 } },
        { "equal", 294, 294, false, { 1, 2 } },
        { "two rates", 294, 288, true, { 1, 2 } },
    };
    for (const Case& t : cases)
    {
        DescriptorBuilder b (1);
        b.interface (0, 0, 0, 1, 2);
        b.interface (0, 1, 1, 1, 2).uac1General (1, 1).uac1Format (2, 3, 24, { 48000 }).endpoint (0x01, 9, t.size1, 1, true);
        b.interface (0, 2, 1, 1, 2).uac1General (1, 1);
        if (t.twoRates)
            b.uac1Format (2, 3, 24, { 44100, 48000 });
        else
            b.uac1Format (2, 3, 24, { 48000 });
        b.endpoint (0x01, 9, t.size2, 1, true);
        auto c = parsed (b.finish());
        QVInterfaceDescriptor* f = c->interfaceAt (0);
        std::vector<int> kept;
        for (int i = 0; i < f->alternateCount(); ++i)
            kept.push_back (f->alternateAt (i)->alternateSetting());
        EXPECT_EQ (kept, t.alternates) << t.what;
    }
}

TEST (UsbDescriptors, Uac1RatesAndWidths)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> format;
        uint32_t mask;
        uint8_t channels, bits;
    };
    auto format = [] (std::initializer_list<uint32_t> rates, bool continuous, uint8_t subframe = 3, uint8_t bits = 24)
    {
        DescriptorBuilder b (0);
        b.bytes.clear();
        b.uac1Format (2, subframe, bits, rates, continuous);
        return b.bytes;
    };
    std::vector<uint8_t> badLength = format ({ 44100, 48000 }, false);
    badLength[0] = 13; // 8 + 3n with n = 2 would be 14
    badLength.push_back (0);
    std::vector<uint8_t> badContinuous = format ({ 44100, 96000, 192000 }, true); // a range with three rates
    const Case cases[] = {
        { "range 44100..96000", format ({ 44100, 96000 }, true), 2 | 4 | 8 | 16, 2, 24 },
        { "list with a rate not in the table", format ({ 44100, 22050, 48000 }, false), 2 | 4, 2, 24 },
        { "24 bits in 4 bytes", format ({ 48000 }, false, 4, 24), 4, 2, 32 },
        { "16 bits in 2 bytes", format ({ 48000 }, false, 2, 16), 4, 2, 16 },
        { "length not 8 + 3n", badLength, 0, 0, 0 },
        { "range of three rates", badContinuous, 0, 0, 0 },
    };
    for (const Case& t : cases)
    {
        DescriptorBuilder b (1);
        b.interface (0, 0, 1, 1, 2).uac1General (1, 1);
        b.raw ({});
        b.bytes.insert (b.bytes.end(), t.format.begin(), t.format.end());
        b.endpoint (0x81, 5, 200, 1, true);
        auto c = parsed (b.finish());
        AlternateInfo a = describeAlternate (c->interfaceAt (0));
        EXPECT_EQ (a.rateMask, t.mask) << t.what;
        EXPECT_EQ (a.bNrChannels, t.channels) << t.what;
        EXPECT_EQ (a.bitResolution, t.bits) << t.what;
        EXPECT_EQ (c->interfaceAt (0)->uac1Format() != nullptr, t.mask != 0) << t.what;
    }

    auto c = parsed (DescriptorBuilder (1)
                         .interface (0, 0, 1, 1, 2)
                         .uac1General (1, 1)
                         .uac1Format (2, 4, 24, { 48000 })
                         .endpoint (0x81, 5, 200, 1, true)
                         .finish());
    QVInterfaceDescriptor* f = c->interfaceAt (0);
    EXPECT_TRUE (f->hasCapabilities (48000, 2, 32, false));
    EXPECT_FALSE (f->hasCapabilities (48000, 2, 24, false));
    EXPECT_TRUE (f->hasCapabilities (0, 2, 32, false));
    EXPECT_FALSE (f->hasCapabilities (44100, 2, 32, false));
    EXPECT_FALSE (f->hasCapabilities (48000, 2, 32, true));
    EXPECT_FALSE (f->hasCapabilities (48000, 2, 24, true));
    EXPECT_EQ (f->findAlternateWithCapabilities (48000, 2, 32, false), f);
    // IEEE float format tag.
    c = parsed (DescriptorBuilder (1)
                    .interface (0, 0, 1, 1, 2)
                    .uac1General (1, 3)
                    .uac1Format (2, 4, 32, { 48000 })
                    .endpoint (0x81, 5, 200, 1, true)
                    .finish());
    EXPECT_TRUE (c->interfaceAt (0)->hasCapabilities (48000, 2, 32, true));
    EXPECT_EQ (c->interfaceAt (0)->findAlternateWithCapabilities (48000, 2, 24, true), c->interfaceAt (0));
}

TEST (UsbDescriptors, Uac2DescriptorsAndClockSource)
{
    kernel::sim::clearDebugLines();
    DescriptorBuilder b (2);
    b.interface (0, 0, 0, 1, 1).raw ({ 9, 0x24, 1, 0, 2, 8, 0x40, 0, 0 }).clockSource (41);
    b.interface (1, 0, 0, 1, 2);
    b.interface (1, 1, 1, 1, 2).uac2General (2, 1, 8).uac2Format (4, 24).endpoint (0x01, 5, 0x0400, 1, true);
    b.interface (1, 2, 1, 1, 2).uac2General (2, 4 | 1, 2).uac2Format (4, 32).endpoint (0x01, 5, 0x0100, 1, true);
    auto c = parsed (b.finish());
    EXPECT_TRUE (kernel::sim::hasDebugLine ("QVInterfaceDescriptor::scan found clock source id:41"));
    EXPECT_EQ (c->findAudioControlInterface()->clockSourceId(), 41);
    EXPECT_EQ (c->interfaceAt (1)->clockSourceId(), 0);

    QVInterfaceDescriptor* out = c->interfaceAt (1);
    AlternateInfo a = describeAlternate (out->findAlternate (1));
    EXPECT_EQ (a.bTerminalLink, 2);
    EXPECT_EQ (a.bNrChannels, 8);
    EXPECT_EQ (a.subframeSize, 4);
    EXPECT_EQ (a.bitResolution, 32); // 24 bits in a 4-byte slot
    EXPECT_EQ (a.formatKind, kFormatKindPcm);
    EXPECT_EQ (a.rateMask, 0u);
    EXPECT_EQ (out->findAlternate (1)->channelCount(), 8);
    EXPECT_EQ (out->findAlternate (1)->bitResolution(), 24);
    a = describeAlternate (out->findAlternate (2));
    EXPECT_EQ (a.formatKind, kFormatKindFloat);
    EXPECT_EQ (a.bNrChannels, 2);
    EXPECT_EQ (out->findAlternateWithCapabilities (0, 2, 32, true), out->findAlternate (2));
    EXPECT_EQ (out->findAlternateWithCapabilities (48000, 8, 32, false), nullptr); // no rate mask
}

TEST (UsbDescriptors, DescribeKeepsOnlyUsableAlternatesOfTheNumberedInterfaces)
{
    DescriptorBuilder b (3);
    b.interface (0, 0, 1, 1, 2).uac1General (1, 1).uac1Format (2, 2, 16, { 48000 }).endpoint (0x81, 5, 200, 1, true);
    b.interface (0, 1, 1, 1, 2).uac1General (1, 1).uac1Format (0, 2, 16, { 48000 }).endpoint (0x81, 5, 200, 1, true);
    b.interface (0, 2, 1, 1, 2).uac1General (1, 1).uac1Format (2, 1, 8, { 48000 }).endpoint (0x81, 5, 202, 1, true);
    b.interface (0, 3, 0, 1, 2).uac1General (1, 1).uac1Format (2, 2, 16, { 44100 });
    b.interface (0, 4, 1, 1, 2).uac1General (1, 1).uac1Format (4, 2, 16, { 44100 }).endpoint (0x81, 5, 400, 1, true);
    b.interface (1, 0, 0, 1, 2);
    b.interface (3, 0, 0, 1, 2);
    auto c = parsed (b.finish());
    auto info = zeroInfo();
    std::memset (&info->interfaces[2], 0xEE, sizeof (InterfaceInfo));
    c->describe (*info);
    EXPECT_EQ (info->interfaceCount, 3);
    ASSERT_EQ (info->interfaces[0].alternateCount, 1);
    EXPECT_EQ (info->interfaces[0].alternates[0].bAlternateSetting, 4);
    AlternateInfo zero {};
    EXPECT_EQ (std::memcmp (&info->interfaces[0].alternates[1], &zero, sizeof (zero)), 0);
    EXPECT_EQ (info->interfaces[1].bInterfaceNumber, 1);
    EXPECT_EQ (info->interfaces[2].bInterfaceNumber, 0xEE); // no interface 2: the slot keeps its content
}

TEST (UsbDescriptors, ClearedObjectsAnswerNothing)
{
    auto c = parsed (uac1Set());
    QVInterfaceDescriptor* f = c->interfaceAt (1);
    f->clear();
    EXPECT_TRUE (f->isCleared());
    EXPECT_EQ (f->interfaceNumber(), 0);
    EXPECT_EQ (f->interfaceClass(), 0);
    EXPECT_EQ (f->alternateCount(), 0);
    EXPECT_EQ (f->pipeCount(), 0);
    EXPECT_FALSE (f->hasIsocOutAlternate());
    EXPECT_FALSE (f->isAudioStreaming() || f->isAudioControl() || f->isHid() || f->isMidiStreaming() || f->isVendorSpecific());
    EXPECT_EQ (f->findAlternate (0), nullptr);
    EXPECT_EQ (f->findAlternateWithCapabilities (0, 2, 24, false), nullptr);
    EXPECT_FALSE (f->hasCapabilities (0, 0, 0, false));
    EXPECT_EQ (f->channelCount(), 0);
    EXPECT_EQ (f->clockSourceId(), 0);
    EXPECT_EQ (f->findIsocOutPipe(), nullptr);
    EXPECT_EQ (f->pipeAt (0), nullptr);
    EXPECT_EQ (c->interfaceCount(), 4); // it stays in its list
    EXPECT_EQ (c->findIsocOutInterface(), nullptr);
    EXPECT_EQ (c->findInterface (1), nullptr);
    EXPECT_EQ (c->interfaceAt (0)->findAlternate (0), c->interfaceAt (0));

    c->clear();
    EXPECT_EQ (c->interfaceCount(), 0);
    EXPECT_EQ (c->configurationValue(), 0);
    EXPECT_EQ (c->findInterface (0), nullptr);
    EXPECT_EQ (c->findAudioControlInterface(), nullptr);
    auto info = zeroInfo();
    c->describe (*info);
    EXPECT_EQ (info->interfaceCount, 0);
}

TEST (UsbDescriptors, FailedAllocationsSkipObjectsAndLeakNothing)
{
    const std::vector<uint8_t> bytes = uac1Set();
    for (int skip = 0; skip < 24; ++skip)
    {
        const uint64_t mark = kernel::sim::poolMark();
        {
            auto c = std::unique_ptr<QVConfigurationDescriptor> (new QVConfigurationDescriptor());
            ASSERT_NE (c, nullptr);
            kernel::sim::ScopedPoolFailure failure (skip, 1);
            EXPECT_TRUE (c->parse (bytes.data(), uint32_t (bytes.size()), kOther));
            auto info = zeroInfo();
            c->describe (*info);
            EXPECT_LE (c->interfaceCount(), 4);
        }
        EXPECT_TRUE (kernel::sim::poolLiveBlocks (mark).empty()) << skip;
    }
}

TEST (UsbDescriptors, DeviceDescriptorFromTheDriverReader)
{
    const uint8_t bytes[20] = { 18, 1, 0x10, 0x01, 0xEF, 0x02, 0x01, 64, 0x35, 0x19, 0x08, 0x00, 0x03, 0x00, 1, 2, 3, 2, 0xAA, 0xBB };
    Reader reader (bytes, sizeof (bytes));
    DeviceDescriptorRecord r;
    r.parse (reader);
    EXPECT_EQ (reader.position(), 18u);
    EXPECT_TRUE (r.identity().isTandemlink1Device());
    EXPECT_EQ (r.bcdDevice, 3);
    EXPECT_EQ (r.bNumConfigurations, 2);
    Reader shortReader (bytes, 10);
    r.parse (shortReader);
    EXPECT_EQ (r.idVendor, 0);
}

TEST (UsbDescriptors, InterfaceAndPipeTests)
{
    struct InterfaceRow
    {
        uint8_t cls, subclass;
        bool audioControl, hid, midi, vendor;
    };
    const InterfaceRow interfaces[] = {
        { 1, 1, true, false, false, false },   { 1, 2, false, false, false, false }, { 1, 3, false, false, true, false },
        { 3, 0, false, true, false, false },   { 3, 1, false, false, false, false }, { 255, 0, false, false, false, true },
        { 255, 7, false, false, false, true }, { 2, 1, false, false, false, false },
    };
    for (const InterfaceRow& r : interfaces)
    {
        auto c = parsed (DescriptorBuilder (1).interface (0, 0, 0, r.cls, r.subclass).finish());
        const QVInterfaceDescriptor* i = c->interfaceAt (0);
        ASSERT_NE (i, nullptr);
        SCOPED_TRACE (testing::Message() << "class " << int (r.cls) << " subclass " << int (r.subclass));
        EXPECT_EQ (i->isAudioControl(), r.audioControl);
        EXPECT_EQ (i->isHid(), r.hid);
        EXPECT_EQ (i->isMidiStreaming(), r.midi);
        EXPECT_EQ (i->isVendorSpecific(), r.vendor);
    }

    // Direction from bit 7, type from bits 0..1, size from the low 11 bits of wMaxPacketSize.
    struct PipeRow
    {
        uint8_t address, attributes;
        uint16_t wMaxPacketSize;
        bool bulkIn, bulkOut, interruptIn, interruptOut, isocIn, isocOut, inRange; // range 16..200
    };
    const PipeRow pipes[] = {
        { 0x81, 2, 64, true, false, false, false, false, false, false },
        { 0x02, 2, 512, false, true, false, false, false, false, false },
        { 0x83, 3, 8, false, false, true, false, false, false, false },
        { 0x04, 3, 8, false, false, false, true, false, false, false },
        { 0x85, 1, 4, false, false, false, false, true, false, false },
        { 0x85, 5, 0x0804, false, false, false, false, true, false, false },
        { 0x85, 1, 3, false, false, false, false, false, false, false },
        { 0x85, 1, 0x1003, false, false, false, false, false, false, false },
        { 0x06, 1, 16, false, false, false, false, false, true, true },
        { 0x06, 1, 15, false, false, false, false, false, false, false },
        { 0x06, 9, 200, false, false, false, false, false, true, true },
        { 0x06, 1, 201, false, false, false, false, false, true, false },
        { 0x06, 1, 0x0800 | 100, false, false, false, false, false, true, true },
    };
    for (const PipeRow& r : pipes)
    {
        SCOPED_TRACE (testing::Message() << std::hex << "address " << int (r.address) << " attributes " << int (r.attributes) << " size "
                                         << r.wMaxPacketSize);
        const uint8_t cls = (r.attributes & 3) == 1 ? 1 : 255;
        auto c = parsed (DescriptorBuilder (1)
                             .interface (0, 0, 1, cls, cls == 1 ? 2 : 0)
                             .endpoint (r.address, r.attributes, r.wMaxPacketSize, 1)
                             .finish());
        const QVInterfaceDescriptor* i = c->interfaceAt (0);
        ASSERT_NE (i, nullptr);
        const UsbPipe* p = i->pipeAt (0);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->isBulkIn(), r.bulkIn);
        EXPECT_EQ (p->isBulkOut(), r.bulkOut);
        EXPECT_EQ (p->isInterruptIn(), r.interruptIn);
        EXPECT_EQ (p->isInterruptOut(), r.interruptOut);
        EXPECT_EQ (p->isIsocAudioIn(), r.isocIn);
        EXPECT_EQ (p->isIsocAudioOut(), r.isocOut);
        EXPECT_EQ (p->isIsocOutInRange (16, 200), r.inRange);
        EXPECT_EQ (i->hasIsocInAlternate(), r.isocIn);
        EXPECT_EQ (i->hasIsocOutAlternate(), r.isocOut);
    }
}
