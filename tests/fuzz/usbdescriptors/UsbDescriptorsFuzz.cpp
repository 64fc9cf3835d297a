// Configuration descriptor sets from a device: parse, every query and description, the per-device
// fix-ups and the rewrites, then the format test over the resulting device data. The first byte picks
// the device and its settings, the rest is the descriptor set.
#include "DescriptorFixups.h"
#include "usbdescriptors.h"

#include "usbdriver/DeviceGroups.h"

#include "kernel/Simulation.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

using namespace UsbDeviceGroups;

namespace
{
// The low four bits of the input's first byte, modulo 11, index this table, so 11 to 15 wrap to
// entries 0 to 4. The recorder must stay at index 10, because the fix-up device compares those
// bits with 10.
const UsbDeviceId kDevices[] = {
    UsbDeviceId (VENDOR_ZANDORIX, 8, 3),
    UsbDeviceId (VENDOR_ZANDORIX, 16, 1),
    UsbDeviceId (kKvb20IntDevicesA[0].vendor, kKvb20IntDevicesA[0].product, 0),
    UsbDeviceId (kKvb20IntDevicesB[0].vendor, kKvb20IntDevicesB[0].product, 0),
    UsbDeviceId (kKvb20IntOnlyDevices[0].vendor, kKvb20IntOnlyDevices[0].product, 0),
    UsbDeviceId (kKvb20Reference.vendor, kKvb20Reference.product, 0),
    UsbDeviceId (kKvb192Devices[0].vendor, kKvb192Devices[0].product, 0),
    UsbDeviceId (kUac2FixupDevice.vendor, kUac2FixupDevice.product, 0),
    UsbDeviceId (kVendorCombo, 0x0002, 0),
    UsbDeviceId (0x1234, 0x0001, 0),
    UsbDeviceId (0x3D00, 0x0077, 0), // field recorder
};

// Ignores the device and always succeeds with the same record, so the recorder fix-up depends on
// the descriptors alone.
bool parseRecorder (const UsbDeviceId&, FieldRecorderFormat& record)
{
    record = { 1, 44100, { 2, 2, 24, 0 }, { 2, 2, 24, 0 } };
    return true;
}

// Aborts in every build, unlike assert, which NDEBUG removes.
void check (bool condition)
{
    if (!condition)
        std::abort();
}

// Most results are dropped: a query has to survive whatever was parsed, and just the endpoint
// count is checked against its array.
void exerciseInterface (QVInterfaceDescriptor* f)
{
    AlternateInfo a;
    f->describeAlternate (a);
    check (a.endpointCount <= kAlternateInfoEndpoints);
    f->hasCapabilities (48000, 2, 24, false);
    // Asks with the interface's own described values, which the fixed ones above may never match.
    f->hasCapabilities (0, a.bNrChannels, a.bitResolution, a.formatKind == kFormatKindFloat);
    f->findAlternateWithCapabilities (44100, 2, 32, true);
    f->channelCount();
    f->bitResolution();
    f->clockSourceId();
    f->findBulkInPipe();
    f->findBulkOutPipe (0);
    f->findInterruptInPipe();
    f->findInterruptOutPipe();
    f->findIsocInPipe();
    f->findIsocOutPipeInRange (16, 1023);
    f->findPipeByAddress (0x81);
    for (uint32_t n = 0; n < 4; ++n)
        f->findAlternate (n);
}

// Runs once on the parsed set and again after the fix-ups, overwriting the same info.
void exercise (QVConfigurationDescriptor* c, ConfigurationInfo& info)
{
    c->findAudioControlInterface();
    c->findIsocInInterface();
    c->findIsocOutInterface();
    c->findHidInterface();
    c->findMidiStreamingInterface();
    c->findVendorSpecificInterface();
    for (int32_t i = 0; i < c->interfaceCount(); ++i)
    {
        QVInterfaceDescriptor* f = c->interfaceAt (i);
        exerciseInterface (f);
        for (int32_t k = 0; k < f->alternateCount(); ++k)
            exerciseInterface (f->alternateAt (k));
    }
    // Clears what an earlier pass left, since the loop below checks every slot of the array,
    // including those past interfaceCount.
    std::memset (&info, 0, sizeof (info));
    c->describe (info);
    check (info.interfaceCount <= kConfigurationInfoInterfaces);
    for (const InterfaceInfo& f : info.interfaces)
        check (f.alternateCount <= kInterfaceInfoAlternates);
}
// A bug check on the way (a bad pool free, ...) fails the input as a crash would.
struct BugCheckGuard
{
    const uint64_t mark = kernel::sim::bugCheckMark();
    ~BugCheckGuard()
    {
        if (!kernel::sim::reportBugChecks (mark).empty())
            std::abort();
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 1 || size > 8192)
        return 0;
    // Declared first and so destroyed last: bug checks raised while the list and the record are
    // freed still count, on early returns too.
    BugCheckGuard guard;
    const uint8_t selector = data[0];
    // For example, 0x6C gives 12 % 11 = 1, the second device, with bus speed 0 and two
    // configurations.
    const UsbDeviceId id = kDevices[(selector & 0x0F) % std::size (kDevices)];
    const uint8_t* bytes = data + 1;
    const uint32_t length = uint32_t (size - 1);

    DeviceQuirks quirks;
    quirks.init (id.idVendor, id.idProduct, id.bcdDevice);
    if (selector & 0x40)
        quirks.setBusSpeed (0);
    auto configurations = std::make_unique<ObjectList>();
    // Both configurations parse the same bytes, so the list then holds two equal sets.
    const int count = (selector & 0x20) ? 2 : 1;
    for (int k = 0; k < count; ++k)
    {
        auto* c = new QVConfigurationDescriptor();
        if (!c)
            return 0;
        const bool parsed = c->parse (bytes, length, id);
        // A set refused for any reason but its length must leave no interfaces behind.
        check (parsed || length > QVConfigurationDescriptor::kMaxLength || c->interfaceCount() == 0);
        // Deleted here just when the list did not take it; after a successful add this would leave
        // a dangling pointer in the list.
        if (!parsed || !configurations->add (c))
            delete c;
    }

    auto record = std::make_unique<DeviceDataRecord>();
    std::memset (record.get(), 0, sizeof (*record));
    for (int32_t k = 0; k < configurations->count(); ++k)
        exercise (static_cast<QVConfigurationDescriptor*> (configurations->get (k)), record->configurations[k]);

    FieldRecorderFormat recorder {};
    DescriptorFixupDevice device { quirks, (selector & 0x10) ? 1u : 2u, (selector & 0x0F) == 10, &recorder, parseRecorder };
    applyDescriptorFixups (device, *configurations);

    record->idVendor = id.idVendor;
    record->idProduct = id.idProduct;
    record->bcdDevice = id.bcdDevice;
    record->configurationCount = uint8_t (configurations->count());
    for (int32_t k = 0; k < configurations->count(); ++k)
    {
        auto* c = static_cast<QVConfigurationDescriptor*> (configurations->get (k));
        // Refreshes the record after the fix-ups but before the rewrites below, so the format test
        // does not see those rewrites.
        exercise (c, record->configurations[k]);
        if (QVInterfaceDescriptor* f = c->interfaceAt (0))
        {
            if (QVInterfaceDescriptor* a = f->selectAlternate (1))
            {
                a->clearFrequency (48000);
                a->setChannelCount (2);
            }
            f->makeAudioStreaming();
            f->genInit (2, 24, true);
            // Added first so that the clear runs with 44100 just put in.
            f->addFrequency (44100);
            f->clearFrequency (44100);
            exerciseInterface (f);
        }
    }
    // At most two configurations are filled, so some of these five numbers match none.
    for (uint32_t k = 0; k <= 4; ++k)
    {
        findStreamingAlternate (*record, k, 48000, 24, 2, true, false);
        findStreamingAlternate (*record, k, 0, 32, 12, false, false);
    }
    return 0;
}
