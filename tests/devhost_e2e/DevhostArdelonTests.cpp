// The device host's data-port commands for both Ardelon products.
#include "DevhostProcess.h"

#include <gtest/gtest.h>

TEST (DevhostArdelon, BothProductsCarryTheirDataPortDevice)
{
    DevhostProcess host ({ "--stepped" }, "ardelon");
    ASSERT_TRUE (host.ready());
    for (const char* kind : { "ardelon", "ardelon2" })
    {
        SCOPED_TRACE (kind);
        const std::string attached = host.control (std::string ("attach ") + kind);
        ASSERT_EQ (attached.rfind ("port ", 0), 0u) << attached;
        const std::string port = attached.substr (5);
        // A filter frequency turned on the instrument: data type 4, index 0, object id 28.
        EXPECT_EQ (host.control ("turn " + port + " 4 0 28 20000"), "ok");
        EXPECT_EQ (host.control ("turn " + port + " 7 0 101 36000"), "ok");
        EXPECT_EQ (host.control ("writes " + port), "");
        // Nothing came from an editor yet; the current preset is there to read (its name at 16).
        EXPECT_EQ (host.control ("transactions " + port), "");
        EXPECT_EQ (host.control ("transactions " + port + " 16"), "");
        for (const char* bad : { " 256", " x", " 16 1", " -1" })
            EXPECT_EQ (host.control ("transactions " + port + bad),
                       "error transactions takes a port and optionally a command number (0 to 255)")
                << bad;
        const std::string preset = host.control ("record " + port + " 3");
        EXPECT_EQ (preset.substr (32, 8), "494e4954") << preset; // "INIT"
        EXPECT_EQ (host.control ("record " + port + " 300"), "error record takes a port, a data type and optionally an argument");
        EXPECT_EQ (host.control ("detach " + port), "ok");
    }
}
