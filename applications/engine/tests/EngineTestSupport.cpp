#include "EngineTestSupport.h"

#include <chrono>

namespace enginetest
{
bool pumpUntil (const std::function<bool()>& predicate, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (!predicate())
    {
        if (std::chrono::steady_clock::now() > end)
            return predicate();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

void pump (int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (ms);
    while (std::chrono::steady_clock::now() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

std::unique_ptr<SlaveProcessConnectorIfc>
RecordingConnectorFactory::createSlaveProcessConnector (uint64_t uid, int productId, int bufferSize, int basePort, bool testMode,
                                                        const std::optional<int64_t>& testDuration)
{
    auto c = std::make_unique<FakeConnector> (uid, basePort, alive);
    starts.push_back ({ uid, productId, bufferSize, basePort, testMode, testDuration, c.get(), c->gone });
    return c;
}

FakeConnector* RecordingConnectorFactory::latest (uint64_t uid) const
{
    for (auto it = starts.rbegin(); it != starts.rend(); ++it)
        if (it->uid == uid)
            return *it->gone ? nullptr : it->connector;
    return nullptr;
}

int RecordingConnectorFactory::startsFor (uint64_t uid) const
{
    int n = 0;
    for (const auto& s : starts)
        n += s.uid == uid ? 1 : 0;
    return n;
}

int FakeConnection::count (const std::string& what) const
{
    int n = 0;
    for (const auto& s : sent)
        n += s.first == what ? 1 : 0;
    return n;
}
} // namespace enginetest
