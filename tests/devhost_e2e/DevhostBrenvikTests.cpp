// The device host's data-port commands for the Brenvik named on its command line.
#include "DevhostProcess.h"

#include <gtest/gtest.h>

TEST (DevhostBrenvik, TheSamplerCarriesItsDataPortDevice)
{
    DevhostProcess host ({ "--stepped", "--instrument", "brenvik,uid=0x1a2b3c4d5e6f0c01" }, "brenvik");
    ASSERT_TRUE (host.ready());
    // A sound parameter turned on track 0: data type 5, index 0, object id 78.
    EXPECT_EQ (host.control ("turn 1 5 0 78 28160"), "ok");
    EXPECT_EQ (host.control ("turn 1 25 3 10 256"), "ok");
    EXPECT_EQ (host.control ("turn 1 5 0 78"), "error turn takes a port, a data type, an index, a transmit number and a value");
    // Nothing wrote to it yet.
    EXPECT_EQ (host.control ("writes 1"), "");
    EXPECT_EQ (host.control ("detach 1"), "ok");
    EXPECT_EQ (host.control ("writes 1"), "error no such port");
}
