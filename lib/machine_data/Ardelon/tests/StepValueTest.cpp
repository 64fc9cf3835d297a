#include "ardelon_storage/ArdelonParameterTable.h"

#include <gtest/gtest.h>

namespace
{
using Ardelon::getParameter;

TEST (ArdelonStepValue, StepsWrapsAndSkips)
{
    struct Case
    {
        int row;
        int value;
        int increment;
        bool wrap;
        int expected;
    };
    const Case cases[] = {
        { 41, 1024, 256, false, 1280 },         // LFO Dest1: Dry/Wet Mix to Preset Vol
        { 41, 1280, 256, false, 2560 },         // skips the gate's indices 6 to 9, to EQ Low
        { 41, 3584, 256, false, 3840 },         // Filter Pan to Filter Reso
        { 41, 29 * 256, 256, false, 29 * 256 }, // past the last target it turns back
        { 41, 0, -256, false, 0 },              // and at the start
        { 41, 2560, -256, false, 1280 },        // down over the gate
        { 41, 29 * 256, 256, true, 0 },         // wrapping goes round to None
        { 41, 0, -256, true, 29 * 256 },        // and back to the last target
        { 41, 300, 256, false, 1024 },          // a rejected value gives the default
        { 31, 16 * 256, 256, false, 26 * 256 }, // Env Dest1 skips the envelope's own rows
        { 61, 36000, 120, false, 36000 },       // Internal Tempo stays at its end
        { 61, 3600, -120, true, 36000 },
        { 68, 15, 1, true, -1 }, // MIDI Channel
        { 68, -1, -1, true, 15 },
        { 66, 0, -1, true, 1 },      // Knob Mode
        { 13, 32512, 256, true, 0 }, // Drive wraps on its step grid
        { 13, 0, -256, true, 32512 },
        { 13, 32512, 256, false, 32512 },
        { 13, 16384, 256, false, 16640 },
        { 23, 32640, 128, true, 0 },      // Filter Env, steps of 128
        { 13, 32500, 256, true, 32512 },  // an off-grid value stays in the range
        { 13, 40000, 256, false, 16384 }, // rejected: the default
        { 58, 1, 1, true, 0 },            // toggle
        { 58, 5, 1, false, 1 },           // a toggle accepts any value and clamps the step
    };
    for (const auto& c : cases)
        EXPECT_EQ (getParameter (c.row).stepValue (c.value, c.increment, c.wrap), c.expected)
            << getParameter (c.row).getLongName() << " " << c.value << " " << c.increment << (c.wrap ? " wrap" : "");
}

TEST (ArdelonStepValue, DestinationsNeverWrapOffTheirGrid)
{
    for (int row : { 31, 33, 41, 43, 46, 48, 50, 52 })
    {
        const auto& p = getParameter (row);
        int value = p.getRange().defaultValue;
        for (int i = 0; i < 100; ++i)
        {
            value = p.stepValue (value, i % 7 == 0 ? -256 : 256, true);
            EXPECT_EQ (value % 256, 0) << p.getLongName();
            EXPECT_TRUE (p.isValid (value)) << p.getLongName();
        }
    }
}

} // namespace
