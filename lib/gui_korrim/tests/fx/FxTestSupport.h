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
    {
        auto done = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([done] { *done = true; });
        for (int i = 0; i < 1000 && !*done; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
}
} // namespace tltest::fx
