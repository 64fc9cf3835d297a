// The field recorder: its product numbers decode into its format, it runs in its second
// configuration, and with float alternates it streams float samples copied as they are.
#include "DescriptorBuilder.h"
#include "QVDevice.h"
#include "UsbDriverRig.h"

#include "usbdriver/AudioSM.h"
#include "usbdriver/DeviceGroups.h"

#include "kernel/Simulation.h"
#include "usb/UsbBus.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace G = UsbDeviceGroups;

namespace
{

std::string hex (uint16_t product)
{
    char text[8];
    std::snprintf (text, sizeof text, "%04X", unsigned (product));
    return text;
}

TEST (FieldRecorderConfig, ProductNumbersDecodeIntoTheFormat)
{
    struct Case
    {
        uint16_t product;
        bool accepted;
        int32_t rate = 0, inputs = 0, outputs = 0;
    } cases[] = {
        { 0x0210, true, 0, 12, 4 },
        { 0x021A, true, 0, 12, 4 },
        { 0x0203, true, 0, 6, 2 },
        { 0x0204, true, 0, 6, 2 },
        { 0x0206, true, 0, 8, 4 },
        { 0x0207, true, 0, 8, 4 },
        { 0x0220, true, 44100, 12, 4 },
        { 0x0233, true, 48000, 6, 2 },
        { 0x0247, true, 96000, 8, 4 },
        { 0x024A, true, 96000, 12, 4 },
        { 0x0226, true, 44100, 8, 4 },
        { 0x0200, false }, // rate digit 0 with the 12-channel block
        { 0x020A, false }, // likewise
        { 0x0213, false }, // rate digit 1 with a small block
        { 0x0250, false }, // unknown rate digit
        { 0x0201, false }, // unknown channel block
        { 0x0205, false }, //
        { 0x022F, false }, //
        { 0x0330, false }, // the known series 3 is refused
        { 0x0310, false }, //
        { 0x0130, false }, // other series
        { 0x1230, false }, // product numbers from 4096 on
        { 0xF230, false }, //
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (hex (c.product));
        FieldRecorderFormat record { 7, 7, { 7, 7, 7, 7 }, { 7, 7, 7, 7 } };
        const FieldRecorderFormat before = record;
        const UsbDeviceId id (G::kVendorFieldRecorder, c.product, 0x0100);
        EXPECT_EQ (FieldRecorderConfig::parse (id, &record), c.accepted);
        EXPECT_EQ (QVDevice::isFieldRecorder (id), c.accepted);
        if (!c.accepted)
        {
            EXPECT_EQ (record.rate, before.rate); // a refused product leaves the record alone
            EXPECT_EQ (record.input.channels, before.input.channels);
            continue;
        }
        EXPECT_EQ (record.rate, c.rate);
        EXPECT_EQ (record.input.channels, c.inputs);
        EXPECT_EQ (record.output.channels, c.outputs);
        EXPECT_EQ (record.input.alternate, c.inputs);
        EXPECT_EQ (record.output.alternate, c.outputs);
        EXPECT_EQ (record.input.bits, 24);
        EXPECT_EQ (record.output.bits, 24);
        EXPECT_EQ (record.input.isFloat, 0);
        EXPECT_EQ (record.output.isFloat, 0);
    }
    // The scheme belongs to the recorder's maker only.
    EXPECT_FALSE (QVDevice::isFieldRecorder (UsbDeviceId (VENDOR_DURNAVEL, 0x0230, 0)));
    EXPECT_FALSE (QVDevice::isFieldRecorder (UsbDeviceId (G::kVendorOtherC1, 0x0230, 0)));
}

// Configuration 1 (value 1) carries a plain stereo output; configuration 2 (value 2) the recorder's
// streams: interface 1 out, interface 2 in, each with a 24-bit alternate numbered by its channel
// count and, for the float model, a 32-bit float alternate.
class RecorderModel : public usb::UsbDeviceModel
{
public:
    // `floats`: bit 0 the input, bit 1 the output has a float alternate.
    RecorderModel (uint16_t product, uint8_t inputs, uint8_t outputs, int floats, bool withSecond)
        : mProduct (product), mInputs (inputs), mOutputs (outputs), mFloats (floats), mSecond (withSecond)
    {
    }
    bool highSpeed() const override { return true; }
    std::vector<uint8_t> deviceDescriptor() const override
    {
        return deviceDescriptorBytes (G::kVendorFieldRecorder, mProduct, mSecond ? 2 : 1);
    }
    std::vector<uint8_t> configurationDescriptor (uint8_t index) const override
    {
        if (index == 0)
        {
            DescriptorBuilder b (2, 1);
            b.interface (0, 0, 0, 1, 1);
            b.interface (1, 0, 0, 1, 2);
            b.interface (1, 1, 1, 1, 2).uac1General (1, 1).uac1Format (2, 2, 16, { 44100, 48000 }).endpoint (0x01, 0x05, 192, 1, true);
            return b.finish();
        }
        if (index != 1 || !mSecond)
            return {};
        DescriptorBuilder b (3, 2);
        b.interface (0, 0, 0, 1, 1);
        auto side = [&] (uint8_t number, uint8_t endpoint, uint8_t channels, uint8_t floatAlternate, bool withFloat)
        {
            b.interface (number, 0, 0, 1, 2);
            b.interface (number, channels, 1, 1, 2)
                .uac1General (1, 1)
                .uac1Format (channels, 3, 24, { 44100, 48000, 96000 })
                .endpoint (endpoint, 0x05, 1023, 1, true);
            if (withFloat)
                b.interface (number, floatAlternate, 1, 1, 2)
                    .uac1General (1, 3)
                    .uac1Format (channels, 4, 32, { 44100, 48000, 96000 })
                    .endpoint (endpoint, 0x05, 1023, 1, true);
        };
        side (1, 0x01, mOutputs, 7, (mFloats & 2) != 0);
        side (2, 0x82, mInputs, 9, (mFloats & 1) != 0);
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
    uint16_t mProduct;
    uint8_t mInputs, mOutputs;
    int mFloats;
    bool mSecond;
};

class FieldRecorder : public ::testing::Test
{
protected:
    UsbDriverRig rig;
    int port = -1;

    void SetUp() override { ASSERT_EQ (rig.load(), STATUS_SUCCESS); }
    QVDevice* attach (std::shared_ptr<RecorderModel> model)
    {
        port = rig.bus().attach (model, "0000000000000001");
        QVKernelDevice* kd = rig.waitForNewKernelDevice (port, nullptr);
        return kd ? kd->device() : nullptr;
    }
    static std::pair<int, int> where (const QVInterfaceDescriptor* a)
    {
        return a ? std::pair<int, int> { a->interfaceNumber(), a->alternateSetting() } : std::pair<int, int> { -1, -1 };
    }
};

} // namespace

// The record comes from the product number and the found alternates; the stream format, the chosen
// alternates, the client-mix routines and the stream state's float flag follow it.
TEST_F (FieldRecorder, RunsItsSecondConfigurationInTheRecordedFormat)
{
    struct Case
    {
        uint16_t product;
        uint8_t inputs, outputs;
        int floats; // bit 0 input, bit 1 output
        uint32_t rate;
        uint32_t inBits, outBits;
        std::pair<int, int> inAt, outAt;
    } cases[] = {
        { 0x0230, 12, 4, 0, 48000, 24, 24, { 2, 12 }, { 1, 4 } },
        { 0x0243, 6, 2, 0, 96000, 24, 24, { 2, 6 }, { 1, 2 } },
        { 0x0236, 8, 4, 3, 48000, 32, 32, { 2, 9 }, { 1, 7 } },
        // Float on one side only: the other side keeps its 24-bit integer alternate.
        { 0x0223, 6, 2, 2, 44100, 24, 32, { 2, 6 }, { 1, 7 } },
        { 0x024A, 12, 4, 1, 96000, 32, 24, { 2, 9 }, { 1, 4 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (hex (c.product));
        const bool floatMode = c.floats != 0;
        kernel::sim::clearDebugLines();
        QVDevice* d = attach (std::make_shared<RecorderModel> (c.product, c.inputs, c.outputs, c.floats, true));
        ASSERT_NE (d, nullptr);
        ASSERT_TRUE (d->isFieldRecorder());
        const FieldRecorderFormat& r = d->fieldRecorderFormat();
        EXPECT_EQ (r.rate, int32_t (c.rate));
        EXPECT_EQ (r.input.channels, c.inputs);
        EXPECT_EQ (r.output.channels, c.outputs);
        EXPECT_EQ (r.input.bits, int32_t (c.inBits));
        EXPECT_EQ (r.output.bits, int32_t (c.outBits));
        EXPECT_EQ (r.input.isFloat, c.floats & 1);
        EXPECT_EQ (r.output.isFloat, (c.floats >> 1) & 1);
        EXPECT_EQ (d->isFieldRecorderFloatMode(), floatMode);

        const StreamFormat& f = d->streamFormat();
        EXPECT_EQ (f.uConfiguration, 1u);
        EXPECT_EQ (f.rate, c.rate);
        EXPECT_EQ (f.inChannels, c.inputs);
        EXPECT_EQ (f.outChannels, c.outputs);
        EXPECT_EQ (f.inRes, c.inBits);
        EXPECT_EQ (f.outRes, c.outBits);
        EXPECT_EQ (where (d->m_pcInInterface), c.inAt);
        EXPECT_EQ (where (d->m_pcOutInterface), c.outAt);
        EXPECT_EQ (kernel::sim::countDebugLines ("use config #1"), 1u);
        EXPECT_EQ (kernel::sim::countDebugLines ("QVDevice::findInterfacesInConfig using float format"), floatMode ? 1u : 0u);

        d->chooseMixRoutines();
        if (floatMode)
        {
            EXPECT_EQ (d->mPfnAudioInt32Copy, &audioInt32CopySet);
            EXPECT_EQ (d->mPfnMixFinish, nullptr);
            EXPECT_EQ (kernel::sim::countDebugLines ("QVDevice::resumeStreaming assign mPfnAudioInt32Copy to audioInt32CopySet"), 1u);
        }
        else
        {
            EXPECT_EQ (d->mPfnAudioInt32Copy, &audioInt32CopyShift8);
            EXPECT_EQ (d->mPfnMixFinish, &audioInt32ClipShift8);
        }
        StreamSettings state {};
        d->readStreamState (state);
        EXPECT_EQ (state.floatSamples, floatMode ? 1 : 0);
        EXPECT_EQ (state.channels.inChannels, c.inputs);
        rig.detach (port);
    }
}

// Without its second configuration the recorder is not started: the search fails with its error.
TEST_F (FieldRecorder, WithoutSecondConfigurationTheSearchFails)
{
    kernel::sim::clearDebugLines();
    port = rig.bus().attach (std::make_shared<RecorderModel> (0x0230, 12, 4, 0, false), "0000000000000001");
    for (int i = 0; i < 5000 && kernel::sim::countDebugLines ("ERROR: FieldRecorder without config #1") == 0; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    EXPECT_GE (kernel::sim::countDebugLines ("ERROR: FieldRecorder without config #1"), 1u);
    EXPECT_EQ (kernel::sim::countDebugLines ("use config #1"), kernel::sim::countDebugLines ("ERROR: FieldRecorder without config #1"));
    EXPECT_EQ (rig.waitForNewKernelDevice (port, nullptr, 200), nullptr); // never started
}
