#include "../SharedCases.h"
#include "UserTestSupport.h"

#include "zqcore/userruntime.h"

TEST (UserSharedUnits, FormatterTable) { shared_cases::formatterTable(); }
TEST (UserSharedUnits, FixedBufferAndFlushingSink) { shared_cases::fixedBufferAndFlushingSink(); }
TEST (UserSharedUnits, SortSearchAndRandom) { shared_cases::sortSearchAndRandom(); }
TEST (UserSharedUnits, StringFunctions) { shared_cases::stringFunctions(); }

TEST (UserFormatter, FloatsAndStarWidthsOfThisFlavour)
{
    using shared_cases::fmt;
    EXPECT_EQ (fmt ("%.2f|%e|%g", 1.5, 1.0, 0.25), "1.50|1.000000e+00|0.25");
    EXPECT_EQ (fmt ("%8.3f|%-6.1f|", 3.14159, 2.0), "   3.142|2.0   |");
    // A negative "*" width is used as given: no padding, no alignment flip.
    EXPECT_EQ (fmt ("[%*d]", -5, 42), "[42]");
    // "*" never reaches the platform's print (its argument is not passed on): the width is dropped.
    EXPECT_EQ (fmt ("[%*.1f]", 9, 2.25), "[2.2]");
    std::string huge = fmt ("%.0f", 1e300).substr (0, 4);
    EXPECT_EQ (huge, "1000");
    char big[400];
    EXPECT_EQ (Core::formatToBuffer (big, sizeof big, "%.0f", 1e300), 301u); // longer than 127: produced again
    // A conversion longer than the directive buffer handed to the platform's print writes nothing
    // beyond that buffer (the sanitizers see any overrun).
    const std::string longFlags = "%" + std::string (100, '0') + "1.1f";
    EXPECT_LE (fmt (longFlags.c_str(), 1.5).size(), 64u);
}

TEST (UserFormatter, DebugPrintSplitsLongMessagesIntoPiecesOf1023)
{
    user_tests::pieces();
    std::string text (2500, 'q');
    EXPECT_EQ (Core::debugPrint ("%s", text.c_str()), 2500u);
    std::vector<std::string> got = user_tests::pieces();
    ASSERT_EQ (got.size(), 3u);
    EXPECT_EQ (got[0].size(), 1023u);
    EXPECT_EQ (got[1].size(), 1023u);
    EXPECT_EQ (got[2].size(), 454u);
    EXPECT_EQ (got[0] + got[1] + got[2], text);

    Core::debugPrintContinued ("%s", text.c_str());
    got = user_tests::pieces();
    ASSERT_EQ (got.size(), 1u);
    EXPECT_EQ (got[0].size(), 1023u);
    EXPECT_EQ (got[0].substr (0, 4), "...q");
}
