/*
 * Tests the text that carries a device's identity on a command line, both for the elevated start
 * and for the parameters with /w and /i. Product id and uid are hexadecimal. Bad or absent digits
 * give 0 instead of an error, and the raw text is returned beside the number. The last test builds
 * a line and parses it back, so builder and parser must change together.
 */
#include "control_panel/CommandLine.h"

#include <gtest/gtest.h>

using namespace control_panel;

TEST (CommandLine, ElevatedArgumentsTable)
{
    struct Case
    {
        const char* line;
        uint32_t productId;
        uint64_t uid;
        const char* productText;
        const char* uidText;
    } cases[] = {
        { "/systemAudioDevice:14:            1234:", 0x14, 0x1234, "14", "            1234" },
        { "/systemAudioDevice:14", 0x14, 0, "14", "" },
        { "/systemAudioDevice:14:1234", 0x14, 0x1234, "14", "1234" },
        { "/systemAudioDevice", 0, 0, "", "" },
        { "\"/systemAudioDevice:1A:FEDCBA9876543210:\"", 0x1A, 0xFEDCBA9876543210ull, "1A", "FEDCBA9876543210" },
        { "/systemAudioDevice:zz:xyz:", 0, 0, "zz", "xyz" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        EXPECT_TRUE (isElevatedCommandLine (c.line));
        // The number ignores the padding, but uidText keeps it: twelve spaces and "1234" give
        // 0x1234. A missing closing colon or surrounding quotes change nothing.
        const auto a = parseSystemAudioDeviceArguments (c.line);
        EXPECT_EQ (a.productId, c.productId);
        EXPECT_EQ (a.uid, c.uid);
        EXPECT_EQ (a.productIdText, c.productText);
        EXPECT_EQ (a.uidText, c.uidText);
    }
}

TEST (CommandLine, SelectedUidFromTheAsioDriversParameters)
{
    std::string text;
    EXPECT_EQ (parseSelectedUid (" /w0x1234abcd /iFEDCBA9876543210", &text), 0xFEDCBA9876543210ull);
    EXPECT_EQ (text, "FEDCBA9876543210");
    EXPECT_EQ (parseSelectedUid (" /i00000000DEADBEEF /x"), 0xDEADBEEFull);
    // No /i, an empty /i and non-hexadecimal digits all give 0, so the result alone can't tell
    // them apart.
    EXPECT_EQ (parseSelectedUid (" /w12"), 0u);
    EXPECT_EQ (parseSelectedUid (" /i"), 0u);
    EXPECT_EQ (parseSelectedUid (" /iqrst"), 0u);
    EXPECT_FALSE (isElevatedCommandLine (" /w12 /i0000000000001234"));
    EXPECT_TRUE (isElevatedCommandLine ("/systemAudioDevice:14:1: /i0000000000001234"));
}

TEST (CommandLine, ElevatedParametersPadWithSpacesAndParseBack)
{
    EXPECT_EQ (buildElevatedParameters (0x14, 0x1234), "/systemAudioDevice:14:            1234:");
    EXPECT_EQ (buildElevatedParameters (0x14, 1), "/systemAudioDevice:14:               1:");
    EXPECT_EQ (buildElevatedParameters (0xABCD, 0xFEDCBA9876543210ull), "/systemAudioDevice:ABCD:FEDCBA9876543210:");
    for (uint64_t uid : { uint64_t (0), uint64_t (1), uint64_t (0x0fffffffffffffffull), uint64_t (~0ull) })
    {
        const auto line = buildElevatedParameters (0x14, uid);
        // The length is constant: 19 for "/systemAudioDevice:", 3 for "14:" and 17 for the
        // 16-character uid with its colon.
        EXPECT_EQ (line.size(), 19u + 3u + 17u) << line;
        const auto back = parseSystemAudioDeviceArguments (line);
        EXPECT_EQ (back.uid, uid);
        EXPECT_EQ (back.productId, 0x14u);
    }
}
