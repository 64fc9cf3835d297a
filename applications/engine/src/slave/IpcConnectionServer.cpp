/*
 * Accepts connections on one port from its own thread and offers them to the owner, if one is set.
 * start sets the listener and its flag before the thread runs. closeListener clears the flag and
 * shuts the descriptor down, which ends the accept and with it the loop. stop only requests this,
 * while the destructor also waits before freeing the socket.
 */
#include "slave/IpcConnectionServer.h"

#include <sys/socket.h>

IpcConnectionServer::IpcConnectionServer() : juce::Thread ("Tandemlink Audio IPC Server") {}

IpcConnectionServer::~IpcConnectionServer()
{
    signalThreadShouldExit();
    closeListener();
    stopThread (1000);
    listener.reset();
}

bool IpcConnectionServer::start (int port, const std::string& host)
{
    std::lock_guard<std::mutex> lock (listenerLock);
    // After stop the thread may still be finishing with listener, so a new start is refused until
    // it has gone.
    if (listening || isThreadRunning())
        return false;
    auto socket = std::make_unique<juce::StreamingSocket>();
    if (!socket->createListener (port, host))
        return false;
    listenerHandle = socket->getRawSocketHandle();
    listener = std::move (socket);
    listening = true;
    startThread();
    return true;
}

void IpcConnectionServer::stop()
{
    signalThreadShouldExit();
    closeListener();
}

void IpcConnectionServer::closeListener()
{
    std::lock_guard<std::mutex> lock (listenerLock);
    // Only the call that clears the flag goes on, so the destructor does not repeat the shutdown
    // after stop.
    if (!listening.exchange (false))
        return;
    // Shutting the descriptor down wakes a blocked accept; the socket itself is closed after the
    // thread has let go of it.
    if (listenerHandle >= 0)
        ::shutdown (listenerHandle, SHUT_RDWR);
}

void IpcConnectionServer::run()
{
    while (!threadShouldExit())
    {
        std::unique_ptr<juce::StreamingSocket> accepted (listener->waitForNextConnection());
        if (accepted == nullptr && listening && !threadShouldExit())
        {
            wait (10); // a failed accept: no busy loop
            continue;
        }
        auto socket = std::make_unique<IpcSocket> (std::move (accepted));
        if (auto* o = owner.load())
            o->ipcServerConnectionAttempt (this, socket);
        socket.reset();
        if (!listening)
            break;
    }
    listener->close();
}
