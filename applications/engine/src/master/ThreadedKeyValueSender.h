#pragma once
// The usage-event sender: events are queued by any thread and sent one at a time, as the query of
// a GET on the update endpoint, from the sender's own thread. The answer is ignored.
#include "master/KeyValueSender.h"
#include "ui/HttpClient.h"

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

/** A thread whose body is a function. */
class InternalThread : public juce::Thread
{
public:
    InternalThread (const juce::String& name, std::function<void()> body);
    ~InternalThread() override;
    void run() override;

private:
    std::function<void()> body;
};

/** The base address, then "?k=v&k=v..." in the map's order; nothing is escaped. */
std::string buildQueryUrl (const std::string& base, const KeyValueSender::Keys& keys);
/** MachineGuid under HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Cryptography as UTF-8 (a number as its
    decimal text); empty when missing or of another type. */
std::string readMachineGuid();

class ThreadedKeyValueSender : public KeyValueSender
{
public:
    static constexpr int stopTimeoutMilliseconds = 3000;

    /** endpoint: the address of products.json; empty sends nothing. */
    ThreadedKeyValueSender (std::unique_ptr<HttpClientIfc> client, std::string endpoint);
    /** Waits for a request in progress, then drops what is still queued. */
    ~ThreadedKeyValueSender() override;

    void startThread() override;
    void stop() override;
    void send (const Keys& keys) override;
    std::string getHostIdentifier() override { return readMachineGuid(); }

private:
    std::optional<Keys> takeNext();
    void sendLoop();

    std::unique_ptr<HttpClientIfc> client;
    std::string endpoint;
    InternalThread thread;
    std::deque<Keys> queue;
    std::mutex mutex;
    std::condition_variable wake;
    bool exitRequested = false;
    bool reportedNoEndpoint = false;
};
