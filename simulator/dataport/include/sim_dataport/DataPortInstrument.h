#include "zandorix/ByteOrder.h"
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace TlSim
{
/** One transaction as the instrument saw it (payload decompressed). */
struct PortTransaction
{
    uint8_t channelByte = 0;
    uint8_t version = 0;
    uint32_t seqNr = 0;
    uint32_t answeredSeqNr = 0;
    uint8_t command = 0;
    uint8_t dataType = 0;
    uint16_t argument = 0;
    bool compressed = false;
    uint32_t checksum = 0;
    uint32_t chunkChecksum = 0;
    size_t packetCount = 0;
    std::vector<uint8_t> payload;
};

/** Faults the instrument can play on read requests, one per request in the order queued. */
enum class ReadFault
{
    none,
    silence,       // no answer at all
    ackThenLate,   // acknowledge now, answer only when releaseLateAnswers() is called
    ackOnly,       // acknowledge, never answer
    refuse,        // NAK
    wrongDataType, // answer with another data type
    seqGap,        // skip one sequence number before the answer
    badChecksum,   // wrong total checksum in every packet of a long answer
    badVersion,    // header version 3
    badOffset,     // second packet of a long answer at a wrong offset
    staleSeqNr,    // answer carries the request's seqNr - 1 as answered number
};

/** The instrument's side of the data-port protocol, independent of the editor's encoder.
    Bytes from the editor go into receive() as they come (packets may straddle frames); every
    packet the instrument sends leaves through the sender as one block. Thread-safe. */
class DataPortInstrument
{
public:
    using Sender = std::function<void (const std::vector<uint8_t>& block)>;

    explicit DataPortInstrument (Sender sender = {});

    void setSender (Sender sender);

    /** Feeds bytes written by the editor. */
    void receive (const uint8_t* data, size_t length);

    /** Object store, keyed by data type and argument, in the instrument's byte order. */
    void setObject (uint8_t dataType, uint16_t argument, std::vector<uint8_t> bytes);
    bool hasObject (uint8_t dataType, uint16_t argument) const;
    std::vector<uint8_t> object (uint8_t dataType, uint16_t argument) const;

    /** Responses above 400 bytes go out as LZ4 frames when set. */
    void setCompressResponses (bool on);
    /** Queues a fault for the next read request (first queued, first used). */
    void queueReadFault (ReadFault fault);
    /** Ignores every read request while set. */
    void setSilent (bool on);

    /** Sends the answers held back by ackThenLate. */
    void releaseLateAnswers();

    /** A notification (command 0x30) with three 16-bit words. */
    void emitNotification (uint8_t dataType, uint16_t argument, uint16_t index, uint16_t parameter, uint16_t value);
    /** Any transaction from the instrument on a channel (0 to 7); chunked like an answer. */
    void sendTransaction (uint8_t channel, uint8_t command, uint8_t dataType, uint16_t argument, uint32_t answeredSeqNr,
                          const std::vector<uint8_t>& payload);
    /** Raw bytes as one block, for malformed-input tests. */
    void sendRaw (const std::vector<uint8_t>& block);

    /** Every transaction received (reads, writes, commands), in order of completion. */
    std::vector<PortTransaction> received() const;
    /** Received transactions with this command. */
    std::vector<PortTransaction> receivedWithCommand (uint8_t command) const;
    size_t heartbeatsAnswered() const;
    /** Lines describing every malformed packet seen. */
    std::vector<std::string> protocolErrors() const;
    void clearReceived();

    /** Largest transaction the instrument accepts (announced or decompressed). */
    static constexpr size_t kMaxTransactionLength = 16u * 1024u * 1024u;

private:
    struct Reassembly
    {
        bool active = false;
        PortTransaction first;
        uint32_t totalLength = 0;
        std::vector<uint8_t> bytes;
        size_t packets = 0;
    };

    struct ParsedHeader
    {
        uint8_t channelByte, version;
        uint32_t seqNr, answeredSeqNr, offset;
        uint8_t command, dataType;
        uint16_t argument;
        uint32_t totalLength;
        uint16_t chunkLength, checksum, chunkChecksum;
    };

    void handlePacketLocked (const ParsedHeader& h, const uint8_t* chunk);
    void handleTransactionLocked (PortTransaction t, std::vector<std::vector<uint8_t>>& out);
    void answerReadLocked (const PortTransaction& t, std::vector<std::vector<uint8_t>>& out);
    void buildTransactionLocked (uint8_t channel, uint8_t command, uint8_t dataType, uint16_t argument, uint32_t answeredSeqNr,
                                 const std::vector<uint8_t>& payload, ReadFault fault, std::vector<std::vector<uint8_t>>& out);
    void emit (std::vector<std::vector<uint8_t>>& blocks);
    void errorLocked (std::string line);

    mutable std::mutex mutex;
    Sender sender;
    std::vector<uint8_t> inbox;
    // Channel bytes 0xE0 to 0xE7: 0 carries real-time values and the heartbeat, 1 to 7 requests
    // (the editor's and those of remote-call clients), each answered on its own channel.
    static constexpr int kChannels = 8;
    Reassembly reassembly[kChannels];
    std::map<std::pair<uint8_t, uint16_t>, std::vector<uint8_t>> store;
    bool compressResponses = false;
    bool silent = false;
    std::deque<ReadFault> faults;
    std::vector<std::vector<uint8_t>> lateAnswers;
    uint32_t nextSeqNr[kChannels] = { 1, 1, 1, 1, 1, 1, 1, 1 };
    std::vector<PortTransaction> log;
    std::vector<std::string> errors;
    size_t heartbeats = 0;
    std::vector<std::vector<uint8_t>> pendingOut; // built under the lock, sent after it
};

/** Big-endian helpers for building records in the instrument's byte order. */
using Zandorix::appendBe16;
using Zandorix::appendBe32;
using Zandorix::readBe16;
using Zandorix::readBe32;

/** LZ4 frame in and out, as the instrument does it. Decompression stops at maxOutput bytes. */
std::vector<uint8_t> lz4Compress (const std::vector<uint8_t>& input);
bool lz4Decompress (const uint8_t* data, size_t length, size_t maxOutput, std::vector<uint8_t>& out);
} // namespace TlSim
