// Isochronous request blocks: each owns an IRP, an isochronous URB and a contiguous data buffer of
// 1024 bytes per packet, allocated once; rings of them serve one pipe role each. Claims race against
// completions and are settled by the block's use count alone.
#pragma once

#include "QvDriverSM.h"

#include "kernel/Wdm.h"
#include "usb/Usb.h"

class QVKernelDevice;
class UsbPipe;

class QVIsocRB
{
public:
    static constexpr uint32_t kPacketsFullSpeed = 5;
    static constexpr uint32_t kPacketSlot = 1024;
    static constexpr uint32_t urbBytes (uint32_t packets) { return 152 + 12 * packets; }

    QVIsocRB() = default;
    ~QVIsocRB() { free(); }
    QVIsocRB (const QVIsocRB&) = delete;
    QVIsocRB& operator= (const QVIsocRB&) = delete;

    void init();
    bool allocate (bool highSpeed, CCHAR irpStackSize);
    void free();
    bool initForStream (uint32_t maxPacket, bool microframePackets);
    bool claim (uint32_t startFrame);
    bool prepareRead (uint32_t startFrame, uint32_t packets, const UsbPipe* pipe);
    void unuse();
    void clearBuffer();
    void fillBuffer (uint8_t byte);
    // Rearms the block before streaming resumes.
    void reset();

    bool isAllocated() const { return mpIrp && mpUrb && mpDataBuffer && mPackets; }
    bool isInFlight() const { return __atomic_load_n (&mUseCount, __ATOMIC_SEQ_CST) > 0; }
    QVKernelDevice* device() const { return mpDevice; }
    void setDevice (QVKernelDevice* device) { mpDevice = device; }

    uint32_t packets() const { return mPackets; }
    USBD_ISO_PACKET_DESCRIPTOR* packetDescriptors() const { return mpPacketDescriptors; }
    uint32_t startFrame() const { return mStartFrame; }
    PIRP irp() const { return mpIrp; }
    URB* urb() const { return mpUrb; }
    uint32_t urbSize() const { return mUrbSize; }
    uint8_t* dataBuffer() const { return static_cast<uint8_t*> (mpDataBuffer); }
    uint32_t dataBufferSize() const { return mDataBufferSize; }
    int32_t useCount() const { return __atomic_load_n (&mUseCount, __ATOMIC_SEQ_CST); }
    bool microframePackets() const { return mMicroframePackets != 0; }

    // Cleared by the kernel device as the request goes down, set again by the claim and once the
    // completion has read the block; the stop and the input-only service read it on other threads.
    bool submitted() const { return __atomic_load_n (&mNotSubmitted, __ATOMIC_ACQUIRE) == 0; }
    void setSubmitted (bool submitted) { __atomic_store_n (&mNotSubmitted, uint8_t (submitted ? 0 : 1), __ATOMIC_RELEASE); }

    uint32_t mProcessedPackets = 0;

private:
    uint8_t mNotSubmitted = 1;
    QVKernelDevice* mpDevice = nullptr;
    uint32_t mPackets = 0;
    USBD_ISO_PACKET_DESCRIPTOR* mpPacketDescriptors = nullptr;
    uint32_t mStartFrame = 0;
    int32_t mUseCount = 0;
    PIRP mpIrp = nullptr;
    URB* mpUrb = nullptr;
    uint32_t mUrbSize = 0;
    void* mpDataBuffer = nullptr;
    uint32_t mDataBufferSize = 0;
    uint8_t mMicroframePackets = 0;
    ContiguousMemory mMemory;
    CCHAR mIrpStackSize = 0;
};

class QVIsocRBRing
{
public:
    static constexpr int32_t kMaxBlocks = 20;

    void init (int32_t capacity);
    bool allocate (bool highSpeed, CCHAR irpStackSize);
    // Binds the pipe the ring serves. A pipe whose packets do not fit the 1024 bytes each block gives a
    // packet is refused (logged, the ring stays unbound).
    bool bindPipe (UsbPipe* pipe);
    QVIsocRB* claimAndPrepareRead (uint32_t startFrame, uint32_t packets);
    QVIsocRB* claim (uint32_t startFrame);
    QVIsocRB* oldestSubmitted();
    int32_t countInFlight() const;
    bool anyInFlight() const;
    void reset();
    void free();

    int32_t count() const { return mCount; }
    bool highSpeed() const { return mHighSpeed != 0; }
    UsbPipe* pipe() const { return mpPipe; }
    QVIsocRB& block (int32_t i) { return mBlocks[i]; }

private:
    int32_t mCount = 0;
    uint8_t mHighSpeed = 0;
    QVIsocRB mBlocks[kMaxBlocks];
    UsbPipe* mpPipe = nullptr;
};
