#include "midi/MidiByteRing.h"

#include <algorithm>
#include <cstring>

ULONG MidiByteRing::write (const UCHAR* bytes, ULONG n)
{
    ULONG written = 0;
    while (written < n)
    {
        const ULONG used = size();
        if (used >= kSize)
            break;
        const ULONG chunk = std::min ({ kSize - used, kSize - writeIndex, n - written });
        std::memcpy (data + writeIndex, bytes + written, chunk);
        writeIndex = (writeIndex + chunk) & kMask;
        InterlockedExchangeAdd (&count, LONG (chunk));
        written += chunk;
    }
    return written;
}

ULONG MidiByteRing::read (UCHAR* destination, ULONG wanted)
{
    ULONG done = 0;
    while (done < wanted)
    {
        const ULONG available = size();
        if (available == 0)
            break;
        const ULONG chunk = std::min ({ available, kSize - readIndex, wanted - done });
        if (destination)
            std::memcpy (destination + done, data + readIndex, chunk);
        readIndex = (readIndex + chunk) & kMask;
        InterlockedExchangeAdd (&count, -LONG (chunk));
        done += chunk;
    }
    return done;
}

void MidiByteRing::reset()
{
    InterlockedExchange (&count, 0);
    writeIndex = 0;
    readIndex = 0;
    std::memset (data, 0, sizeof (data));
}
