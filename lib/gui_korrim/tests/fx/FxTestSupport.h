#pragma once

#include "EditorTestEnvironment.h"

#include <atomic>
#include <memory>

namespace tltest::fx
{
/** Delivers the messages posted so far (change broadcasts, posted clicks and dismissals), a few rounds
    deep, without waiting on a timer. */
inline void deliver()
{
    for (int round = 0; round < 4; ++round)
        EXPECT_TRUE (deliverPostedMessages());
}
} // namespace tltest::fx
