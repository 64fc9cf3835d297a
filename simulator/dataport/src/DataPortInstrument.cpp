/*
 * Simulates the instrument end of a chunked binary protocol: it takes in a byte stream, cuts it
 * into packets, rebuilds transactions and answers reads from an object store. Incoming bytes go
 * from receive through handlePacketLocked to handleTransactionLocked, which stores writes, answers
 * reads and logs both. Outgoing transactions are cut into packets by buildTransactionLocked and
 * reach the sender through emit. One mutex guards the shared state; methods ending in Locked
 * expect the caller to hold it, while emit takes it itself and so must be called after it is
 * released. Queued faults distort single read answers so that a client's error handling can be
 * exercised.
 */
#include "sim_dataport/DataPortInstrument.h"

#include <lz4frame.h>

#include <algorithm>

namespace TlSim
{
namespace
{
constexpr size_t kHeader = 28;
constexpr size_t kMaxChunk = 995;

// Sums the bytes modulo 65536. Overflow of the 32-bit sum does no harm, because 65536 divides 2^32
// and the low 16 bits stay right.
uint32_t byteSum (const uint8_t* p, size_t n)
{
    uint32_t s = 0;
    for (size_t i = 0; i < n; ++i)
        s += p[i];
    return s & 0xFFFFu;
}

// The order of the appends is the wire layout and must match the offsets that receive reads:
// command at 14, total length at 18, chunk length at 22, checksum at 24, chunk checksum at 26. The
// fields add up to kHeader, 28 bytes, with multi-byte values in big-endian order.
void putHeader (std::vector<uint8_t>& out, uint8_t channelByte, uint8_t version, uint32_t seqNr, uint32_t answered, uint32_t offset,
                uint8_t command, uint8_t dataType, uint16_t argument, uint32_t totalLength, uint16_t chunkLength, uint16_t checksum,
                uint16_t chunkChecksum)
{
    out.push_back (channelByte);
    out.push_back (version);
    appendBe32 (out, seqNr);
    appendBe32 (out, answered);
    appendBe32 (out, offset);
    out.push_back (command);
    out.push_back (dataType);
    appendBe16 (out, argument);
    appendBe32 (out, totalLength);
    appendBe16 (out, chunkLength);
    appendBe16 (out, checksum);
    appendBe16 (out, chunkChecksum);
}
} // namespace

// Packs the input into one complete LZ4 frame. An empty result means failure, since even empty
// input gives a frame with a header.
std::vector<uint8_t> lz4Compress (const std::vector<uint8_t>& input)
{
    LZ4F_preferences_t prefs {};
    prefs.frameInfo.blockSizeID = LZ4F_max64KB;
    prefs.frameInfo.blockMode = LZ4F_blockLinked;
    std::vector<uint8_t> out (LZ4F_compressFrameBound (input.size(), &prefs));
    const size_t n = LZ4F_compressFrame (out.data(), out.size(), input.data(), input.size(), &prefs);
    if (LZ4F_isError (n))
        return {};
    out.resize (n);
    return out;
}

// Accepts exactly one complete frame that fills the whole input. A truncated frame, trailing
// bytes, empty input or more than maxOutput decoded bytes give false and an empty out.
bool lz4Decompress (const uint8_t* data, size_t length, size_t maxOutput, std::vector<uint8_t>& out)
{
    out.clear();
    LZ4F_dctx* ctx = nullptr;
    if (LZ4F_isError (LZ4F_createDecompressionContext (&ctx, LZ4F_VERSION)))
        return false;
    std::vector<uint8_t> block (64 * 1024);
    size_t pos = 0;
    bool done = false;
    bool ok = true;
    while (pos < length)
    {
        // LZ4F_decompress takes both sizes as capacities and overwrites them with the bytes
        // written and consumed, so they are set afresh on each pass.
        size_t dst = block.size();
        size_t src = length - pos;
        const size_t r = LZ4F_decompress (ctx, block.data(), &dst, data + pos, &src, nullptr);
        // The limit is tested before the append, so out never grows past maxOutput however far a
        // small input would expand.
        if (LZ4F_isError (r) || out.size() + dst > maxOutput)
        {
            ok = false;
            break;
        }
        out.insert (out.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t> (dst));
        pos += src;
        // Zero means the frame is fully decoded; another value is only a hint that more input is
        // expected.
        if (r == 0)
        {
            done = true;
            break;
        }
        // A call that neither consumes nor produces anything would repeat forever, so it counts as
        // a failure.
        if (src == 0 && dst == 0)
        {
            ok = false;
            break;
        }
    }
    LZ4F_freeDecompressionContext (ctx);
    if (!ok || !done || pos != length)
    {
        out.clear();
        return false;
    }
    return true;
}

DataPortInstrument::DataPortInstrument (Sender s) : sender (std::move (s)) {}

void DataPortInstrument::setSender (Sender s)
{
    std::lock_guard<std::mutex> lock (mutex);
    sender = std::move (s);
}

void DataPortInstrument::errorLocked (std::string line) { errors.push_back (std::move (line)); }

// Accepts pieces of any size. An incomplete packet stays in inbox until a later call brings the
// rest, and one call may also complete several packets. Answers are gathered under the lock and
// sent after it is released.
void DataPortInstrument::receive (const uint8_t* data, size_t length)
{
    std::vector<std::vector<uint8_t>> out;
    {
        std::lock_guard<std::mutex> lock (mutex);
        inbox.insert (inbox.end(), data, data + length);
        size_t pos = 0;
        while (inbox.size() - pos >= kHeader)
        {
            const uint8_t* p = inbox.data() + pos;
            if ((p[0] & 0xE0) != 0xE0)
            {
                errorLocked ("invalid header start " + std::to_string (p[0]));
                ++pos; // resynchronise byte by byte
                continue;
            }
            ParsedHeader h { p[0],
                             p[1],
                             readBe32 (p + 2),
                             readBe32 (p + 6),
                             readBe32 (p + 10),
                             p[14],
                             p[15],
                             readBe16 (p + 16),
                             readBe32 (p + 18),
                             readBe16 (p + 22),
                             readBe16 (p + 24),
                             readBe16 (p + 26) };
            if (h.version != 2)
            {
                errorLocked ("invalid header version " + std::to_string (h.version));
                ++pos;
                continue;
            }
            // Checked before waiting for the chunk. Otherwise stray bytes that look like a header
            // could announce up to 65535 bytes and hold up the stream until they arrived.
            if (h.chunkLength > kMaxChunk)
            {
                errorLocked ("chunk length " + std::to_string (h.chunkLength) + " above 995");
                ++pos;
                continue;
            }
            // The header is complete but its chunk is not. pos stays at the header, which is
            // parsed again on the next call.
            if (inbox.size() - pos < kHeader + h.chunkLength)
                break;
            handlePacketLocked (h, p + kHeader);
            pos += kHeader + h.chunkLength;
        }
        // Removes what was consumed in one go. Erasing inside the loop would invalidate p and
        // shift the remaining bytes for each packet.
        inbox.erase (inbox.begin(), inbox.begin() + static_cast<std::ptrdiff_t> (pos));
        out.swap (pendingOut);
    }
    emit (out);
}

// Handles one complete packet: answers a heartbeat, passes on a single-packet transaction, or adds
// the chunk to its channel's reassembly. A rejected packet is recorded as an error and gets no
// answer.
void DataPortInstrument::handlePacketLocked (const ParsedHeader& h, const uint8_t* chunk)
{
    const int ch = h.channelByte & 0x0F;
    // The engine's heartbeat: a bare channel 0 header with both sequence numbers unset.
    if (h.channelByte == 0xE0 && h.command == 0 && h.seqNr == 0xFFFFFFFFu && h.answeredSeqNr == 0xFFFFFFFFu && h.chunkLength == 0)
    {
        ++heartbeats;
        pendingOut.push_back ({ 0x00, 0x55 });
        return;
    }
    if (ch >= kChannels)
    {
        errorLocked ("unknown channel " + std::to_string (h.channelByte));
        return;
    }

    PortTransaction t;
    t.channelByte = h.channelByte;
    t.version = h.version;
    t.seqNr = h.seqNr;
    t.answeredSeqNr = h.answeredSeqNr;
    t.command = h.command;
    t.dataType = h.dataType;
    t.argument = h.argument;
    // The top bit of the length field flags compression and the lower 31 bits hold the length:
    // 0x80000010 announces 16 compressed bytes.
    t.compressed = (h.totalLength & 0x80000000u) != 0;
    t.checksum = h.checksum;
    t.chunkChecksum = h.chunkChecksum;
    const uint32_t total = h.totalLength & 0x7FFFFFFFu;

    if (total > kMaxTransactionLength)
    {
        errorLocked ("transaction length " + std::to_string (total) + " too long");
        reassembly[ch] = {};
        return;
    }

    Reassembly& r = reassembly[ch];
    // A chunk as long as the announced total needs no reassembly. The exception is a non-zero
    // offset while a reassembly is active: that chunk must go through the checks below, where it
    // would exceed the total.
    if (h.chunkLength == total && !(r.active && h.offset != 0))
    {
        t.packetCount = 1;
        t.payload.assign (chunk, chunk + h.chunkLength);
    }
    else
    {
        // Offset 0 starts a new transaction and drops an unfinished one on the same channel. The
        // first header is kept as the reference for the later chunks.
        if (h.offset == 0)
        {
            r = {};
            r.active = true;
            r.first = t;
            r.totalLength = total;
        }
        // Chunks must arrive in order without gaps. For 1500 bytes the first chunk has offset 0
        // and, if it held 995 bytes, the next must have offset 995.
        if (!r.active || h.offset != r.bytes.size())
        {
            errorLocked ("offset " + std::to_string (h.offset) + " out of step");
            r = {};
            return;
        }
        if (h.seqNr != r.first.seqNr || h.command != r.first.command || h.dataType != r.first.dataType ||
            (h.totalLength & 0x7FFFFFFFu) != r.totalLength)
        {
            errorLocked ("header of chunk at " + std::to_string (h.offset) + " differs from the first");
            r = {};
            return;
        }
        if (r.bytes.size() + h.chunkLength > r.totalLength)
        {
            errorLocked ("more bytes than announced");
            r = {};
            return;
        }
        r.bytes.insert (r.bytes.end(), chunk, chunk + h.chunkLength);
        ++r.packets;
        if (r.bytes.size() < r.totalLength)
            return;
        // The checksum covers the joined bytes as transmitted, so it is compared before any
        // decompression.
        if (byteSum (r.bytes.data(), r.bytes.size()) != r.first.checksum)
        {
            errorLocked ("checksum mismatch");
            r = {};
            return;
        }
        t = r.first;
        t.packetCount = r.packets;
        t.payload = std::move (r.bytes);
        r = {};
    }

    // The payload is replaced by its plain form, so the store and the log hold decoded bytes,
    // while the compressed flag still tells how it came.
    if (t.compressed)
    {
        std::vector<uint8_t> plain;
        if (!lz4Decompress (t.payload.data(), t.payload.size(), kMaxTransactionLength, plain))
        {
            errorLocked ("undecodable LZ4 payload");
            return;
        }
        t.payload = std::move (plain);
    }
    handleTransactionLocked (std::move (t), pendingOut);
}

// Reads (0x20) and writes (0x10) take effect on non-zero channels only; anything else is just
// logged. The payload is copied into the store because t is moved into the log afterwards.
void DataPortInstrument::handleTransactionLocked (PortTransaction t, std::vector<std::vector<uint8_t>>& out)
{
    const bool requestChannel = (t.channelByte & 0x0F) != 0;
    if (requestChannel && t.command == 0x20)
        answerReadLocked (t, out);
    else if (requestChannel && t.command == 0x10)
        store[{ t.dataType, t.argument }] = t.payload;
    log.push_back (std::move (t));
}

void DataPortInstrument::answerReadLocked (const PortTransaction& t, std::vector<std::vector<uint8_t>>& out)
{
    // Returns before a fault is taken, so queued faults wait until reads are answered again. The
    // read itself is still logged by the caller.
    if (silent)
        return;
    ReadFault fault = ReadFault::none;
    // Each read uses up one fault, in the order they were queued.
    if (!faults.empty())
    {
        fault = faults.front();
        faults.pop_front();
    }
    const auto it = store.find ({ t.dataType, t.argument });
    const auto ch = static_cast<uint8_t> (t.channelByte & 0x0F);
    switch (fault)
    {
        case ReadFault::silence: return;
        case ReadFault::refuse: buildTransactionLocked (ch, 0x23, t.dataType, t.argument, t.seqNr, {}, fault, out); return;
        case ReadFault::ackOnly: buildTransactionLocked (ch, 0x22, 0, t.argument, t.seqNr, {}, fault, out); return;
        // The acknowledgement goes out now and the data waits in lateAnswers. Both are built here,
        // so their sequence numbers are consecutive even if the data is released much later. For
        // an absent object only the acknowledgement is sent.
        case ReadFault::ackThenLate:
            buildTransactionLocked (ch, 0x22, 0, t.argument, t.seqNr, {}, fault, out);
            if (it != store.end())
                buildTransactionLocked (ch, 0x21, t.dataType, t.argument, t.seqNr, it->second, fault, lateAnswers);
            return;
        default: break;
    }
    if (it == store.end())
    {
        buildTransactionLocked (ch, 0x23, t.dataType, t.argument, t.seqNr, {}, fault, out);
        return;
    }
    const uint8_t dt = fault == ReadFault::wrongDataType ? static_cast<uint8_t> (t.dataType + 1) : t.dataType;
    // With staleSeqNr, a read numbered 500 is answered as if it had been 499.
    const uint32_t answered = fault == ReadFault::staleSeqNr ? t.seqNr - 1 : t.seqNr;
    // Uses up one number unseen: if the next were 2, this answer carries 3.
    if (fault == ReadFault::seqGap)
        ++nextSeqNr[ch];
    buildTransactionLocked (ch, 0x21, dt, t.argument, answered, it->second, fault, out);
}

// Turns a payload into packets appended to out, sending nothing itself. The fault changes only
// header fields, so the payload bytes stay correct.
void DataPortInstrument::buildTransactionLocked (uint8_t channel, uint8_t command, uint8_t dataType, uint16_t argument,
                                                 uint32_t answeredSeqNr, const std::vector<uint8_t>& payload, ReadFault fault,
                                                 std::vector<std::vector<uint8_t>>& out)
{
    std::vector<uint8_t> body = payload;
    bool compressed = false;
    // Applies to more than 400 bytes: 400 go out plain, 401 are packed. If compression fails, the
    // plain body is sent without the flag.
    if (channel != 0 && compressResponses && body.size() > 400)
    {
        std::vector<uint8_t> packed = lz4Compress (body);
        if (!packed.empty())
        {
            body = std::move (packed);
            compressed = true;
        }
    }
    const uint32_t total = static_cast<uint32_t> (body.size());
    uint16_t checksum = static_cast<uint16_t> (byteSum (body.data(), body.size()));
    if (fault == ReadFault::badChecksum)
        checksum = static_cast<uint16_t> (checksum + 1);
    const uint8_t version = fault == ReadFault::badVersion ? 3 : 2;
    // One number per transaction, shared by its chunks, from a separate counter for each channel.
    const uint32_t seqNr = nextSeqNr[channel % kChannels]++;
    const uint32_t totalField = total | (compressed ? 0x80000000u : 0u);
    size_t sent = 0;
    // The body runs at least once, so an empty payload, as in a refusal or acknowledgement, still
    // yields a packet with just the header. A body of 2087 bytes gives chunks of 995, 995 and 97.
    do
    {
        const size_t chunk = std::min (kMaxChunk, body.size() - sent);
        uint32_t offset = static_cast<uint32_t> (sent);
        // Only chunks after the first are shifted, so an answer that fits one packet shows no
        // effect.
        if (fault == ReadFault::badOffset && sent > 0)
            offset += 1;
        std::vector<uint8_t> packet;
        packet.reserve (kHeader + chunk);
        putHeader (packet, static_cast<uint8_t> (0xE0 + channel), version, seqNr, answeredSeqNr, offset, command, dataType, argument,
                   totalField, static_cast<uint16_t> (chunk), checksum, static_cast<uint16_t> (byteSum (body.data() + sent, chunk)));
        packet.insert (packet.end(), body.begin() + static_cast<std::ptrdiff_t> (sent),
                       body.begin() + static_cast<std::ptrdiff_t> (sent + chunk));
        out.push_back (std::move (packet));
        sent += chunk;
    } while (sent < body.size());
}

// Copies the sender under the lock and calls it without, so the callback may call back into the
// instrument without deadlock. Without a sender the blocks are dropped.
void DataPortInstrument::emit (std::vector<std::vector<uint8_t>>& blocks)
{
    Sender s;
    {
        std::lock_guard<std::mutex> lock (mutex);
        s = sender;
    }
    if (!s)
        return;
    for (const auto& b : blocks)
        s (b);
}

void DataPortInstrument::setObject (uint8_t dataType, uint16_t argument, std::vector<uint8_t> bytes)
{
    std::lock_guard<std::mutex> lock (mutex);
    store[{ dataType, argument }] = std::move (bytes);
}

bool DataPortInstrument::hasObject (uint8_t dataType, uint16_t argument) const
{
    std::lock_guard<std::mutex> lock (mutex);
    return store.count ({ dataType, argument }) != 0;
}

// Returns a copy. An absent object and one stored empty both give an empty vector; hasObject tells
// them apart.
std::vector<uint8_t> DataPortInstrument::object (uint8_t dataType, uint16_t argument) const
{
    std::lock_guard<std::mutex> lock (mutex);
    const auto it = store.find ({ dataType, argument });
    return it == store.end() ? std::vector<uint8_t> {} : it->second;
}

void DataPortInstrument::setCompressResponses (bool on)
{
    std::lock_guard<std::mutex> lock (mutex);
    compressResponses = on;
}

void DataPortInstrument::queueReadFault (ReadFault fault)
{
    std::lock_guard<std::mutex> lock (mutex);
    faults.push_back (fault);
}

// Silences read answers only: writes are still stored, heartbeats answered and notifications sent.
void DataPortInstrument::setSilent (bool on)
{
    std::lock_guard<std::mutex> lock (mutex);
    silent = on;
}

// The swap empties lateAnswers, so a second call does not send the same answers again.
void DataPortInstrument::releaseLateAnswers()
{
    std::vector<std::vector<uint8_t>> out;
    {
        std::lock_guard<std::mutex> lock (mutex);
        out.swap (lateAnswers);
    }
    emit (out);
}

// Sends three 16-bit values on channel 1 with the answered number unset, as no request is
// involved. Index 1, parameter 40 and value 99 become 00 01 00 28 00 63.
void DataPortInstrument::emitNotification (uint8_t dataType, uint16_t argument, uint16_t index, uint16_t parameter, uint16_t value)
{
    std::vector<uint8_t> payload;
    appendBe16 (payload, index);
    appendBe16 (payload, parameter);
    appendBe16 (payload, value);
    sendTransaction (1, 0x30, dataType, argument, 0xFFFFFFFFu, payload);
}

void DataPortInstrument::sendTransaction (uint8_t channel, uint8_t command, uint8_t dataType, uint16_t argument, uint32_t answeredSeqNr,
                                          const std::vector<uint8_t>& payload)
{
    std::vector<std::vector<uint8_t>> out;
    {
        std::lock_guard<std::mutex> lock (mutex);
        buildTransactionLocked (channel, command, dataType, argument, answeredSeqNr, payload, ReadFault::none, out);
    }
    emit (out);
}

// Sends the block as it stands, with no header added and no sequence number used, so malformed
// data can be sent too.
void DataPortInstrument::sendRaw (const std::vector<uint8_t>& block)
{
    std::vector<std::vector<uint8_t>> out { block };
    emit (out);
}

std::vector<PortTransaction> DataPortInstrument::received() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return log;
}

std::vector<PortTransaction> DataPortInstrument::receivedWithCommand (uint8_t command) const
{
    std::lock_guard<std::mutex> lock (mutex);
    std::vector<PortTransaction> r;
    for (const auto& t : log)
        if (t.command == command)
            r.push_back (t);
    return r;
}

size_t DataPortInstrument::heartbeatsAnswered() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return heartbeats;
}

std::vector<std::string> DataPortInstrument::protocolErrors() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return errors;
}

// Resets only the records of what came in. Stored objects, queued faults, sequence counters and
// half-received data are kept.
void DataPortInstrument::clearReceived()
{
    std::lock_guard<std::mutex> lock (mutex);
    log.clear();
    errors.clear();
    heartbeats = 0;
}
} // namespace TlSim
