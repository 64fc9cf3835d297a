// ./scripts/demo's refusals: the engine's port taken, bad options and unknown instruments.
#include "DemoRun.h"

#include "support/TestUtil.h"

#include <gtest/gtest.h>

TEST (Demo, WithTheEnginesPortTakenItSaysSoAndLeavesThatEngineAlone)
{
    demotest::PortHolder engine (46000);
    if (!engine.held)
        TL_SKIP_OR_FAIL_ON_BUSY_PORT ("port 46000 is taken by something else");
    const auto run = demotest::runDemo ("--seconds 2");
    EXPECT_EQ (run.exitCode, 2) << demotest::joined (run);
    ASSERT_FALSE (run.lines.empty()) << demotest::joined (run);
    EXPECT_EQ (run.lines.back(), "port 46000 is in use");
    EXPECT_TRUE (engine.stillListening());
}

TEST (Demo, BadOptionsAreRefusedBeforeAnythingStarts)
{
    struct Case
    {
        const char* options;
        const char* says; // besides the usage
    };
    const Case cases[] = {
        { "--seconds 0", "--seconds takes" },
        { "--seconds x", "--seconds takes" },
        { "--seconds", "usage" },
        { "--frobnicate", "unknown option --frobnicate" },
        { "--instrument nosuch", "unknown instrument \"nosuch\"" },
        { "--instrument Korrim", "unknown instrument \"Korrim\"" },
        { "--instrument", "usage" },
    };
    for (const Case& c : cases)
    {
        const auto run = demotest::runDemo (c.options);
        EXPECT_EQ (run.exitCode, 2) << c.options << "\n" << demotest::joined (run);
        EXPECT_NE (run.err.find ("usage"), std::string::npos) << c.options << "\n" << demotest::joined (run);
        EXPECT_NE (run.err.find (c.says), std::string::npos) << c.options << "\n" << demotest::joined (run);
        EXPECT_TRUE (run.lines.empty()) << c.options << "\n" << demotest::joined (run);
    }
}
