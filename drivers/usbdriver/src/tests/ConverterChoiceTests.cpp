// The choice of the isochronous output encoder, the input decoder and the input post-processing
// (routing, masks, RIAA filters) per identity, bus speed, stream format and device mode. One device
// on the rig takes each identity in turn: the choices read only the identity, the quirk record, the
// stream format, the device options, the mixer status word and the routing records.
#include "QVDevice.h"
#include "UsbDriverRig.h"

#include "usbdriver/DeviceGroups.h"

#include "codecs/IsoConverters.h"
#include "kernel/Simulation.h"
#include "usb/UsbBus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace sim = kernel::sim;
namespace G = UsbDeviceGroups;

namespace
{

// A vendor interface that accepts every request; IN requests read zeros.
class PlainDevice : public usb::UsbDeviceModel
{
public:
    // The simulated device is full speed throughout. The tests pick the speed through the quirk
    // record instead, in be().
    bool highSpeed() const override { return false; }
    std::vector<uint8_t> deviceDescriptor() const override
    {
        // A USB 2.00 device descriptor with 64-byte control packets, vendor 0x1234, product
        // 0x0007, release 0x0100, no string indexes and one configuration. The 16-bit fields are
        // low byte first, and the ids match kPlain.
        return { 18, 1, 0x00, 0x02, 0, 0, 0, 64, 0x34, 0x12, 0x07, 0x00, 0x00, 0x01, 0, 0, 0, 1 };
    }
    std::vector<uint8_t> configurationDescriptor (uint8_t index) const override
    {
        if (index != 0)
            return {};
        // A 9-byte configuration descriptor followed by one 9-byte interface descriptor, 18 bytes
        // in total. The interface is vendor specific (class 255) and has no endpoints, so tests
        // that need a pipe put a pointer into the device themselves.
        return { 9, 2, 18, 0, 1, 1, 0, 0x80, 50, 9, 4, 0, 0, 0, 255, 0, 0, 0 };
    }
    std::vector<uint8_t> stringDescriptor (uint8_t, uint16_t) const override { return {}; }
    std::optional<size_t> controlRequest (const usb::SetupPacket& s, uint8_t* data) override
    {
        // Bit 0x80 of bmRequestType marks device-to-host requests, so only a write of request 73
        // is recorded.
        if (s.bRequest == 73 && !(s.bmRequestType & 0x80))
            inputSelect = int (s.wValue);
        if (s.bmRequestType & 0x80)
        {
            // Answers the full length asked for, so a driver read succeeds and sees zeros.
            std::memset (data, 0, s.wLength);
            return s.wLength;
        }
        return 0;
    }
    std::optional<size_t> in (uint8_t, uint64_t, uint8_t*, size_t) override { return std::nullopt; }
    bool out (uint8_t, uint64_t, const uint8_t*, size_t) override { return false; }

    // -1 cannot come from a request, since wValue is an unsigned 16-bit field. It therefore means
    // that nothing has been written since the last reset.
    std::atomic<int> inputSelect { -1 }; // the last input-select byte written
};

// The ids PlainDevice reports. The tables below use it as the device without special rows, which
// gets the default choices.
const DeviceIdRow kPlain { 0x1234, 0x0007 };
// The second member of its group, so the tables also catch a choice that compares with the first
// member alone.
const DeviceIdRow kKeyboard2 = G::kKeyboardIfDevices[1];
const DeviceIdRow kBe24Second = G::kBe24IfDevices[1];

std::string name (const DeviceIdRow& id)
{
    char text[16];
    std::snprintf (text, sizeof text, "%04X:%04X", unsigned (id.vendor), unsigned (id.product));
    return text;
}

// A test calls be() to take an identity, format() to set the stream, changes single fields if
// needed, then calls a choose method and reads the members it set. be() leaves the stream format
// alone, so format() has to be called as well before a choice that depends on it.
class ConverterChoice : public ::testing::Test
{
protected:
    UsbDriverRig rig;
    int port = 0;
    QVDevice* d = nullptr;
    UsbDeviceId original;
    std::shared_ptr<PlainDevice> model = std::make_shared<PlainDevice>();

    void SetUp() override
    {
        ASSERT_EQ (rig.load(), STATUS_SUCCESS);
        // The driver must be loaded before the device is attached, and the wait returns its kernel
        // device once the driver has created one. The test body needs d, so failures here are
        // fatal.
        port = rig.bus().attach (model, "0000000000000001");
        QVKernelDevice* kd = rig.waitForNewKernelDevice (port, nullptr);
        ASSERT_NE (kd, nullptr);
        d = kd->device();
        ASSERT_NE (d, nullptr);
        // Kept so that TearDown() can give the device back the identity it was attached with.
        original = d->identity();
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown() even after a fatal failure in SetUp(), when there may be no
        // device yet.
        if (!d)
            return;
        // The rig is destroyed after this, and by then the driver should see the device it was
        // started with.
        be (DeviceIdRow { original.idVendor, original.idProduct }, false);
        // Tests point these members at pipe objects on their own stack, which are gone by now, so
        // no such pointer may stay behind.
        d->mBulkInPipe = d->mInterruptAudioInPipe = d->mInterruptAudioOutPipe = nullptr;
    }

    // The device as `id` with its quirk rows, at the given bus speed, in a neutral mode.
    void be (const DeviceIdRow& id, bool highSpeed)
    {
        d->settings().mIdentity = UsbDeviceId (id.vendor, id.product, 0x0100);
        // The quirk record is filled for the new ids first and the speed set afterwards, so the
        // speed asked for stands whatever init() stored.
        d->quirks().init (id.vendor, id.product, 0x0100);
        d->quirks().highSpeed = highSpeed ? 1 : 0;
        // The neutral mode: no status bits, a wIndex of 12 (0x0C) with the stereo mix bit 0x40
        // clear, no digital input locked, and each channel routed to itself. A test that wants
        // another mode has to set it after calling be().
        d->mMixerIfStatus = 0;
        d->deviceOptions().mixerIfEWIndex = 12;
        d->deviceOptions().digitalRate = 0;
        d->routing (false).setIdentity();
        d->routing (true).setIdentity();
    }
    void format (uint32_t rate, uint32_t inChannels, uint32_t inRes, uint32_t outChannels, uint32_t outRes)
    {
        StreamFormat& f = d->settings().streamFormat();
        f.rate = rate;
        f.inChannels = inChannels;
        f.inRes = inRes;
        f.outChannels = outChannels;
        f.outRes = outRes;
    }
};

} // namespace

// Output encoders: the 16-bit reorder, the routing rows of three mixer members (by the first two
// output routing entries), the mapping rows of the mixer members in their modes, the high-rate
// row, then the per-device byte-order overrides.
TEST_F (ConverterChoice, OutputEncoderByIdentitySpeedFormatAndMode)
{
    // The first five rows give the defaults: 16 bits has its own encoder, 20 and 24 share one, 32
    // has its own, and 8 bits finds none. The rows after them are exceptions by identity, most of
    // them limited to high speed and 24 bits.
    struct Case
    {
        DeviceIdRow id;
        bool highSpeed;
        uint32_t rate, channels, res;
        // With both bits set (0x18), MixerIfA takes the stereo mix encoder 6to2: stereo mix is
        // decided before six-channel output. With neither bit it falls to four channels and 6to4.
        uint16_t status; // mixer status word: 0x10 stereo mix, 0x08 six-channel output
        // 0x4C is the neutral 0x0C with bit 0x40 added. MixerIfE follows this bit and ignores the
        // status word, while MixerIfA does the reverse, as their rows with the other field set
        // show.
        uint16_t wIndex; // MIXERIFE_WINDEX: 0x40 stereo mix
        // Just the pairs 0,0 and 1,0 and 1,1 have a routing encoder. The identity pair 0,1 and a
        // pair such as 2,3 keep the default, and so do full speed and 16 bits.
        uint32_t map0, map1;
        // A null encoder is a valid expectation, for a width that has none. The byte-order
        // overrides replace the 24-bit encoder, so kBe24Second at 20 bits keeps usbEncode24
        // although 20 and 24 bits share it by default.
        IsoConverter expected;
        // The debug line the choice must print. Null means the row makes no statement about the
        // log, not that the log must be empty.
        const char* log;
    } cases[] = {
        { kPlain, true, 48000, 2, 16, 0, 12, 0, 1, usbEncode16, nullptr },
        { kPlain, true, 48000, 2, 20, 0, 12, 0, 1, usbEncode24, nullptr },
        { kPlain, true, 48000, 2, 24, 0, 12, 0, 1, usbEncode24, nullptr },
        { kPlain, true, 48000, 2, 32, 0, 12, 0, 1, usbEncode32, nullptr },
        { kPlain, true, 48000, 2, 8, 0, 12, 0, 1, nullptr, nullptr },
        { G::kReorder16If, false, 48000, 8, 16, 0, 12, 0, 1, usbEncode16EvenOdd, nullptr },
        { G::kReorder16If, false, 48000, 8, 24, 0, 12, 0, 1, usbEncode24, nullptr },
        // Routing rows at high speed.
        { G::kMixerIfF, true, 48000, 4, 24, 0, 12, 0, 0, usbEncode24Route00, nullptr },
        { G::kMixerIfF, true, 48000, 4, 24, 0, 12, 1, 0, usbEncode24Route10, nullptr },
        { G::kMixerIfF, true, 48000, 4, 24, 0, 12, 1, 1, usbEncode24Route11, nullptr },
        { G::kMixerIfF, true, 48000, 4, 24, 0, 12, 0, 1, usbEncode24, nullptr },
        { G::kMixerIfF, true, 48000, 4, 24, 0, 12, 2, 3, usbEncode24, nullptr },
        { G::kMixerIfF, false, 48000, 2, 24, 0, 12, 0, 0, usbEncode24, nullptr },
        { G::kMixerIfF, true, 48000, 4, 16, 0, 12, 1, 0, usbEncode16, nullptr },
        { G::kMixerIfC, true, 48000, 4, 24, 0, 12, 1, 0, usbEncode24Route10, nullptr },
        { G::kMixerIfM, true, 48000, 4, 24, 0, 12, 1, 1, usbEncode24Route11, nullptr },
        { G::kMixerIfM, true, 48000, 4, 24, 0, 12, 0, 0, usbEncode24Route00, nullptr },
        { G::kMixerIfGDevices[0], true, 48000, 4, 24, 0, 12, 0, 0, usbEncode24, nullptr },
        // The DSP mixer members.
        { G::kMixerIfA, true, 48000, 6, 24, 0x10, 12, 0, 1, usbEncode24_6to2, "...2 channel out mode - use mapping converter" },
        { G::kMixerIfA, true, 48000, 6, 24, 0x18, 12, 0, 1, usbEncode24_6to2, "...2 channel out mode - use mapping converter" },
        { G::kMixerIfA, true, 48000, 6, 24, 0x08, 12, 0, 1, usbEncode24, "...6 channel out mode - use default converter" },
        { G::kMixerIfA, true, 48000, 6, 24, 0, 12, 0, 1, usbEncode24_6to4, "...4 channel out mode - use mapping converter" },
        { G::kMixerIfA, true, 48000, 6, 24, 0, 0x4C, 0, 1, usbEncode24_6to4, nullptr },
        { G::kMixerIfA, false, 48000, 2, 24, 0x10, 12, 0, 1, usbEncode24, nullptr },
        { G::kMixerIfE, true, 48000, 4, 24, 0, 0x4C, 0, 1, usbEncode24_4to2, "...2 channel out mode - use mapping converter" },
        { G::kMixerIfE, true, 48000, 4, 24, 0, 12, 0, 1, usbEncode24, "...4 channel out mode - use default converter" },
        { G::kMixerIfE, true, 48000, 4, 24, 0x10, 12, 0, 1, usbEncode24, nullptr },
        { G::kMixerIfE, false, 48000, 2, 24, 0, 0x4C, 0, 1, usbEncode24, nullptr },
        { G::kMixerIfD, true, 48000, 4, 24, 0, 0x4C, 0, 1, usbEncode24, nullptr },
        { G::kMixerIfB, true, 48000, 6, 24, 0x10, 12, 0, 1, usbEncode24, nullptr },
        // High rates on the high-rate interface.
        { G::kHighRateIf, true, 192000, 6, 24, 0, 12, 0, 1, usbEncode24_6to4, nullptr },
        { G::kHighRateIf, true, 96000, 6, 24, 0, 12, 0, 1, usbEncode24, nullptr },
        // Overrides of the 24-bit choice, at either speed.
        { G::kKeyboardIfDevices[0], false, 44100, 2, 24, 0, 12, 0, 1, usbEncode24STD_Swap, "mIsoOutEncoder = usbEncode24STD_Swap;" },
        { kKeyboard2, true, 44100, 4, 24, 0, 12, 0, 1, usbEncode24STD_Swap, "mIsoOutEncoder = usbEncode24STD_Swap;" },
        { kKeyboard2, true, 44100, 2, 16, 0, 12, 0, 1, usbEncode16, nullptr },
        { G::kBe24IfDevices[0], false, 48000, 2, 24, 0, 12, 0, 1, usbEncode24_HML, nullptr },
        { kBe24Second, true, 48000, 2, 24, 0, 12, 0, 1, usbEncode24_HML, nullptr },
        { kBe24Second, true, 48000, 2, 20, 0, 12, 0, 1, usbEncode24, nullptr },
        { G::kMonoIf, false, 48000, 1, 24, 0, 12, 0, 1, usbEncode24_HLM, nullptr },
        { G::kMonoIf, false, 48000, 2, 24, 0, 12, 0, 1, usbEncode24, nullptr },
        { G::kMonoIf, false, 48000, 1, 16, 0, 12, 0, 1, usbEncode16, nullptr },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (name (c.id) + (c.highSpeed ? " high speed " : " full speed ") + std::to_string (c.rate) + " " +
                      std::to_string (c.channels) + "x" + std::to_string (c.res) + " map " + std::to_string (c.map0) + "," +
                      std::to_string (c.map1));
        be (c.id, c.highSpeed);
        // The input side is held at 24 bits, and only the output width varies from row to row.
        format (c.rate, c.channels, 24, c.channels, c.res);
        // These fields are set after be(), which resets them all to the neutral mode.
        d->mMixerIfStatus = c.status;
        d->deviceOptions().mixerIfEWIndex = c.wIndex;
        d->routing (false).map[0] = c.map0;
        d->routing (false).map[1] = c.map1;
        // No row expects this encoder, so a choice that leaves the member untouched fails,
        // including the 8-bit row, where null has to be stored.
        d->mIsoOutEncoder = usbEncode32Msb;
        // Without this, a line printed for an earlier row could satisfy the check for this one.
        sim::clearDebugLines();
        d->chooseIsoOutEncoder();
        EXPECT_EQ (d->mIsoOutEncoder, c.expected);
        if (c.log != nullptr)
        {
            EXPECT_TRUE (sim::hasDebugLine (c.log));
        }
    }
}

// A client's change of an output routing entry chooses the encoder again.
TEST_F (ConverterChoice, OutputRoutingChangeChoosesTheEncoderAgain)
{
    be (G::kMixerIfF, true);
    format (48000, 4, 24, 4, 24);
    d->chooseIsoOutEncoder();
    // be() left the identity routing 0,1, which has no routing encoder, so the starting point is
    // the default.
    EXPECT_EQ (d->mIsoOutEncoder, usbEncode24);
    DispatchRecord r {};
    r.setCommand (EPT_SetRouting);
    // The record holds the direction at offset 4, the entry to change at 8 and its new source at
    // 12. The same record is used twice, so the direction stays set for the second call.
    r.setU32 (4, 0); // output
    r.setU32 (8, 0); // entry 0
    r.setU32 (12, 1);
    EXPECT_EQ (d->onDispatch (r), STATUS_SUCCESS);
    // The first request turned the map 0,1 into 1,1, and this one makes it 1,0.
    r.setU32 (8, 1);
    r.setU32 (12, 0);
    EXPECT_EQ (d->onDispatch (r), STATUS_SUCCESS);
    // The test does not call chooseIsoOutEncoder() after the requests, so the new encoder must
    // come from the dispatch itself.
    EXPECT_EQ (d->mIsoOutEncoder, usbEncode24Route10);
}

// Input decoders: the byte-order rows, then the mixer members in their modes; the mixer's decoder
// rows hold at either speed.
TEST_F (ConverterChoice, InputDecoderByIdentityFormatAndMode)
{
    struct Case
    {
        DeviceIdRow id;
        bool highSpeed;
        uint32_t channels, res;
        // status decides for MixerIfA and wIndex for MixerIfD and MixerIfE. For MixerIfA, 0x10
        // leaves two inputs on the wire (2to6), 0x08 leaves four because the output side takes six
        // (4to6), and 0 leaves all six and the default decoder.
        uint16_t status, wIndex;
        // The choice is not a mirror of the output side: MixerIfD in stereo mix maps its inputs
        // with 2to6 but keeps the default encoder, and MixerIfA maps its inputs even at full
        // speed, where its encoder stays the default.
        IsoConverter expected;
        const char* log;
    } cases[] = {
        { kPlain, false, 2, 16, 0, 12, usbDecode16, nullptr },
        { kPlain, false, 2, 20, 0, 12, usbDecode24, nullptr },
        { kPlain, false, 2, 24, 0, 12, usbDecode24, nullptr },
        { kPlain, false, 2, 32, 0, 12, usbDecode32, nullptr },
        { kPlain, false, 2, 0, 0, 12, nullptr, nullptr },
        { G::kBe24IfDevices[0], false, 2, 24, 0, 12, usbDecode24_HML, "choose usbDecode24_HML as input decoder" },
        { kBe24Second, true, 2, 24, 0, 12, usbDecode24_HML, "choose usbDecode24_HML as input decoder" },
        { kBe24Second, true, 2, 16, 0, 12, usbDecode16, nullptr },
        { G::kMonoIf, false, 1, 24, 0, 12, usbDecode24_HLM, nullptr },
        { G::kMonoIf, false, 2, 24, 0, 12, usbDecode24, nullptr },
        { G::kMixerIfA, true, 6, 24, 0x10, 12, usbDecode24_2to6, nullptr },
        { G::kMixerIfA, false, 6, 24, 0x10, 12, usbDecode24_2to6, nullptr },
        { G::kMixerIfA, true, 6, 24, 0x08, 12, usbDecode24_4to6, "...4 channel in mode - use default converter" },
        { G::kMixerIfA, true, 6, 24, 0, 12, usbDecode24, "...6 channel in mode - default converter" },
        { G::kMixerIfE, true, 4, 24, 0, 0x4C, usbDecode24_2to4, nullptr },
        { G::kMixerIfE, true, 4, 24, 0x10, 12, usbDecode24, nullptr },
        { G::kMixerIfD, true, 6, 24, 0, 0x4C, usbDecode24_2to6, "...stereo mix mode" },
        { G::kMixerIfD, true, 6, 24, 0, 12, usbDecode24, nullptr },
        { G::kMixerIfB, true, 6, 24, 0x10, 12, usbDecode24, nullptr },
        { G::kKeyboardIfDevices[0], false, 2, 24, 0, 12, usbDecode24, nullptr },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (name (c.id) + (c.highSpeed ? " high speed " : " full speed ") + std::to_string (c.channels) + "x" +
                      std::to_string (c.res) + " status " + std::to_string (c.status) + " wIndex " + std::to_string (c.wIndex));
        be (c.id, c.highSpeed);
        // The output format is the same for all rows, so a difference can only come from the input
        // side, the identity or the mode.
        format (48000, c.channels, c.res, 2, 24);
        d->mMixerIfStatus = c.status;
        d->deviceOptions().mixerIfEWIndex = c.wIndex;
        // A decoder that no row expects, so an unchanged member shows up as a failure.
        d->mIsoInDecoder = usbDecode32Msb;
        sim::clearDebugLines();
        d->chooseIsoInDecoder();
        EXPECT_EQ (d->mIsoInDecoder, c.expected);
        if (c.log != nullptr)
        {
            EXPECT_TRUE (sim::hasDebugLine (c.log));
        }
    }
}

// The mode tests: the status word for MixerIfA and MixerIfB, bit 0x40 of MIXERIFE_WINDEX for
// MixerIfD and MixerIfE, false for every other device.
TEST_F (ConverterChoice, StereoMixAndSixChannelModes)
{
    struct Case
    {
        DeviceIdRow id;
        // Each row sets both fields, often with the one that should not count pointing the other
        // way. MixerIfA with status 0x08 and wIndex 0x4C is not in stereo mix, because bit 0x40
        // means nothing for it.
        uint16_t status, wIndex;
        // The two answers are independent of each other: MixerIfB with status 0x18 is in both
        // modes at once.
        bool stereoMix, sixChannels;
    } cases[] = {
        { G::kMixerIfA, 0x10, 12, true, false },    { G::kMixerIfA, 0x08, 0x4C, false, true },  { G::kMixerIfB, 0x18, 12, true, true },
        { G::kMixerIfB, 0x00, 0x4C, false, false }, { G::kMixerIfD, 0x18, 12, false, false },   { G::kMixerIfD, 0x00, 0x40, true, false },
        { G::kMixerIfE, 0x00, 0x4C, true, false },  { G::kMixerIfE, 0x18, 0x0C, false, false }, { G::kMixerIfF, 0x18, 0x4C, false, false },
        { kPlain, 0x18, 0x4C, false, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (name (c.id) + " status " + std::to_string (c.status) + " wIndex " + std::to_string (c.wIndex));
        be (c.id, true);
        d->mMixerIfStatus = c.status;
        d->deviceOptions().mixerIfEWIndex = c.wIndex;
        EXPECT_EQ (d->isMixerIfStereoMixMode(), c.stereoMix);
        EXPECT_EQ (d->isMixerIf6ChannelOutMode(), c.sixChannels);
    }
}

// Input post-processing: the keyboard's swapped first inputs at either speed; at high speed the
// routing and masks of the mixer members and DJ mixers, the digital inputs silenced only while no
// digital input is locked (MixerIfG's last two inputs always).
TEST_F (ConverterChoice, InputRoutingAndMasksByIdentitySpeedAndLock)
{
    struct Case
    {
        DeviceIdRow id;
        bool highSpeed;
        // 0 means that no digital input is locked; a rate means that one is.
        uint32_t digitalRate;
        // With a digital lock MixerIfF stays in kRemapAndMask with nothing silenced, while the DJ
        // mixers drop back to kNone. The mode alone therefore does not tell whether a channel is
        // silenced.
        uint32_t mode;
        // The input channels whose mask must be 0. The others must be -1, which has all bits set
        // and so leaves a sample unchanged when combined with AND.
        std::set<int> zeroed;
        bool swapped;
        const char* log;
    } cases[] = {
        { kPlain, true, 0, ChannelRouting::kNone, {}, false, nullptr },
        { G::kKeyboardIfDevices[0], false, 0, ChannelRouting::kRemap, {}, true, nullptr },
        { kKeyboard2, true, 0, ChannelRouting::kRemap, {}, true, nullptr },
        { G::kMixerIfF, true, 0, ChannelRouting::kRemapAndMask, { 2, 3 }, false, "MixerIfF" },
        { G::kMixerIfF, true, 48000, ChannelRouting::kRemapAndMask, {}, false, "MixerIfF" },
        { G::kMixerIfF, false, 0, ChannelRouting::kNone, {}, false, nullptr },
        { G::kMixerIfC, true, 0, ChannelRouting::kRemapAndMask, { 4, 5 }, false, "MixerIfC" },
        { G::kMixerIfC, true, 44100, ChannelRouting::kRemapAndMask, {}, false, "MixerIfC" },
        { G::kDjMixerA, true, 0, ChannelRouting::kMask, { 6, 7 }, false, nullptr },
        { G::kDjMixerA, true, 96000, ChannelRouting::kNone, {}, false, nullptr },
        { G::kDjMixerA, false, 0, ChannelRouting::kNone, {}, false, nullptr },
        { G::kDjMixerB, true, 0, ChannelRouting::kMask, { 8, 9 }, false, nullptr },
        { G::kDjMixerC, true, 0, ChannelRouting::kMask, { 8, 9 }, false, nullptr },
        { G::kDjMixerC, true, 48000, ChannelRouting::kNone, {}, false, nullptr },
        { G::kMixerIfJ, true, 0, ChannelRouting::kMask, { 2, 3 }, false, "Zero Input On Digital" },
        { G::kZeroDigitalIf, true, 0, ChannelRouting::kMask, { 2, 3 }, false, "Zero Input On Digital" },
        { G::kMixerIfA, true, 0, ChannelRouting::kMask, { 2, 3 }, false, "Zero Input On Digital" },
        { G::kMixerIfE, true, 0, ChannelRouting::kMask, { 2, 3 }, false, "Zero Input On Digital" },
        { G::kMixerIfE, true, 48000, ChannelRouting::kNone, {}, false, nullptr },
        { G::kZeroDigitalIf, false, 0, ChannelRouting::kNone, {}, false, nullptr },
        { G::kMixerIfB, true, 0, ChannelRouting::kNone, {}, false, nullptr },
        { G::kMixerIfD, true, 0, ChannelRouting::kNone, {}, false, nullptr },
        { G::kMixerIfGDevices[0], true, 0, ChannelRouting::kMask, { 14, 15 }, false, "MixerIfG" },
        { G::kMixerIfGDevices[1], true, 48000, ChannelRouting::kMask, { 14, 15 }, false, "MixerIfG" },
        { G::kMixerIfGDevices[2], true, 0, ChannelRouting::kMask, { 14, 15 }, false, "MixerIfG" },
        { G::kMixerIfGDevices[2], false, 0, ChannelRouting::kNone, {}, false, nullptr },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (name (c.id) + (c.highSpeed ? " high speed" : " full speed") + " digital " + std::to_string (c.digitalRate));
        be (c.id, c.highSpeed);
        // Sixteen inputs, so that channels 14 and 15, which MixerIfG silences, are part of the
        // stream.
        format (48000, 16, 24, 4, 24);
        d->deviceOptions().digitalRate = c.digitalRate;
        // A record left from an earlier choice: every mask and the mode are chosen again.
        ChannelRouting& in = d->routing (true);
        // The stale values are the opposite of a plain result: a remapping mode, everything
        // silenced and two channels. A choice that skips a field leaves one of them visible.
        in.mode = ChannelRouting::kRemapAndMask;
        for (int32_t& m : in.mask)
            m = 0;
        in.channels = 2;
        sim::clearDebugLines();
        d->chooseInputPostProcessing();
        EXPECT_EQ (in.mode, c.mode);
        EXPECT_EQ (in.channels, 16u);
        // All kMaxChannels masks are checked, not just those in use, so a 0 left over beyond the
        // expected pair is found too.
        for (int i = 0; i < int (ChannelRouting::kMaxChannels); ++i)
            EXPECT_EQ (in.mask[i], c.zeroed.count (i) ? 0 : -1) << "mask " << i;
        // Swapped means that output 0 takes input 1 and output 1 takes input 0. From entry 2 on
        // the map is the identity for the keyboards as well.
        EXPECT_EQ (in.map[0], c.swapped ? 1u : 0u);
        EXPECT_EQ (in.map[1], c.swapped ? 0u : 1u);
        EXPECT_EQ (in.map[2], 2u);
        if (c.log != nullptr)
        {
            EXPECT_TRUE (sim::hasDebugLine (c.log));
        }
        // None of these devices is the phono interface, so no filter may appear whatever the
        // routing choice was.
        EXPECT_EQ (d->mRiaa[0], nullptr);
        EXPECT_EQ (d->mRiaa[1], nullptr);
    }
}

// The RIAA filters of the phono interface follow bit 1 of register 21 of each codec, at high speed
// only; each write that asks for it chooses again.
TEST_F (ConverterChoice, PhonoFiltersFollowRegister21)
{
    be (G::kPhonoIf, true);
    format (48000, 4, 24, 4, 24);
    d->chooseInputPostProcessing();
    EXPECT_EQ (d->mRiaa[0], nullptr); // register 21 not loaded
    EXPECT_EQ (d->mRiaa[1], nullptr);
    struct Step
    {
        // Bit 1 is the value 2, so 2, 3 and 0x1FF turn the filter on, and 1 and 0x1FD turn it off.
        uint32_t codec, value;
        // The state after the step, not the change it makes. Codec 0 keeps its value while codec 1
        // is written, so the second step expects both filters, and the fourth, which clears codec
        // 1 after codec 0 was cleared, expects none.
        bool filter0, filter1;
    } steps[] = {
        { 0, 2, true, false }, { 1, 3, true, true }, { 0, 1, false, true }, { 1, 0x1FD, false, false }, { 0, 0x1FF, true, false },
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE ("codec " + std::to_string (s.codec) + " value " + std::to_string (s.value));
        sim::clearDebugLines();
        // The last argument asks for a new choice. The write below that passes false leaves that
        // to an explicit call.
        EXPECT_EQ (d->WM8776Write (s.codec, 21, s.value, true), STATUS_SUCCESS);
        EXPECT_EQ (d->mRiaa[0] != nullptr, s.filter0);
        EXPECT_EQ (d->mRiaa[1] != nullptr, s.filter1);
        // mRiaaRun goes with mRiaa: both entries of a channel pair are set together and cleared
        // together.
        EXPECT_EQ (d->mRiaaRun[0] != nullptr, s.filter0);
        EXPECT_EQ (d->mRiaaRun[1] != nullptr, s.filter1);
        // Codec 0 covers inputs 1 and 2, codec 1 inputs 3 and 4. The line is printed at each
        // choice where the filter is on, not just when it turns on, as the log is cleared before
        // every step.
        EXPECT_EQ (sim::hasDebugLine ("RIAA filter channel 1+2"), s.filter0);
        EXPECT_EQ (sim::hasDebugLine ("RIAA filter channel 3+4"), s.filter1);
        // The filters do not show in the routing mode, so code that looks at the mode alone would
        // miss them.
        EXPECT_EQ (d->routing (true).mode, uint32_t (ChannelRouting::kNone));
    }
    // Both bits set: none at full speed, and none for another device with the same registers.
    ASSERT_EQ (d->WM8776Write (1, 21, 2, false), STATUS_SUCCESS);
    // The registers still ask for both filters, 0x1FF in codec 0 and 2 in codec 1, so only the
    // speed can account for the missing filters.
    d->quirks().highSpeed = 0;
    d->chooseInputPostProcessing();
    EXPECT_EQ (d->mRiaa[0], nullptr);
    EXPECT_EQ (d->mRiaa[1], nullptr);
    // Sets the identity directly instead of through be(), which would also build a new quirk
    // record. With the speed high again, the identity is what turns the filters off.
    d->settings().mIdentity = UsbDeviceId (G::kMixerIfC.vendor, G::kMixerIfC.product, 0x0100);
    d->quirks().highSpeed = 1;
    d->chooseInputPostProcessing();
    EXPECT_EQ (d->mRiaa[0], nullptr);
    EXPECT_EQ (d->mRiaa[1], nullptr);
}

// Bulk and interrupt output encoders: slots by channel count, the interrupt-layout slots and packet
// handler on the bulk-streaming devices with an interrupt output pipe, the 8-channel device that keeps
// the bulk layout, the DJ mixers' 10-channel slots and the block encoders of the 32-channel product.
TEST_F (ConverterChoice, DmaEncoderByIdentityChannelsAndPipe)
{
    using namespace InterruptOutHandlers;
    const DeviceIdRow bulkMember = G::kHighSpeedInterruptAudioDevices[0];
    // The block rows compare with these table entries. A null entry would turn the expected
    // encoder into "none found", so the test checks the table first.
    ASSERT_NE (DmaCodecTable.dmaEncodeBlock08, nullptr);
    const DmaEncoder block08 = DmaCodecTable.dmaEncodeBlock08, block16 = DmaCodecTable.dmaEncodeBlock16,
                     block32 = DmaCodecTable.dmaEncodeBlock32;
    struct Case
    {
        DeviceIdRow id;
        uint32_t channels;
        // A pipe does not always lead to the interrupt layout. On the plain device 4, 6, 12 and 14
        // channels ignore it, while 10 and 16 channels change slot and packet handler.
        bool interruptPipe;
        // Index into DmaCodecTable.encoders. The same channel count can lead to different slots:
        // six channels take slot 2, or 4 on a bulk-streaming member with an interrupt pipe.
        int32_t slot; // -1: see block
        // Used when slot is -1. If it is null as well, no encoder fits, as for 7 channels, and the
        // choice must report failure.
        DmaEncoder block;
        // writeControlTailDouble goes with the interrupt layout and writeNoControlTail with the
        // others. kNoInt8If with a pipe is the exception: it keeps the bulk slot 3 and ends on
        // writeControlTailSingle.
        Handler handler;
        const char* log;
    } cases[] = {
        { kPlain, 2, false, 0, nullptr, writeNoControlTail, nullptr },
        { kPlain, 4, true, 1, nullptr, writeNoControlTail, nullptr },
        { kPlain, 6, true, 2, nullptr, writeNoControlTail, nullptr },
        { bulkMember, 6, false, 2, nullptr, writeNoControlTail, nullptr },
        { bulkMember, 6, true, 4, nullptr, writeControlTailDouble, "6-channel interrupt board" },
        { bulkMember, 8, true, 5, nullptr, writeControlTailDouble, "8-channel interrupt board" },
        { bulkMember, 8, false, 3, nullptr, writeNoControlTail, nullptr },
        { G::kNoInt8If, 8, true, 3, nullptr, writeControlTailSingle, "ERROR chooseDMAEncoder" },
        { G::kNoInt8If, 8, false, 3, nullptr, writeNoControlTail, nullptr },
        { G::kMirrorOutIf, 8, false, 12, nullptr, writeNoControlTail, nullptr },
        { kPlain, 10, false, 8, nullptr, writeNoControlTail, nullptr },
        { kPlain, 10, true, 6, nullptr, writeControlTailDouble, "interrupt based 10-chout" },
        { G::kDjMixerA, 10, false, 16, nullptr, writeNoControlTail, nullptr },
        { G::kDjMixerA, 10, true, 17, nullptr, writeControlTailDouble, nullptr },
        { G::kDjMixerB, 10, true, 17, nullptr, writeControlTailDouble, nullptr },
        { G::kDjMixerB, 10, false, 16, nullptr, writeNoControlTail, nullptr },
        { G::kDjMixerC, 10, false, 8, nullptr, writeNoControlTail, nullptr },
        { G::kDjMixerA, 8, false, 3, nullptr, writeNoControlTail, nullptr },
        { kPlain, 12, true, 9, nullptr, writeNoControlTail, nullptr },
        { kPlain, 14, true, 10, nullptr, writeNoControlTail, nullptr },
        { kPlain, 16, false, 11, nullptr, writeNoControlTail, nullptr },
        { kPlain, 16, true, 7, nullptr, writeControlTailDouble, "interrupt based 16-chout" },
        { kPlain, 7, false, -1, nullptr, writeNoControlTail, "no suitable encoder found for channel count:7" },
        { kPlain, 0, false, -1, nullptr, writeNoControlTail, "no suitable encoder found for channel count:0" },
        { G::kNexvaDevice, 8, false, -1, block08, writeNoControlTail, "chooseDMAEncoder for PROD_DURNAVEL_NEXVA_i64_USB chan:8" },
        { G::kNexvaDevice, 16, true, -1, block16, writeNoControlTail, nullptr },
        { G::kNexvaDevice, 32, false, -1, block32, writeNoControlTail, nullptr },
        { G::kNexvaDevice, 2, false, -1, nullptr, writeNoControlTail, "no suitable encoder found for channel count:2" },
    };
    // An empty pipe is enough, since the choice depends on whether a pipe is present and not on
    // what it holds.
    UsbPipe pipe { nullptr };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (name (c.id) + " " + std::to_string (c.channels) + (c.interruptPipe ? " with" : " without") + " interrupt pipe");
        be (c.id, true);
        format (48000, 2, 24, c.channels, 24);
        d->mInterruptAudioOutPipe = c.interruptPipe ? &pipe : nullptr;
        // Most rows expect another handler, so they fail unless the choice replaces this one.
        d->mPfnInterruptOutHandler = writeControlTailSingle;
        sim::clearDebugLines();
        // Starts as false, so a successful choice has to set it to true itself.
        bool ok = false;
        d->chooseDMAEncoder (ok);
        // A slot of 0 or more is looked up in the table; otherwise the block encoder counts, which
        // is null for a failing row.
        const DmaEncoder expected = c.slot >= 0 ? DmaCodecTable.encoders[c.slot] : c.block;
        EXPECT_EQ (ok, expected != nullptr);
        // The block encoders and the failures both report slot -1, so the slot alone does not say
        // whether an encoder was found.
        EXPECT_EQ (d->dmaEncoderSlot(), c.slot);
        EXPECT_EQ (d->mDmaEncoder, expected);
        EXPECT_EQ (d->mPfnInterruptOutHandler, c.handler);
        // The layout flag must be true exactly when the double tail handler is chosen. If the two
        // disagreed, the samples and the packet writer would follow different layouts.
        EXPECT_EQ (d->mInterruptOutLayout, c.handler == writeControlTailDouble);
        if (c.log != nullptr)
        {
            EXPECT_TRUE (sim::hasDebugLine (c.log));
        }
    }
    // pipe is local to this test, so the device must stop pointing at it before it goes out of
    // scope.
    d->mInterruptAudioOutPipe = nullptr;
}

// The 32-channel product decodes its block format at 8, 16 and 32 inputs whatever the input mode;
// without a bulk or interrupt input pipe no decoder is chosen and `ok` is left alone.
TEST_F (ConverterChoice, BlockFormatDecoderAndMissingPipes)
{
    UsbPipe pipe { nullptr };
    be (G::kNexvaDevice, true);
    struct Case
    {
        // The mode is set against the channel count on purpose, for example mode 32 with 16
        // channels and mode 16 with 32, to show that the channel count alone picks the decoder.
        uint32_t mode, channels;
        DmaDecoder expected;
    } cases[] = {
        { 16, 8, DmaCodecTable.dmaDecodeBlock08 },
        { 32, 16, DmaCodecTable.dmaDecodeBlock16 },
        { 16, 32, DmaCodecTable.dmaDecodeBlock32 },
        { 32, 18, nullptr },
        { 16, 2, nullptr },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE ("mode " + std::to_string (c.mode) + " channels " + std::to_string (c.channels));
        format (48000, c.channels, 24, 2, 24);
        d->mBulkInPipe = &pipe;
        sim::clearDebugLines();
        // Starts as true, so an unsupported channel count has to clear it.
        bool ok = true;
        EXPECT_EQ (d->chooseDMADecoder (c.mode, ok), c.expected);
        EXPECT_EQ (ok, c.expected != nullptr);
        // The channel line is printed for supported and unsupported counts alike; "...not
        // supported" follows for the latter alone.
        EXPECT_TRUE (sim::hasDebugLine ("chooseDMADecoder for PROD_DURNAVEL_NEXVA_i64_USB chan:" + std::to_string (c.channels)));
        EXPECT_EQ (sim::hasDebugLine ("...not supported"), c.expected == nullptr);
    }
    // The 32-channel product takes this entry at 8 inputs, so the non-null check in the loop below
    // depends on it being filled.
    ASSERT_NE (DmaCodecTable.dmaDecodeBlock08, nullptr);
    for (const DeviceIdRow& id : { G::kNexvaDevice, kPlain })
    {
        be (id, true);
        format (48000, 8, 24, 2, 24);
        // With no input pipe the result is null but ok stays true. A null decoder is therefore not
        // an error in itself, and a caller has to look at ok to tell a device without input from
        // an unsupported format.
        d->mBulkInPipe = d->mInterruptAudioInPipe = nullptr;
        bool ok = true;
        EXPECT_EQ (d->chooseDMADecoder (16, ok), nullptr);
        EXPECT_TRUE (ok);
        // The interrupt pipe is sufficient on its own; the bulk pipe is still null here.
        d->mInterruptAudioInPipe = &pipe;
        EXPECT_NE (d->chooseDMADecoder (16, ok), nullptr);
        EXPECT_TRUE (ok);
    }
    d->mBulkInPipe = d->mInterruptAudioInPipe = nullptr;
}

// The input mode byte (vendor request 73) and the bulk frames per block: by input channels, and for
// the 32-channel product always the 16-channel bit with frames per block by rate.
TEST_F (ConverterChoice, DmaInputModeAndFramesPerBlock)
{
    struct Case
    {
        DeviceIdRow id;
        uint32_t rate, inputs;
        // Up to 16 inputs select mode 16, more select 32. For the plain device the block keeps its
        // size in samples: 16 * 8 = 32 * 4 = 128. For the 32-channel product the frames go by
        // rate, 4 in and 5 out at 44100 and 48000, doubled at 88200 and 96000 and doubled again
        // above.
        uint32_t mode, inFrames, outFrames;
        // 0x30 is 0x10 with bit 0x20 added, the bit for 16 channels. The 32-channel product sends
        // 0x30 even when the mode is 32, so the byte cannot be derived from the mode.
        int byte;
    } cases[] = {
        { kPlain, 48000, 16, 16, 8, 10, 0x30 },
        { kPlain, 48000, 18, 32, 4, 10, 0x10 },
        { kPlain, 192000, 32, 32, 4, 10, 0x10 },
        { G::kNexvaDevice, 192000, 16, 16, 16, 20, 0x30 },
        { G::kNexvaDevice, 176400, 32, 32, 16, 20, 0x30 },
        { G::kNexvaDevice, 96000, 16, 16, 8, 10, 0x30 },
        { G::kNexvaDevice, 88200, 8, 16, 8, 10, 0x30 },
        { G::kNexvaDevice, 48000, 32, 32, 4, 5, 0x30 },
        { G::kNexvaDevice, 44100, 8, 16, 4, 5, 0x30 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (name (c.id) + " " + std::to_string (c.rate) + " Hz " + std::to_string (c.inputs) + " inputs");
        be (c.id, true);
        format (c.rate, c.inputs, 24, 2, 24);
        // Cleared for each row, so an equal byte from the row before cannot pass for a new
        // request.
        model->inputSelect = -1;
        d->selectDmaInputMode();
        EXPECT_EQ (d->mSelectedDMAInputChannels, c.mode);
        EXPECT_EQ (d->mRtsBulkInFramesPerBlock, c.inFrames);
        EXPECT_EQ (d->mRtsBulkOutFramesPerBlock, c.outFrames);
        // Read straight after the call, so the request has to be complete by the time
        // selectDmaInputMode() returns.
        EXPECT_EQ (model->inputSelect.load(), c.byte);
    }
}

// Format entries: a direction without channels and width takes 16 bits, an entry without channels or
// a repeat is refused, the per-direction and total limits count the link generations' extra bytes.
TEST_F (ConverterChoice, FormatEntryLimits)
{
    // Two products of one vendor, one for each link generation. Their rows differ from the plain
    // device in the extra bytes alone.
    const DeviceIdRow gen1 { VENDOR_ZANDORIX, 4 }, gen2 { VENDOR_ZANDORIX, 10 };
    struct Case
    {
        DeviceIdRow id;
        // Bytes per millisecond at 48000 Hz are 48 * channels * width / 8, so eight channels of 24
        // bits need 48 * 8 * 3 = 1152. A limit of 0 is no limit, and a size equal to the limit is
        // accepted. For gen1 the unused output still adds 104 to the total: 294 + 104 = 398.
        uint32_t inCh, inW, outCh, outW, directionLimit, totalLimit;
        bool accepted;
        // The widths as stored, which may differ from those passed in: a width of 0 in a direction
        // without channels becomes 16. They are not looked at when the entry is refused.
        int32_t storedInW, storedOutW;
    } cases[] = {
        { kPlain, 2, 24, 0, 0, 0, 0, true, 24, 16 },        { kPlain, 0, 0, 2, 32, 0, 0, true, 16, 32 },
        { kPlain, 0, 24, 2, 16, 0, 0, true, 24, 16 },                                                          // a given width is kept
        { kPlain, 0, 0, 0, 0, 0, 0, false, 0, 0 },          { kPlain, 8, 24, 0, 0, 1023, 0, false, 0, 0 },     // 1152 bytes
        { kPlain, 8, 24, 0, 0, 1152, 0, true, 24, 16 },     { kPlain, 4, 24, 4, 24, 1023, 1151, false, 0, 0 }, // 576 + 576
        { kPlain, 4, 24, 4, 24, 1023, 1152, true, 24, 24 }, { gen1, 2, 24, 0, 0, 293, 0, false, 0, 0 },        // 288 + 6
        { gen1, 2, 24, 0, 0, 294, 397, false, 0, 0 },                                                          // 294 + 104
        { gen1, 2, 24, 0, 0, 294, 398, true, 24, 16 },      { gen2, 6, 24, 0, 0, 895, 0, false, 0, 0 },        // 864 + 32
        { gen2, 6, 24, 0, 0, 896, 928, true, 24, 16 },      { gen2, 6, 24, 0, 0, 896, 927, false, 0, 0 },      // 896 + 32
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (name (c.id) + " " + std::to_string (c.inCh) + "x" + std::to_string (c.inW) + " " + std::to_string (c.outCh) + "x" +
                      std::to_string (c.outW) + " limits " + std::to_string (c.directionLimit) + "/" + std::to_string (c.totalLimit));
        be (c.id, true);
        // The entry must be the first and only one, both for formatAt (0) and so that a row is not
        // refused as a repeat of an earlier one.
        d->clearFormats();
        EXPECT_EQ (d->addFormat (48000, c.inCh, c.inW, c.outCh, c.outW, c.directionLimit, c.totalLimit), c.accepted);
        // Fatal, because the checks below read entry 0.
        ASSERT_EQ (d->formatCount(), c.accepted ? 1u : 0u);
        if (!c.accepted)
            continue;
        const QVDevice::FormatEntry& e = d->formatAt (0);
        EXPECT_EQ (e.rate, 48000);
        EXPECT_EQ (e.inChannels, int32_t (c.inCh));
        EXPECT_EQ (e.inWidth, c.storedInW);
        EXPECT_EQ (e.outChannels, int32_t (c.outCh));
        EXPECT_EQ (e.outWidth, c.storedOutW);
        // Passes the original arguments, not the stored ones, so the repeat is found after a
        // missing width has become 16. Both limits are 0, which leaves the repeat as the reason
        // for the refusal.
        EXPECT_FALSE (d->addFormat (48000, c.inCh, c.inW, c.outCh, c.outW, 0, 0)); // a repeat
        EXPECT_TRUE (d->hasFormat (48000, c.inCh, c.storedInW, c.outCh, c.storedOutW));
        // A direction without channels ignores the width asked for.
        EXPECT_EQ (d->hasFormat (48000, c.inCh, c.inCh ? c.storedInW : 20, c.outCh, c.outCh ? c.storedOutW : 32), true);
        // The refused repeat must not have been stored.
        EXPECT_EQ (d->formatCount(), 1u);
    }
}

// The mirror interface's table at each speed, and the names of a device that gave none.
TEST_F (ConverterChoice, MirrorInterfaceFormatTable)
{
    // The device descriptor has no string indexes, so both names come from the driver's own
    // defaults.
    EXPECT_STREQ (d->deviceString (0), "Unknown vendor");
    EXPECT_STREQ (d->deviceString (1), "USB Device");
    const int32_t rates[] = { 44100, 48000, 88200, 96000 };
    be (G::kMirrorOutIf, true);
    d->clearFormats();
    EXPECT_TRUE (d->buildFormatTable());
    // Two input layouts at four rates each. The size is asserted first, since the loop reads
    // entries by index.
    ASSERT_EQ (d->formatCount(), 8u);
    for (uint32_t i = 0; i < 8; ++i)
    {
        const QVDevice::FormatEntry& e = d->formatAt (i);
        // The rate runs fastest: entries 0 to 3 are the 16-input layout at the four rates, entries
        // 4 to 7 the 18-input layout. The order is part of what is tested.
        EXPECT_EQ (e.rate, rates[i % 4]) << i;
        EXPECT_EQ (e.inChannels, i < 4 ? 16 : 18) << i;
        EXPECT_EQ (e.outChannels, 8) << i;
        EXPECT_EQ (e.inWidth, 24) << i;
        EXPECT_EQ (e.outWidth, 24) << i;
    }
    // The same identity at full speed offers two channels each way and just the first two rates.
    be (G::kMirrorOutIf, false);
    d->clearFormats();
    EXPECT_TRUE (d->buildFormatTable());
    ASSERT_EQ (d->formatCount(), 2u);
    for (uint32_t i = 0; i < 2; ++i)
    {
        const QVDevice::FormatEntry& e = d->formatAt (i);
        // The two entries are the first two of the list above, 44100 and then 48000.
        EXPECT_EQ (e.rate, rates[i]);
        EXPECT_EQ (e.inChannels, 2);
        EXPECT_EQ (e.outChannels, 2);
        EXPECT_EQ (e.inWidth, 24);
        EXPECT_EQ (e.outWidth, 24);
    }
    be (kPlain, true);
    d->clearFormats();
    // An identity without a built-in table gives an empty list and still returns true, so callers
    // have to check the count.
    EXPECT_TRUE (d->buildFormatTable());
    EXPECT_EQ (d->formatCount(), 0u);
    // A device with display names of its own gets them in place of what it reported.
    be (G::kPhonoIf, true);
    // Building the table also sets the display names, which is why this call comes before the
    // names are read again.
    EXPECT_TRUE (d->buildFormatTable());
    EXPECT_STREQ (d->deviceString (0), "Durnavel");
    EXPECT_STREQ (d->deviceString (1), "Phono Interface");
}
