/*
 * Gathers single bytes into frames of at most kMaxFrameBytes and offers them to the sink when
 * full, on flush() and at destruction.
 */
#include "ipc/IpcAsyncOutputStream.h"

IpcAsyncOutputStream::IpcAsyncOutputStream (AsyncInterface& sink) : sink_ (sink) { pending_.reserve (kMaxFrameBytes); }

IpcAsyncOutputStream::~IpcAsyncOutputStream() { flush(); }

bool IpcAsyncOutputStream::writeByte (std::uint8_t b)
{
    // Still full only after a refused frame, which must go out before b is taken.
    if (pending_.size() >= kMaxFrameBytes && !flush())
        return false;
    pending_.push_back (b);
    if (pending_.size() >= kMaxFrameBytes)
        return flush();
    return true;
}

bool IpcAsyncOutputStream::flush()
{
    if (pending_.empty())
        return true;
    if (!sink_.sendAsyncData (pending_.data(), (int) pending_.size()))
        return false;
    flushed_ += pending_.size();
    pending_.clear();
    return true;
}
