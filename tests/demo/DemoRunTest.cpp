// ./scripts/demo from start to end: its steps in order, twice in a row.
#include "DemoRun.h"

#include <gtest/gtest.h>

#include <regex>

TEST (Demo, RunsEveryStepInOrderAndEndsCleanlyTwiceInARow)
{
    if (demotest::portTaken (46000))
        GTEST_SKIP() << "port 46000 is taken by something else";
    for (int round = 0; round < 2; ++round)
    {
        const auto run = demotest::runDemo ("--seconds 2");
        ASSERT_EQ (run.exitCode, 0) << "round " << round << "\n" << demotest::joined (run);
        const std::string uid = demotest::demoUid();
        const std::regex listed ("Korrim listed: uid=0x" + uid +
                                 " name=\"[^\"]+\" protocol=[0-9]+ ports: pluginAsyncPort=[0-9]+ "
                                 "rpcAsyncPort=[0-9]+ audioPort=[0-9]+ audioStreamId=TL0x" +
                                 uid);
        const std::regex level ("  [0-9]+\\.[0-9]{3}(\t(-inf|-?[0-9]+\\.[0-9]{2})){20}");
        enum Step
        {
            list,
            levels,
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
            else if (step == levels && levelLines > 0 && line.rfind ("instrument received: ", 0) == 0)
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
