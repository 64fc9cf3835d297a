#include "DescriptorFixups.h"

#include "usbdriver/DeviceGroups.h"

#include <cstring>
#include <iterator>

using namespace UsbDeviceGroups;

namespace
{
constexpr const char* kSourceFile = "usbdriver/src/usbdescriptors";

QVConfigurationDescriptor* configurationAt (ObjectList& configurations, int32_t index)
{
    return static_cast<QVConfigurationDescriptor*> (configurations.get (index));
}

QVInterfaceDescriptor* interfaceOf (QVConfigurationDescriptor* configuration, uint32_t number)
{
    return configuration ? configuration->findInterface (number) : nullptr;
}

void clearAlternate (QVInterfaceDescriptor* interface, uint32_t number)
{
    if (QVInterfaceDescriptor* a = interface ? interface->findAlternate (number) : nullptr)
        a->clear();
}

// Interrupt streaming of the chip family: one rate per alternate, 3..8.
void buildOneRatePerAlternate (QVInterfaceDescriptor* interface, uint32_t channels)
{
    clearAlternate (interface, 1);
    clearAlternate (interface, 2);
    const uint32_t masks[] = { 2, 4, 8, 16, 32, 64 };
    for (uint32_t i = 0; i < 6; ++i)
        buildAlternateFormat (interface, 3 + i, channels, 32, SampleRateMask (masks[i]));
}

// Isochronous streaming of the chip family: alternate 1 offers every rate, the others are cleared.
void buildAllRates (QVInterfaceDescriptor* interface, uint32_t channels)
{
    buildAlternateFormat (interface, 1, channels, 32, SampleRateMask (126));
    for (uint32_t a = 2; interface && a <= 255; ++a)
    {
        QVInterfaceDescriptor* alternate = interface->findAlternate (a);
        if (!alternate)
            break;
        alternate->clear();
    }
}

void buildChipFamilyInterface (QVInterfaceDescriptor* interface, uint32_t channels, bool isochronous)
{
    if (!interface)
        return;
    interface->makeAudioStreaming();
    if (isochronous)
        buildAllRates (interface, channels);
    else
        buildOneRatePerAlternate (interface, channels);
}

const ChannelRow* findChannels (const UsbDeviceId& id, const ChannelRow* rows, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (id.is (rows[i].id))
            return &rows[i];
    return nullptr;
}

// Other makers' devices with fixed rewrites: relabel an interface pair and rebuild one alternate per
// interface. A channel count of -1 takes the count the device reported about itself.
struct OtherMakerRow
{
    enum Kind : uint8_t
    {
        kRebuildAlternate1,
        kClearAlternate1RebuildAlternate2
    };
    DeviceIdRow id;
    uint8_t outputInterface;
    uint8_t inputInterface;
    Kind kind;
    int32_t outputs;
    int32_t inputs;
    uint8_t bits;
    uint8_t highRates; // at high speed also 176400 and 192000
};
constexpr OtherMakerRow kOtherMakerRows[] = {
    { { kVendorCombo, 0x0002 }, 0, 1, OtherMakerRow::kClearAlternate1RebuildAlternate2, 8, 8, 24, 0 },
    { { kVendorCombo, 0x0003 }, 1, 2, OtherMakerRow::kRebuildAlternate1, 4, 6, 32, 1 },
    { { kVendorCombo, 0x0021 }, 0, 1, OtherMakerRow::kRebuildAlternate1, -1, -1, 24, 0 },
};

void rebuildOtherMakerInterface (const OtherMakerRow& row, QVInterfaceDescriptor* interface, int32_t channels, bool highSpeed)
{
    if (!interface)
        return;
    interface->makeAudioStreaming();
    uint32_t alternate = 1;
    if (row.kind == OtherMakerRow::kClearAlternate1RebuildAlternate2)
    {
        clearAlternate (interface, 1);
        alternate = 2;
    }
    SampleRateMask mask;
    mask.add (44100);
    mask.add (48000);
    if (highSpeed)
    {
        mask.add (88200);
        mask.add (96000);
        if (row.highRates)
        {
            mask.add (176400);
            mask.add (192000);
        }
    }
    else
        channels = 2;
    buildAlternateFormat (interface, alternate, uint32_t (channels < 0 ? 0 : channels), row.bits, mask);
}

bool applyOtherMakerRows (const DeviceQuirks& quirks, ObjectList& configurations)
{
    const UsbDeviceId id = quirks.identity();
    for (const OtherMakerRow& row : kOtherMakerRows)
    {
        if (!id.is (row.id))
            continue;
        QVConfigurationDescriptor* c0 = configurationAt (configurations, 0);
        const int32_t outputs = row.outputs < 0 ? quirks.getMaxOutputChannels() : row.outputs;
        const int32_t inputs = row.inputs < 0 ? quirks.getMaxInputChannels() : row.inputs;
        rebuildOtherMakerInterface (row, interfaceOf (c0, row.outputInterface), outputs, quirks.highSpeed != 0);
        rebuildOtherMakerInterface (row, interfaceOf (c0, row.inputInterface), inputs, quirks.highSpeed != 0);
        return true;
    }
    return false;
}

void relabelWithAlternates (QVInterfaceDescriptor* interface)
{
    if (!interface)
        return;
    interface->makeAudioStreaming();
    for (uint32_t a = 1; a <= 2; ++a)
        if (QVInterfaceDescriptor* alternate = interface->findAlternate (a))
            alternate->makeAudioStreaming();
}

void buildKvb20Reference (QVConfigurationDescriptor* c0)
{
    DbgPrint ("VENDOR_DURNAVEL, PROD_DURNAVEL_KVB20\n");
    for (uint32_t number = 1; number <= 2; ++number)
    {
        QVInterfaceDescriptor* interface = interfaceOf (c0, number);
        if (!interface)
            continue;
        DbgPrint ("..found interface %d\n", int (number));
        if (QVInterfaceDescriptor* a1 = interface->findAlternate (1))
        {
            DbgPrint ("..clearing %d/1\n", int (number));
            a1->clear();
        }
        if (QVInterfaceDescriptor* a2 = interface->findAlternate (2))
        {
            DbgPrint ("..found alternate %d/2\n", int (number));
            a2->makeAudioStreaming();
            buildAlternateFormat (interface, 2, 4, 32, SampleRateMask (126));
        }
    }
}

void buildTandemlink1 (ObjectList& configurations)
{
    QVConfigurationDescriptor* c0 = configurationAt (configurations, 0);
    QVConfigurationDescriptor* c1 = configurationAt (configurations, 1);
    if (c1)
    {
        // Every interface object of those numbers: a cleared one no longer answers to its number.
        for (uint32_t number = 0; number <= 3; ++number)
            while (QVInterfaceDescriptor* f = interfaceOf (c0, number))
                f->clear();
    }
    QVConfigurationDescriptor* working = c1 ? c1 : c0;
    struct Format
    {
        uint32_t alternate, channels, bits;
    };
    // Alternate 5 is built twice: the second build (6 x 16 bit) is the one that stays.
    const Format formats[] = { { 1, 0, 16 }, { 2, 2, 16 }, { 3, 2, 24 }, { 4, 4, 16 },
                               { 5, 4, 24 }, { 5, 6, 16 }, { 6, 8, 16 }, { 7, 6, 24 } };
    for (uint32_t number = 0; number <= 1; ++number)
    {
        QVInterfaceDescriptor* interface = interfaceOf (working, number);
        if (!interface)
            continue;
        interface->makeAudioStreaming();
        for (const Format& f : formats)
            buildAlternateFormat (interface, f.alternate, f.channels, f.bits, SampleRateMask (4));
    }
}

void buildUac2Device (ObjectList& configurations)
{
    QVConfigurationDescriptor* c0 = configurationAt (configurations, 0);
    const uint32_t channels[] = { 4, 2 };
    for (uint32_t number = 1; number <= 2; ++number)
    {
        QVInterfaceDescriptor* interface = interfaceOf (c0, number);
        if (!interface)
            continue;
        interface->makeAudioStreaming();
        buildAlternateFormat (interface, 1, channels[number - 1], 32, SampleRateMask (126));
    }
}

// Gen-2 alternates: an interrupt endpoint of 32 + 28 x n bytes carries n channels of 32 bits.
void buildTandemlink2Interface (QVInterfaceDescriptor* interface, bool output)
{
    if (!interface)
        return;
    interface->makeAudioStreaming();
    for (uint32_t a = 1; a <= 255; ++a)
    {
        QVInterfaceDescriptor* alternate = interface->findAlternate (a);
        if (!alternate)
            break;
        if (output)
            DbgPrint ("TKL2 check alternate %d on output\n", int (a));
        UsbPipe* pipe = output ? alternate->findInterruptOutPipe() : alternate->findInterruptInPipe();
        if (!pipe)
            continue;
        const uint32_t size = pipe->maxPacketSize();
        const uint32_t channels = size >= 32 ? (size - 32) / 28 : 0;
        if (output)
            DbgPrint ("found endpoint with %d channels. maxSize:%d calculated:%d\n", int (channels), int (size), int (28 * channels + 32));
        if (size >= 32 && size == 28 * channels + 32)
            buildAlternateFormat (interface, a, channels, 32, SampleRateMask (4));
    }
}

void fieldRecorderSide (QVInterfaceDescriptor* interface, FieldRecorderFormat::Side& side, SampleRateMask mask)
{
    interface->makeAudioStreaming();
    const uint32_t channels = uint32_t (side.channels < 0 ? 0 : side.channels);
    if (QVInterfaceDescriptor* f = interface->findAlternateWithCapabilities (0, channels, 32, true))
    {
        side.isFloat = 1;
        side.alternate = f->alternateSetting();
    }
    side.bits = side.isFloat ? 32 : 24;
    QVInterfaceDescriptor* alternate = interface->selectAlternate (uint16_t (side.alternate));
    if (!alternate)
        return;
    alternate->genInit (channels, uint32_t (side.bits), side.isFloat != 0);
    alternate->addFrequencies (mask);
    if (!side.isFloat)
        return;
#define TL_CHECK(expression) \
    if (!(expression))       \
    DbgPrint ("Assertion failed %s in %s %d\n", #expression, kSourceFile, __LINE__)
    TL_CHECK (alternate->hasCapabilities (44100, channels, 32, true));
    TL_CHECK (alternate->hasCapabilities (48000, channels, 32, true));
    TL_CHECK (alternate->hasCapabilities (96000, channels, 32, true));
#undef TL_CHECK
}

void copyText (char* destination, uint32_t size, const char* text)
{
    if (!destination || size == 0)
        return;
    uint32_t n = 0;
    for (; text[n] && n + 1 < size; ++n)
        destination[n] = text[n];
    destination[n] = 0;
}

struct DisplayNameRow
{
    DeviceIdRow id;
    const char* manufacturer;
    const char* product;
};
constexpr DisplayNameRow kDisplayNames[] = {
    { kPhonoIf, "Durnavel", "Phono Interface" },
};
} // namespace

bool FieldRecorderConfig::parse (const UsbDeviceId& identity, FieldRecorderFormat* out)
{
    const uint32_t product = identity.idProduct;
    if (identity.idVendor != UsbDeviceGroups::kVendorFieldRecorder || product >= 4096)
        return false;
    const uint32_t d0 = product & 15, d1 = (product >> 4) & 15, d2 = (product >> 8) & 15;
    if (d2 != 2) // 3 is a known series that does not run on this driver
        return false;
    int32_t inputs = 0, outputs = 0;
    bool wide = false;
    switch (d0)
    {
        case 0:
        case 10: inputs = 12, outputs = 4, wide = true; break;
        case 3:
        case 4: inputs = 6, outputs = 2; break;
        case 6:
        case 7: inputs = 8, outputs = 4; break;
        default: return false;
    }
    int32_t rate = 0;
    switch (d1)
    {
        case 0:
            if (wide)
                return false;
            break;
        case 1:
            if (!wide)
                return false;
            break;
        case 2: rate = 44100; break;
        case 3: rate = 48000; break;
        case 4: rate = 96000; break;
        default: return false;
    }
    if (out)
        *out = { int32_t (product), rate, { inputs, inputs, 24, 0 }, { outputs, outputs, 24, 0 } };
    return true;
}

void buildAlternateFormat (QVInterfaceDescriptor* interface, uint32_t alternate, uint32_t channels, uint32_t bits, SampleRateMask mask)
{
    QVInterfaceDescriptor* a = interface ? interface->findAlternate (alternate) : nullptr;
    if (!a)
        return;
    a->makeAudioStreaming();
    a->genInit (channels, bits, false);
    a->addFrequencies (mask);
}

void buildDummyDescriptor_KVB20Int (QVConfigurationDescriptor* configuration, const DeviceQuirks& quirks, bool isochronous)
{
    DbgPrint ("buildDummyDescriptor_KVB20Int\n");
    int32_t inputs = 4, outputs = 4;
    if (const ChannelRow* row = findChannels (quirks.identity(), kKvb20IntChannelsA, std::size (kKvb20IntChannelsA)))
    {
        inputs = row->inputs;
        outputs = row->outputs;
    }
    if (!configuration)
        return;
    buildChipFamilyInterface (configuration->findInterface (2), uint32_t (inputs), isochronous);
    buildChipFamilyInterface (configuration->findInterface (1), uint32_t (outputs), isochronous);
}

void buildDummyDescriptor_KVB210Int (ObjectList& configurations, const DeviceQuirks& quirks, bool isochronous)
{
    DbgPrint ("buildDummyDescriptor_KVB210Int\n");
    int32_t inputs = 10, outputs = 10;
    if (quirks.identity().is (kCvConverter))
        DbgPrint ("CV converter %04X\n", kCvConverter.product);
    if (const ChannelRow* row = findChannels (quirks.identity(), kKvb20IntChannelsB, std::size (kKvb20IntChannelsB)))
    {
        inputs = row->inputs;
        outputs = row->outputs;
    }
    QVConfigurationDescriptor* c0 = configurationAt (configurations, 0);
    if (!c0)
        return;
    buildChipFamilyInterface (c0->findInterface (2), uint32_t (inputs), isochronous);
    buildChipFamilyInterface (c0->findInterface (1), uint32_t (outputs), isochronous);
}

void buildKvb20IntOnlyDescriptor (ObjectList& configurations)
{
    QVConfigurationDescriptor* c0 = configurationAt (configurations, 0);
    buildChipFamilyInterface (interfaceOf (c0, 2), 2, false);
    buildChipFamilyInterface (interfaceOf (c0, 1), 2, false);
}

void buildTandemlink2Descriptor (ObjectList& configurations)
{
    QVConfigurationDescriptor* c0 = configurationAt (configurations, 0);
    buildTandemlink2Interface (interfaceOf (c0, 1), false);
    buildTandemlink2Interface (interfaceOf (c0, 2), true);
}

void configureFieldRecorder (QVConfigurationDescriptor* configuration, const UsbDeviceId& identity, FieldRecorderFormat* record,
                             FieldRecorderParse parse)
{
    if (!configuration || configuration->configurationValue() != 2 || !record || !parse)
        return;
    QVInterfaceDescriptor* output = configuration->findInterface (1);
    QVInterfaceDescriptor* input = configuration->findInterface (2);
    if (!output || !input || !parse (identity, *record))
        return;
    SampleRateMask mask (22);
    if (record->rate == 44100)
        mask = SampleRateMask (2);
    else if (record->rate == 48000)
        mask = SampleRateMask (4);
    else if (record->rate == 96000)
        mask = SampleRateMask (16);
    DbgPrint ("configureFieldRecorder rate:%d mask:%d\n", int (record->rate), int (mask.bits));
    fieldRecorderSide (output, record->output, mask);
    fieldRecorderSide (input, record->input, mask);
}

void applyDescriptorFixups (const DescriptorFixupDevice& device, ObjectList& configurations)
{
    const DeviceQuirks& quirks = device.quirks;
    const UsbDeviceId id = quirks.identity();
    QVConfigurationDescriptor* c0 = configurationAt (configurations, 0);

    if (id.is (kUac2FixupDevice))
    {
        buildUac2Device (configurations);
        return;
    }
    if (device.isFieldRecorder)
    {
        if (c0)
            c0->clear();
        configureFieldRecorder (configurationAt (configurations, 1), id, device.fieldRecorder, device.fieldRecorderParse);
        return;
    }
    if (quirks.generation == 1)
    {
        buildTandemlink1 (configurations);
        return;
    }
    if (quirks.generation == 2)
    {
        buildTandemlink2Descriptor (configurations);
        return;
    }

    if (applyOtherMakerRows (quirks, configurations))
        return;
    if (id.isKvb192Device())
    {
        DbgPrint ("found kvb192 or compatible\n");
        relabelWithAlternates (interfaceOf (c0, 1));
        relabelWithAlternates (interfaceOf (c0, 2));
        if (QVInterfaceDescriptor* f = interfaceOf (c0, 3))
            f->makeAudioStreaming();
    }
    if (id.is (kKvb20Reference))
    {
        buildKvb20Reference (c0);
        return;
    }
    if (id.isKvb20IntOnlyDevice())
    {
        buildKvb20IntOnlyDescriptor (configurations);
        return;
    }
    const bool interruptMode = device.streamingMode == 1;
    DbgPrint (interruptMode ? "StreamingMode Int detected\n" : "StreamingMode isoc detected\n");
    if (id.isKvb20IntDeviceA())
        buildDummyDescriptor_KVB20Int (c0, quirks, !interruptMode);
    else if (id.isKvb20IntDeviceB())
        buildDummyDescriptor_KVB210Int (configurations, quirks, !interruptMode);
}

void setVendorProductNames (char* manufacturer, uint32_t manufacturerSize, char* product, uint32_t productSize, uint16_t vendor,
                            uint16_t productId)
{
    if (manufacturer && manufacturerSize && manufacturer[0] == 0)
        copyText (manufacturer, manufacturerSize, "Unknown vendor");
    if (product && productSize && product[0] == 0)
        copyText (product, productSize, "USB Device");
    const UsbDeviceId id (vendor, productId, 0);
    for (const DisplayNameRow& row : kDisplayNames)
    {
        if (!id.is (row.id))
            continue;
        copyText (manufacturer, manufacturerSize, row.manufacturer);
        copyText (product, productSize, row.product);
    }
}
