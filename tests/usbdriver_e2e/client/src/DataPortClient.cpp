/*
 * Drives the client end of the asynchronous data port through an area lent to the driver. Opening
 * allocates and lends that area, sending and arming mark blocks ready at the fill index, and
 * collecting frees finished blocks at the completion index. Both sides meet in each block's state
 * word and in the two in-flight counts, which decide whether a trigger is needed. Open has to
 * succeed before blocks can move.
 */
#include "usbdrv_client/DataPortClient.h"

#include "usbdriver/DeviceControls.h"
#include "win32/VirtualMemory.h"

#include <cstring>

namespace usbdrv_client
{

namespace
{
// Acquire order: once a finished state is seen, the length and data written before it are visible
// too.
int32_t loadState (const AsyncBlock& b) { return __atomic_load_n (&b.state, __ATOMIC_ACQUIRE); }
void storeState (AsyncBlock& b, int32_t v) { __atomic_store_n (&b.state, v, __ATOMIC_SEQ_CST); }
} // namespace

bool DataPortClient::fail()
{
    mStatus = win32::lastNtStatus();
    return false;
}

// True means that the driver gave a full answer, not that it accepted the port; callers check
// openStatus() as well.
bool DataPortClient::open (const std::string& path)
{
    close();
    mDriverFile = win32::CreateFileA (path.c_str());
    if (mDriverFile == win32::INVALID_HANDLE_VALUE)
        return fail();
    mArea = static_cast<AsyncPort_SM*> (
        win32::VirtualAlloc (nullptr, AsyncPort_SM::kBytes, win32::MEM_COMMIT | win32::MEM_RESERVE, win32::PAGE_READWRITE));
    mEvent = win32::CreateEventA (nullptr, win32::FALSE_, win32::FALSE_, nullptr);
    if (!mArea || !mEvent)
    {
        mStatus = win32::NTSTATUS (0xC000009A);
        return false;
    }
    // Cleared before lending, so that both rings start at index 0 with nothing in flight.
    std::memset (mArea, 0, AsyncPort_SM::kBytes);
    mArea->completionEvent = uint64_t (reinterpret_cast<uintptr_t> (mEvent));
    // One record serves as request and answer, so the status is read from it after the call.
    AsyncPortConnectData connect { AsyncPort_SM::kBytes, uint64_t (reinterpret_cast<uintptr_t> (mArea)), 0 };
    win32::DWORD got = 0;
    if (!win32::DeviceIoControl (mDriverFile, QVIOCTL_VENDOR_ASYNC_OPEN, &connect, sizeof connect, &connect, sizeof connect, &got))
        return fail();
    mOpenStatus = connect.status;
    return got == sizeof connect;
}

bool DataPortClient::send (const std::vector<std::vector<uint8_t>>& packets, uint64_t firstCookie)
{
    if (!mArea)
        return false;
    AsyncOutTail& tail = mArea->outTail;
    uint32_t at = tail.nextFill;
    for (size_t i = 0; i < packets.size(); ++i)
    {
        AsyncBlock& b = mArea->out[at];
        if (loadState (b) != kAsyncBlockFree || packets[i].size() > AsyncBlock::kDataBytes)
            return false;
        std::memcpy (b.data, packets[i].data(), packets[i].size());
        b.length = uint32_t (packets[i].size());
        b.cookie = firstCookie + i;
        b.destination = 0;
        // The state goes last: a block seen as ready already has its data, length and cookie.
        storeState (b, kAsyncBlockReady);
        at = AsyncPort_SM::advanceIndex (at);
    }
    tail.nextFill = at;
    // The add returns the count before it. Three packets on an idle ring take it from 0 to 3 and
    // need a trigger; two more with 2 still in flight take it from 2 to 4 and need none.
    if (__atomic_fetch_add (&tail.inFlight, uint32_t (packets.size()), __ATOMIC_SEQ_CST) != 0)
        return true;
    ++mTriggers;
    if (!win32::DeviceIoControl (mDriverFile, QVIOCTL_VENDOR_ASYNC_TRIGGER_OUT, nullptr, 0, nullptr, 0, nullptr))
        return fail();
    return true;
}

bool DataPortClient::arm (int32_t room, uint64_t cookie)
{
    if (!mArea)
        return false;
    AsyncInTail& tail = mArea->inTail;
    AsyncBlock& b = mArea->in[tail.nextFill];
    if (loadState (b) != kAsyncBlockFree)
        return false;
    // On the way in the length is the room offered; collectIn() reads the same field as the bytes
    // received.
    b.length = uint32_t (room);
    b.cookie = cookie;
    b.destination = 0;
    storeState (b, kAsyncBlockReady);
    tail.nextFill = AsyncPort_SM::advanceIndex (tail.nextFill);
    if (__atomic_fetch_add (&tail.inFlight, 1u, __ATOMIC_SEQ_CST) != 0)
        return true;
    ++mTriggers;
    if (!win32::DeviceIoControl (mDriverFile, QVIOCTL_VENDOR_ASYNC_TRIGGER_IN, nullptr, 0, nullptr, 0, nullptr))
        return fail();
    return true;
}

std::vector<DataPortClient::Result> DataPortClient::collectOut()
{
    std::vector<Result> done;
    if (!mArea)
        return done;
    // A reference into the lent area, so advancing it moves the shared index itself.
    uint32_t& at = mArea->outTail.nextComplete;
    // Stops at the first unfinished block, so a finished one behind it waits for a later call.
    for (AsyncBlock* b = &mArea->out[at]; loadState (*b) >= kAsyncBlockDone; b = &mArea->out[at])
    {
        done.push_back ({ loadState (*b), b->cookie, {} });
        storeState (*b, kAsyncBlockFree);
        at = AsyncPort_SM::advanceIndex (at);
    }
    return done;
}

std::vector<DataPortClient::Result> DataPortClient::collectIn()
{
    std::vector<Result> done;
    if (!mArea)
        return done;
    uint32_t& at = mArea->inTail.nextComplete;
    for (AsyncBlock* b = &mArea->in[at]; loadState (*b) >= kAsyncBlockDone; b = &mArea->in[at])
    {
        // A length beyond the block's capacity yields an empty result instead of a read past its
        // data.
        const uint32_t n = b->length <= AsyncBlock::kDataBytes ? b->length : 0;
        done.push_back ({ loadState (*b), b->cookie, std::vector<uint8_t> (b->data, b->data + n) });
        storeState (*b, kAsyncBlockFree);
        at = AsyncPort_SM::advanceIndex (at);
    }
    return done;
}

bool DataPortClient::waitForEvent (int ms)
{
    // The event resets itself, so one successful wait uses up the signal, however many blocks
    // finished.
    return mEvent && win32::WaitForSingleObject (mEvent, win32::DWORD (ms)) == win32::WAIT_OBJECT_0;
}

// Handle, area and event stay in place until close().
int32_t DataPortClient::closePort()
{
    int32_t status = -1;
    win32::DWORD got = 0;
    if (mDriverFile == win32::INVALID_HANDLE_VALUE ||
        !win32::DeviceIoControl (mDriverFile, QVIOCTL_VENDOR_ASYNC_CLOSE, nullptr, 0, &status, sizeof status, &got))
        return -1;
    return status;
}

void DataPortClient::close()
{
    // The driver file is closed before the event and area it was lent are released.
    if (mDriverFile != win32::INVALID_HANDLE_VALUE)
        win32::CloseHandle (mDriverFile);
    mDriverFile = win32::INVALID_HANDLE_VALUE;
    if (mEvent)
        win32::CloseHandle (mEvent);
    mEvent = nullptr;
    if (mArea)
        win32::VirtualFree (mArea, 0, win32::MEM_RELEASE);
    mArea = nullptr;
    mOpenStatus = -1;
}

} // namespace usbdrv_client
