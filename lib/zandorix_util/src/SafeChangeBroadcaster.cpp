#include "zandorix/SafeChangeBroadcaster.h"

SafeChangeListener::~SafeChangeListener() { masterReference.clear(); }

SafeChangeBroadcaster::SafeChangeBroadcaster() = default;

SafeChangeBroadcaster::~SafeChangeBroadcaster() { asyncBroadcaster.cancelPendingUpdate(); }

void SafeChangeBroadcaster::addChangeListener (SafeChangeListener* listener)
{
    if (listener == nullptr)
        return;
    const juce::ScopedLock sl (listenersLock);
    for (auto& ref : listeners)
        if (ref.get() == listener)
            return;
    listeners.add (juce::WeakReference<SafeChangeListener> (listener));
}

void SafeChangeBroadcaster::removeChangeListener (SafeChangeListener* listener)
{
    const juce::ScopedLock sl (listenersLock);
    for (int i = listeners.size(); --i >= 0;)
        if (listeners.getReference (i).get() == listener)
            listeners.remove (i);
}

void SafeChangeBroadcaster::sendChangeMessage (const juce::Identifier& id)
{
    // An allocation failure drops this identifier; the trigger still delivers the others.
    queue.enqueue (id);
    asyncBroadcaster.triggerAsyncUpdate();
}

void SafeChangeBroadcaster::callListeners (const juce::Identifier& id)
{
    changedId = id;
    const juce::ScopedLock sl (listenersLock);
    for (int i = 0; i < listeners.size();)
    {
        SafeChangeListener* listener = listeners.getReference (i).get();
        if (listener == nullptr)
        {
            listeners.remove (i);
            continue;
        }
        listener->sourceUpdated (*this);
        ++i;
    }
}

void SafeChangeBroadcaster::AsyncBroadcaster::handleAsyncUpdate()
{
    juce::Identifier id;
    while (owner.queue.try_dequeue (id))
        owner.callListeners (id);
}
