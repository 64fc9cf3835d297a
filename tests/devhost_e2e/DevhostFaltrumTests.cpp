// The device host's data-port commands for both Faltrum products.
#include "DevhostProcess.h"

#include <gtest/gtest.h>

TEST (DevhostFaltrum, BothProductsCarryTheirDataPortDevice)
{
    DevhostProcess host ({ "--stepped" }, "faltrum");
    ASSERT_TRUE (host.ready());
    for (const char* kind : { "faltrum", "faltrumkeys" })
    {
        SCOPED_TRACE (kind);
        const std::string attached = host.control (std::string ("attach ") + kind);
        ASSERT_EQ (attached.rfind ("port ", 0), 0u) << attached;
        const std::string port = attached.substr (5);
        // A sound value turned on the instrument: data type 5, track 0, object id 78.
        EXPECT_EQ (host.control ("turn " + port + " 5 0 78 25600"), "ok");
        EXPECT_EQ (host.control ("turn " + port + " 42 3 0 256"), "ok");
        EXPECT_EQ (host.control ("writes " + port), ""); // nothing written by the computer yet
        EXPECT_EQ (host.control ("detach " + port), "ok");
    }
}
