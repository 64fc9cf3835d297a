#include "machine_data/TlAsyncPacketStream.h"

TlAsyncPacketStream::TlAsyncPacketStream (IpcAsyncOutputStream::AsyncInterface* sink) : gate (sink), stream (gate) {}

bool TlAsyncPacketStream::Gate::sendAsyncData (const uint8_t* bytes, int count)
{
    if (discarding)
        return true;
    return sink != nullptr && sink->sendAsyncData (bytes, count);
}

void TlAsyncPacketStream::discardPending()
{
    // The stream offers no way to drop its bytes; a flush into a closed gate empties it.
    gate.discarding = true;
    stream.flush();
    gate.discarding = false;
}
