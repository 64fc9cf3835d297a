// The capability table, the rate test and the proposed stream format with its stored last formats.
#include "TestSupport.h"

using namespace asio_client;
using namespace asio_client::testing;

namespace
{

// The fixture opens a client device on a fake USB driver and checks which stream format it
// proposes. A test shapes the fake's descriptors, bus speed and stream state, or stores a Last_
// entry, then calls chooseStreamFormat or canSampleRate. The expected preference is a stored
// format that the device offers, then the current state, cut down to what the bus can carry. A
// change of descriptors or bus speed is followed by a new OpenDevice, while state is also changed
// under an open one.
struct FormatChoiceTest : ::testing::Test
{
    TempRegistry registry;
    InstalledDriver fake;
    FakeDevice& dev = fake.driver.add ("\\\\?\\usb#a", 1);
    RecordingOwner owner;

    // Stores the format remembered for one rate, under Last_48000 for 48000. The arguments pair
    // channels with resolution for each direction, whereas the state initialisers give both
    // channel counts before both resolutions. A failed ASSERT leaves just this helper, not the
    // calling test.
    void storeLast (int rate, int inCh, int inRes, int outCh, int outRes, int config)
    {
        std::unique_ptr<asio_common::AsioRegistry> key (owner.settings.child (("Last_" + std::to_string (rate)).c_str()));
        ASSERT_TRUE (asio_common::AsioRegistry::ensureKey (key->path()));
        key->writeDword ("IN_CHA", inCh);
        key->writeDword ("IN_RES", inRes);
        key->writeDword ("OUT_CHA", outCh);
        key->writeDword ("OUT_RES", outRes);
        key->writeDword ("CONFIG", config);
    }
};

TEST_F (FormatChoiceTest, TheTableHoldsAtMostFourConfigurations)
{
    dev.offer (2, 2, { 24 }, 2, 4);
    // The descriptors now claim two configurations more than the table has room for, so the build
    // has to stop at four.
    dev.data.configurationCount = 6;
    OpenDevice d (dev);
    auto table = std::make_unique<FormatTable>();
    d->buildFormatTable (*table, false);
    EXPECT_EQ (table->configurations, 4);
    EXPECT_EQ (d->configurationCount(), 4u);
    // The indices start with configuration, rate and resolution: rate 2 is 48000 and 1 is 44100,
    // resolution 2 is 24 bits and 0 is 16. Block 3 shows that the last configuration within the
    // limit is filled.
    EXPECT_TRUE (table->block[3].playback[2][2][1]);
    EXPECT_TRUE (table->block[3].recording[2][2][1]);
    EXPECT_FALSE (table->block[3].recording[1][2][1]); // not at 44100
    EXPECT_FALSE (table->block[0].recording[2][0][1]); // not at 16 bits
    EXPECT_TRUE (d->canSampleRate (48000));
    EXPECT_FALSE (d->canSampleRate (44100));
    EXPECT_FALSE (d->canSampleRate (22050));
    dev.data.configurationCount = 0;
    OpenDevice none (dev);
    none->buildFormatTable (*table, false);
    EXPECT_EQ (table->configurations, 0);
    for (int rate : { 32000, 44100, 48000, 96000, 192000 })
        EXPECT_FALSE (none->canSampleRate (rate));
}

TEST_F (FormatChoiceTest, ATwoByTwoDeviceAt24BitsGetsThatFormat)
{
    dev.offer (2, 2, { 24 });
    OpenDevice d (dev);
    bool changed = true;
    StreamFormat f {};
    ASSERT_TRUE (d->chooseStreamFormat (48000, &changed, &f, &owner.settings));
    EXPECT_EQ (f.rate, 48000u);
    EXPECT_EQ (f.inChannels, 2u);
    EXPECT_EQ (f.outChannels, 2u);
    EXPECT_EQ (f.inRes, 24u);
    EXPECT_EQ (f.outRes, 24u);
    EXPECT_EQ (f.uConfiguration, 0u);
    EXPECT_FALSE (changed); // the stream state already is 2/2 at 24 bits
    // The device stays open while the fake's state changes, so the second call has to read the
    // state from the driver again. Its 0 inputs against the proposed 2 then count as a change.
    dev.state.channels.inChannels = 0;
    ASSERT_TRUE (d->chooseStreamFormat (48000, &changed, &f, &owner.settings));
    EXPECT_TRUE (changed);
}

TEST_F (FormatChoiceTest, AFullSpeedDeviceBeyondItsBandwidthGetsNoFormat)
{
    dev.offer (8, 8, { 24 }); // 8 x 3 x 48 = 1152 bytes per ms each way
    // At full speed one direction alone needs 1152 bytes where 800 are allowed, so dropping the
    // other does not help. At high speed both together take 2304 of 24,576.
    dev.usb2 = false;
    OpenDevice d (dev);
    bool changed = false;
    StreamFormat f {};
    EXPECT_FALSE (d->chooseStreamFormat (48000, &changed, &f, &owner.settings));
    dev.usb2 = true;
    OpenDevice fast (dev);
    ASSERT_TRUE (fast->chooseStreamFormat (48000, &changed, &f, &owner.settings));
    EXPECT_EQ (f.inChannels, 8u);
}

TEST_F (FormatChoiceTest, AStoredFormatTheDeviceNoLongerOffersIsIgnored)
{
    dev.offer (4, 2, { 24 });
    dev.state.channels = { 48000, 4, 2, 0, 24, 24 };
    storeLast (48000, 8, 24, 2, 24, 0);
    OpenDevice d (dev);
    bool changed = true;
    StreamFormat f {};
    ASSERT_TRUE (d->chooseStreamFormat (48000, &changed, &f, &owner.settings));
    EXPECT_EQ (f.inChannels, 4u);
    EXPECT_FALSE (changed);
}

TEST_F (FormatChoiceTest, AStoredFormatTheDeviceOffersWins)
{
    dev.offer (4, 4, { 16, 24 });
    dev.state.channels = { 48000, 4, 4, 0, 24, 24 };
    const struct
    {
        int inCh, inRes, outCh, outRes, config;
        bool used;
    } cases[] = {
        { 4, 24, 4, 24, 0, true },                               // equal to the state: unchanged
        { 0, 24, 4, 16, 0, true },                               // no inputs
        { 4, 16, 4, 16, 0, true },   { 4, 24, 4, 24, 3, false }, // no such configuration
        { 4, 18, 4, 24, 0, false },                              // no such resolution
        { 40, 24, 4, 24, 0, false },                             // beyond the table
    };
    for (auto& c : cases)
    {
        storeLast (48000, c.inCh, c.inRes, c.outCh, c.outRes, c.config);
        OpenDevice d (dev);
        bool changed = true;
        StreamFormat f {};
        ASSERT_TRUE (d->chooseStreamFormat (48000, &changed, &f, &owner.settings));
        if (c.used)
        {
            EXPECT_EQ (int (f.inChannels), c.inCh);
            EXPECT_EQ (int (f.outChannels), c.outCh);
            EXPECT_EQ (int (f.outRes), c.outRes);
            // Without inputs the input resolution follows the output: the second case stores 24
            // for the input but gets 16.
            EXPECT_EQ (int (f.inRes), c.inCh ? c.inRes : c.outRes);
        }
        else
        {
            EXPECT_EQ (f.inChannels, 4u);
            EXPECT_EQ (f.inRes, 24u);
        }
        // The flag compares the proposal with the state, not with the stored entry. Storing 4/4 at
        // 16 bits gives true; a rejected entry falls back to the state and gives false.
        EXPECT_EQ (changed, !(f.inChannels == 4 && f.outChannels == 4 && f.inRes == 24 && f.outRes == 24));
    }
}

TEST_F (FormatChoiceTest, TheBandwidthOfEachRateDecidesWhetherBothDirectionsFit)
{
    // Bytes per millisecond = channels x bytes per sample x frames per millisecond, the frames
    // rounded up: 32, 45, 48, 89, 96, 177, 192. Both directions together may take 800 at full
    // speed and 24,576 at high speed; a pair beyond that leaves only the larger direction.
    const struct
    {
        int rate, bits, in, out;
        bool highSpeed;
        // In each reduced case the input is the larger direction, so it stays and the output
        // becomes 0. The 24,576 cases show that the limit itself still fits. Rounding decides some
        // cases: 3 x 3 x 88.2 would be 793.8 and fit, but 89 frames give 801.
        uint32_t wantIn, wantOut;
    } cases[] = {
        { 32000, 16, 6, 6, false, 6, 6 },     // 12 x 2 x 32 = 768
        { 32000, 16, 7, 6, false, 7, 0 },     // 13 x 2 x 32 = 832
        { 44100, 16, 4, 4, false, 4, 4 },     // 8 x 2 x 45 = 720
        { 44100, 16, 5, 4, false, 5, 0 },     // 9 x 2 x 45 = 810
        { 44100, 24, 4, 2, false, 4, 0 },     // 6 x 3 x 45 = 810
        { 48000, 16, 4, 4, false, 4, 4 },     // 8 x 2 x 48 = 768
        { 48000, 16, 5, 4, false, 5, 0 },     // 9 x 2 x 48 = 864
        { 88200, 16, 2, 2, false, 2, 2 },     // 4 x 2 x 89 = 712
        { 88200, 24, 2, 1, false, 2, 0 },     // 3 x 3 x 89 = 801
        { 96000, 16, 2, 2, false, 2, 2 },     // 4 x 2 x 96 = 768
        { 96000, 16, 3, 2, false, 3, 0 },     // 5 x 2 x 96 = 960
        { 96000, 32, 32, 32, true, 32, 32 },  // 64 x 4 x 96 = 24,576
        { 176400, 16, 1, 1, false, 1, 1 },    // 2 x 2 x 177 = 708
        { 176400, 16, 2, 1, false, 2, 0 },    // 3 x 2 x 177 = 1062
        { 192000, 16, 1, 1, false, 1, 1 },    // 2 x 2 x 192 = 768
        { 192000, 32, 16, 16, true, 16, 16 }, // 32 x 4 x 192 = 24,576
        { 192000, 32, 17, 16, true, 17, 0 },  // 33 x 4 x 192 = 25,344
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.rate << " Hz, " << c.in << " in and " << c.out << " out at " << c.bits << " bits");
        dev.offer (uint32_t (c.in), uint32_t (c.out), { uint8_t (c.bits) }, uint32_t (exactIndexForRate (c.rate)));
        dev.usb2 = c.highSpeed;
        dev.state.channels = { uint32_t (c.rate), uint32_t (c.in), uint32_t (c.out), 0, uint32_t (c.bits), uint32_t (c.bits) };
        OpenDevice d (dev);
        bool changed = false;
        StreamFormat f {};
        ASSERT_TRUE (d->chooseStreamFormat (c.rate, &changed, &f, &owner.settings));
        EXPECT_EQ (f.inChannels, c.wantIn);
        EXPECT_EQ (f.outChannels, c.wantOut);
        EXPECT_EQ (f.inRes, uint32_t (c.bits));
        // A dropped direction keeps its resolution; its channel count alone goes to 0.
        EXPECT_EQ (f.outRes, uint32_t (c.bits));
    }
}

TEST_F (FormatChoiceTest, ALockedChipFamilyRateIsTheOnlyRate)
{
    dev.offer (2, 2, { 24 }, 1); // descriptors offer 44100 only
    dev.data.idVendor = VENDOR_DURNAVEL;
    dev.data.idProduct = 0x0221;
    dev.state.channels.rate = 48000;
    // A nonzero digital rate pins this device: 48000 is accepted although the descriptors lack it,
    // and 44100 is refused although they offer it.
    dev.state.options.digitalRate = 48000;
    OpenDevice d (dev);
    ASSERT_TRUE (d->getUsbId().isKvb20Device());
    EXPECT_TRUE (d->canSampleRate (48000));
    EXPECT_FALSE (d->canSampleRate (44100));
    // With the lock gone the descriptors decide again, on the same open device. The stream state
    // still says 48000, which alone does not make that rate available.
    dev.state.options.digitalRate = 0;
    EXPECT_TRUE (d->canSampleRate (44100));
    EXPECT_FALSE (d->canSampleRate (48000));
}

} // namespace
