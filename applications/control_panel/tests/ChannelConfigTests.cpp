// Channel configuration: limits, the map encoding, verification with rollback, and the user texts.
#include "PanelTestSupport.h"

#include "usbdriver/DispatchRequests.h"

#include <cstring>

namespace
{
// Sets n bits upwards from bit number from: bits (5) is 0b11111 and bits (0) is 0. The sum from +
// n must not exceed 32.
uint32_t bits (int n, int from = 0)
{
    uint32_t m = 0;
    for (int i = 0; i < n; ++i)
        m |= 1u << (from + i);
    return m;
}

// One configuration write taken apart: 20 bytes of settings, then 64 bytes of map, which are eight
// 4-byte codes for the inputs and eight for the outputs.
struct Sent
{
    ConfigRecord config;
    ChannelMapRecord map;
};

// Picks the configuration writes out of the instrument's record of requests, in the order they
// were sent, so a test can check what was sent or that nothing was. A payload must hold at least
// 84 bytes, since the copies below do not check its length.
std::vector<Sent> configWrites (const FakeUsbControl::Instrument& i)
{
    std::vector<Sent> out;
    for (auto& d : i.dispatched)
        if (d.first == EPT_SetConfigAndChannelMap)
        {
            Sent s;
            std::memcpy (&s.config, d.second.data(), 20);
            std::memcpy (&s.map, d.second.data() + 20, 64);
            out.push_back (s);
        }
    return out;
}

struct Channels : Model
{
    // Changes the settings tree without writing to the instrument. The record of requests and the
    // log are emptied last, so what a test finds there afterwards comes from the calls it makes
    // next.
    void edit (uint32_t inputMask, uint32_t outputMask, int inBits, int outBits)
    {
        device->settings.setProperty ("inputConfig", int (inputMask), nullptr);
        device->settings.setProperty ("outputConfig", int (outputMask), nullptr);
        device->settings.setProperty ("inputBitDepth", inBits, nullptr);
        device->settings.setProperty ("outputBitDepth", outBits, nullptr);
        instrument().dispatched.clear();
        log.clear();
    }
};
} // namespace

using ChannelConfig = Channels;

TEST_F (ChannelConfig, LimitsOfFixedChannelModelsHoldForWhatIsSent)
{
    make (FakeUsbControl::makeInstrument ("Zandorix Korrim MKII", 16, 0x16));
    ASSERT_TRUE (device->hasFixedChannels());
    // Odd counts are raised to even by a filler before they are added up: 5 + 3 goes out as 6 + 4
    // = 10 and passes, while 5 + 5 becomes 6 + 6 = 12 and fails. In one direction at 24 bits, 6
    // channels pass and 7, sent as 8, do not. With 24 bits both ways, 2 + 2 passes and 6 + 1, sent
    // as 6 + 2, fails.
    struct Case
    {
        int inputs, outputs, inBits, outBits;
        const char* log; // null: written
    };
    const Case cases[] = {
        { 9, 0, 16, 16, "Failed to enable 9 input channels. Max is 8." },
        { 0, 9, 16, 16, "Failed to enable 9 output channels. Max is 8." },
        { 6, 6, 16, 16, "Failed to enable total number of 12 input and output channels. Max is 10." },
        // Sent as 6 + 6 with their fillers.
        { 5, 5, 16, 16, "Failed to enable total number of 12 input and output channels. Max is 10." },
        { 8, 0, 24, 16, "Failed to enable 8 input channels relative to a input bit depth of 24." },
        { 0, 7, 16, 24, "Failed to enable 8 output channels relative to a output bit depth of 24." },
        { 6, 1, 24, 24,
          "The combination of input/output bit depth and number of channels cannot be appplied. Number of input channels 6, input bit "
          "depth 24, Number of output channels 2, output bit depth 24." },
        { 6, 0, 24, 16, nullptr },
        { 4, 4, 16, 16, nullptr },
        { 5, 3, 16, 16, nullptr },
        { 2, 2, 24, 24, nullptr },
    };
    for (const Case& c : cases)
    {
        edit (bits (c.inputs), bits (c.outputs), c.inBits, c.outBits);
        const bool ok = device->writeChannelConfig();
        const auto writes = configWrites (instrument());
        if (c.log)
        {
            EXPECT_FALSE (ok) << c.log;
            EXPECT_TRUE (writes.empty()) << c.log;
            EXPECT_TRUE (log.contains (spdlog::level::debug, c.log)) << c.log;
        }
        else
        {
            EXPECT_TRUE (ok) << c.inputs << "+" << c.outputs;
            ASSERT_EQ (writes.size(), 1u);
            // The count with its filler: 5 gives 6, and 4 stays 4.
            EXPECT_EQ (writes[0].config.inputChannels, uint32_t (c.inputs + (c.inputs & 1)));
            EXPECT_EQ (writes[0].config.outputChannels, uint32_t (c.outputs + (c.outputs & 1)));
            // The tree is reloaded from the counts, so 5 chosen inputs come back as the 6 lowest
            // bits, which is 63.
            EXPECT_EQ (device->getInputConfig(), int (bits (c.inputs + (c.inputs & 1)))) << "reloaded as counts";
        }
    }
}

TEST_F (ChannelConfig, MapsListCodesInTableOrderThenOneFillerThenEmpty)
{
    make (korrim());
    edit (0b111, 0b1000000011, 16, 16); // inputs 160, 161, 128; outputs 32, 33, 5 (index 9)
    EXPECT_TRUE (device->writeChannelConfig());
    auto writes = configWrites (instrument());
    ASSERT_EQ (writes.size(), 1u);
    // Three channels are followed by one 254 as the filler, which makes the count 4, and 255 fills
    // the remaining places. The codes follow the bits of the mask upwards: bits 0, 1 and 9 of the
    // outputs give 32, 33 and 5.
    const uint32_t inputs[8] = { 160, 161, 128, 254, 255, 255, 255, 255 };
    const uint32_t outputs[8] = { 32, 33, 5, 254, 255, 255, 255, 255 };
    EXPECT_EQ (std::memcmp (writes[0].map.inputs, inputs, sizeof inputs), 0);
    EXPECT_EQ (std::memcmp (writes[0].map.outputs, outputs, sizeof outputs), 0);
    EXPECT_EQ (writes[0].config.inputChannels, 4u);
    EXPECT_EQ (writes[0].config.outputChannels, 4u);
    EXPECT_EQ (writes[0].config.sampleRate, 48000u);
}

TEST_F (ChannelConfig, AcceptedWritesReloadTreeAndSnapshot)
{
    make (korrim());
    edit (0b1111, 0b110011, 16, 16); // 4 in; outputs 32, 33, BD 1, SD 2
    EXPECT_TRUE (device->writeChannelConfig());
    EXPECT_EQ (instrument().config[1], 4u);
    // The outputs start at index 8, after the eight inputs. Bits 4 and 5 are the third and fourth
    // outputs chosen and have the codes 0 and 1, so 0 is a real code here and not an empty place.
    EXPECT_EQ (instrument().map[8 + 2], 0u);
    EXPECT_EQ (instrument().map[8 + 3], 1u);
    EXPECT_EQ (device->getOutputConfig(), 0b110011);
    EXPECT_TRUE (device->settings.isEquivalentTo (device->snapshot));
}

TEST_F (ChannelConfig, MasksThatCannotBeEncodedAreRefused)
{
    make (korrim());
    struct Case
    {
        uint32_t inputs, outputs;
        const char* log;
    };
    // A table of 12 channels has the valid bits 0 to 11, so bit 12 is the first one past it. Such
    // a bit makes the whole write fail; it is not dropped in favour of the valid ones.
    const Case cases[] = {
        { bits (9), 0b11, "9 is too many input channels. Max is 8" },
        { 0b11, bits (9), "9 is too many output channels. Max is 8" },
        // A bit past the table is no channel at all.
        { 0b11 | (1u << 20), 0b11, "Channel 20 of the input mask is not in the model's table of 10 channels." },
        { 0b11, 1u << 12, "Channel 12 of the output mask is not in the model's table of 12 channels." },
    };
    for (const Case& c : cases)
    {
        edit (c.inputs, c.outputs, 16, 16);
        EXPECT_FALSE (device->writeChannelConfig()) << c.log;
        EXPECT_TRUE (configWrites (instrument()).empty()) << c.log;
        EXPECT_TRUE (log.contains (c.log)) << c.log;
    }
}

TEST_F (ChannelConfig, AChangedReadBackRestoresThePreviousConfiguration)
{
    make (korrim());
    struct Case
    {
        const char* what;
        std::function<void (FakeUsbControl::Instrument&)> set;
    };
    // Three ways for the new configuration not to take: the instrument reports another input bit
    // depth, it allows 2 inputs where 4 are sent, or the request itself fails.
    const Case cases[] = {
        { "other input bits", [] (auto& i) { i.reportInputBitsOverride = 24; } },
        { "format refused", [] (auto& i) { i.maxInputs = 2; } },
        { "dispatch failed", [] (auto& i) { i.failingCodes = { EPT_SetConfigAndChannelMap }; } },
    };
    for (const Case& c : cases)
    {
        edit (0b1111, 0b11, 16, 16);
        auto& i = instrument();
        // Copied before the fault is set and the write is tried, because the rollback is compared
        // with it.
        ConfigRecord before;
        std::memcpy (&before, i.config, sizeof before);
        c.set (i);
        EXPECT_FALSE (device->writeChannelConfig()) << c.what;
        EXPECT_TRUE (log.contains (spdlog::level::err, "Could not write new config.")) << c.what;
        const auto writes = configWrites (i);
        // First the new configuration, then the old one again. Failing requests are recorded as
        // well, or the last case would count none.
        ASSERT_EQ (writes.size(), 2u) << c.what;
        EXPECT_EQ (std::memcmp (&writes[1].config, &before, sizeof before), 0) << c.what;
        EXPECT_EQ (device->getInputConfig(), 0b1111) << "the edits stay";
        EXPECT_EQ (i.config[1], 2u) << c.what;
        // The cases share one instrument, so each fault has to be cleared before the next case
        // starts.
        i.reportInputBitsOverride = 0;
        i.maxInputs = 12;
        if (std::string (c.what) == "dispatch failed")
        {
            EXPECT_TRUE (log.contains (spdlog::level::err, "Error writing device config and channel map!"));
        }
        i.failingCodes.clear();
    }
}

TEST_F (ChannelConfig, ReadFailuresWriteNothing)
{
    make (korrim());
    edit (0b11, 0b11, 16, 16);
    // The write depends on first reading the current map; when that read fails, no configuration
    // may be sent at all.
    instrument().failingCodes = { EPT_GetChannelMap };
    EXPECT_FALSE (device->writeChannelConfig());
    EXPECT_TRUE (configWrites (instrument()).empty());
}

TEST_F (ChannelConfig, ValidationTexts)
{
    make (korrim());
    const juce::String untouched ("untouched");
    struct Case
    {
        int inputs, outputs, inBits, outBits;
        const char* message; // null: passes
    };
    // The counts in the texts include the filler: 7 inputs are reported as 8. 9 inputs become 10,
    // which is within the total but over the 8 for one direction. 5 + 6 counts as 12 and fails on
    // the total, while 4 + 6 is exactly 10 and passes. At 20 bits, 12 inputs fail on the total
    // alone, and at 8 bits, 10 inputs pass although 16 bits would allow 8.
    const Case cases[] = {
        { 7, 0, 24, 16,
          "Too many input channels! You have enabled 8 input channels and use 24 bit quality.\n\nYou can enable a maximum of 6 input "
          "channels in 24 bit quality.If you switch to 16 bit quality, you can enable a maximum of 8 input channels.\n\n" },
        { 9, 0, 16, 16,
          "Too many input channels! You have enabled 10 input channels and use 16 bit quality.\n\nYou can enable a maximum of 8 input "
          "channels in 16 bit quality.\n\n" },
        { 0, 7, 16, 24,
          "Too many output channels! You have enabled 8 output channels and use 24 bit quality.\n\nYou can enable a maximum of 6 output "
          "channels in 24 bit quality.If you switch to 16 bit quality, you can enable a maximum of 8 output channels.\n\n" },
        { 0, 9, 16, 16,
          "Too many output channels! You have enabled 10 output channels and use 16 bit quality.\n\nYou can enable a maximum of 8 output "
          "channels in 16 bit quality.\n\n" },
        { 4, 6, 16, 16, nullptr },
        { 6, 0, 24, 16, nullptr },
        { 5, 6, 16, 16,
          "Too many channels in total! Please reduce the number of channels.\n\nWith 16 bit quality, you can enable a maximum of 10 "
          "channels (in + out).\n\nWith 24 bit quality, you can enable a maximum of 6 channels (in + out)." },
        // Other depths skip the per-direction checks.
        { 12, 0, 20, 16,
          "Too many channels in total! Please reduce the number of channels.\n\nWith 16 bit quality, you can enable a maximum of 10 "
          "channels (in + out).\n\nWith 24 bit quality, you can enable a maximum of 6 channels (in + out)." },
        { 10, 0, 8, 16, nullptr },
    };
    for (const Case& c : cases)
    {
        edit (bits (c.inputs), bits (c.outputs), c.inBits, c.outBits);
        juce::String message = untouched;
        EXPECT_EQ (device->validateChannelConfig (message), c.message == nullptr) << c.inputs << "+" << c.outputs;
        // A check that passes must leave the caller's string as it was.
        EXPECT_EQ (message, c.message ? juce::String (c.message) : untouched) << c.inputs << "+" << c.outputs;
    }
    // The base model has no rules.
    struct Plain : TandemlinkDevice
    {
        void refresh() override {}
        bool writeChannelConfig() override { return false; }
        bool writeName() override { return false; }
        bool isOpen() override { return false; }
        float getInputLevel (int) override { return 0; }
        float getOutputLevel (int) override { return 0; }
    } plain;
    juce::String message = untouched;
    EXPECT_TRUE (plain.validateChannelConfig (message));
    EXPECT_EQ (message, untouched);
}
