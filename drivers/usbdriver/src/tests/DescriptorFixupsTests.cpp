#include "DescriptorBuilder.h"
#include "DescriptorFixups.h"

#include "usbdriver/DeviceGroups.h"

#include "kernel/Simulation.h"
#include "sim_usb/Instrument.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace UsbDeviceGroups;

namespace
{
// The configurations of one device, owned by a list as the driver keeps them.
struct Device
{
    DeviceQuirks quirks {};
    ObjectList configurations;

    Device (const UsbDeviceId& id, const std::vector<std::vector<uint8_t>>& sets, bool highSpeed = false)
    {
        quirks.init (id.idVendor, id.idProduct, id.bcdDevice);
        if (highSpeed)
            quirks.setBusSpeed (0);
        for (const auto& bytes : sets)
        {
            auto* c = new QVConfigurationDescriptor();
            EXPECT_TRUE (c->parse (bytes.data(), uint32_t (bytes.size()), id));
            EXPECT_TRUE (configurations.add (c));
        }
    }
    QVConfigurationDescriptor* configuration (int i) { return static_cast<QVConfigurationDescriptor*> (configurations.get (i)); }
    QVInterfaceDescriptor* interface (int c, int number) { return configuration (c)->findInterface (uint32_t (number)); }
    void fix (uint32_t streamingMode = 2)
    {
        DescriptorFixupDevice device { quirks, streamingMode };
        applyDescriptorFixups (device, configurations);
    }
    std::unique_ptr<DeviceDataRecord> record()
    {
        auto r = std::make_unique<DeviceDataRecord>();
        std::memset (r.get(), 0, sizeof (*r));
        r->idVendor = quirks.idVendor;
        r->idProduct = quirks.idProduct;
        r->bcdDevice = quirks.bcdDevice;
        r->configurationCount = uint8_t (configurations.count());
        for (int i = 0; i < configurations.count(); ++i)
            configuration (i)->describe (r->configurations[i]);
        return r;
    }
};

std::vector<uint8_t> simConfiguration (const char* name, uint8_t index)
{
    std::string error;
    auto instrument = TlSim::Usb::createInstrument (name, &error);
    EXPECT_NE (instrument, nullptr) << error;
    return instrument ? instrument->configurationDescriptor (index) : std::vector<uint8_t> {};
}

struct Format
{
    int alternate, channels, bits;
    uint32_t mask;
};

// The alternates an interface description lists, as {alternate, channels, bits, mask}.
std::vector<Format> formats (const InterfaceInfo& info)
{
    std::vector<Format> v;
    for (int i = 0; i < info.alternateCount; ++i)
    {
        const AlternateInfo& a = info.alternates[i];
        EXPECT_EQ (a.formatKind, kFormatKindPcm);
        v.push_back ({ a.bAlternateSetting, a.bNrChannels, a.bitResolution, a.rateMask });
    }
    return v;
}

bool operator== (const Format& a, const Format& b)
{
    return a.alternate == b.alternate && a.channels == b.channels && a.bits == b.bits && a.mask == b.mask;
}
std::ostream& operator<< (std::ostream& o, const Format& f)
{
    return o << "{" << f.alternate << ", " << f.channels << "x" << f.bits << ", " << f.mask << "}";
}

// Chip-family interfaces 1 and 2 with vendor-specific alternates 1..8.
std::vector<uint8_t> chipFamilySet()
{
    DescriptorBuilder b (3);
    b.interface (0, 0, 0, 1, 1);
    for (uint8_t number = 1; number <= 2; ++number)
    {
        b.interface (number, 0, 0, 255, 0);
        for (uint8_t a = 1; a <= 8; ++a)
            b.interface (number, a, 1, 255, 0).endpoint (number == 1 ? 0x01 : 0x81, 5, uint16_t (64 * a), 1);
    }
    return b.finish();
}

std::vector<Format> oneRatePerAlternate (int channels)
{
    return { { 3, channels, 32, 2 },  { 4, channels, 32, 4 },  { 5, channels, 32, 8 },
             { 6, channels, 32, 16 }, { 7, channels, 32, 32 }, { 8, channels, 32, 64 } };
}
} // namespace

TEST (DescriptorFixups, Tandemlink1TwoConfigurationsFromTheSimulator)
{
    for (const char* name : { "vessik", "korrim" })
    {
        SCOPED_TRACE (name);
        const TlSim::Usb::InstrumentKind* kind = TlSim::Usb::findKind (name);
        Device d (UsbDeviceId (VENDOR_ZANDORIX, kind->productId, 3), { simConfiguration (name, 0), simConfiguration (name, 1) });
        d.fix();

        QVConfigurationDescriptor* c0 = d.configuration (0);
        for (int number = 0; number <= 3; ++number)
            EXPECT_EQ (c0->findInterface (uint32_t (number)), nullptr) << number;
        EXPECT_NE (c0->findInterface (4), nullptr); // the data interface stays
        EXPECT_EQ (c0->findMidiStreamingInterface(), nullptr);

        auto record = d.record();
        const ConfigurationInfo& c1 = record->configurations[1];
        EXPECT_EQ (c1.bConfigurationValue, 2);
        EXPECT_EQ (c1.interfaceCount, 4);
        const std::vector<Format> expected = { { 2, 2, 16, 4 }, { 3, 2, 24, 4 }, { 4, 4, 16, 4 },
                                               { 5, 6, 16, 4 }, { 6, 8, 16, 4 }, { 7, 6, 24, 4 } };
        for (int number = 0; number <= 1; ++number)
        {
            const InterfaceInfo& info = c1.interfaces[number];
            EXPECT_EQ (info.bInterfaceNumber, number);
            EXPECT_EQ (info.bInterfaceSubClass, 2);
            EXPECT_EQ (formats (info), expected);
            for (int i = 0; i < info.alternateCount; ++i)
            {
                const int alternate = info.alternates[i].bAlternateSetting;
                const uint16_t size = number == 0 ? TlSim::Usb::Instrument::gen1InMaxPacket (alternate)
                                                  : TlSim::Usb::Instrument::gen1OutMaxPacket (alternate);
                EXPECT_EQ (info.alternates[i].endpoints[0].wMaxPacketSize, size);
                EXPECT_EQ (info.alternates[i].endpoints[0].bEndpointAddress, number == 0 ? 0x81 : 0x02);
                // The simulator streams the format the driver built for the alternate.
                const TlSim::Usb::AlternateFormat sim = TlSim::Usb::gen1Alternate (alternate);
                EXPECT_EQ (sim.channels, info.alternates[i].bNrChannels);
                EXPECT_EQ (sim.bytesPerSample, info.alternates[i].subframeSize);
            }
        }
        EXPECT_EQ (c1.interfaces[3].bInterfaceSubClass, 3);
        EXPECT_EQ (c1.interfaces[3].alternateCount, 0);

        StreamingAlternateMatch out = findStreamingAlternate (*record, 1, 48000, 16, 2, true, false);
        EXPECT_TRUE (out.found);
        EXPECT_EQ (out.interfaceIndex, 1);
        EXPECT_EQ (out.alternateIndex, 0);
        StreamingAlternateMatch in = findStreamingAlternate (*record, 1, 48000, 24, 6, false, false);
        EXPECT_TRUE (in.found);
        EXPECT_EQ (in.interfaceIndex, 0);
        EXPECT_EQ (in.alternateIndex, 5);
        EXPECT_FALSE (findStreamingAlternate (*record, 1, 48000, 24, 4, true, false).found);
        EXPECT_FALSE (findStreamingAlternate (*record, 1, 44100, 16, 2, true, false).found);
        EXPECT_FALSE (findStreamingAlternate (*record, 0, 48000, 16, 2, true, false).found);
    }
}

TEST (DescriptorFixups, Tandemlink1ClearsEveryObjectOfInterfacesZeroToThree)
{
    DescriptorBuilder b (3);
    b.interface (0, 0, 0, 255, 2).interface (2, 0, 0, 255, 0).interface (0, 0, 0, 255, 2).interface (5, 0, 0, 255, 0);
    Device d (UsbDeviceId (VENDOR_ZANDORIX, 4, 3), { b.finish(), simConfiguration ("vessik", 1) });
    d.fix();
    QVConfigurationDescriptor* c0 = d.configuration (0);
    EXPECT_EQ (c0->interfaceCount(), 4);
    EXPECT_EQ (c0->findInterface (0), nullptr);
    EXPECT_EQ (c0->findInterface (2), nullptr);
    EXPECT_NE (c0->findInterface (5), nullptr);
}

TEST (DescriptorFixups, Tandemlink1SingleConfigurationGetsTheFormats)
{
    Device d (UsbDeviceId (VENDOR_ZANDORIX, 6, 3), { simConfiguration ("ombrel", 1) });
    d.fix();
    auto record = d.record();
    EXPECT_EQ (record->configurations[0].interfaces[0].alternateCount, 6);
    EXPECT_EQ (record->configurations[0].interfaces[1].alternateCount, 6);
    EXPECT_TRUE (d.interface (0, 1)->findAlternate (5)->hasCapabilities (48000, 6, 16, false));
}

TEST (DescriptorFixups, Tandemlink2FromEndpointSizes)
{
    kernel::sim::clearDebugLines();
    Device sim (UsbDeviceId (VENDOR_ZANDORIX, 16, 1), { simConfiguration ("korrim2", 0) }, true);
    sim.fix();
    auto record = sim.record();
    const ConfigurationInfo& c = record->configurations[0];
    EXPECT_EQ (formats (c.interfaces[1]), (std::vector<Format> { { 1, 12, 32, 4 } }));
    EXPECT_EQ (formats (c.interfaces[2]), (std::vector<Format> { { 1, 12, 32, 4 } }));
    EXPECT_EQ (c.interfaces[1].alternates[0].endpoints[0].wMaxPacketSize, 368);
    EXPECT_TRUE (kernel::sim::hasDebugLine ("TKL2 check alternate 1 on output"));
    EXPECT_TRUE (kernel::sim::hasDebugLine ("found endpoint with 12 channels. maxSize:368 calculated:368"));
    EXPECT_TRUE (findStreamingAlternate (*record, 0, 48000, 32, 12, false, false).found);
    EXPECT_TRUE (findStreamingAlternate (*record, 0, 48000, 32, 12, true, false).found);
    EXPECT_FALSE (findStreamingAlternate (*record, 0, 48000, 24, 12, true, false).found);

    // Brenvik: 12 inputs, 2 outputs.
    Device brenvik (UsbDeviceId (VENDOR_ZANDORIX, 12, 1), { simConfiguration ("brenvik", 0) }, true);
    brenvik.fix();
    record = brenvik.record();
    EXPECT_EQ (formats (record->configurations[0].interfaces[2]), (std::vector<Format> { { 1, 2, 32, 4 } }));

    // Sizes off the 32 + 28 n rule keep their descriptors.
    DescriptorBuilder b (3);
    b.interface (1, 0, 0, 255, 2);
    b.interface (1, 1, 1, 255, 2).endpoint (0x81, 3, 368, 1);
    b.interface (1, 2, 1, 255, 2).endpoint (0x81, 3, 370, 1);
    b.interface (1, 3, 1, 255, 2).endpoint (0x81, 3, 16, 1);
    b.interface (1, 4, 1, 255, 2).endpoint (0x81, 3, 32, 1);
    Device d (UsbDeviceId (VENDOR_ZANDORIX, 28, 1), { b.finish() }, true);
    d.fix();
    QVInterfaceDescriptor* in = d.interface (0, 1);
    EXPECT_TRUE (in->isAudioStreaming());
    EXPECT_TRUE (in->findAlternate (1)->hasCapabilities (48000, 12, 32, false));
    for (int a : { 2, 3 })
    {
        EXPECT_EQ (in->findAlternate (uint32_t (a))->uac1Format(), nullptr) << a;
        EXPECT_FALSE (in->findAlternate (uint32_t (a))->isAudioStreaming()) << a;
    }
    EXPECT_EQ (in->findAlternate (4)->channelCount(), 0); // 32 bytes: no channel
}

TEST (DescriptorFixups, ChipFamilyBuilders)
{
    struct Case
    {
        const char* what;
        DeviceIdRow id;
        uint32_t streamingMode;
        std::vector<Format> output, input; // interface 1, interface 2
    };
    const std::vector<Format> allRates4 = { { 1, 4, 32, 126 } };
    const Case cases[] = {
        { "group A isochronous", kKvb20IntDevicesA[0], 2, allRates4, allRates4 },
        { "group A interrupt", kKvb20IntDevicesA[0], 1, oneRatePerAlternate (4), oneRatePerAlternate (4) },
        { "group A stereo member", { VENDOR_DURNAVEL, 0x0204 }, 2, { { 1, 2, 32, 126 } }, { { 1, 2, 32, 126 } } },
        { "group A 4 in 2 out", { kVendorGroupA, 0x0110 }, 1, oneRatePerAlternate (2), oneRatePerAlternate (4) },
        { "group B default", kKvb20IntDevicesB[0], 2, { { 1, 10, 32, 126 } }, { { 1, 10, 32, 126 } } },
        { "CV converter", kCvConverter, 1, oneRatePerAlternate (8), oneRatePerAlternate (8) },
        { "group B 10 in 8 out", { VENDOR_DURNAVEL, 0x0212 }, 2, { { 1, 8, 32, 126 } }, { { 1, 10, 32, 126 } } },
        { "interrupt only", kKvb20IntOnlyDevices[0], 2, oneRatePerAlternate (2), oneRatePerAlternate (2) },
        { "reference product", kKvb20Reference, 2, { { 2, 4, 32, 126 } }, { { 2, 4, 32, 126 } } },
        { "UAC2 device", kUac2FixupDevice, 2, { { 1, 4, 32, 126 } }, { { 1, 2, 32, 126 } } },
    };
    for (const Case& t : cases)
    {
        SCOPED_TRACE (t.what);
        kernel::sim::clearDebugLines();
        Device d (UsbDeviceId (t.id.vendor, t.id.product, 0), { chipFamilySet() }, true);
        d.fix (t.streamingMode);
        auto record = d.record();
        EXPECT_EQ (formats (record->configurations[0].interfaces[1]), t.output);
        EXPECT_EQ (formats (record->configurations[0].interfaces[2]), t.input);
        // Alternates that carry no built format are cleared or untouched, never offered.
        if (t.streamingMode == 2 && t.output.size() == 1 && t.output[0].alternate == 1 && t.id.vendor != kVendorUac2)
        {
            for (uint32_t a = 2; a <= 8; ++a)
                EXPECT_EQ (d.interface (0, 1)->findAlternate (a), nullptr) << a;
        }
    }

    kernel::sim::clearDebugLines();
    Device reference (UsbDeviceId (kKvb20Reference.vendor, kKvb20Reference.product, 0), { chipFamilySet() }, true);
    reference.fix();
    for (const char* line : { "VENDOR_DURNAVEL, PROD_DURNAVEL_KVB20", "..found interface 1", "..clearing 1/1", "..found alternate 1/2",
                              "..found interface 2", "..clearing 2/1", "..found alternate 2/2" })
        EXPECT_TRUE (kernel::sim::hasDebugLine (line)) << line;
    EXPECT_EQ (reference.interface (0, 1)->findAlternate (1), nullptr);

    kernel::sim::clearDebugLines();
    Device a (UsbDeviceId (kKvb20IntDevicesA[1].vendor, kKvb20IntDevicesA[1].product, 0), { chipFamilySet() }, true);
    a.fix (1);
    EXPECT_TRUE (kernel::sim::hasDebugLine ("StreamingMode Int detected"));
    EXPECT_TRUE (kernel::sim::hasDebugLine ("buildDummyDescriptor_KVB20Int"));
    EXPECT_EQ (a.interface (0, 2)->findAlternate (1), nullptr);
    EXPECT_EQ (a.interface (0, 2)->findAlternate (2), nullptr);
}

TEST (DescriptorFixups, Kvb192RelabelsAndOtherMakerRows)
{
    Device k (UsbDeviceId (kKvb192Devices[0].vendor, kKvb192Devices[0].product, 0), { DescriptorBuilder (4)
                                                                                          .interface (1, 0, 0, 255, 0)
                                                                                          .interface (1, 1, 1, 255, 0)
                                                                                          .endpoint (0x01, 5, 64, 1)
                                                                                          .interface (1, 3, 1, 255, 0)
                                                                                          .endpoint (0x01, 5, 64, 1)
                                                                                          .interface (2, 0, 0, 255, 0)
                                                                                          .interface (3, 0, 0, 255, 0)
                                                                                          .finish() });
    kernel::sim::clearDebugLines();
    k.fix();
    EXPECT_TRUE (kernel::sim::hasDebugLine ("found kvb192 or compatible"));
    EXPECT_TRUE (k.interface (0, 1)->isAudioStreaming());
    EXPECT_TRUE (k.interface (0, 1)->findAlternate (1)->isAudioStreaming());
    EXPECT_FALSE (k.interface (0, 1)->findAlternate (3)->isAudioStreaming());
    EXPECT_TRUE (k.interface (0, 2)->isAudioStreaming());
    EXPECT_TRUE (k.interface (0, 3)->isAudioStreaming());

    auto otherSet = []
    {
        DescriptorBuilder b (2);
        for (uint8_t number = 0; number <= 1; ++number)
        {
            b.interface (number, 0, 0, 255, 0);
            for (uint8_t a = 1; a <= 2; ++a)
                b.interface (number, a, 1, 255, 0).endpoint (number == 0 ? 0x01 : 0x81, 5, 600, 1);
        }
        return b.finish();
    };
    for (bool highSpeed : { true, false })
    {
        Device d (UsbDeviceId (kVendorCombo, 0x0002, 0), { otherSet() }, highSpeed);
        d.fix();
        auto record = d.record();
        const std::vector<Format> expected =
            highSpeed ? std::vector<Format> { { 2, 8, 24, 2 | 4 | 8 | 16 } } : std::vector<Format> { { 2, 2, 24, 2 | 4 } };
        EXPECT_EQ (formats (record->configurations[0].interfaces[0]), expected) << highSpeed;
        EXPECT_EQ (formats (record->configurations[0].interfaces[1]), expected) << highSpeed;
        EXPECT_EQ (d.interface (0, 0)->findAlternate (1), nullptr);
    }
}

namespace
{
bool parseRecorder (const UsbDeviceId& id, FieldRecorderFormat& record)
{
    if (id.idProduct != 0x0077)
        return false;
    record = { 1, 44100, { 2, 2, 24, 0 }, { 2, 2, 24, 0 } };
    return true;
}

// Configuration 2 of a field recorder: interface 1 out with a float alternate, interface 2 in.
std::vector<uint8_t> recorderSet (uint8_t value)
{
    DescriptorBuilder b (3, value);
    b.interface (1, 0, 0, 1, 2);
    b.interface (1, 1, 1, 1, 2).uac1General (1, 1).uac1Format (2, 3, 24, { 44100, 48000 }).endpoint (0x01, 9, 300, 1, true);
    b.interface (1, 3, 1, 1, 2).uac1General (1, 3).uac1Format (2, 4, 32, { 44100, 48000, 96000 }).endpoint (0x01, 9, 800, 1, true);
    b.interface (2, 0, 0, 1, 2);
    b.interface (2, 1, 1, 1, 2).uac1General (1, 1).uac1Format (1, 3, 24, { 48000 }).endpoint (0x81, 5, 300, 1, true);
    b.interface (2, 2, 1, 1, 2).uac1General (1, 1).uac1Format (2, 3, 24, { 48000 }).endpoint (0x81, 5, 400, 1, true);
    return b.finish();
}
} // namespace

TEST (DescriptorFixups, FieldRecorder)
{
    const UsbDeviceId id (0x3D00, 0x0077, 0);
    Device d (id, { chipFamilySet(), recorderSet (2) });
    FieldRecorderFormat record {};
    DescriptorFixupDevice device { d.quirks, 2, true, &record, parseRecorder };
    kernel::sim::clearDebugLines();
    applyDescriptorFixups (device, d.configurations);
    EXPECT_EQ (d.configuration (0)->interfaceCount(), 0); // configuration 0 cleared
    EXPECT_EQ (record.output.isFloat, 1);
    EXPECT_EQ (record.output.alternate, 3);
    EXPECT_EQ (record.output.bits, 32);
    EXPECT_EQ (record.input.isFloat, 0);
    EXPECT_EQ (record.input.bits, 24);
    // Float at 44100 only: the checks for 48000 and 96000 fail and are reported.
    EXPECT_EQ (kernel::sim::countDebugLines ("Assertion failed"), 2u);
    EXPECT_EQ (kernel::sim::countDebugLines ("in usbdriver/src/usbdescriptors"), 2u);
    QVInterfaceDescriptor* out = d.interface (1, 1);
    EXPECT_EQ (out->findAlternate (1), nullptr);
    EXPECT_TRUE (out->findAlternate (3)->hasCapabilities (44100, 2, 32, true));
    EXPECT_FALSE (out->findAlternate (3)->hasCapabilities (48000, 2, 32, true));
    QVInterfaceDescriptor* in = d.interface (1, 2);
    EXPECT_EQ (in->findAlternate (1), nullptr);
    EXPECT_TRUE (in->findAlternate (2)->hasCapabilities (44100, 2, 24, false));

    // On a configuration whose value is not 2 nothing changes.
    Device other (id, { recorderSet (1) });
    const std::vector<uint8_t> before (other.configuration (0)->data(),
                                       other.configuration (0)->data() + other.configuration (0)->length());
    FieldRecorderFormat untouched {};
    configureFieldRecorder (other.configuration (0), id, &untouched, parseRecorder);
    EXPECT_EQ (untouched.rate, 0);
    EXPECT_NE (other.interface (0, 1)->findAlternate (1), nullptr);
    EXPECT_EQ (std::vector<uint8_t> (other.configuration (0)->data(), other.configuration (0)->data() + other.configuration (0)->length()),
               before);
    configureFieldRecorder (nullptr, id, &untouched, parseRecorder);
}

TEST (DescriptorFixups, FixupsOnMissingConfigurationsAndInterfacesDoNothing)
{
    const UsbDeviceId ids[] = { UsbDeviceId (VENDOR_ZANDORIX, 8, 3),
                                UsbDeviceId (VENDOR_ZANDORIX, 16, 1),
                                UsbDeviceId (kKvb20IntDevicesA[0].vendor, kKvb20IntDevicesA[0].product, 0),
                                UsbDeviceId (kKvb20IntDevicesB[0].vendor, kKvb20IntDevicesB[0].product, 0),
                                UsbDeviceId (kKvb20IntOnlyDevices[0].vendor, kKvb20IntOnlyDevices[0].product, 0),
                                UsbDeviceId (kKvb20Reference.vendor, kKvb20Reference.product, 0),
                                UsbDeviceId (kUac2FixupDevice.vendor, kUac2FixupDevice.product, 0),
                                UsbDeviceId (kVendorCombo, 0x0002, 0) };
    for (const UsbDeviceId& id : ids)
    {
        Device none (id, {});
        none.fix();
        Device empty (id, { DescriptorBuilder (0).finish() });
        empty.fix();
        EXPECT_EQ (empty.configuration (0)->interfaceCount(), 0);
    }
}

TEST (DescriptorFixups, VendorProductNames)
{
    char manufacturer[32] = "", product[32] = "Synth";
    setVendorProductNames (manufacturer, sizeof (manufacturer), product, sizeof (product), 0x1234, 1);
    EXPECT_STREQ (manufacturer, "Unknown vendor");
    EXPECT_STREQ (product, "Synth");
    char small[4] = "";
    char emptyProduct[8] = "";
    setVendorProductNames (small, sizeof (small), emptyProduct, sizeof (emptyProduct), 0x1234, 1);
    EXPECT_STREQ (small, "Unk");
    EXPECT_STREQ (emptyProduct, "USB Dev");
    setVendorProductNames (nullptr, 0, nullptr, 0, 0x1234, 1);
}
