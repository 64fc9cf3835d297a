/*
 * Carries framed messages over a stream socket, with a reader thread that delivers them to the
 * client. A frame is an 8-byte header, the magic and then the payload size, both little-endian,
 * followed by the payload. socketLock_ serialises replacing and tearing down the socket; sendLock_
 * guards the handle, the connected flag and writing, and is taken second where both are held.
 * Client callbacks come from the reader thread: connectionMade() first, then the messages, and
 * connectionLost() as the thread ends.
 */
#include "ipc/ZandorixInterProcessConnection.h"

#include "zandorix/ZandorixLogger.h"
#include "ipc/IpcSocket.h"

#include <sys/socket.h>

ZandorixInterProcessConnection::ZandorixInterProcessConnection (uint32_t magic, uint32_t maxMessageSize)
    : juce::Thread ("JUCE IPC"), magic_ (magic), maxMessageSize_ (maxMessageSize)
{
}

ZandorixInterProcessConnection::~ZandorixInterProcessConnection()
{
    // Cleared first, so the reader loads a null client from here on and starts no further
    // callbacks.
    client_.store (nullptr);
    std::lock_guard<std::mutex> lock (socketLock_);
    stopReader();
}

// Callers hold socketLock_. It also works when nothing is connected, so both ways of opening a
// connection begin with it.
void ZandorixInterProcessConnection::stopReader()
{
    signalThreadShouldExit();
    {
        std::lock_guard<std::mutex> sendLock (sendLock_);
        handle_ = -1; // no shutdown() may reach the descriptor once it can be closed and reused
        connected_ = false;
    }
    if (socket_ != nullptr)
        socket_->close(); // wakes a blocked read
    stopThread (4000);
    // The reader uses socket_ without a lock, so the object is destroyed only after the wait for
    // the thread.
    socket_.reset();
}

void ZandorixInterProcessConnection::startReading (std::unique_ptr<juce::StreamingSocket> s)
{
    {
        std::lock_guard<std::mutex> sendLock (sendLock_);
        socket_ = std::move (s);
        handle_ = socket_->getRawSocketHandle();
        connected_ = true;
    }
    // Started last, because run() needs socket_ in place and a client may already send from
    // connectionMade().
    startThread();
}

bool ZandorixInterProcessConnection::connectToSocket (const std::string& host, int port, int timeoutMs)
{
    std::lock_guard<std::mutex> lock (socketLock_);
    if (juce::Thread::getCurrentThreadId() == getThreadId())
        return false; // never from inside a callback
    // The old connection ends before the new one is tried, so a failed connect leaves none at all.
    stopReader();
    auto s = std::make_unique<juce::StreamingSocket>();
    if (!s->connect (host, port, timeoutMs))
        return false;
    startReading (std::move (s));
    return true;
}

bool ZandorixInterProcessConnection::adoptSocket (std::unique_ptr<juce::StreamingSocket> accepted)
{
    // A refused socket is still consumed: it is destroyed on return, and the current connection
    // stays untouched.
    if (accepted == nullptr || !accepted->isConnected())
        return false;
    std::lock_guard<std::mutex> lock (socketLock_);
    stopReader();
    startReading (std::move (accepted));
    return true;
}

void ZandorixInterProcessConnection::disconnect()
{
    // Only shut the socket down: the reader sees the end, reports the loss and finishes. Waiting
    // for it here could deadlock with a callback in progress.
    std::lock_guard<std::mutex> lock (sendLock_);
    if (handle_ >= 0)
        ::shutdown (handle_, SHUT_RDWR);
}

bool ZandorixInterProcessConnection::sendMessage (const ZandorixIpcMessages::Bytes& payload)
{
    // Held for header and payload together, so frames from several threads cannot interleave.
    std::lock_guard<std::mutex> lock (sendLock_);
    if (!connected_ || payload.size() > maxMessageSize_)
        return false;
    uint8_t header[8];
    const auto size = (uint32_t) payload.size();
    for (int i = 0; i < 4; ++i)
    {
        header[i] = (uint8_t) (magic_ >> (8 * i));
        // A size of 300 (0x12c) goes out as 2c 01 00 00.
        header[4 + i] = (uint8_t) (size >> (8 * i));
    }
    const int h = handle_.load();
    return ipcWriteAll (h, header, sizeof (header)) && (payload.empty() || ipcWriteAll (h, payload.data(), payload.size()));
}

bool ZandorixInterProcessConnection::readExactly (void* dest, size_t n)
{
    auto* p = static_cast<uint8_t*> (dest);
    size_t got = 0;
    // Success means all n bytes arrived; an end, an error or an exit request part way gives false.
    while (got < n && !threadShouldExit())
    {
        const int r = socket_->read (p + got, (int) (n - got), true);
        if (r <= 0)
            return false;
        got += (size_t) r;
    }
    return got == n;
}

void ZandorixInterProcessConnection::run()
{
    if (auto* c = client_.load())
        c->connectionMade();
    std::vector<uint8_t> payload;
    while (!threadShouldExit())
    {
        uint8_t header[8];
        if (!readExactly (header, sizeof (header)))
            break;
        uint32_t magic = 0, size = 0;
        for (int i = 0; i < 4; ++i)
        {
            magic |= (uint32_t) header[i] << (8 * i);
            size |= (uint32_t) header[4 + i] << (8 * i);
        }
        if (magic != magic_)
        {
            TL_LOG_ERROR ("Invalid magic 0x{:08x} on the message connection, closing it", magic);
            break;
        }
        // Checked before the resize, so a size from the wire cannot cause an allocation above the
        // limit.
        if (size > maxMessageSize_)
        {
            TL_LOG_ERROR ("Message of {} bytes exceeds the limit of {} bytes, closing the connection", size, maxMessageSize_);
            break;
        }
        // A frame without payload is valid but never reaches the client.
        if (size == 0)
            continue;
        payload.resize (size);
        if (!readExactly (payload.data(), size))
            break;
        if (auto* c = client_.load())
            c->messageReceived (ZandorixIpcMessages::IpcMemoryBlock (payload));
    }
    {
        std::lock_guard<std::mutex> lock (sendLock_);
        // Sending is already refused by the time the client hears of the loss. The shutdown lets
        // the peer see the end too, as after a bad magic, while closing the descriptor is left to
        // stopReader().
        connected_ = false;
        if (handle_ >= 0)
            ::shutdown (handle_, SHUT_RDWR);
    }
    if (auto* c = client_.load())
        c->connectionLost();
}
