// The synthesizers' legacy whole-project images through the plug-in state.

#include "plugin_legacy/VessikLegacyImageProfile.h"

#include "sim_vessik/SimVessikLegacyImage.h"
#include "vessik_storage/VessikLegacyProjectImage.h"
#include "zandorix/LogCapture.h"
#include "zandorix/Lz4Frame.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <cstring>
#include <vector>

namespace
{
const juce::Identifier settingsType { "PluginSettings" };
const juce::Identifier totalRecallData { "TotalRecallData" };
const juce::Identifier totalRecallDataCompressed { "TotalRecallDataCompressed" };

// JUCE's own text form, with the byte count in front, so the image's exact length survives the
// encoding.
juce::String textOf (const std::vector<std::uint8_t>& bytes) { return juce::MemoryBlock (bytes.data(), bytes.size()).toBase64Encoding(); }

// A chunk saved by an old release: the legacy image beside other settings.
juce::ValueTree oldTree (const juce::String& legacyText)
{
    juce::ValueTree root (settingsType);
    juce::ValueTree settings (settingsType);
    settings.setProperty ("UIScale", 150, nullptr);
    settings.setProperty ("SelectedDeviceName", "Vessik 1", nullptr);
    settings.setProperty (totalRecallData, legacyText, nullptr);
    root.appendChild (settings, nullptr);
    return root;
}

// Unpacks the frame that the state holds. An empty result means that the state handed out no
// frame; callers judge everything else by the size or the bytes.
std::vector<std::uint8_t> storedImage (SynthPluginState& state)
{
    juce::MemoryBlock frame;
    std::vector<std::uint8_t> image;
    if (!state.getTotalRecallData (frame))
        return image;
    const auto* f = static_cast<const std::uint8_t*> (frame.getData());
    lz4DecompressFrame (f, f + frame.getSize(), image);
    return image;
}

class VessikLegacyStateUpgrade : public ::testing::Test
{
protected:
    // Must outlive every state that a test body creates, so it belongs to the fixture.
    juce::ScopedJuceInitialiser_GUI juce;
};

TEST_F (VessikLegacyStateUpgrade, ImagesBecomeAFrameOfTheWholeDeviceOrderBuffer)
{
    // The lowest and the highest version, with two from between.
    for (std::uint32_t version : { 0u, 5u, 15u, 21u })
    {
        SCOPED_TRACE (version);
        // The simulator builds the same version in both byte orders: the host form goes in and the
        // device form is expected back.
        const auto host = SimVessik::makeLegacyImage (version, SimVessik::Order::host);
        auto device = SimVessik::makeLegacyImage (version, SimVessik::Order::device);
        // The frame holds the whole buffer whatever the version's own size, so the expected image
        // is filled up with zeros to that length.
        device.resize (Vessik::legacyProjectImageBufferSize, 0);

        SynthPluginState state (Vessik::makeLegacyImageProfile());
        Zandorix::LogCapture log;
        ASSERT_TRUE (state.setStateTree (oldTree (textOf (host))));
        EXPECT_FALSE (state.copyState().getChildWithName (settingsType).hasProperty (totalRecallData));
        EXPECT_EQ (state.getInt ("UIScale", 0), 150);
        EXPECT_TRUE (storedImage (state) == device);
        // The logged size is that of the buffer, and therefore the same for each version here.
        EXPECT_TRUE (log.contains ("Legacy zazoz uzaver image compressed from old size 2056066 bytes"));
    }
}

TEST_F (VessikLegacyStateUpgrade, ShortImagesAreRefusedAndLongerOnesConvertTheirVersionsBytes)
{
    // Not const, because the last part of the test lengthens it. The parts before that work on
    // copies.
    auto host = SimVessik::makeLegacyImage (8, SimVessik::Order::host);
    const auto device = SimVessik::makeLegacyImage (8, SimVessik::Order::device);

    // One byte short: refused, logged, the other settings kept.
    {
        // A version 8 image has 1991665 bytes. Dropping the last one leaves 1991664, and the log
        // line must name both numbers.
        const auto text = textOf (std::vector<std::uint8_t> (host.begin(), host.end() - 1));
        SynthPluginState state (Vessik::makeLegacyImageProfile());
        Zandorix::LogCapture log;
        ASSERT_TRUE (state.setStateTree (oldTree (text)));
        EXPECT_EQ (state.copyState().getChildWithName (settingsType)[totalRecallData].toString(), text);
        // The fallback "x" tells a property that is present but empty from a missing one.
        EXPECT_EQ (state.getString (totalRecallDataCompressed, "x"), "");
        EXPECT_EQ (state.getInt ("UIScale", 0), 150);
        EXPECT_EQ (state.getString ("SelectedDeviceName", {}), "Vessik 1");
        EXPECT_TRUE (log.contains (spdlog::level::err, "has 1991664 bytes instead of 1991665"));
    }

    // Unknown version, and too short to hold a version: refused too.
    for (const auto& bytes : { std::vector<std::uint8_t> (host.begin(), host.begin() + 7), [&]
                               {
                                   auto v = host;
                                   // Versions end at 21, so 22 is the first unknown one. Byte 4 is
                                   // the low byte of the version in host order, and the length
                                   // stays that of version 8.
                                   v[4] = 22;
                                   return v;
                               }() })
    {
        // A fresh state for each input, so nothing left from the previous refusal can satisfy the
        // checks. The seven-byte input ends one byte before the version word, bytes 4 to 7, is
        // complete.
        SynthPluginState state (Vessik::makeLegacyImageProfile());
        Zandorix::LogCapture log;
        ASSERT_TRUE (state.setStateTree (oldTree (textOf (bytes))));
        EXPECT_EQ (state.getString (totalRecallDataCompressed, "x"), "");
        EXPECT_TRUE (log.contains (spdlog::level::err, "left unconverted"));
    }

    // Longer: the version's bytes are converted, the rest of the buffer stays zero.
    host.resize (host.size() + 500, 0x77);
    // The 500 extra bytes are 0x77 and would still fit into the buffer, so if they were copied
    // they would show up as non-zero bytes behind the version's own.
    SynthPluginState state (Vessik::makeLegacyImageProfile());
    ASSERT_TRUE (state.setStateTree (oldTree (textOf (host))));
    const auto image = storedImage (state);
    // Asserted first, because the memcmp below reads device.size() bytes from the image and an
    // empty one would be overrun.
    ASSERT_EQ (image.size(), Vessik::legacyProjectImageBufferSize);
    EXPECT_EQ (0, std::memcmp (image.data(), device.data(), device.size()));
    // Covers the 64401 bytes from 1991665 up to the buffer's end at 2056066. The assertion stops
    // at the first wrong byte instead of reporting thousands.
    for (std::size_t i = device.size(); i < image.size(); ++i)
        ASSERT_EQ (image[i], 0) << i;
}

} // namespace
