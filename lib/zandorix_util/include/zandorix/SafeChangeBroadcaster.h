#pragma once
// Change announcements from any thread, delivered on the message thread to listeners that are held
// weakly (a listener that is destroyed without removing itself is skipped and dropped).
#include <juce_events/juce_events.h>

#include <concurrentqueue.h>

class SafeChangeBroadcaster;

class SafeChangeListener
{
public:
    SafeChangeListener() = default;
    /** Clears the weak master: no call reaches this listener afterwards. */
    virtual ~SafeChangeListener();

    /** Called on the message thread once per delivered identifier; read it from
        source.changedId. */
    virtual void sourceUpdated (SafeChangeBroadcaster& source) = 0;

private:
    friend class juce::WeakReference<SafeChangeListener>;
    juce::WeakReference<SafeChangeListener>::Master masterReference;
};

class SafeChangeBroadcaster
{
public:
    SafeChangeBroadcaster();
    /** Cancels a pending delivery; identifiers still queued are discarded undelivered. */
    virtual ~SafeChangeBroadcaster();

    SafeChangeBroadcaster (const SafeChangeBroadcaster&) = delete;
    SafeChangeBroadcaster& operator= (const SafeChangeBroadcaster&) = delete;

    /** Adds a weak reference to the listener unless it is listed already. */
    void addChangeListener (SafeChangeListener* listener);
    /** Removes every entry that refers to the listener. */
    void removeChangeListener (SafeChangeListener* listener);

    /** Any thread, lock-free: queues the identifier (empty when nothing in particular changed) and
        triggers one delivery pass on the message thread. */
    void sendChangeMessage (const juce::Identifier& id = {});

    /** Message thread: records id as changedId and calls every live listener. */
    void callListeners (const juce::Identifier& id);

    /** The identifier being delivered; valid inside sourceUpdated. */
    juce::Identifier changedId;

private:
    class AsyncBroadcaster : public juce::AsyncUpdater
    {
    public:
        explicit AsyncBroadcaster (SafeChangeBroadcaster& owner) : owner (owner) {}
        void handleAsyncUpdate() override;

    private:
        SafeChangeBroadcaster& owner;
    };

    struct QueueTraits : moodycamel::ConcurrentQueueDefaultTraits
    {
        static const size_t BLOCK_SIZE = 32;
        static const size_t INITIAL_IMPLICIT_PRODUCER_HASH_SIZE = 32;
    };

    AsyncBroadcaster asyncBroadcaster { *this };
    moodycamel::ConcurrentQueue<juce::Identifier, QueueTraits> queue { 4 * QueueTraits::BLOCK_SIZE };
    juce::Array<juce::WeakReference<SafeChangeListener>> listeners;
    juce::CriticalSection listenersLock;
};
