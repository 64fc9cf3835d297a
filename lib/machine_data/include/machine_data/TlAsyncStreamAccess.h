#pragma once

#include "zandorix/AbstractOutputStream.h"

#include <cstddef>

/** What the transport needs of a framing byte sink beyond writing and flushing: how many bytes it
    holds unsent, and dropping them, so that a refused packet is neither sent later to another
    instrument nor sent twice after a retry. */
class TlAsyncFramedStreamIfc
{
public:
    virtual ~TlAsyncFramedStreamIfc() = default;
    virtual size_t getNumPendingBytes() const = 0;
    virtual void discardPending() = 0;
};

namespace TlAsyncStreamAccess
{
/** Bytes the stream holds unsent; 0 for a stream that does not frame (a vector sink). */
inline size_t pendingBytes (const Zandorix::AbstractOutputStream* stream)
{
    auto* framed = dynamic_cast<const TlAsyncFramedStreamIfc*> (stream);
    return framed != nullptr ? framed->getNumPendingBytes() : 0;
}

inline void discardPending (Zandorix::AbstractOutputStream* stream)
{
    if (auto* framed = dynamic_cast<TlAsyncFramedStreamIfc*> (stream))
        framed->discardPending();
}
} // namespace TlAsyncStreamAccess
