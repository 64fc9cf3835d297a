// The messages between device clients and tandemlink-devhost on its Unix SEQPACKET socket. Every
// message is one datagram: a header, then the fields of its type, little-endian. File descriptors
// (event fds from the client, memory files from the host) travel beside a message as SCM_RIGHTS.
#pragma once

#include "win32/UniqueFd.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace devhost
{

enum class Op : uint32_t
{
    enumerate = 1,    // guid[16] -> count, {devInst u32, pathLength u16, path}...
    open = 2,         // path -> handle u64
    close = 3,        // handle u64
    ioctl = 4,        // handle u64, code u32, outLength u32, inLength u32, userBuffer u64, input[inLength],
                      // output[outLength] (the caller's buffer as it is) -> information u32, output...; mappings
    createEvent = 5,  // manualReset u32 + eventfd -> handle u64
    closeEvent = 6,   // handle u64
    subscribe = 7,    // guid[16]: this connection then carries device changes only
    control = 8,      // text command -> text answer
    deviceChange = 9, // pushed: arrived u32, devInst u32, guid[16], path
    threadToken = 10, // -> handle u64 of a thread object standing for the caller's thread
    lend = 11,        // address u64, size u64 + a sealed memory file: the caller's block, lent to the drivers
    withdraw = 12,    // address u64: the block is given back
};

constexpr uint32_t kReplyFlag = 0x80000000u;
// Largest datagram either side sends, and so the largest device-control buffer.
constexpr size_t kMaxMessage = 256 * 1024;
constexpr size_t kMaxIoBuffer = kMaxMessage - 64;
constexpr size_t kMaxPath = 1024;
// Longest control command: "midiin PORT" with its 4096 hex bytes, each with a separator, fits.
constexpr size_t kMaxControlCommand = 16 * 1024;
// Longest control answer: a reply of one message, its header and the answer's 32-bit length.
constexpr size_t kMaxControlAnswer = kMaxMessage - 64;
constexpr size_t kMaxFds = 16;
// Largest block a client lends in one piece.
constexpr uint64_t kMaxLend = 256ull * 1024 * 1024;

struct Header
{
    uint32_t op;
    uint32_t sequence;
    int32_t status; // replies: the NTSTATUS of the request
};

// A memory file the reply carries: the driver-side address (a token for the client), its size and
// the offset of that address in the file.
struct MappingRecord
{
    uint64_t address;
    uint64_t size;
    uint64_t offset;
};

// Byte writer and checked reader for message bodies.
class Writer
{
public:
    void u16 (uint16_t v) { raw (&v, 2); }
    void u32 (uint32_t v) { raw (&v, 4); }
    void i32 (int32_t v) { raw (&v, 4); }
    void u64 (uint64_t v) { raw (&v, 8); }
    void raw (const void* p, size_t n)
    {
        const auto* b = static_cast<const uint8_t*> (p);
        bytes.insert (bytes.end(), b, b + n);
    }
    void text (const std::string& s)
    {
        u16 (uint16_t (s.size()));
        raw (s.data(), s.size());
    }
    // A text beyond 64 KiB (control answers): its length in 32 bits.
    void longText (const std::string& s)
    {
        u32 (uint32_t (s.size()));
        raw (s.data(), s.size());
    }
    std::vector<uint8_t> bytes;
};

class Reader
{
public:
    Reader (const uint8_t* data, size_t length) : p (data), left (length) {}
    bool u16 (uint16_t& v) { return raw (&v, 2); }
    bool u32 (uint32_t& v) { return raw (&v, 4); }
    bool i32 (int32_t& v) { return raw (&v, 4); }
    bool u64 (uint64_t& v) { return raw (&v, 8); }
    bool raw (void* out, size_t n)
    {
        if (n > left)
            return false;
        std::memcpy (out, p, n);
        p += n;
        left -= n;
        return true;
    }
    bool text (std::string& s, size_t max)
    {
        uint16_t n;
        if (!u16 (n) || n > max || n > left)
            return false;
        s.assign (reinterpret_cast<const char*> (p), n);
        p += n;
        left -= n;
        return true;
    }
    bool longText (std::string& s, size_t max)
    {
        uint32_t n;
        if (!u32 (n) || n > max || n > left)
            return false;
        s.assign (reinterpret_cast<const char*> (p), n);
        p += n;
        left -= n;
        return true;
    }
    const uint8_t* rest() const { return p; }
    size_t remaining() const { return left; }

private:
    const uint8_t* p;
    size_t left;
};

// Sends one datagram with optional descriptors; false on failure.
bool sendMessage (int socket, const std::vector<uint8_t>& bytes, const int* fds = nullptr, size_t fdCount = 0);
// Receives one datagram (up to kMaxMessage) and any descriptors (closed beyond kMaxFds). Returns the
// length, 0 on orderly end, -1 on error.
long receiveMessage (int socket, std::vector<uint8_t>& bytes, std::vector<win32::UniqueFd>& fds);

// The socket path: $TANDEMLINK_DEVHOST_SOCKET, else $XDG_RUNTIME_DIR (or /tmp)/tandemlink-devhost.sock.
std::string socketPath();

} // namespace devhost
