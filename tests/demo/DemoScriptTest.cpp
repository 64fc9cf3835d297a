// ./scripts/demo's refusals: the engine's port taken, bad options.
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
    for (const std::string bad : { "--seconds 0", "--seconds x", "--seconds", "--frobnicate" })
    {
        const auto run = demotest::runDemo (bad);
        EXPECT_EQ (run.exitCode, 2) << bad << "\n" << demotest::joined (run);
        EXPECT_NE (run.err.find ("usage"), std::string::npos) << bad << "\n" << demotest::joined (run);
    }
}
