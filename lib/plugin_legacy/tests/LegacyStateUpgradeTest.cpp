/*
 * Checks what the plug-in state does with an old base64 image when a saved settings tree is handed
 * to it. Each test builds a synthetic image, encodes it as text, puts it beside other settings and
 * calls setStateTree. For accepted images the stored frame is decompressed and compared with what
 * the storage library's conversion gives for the same source. For refused ones the text and its
 * neighbours must remain, and an error must be logged.
 */
#include "plugin_legacy/KorrimLegacyImageConverters.h"

#include "korrim_storage/KorrimLegacyProjectImage.h"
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

// Byte offset of the 32-bit word after the first kit, by version.
const std::size_t wordAfterFirstKit[] = { 1704229, 1704229, 1704229, 1704181, 1704215, 1706151, 1706151 };

// An image as the old editor kept it: version in host order at byte 4, fields swapped to host order.
juce::MemoryBlock oldImage (std::uint32_t version, std::size_t size = Korrim::legacyProjectImageSize)
{
    // Zero-filled, so the bytes that the filler loop skips are zero and two of every three
    // compress well.
    juce::MemoryBlock block (size, true);
    auto* p = static_cast<std::uint8_t*> (block.getData());
    // Sparse bytes keep the frame small; the storage tests check the conversion field by field.
    std::uint32_t x = 0x9E3779B9u ^ version;
    for (std::size_t i = 0; i < size; i += 3)
    {
        // Seeded with the version and wrapping modulo 2^32, this gives each version its own
        // filler, the same on every run.
        x = x * 1664525u + 1013904223u;
        p[i] = static_cast<std::uint8_t> (x >> 24);
    }
    if (size >= 8)
    {
        // Written after the filler, which also hits byte 6. Version 3 is stored as 03 00 00 00 and
        // must come out of the conversion as 00 00 00 03.
        p[4] = static_cast<std::uint8_t> (version);
        p[5] = p[6] = p[7] = 0;
    }
    // The version is tested first because the offset table ends at version 6, and the unknown
    // version 7 would index past it. The size test keeps an 8-byte header-only image from being
    // written beyond its end.
    if (version < 7 && size >= wordAfterFirstKit[version] + 4)
    {
        // Four different bytes make the swap visible: 11 22 33 44 must become 44 33 22 11.
        const std::uint8_t word[] = { 0x11, 0x22, 0x33, 0x44 };
        std::memcpy (p + wordAfterFirstKit[version], word, 4);
    }
    return block;
}

// The tree of a chunk saved by an old release: legacy data beside other settings.
juce::ValueTree oldTree (const juce::String& legacyText)
{
    juce::ValueTree root (settingsType);
    juce::ValueTree settings (settingsType);
    settings.setProperty ("UIScale", 150, nullptr);
    settings.setProperty ("SelectedDeviceName", "Korrim 1", nullptr);
    settings.setProperty (totalRecallData, legacyText, nullptr);
    root.appendChild (settings, nullptr);

    // Through the chunk's stream form, as the host hands it back.
    juce::MemoryOutputStream out;
    root.writeToStream (out);
    return juce::ValueTree::readFromData (out.getData(), out.getDataSize());
}

class LegacyStateUpgrade : public ::testing::Test
{
protected:
    // Keeps JUCE's message manager alive around the whole test body, in which the states are
    // created and destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
};

TEST_F (LegacyStateUpgrade, EveryVersionBecomesAFrameOfTheConvertedImage)
{
    for (std::uint32_t version = 0; version < Korrim::numLegacyProjectImageVersions; ++version)
    {
        SCOPED_TRACE (version);
        const auto source = oldImage (version);
        SynthPluginState state (Korrim::makeLegacyImageConverters());
        ASSERT_TRUE (state.setStateTree (oldTree (source.toBase64Encoding())));

        const auto settings = state.copyState().getChildWithName (settingsType);
        EXPECT_FALSE (settings.hasProperty (totalRecallData));
        // The fallback 0 differs from the stored 150, so a lost setting can't pass.
        EXPECT_EQ (state.getInt ("UIScale", 0), 150);
        EXPECT_EQ (state.getString ("SelectedDeviceName", {}), "Korrim 1");

        juce::MemoryBlock frame;
        ASSERT_TRUE (state.getTotalRecallData (frame));
        std::vector<std::uint8_t> image;
        const auto* f = static_cast<const std::uint8_t*> (frame.getData());
        ASSERT_EQ (lz4DecompressFrame (f, f + frame.getSize(), image), Korrim::legacyProjectImageSize);

        std::vector<std::uint8_t> expected;
        // Not a valid version, so the check below shows that the conversion really reported one.
        std::uint32_t read = 99;
        ASSERT_EQ (Korrim::convertLegacyProjectImage (source.getData(), source.getSize(), expected, read),
                   Korrim::legacyImageResult_t::converted);
        EXPECT_EQ (read, version);
        // Compared as a plain bool, so a mismatch doesn't print both whole images.
        EXPECT_TRUE (image == expected);

        // The instrument's byte order: the version and the word after the first kit read big-endian.
        EXPECT_EQ (image[4], 0);
        EXPECT_EQ (image[7], version);
        EXPECT_EQ (image[wordAfterFirstKit[version]], 0x44);
        EXPECT_EQ (image[wordAfterFirstKit[version] + 3], 0x11);
    }
}

TEST_F (LegacyStateUpgrade, RefusedImagesLeaveTheOtherSettingsAndAreLogged)
{
    struct Case
    {
        const char* name;
        juce::String text;
    };
    // JUCE's text form is the byte count, a dot and then six bits per character. The last case
    // announces 2095787 bytes, but its four characters carry only three.
    const Case cases[] = {
        { "version 3 image without padding", oldImage (3, 2089083).toBase64Encoding() },
        { "one byte short", oldImage (0, Korrim::legacyProjectImageSize - 1).toBase64Encoding() },
        { "header only", oldImage (3, 8).toBase64Encoding() },
        { "unknown version", oldImage (7).toBase64Encoding() },
        { "count beyond the text", "2095787.ABCD" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SynthPluginState state (Korrim::makeLegacyImageConverters());
        // Has to exist before setStateTree, which is where the refusal is logged.
        Zandorix::LogCapture log;
        // A refused image doesn't fail the call: the tree as a whole is still accepted.
        ASSERT_TRUE (state.setStateTree (oldTree (c.text)));

        const auto settings = state.copyState().getChildWithName (settingsType);
        EXPECT_EQ (settings[totalRecallData].toString(), c.text);
        // With "x" as the fallback, an empty result means that the property is there and empty,
        // not that it is missing.
        EXPECT_EQ (state.getString (totalRecallDataCompressed, "x"), "");
        EXPECT_EQ (state.getInt ("UIScale", 0), 150);
        EXPECT_EQ (state.getString ("SelectedDeviceName", {}), "Korrim 1");
        EXPECT_TRUE (log.contains (spdlog::level::err, "zazoz uzaver"));
    }
}

} // namespace
