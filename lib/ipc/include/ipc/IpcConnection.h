/*
 * Keeps the listeners of a connection and tells them when it opens or closes, while derived
 * classes answer for the state itself. A mutex guards the list, but callbacks run on a copy after
 * it is released, so a listener may add or remove listeners from within a callback. Pointers are
 * borrowed, not owned.
 */
#pragma once
// Common base of the data connections (asynchronous data, audio socket, shared-memory audio).

#include <algorithm>
#include <mutex>
#include <vector>

class IpcConnection
{
public:
    class ConnectionListener
    {
    public:
        virtual ~ConnectionListener() = default;
        virtual void ipcConnected (IpcConnection& connection, bool isOpen) = 0;
        virtual void ipcDisconnected (IpcConnection& connection) = 0;
    };

    virtual ~IpcConnection() = default;
    virtual bool isConnected() const = 0;
    virtual bool isOpen() const = 0;

    void addConnectionListener (ConnectionListener* l)
    {
        std::lock_guard<std::mutex> lock (listenersLock_);
        // Null and repeated registrations are ignored, so a listener hears each event once.
        if (l != nullptr && std::find (listeners_.begin(), listeners_.end(), l) == listeners_.end())
            listeners_.push_back (l);
    }
    void removeConnectionListener (ConnectionListener* l)
    {
        std::lock_guard<std::mutex> lock (listenersLock_);
        listeners_.erase (std::remove (listeners_.begin(), listeners_.end(), l), listeners_.end());
    }

protected:
    /** Last registered first. */
    void notifyConnected (bool open)
    {
        for (auto* l : snapshot())
            l->ipcConnected (*this, open);
    }
    void notifyDisconnected()
    {
        for (auto* l : snapshot())
            l->ipcDisconnected (*this);
    }

private:
    std::vector<ConnectionListener*> snapshot()
    {
        std::lock_guard<std::mutex> lock (listenersLock_);
        // Copied in reverse while the lock is held: A, B becomes B, A.
        return { listeners_.rbegin(), listeners_.rend() };
    }

    std::mutex listenersLock_;
    std::vector<ConnectionListener*> listeners_;
};
