// The capability table, the rate test and the proposed stream format with its stored last formats.
#include "TestSupport.h"

using namespace asio_client;
using namespace asio_client::testing;

namespace
{

struct FormatChoiceTest : ::testing::Test
{
    TempRegistry registry;
    InstalledDriver fake;
    FakeDevice& dev = fake.driver.add ("\\\\?\\usb#a", 1);
    RecordingOwner owner;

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
    dev.data.configurationCount = 6;
    OpenDevice d (dev);
    auto table = std::make_unique<FormatTable>();
    d->buildFormatTable (*table, false);
    EXPECT_EQ (table->configurations, 4);
    EXPECT_EQ (d->configurationCount(), 4u);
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
    dev.state.channels.inChannels = 0;
    ASSERT_TRUE (d->chooseStreamFormat (48000, &changed, &f, &owner.settings));
    EXPECT_TRUE (changed);
}

TEST_F (FormatChoiceTest, AFullSpeedDeviceBeyondItsBandwidthGetsNoFormat)
{
    dev.offer (8, 8, { 24 }); // 8 x 3 x 48 = 1152 bytes per ms each way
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
            EXPECT_EQ (int (f.inRes), c.inCh ? c.inRes : c.outRes);
        }
        else
        {
            EXPECT_EQ (f.inChannels, 4u);
            EXPECT_EQ (f.inRes, 24u);
        }
        EXPECT_EQ (changed, !(f.inChannels == 4 && f.outChannels == 4 && f.inRes == 24 && f.outRes == 24));
    }
}

TEST_F (FormatChoiceTest, ALockedChipFamilyRateIsTheOnlyRate)
{
    dev.offer (2, 2, { 24 }, 1); // descriptors offer 44100 only
    dev.data.idVendor = VENDOR_DURNAVEL;
    dev.data.idProduct = 0x0221;
    dev.state.channels.rate = 48000;
    dev.state.options.digitalRate = 48000;
    OpenDevice d (dev);
    ASSERT_TRUE (d->getUsbId().isKvb20Device());
    EXPECT_TRUE (d->canSampleRate (48000));
    EXPECT_FALSE (d->canSampleRate (44100));
    dev.state.options.digitalRate = 0;
    EXPECT_TRUE (d->canSampleRate (44100));
    EXPECT_FALSE (d->canSampleRate (48000));
}

} // namespace
