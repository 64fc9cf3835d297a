// ./scripts/demo from start to end: its steps in order, twice in a row: first with a new Korrim (no
// stored format), then with the stored one.
#include "DemoRun.h"

#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <regex>

TEST (Demo, RunsEveryStepInOrderAndEndsCleanlyTwiceInARow)
{
    if (demotest::portTaken (46000))
        TL_SKIP_OR_FAIL_ON_BUSY_PORT ("port 46000 is taken by something else");
    for (int round = 0; round < 2; ++round)
    {
        const auto run = demotest::runDemo (round == 0 ? "--seconds 2" : "--seconds 2 --stored-format");
        ASSERT_EQ (run.exitCode, 0) << "round " << round << "\n" << demotest::joined (run);
        const std::string uid = demotest::demoUid();
        const std::regex listed ("Korrim listed: uid=0x" + uid +
                                 " name=\"[^\"]+\" protocol=[0-9]+ ports: pluginAsyncPort=[0-9]+ "
                                 "rpcAsyncPort=[0-9]+ audioPort=[0-9]+ audioStreamId=TL0x" +
                                 uid);
        const std::regex level ("  [0-9]+\\.[0-9]{3}(\t(-inf|-?[0-9]+\\.[0-9]{2})){20}");
        const std::regex latency ("measured latency: [1-9][0-9]* samples \\([0-9]+\\.[0-9]{2} ms\\)");
        // The host plays silence: the frames arrive, none on the instrument's pattern.
        const std::regex output ("instrument output check: verified [0-9]+ mismatches [0-9]+ silent [1-9][0-9]*");
        enum Step
        {
            list,
            levels,
            measured,
            checked,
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
            else if (step == levels && levelLines > 0 && std::regex_match (line, latency))
                step = measured;
            else if (step == measured && std::regex_match (line, output))
                step = checked;
            else if (step == checked && line.rfind ("instrument received: ", 0) == 0)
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
