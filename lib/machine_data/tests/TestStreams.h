#pragma once

#include "machine_data/TlAsyncDataHeader.h"
#include "machine_data/TlAsyncPacketStream.h"

#include <atomic>
#include <mutex>

#include <cstdint>
#include <vector>

/** A copy of a value, so that a field of the packed header is never bound to a reference. */
template <typename T>
T val (T value)
{
    return value;
}

/** The far side of the asynchronous socket: records every frame, refuses while closed. */
class RecordingSink : public IpcAsyncOutputStream::AsyncInterface
{
public:
    bool sendAsyncData (const uint8_t* bytes, int count) override
    {
        std::lock_guard<std::mutex> lock (mutex);
        ++calls;
        if (!open || acceptFrames == 0)
            return false;
        if (acceptFrames > 0)
            --acceptFrames;
        frames.emplace_back (bytes, bytes + count);
        return true;
    }

    std::vector<std::vector<uint8_t>> takeFrames()
    {
        std::lock_guard<std::mutex> lock (mutex);
        auto out = std::move (frames);
        frames.clear();
        return out;
    }

    /** All bytes sent, frames joined. */
    std::vector<uint8_t> sentBytes()
    {
        std::lock_guard<std::mutex> lock (mutex);
        std::vector<uint8_t> all;
        for (const auto& f : frames)
            all.insert (all.end(), f.begin(), f.end());
        return all;
    }

    std::mutex mutex;
    std::atomic<bool> open { true };
    int acceptFrames = -1; // frames still accepted before refusing; -1 for no limit
    int calls = 0;
    std::vector<std::vector<uint8_t>> frames;
};

/** The framing stream of the socket on a recording sink. */
struct FramingTestStream
{
    RecordingSink sink;
    TlAsyncPacketStream stream { &sink };

    void hold (size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            stream.writeByte (0xAA);
    }
};

/** Cuts a byte stream into packets by their headers (test helper, trusts its input). */
struct TestPacket
{
    TlAsyncDataHeader header;
    std::vector<uint8_t> chunk;
};

inline std::vector<TestPacket> splitPackets (const std::vector<uint8_t>& bytes)
{
    std::vector<TestPacket> out;
    size_t pos = 0;
    while (pos + TlAsync::kHeaderSize <= bytes.size())
    {
        TestPacket p;
        p.header = TlAsyncDataHeader::fromWire (bytes.data() + pos);
        pos += TlAsync::kHeaderSize;
        p.chunk.assign (bytes.begin() + static_cast<std::ptrdiff_t> (pos),
                        bytes.begin() + static_cast<std::ptrdiff_t> (pos + p.header.chunkLength));
        pos += p.header.chunkLength;
        out.push_back (std::move (p));
    }
    return out;
}
