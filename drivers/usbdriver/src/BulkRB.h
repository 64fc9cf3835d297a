// A preallocated bulk or interrupt transfer slot: its own IRP and one pool block that holds the
// 128-byte URB and the data after it. Reference-counted by its user: `use` claims it for one transfer
// and the completion gives it back with `unuse`; `release` ends its life, at once when idle or at the
// last `unuse`.
#pragma once

#include "zqcore/keutil.h"

#include "kernel/Wdm.h"
#include "usb/Usb.h"

class BulkRB : public ListItem
{
public:
    static constexpr uint32_t kUrbBytes = 128;

    BulkRB (void* owner, uint16_t maximumLength, CCHAR irpStackSize);
    ~BulkRB() override;
    BulkRB (const BulkRB&) = delete;
    BulkRB& operator= (const BulkRB&) = delete;

    // Claims the slot for the caller's index; false (and unchanged) when it is already in use.
    bool use (int32_t index);
    void unuse();
    // Marks the slot to go when idle; returns the use count when it is still in use, else deletes it
    // now and returns 0.
    int32_t release (bool deleteWhenIdle);

    // The IRP ready for the lower driver, or null when the slot lacks IRP, URB or data.
    PIRP prepareRead (uint32_t maximum, USBD_PIPE_HANDLE pipe);
    PIRP prepareWrite (uint32_t length, USBD_PIPE_HANDLE pipe);
    void cancel();

    bool isAllocated() const { return mpIrp && mpBlock; }
    void* owner() const { return mpOwner; }
    uint8_t* data() const { return mpData; }
    URB* urb() const { return static_cast<URB*> (mpBlock); }
    PIRP irp() const { return mpIrp; }
    int32_t index() const { return mIndex; }
    int32_t useCount() { return atomicRead (&mUseCount); }
    uint16_t maximumLength() const { return mMaximumLength; }
    uint32_t blockSize() const { return mBlockSize; }
    bool idleMark() const { return mIdleMark != 0; }
    void setIdleMark() { mIdleMark = 1; }
    // Bytes the last transfer carried.
    uint32_t transferred() const;

private:
    PIRP prepare (uint32_t length, USBD_PIPE_HANDLE pipe, ULONG flags);

    void* mpOwner;
    uint8_t mIdleMark = 0;
    uint8_t* mpData = nullptr;
    volatile int32_t mUseCount = 0;
    int32_t mIndex = -1;
    uint32_t mBlockSize;
    PIRP mpIrp = nullptr;
    void* mpBlock = nullptr;
    uint8_t mDeleteWhenIdle = 0;
    uint16_t mMaximumLength;
};
