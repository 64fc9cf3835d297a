/*
 * Pins the latency calculation by calling computeLatencies directly, first with settings whose
 * sample counts and label texts are written out, then with a length or a count beyond its range.
 */
#include "control_panel/PanelLatency.h"

#include <gtest/gtest.h>

TEST (PanelLatency, TableOfDriverSettings)
{
    struct Case
    {
        int b, l, n, in, out;
        const char* inText;
        const char* outText;
    } cases[] = {
        { 256, 1, 2, 544, 480, "Expected input latency: 11.3ms", "Expected output latency: 10.0ms" },
        { 512, 2, 3, 848, 912, "Expected input latency: 17.7ms", "Expected output latency: 19.0ms" },
        { 32, 1, 2, 320, 336, "Expected input latency: 6.7ms", "Expected output latency: 7.0ms" },
        { 64, 5, 4, 544, 1440, "Expected input latency: 11.3ms", "Expected output latency: 30.0ms" },
    };
    // The texts follow from the sample counts at 48 samples per millisecond: 544 / 48 gives 11.3ms
    // and 912 / 48 gives 19.0ms.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.b);
        const auto r = control_panel::computeLatencies (c.b, c.l, c.n);
        EXPECT_EQ (r.inputSamples, c.in);
        EXPECT_EQ (r.outputSamples, c.out);
        EXPECT_EQ (r.inputText, c.inText);
        EXPECT_EQ (r.outputText, c.outText);
    }
}

TEST (PanelLatency, LengthOrCountOutOfRangeUsesTheDriversDefault)
{
    // Each pair below breaks one value and leaves the other at 3, so a correct fallback lands on
    // this same result.
    const auto fallback = control_panel::computeLatencies (256, 3, 3);
    for (auto [l, n] : { std::pair { 0, 3 }, std::pair { 9, 3 }, std::pair { 3, 1 }, std::pair { 3, 7 } })
    {
        const auto r = control_panel::computeLatencies (256, l, n);
        EXPECT_EQ (r.inputSamples, fallback.inputSamples);
        EXPECT_EQ (r.outputSamples, fallback.outputSamples);
    }
}
