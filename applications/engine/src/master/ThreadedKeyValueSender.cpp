/*
 * Moves key-value maps through a locked queue to one worker thread, which turns each into a query
 * address and fetches it. send only queues and wakes; takeNext blocks until there is work or an
 * exit request, and the exit wins over entries still waiting. stop gives up waiting after its time
 * limit, while the destructor waits for as long as the request takes.
 */
#include "master/ThreadedKeyValueSender.h"

#include "win32/Registry.h"
#include "zandorix/ZandorixLogger.h"

#include <cstring>

InternalThread::InternalThread (const juce::String& name, std::function<void()> body_) : juce::Thread (name), body (std::move (body_)) {}

InternalThread::~InternalThread() { stopThread (-1); }

void InternalThread::run()
{
    if (!body)
        throw std::bad_function_call();
    body();
}

std::string buildQueryUrl (const std::string& base, const KeyValueSender::Keys& keys)
{
    std::string url = base;
    // Only the first pair gets '?': a=1 and b=2 turn base into base?a=1&b=2, and an empty map
    // leaves base unchanged.
    char separator = '?';
    for (const auto& [key, value] : keys)
    {
        url += separator;
        url += key;
        url += '=';
        url += value;
        separator = '&';
    }
    return url;
}

std::string readMachineGuid()
{
    using namespace win32;
    HKEY key = nullptr;
    if (RegOpenKeyExA (HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Cryptography", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    std::string result;
    DWORD type = 0;
    DWORD size = 0;
    // The first query passes no buffer and only asks for the size, which is capped before anything
    // is allocated.
    if (RegQueryValueExA (key, "MachineGuid", nullptr, &type, nullptr, &size) == ERROR_SUCCESS && size <= 4096)
    {
        std::vector<BYTE> data (size + 1, 0);
        DWORD got = size;
        if (RegQueryValueExA (key, "MachineGuid", nullptr, &type, data.data(), &got) == ERROR_SUCCESS)
        {
            // strnlen stops at the first zero or after got bytes, so a value stored without a
            // terminator is read correctly too.
            if (type == REG_SZ)
                result.assign (reinterpret_cast<const char*> (data.data()), strnlen (reinterpret_cast<const char*> (data.data()), got));
            else if (type == REG_DWORD && got == 4)
            {
                uint32_t v = 0;
                std::memcpy (&v, data.data(), 4);
                result = std::to_string (v);
            }
        }
    }
    RegCloseKey (key);
    return result;
}

ThreadedKeyValueSender::ThreadedKeyValueSender (std::unique_ptr<HttpClientIfc> client_, std::string endpoint_)
    : client (std::move (client_)), endpoint (std::move (endpoint_)), thread ("KeyValueSender", [this] { sendLoop(); })
{
}

ThreadedKeyValueSender::~ThreadedKeyValueSender()
{
    {
        // Set under the mutex, so that the worker cannot miss the wake-up between testing its
        // condition and going to sleep.
        std::lock_guard<std::mutex> lock (mutex);
        exitRequested = true;
        thread.signalThreadShouldExit();
    }
    wake.notify_all();
    // The wait has to happen here: queue, mutex and wake are declared after thread, so they would
    // be destroyed before its own destructor could wait.
    thread.stopThread (-1); // a request in progress may finish
    queue.clear();
}

void ThreadedKeyValueSender::startThread() { thread.startThread(); }

void ThreadedKeyValueSender::stop()
{
    {
        std::lock_guard<std::mutex> lock (mutex);
        exitRequested = true;
        thread.signalThreadShouldExit();
    }
    wake.notify_all();
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) stopTimeoutMilliseconds;
    while (thread.isThreadRunning() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (2);
}

void ThreadedKeyValueSender::send (const Keys& keys)
{
    {
        std::lock_guard<std::mutex> lock (mutex);
        queue.push_back (keys);
    }
    wake.notify_all();
}

std::optional<KeyValueSender::Keys> ThreadedKeyValueSender::takeNext()
{
    std::unique_lock<std::mutex> lock (mutex);
    wake.wait (lock, [this] { return exitRequested || !queue.empty(); });
    if (exitRequested)
        return std::nullopt;
    auto keys = std::move (queue.front());
    queue.pop_front();
    return keys;
}

void ThreadedKeyValueSender::sendLoop()
{
    while (!thread.threadShouldExit())
    {
        // The mutex is free again once this returns, so a slow request does not hold up send.
        const auto keys = takeNext();
        if (!keys)
            return;
        if (endpoint.empty())
        {
            if (!reportedNoEndpoint)
                TL_LOG_DEBUG ("Usage events: no update endpoint is set; nothing is sent");
            reportedNoEndpoint = true;
            // The entry is already off the queue, so without an endpoint the queue is still
            // emptied.
            continue;
        }
        client->get (buildQueryUrl (endpoint, *keys));
    }
}
