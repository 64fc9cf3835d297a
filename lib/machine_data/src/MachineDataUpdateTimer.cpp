#include "machine_data/MachineDataUpdateTimer.h"

#include "zandorix/ZandorixLogger.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>

void MachineDataUpdateTimer::addClient (Client* client)
{
    if (client == nullptr)
        return;
    const std::lock_guard<std::mutex> lock (clientsMutex);
    clients.push_back (client);
}

void MachineDataUpdateTimer::removeClient (Client* client)
{
    const std::lock_guard<std::mutex> lock (clientsMutex);
    clients.erase (std::remove (clients.begin(), clients.end(), client), clients.end());
}

void MachineDataUpdateTimer::stop()
{
    const std::lock_guard<std::mutex> lock (clientsMutex);
    stopTimer();
}

bool MachineDataUpdateTimer::isRegistered (Client* client)
{
    const std::lock_guard<std::mutex> lock (clientsMutex);
    return std::find (clients.begin(), clients.end(), client) != clients.end();
}

void MachineDataUpdateTimer::timerCallback()
{
    const bool editorOpen = hasActiveEditor ? hasActiveEditor() : (processor != nullptr && processor->getActiveEditor() != nullptr);
    if (!editorOpen)
    {
        TL_LOG_INFO ("audioProcessor {}, active editor {}", static_cast<const void*> (processor),
                     static_cast<const void*> (processor != nullptr ? processor->getActiveEditor() : nullptr));
        stop();
    }

    // The list is copied into storage kept between polls, so that a settled poll allocates nothing; a
    // poll started from inside a client's update takes a copy of its own.
    std::vector<Client*> nested;
    auto& copy = polling ? nested : pollList;
    const bool outermost = !polling;
    polling = true;
    {
        const std::lock_guard<std::mutex> lock (clientsMutex);
        copy.assign (clients.begin(), clients.end());
    }
    for (auto* client : copy)
        if (isRegistered (client)) // a client removed earlier in this tick is gone
            client->update();
    if (outermost)
        polling = false;
}
