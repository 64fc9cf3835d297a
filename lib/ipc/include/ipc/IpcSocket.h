#pragma once
// Framed TCP socket of the per-instrument data connections: u32 magic 0x3671a379, i32 payload
// length (both little-endian), then the payload.

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

constexpr uint32_t kIpcSocketMagic = 0x3671a379;
/** Largest payload accepted from a peer. Data-port packets are at most 1023 bytes and the engine
    accepts writes of up to 8192, so anything above this is not a frame of ours. */
constexpr int32_t kMaxIpcSocketPayload = 65536;
constexpr int kIpcSocketConnectTimeoutMs = 3000;

class IpcSocketIfc
{
public:
    virtual ~IpcSocketIfc() = default;
    virtual bool connect (const std::string& host, int port) = 0;
    virtual void close() = 0;
    /** The socket's own connected state. */
    virtual bool isConnected() const = 0;
    /** A socket exists and the remembered state is set. */
    virtual bool isOpen() const = 0;
    virtual bool sendMessage (const void* bytes, size_t count) = 0;
    virtual bool sendMessage (const std::vector<uint8_t>& bytes) = 0;
    /** Reads one frame; true when a payload of at least one byte was read whole. */
    virtual bool readMessage (std::vector<uint8_t>& out) = 0;
};

/** One thread may read while others write and close. A close, or a read that finds the end, shuts
    the socket down at once (a blocked read or write returns); the descriptor itself is closed once no
    read or write is inside it, so its number is not reused while one still is. */
class IpcSocket : public IpcSocketIfc
{
public:
    IpcSocket();
    /** Wraps a socket accepted by a listener; its connected state is the accepted socket's. */
    explicit IpcSocket (std::unique_ptr<juce::StreamingSocket> accepted);
    ~IpcSocket() override;
    IpcSocket (const IpcSocket&) = delete;
    IpcSocket& operator= (const IpcSocket&) = delete;

    /** Ends a connection still open first. Not while a reader of the old connection may still run:
        the end of stream it finds would end the new one. */
    bool connect (const std::string& host, int port) override;
    void close() override;
    bool isConnected() const override;
    bool isOpen() const override;
    bool sendMessage (const void* bytes, size_t count) override;
    bool sendMessage (const std::vector<uint8_t>& bytes) override { return sendMessage (bytes.data(), bytes.size()); }
    bool readMessage (std::vector<uint8_t>& out) override;

    /** The descriptor, or -1 without a socket. A write through it is not counted as inside: once the
        socket is shut down, the descriptor may be closed under it. */
    int getRawHandle() const { return socket_ != nullptr ? socket_->getRawSocketHandle() : -1; }

private:
    enum class ReadResult
    {
        complete,
        nothing,
        partial
    };
    /** Counts a read or write into the descriptor: false once the socket is shut down. */
    bool enter();
    /** The last one to leave a shut-down socket closes its descriptor. */
    void leave();
    ReadResult readExactly (void* dest, size_t n);
    void closeSocket();
    void closeDescriptorLocked();

    std::unique_ptr<juce::StreamingSocket> socket_;
    std::atomic<int> connected_ { 0 };
    std::mutex sendLock_;
    std::mutex closeLock_; // connect and close
    std::mutex usersLock_; // users_, the shut-down and the descriptor's closing
    std::condition_variable usersLeft_;
    int users_ = 0;
};

/** Writes all bytes to a socket handle without raising SIGPIPE when the peer has gone. */
bool ipcWriteAll (int handle, const void* data, size_t n);
