/*
 * Carries messages over a TCP stream as frames: magic and payload length, four little-endian bytes
 * each, then the payload. Reads and writes use the descriptor between enter() and leave(), which
 * count the users under usersLock_. closeSocket() shuts the stream down at once but leaves the
 * descriptor to the last user, so its number can't be reused under a running call. connect() waits
 * until that count is zero before it opens a new connection.
 */
#include "ipc/IpcSocket.h"

#include "zandorix/ZandorixLogger.h"

#include <sys/socket.h>
#include <cerrno>
#include <cstring>

bool ipcWriteAll (int handle, const void* data, size_t n)
{
    if (handle < 0)
        return false;
    const auto* p = static_cast<const uint8_t*> (data);
    while (n > 0)
    {
        // send() may take only part of the data, hence the loop. MSG_NOSIGNAL makes a closed peer
        // an error return instead of a SIGPIPE, which by default ends the process.
        const ssize_t w = ::send (handle, p, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= (size_t) w;
    }
    return true;
}

IpcSocket::IpcSocket() : socket_ (std::make_unique<juce::StreamingSocket>()) {}

IpcSocket::IpcSocket (std::unique_ptr<juce::StreamingSocket> accepted) : socket_ (std::move (accepted))
{
    connected_ = (socket_ != nullptr && socket_->isConnected()) ? 1 : 0;
}

IpcSocket::~IpcSocket()
{
    closeSocket();
    socket_.reset();
}

// Each true result needs exactly one leave(); without it the descriptor stays open and connect()
// waits forever.
bool IpcSocket::enter()
{
    std::lock_guard<std::mutex> lock (usersLock_);
    if (connected_ == 0 || socket_ == nullptr || !socket_->isConnected())
        return false;
    ++users_;
    return true;
}

void IpcSocket::leave()
{
    std::lock_guard<std::mutex> lock (usersLock_);
    if (--users_ > 0)
        return;
    // closeSocket() ran while users were inside and left the descriptor to the last of them.
    if (connected_ == 0)
        closeDescriptorLocked();
    usersLeft_.notify_all();
}

void IpcSocket::closeDescriptorLocked()
{
    if (socket_ != nullptr && socket_->getRawSocketHandle() >= 0)
        socket_->close();
}

void IpcSocket::closeSocket()
{
    // The reader closes on end of stream while another thread may write or close too: the socket is
    // shut down at once, which wakes a blocked read or write, and its descriptor is closed by the last
    // one to leave it.
    std::lock_guard<std::mutex> closing (closeLock_);
    std::lock_guard<std::mutex> lock (usersLock_);
    // The exchange lets only the first of several closers shut the stream down.
    if (connected_.exchange (0) != 0 && socket_ != nullptr && socket_->getRawSocketHandle() >= 0)
        ::shutdown (socket_->getRawSocketHandle(), SHUT_RDWR);
    if (users_ == 0)
        closeDescriptorLocked();
}

bool IpcSocket::connect (const std::string& host, int port)
{
    // Held through the whole attempt, so a closeSocket() from another thread waits until the
    // attempt has ended.
    std::lock_guard<std::mutex> closing (closeLock_);
    {
        // A connection still open ends first, once no read or write is inside it.
        std::unique_lock<std::mutex> lock (usersLock_);
        if (connected_.exchange (0) != 0 && socket_ != nullptr && socket_->getRawSocketHandle() >= 0)
            ::shutdown (socket_->getRawSocketHandle(), SHUT_RDWR);
        // The wait releases usersLock_ so that leave() can run; connected_ is already 0, so
        // enter() admits nobody new.
        usersLeft_.wait (lock, [this] { return users_ == 0; });
        closeDescriptorLocked();
    }
    if (socket_ == nullptr)
        socket_ = std::make_unique<juce::StreamingSocket>();
    if (!socket_->connect (host, port, kIpcSocketConnectTimeoutMs))
        return false;
    connected_ = socket_->isConnected() ? 1 : 0;
    return connected_ != 0;
}

void IpcSocket::close() { closeSocket(); }

bool IpcSocket::isConnected() const { return connected_ != 0 && socket_ != nullptr && socket_->isConnected(); }

bool IpcSocket::isOpen() const { return socket_ != nullptr && connected_ != 0; }

bool IpcSocket::sendMessage (const void* bytes, size_t count)
{
    if (socket_ == nullptr)
        return false;
    // The reader takes the length as a signed 32-bit number, so a larger one would arrive
    // negative.
    if (count > (size_t) INT32_MAX)
        return false;
    // Held across header and payload, so frames from several threads don't mix.
    std::lock_guard<std::mutex> lock (sendLock_);
    uint8_t header[8];
    const uint32_t magic = kIpcSocketMagic;
    const auto length = (uint32_t) count;
    for (int i = 0; i < 4; ++i)
    {
        header[i] = (uint8_t) (magic >> (8 * i));
        // A length of 300 (0x12c) goes out as 2c 01 00 00.
        header[4 + i] = (uint8_t) (length >> (8 * i));
    }
    if (!enter())
    {
        TL_LOG_ERROR ("Error writing IPC header to socket");
        return false;
    }
    const int handle = socket_->getRawSocketHandle();
    const bool headerWritten = ipcWriteAll (handle, header, sizeof (header));
    const bool payloadWritten = headerWritten && (count == 0 || ipcWriteAll (handle, bytes, count));
    leave();
    if (!headerWritten)
        TL_LOG_ERROR ("Error writing IPC header to socket");
    else if (!payloadWritten)
        TL_LOG_ERROR ("Error writing IPC payload to socket");
    return payloadWritten;
}

IpcSocket::ReadResult IpcSocket::readExactly (void* dest, size_t n)
{
    auto* p = static_cast<uint8_t*> (dest);
    size_t got = 0;
    if (enter())
    {
        while (got < n && isConnected())
        {
            const int r = socket_->read (p + got, (int) (n - got), true);
            if (r <= 0)
                break;
            got += (size_t) r;
        }
        leave();
    }
    if (got == n)
        return ReadResult::complete;
    // Without a single byte the stream has ended or was already closed. closeSocket() comes after
    // leave(), so this thread no longer counts as a user and doesn't hold back the descriptor.
    if (got == 0)
    {
        closeSocket();
        return ReadResult::nothing;
    }
    return ReadResult::partial;
}

bool IpcSocket::readMessage (std::vector<uint8_t>& out)
{
    if (socket_ == nullptr)
        return false;
    uint8_t header[8];
    if (readExactly (header, sizeof (header)) != ReadResult::complete)
        return false;
    uint32_t magic = 0, length = 0;
    for (int i = 0; i < 4; ++i)
    {
        magic |= (uint32_t) header[i] << (8 * i);
        length |= (uint32_t) header[4 + i] << (8 * i);
    }
    if (magic != kIpcSocketMagic)
    {
        TL_LOG_ERROR ("Invalid magic header in IPC message");
        return false;
    }
    const auto signedLength = (int32_t) length;
    // Refuses empty frames and lengths above INT32_MAX, which are negative once signed.
    if (signedLength <= 0)
        return false;
    if (signedLength > kMaxIpcSocketPayload)
    {
        // Consume the frame without holding it, so the stream stays in step.
        TL_LOG_ERROR ("IPC message of {} bytes exceeds the limit of {} bytes, dropped", signedLength, kMaxIpcSocketPayload);
        uint8_t scratch[4096];
        size_t left = (size_t) signedLength;
        while (left > 0)
        {
            // A dropped frame of 10000 bytes is read as 4096, 4096 and 1808.
            const size_t n = left < sizeof (scratch) ? left : sizeof (scratch);
            if (readExactly (scratch, n) != ReadResult::complete)
                break;
            left -= n;
        }
        return false;
    }
    // Resized before the read, so after a false return out may hold an incomplete payload.
    out.resize ((size_t) signedLength);
    return readExactly (out.data(), out.size()) == ReadResult::complete;
}
