#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <mutex>
#include <vector>

namespace juce
{
class AudioProcessor;
}

/** Polls the editor's data listeners about thirty times a second while an editor window is open. */
class MachineDataUpdateTimer : public juce::Timer
{
public:
    class Client
    {
    public:
        virtual ~Client() = default;
        virtual void update() = 0;
    };

    class Provider
    {
    public:
        virtual ~Provider() = default;
        virtual MachineDataUpdateTimer& getMachineDataUpdateTimer() = 0;
    };

    /** The processor whose active editor keeps the polling going; null stops it at the next tick. */
    void setProcessor (juce::AudioProcessor* p) { processor = p; }

    /** Stand-in for the processor's editor query, so the timer can be driven without a processor. */
    std::function<bool()> hasActiveEditor;

    void addClient (Client* client);
    void removeClient (Client* client);
    void stop();

    void timerCallback() override;

private:
    bool isRegistered (Client* client);

    std::vector<Client*> clients;
    std::vector<Client*> pollList; // message thread: the clients of the poll in progress
    bool polling = false;
    juce::AudioProcessor* processor = nullptr;
    std::mutex clientsMutex;
};
