/*
 * Runs a reader thread over a framed socket, and opens and closes a second socket for audio data.
 * connect() or connectAccepted() reports the connection to the listeners; startReader() then
 * launches the loop that passes each message to the client on that thread. A lost socket ends the
 * loop through closeConnection(), which also tells the listeners.
 */
#include "ipc/IpcConnectionAsyncData.h"

#include "zandorix/ZandorixLogger.h"

IpcConnectionAsyncData::IpcConnectionAsyncData (std::unique_ptr<IpcSocketIfc> socket)
    : juce::Thread ("Async data IPC Client"), socket_ (std::move (socket))
{
    buffer_.reserve (16384);
}

IpcConnectionAsyncData::~IpcConnectionAsyncData()
{
    if (isConnected())
        closeConnection();
    stopThread (3000);
}

bool IpcConnectionAsyncData::connect (const std::string& host, int port)
{
    if (socket_ == nullptr || !socket_->connect (host, port))
        return false;
    notifyConnected (socket_->isOpen());
    return true;
}

bool IpcConnectionAsyncData::connectAccepted()
{
    if (socket_ == nullptr || !socket_->isConnected())
        return false;
    notifyConnected (socket_->isOpen());
    return true;
}

void IpcConnectionAsyncData::startReader (juce::Thread::Priority priority)
{
    // A thread can't wait for its own end, so a call from a client callback skips the stop.
    if (juce::Thread::getCurrentThreadId() != getThreadId())
        stopThread (3000);
    startThread (priority);
}

void IpcConnectionAsyncData::closeConnection()
{
    // When run() itself calls this, the flag is what ends its loop.
    signalThreadShouldExit();
    if (isConnected())
        socket_->close();
    else
        TL_LOG_ERROR ("Connection already closed.");
    TL_LOG_INFO ("Notifying listeners.");
    notifyDisconnected();
}

void IpcConnectionAsyncData::run()
{
    while (!threadShouldExit())
    {
        if (socket_ == nullptr)
        {
            wait (1);
            continue;
        }
        if (!socket_->isConnected())
        {
            closeConnection();
            continue;
        }
        if (socket_->readMessage (buffer_))
        {
            // buffer_ is refilled by the next read, so its contents hold only during this call.
            if (auto* c = client_.load())
                c->asyncIpcPacketReceived (*this, buffer_);
        }
        else
            wait (1);
    }
}

IpcConnectionAudioData::~IpcConnectionAudioData()
{
    if (isConnected())
        socket_->close();
}

bool IpcConnectionAudioData::connect (const std::string& host, int port)
{
    if (socket_ == nullptr || !socket_->connect (host, port))
        return false;
    notifyConnected (socket_->isOpen());
    return true;
}

bool IpcConnectionAudioData::connectAccepted()
{
    if (socket_ == nullptr || !socket_->isConnected())
        return false;
    notifyConnected (socket_->isOpen());
    return true;
}

void IpcConnectionAudioData::closeConnection()
{
    if (isConnected())
        socket_->close();
    notifyDisconnected();
}
