// First byte even: the rest is a command line, arguments separated by NUL bytes. Odd: the rest is
// a run of messages (one length byte, then that many bytes) sent to a master with two instruments
// over one accepted connection.
#include "EngineTestSupport.h"

#include "app/CommandLine.h"
#include "master/IpcMessageConnection.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace enginetest;

namespace
{
juce::ScopedJuceInitialiser_GUI& juceForFuzzing()
{
    static juce::ScopedJuceInitialiser_GUI juce;
    return juce;
}

/** Runs what the master posted to the message thread (the lost connection's clean-up), without
    waiting out a time slice per input: once a marker posted now has run, so has all before it. */
void deliverPostedMessages()
{
    auto* mm = juce::MessageManager::getInstance();
    auto delivered = std::make_shared<std::atomic<bool>> (false);
    if (!juce::MessageManager::callAsync ([delivered] { delivered->store (true); }))
        return;
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;
    while (!delivered->load() && juce::Time::getMillisecondCounter() < deadline)
        mm->runDispatchLoopUntil (0); // one message, no sleep while any is pending
}

void fuzzCommandLine (const uint8_t* data, size_t size)
{
    // As the framework hands the program its arguments: NUL-terminated byte strings.
    std::vector<std::string> words (1);
    for (size_t i = 0; i < size; ++i)
    {
        if (data[i] == 0)
            words.emplace_back();
        else
            words.back().push_back ((char) data[i]);
    }
    const auto a = parseCommandLine (words);
    (void) a.isValidSlave();
}

void fuzzMessages (const uint8_t* data, size_t size)
{
    RecordingMasterListener listener;
    std::vector<KeyValueSender::Keys> events;
    auto driver = std::make_unique<FakeDeviceDriver>();
    driver->addDevice (1, 8);
    driver->addDevice (0x1a2b, 12);
    MasterProcess master (false, {}, 46000, std::move (driver), listener, std::make_unique<RecordingConnectorFactory>(),
                          std::make_unique<FakePreferences>(), std::make_unique<RecordingKeyValueSender> (events), [] {});
    auto socket = std::make_unique<RecordingSocketConnection>();
    auto connection = std::make_unique<IpcMessageConnection> (std::move (socket));
    auto* raw = connection.get();
    master.onNewConnectionCreated (std::move (connection));
    raw->handleConnectionMade();
    raw->handleMessage ({ 1, 0, 0, 0, 2, 0, 0, 0 });
    size_t pos = 0;
    while (pos < size)
    {
        const size_t want = data[pos++];
        const size_t n = std::min (want, size - pos);
        raw->handleMessage (ZandorixIpcMessages::Bytes (data + pos, data + pos + n));
        pos += n;
    }
    raw->handleConnectionLost();
    deliverPostedMessages();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    juceForFuzzing();
    if (size == 0)
        return 0;
    if ((data[0] & 1) == 0)
        fuzzCommandLine (data + 1, size - 1);
    else
        fuzzMessages (data + 1, size - 1);
    return 0;
}
