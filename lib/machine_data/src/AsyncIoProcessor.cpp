#include "machine_data/AsyncIoProcessor.h"

#include "machine_data/TlAsyncPacketStream.h"
#include "machine_data/TlAsyncStreamAccess.h"

#include "zandorix/ZandorixLogger.h"
#include "zandorix/ByteOrder.h"
#include <lz4frame.h>

#include <algorithm>
#include <cstring>

using namespace TlAsync;

namespace
{
// Decompresses exactly one LZ4 frame, refusing to produce more than maxOutput bytes: a few
// kilobytes from the peer must not be able to claim gigabytes here.
bool decompressFrameBounded (const uint8_t* data, size_t length, size_t maxOutput, std::vector<uint8_t>& out)
{
    out.clear();
    LZ4F_dctx* ctx = nullptr;
    if (LZ4F_isError (LZ4F_createDecompressionContext (&ctx, LZ4F_VERSION)))
        return false;
    std::vector<uint8_t> block (64 * 1024);
    size_t pos = 0;
    bool complete = false;
    bool ok = length > 0;
    while (ok && pos < length)
    {
        size_t produced = block.size();
        size_t consumed = std::min<size_t> (length - pos, 1024);
        const size_t hint = LZ4F_decompress (ctx, block.data(), &produced, data + pos, &consumed, nullptr);
        if (LZ4F_isError (hint) || out.size() + produced > maxOutput)
            ok = false;
        else
        {
            out.insert (out.end(), block.data(), block.data() + produced);
            pos += consumed;
            if (hint == 0)
            {
                complete = true;
                break;
            }
            if (consumed == 0 && produced == 0)
                ok = false;
        }
    }
    LZ4F_freeDecompressionContext (ctx);
    if (!ok || !complete || pos != length)
    {
        out.clear();
        return false;
    }
    return true;
}
} // namespace

AsyncIoProcessor::AsyncIoProcessor (IpcAsyncOutputStream::AsyncInterface* sink, Listener* l)
    : juce::Thread ("AsyncIoProcessor"),
      realtimeSlots (kRealtimeQueueSize),
      midiSlots (kMidiQueueSize),
      trigSlots (kTrigQueueSize),
      stream0 (std::make_unique<TlAsyncPacketStream> (sink)),
      stream1 (std::make_unique<TlAsyncPacketStream> (sink)),
      channel0 (std::make_unique<TlAsyncChannelTransport> (0, false, stream0.get())),
      channel1 (std::make_unique<TlAsyncChannelTransport> (1, true, stream1.get())),
      receiveSlots (kReceiveQueueSize),
      listener (l)
{
    partialBuffer.reserve (2048);
    auto cb = [this] (uint8_t ch, const TlAsyncDataHeader& h, const uint8_t* p, int n) { onTransaction (ch, h, p, n); };
    channel0->getReceiver().setTransactionCallback (cb);
    channel1->getReceiver().setTransactionCallback (cb);
    retryPause = [this] { wait (1); };
}

AsyncIoProcessor::~AsyncIoProcessor()
{
    stopThread (5000);
    channel0->getReceiver().setTransactionCallback ({});
    channel1->getReceiver().setTransactionCallback ({});
    channel0.reset();
    channel1.reset();
    // Whatever the streams still hold are whole packets; their destructors try to send them once.
    stream0.reset();
    stream1.reset();
}

void AsyncIoProcessor::setRetryPause (std::function<void()> pause) { retryPause = std::move (pause); }

//==============================================================================
bool AsyncIoProcessor::queueControllerValue (uint8_t dataType, int32_t argument, const RealtimeValue& v)
{
    std::lock_guard<std::mutex> lock (realtimeProducerMutex);
    const auto scope = realtimeFifo.write (1);
    if (scope.blockSize1 + scope.blockSize2 < 1)
        return false;
    const int slot = scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2;
    realtimeSlots[static_cast<size_t> (slot)] = { dataType, argument, v.index, v.parameter, v.value };
    ++unsentRealtime;
    return true;
}

void AsyncIoProcessor::queueMidiControllers (int track, uint16_t value, bool aftertouch, bool modulationWheel, bool pitchBend, bool breath)
{
    if (track < 0 || track >= numControllerTracks.load())
        return;
    MidiControllerRecord record;
    record.words[0] = static_cast<uint16_t> (1u << track);
    const size_t base = 1 + 5 * static_cast<size_t> (track);
    uint16_t flags = 0;
    if (aftertouch)
    {
        flags |= 1;
        record.words[base + 1] = value;
    }
    if (modulationWheel)
    {
        flags |= 2;
        record.words[base + 2] = value;
    }
    if (pitchBend)
    {
        flags |= 4;
        record.words[base + 3] = value;
    }
    if (breath)
    {
        flags |= 8;
        record.words[base + 4] = value;
    }
    record.words[base] = flags;

    const auto scope = midiFifo.write (1);
    if (scope.blockSize1 + scope.blockSize2 < 1)
        return;
    midiSlots[static_cast<size_t> (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = record;
}

bool AsyncIoProcessor::setNumControllerTracks (int tracks)
{
    if (tracks < 1 || tracks > kMaxControllerTracks)
        return false;
    numControllerTracks.store (tracks);
    return true;
}

void AsyncIoProcessor::queueTrigNote (int noteNumber)
{
    if (noteNumber < 0 || noteNumber > 127)
        return;
    const juce::SpinLock::ScopedLockType lock (trigWriterLock);
    const auto scope = trigFifo.write (1);
    if (scope.blockSize1 + scope.blockSize2 < 1)
        return;
    trigSlots[static_cast<size_t> (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = static_cast<uint8_t> (noteNumber);
}

//==============================================================================
bool AsyncIoProcessor::sendWithRetries (const std::function<bool()>& send, int& attemptsLeft)
{
    while (attemptsLeft > 0)
    {
        --attemptsLeft;
        if (send())
            return true;
        if (threadShouldExit() || attemptsLeft == 0)
            break;
        retryPause();
    }
    return false;
}

void AsyncIoProcessor::runCycle()
{
    // One budget of attempts for the whole cycle: while no instrument is open every send is refused,
    // and the cycle gives up after about half a second instead of half a second per item.
    int attemptsLeft = kMaxSendAttempts;

    if (midiFifo.getNumReady() > 0)
    {
        MidiControllerRecord record;
        {
            const auto scope = midiFifo.read (1);
            record = midiSlots[static_cast<size_t> (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
        }
        // The words go big-endian, as many as the model's record holds.
        const int size = getMidiControllerRecordSize();
        uint8_t bytes[kMaxMidiControllerRecordSize];
        for (size_t i = 0; i < static_cast<size_t> (size / 2); ++i)
            Zandorix::writeBe16 (bytes + 2 * i, record.words[i]);
        const bool sent = sendWithRetries (
            [&] {
                return channel0->getTransmitter().doTransactionOfBytes (nextSeqNr(), cmdMidiControllers, dtMidiControllerRecord, 0, bytes,
                                                                        size);
            },
            attemptsLeft);
        if (!sent)
            TL_LOG_ERROR ("Realtime controller queue flush failed!");
    }

    if (trigFifo.getNumReady() > 0)
    {
        uint8_t note = 0;
        {
            const auto scope = trigFifo.read (1);
            note = trigSlots[static_cast<size_t> (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
        }
        const bool sent =
            attemptsLeft > 0 &&
            sendWithRetries (
                [&] { return channel0->getTransmitter().doTransactionOfBytes (nextSeqNr(), cmdTrigNote, dtTrigNote, 0, &note, 1); },
                attemptsLeft);
        if (!sent)
            TL_LOG_ERROR ("Automation queue flush failed!");
    }

    sendRealtimeBatch (attemptsLeft);
}

void AsyncIoProcessor::sendRealtimeBatch (int& attemptsLeft)
{
    std::vector<RealtimeChangeItem> batch;
    int discarded = 0;
    int taken = 0;
    // The changes taken count as unsent until their frame has gone (or been given up).
    struct TakenDone
    {
        std::atomic<int>& unsent;
        const int& taken;
        ~TakenDone() { unsent -= taken; }
    } takenDone { unsentRealtime, taken };
    while (taken < kMaxBatch && realtimeFifo.getNumReady() > 0 && !threadShouldExit())
    {
        RealtimeChangeItem item;
        {
            const auto scope = realtimeFifo.read (1);
            item = realtimeSlots[static_cast<size_t> (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
        }
        ++taken;
        auto same = std::find_if (batch.begin(), batch.end(),
                                  [&] (const RealtimeChangeItem& b) {
                                      return b.dataType == item.dataType && b.argument == item.argument && b.index == item.index &&
                                             b.parameter == item.parameter;
                                  });
        if (same != batch.end())
        {
            same->value = item.value;
            ++discarded;
        }
        else
        {
            batch.push_back (item);
        }
    }
    if (discarded > 0)
        TL_LOG_DEBUG ("Merged automation! ({} discarded values)", discarded);
    if (batch.empty())
        return;

    // Every frame carries whole packets: a change that would not fit completely into the frame
    // being filled starts the next one. A change is thus never torn across frames, and a refused
    // frame leaves nothing half-written behind.
    Zandorix::AbstractOutputStream* stream = stream0.get();
    size_t dropped = 0;
    for (size_t i = 0; i < batch.size(); ++i)
    {
        const RealtimeChangeItem& item = batch[i];
        if (TlAsyncStreamAccess::pendingBytes (stream) + kRealtimePacketSize >= kMaxPacketSize &&
            !(attemptsLeft > 0 && sendWithRetries ([&] { return stream->flush(); }, attemptsLeft)))
        {
            dropped = batch.size() - i;
            break;
        }
        uint8_t packet[kRealtimePacketSize];
        uint8_t* payload = packet + kHeaderSize;
        Zandorix::writeBe16 (payload, item.index);
        Zandorix::writeBe16 (payload + 2, item.parameter);
        Zandorix::writeBe16 (payload + 4, static_cast<uint16_t> (item.value));
        uint8_t hostPayload[6];
        std::memcpy (hostPayload, &item.index, 2);
        std::memcpy (hostPayload + 2, &item.parameter, 2);
        std::memcpy (hostPayload + 4, &item.value, 2);
        const TlAsyncDataHeader header =
            makeAsyncHeader (0, cmdWrite, item.dataType, static_cast<uint16_t> (item.argument), nextSeqNr(), 6, 6, hostPayload);
        header.toWire (packet);
        stream->write (packet, static_cast<int> (kRealtimePacketSize));
    }

    const bool flushed = TlAsyncStreamAccess::pendingBytes (stream) == 0 ||
                         (attemptsLeft > 0 && sendWithRetries ([&] { return stream->flush(); }, attemptsLeft));
    if (!flushed)
    {
        // Nothing unsent is kept for later: it would reach the next instrument stale.
        TlAsyncStreamAccess::discardPending (stream);
        TL_LOG_ERROR ("Automation Queue flush failed!");
    }
    if (dropped > 0)
        TL_LOG_ERROR ("Automation queue flush failed! ({} changes dropped)", dropped);
}

void AsyncIoProcessor::run()
{
    while (!threadShouldExit())
    {
        runCycle();
        wait (1);
    }
}

//==============================================================================
bool AsyncIoProcessor::acceptsData() const { return isThreadRunning() && !threadShouldExit(); }

bool AsyncIoProcessor::isWholePacket (const uint8_t* data, size_t length)
{
    if (length < kHeaderSize)
        return false;
    const TlAsyncDataHeader header = TlAsyncDataHeader::fromWire (data);
    return (header.channel & 0xE0) == 0xE0 && header.version == kProtocolVersion && header.chunkLength <= kMaxChunkSize &&
           kHeaderSize + header.chunkLength == length;
}

void AsyncIoProcessor::handlePartialAsyncData (const uint8_t* data, int length)
{
    if (!acceptsData())
    {
        TL_LOG_WARN ("Received async data after Worker closure!");
        return;
    }
    if (data == nullptr || length <= 0)
        return;

    // The engine delivers every packet of the instrument as a block of its own. When bytes of an
    // unfinished packet are held and a block arrives that is one whole packet by itself, the held
    // bytes were a packet cut short: they are dropped, or they would swallow the packets behind.
    if (!partialBuffer.empty() && isWholePacket (data, static_cast<size_t> (length)))
    {
        TL_LOG_ERROR ("Discarding {} bytes of an incomplete async packet", partialBuffer.size());
        partialBuffer.clear();
    }
    partialBuffer.insert (partialBuffer.end(), data, data + length);

    // Every complete packet held is handed on; normally a block completes exactly one.
    size_t pos = 0;
    while (partialBuffer.size() - pos >= kHeaderSize)
    {
        const TlAsyncDataHeader header = TlAsyncDataHeader::fromWire (partialBuffer.data() + pos);
        if (header.chunkLength > kMaxChunkSize)
        {
            // No sender makes such a packet; waiting for its chunk would swallow the packets behind it.
            TL_LOG_ERROR ("Discarding {} bytes of async data: chunk length {} beyond {}", partialBuffer.size() - pos,
                          int { header.chunkLength }, kMaxChunkSize);
            pos = partialBuffer.size();
            break;
        }
        const size_t packetSize = kHeaderSize + header.chunkLength;
        if (partialBuffer.size() - pos < packetSize)
            break;
        const uint8_t* packet = partialBuffer.data() + pos;
        if (!channel0->getReceiver().handleAsyncPacket (packet, static_cast<int> (packetSize)))
            channel1->getReceiver().handleAsyncPacket (packet, static_cast<int> (packetSize));
        pos += packetSize;
    }
    partialBuffer.erase (partialBuffer.begin(), partialBuffer.begin() + static_cast<std::ptrdiff_t> (pos));
}

void AsyncIoProcessor::onTransaction (uint8_t, const TlAsyncDataHeader& header, const uint8_t* payload, int length)
{
    ReceivedTransaction t;
    t.header = header;
    if (header.isCompressed())
    {
        if (!decompressFrameBounded (payload, static_cast<size_t> (std::max (length, 0)), kMaxDecompressedLength, t.payload))
        {
            // Handing on an empty payload would let a fixed-size read decode it as an all-zero
            // record; the transaction is dropped instead and the request is asked again.
            TL_LOG_ERROR ("Failed to decompress async packet payload");
            return;
        }
    }
    else if (length > 0)
    {
        t.payload.assign (payload, payload + length);
    }

    {
        // The write is committed when the scope ends; the worker is woken only after that, or it
        // could look, find nothing and sleep through this transaction.
        const auto scope = receiveFifo.write (1);
        if (scope.blockSize1 + scope.blockSize2 < 1)
            return;
        receiveSlots[static_cast<size_t> (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = std::move (t);
    }
    if (listener != nullptr)
        listener->transactionQueued();
}

bool AsyncIoProcessor::popReceivedTransaction (ReceivedTransaction& out)
{
    if (receiveFifo.getNumReady() < 1)
        return false;
    const auto scope = receiveFifo.read (1);
    auto& slot = receiveSlots[static_cast<size_t> (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
    out = std::move (slot);
    slot.payload = {};
    return true;
}

int AsyncIoProcessor::getNumReceivedTransactions() const { return receiveFifo.getNumReady(); }
