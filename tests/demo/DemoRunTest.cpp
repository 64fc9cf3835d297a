// ./scripts/demo from start to end: its steps in order, three times in a row: with a new Korrim (no
// stored format) under an engine with and without administrator rights, then with the stored one.
#include "DemoRun.h"

#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <regex>

TEST (Demo, RunsEveryStepInOrderAndEndsCleanlyTwiceInARow)
{
    if (demotest::portTaken (46000))
        TL_SKIP_OR_FAIL_ON_BUSY_PORT ("port 46000 is taken by something else");
    struct Round
    {
        const char* options;
        const char* environment;
        const char* stored; // the line on the format stored for 48000 Hz, after its prefix
    };
    const Round rounds[] = {
        // Administrator rights: the first run's choice is stored as the driver object writes it.
        { "--seconds 2", "TANDEMLINK_ELEVATED=1", ": IN_CHA=[1-9][0-9]* IN_RES=(16|24) OUT_CHA=[1-9][0-9]* OUT_RES=(16|24) CONFIG=[0-9]+" },
        { "--seconds 2", "", ": none, the engine runs without administrator rights" },
        { "--seconds 2 --stored-format", "", ": none, the device's settings were stored before" },
    };
    for (const Round& round : rounds)
    {
        SCOPED_TRACE (std::string (round.options) + " " + round.environment);
        const auto run = demotest::runDemo (round.options, round.environment);
        ASSERT_EQ (run.exitCode, 0) << demotest::joined (run);
        const std::string uid = demotest::demoUid();
        const std::regex listed ("Korrim listed: uid=0x" + uid +
                                 " name=\"[^\"]+\" protocol=[0-9]+ ports: pluginAsyncPort=[0-9]+ "
                                 "rpcAsyncPort=[0-9]+ audioPort=[0-9]+ audioStreamId=TL0x" +
                                 uid);
        const std::regex level ("  [0-9]+\\.[0-9]{3}(\t(-inf|-?[0-9]+\\.[0-9]{2})){20}");
        const std::regex latency ("measured latency: [1-9][0-9]* samples \\([0-9]+\\.[0-9]{2} ms\\)");
        // The host plays a sine: the frames arrive off the instrument's pattern, and carry the tone.
        const std::regex output ("instrument output check: verified [0-9]+ mismatches [1-9][0-9]* silent [1-9][0-9]*");
        const std::regex tone (
            "instrument output tone \\(host plays 1000 Hz at -6.02 dBFS\\): frames [0-9]+ channel 1 peak -[56]\\.[0-9]{2} "
            "hz [0-9.]+ channel 2 peak -[56]\\.[0-9]{2} hz [0-9.]+( channel [0-9]+ peak [-0-9.inf]+ hz [0-9.]+)*");
        const std::regex storedLine (std::string ("stored format for 48000 Hz \\(Last_48000\\)") + round.stored);
        enum Step
        {
            list,
            levels,
            toned,
            measured,
            checked,
            stored,
            received,
            seen,
            done
        };
        Step step = list;
        int levelLines = 0;
        for (const auto& line : run.lines)
        {
            if (step == list && std::regex_match (line, listed))
                step = levels;
            else if (step == levels && std::regex_match (line, level))
                ++levelLines;
            else if (step == levels && levelLines > 0 && std::regex_match (line, tone))
                step = toned;
            else if (step == toned && std::regex_match (line, latency))
                step = measured;
            else if (step == measured && std::regex_match (line, output))
                step = checked;
            else if (step == checked && std::regex_match (line, storedLine))
                step = stored;
            else if (step == stored && line.rfind ("instrument received: ", 0) == 0)
                step = received;
            else if (step == received && line.rfind ("host now sees: \"T1 Volume\" = 0.787402", 0) == 0)
                step = seen;
            else if (step == seen && line == "demo finished cleanly")
                step = done;
        }
        EXPECT_EQ (step, done) << demotest::joined (run);
        EXPECT_GE (levelLines, 4) << demotest::joined (run);
        EXPECT_EQ (run.lines.back(), "demo finished cleanly");
        EXPECT_TRUE (demotest::shmOfDemo().empty());
    }
}
