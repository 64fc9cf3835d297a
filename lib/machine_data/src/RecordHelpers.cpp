/*
 * Moves values and records from callers to the worker's I/O processor and converts fixed-length
 * name fields to and from text. Realtime changes are queued, and a refused one is remembered per
 * thread until it is cleared. Whole records go out as a transaction in the calling thread.
 */
#include "machine_data/RecordHelpers.h"

#include "machine_data/AsyncDataWorker.h"
#include "machine_data/DeviceString.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// Set by a refused change and not reset by a later success, so one check after a batch still finds
// the refusal.
thread_local bool realtimeQueueWasFull = false;
} // namespace

bool lastRealtimeChangeFoundQueueFull() { return realtimeQueueWasFull; }

void clearRealtimeChangeRefusal() { realtimeQueueWasFull = false; }

bool queueRealtimeChange (TlAsyncDataWorker* worker, uint8_t dataType, int32_t argument, int index, int transmitNumber, int32_t value)
{
    if (worker == nullptr)
        return false;
    AsyncIoProcessor::RealtimeValue item;
    item.index = static_cast<uint16_t> (index);
    item.parameter = static_cast<uint16_t> (transmitNumber);
    // Keeps the low 16 bits and reads them as signed: 65535 and -1 both become -1.
    item.value = static_cast<int16_t> (static_cast<uint16_t> (value & 0xFFFF));
    const bool queued = worker->getIoProcessor().queueControllerValue (dataType, argument, item);
    if (!queued)
        realtimeQueueWasFull = true;
    return queued;
}

bool sendRecord (TlAsyncDataWorker* worker, uint8_t command, uint8_t dataType, uint16_t argument, const void* bytes, int length)
{
    // Null bytes are accepted when the length is 0, which sends a record without payload.
    if (worker == nullptr || (length > 0 && bytes == nullptr))
        return false;
    auto& io = worker->getIoProcessor();
    std::vector<uint8_t> buffer (static_cast<size_t> (std::max (0, length)), 0);
    if (length > 0)
        std::memcpy (buffer.data(), bytes, buffer.size());
    const bool ok =
        io.getChannel1().getTransmitter().doTransactionOfBytes (io.nextSeqNr(), command, dataType, argument, buffer.data(), length);
    // The worker is notified whether or not the transaction succeeded.
    worker->notify();
    return ok;
}

std::string nameFieldText (const char* field)
{
    size_t n = 0;
    // The length limit comes first, since a name that fills the field has no closing zero.
    while (n < static_cast<size_t> (nameFieldLength) && field[n] != 0)
        ++n;
    return std::string (field, n);
}

void fillNameField (char* field, const juce::String& text)
{
    std::memset (field, 0, static_cast<size_t> (nameFieldLength));
    const auto bytes = DeviceString::toDevice (text);
    std::memcpy (field, bytes.data(), std::min (bytes.size(), static_cast<size_t> (nameFieldLength)));
}
