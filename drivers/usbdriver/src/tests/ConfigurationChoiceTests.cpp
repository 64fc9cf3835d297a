// The configuration's channel counts, audio alternates and vendor interface per identity and bus
// speed. One device on the rig offers 24-bit alternates of 2 to 16 channels on interface 0 (output)
// and 1 (input); the search reads only the identity, the quirk record and the stream format, so the
// device takes each identity in turn.
#include "DescriptorBuilder.h"
#include "QVDevice.h"
#include "UsbDriverRig.h"

#include "usbdriver/DeviceGroups.h"

#include "usb/UsbBus.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace G = UsbDeviceGroups;

namespace
{

const uint8_t kOutChannels[] = { 2, 4, 8, 10, 16 };
const uint8_t kInChannels[] = { 2, 4, 6, 8, 10, 16 };

// Interface 0: streaming out, 1: streaming in (24-bit alternates, then 32-bit ones), 2: 32-bit
// streaming in (where the chip family looks for its input, with its output on interface 1), 3: audio
// control; the second configuration adds a vendor interface 4, a MIDI streaming interface 5 and a
// 4-channel input on interface 10.
std::vector<uint8_t> configuration (bool withMidi)
{
    DescriptorBuilder b (withMidi ? 7 : 4, withMidi ? 2 : 1);
    auto streaming = [&] (uint8_t number, bool in, const uint8_t* channels, size_t count, std::initializer_list<uint8_t> bits)
    {
        b.interface (number, 0, 0, 1, 2);
        uint8_t alternate = 1;
        for (uint8_t width : bits)
            for (size_t i = 0; i < count; ++i)
                b.interface (number, alternate++, 1, 1, 2)
                    .uac1General (1, 1)
                    .uac1Format (channels[i], uint8_t (width / 8), width, { 44100, 48000, 96000 })
                    .endpoint (in ? uint8_t (0x81 + number) : 0x01, 0x05, 1023, 1, true)
                    .classEndpoint (0, 0, 0);
    };
    streaming (0, false, kOutChannels, std::size (kOutChannels), { 24 });
    streaming (1, true, kInChannels, std::size (kInChannels), { 24, 32 });
    streaming (2, true, kOutChannels, std::size (kOutChannels), { 32 });
    b.interface (3, 0, 0, 1, 1);
    if (withMidi)
    {
        static const uint8_t kFour[] = { 4 };
        b.interface (4, 0, 0, 255, 0);
        b.interface (5, 0, 0, 1, 3);
        streaming (10, true, kFour, 1, { 24 });
    }
    return b.finish();
}

class TwoConfigurationDevice : public usb::UsbDeviceModel
{
public:
    bool highSpeed() const override { return true; }
    std::vector<uint8_t> deviceDescriptor() const override
    {
        return { 18, 1, 0x00, 0x02, 0, 0, 0, 64, 0x34, 0x12, 0x07, 0x00, 0x00, 0x01, 0, 0, 0, 2 };
    }
    std::vector<uint8_t> configurationDescriptor (uint8_t index) const override
    {
        return index < 2 ? configuration (index == 1) : std::vector<uint8_t> {};
    }
    std::vector<uint8_t> stringDescriptor (uint8_t, uint16_t) const override { return {}; }
    std::optional<size_t> controlRequest (const usb::SetupPacket& s, uint8_t* data) override
    {
        if (s.bmRequestType & 0x80)
        {
            std::fill (data, data + s.wLength, uint8_t (0));
            return s.wLength;
        }
        return 0;
    }
    std::optional<size_t> in (uint8_t, uint64_t, uint8_t*, size_t) override { return std::nullopt; }
    bool out (uint8_t, uint64_t, const uint8_t*, size_t) override { return false; }
    void configurationSelected (uint8_t) override
    {
        std::lock_guard<std::mutex> lock (mutex);
        selected.clear();
    }
    void interfaceSelected (uint8_t interface, uint8_t alternate) override
    {
        std::lock_guard<std::mutex> lock (mutex);
        selected.push_back ({ interface, alternate });
    }
    std::vector<std::pair<int, int>> selection()
    {
        std::lock_guard<std::mutex> lock (mutex);
        return selected;
    }

private:
    std::mutex mutex;
    std::vector<std::pair<int, int>> selected;
};

const DeviceIdRow kPlain { 0x1234, 0x0007 };
const DeviceIdRow kBulkStreaming { VENDOR_DURNAVEL, 0x0319 };
const DeviceIdRow kR1 { G::kVendorOtherC1, 0x0A01 };
const DeviceIdRow kR41 { VENDOR_DURNAVEL, 0x0291 };
const DeviceIdRow kR43 { VENDOR_DURNAVEL, 0x0293 };
const DeviceIdRow kR44 { G::kVendorOtherC1, 0x0A44 };

std::string name (const DeviceIdRow& id, bool highSpeed)
{
    char text[32];
    std::snprintf (text, sizeof text, "%04X:%04X %s", unsigned (id.vendor), unsigned (id.product), highSpeed ? "HS" : "FS");
    return text;
}

class ConfigurationChoice : public ::testing::Test
{
protected:
    UsbDriverRig rig;
    QVDevice* d = nullptr;
    QVKernelDevice* kd = nullptr;
    std::shared_ptr<TwoConfigurationDevice> model = std::make_shared<TwoConfigurationDevice>();
    UsbDeviceId original;

    void SetUp() override
    {
        ASSERT_EQ (rig.load(), STATUS_SUCCESS);
        const int port = rig.bus().attach (model, "0000000000000001");
        kd = rig.waitForNewKernelDevice (port, nullptr);
        ASSERT_NE (kd, nullptr);
        d = kd->device();
        ASSERT_NE (d, nullptr);
        ASSERT_NE (d->configurationAt (1), nullptr);
        original = d->identity();
    }
    void TearDown() override
    {
        if (d)
            be (DeviceIdRow { original.idVendor, original.idProduct }, true, 0, 0, 0);
    }

    // The device as `id` at the given speed, asking for `in`/`out` channels at 48000 Hz and 24 bits.
    void be (const DeviceIdRow& id, bool highSpeed, uint32_t config, uint32_t in, uint32_t out)
    {
        d->settings().mIdentity = UsbDeviceId (id.vendor, id.product, 0x0100);
        d->quirks().init (id.vendor, id.product, 0x0100);
        d->quirks().highSpeed = highSpeed ? 1 : 0;
        StreamFormat& f = d->settings().streamFormat();
        f.uConfiguration = config;
        f.rate = 48000;
        f.inChannels = in;
        f.outChannels = out;
        f.inRes = f.outRes = 24;
    }
    // Alternate setting and interface number of an alternate; -1/-1 for none.
    static std::pair<int, int> where (const QVInterfaceDescriptor* a)
    {
        return a ? std::pair<int, int> { a->interfaceNumber(), a->alternateSetting() } : std::pair<int, int> { -1, -1 };
    }
};

} // namespace

// Default rows fill only a zero channel count and only at high speed (R1 also at full speed);
// setting rows replace both counts, with their full-speed pair below high speed. Each result must be
// an alternate the device offers, so the chosen alternates carry the counts.
TEST_F (ConfigurationChoice, ChannelCountsByIdentityAndSpeed)
{
    struct Case
    {
        DeviceIdRow id;
        bool highSpeed;
        uint32_t storedIn, storedOut;
        uint32_t in, out;
        uint32_t width = 24;
    } cases[] = {
        { kPlain, true, 4, 8, 4, 8 },
        { G::kMixerIfC, true, 2, 2, 6, 4 },
        { G::kMixerIfC, false, 8, 8, 2, 2 },
        { G::kPhonoIf, true, 2, 2, 6, 4 },
        { G::kMixerIfJ, true, 2, 2, 4, 4 },
        { G::kMixerIfJ, false, 6, 4, 2, 2 },
        { G::kMixerIfF, true, 2, 2, 4, 4 },
        { kR43, true, 2, 2, 4, 4 },
        { G::kMixerIfH, false, 8, 8, 2, 2 },
        { G::kMixerIfL, true, 8, 8, 2, 2 },
        { G::kMixerIfGDevices[0], true, 2, 2, 16, 4 },
        { G::kMixerIfGDevices[2], true, 2, 2, 16, 4 },
        { G::kMixerIfGDevices[1], false, 16, 4, 2, 2 },
        { G::kMixerIfK, true, 2, 4, 16, 2 },
        { G::kMixerIfM, true, 4, 2, 2, 4 },
        { G::kMixerIfM, false, 4, 4, 2, 2 },
        { G::kComboIfB, true, 4, 4, 2, 2 },
        { G::kComboIfC, true, 2, 2, 6, 4 },
        { G::kComboIfD, true, 2, 2, 10, 4 },
        { G::kComboIfD, false, 10, 4, 2, 2 },
        { G::kHighRateIf, false, 6, 4, 2, 2 },
        { G::kDjMixerA, true, 0, 0, 8, 10 },
        { G::kDjMixerA, true, 2, 0, 2, 10 },
        { G::kDjMixerA, false, 2, 2, 2, 2 },
        { G::kDjMixerB, true, 0, 0, 10, 10 },
        { G::kDjMixerC, true, 0, 4, 10, 4 },
        { G::kNexvaDevice, true, 0, 0, 16, 16 },
        { G::kNoInt8If, true, 0, 0, 8, 8 },
        { kR1, false, 0, 0, 16, 16 },
        // Chip-family rows run 32 bits on interfaces 2 (input) and 1 (output).
        { G::kKvb20QuadDevices[0], false, 2, 2, 4, 4, 32 },
        { G::kKvb20QuadDevices[12], true, 8, 8, 4, 4, 32 },
        { G::kKvb20StereoDevices[1], true, 8, 8, 2, 2, 32 },
        { { G::kVendorGroupA, 0x0110 }, true, 2, 2, 4, 2, 32 },
        { { G::kVendorGroupA, 0x0112 }, true, 2, 2, 16, 16, 32 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (name (c.id, c.highSpeed));
        be (c.id, c.highSpeed, 0, c.storedIn, c.storedOut);
        ASSERT_TRUE (d->findInterfacesInConfig());
        const StreamFormat& f = d->settings().streamFormat();
        EXPECT_EQ (f.inChannels, c.in);
        EXPECT_EQ (f.outChannels, c.out);
        EXPECT_EQ (f.inRes, c.width);
        EXPECT_EQ (f.outRes, c.width);
        ASSERT_NE (d->m_pcInInterface, nullptr);
        ASSERT_NE (d->m_pcOutInterface, nullptr);
        EXPECT_EQ (d->m_pcInInterface->channelCount(), c.in);
        EXPECT_EQ (d->m_pcOutInterface->channelCount(), c.out);
    }
}

// The vendor interface: the MIDI streaming interface (ComboIfA: the one below it), else the vendor
// interface, else alternate 1 of interface 0 for devices with their control channel there; dropped for
// the rows that never take one and for chip-family members without a bulk or regular MIDI channel. Two rows and ZeroDigitalIf take their input at alternate 1 of
// interface 1 whatever the format.
TEST_F (ConfigurationChoice, VendorInterfaceAndFixedInputAlternate)
{
    const std::pair<int, int> none { -1, -1 }, zeroAlt1 { 0, 1 }, midi { 5, 0 }, vendor { 4, 0 };
    struct Case
    {
        DeviceIdRow id;
        bool highSpeed;
        uint32_t config;
        std::pair<int, int> vendorAt;
        std::pair<int, int> inputAt; // {-1, -1}: not checked
    } cases[] = {
        { kPlain, true, 0, none, none },
        { kPlain, true, 1, midi, none },
        { G::kComboIfADevices[0], true, 1, vendor, none },
        { G::kComboIfADevices[1], false, 1, vendor, none },
        // Chip-family members whose control channel is neither bulk nor regular MIDI drop theirs.
        { G::kMixerIfC, true, 0, none, none },
        { G::kMixerIfC, true, 1, none, none },
        { G::kMixerIfGDevices[1], false, 0, none, none },
        { G::kComboIfB, true, 0, zeroAlt1, none },
        { G::kComboIfD, false, 0, zeroAlt1, none },
        { G::kPhonoIf, true, 0, zeroAlt1, none },
        { kR43, true, 0, zeroAlt1, none },
        { kBulkStreaming, true, 0, zeroAlt1, none },
        { kBulkStreaming, false, 0, none, none },
        { G::kMixerIfA, true, 0, none, none },
        { G::kZeroDigitalIf, true, 0, zeroAlt1, { 1, 1 } },
        { kR41, false, 0, zeroAlt1, { 1, 1 } },
        { kR44, true, 1, none, none },
        { kR1, true, 1, none, none },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (name (c.id, c.highSpeed) + " config " + std::to_string (c.config));
        be (c.id, c.highSpeed, c.config, 2, 2);
        ASSERT_TRUE (d->findInterfacesInConfig());
        EXPECT_EQ (where (d->mVendorInterface), c.vendorAt);
        if (c.inputAt != none)
        {
            EXPECT_EQ (where (d->m_pcInInterface), c.inputAt);
        }
    }
    // ComboIfA takes its 4-channel input on interface 10.
    be (G::kComboIfADevices[1], true, 1, 4, 2);
    ASSERT_TRUE (d->findInterfacesInConfig());
    EXPECT_EQ (where (d->m_pcInInterface), std::make_pair (10, 1));
    be (G::kComboIfADevices[1], true, 1, 2, 2);
    ASSERT_TRUE (d->findInterfacesInConfig());
    EXPECT_EQ (where (d->m_pcInInterface).first, 1);
    // ZeroDigitalIf runs 4 input channels at high speed, yet its input stays at alternate 1 (2 channels).
    be (G::kZeroDigitalIf, true, 0, 2, 2);
    ASSERT_TRUE (d->findInterfacesInConfig());
    EXPECT_EQ (d->settings().streamFormat().inChannels, 4u);
    EXPECT_EQ (where (d->m_pcInInterface), std::make_pair (1, 1));
}

// An interface runs one alternate: a device whose vendor interface is alternate 1 of interface 0 and
// whose output runs another alternate of it selects interface 0 once, at the output's alternate.
TEST_F (ConfigurationChoice, SharedInterfaceIsSelectedOnce)
{
    be (G::kComboIfC, true, 0, 2, 2);
    ASSERT_EQ (kd->configureDevice (false), STATUS_SUCCESS);
    std::vector<std::pair<int, int>> zero;
    for (const std::pair<int, int>& s : model->selection())
        if (s.first == 0)
            zero.push_back (s);
    ASSERT_EQ (zero.size(), 1u);
    EXPECT_EQ (zero[0].second, 2); // the 4-channel output alternate
}

// A format the device does not offer (12 inputs) falls back to the row's complete set of rate,
// channels and widths.
TEST_F (ConfigurationChoice, FallbackRowsWhenTheStoredFormatIsNotOffered)
{
    struct Case
    {
        DeviceIdRow id;
        bool highSpeed;
        uint32_t storedIn, storedOut;
        uint32_t rate, in, out;
    } cases[] = {
        { G::kMirrorOutIf, true, 12, 8, 44100, 16, 8 }, { G::kNoInt8If, true, 12, 8, 48000, 8, 8 },
        { G::kDjMixerA, true, 12, 10, 44100, 8, 10 },   { G::kDjMixerB, true, 12, 10, 44100, 10, 10 },
        { G::kDjMixerC, true, 12, 10, 44100, 10, 10 },  { kR1, false, 12, 16, 48000, 16, 16 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (name (c.id, c.highSpeed));
        be (c.id, c.highSpeed, 0, c.storedIn, c.storedOut);
        ASSERT_TRUE (d->findInterfacesInConfig());
        const StreamFormat& f = d->settings().streamFormat();
        EXPECT_EQ (f.rate, c.rate);
        EXPECT_EQ (f.inChannels, c.in);
        EXPECT_EQ (f.outChannels, c.out);
        EXPECT_EQ (f.inRes, 24u);
        EXPECT_EQ (f.outRes, 24u);
        ASSERT_NE (d->m_pcInInterface, nullptr);
        ASSERT_NE (d->m_pcOutInterface, nullptr);
        EXPECT_EQ (d->m_pcInInterface->channelCount(), c.in);
        EXPECT_EQ (d->m_pcOutInterface->channelCount(), c.out);
    }
}

namespace
{
// A device whose two configurations have 16-bit alternates of 6, 10 and 16 channels at 44100 Hz only,
// on interface 0 (output) and 1 (input): neither the interface search's own 2/2 at 16 bits nor a
// fallback row finds a format on it, only the last-resort search.
class SixteenBitDevice : public TwoConfigurationDevice
{
public:
    std::vector<uint8_t> configurationDescriptor (uint8_t index) const override
    {
        if (index > 1)
            return {};
        static const uint8_t kChannels[] = { 6, 10, 16 };
        DescriptorBuilder b (3, uint8_t (index + 1));
        for (uint8_t number : { uint8_t (0), uint8_t (1) })
        {
            b.interface (number, 0, 0, 1, 2);
            uint8_t alternate = 1;
            for (uint8_t channels : kChannels)
                b.interface (number, alternate++, 1, 1, 2)
                    .uac1General (1, 1)
                    .uac1Format (channels, 2, 16, { 44100 })
                    .endpoint (number == 1 ? 0x82 : 0x01, 0x05, 1023, 1, true)
                    .classEndpoint (0, 0, 0);
        }
        b.interface (3, 0, 0, 1, 1);
        return b.finish();
    }
};

class ConfigurationSearch : public ::testing::Test
{
protected:
    UsbDriverRig rig;
    QVDevice* d = nullptr;
    std::shared_ptr<SixteenBitDevice> model = std::make_shared<SixteenBitDevice>();

    void SetUp() override
    {
        ASSERT_EQ (rig.load(), STATUS_SUCCESS);
        const int port = rig.bus().attach (model, "0000000000000001");
        QVKernelDevice* kd = rig.waitForNewKernelDevice (port, nullptr);
        ASSERT_NE (kd, nullptr);
        d = kd->device();
        ASSERT_NE (d, nullptr);
    }
};
} // namespace

// The search maximum of the row (8/8 without one) bounds a search from the maximum down in steps of
// 2, inputs outermost, at 44100 Hz and 16 bits.
TEST_F (ConfigurationSearch, TheLastResortStartsAtTheRowsMaximum)
{
    struct Case
    {
        DeviceIdRow id;
        uint32_t in, out;
    } cases[] = {
        // Rows whose fallback counts the device lacks; a device without a row searches from 8/8.
        { kPlain, 6, 6 },
        { G::kMirrorOutIf, 16, 6 },
        { G::kDjMixerA, 6, 10 },
        { G::kNoInt8If, 6, 6 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (name (c.id, true));
        d->settings().mIdentity = UsbDeviceId (c.id.vendor, c.id.product, 0x0100);
        d->quirks().init (c.id.vendor, c.id.product, 0x0100);
        d->quirks().highSpeed = 1;
        StreamFormat& f = d->settings().streamFormat();
        f.uConfiguration = 0;
        f.rate = 48000;
        f.inChannels = f.outChannels = 12;
        f.inRes = f.outRes = 24;
        ASSERT_TRUE (d->findInterfacesInConfig());
        const StreamFormat& found = d->settings().streamFormat();
        EXPECT_EQ (found.rate, 44100u);
        EXPECT_EQ (found.inChannels, c.in);
        EXPECT_EQ (found.outChannels, c.out);
        EXPECT_EQ (found.inRes, 16u);
        EXPECT_EQ (found.outRes, 16u);
        ASSERT_NE (d->m_pcInInterface, nullptr);
        ASSERT_NE (d->m_pcOutInterface, nullptr);
        EXPECT_EQ (d->m_pcInInterface->channelCount(), c.in);
        EXPECT_EQ (d->m_pcOutInterface->channelCount(), c.out);
    }
}
