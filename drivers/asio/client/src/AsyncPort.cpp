// The asynchronous vendor port: two rings of 128 transfer blocks shared with the driver.
#include "asio_client/DeviceIo.h"
#include "asio_client/QVWinDevice.h"

#include <cstring>

namespace asio_client
{

namespace
{
// Passes vendor transfers to and from the driver through shared blocks whose state word says who
// may touch them: 0 is free, 1 is queued, 0 to 2 count as unfinished and other values as finished.
// After asyncOpen, asyncWrite and asyncRead fill the block at nextFill, and the poll methods walk
// from nextComplete, report each finished block and free it. Each direction has its own ring and
// indices, so results come back in queue order. A zero mAsyncEvent or a nonzero portState makes
// these calls fail.
uint32_t ringIndex (uint32_t v) { return v % AsyncPort_SM::kBlocks; }
// 126 gives 127, and 127 or more wraps to 0.
uint32_t advanceIndex (uint32_t v) { return v >= AsyncPort_SM::kBlocks - 1 ? 0 : v + 1; }
// Acquire order keeps the later reads of length, cookie and data from moving ahead of this load.
int32_t loadState (const AsyncBlock& b) { return __atomic_load_n (&b.state, __ATOMIC_ACQUIRE); }
// The full barrier makes the block's fields visible before the new state.
void storeState (AsyncBlock& b, int32_t v) { __atomic_exchange_n (&b.state, v, __ATOMIC_SEQ_CST); }
} // namespace

int QVWinDevice::asyncOpen (win32::HANDLE completionEvent)
{
    // The event doubles as the open mark, so a second open fails until asyncClose, and
    // completionEvent must not be null.
    if (!isOpen() || mAsyncEvent != 0 || !mAsyncArea)
        return kAsyncFailed;
    // Clearing before the driver learns the address frees all blocks and starts the indices and
    // portState at 0.
    std::memset (mAsyncArea, 0, sizeof (AsyncPort_SM));
    std::memset (mAsyncReadSize, 0, sizeof mAsyncReadSize);
    std::memset (mAsyncReadDestination, 0, sizeof mAsyncReadDestination);
    mAsyncEvent = uint64_t (reinterpret_cast<uintptr_t> (completionEvent));
    mAsyncArea->completionEvent = mAsyncEvent;
    AsyncPortConnectData connect { sizeof (AsyncPort_SM), DeviceIo::current().addressOf (mAsyncArea), 0 };
    if (!call (mDriverHandle, QVIOCTL_VENDOR_ASYNC_OPEN, &connect, sizeof connect))
    {
        mAsyncEvent = 0;
        return kAsyncFailed;
    }
    // The request itself can succeed while the driver still refuses the port; the status in the
    // record decides.
    const uint32_t status = uint32_t (connect.status);
    if (status == 0 || status == 0xC0000038u)
        return kAsyncOk;
    mAsyncEvent = 0;
    return status == 0xC000000Du ? kAsyncInvalid : kAsyncFailed;
}

int QVWinDevice::asyncClose()
{
    if (!isOpen())
        return kAsyncFailed;
    // Cleared before the request, so new transfers and polls are refused even if the close then
    // fails.
    mAsyncEvent = 0;
    uint32_t result = 0;
    if (!callOut (mDriverHandle, QVIOCTL_VENDOR_ASYNC_CLOSE, &result, 4))
        return kAsyncFailed;
    if (mAsyncArea)
    {
        uint32_t open = 0;
        // Changes portState only from 0 to 1; another nonzero value stays as it is.
        __atomic_compare_exchange_n (&mAsyncArea->portState, &open, 1u, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    }
    return result == 0 ? kAsyncOk : kAsyncFailed;
}

int QVWinDevice::asyncState()
{
    if (!mAsyncEvent || !mAsyncArea || __atomic_load_n (&mAsyncArea->portState, __ATOMIC_ACQUIRE) != 0)
        return kAsyncFailed;
    return kAsyncFull;
}

int QVWinDevice::asyncWrite (const void* data, uint32_t count, uint64_t cookie)
{
    if (!mAsyncEvent || !mAsyncArea || __atomic_load_n (&mAsyncArea->portState, __ATOMIC_ACQUIRE) != 0)
        return kAsyncFailed;
    // An empty write is valid and may pass null data.
    if (count > AsyncBlock::kDataBytes || (!data && count))
        return kAsyncInvalid;
    AsyncOutTail& tail = mAsyncArea->outTail;
    const uint32_t index = ringIndex (tail.nextFill);
    AsyncBlock& block = mAsyncArea->out[index];
    // Finished blocks stay occupied until polled: after 128 unpolled writes the next one gets
    // kAsyncFull. nextFill is not atomic, so writers must take turns.
    if (loadState (block) != 0)
        return kAsyncFull;
    if (count)
        std::memcpy (block.data, data, count);
    block.length = count;
    block.cookie = cookie;
    block.destination = 0;
    storeState (block, 1);
    // Only the step from 0 to 1 in flight triggers the driver; going from 3 to 4 sends nothing. If
    // the trigger fails, count and state are undone and nextFill stays, so the block is used
    // again.
    if (__atomic_fetch_add (&tail.inFlight, 1u, __ATOMIC_SEQ_CST) == 0 &&
        !DeviceIo::current().ioctl (mDriverHandle, QVIOCTL_VENDOR_ASYNC_TRIGGER_OUT, nullptr, 0, nullptr, 0, nullptr))
    {
        __atomic_fetch_sub (&tail.inFlight, 1u, __ATOMIC_SEQ_CST);
        storeState (block, 0);
        return kAsyncFailed;
    }
    tail.nextFill = advanceIndex (index);
    return kAsyncPending;
}

int QVWinDevice::asyncRead (void* buffer, uint32_t size, uint64_t cookie)
{
    if (!mAsyncEvent || !mAsyncArea || __atomic_load_n (&mAsyncArea->portState, __ATOMIC_ACQUIRE) != 0)
        return kAsyncFailed;
    // Unlike a write, a read of zero bytes is refused. The buffer must stay valid until
    // asyncPollReads has reported the read.
    if (!buffer || size == 0 || size > AsyncBlock::kDataBytes)
        return kAsyncInvalid;
    AsyncInTail& tail = mAsyncArea->inTail;
    const uint32_t index = ringIndex (tail.nextFill);
    AsyncBlock& block = mAsyncArea->in[index];
    if (loadState (block) != 0)
        return kAsyncFull;
    // The poll limits and copies by these local values, not by the block's fields, which the
    // driver shares.
    mAsyncReadSize[index] = size;
    mAsyncReadDestination[index] = buffer;
    block.length = size;
    block.cookie = cookie;
    block.destination = uint64_t (reinterpret_cast<uintptr_t> (buffer));
    storeState (block, 1);
    if (__atomic_fetch_add (&tail.inFlight, 1u, __ATOMIC_SEQ_CST) == 0 &&
        !DeviceIo::current().ioctl (mDriverHandle, QVIOCTL_VENDOR_ASYNC_TRIGGER_IN, nullptr, 0, nullptr, 0, nullptr))
    {
        __atomic_fetch_sub (&tail.inFlight, 1u, __ATOMIC_SEQ_CST);
        storeState (block, 0);
        return kAsyncFailed;
    }
    tail.nextFill = advanceIndex (index);
    return kAsyncPending;
}

namespace
{
// Code and length reported for a finished block; the length of a read never exceeds what it asked for.
bool finished (int32_t state, uint32_t length, uint32_t limit, int& code, int& reported)
{
    // Leaves code and reported unset when false. A negative state counts as finished and ends as
    // code 2.
    if (state >= 0 && state <= 2)
        return false;
    reported = 0;
    if (state == 3)
    {
        code = 0;
        // With a limit of 64, a length of 100 is reported as 64.
        reported = int (length > limit ? limit : length);
    }
    else if (state == 4)
        code = 5;
    else if (state == 5)
        code = 6;
    else
        code = 2;
    return true;
}
} // namespace

bool QVWinDevice::asyncPollWrites (AsyncCallback callback, uint64_t user)
{
    if (!mAsyncEvent || !mAsyncArea || __atomic_load_n (&mAsyncArea->portState, __ATOMIC_ACQUIRE) != 0)
        return false;
    AsyncOutTail& tail = mAsyncArea->outTail;
    for (;;)
    {
        const uint32_t index = ringIndex (tail.nextComplete);
        AsyncBlock& block = mAsyncArea->out[index];
        int code, length;
        // Stops at the first unfinished block, even if later ones are done; true means the port
        // was usable, not that something completed.
        if (!finished (loadState (block), block.length, AsyncBlock::kDataBytes, code, length))
            return true;
        if (callback)
            callback (user, block.cookie, code, length);
        // Freed after the callback, so a write queued from inside it cannot overwrite this block.
        storeState (block, 0);
        tail.nextComplete = advanceIndex (index);
    }
}

bool QVWinDevice::asyncPollReads (AsyncCallback callback, uint64_t user)
{
    if (!mAsyncEvent || !mAsyncArea || __atomic_load_n (&mAsyncArea->portState, __ATOMIC_ACQUIRE) != 0)
        return false;
    AsyncInTail& tail = mAsyncArea->inTail;
    for (;;)
    {
        const uint32_t index = ringIndex (tail.nextComplete);
        AsyncBlock& block = mAsyncArea->in[index];
        int code, length;
        if (!finished (loadState (block), block.length, mAsyncReadSize[index], code, length))
            return true;
        // Copied before the callback, which therefore finds the data in its buffer; failed reads
        // copy nothing.
        if (code == 0 && length > 0 && mAsyncReadDestination[index])
            std::memcpy (mAsyncReadDestination[index], block.data, size_t (length));
        if (callback)
            callback (user, block.cookie, code, length);
        // Must precede the release of the block, or it could wipe the size and destination of a
        // new read in the same slot.
        mAsyncReadSize[index] = 0;
        mAsyncReadDestination[index] = nullptr;
        storeState (block, 0);
        tail.nextComplete = advanceIndex (index);
    }
}

} // namespace asio_client
