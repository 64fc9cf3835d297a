// The set-up after configuration on the rig for other makers' interfaces: the high-rate interface's
// layouts and output converter per speed and rate, the interface that takes its rate again, the new
// rate without a restart, and the bulk audio slots bound by the configuration.
#include "DescriptorBuilder.h"
#include "MidiSubDevice.h"
#include "QVDevice.h"
#include "QVKernelDevice.h"
#include "UsbDriverRig.h"

#include "usbdriver/DeviceGroups.h"

#include "codecs/IsoConverters.h"
#include "kernel/Simulation.h"
#include "usb/UsbBus.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace sim = kernel::sim;
namespace G = UsbDeviceGroups;

namespace
{

// A class-compliant interface of a given identity and speed: control interface 0, output streaming
// on interface 1 and input on interface 2, each with a 6 x 24 bit alternate 1 and a 2 x 24 bit
// alternate 2 at 44100 to 192000 Hz. It accepts every class and vendor request (IN requests read
// zeros) and records them.
class StreamingInterface : public usb::UsbDeviceModel
{
public:
    static constexpr uint8_t kOutEndpoint = 0x01, kInEndpoint = 0x81;

    StreamingInterface (DeviceIdRow id, bool highSpeed) : id (id), high (highSpeed) {}

    bool highSpeed() const override { return high; }
    std::vector<uint8_t> deviceDescriptor() const override { return deviceDescriptorBytes (id.vendor, id.product, 1, 1, 2); }
    std::vector<uint8_t> configurationDescriptor (uint8_t index) const override
    {
        if (index != 0)
            return {};
        DescriptorBuilder b (3);
        b.interface (0, 0, 0, 1, 1);
        for (uint8_t number : { uint8_t (1), uint8_t (2) })
        {
            const uint8_t endpoint = number == 1 ? kOutEndpoint : kInEndpoint;
            const uint8_t attributes = number == 1 ? 0x09 : 0x05;
            b.interface (number, 0, 0, 1, 2);
            b.interface (number, 1, 1, 1, 2)
                .uac1General (1, 1)
                .uac1Format (6, 3, 24, { 44100, 48000, 96000, 176400, 192000 })
                .endpoint (endpoint, attributes, 1000, 1, true)
                .classEndpoint (1, 0, 0);
            b.interface (number, 2, 1, 1, 2)
                .uac1General (1, 1)
                .uac1Format (2, 3, 24, { 44100, 48000, 96000, 176400, 192000 })
                .endpoint (endpoint, attributes, 600, 1, true)
                .classEndpoint (1, 0, 0);
        }
        return b.finish();
    }
    std::vector<uint8_t> stringDescriptor (uint8_t index, uint16_t) const override
    {
        if (index == 1)
            return { 10, 3, 'A', 0, 'c', 0, 'm', 0, 'e', 0 };
        return {};
    }
    std::optional<size_t> controlRequest (const usb::SetupPacket& s, uint8_t* data) override
    {
        std::lock_guard<std::mutex> lock (mutex);
        Request r { s, {} };
        const bool in = (s.bmRequestType & usb::kDirectionIn) != 0;
        if (!in && s.wLength)
            r.data.assign (data, data + s.wLength);
        requests.push_back (r);
        if (in)
            std::fill (data, data + s.wLength, uint8_t (0));
        return s.wLength;
    }
    std::optional<size_t> in (uint8_t, uint64_t, uint8_t*, size_t) override { return std::nullopt; }
    bool out (uint8_t, uint64_t, const uint8_t*, size_t) override { return false; }

    struct Request
    {
        usb::SetupPacket setup;
        std::vector<uint8_t> data;
    };
    std::vector<Request> takeRequests()
    {
        std::lock_guard<std::mutex> lock (mutex);
        return std::exchange (requests, {});
    }

private:
    const DeviceIdRow id;
    const bool high;
    std::mutex mutex;
    std::vector<Request> requests;
};

// The class SET_CUR sampling-frequency requests among `requests`, as (endpoint, rate).
std::vector<std::pair<uint32_t, uint32_t>> rateRequests (const std::vector<StreamingInterface::Request>& requests)
{
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const auto& r : requests)
        if (r.setup.bmRequestType == 0x22 && r.setup.bRequest == 1 && r.setup.wValue == 0x0100 && r.data.size() == 3)
            out.push_back ({ r.setup.wIndex, uint32_t (r.data[0] | r.data[1] << 8 | r.data[2] << 16) });
    return out;
}

// Vendor OUT requests of one number, as their first data byte.
std::vector<uint32_t> vendorWrites (const std::vector<StreamingInterface::Request>& requests, uint8_t request)
{
    std::vector<uint32_t> out;
    for (const auto& r : requests)
        if (r.setup.bmRequestType == 0x40 && r.setup.bRequest == request && !r.data.empty())
            out.push_back (r.data[0]);
    return out;
}

struct ConfigurationSetUp : ::testing::Test
{
    UsbDriverRig rig;
    int port = 0;
    QVKernelDevice* kd = nullptr;
    QVDevice* d = nullptr;
    std::shared_ptr<StreamingInterface> model;

    void SetUp() override { ASSERT_EQ (rig.load(), STATUS_SUCCESS); }
    void TearDown() override { EXPECT_EQ (rig.unload(), 0u); }

    void plug (DeviceIdRow id, bool highSpeed)
    {
        model = std::make_shared<StreamingInterface> (id, highSpeed);
        port = rig.bus().attach (model, "0000000000000001");
        kd = rig.waitForNewKernelDevice (port, nullptr);
        ASSERT_NE (kd, nullptr);
        d = kd->device();
        ASSERT_NE (d, nullptr);
    }
    void unplug()
    {
        ASSERT_TRUE (rig.detach (port));
        d = nullptr;
        kd = nullptr;
    }
    // A new format, applied as a client's request is: the device is configured again.
    void changeFormat (uint32_t rate, uint32_t in, uint32_t out)
    {
        StreamFormat w = d->streamFormat();
        w.rate = rate;
        w.inChannels = in;
        w.outChannels = out;
        w.inRes = w.outRes = 24;
        d->setChannels (w);
        kd = rig.kernelDevice (port);
        ASSERT_NE (kd, nullptr);
        d = kd->device();
    }
    CCHAR stackSize() const { return CCHAR (kd->lowerDriver()->StackSize + 1); }
};

} // namespace

// The high-rate interface runs 6/6 at high speed (2/2 at full speed); at 176400 Hz and above its six
// client output channels go to four device channels through the mapping converter, and the output
// packets follow the four-channel layout. Below that rate, at full speed and on other devices the
// stream keeps its own layout.
TEST_F (ConfigurationSetUp, HighRateInterfaceSendsFourOfSixOutputsAtHighRates)
{
    const DeviceIdRow other { VENDOR_DURNAVEL, 0x0297 };
    struct Case
    {
        DeviceIdRow id;
        bool highSpeed;
        uint32_t rate;
        uint32_t channels;      // format in and out
        uint32_t deviceOutputs; // device channels of the output layout
        bool mapped;            // usbEncode24_6to4, else usbEncode24
    } cases[] = {
        { G::kHighRateIf, true, 192000, 6, 4, true },   { G::kHighRateIf, true, 176400, 6, 4, true },
        { G::kHighRateIf, true, 96000, 6, 6, false },   { G::kHighRateIf, false, 48000, 2, 2, false },
        { G::kHighRateIf, false, 192000, 2, 2, false }, { other, true, 192000, 6, 6, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.id.product) + (c.highSpeed ? " high speed " : " full speed ") + std::to_string (c.rate));
        plug (c.id, c.highSpeed);
        sim::clearDebugLines();
        // The client asks for 4/4: the high-rate interface's own channel counts replace it.
        const uint32_t asked = c.id.product == G::kHighRateIf.product ? 4 : 6;
        changeFormat (c.rate, asked, asked);
        const StreamFormat& f = d->streamFormat();
        EXPECT_EQ (f.rate, c.rate);
        EXPECT_EQ (f.inChannels, c.channels);
        EXPECT_EQ (f.outChannels, c.channels);
        EXPECT_EQ (f.outRes, 24u);
        EXPECT_EQ (d->mIns.deviceChannels, c.channels);
        EXPECT_EQ (d->mIns.mSWChannels, c.channels);
        EXPECT_EQ (d->mOuts.deviceChannels, c.deviceOutputs);
        EXPECT_EQ (d->mOuts.mSWChannels, c.channels);
        EXPECT_EQ (d->mIsoOutEncoder, c.mapped ? &usbEncode24_6to4 : &usbEncode24);
        EXPECT_EQ (d->mIsoInDecoder, &usbDecode24);
        EXPECT_EQ (sim::hasDebugLine ("QVDevice::configure HighRateIf 4 channel out only"), c.mapped);
        d->configureFramePatterns();
        EXPECT_EQ (d->mFramePattern.mOutputFrameBytes, 3 * c.deviceOutputs);
        unplug();
    }
}

// The interface that takes its rate again: every configuration ends with the current rate set on
// the input and then the output endpoint, and the stored rate stays. Other devices get no rate from
// the configuration.
TEST_F (ConfigurationSetUp, RateIsSetAgainAfterEachConfiguration)
{
    struct Case
    {
        DeviceIdRow id;
        bool reapplies;
    } cases[] = { { G::kRateReapplyIf, true }, { { G::kVendorOtherC2, 0x0B51 }, false } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.id.product);
        plug (c.id, false);
        const uint32_t rate = d->streamFormat().rate;
        ASSERT_NE (rate, 0u);
        model->takeRequests();
        d->configure (stackSize());
        const auto sent = rateRequests (model->takeRequests());
        if (c.reapplies)
        {
            const std::vector<std::pair<uint32_t, uint32_t>> want = { { StreamingInterface::kInEndpoint, rate },
                                                                      { StreamingInterface::kOutEndpoint, rate } };
            EXPECT_EQ (sent, want);
            EXPECT_EQ (d->mFramePattern.mFramesPerMs, rate / 1000);
        }
        else
            EXPECT_TRUE (sent.empty());
        EXPECT_EQ (d->streamFormat().rate, rate);
        unplug();
    }
}

// A new rate without a restart: both endpoints take it, the frame pattern follows it, and the
// interface that keeps its rate in a register gets the rate's code (none for rates without one).
TEST_F (ConfigurationSetUp, NewRateWithoutRestart)
{
    plug (G::kRateRegisterIf, false);
    struct Case
    {
        uint32_t rate;
        std::vector<uint32_t> codes;
    } cases[] = { { 48000, { 192 } }, { 44100, { 193 } }, { 32000, { 194 } }, { 96000, {} } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.rate);
        model->takeRequests();
        d->setDeviceFrequency (c.rate);
        const auto requests = model->takeRequests();
        EXPECT_EQ (vendorWrites (requests, 1), c.codes);
        const std::vector<std::pair<uint32_t, uint32_t>> want = { { StreamingInterface::kInEndpoint, c.rate },
                                                                  { StreamingInterface::kOutEndpoint, c.rate } };
        EXPECT_EQ (rateRequests (requests), want);
        EXPECT_EQ (d->streamFormat().rate, c.rate);
        EXPECT_EQ (d->mFramePattern.mFramesPerMs, c.rate / 1000);
    }
    unplug();

    // Other devices take the rate without a register write.
    plug ({ G::kVendorOtherC2, 0x0B51 }, false);
    model->takeRequests();
    d->setDeviceFrequency (48000);
    const auto requests = model->takeRequests();
    EXPECT_TRUE (vendorWrites (requests, 1).empty());
    EXPECT_EQ (rateRequests (requests).size(), 2u);
    unplug();
}

// The standby interface follows its alternates: a client file that opens wakes it (state byte 3 to
// interface 6), the last one to close and every configuration put it to standby (byte 0). Other
// devices get no such request.
TEST_F (ConfigurationSetUp, StandbyInterfaceSleepsAndWakesWithItsAlternates)
{
    constexpr uint32_t kClient = 5151;
    struct Case
    {
        DeviceIdRow id;
        bool standby;
    } cases[] = { { G::kStandbyIf, true }, { { G::kVendorOtherC2, 0x0B51 }, false } };
    auto standbyBytes = [this]
    {
        std::vector<uint32_t> out;
        for (const auto& r : model->takeRequests())
            if (r.setup.bmRequestType == 0x41 && r.setup.bRequest == 1 && r.setup.wValue == 0 && r.setup.wIndex == 6 && r.data.size() == 1)
                out.push_back (r.data[0]);
        return out;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.id.product);
        plug (c.id, false);
        const std::vector<uint32_t> none, asleep { 0 }, awake { 3 };
        model->takeRequests();
        d->configure (stackSize());
        EXPECT_EQ (standbyBytes(), c.standby ? asleep : none);
        PFILE_OBJECT file = nullptr;
        {
            sim::ScopedProcess p (kClient);
            ASSERT_EQ (rig.open (port, "\\IO_ASIO", &file), STATUS_SUCCESS);
        }
        EXPECT_EQ (standbyBytes(), c.standby ? awake : none);
        {
            sim::ScopedProcess p (kClient);
            rig.close (file);
        }
        sim::closeProcessHandles (kClient);
        EXPECT_EQ (standbyBytes(), c.standby ? asleep : none);
        unplug();
    }
}

// The codec registers loaded by the configuration follow the device's codec count, nothing at all
// without a codec chip. The configuration at the plug stored the defaults beside the stored register,
// so every codec's registers come in register order.
TEST_F (ConfigurationSetUp, CodecRegistersFollowTheCodecCount)
{
    rig.setDword ("WM8776_1", "21", 3);
    plug (G::kPhonoIf, false);
    struct Case
    {
        int32_t codecs;
        std::vector<std::pair<uint32_t, uint32_t>> writes; // (wIndex, register) in order
    } cases[] = {
        { 0, {} },
        { 1, { { 258, 7 }, { 258, 21 }, { 258, 22 } } },
        { 2, { { 258, 7 }, { 258, 21 }, { 258, 22 }, { 262, 7 }, { 262, 21 }, { 262, 22 } } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.codecs);
        d->settings().mQuirks.codecCount = c.codecs;
        model->takeRequests();
        d->configure (stackSize());
        std::vector<std::pair<uint32_t, uint32_t>> writes;
        for (const auto& r : model->takeRequests())
            if (r.setup.bmRequestType == 0x40 && r.setup.bRequest == 65 && (r.setup.wIndex == 258 || r.setup.wIndex == 262))
                writes.push_back ({ r.setup.wIndex, uint32_t (r.setup.wValue >> 9) });
        EXPECT_EQ (writes, c.writes);
        QVDevice::WM8776Request r { 0, 21, 0 };
        EXPECT_EQ (d->WM8776Get (r), c.codecs ? STATUS_SUCCESS : STATUS_INVALID_PARAMETER);
        EXPECT_EQ (r.value, c.codecs ? 3 : 0);
    }
    unplug();
}

// The configuration binds the 8 + 8 bulk audio slots to the bulk pipes, with request packets for the
// stack below plus one, before any stream starts; a device without bulk pipes leaves them unbound.
TEST (BulkSlotSetUp, ConfigurationBindsTheBulkSlots)
{
    UsbDriverRig rig;
    ASSERT_EQ (rig.load(), STATUS_SUCCESS);
    struct Case
    {
        const char* instrument;
        bool bulk;
    } cases[] = { { "kvbbulk", true }, { "korrim", false } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.instrument);
        const int port = rig.attach (c.instrument);
        QVKernelDevice* kd = rig.kernelDevice (port);
        ASSERT_NE (kd, nullptr);
        QVDevice& d = *kd->device();
        EXPECT_FALSE (d.mStreamingStarted);
        ASSERT_EQ (d.mBulkInPipe != nullptr && d.m_pcBulkOutPipe != nullptr, c.bulk);
        const CCHAR stack = CCHAR (kd->lowerDriver()->StackSize + 1);
        for (int i = 0; i < QVDevice::kBulkAudioSlots; ++i)
            for (const BulkAudioRB* slot : { &d.mBulkInSlots[i], &d.mBulkOutSlots[i] })
            {
                const bool input = slot == &d.mBulkInSlots[i];
                if (!c.bulk)
                {
                    EXPECT_EQ (slot->irp(), nullptr) << i;
                    continue;
                }
                EXPECT_EQ (slot->pipe(), input ? d.mBulkInPipe : d.m_pcBulkOutPipe) << i;
                ASSERT_NE (slot->irp(), nullptr) << i;
                EXPECT_EQ (slot->irp()->StackCount, stack) << i;
                EXPECT_EQ (slot->data(), nullptr) << i; // armed only when the stream starts
            }
        EXPECT_TRUE (rig.detach (port));
    }
    EXPECT_EQ (rig.unload(), 0u);
}

// The configuration chooses the converters and the input routing of the identity: the keyboard's
// swapped pairs both ways, the big-endian interface's byte order both ways, the plain converters
// elsewhere.
TEST_F (ConfigurationSetUp, ConfigurationChoosesTheConvertersOfTheIdentity)
{
    struct Case
    {
        DeviceIdRow id;
        IsoConverter encoder, decoder;
        uint32_t routingMode;
        bool swapped;
    } cases[] = {
        { G::kKeyboardIfDevices[0], &usbEncode24STD_Swap, &usbDecode24, ChannelRouting::kRemap, true },
        { G::kKeyboardIfDevices[1], &usbEncode24STD_Swap, &usbDecode24, ChannelRouting::kRemap, true },
        { G::kBe24IfDevices[1], &usbEncode24_HML, &usbDecode24_HML, ChannelRouting::kNone, false },
        { { VENDOR_DURNAVEL, 0x0297 }, &usbEncode24, &usbDecode24, ChannelRouting::kNone, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.id.vendor) + ":" + std::to_string (c.id.product));
        plug (c.id, false);
        changeFormat (48000, 2, 2);
        EXPECT_EQ (d->streamFormat().outRes, 24u);
        EXPECT_EQ (d->mIsoOutEncoder, c.encoder);
        EXPECT_EQ (d->mIsoInDecoder, c.decoder);
        const ChannelRouting& in = d->routing (true);
        EXPECT_EQ (in.mode, c.routingMode);
        EXPECT_EQ (in.channels, 2u);
        EXPECT_EQ (in.map[0], c.swapped ? 1u : 0u);
        EXPECT_EQ (in.map[1], c.swapped ? 0u : 1u);
        unplug();
    }
}

// A bulk-streaming device carries its control channel on interface 0: at high speed alternate 1 of
// it becomes the vendor interface, so the device gets its MIDI child on interface 0, while the control
// channel keeps the audio output's endpoint 4.
TEST (BulkSlotSetUp, BulkStreamingDeviceTakesItsVendorInterfaceOnInterfaceZero)
{
    UsbDriverRig rig;
    ASSERT_EQ (rig.load(), STATUS_SUCCESS);
    const int port = rig.attach ("kvbbulk");
    QVKernelDevice* kd = rig.kernelDevice (port);
    ASSERT_NE (kd, nullptr);
    QVDevice& d = *kd->device();
    ASSERT_TRUE (d.isUsb2Device());
    ASSERT_NE (d.mVendorInterface, nullptr);
    EXPECT_EQ (d.mVendorInterface->interfaceNumber(), 0);
    EXPECT_EQ (d.mVendorInterface->alternateSetting(), 1);
    auto* child = static_cast<MidiSubDevice*> (kd->midiSubDevice());
    ASSERT_NE (child, nullptr);
    EXPECT_STREQ (child->mHardwareId, "USB\\VID_2B72&PID_0319&MI_00");
    EXPECT_EQ (d.mAj.interface(), d.m_pcOutInterface);
    ASSERT_NE (d.mAj.outPipe(), nullptr);
    EXPECT_EQ (d.mAj.outPipe()->endpointAddress() & 0x0F, 4);
    EXPECT_TRUE (rig.detach (port));
    EXPECT_EQ (rig.unload(), 0u);
}

namespace
{

// A bulk-streaming device: interface 0 alternate 1 with a bulk audio OUT endpoint 2, an interrupt OUT
// endpoint 3 of a given size and a bulk endpoint 4; interface 1 alternate 1 with a bulk IN endpoint 1.
class BulkPairDevice : public usb::UsbDeviceModel
{
public:
    BulkPairDevice (DeviceIdRow id, uint16_t interruptOutSize) : id (id), interruptSize (interruptOutSize) {}
    bool highSpeed() const override { return true; }
    std::vector<uint8_t> deviceDescriptor() const override { return deviceDescriptorBytes (id.vendor, id.product); }
    std::vector<uint8_t> configurationDescriptor (uint8_t index) const override
    {
        if (index != 0)
            return {};
        DescriptorBuilder b (2);
        b.interface (0, 0, 0, 255, 0);
        b.interface (0, 1, 3, 255, 0).endpoint (0x02, 0x02, 512, 0).endpoint (0x03, 0x03, interruptSize, 1).endpoint (0x04, 0x02, 512, 0);
        b.interface (1, 0, 0, 255, 0);
        b.interface (1, 1, 1, 255, 0).endpoint (0x81, 0x02, 512, 0);
        return b.finish();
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

private:
    DeviceIdRow id;
    uint16_t interruptSize;
};

} // namespace

// The one bulk-streaming product with a 512-byte interrupt OUT endpoint sends its output there instead
// of over the bulk endpoint; the same product with another size, and other members, keep the bulk one.
TEST (BulkSlotSetUp, InterruptOutOf512BytesReplacesTheBulkOutput)
{
    UsbDriverRig rig;
    ASSERT_EQ (rig.load(), STATUS_SUCCESS);
    const struct Case
    {
        DeviceIdRow id;
        uint16_t interruptSize;
        bool interruptOutput;
    } cases[] = {
        { G::kInterruptOut512If, 512, true },
        { G::kInterruptOut512If, 64, false },
        { { VENDOR_DURNAVEL, 0x0315 }, 512, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.id.product) + " " + std::to_string (c.interruptSize));
        sim::clearDebugLines();
        const int port = rig.bus().attach (std::make_shared<BulkPairDevice> (c.id, c.interruptSize), "0000000000000001");
        QVKernelDevice* kd = rig.waitForNewKernelDevice (port, nullptr);
        ASSERT_NE (kd, nullptr);
        QVDevice& d = *kd->device();
        ASSERT_NE (d.mBulkInPipe, nullptr);
        if (c.interruptOutput)
        {
            EXPECT_EQ (d.m_pcBulkOutPipe, nullptr);
            ASSERT_NE (d.mInterruptAudioOutPipe, nullptr);
            EXPECT_EQ (d.mInterruptAudioOutPipe->endpointAddress(), 0x03);
            EXPECT_TRUE (sim::hasDebugLine ("IntEP found IF:0 alt:1 epAddr:3 id:3 maxpacket:512"));
        }
        else
        {
            ASSERT_NE (d.m_pcBulkOutPipe, nullptr);
            EXPECT_EQ (d.m_pcBulkOutPipe->endpointAddress(), 0x02);
            EXPECT_EQ (d.mInterruptAudioOutPipe, nullptr);
        }
        EXPECT_TRUE (rig.detach (port));
    }
    EXPECT_EQ (rig.unload(), 0u);
}
