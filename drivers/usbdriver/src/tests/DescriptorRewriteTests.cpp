#include "DescriptorBuilder.h"
#include "usbdescriptors.h"

#include "kernel/Simulation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{
const UsbDeviceId kOther (0x1234, 0x0001, 0x0100);

struct Parsed
{
    std::unique_ptr<QVConfigurationDescriptor> c { new QVConfigurationDescriptor() };
    explicit Parsed (const std::vector<uint8_t>& bytes) { EXPECT_TRUE (c->parse (bytes.data(), uint32_t (bytes.size()), kOther)); }
    QVInterfaceDescriptor* interface (int index) { return c->interfaceAt (index); }
};

// One vendor-specific interface with alternates 1..count, each with an isochronous IN endpoint.
std::vector<uint8_t> vendorInterface (int count)
{
    DescriptorBuilder b (1);
    b.interface (0, 0, 0, 255, 0);
    for (int a = 1; a <= count; ++a)
        b.interface (0, uint8_t (a), 1, 255, 0).endpoint (0x81, 5, uint16_t (100 + a), 1);
    return b.finish();
}

AlternateInfo describe (QVInterfaceDescriptor* f)
{
    AlternateInfo a;
    f->describeAlternate (a);
    return a;
}
} // namespace

TEST (DescriptorRewrites, BuiltFormatsAndRates)
{
    Parsed p (vendorInterface (2));
    QVInterfaceDescriptor* a1 = p.interface (0)->findAlternate (1);
    a1->makeAudioStreaming();
    a1->genInit (2, 24, false);
    a1->addFrequency (44100);
    a1->addFrequency (48000);
    a1->addFrequency (16000);
    const uint8_t built[14] = { 14, 0x24, 2, 1, 2, 3, 24, 2, 0x44, 0xAC, 0x00, 0x80, 0xBB, 0x00 };
    EXPECT_EQ (std::memcmp (a1->builtFormat(), built, sizeof (built)), 0);
    const uint8_t general[7] = { 7, 0x24, 1, 0, 0, 1, 0 };
    EXPECT_EQ (std::memcmp (a1->uac1General(), general, 7), 0);
    AlternateInfo a = describe (a1);
    EXPECT_EQ (a.rateMask, 2u | 4u);
    EXPECT_EQ (a.bNrChannels, 2);
    EXPECT_EQ (a.bitResolution, 24);
    EXPECT_EQ (a.formatKind, kFormatKindPcm);
    EXPECT_TRUE (a1->isAudioStreaming());
    EXPECT_TRUE (a1->hasCapabilities (48000, 2, 24, false));

    // Width codes of the built format; float only at 32 bits.
    const std::pair<uint32_t, uint8_t> widths[] = { { 32, 4 }, { 24, 3 }, { 16, 2 }, { 8, 1 }, { 20, 1 } };
    for (auto [bits, subframe] : widths)
    {
        a1->genInit (1, bits, false);
        EXPECT_EQ (a1->builtFormat()[5], subframe) << bits;
        EXPECT_EQ (a1->builtFormat()[7], 0) << bits;
    }
    kernel::sim::clearDebugLines();
    a1->genInit (2, 24, true);
    EXPECT_TRUE (
        kernel::sim::hasDebugLine ("Error: QVInterfaceDescriptor::genInit parameter mismatch numBits:24 bFloat:1. assume integer"));
    EXPECT_EQ (a1->uac1General()[5], 1);
    a1->genInit (2, 32, true);
    EXPECT_EQ (a1->uac1General()[5], 3);
    a1->addFrequencies (SampleRateMask (126));
    EXPECT_TRUE (a1->hasCapabilities (192000, 2, 32, true));
    EXPECT_EQ (describe (a1).rateMask, 126u);

    // At most 255 rates fit the built descriptor.
    a1->genInit (2, 16, false);
    for (int i = 0; i < 300; ++i)
        a1->addFrequency (48000);
    EXPECT_EQ (a1->builtFormat()[7], 255);
    EXPECT_EQ (a1->builtFormat()[0], uint8_t (8 + 3 * 255));
    EXPECT_EQ (describe (a1).rateMask, 0u); // bLength 773 does not fit in a byte: no rates are taken
}

TEST (DescriptorRewrites, ClearFrequency)
{
    DescriptorBuilder b (1);
    b.interface (0, 0, 0, 1, 2);
    b.interface (0, 1, 1, 1, 2).uac1General (1, 1).uac1Format (2, 3, 24, { 44100, 48000 }).endpoint (0x81, 5, 300, 1, true);
    b.interface (0, 2, 1, 1, 2).uac2General (1, 1, 2).uac2Format (3, 24).endpoint (0x81, 5, 300, 1, true);
    Parsed p (b.finish());
    QVInterfaceDescriptor* uac1 = p.interface (0)->findAlternate (1);
    QVInterfaceDescriptor* uac2 = p.interface (0)->findAlternate (2);
    const std::vector<uint8_t> before (p.c->data(), p.c->data() + p.c->length());

    kernel::sim::clearDebugLines();
    EXPECT_FALSE (uac2->clearFrequency (48000));
    EXPECT_TRUE (kernel::sim::hasDebugLine ("QVInterfaceDescriptor::clearFrequency not implemented for audio class 2"));
    EXPECT_EQ (std::vector<uint8_t> (p.c->data(), p.c->data() + p.c->length()), before);

    EXPECT_FALSE (uac1->clearFrequency (96000));
    EXPECT_TRUE (uac1->clearFrequency (48000));
    EXPECT_TRUE (kernel::sim::hasDebugLine ("Usb::AudioClass1::Type1FormatTypeDescriptor::clearFrequency remove samplerate:48000"));
    const uint8_t* f = uac1->uac1Format();
    EXPECT_EQ (f[0], 14);
    EXPECT_EQ (f[7], 2);
    EXPECT_EQ (f[8] | f[9] << 8 | f[10] << 16, 44100);
    EXPECT_EQ (f[11] | f[12] << 8 | f[13] << 16, 0);
    EXPECT_EQ (describe (uac1).rateMask, 2u);
    EXPECT_FALSE (p.interface (0)->clearFrequency (44100)); // alternate 0 has no format

    uac1->setChannelCount (6);
    uac2->setChannelCount (4);
    EXPECT_EQ (uac1->channelCount(), 6);
    EXPECT_EQ (uac2->channelCount(), 4);
}

TEST (DescriptorRewrites, SelectAlternateAndRelabel)
{
    Parsed p (vendorInterface (3));
    QVInterfaceDescriptor* f = p.interface (0);
    kernel::sim::clearDebugLines();
    QVInterfaceDescriptor* chosen = f->selectAlternate (2);
    ASSERT_NE (chosen, nullptr);
    EXPECT_EQ (chosen->alternateSetting(), 2);
    EXPECT_EQ (kernel::sim::countDebugLines ("clear alt:"), 2u);
    EXPECT_TRUE (kernel::sim::hasDebugLine ("clear alt:1 of interface:0"));
    EXPECT_TRUE (kernel::sim::hasDebugLine ("clear alt:3 of interface:0"));
    EXPECT_EQ (f->alternateCount(), 3);
    EXPECT_TRUE (f->alternateAt (0)->isCleared());
    EXPECT_TRUE (f->alternateAt (2)->isCleared());
    EXPECT_EQ (f->findAlternate (1), nullptr);
    EXPECT_EQ (f->findAlternate (0), f);

    EXPECT_FALSE (f->isAudioStreaming());
    f->makeAudioStreaming();
    EXPECT_TRUE (f->isAudioStreaming());
    EXPECT_EQ (p.c->data()[9 + 5], 1); // written into the copy
    EXPECT_EQ (p.c->data()[9 + 6], 2);
    kernel::sim::clearDebugLines();
    f->alternateAt (0)->makeAudioStreaming();
    EXPECT_TRUE (kernel::sim::hasDebugLine ("ERROR QVInterfaceDescriptor::makeAudioStreaming: no descriptor"));
    EXPECT_TRUE (f->hasIsocInAlternate());
    EXPECT_EQ (p.c->findIsocInInterface(), f);
    EXPECT_EQ (f->selectAlternate (9), nullptr);
    EXPECT_FALSE (f->hasIsocInAlternate());
}
