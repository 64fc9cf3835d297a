/*
 * Checks that the logging macros can run without a logger set up, and that a pro-audio,
 * critical-priority thread scope reports holding a task.
 */
#include "zandorix/ZandorixLogger.h"
#include "zandorix/SafeChangeBroadcaster.h"
#include "zandorix/Job.h"
#include "zandorix/VectorOutputStream.h"
#include "zandorix/MMCSS/ScopedThreadCharacteristics.h"

#include <gtest/gtest.h>

TEST(LoggerSmoke, MacrosAreSafeWithoutLogger)
{
    TL_LOG_INFO("nothing {}", 1);
    TL_LOG_ERROR("plain");
    ScopedThreadCharacteristics stc(ScopedThreadCharacteristics::ProAudio, ScopedThreadCharacteristics::Critical);
    EXPECT_TRUE(stc.hasTask());
}
